/*
 * Shows what to set before a conversion, in a dialog put together by Build. Show owns that dialog
 * and either runs it modally or, when a handler is installed, passes it to the handler and returns
 * without waiting for a user. The handler is the one piece of state kept between calls.
 */
#include "support/fmConverterFirstNotice.h"

#include "support/Dialogs.h"
#include "support/MyApp.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>
#include <QVBoxLayout>

#include <memory>

namespace {

// Created on first use, so it can be set at any point of the start-up. An empty handler means that
// Show runs the notice modally.
TConverterFirstNotice::TShowHandler &ShowHandler()
{
    static TConverterFirstNotice::TShowHandler handler;
    return handler;
}

} // namespace

// The label reads this as rich text, so a new line must be valid markup: a literal "<" or "&" has
// to be escaped.
QString TConverterFirstNotice::Text()
{
    // One line each; the second begins with its own break, which leaves an
    // empty line under the heading.
    return QStringList{
        QStringLiteral("IMPORTANT! Please read below."),
        QStringLiteral("<br>Before converting, make sure to set the following:"),
        QStringLiteral("- Account Type - Checking or Credit Card, make sure to select it before converting"),
        QStringLiteral("- Account # - Enter actual account number, change for different accounts"),
        QStringLiteral("- INTU.BID - Click the Look Up button to locate your bank or keep default value 3000 (Wells Fargo)."),
        QStringLiteral("- Bank ID - Leave empty unless you know you need to set it"),
        QStringLiteral("- Backup your Quicken data file before importing"),
    }.join(QStringLiteral("<br>"));
}

// With a main window the notice is also its child, so it is deleted along with that window if the
// caller hasn't deleted it before.
QDialog *TConverterFirstNotice::Build(QWidget *mainWindow)
{
    auto *notice = new QDialog(mainWindow);
    notice->setObjectName(QStringLiteral("ConverterFirstNotice"));
    notice->setWindowTitle(TheApp().Caption());
    notice->setWindowIcon(qApp->windowIcon());
    auto *layout = new QVBoxLayout(notice);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *text = new QLabel(Text());
    text->setObjectName(QStringLiteral("laNotice"));
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    text->setOpenExternalLinks(true);
    text->setTextInteractionFlags(Qt::TextBrowserInteraction);
    text->setContentsMargins(20, 12, 20, 12);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("sbNotice"));
    // Lets the label follow the width of the scroll area, so the wrapped text needs scrolling only
    // downwards.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The text itself takes the focus (for its links); the frame around it
    // has nothing to say to a screen reader.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(text);
    // The stretch gives the text all spare height, while the button row below keeps its own and
    // stays in view.
    layout->addWidget(scroll, 1);

    auto *panel = new QHBoxLayout;
    panel->setContentsMargins(20, 8, 20, 12);
    auto *guide = new QPushButton(QStringLiteral("Open guide"));
    guide->setObjectName(QStringLiteral("btOpenGuide"));
    // An auto-default button becomes the default while it has the focus; switched off, Ok remains
    // the one that Enter presses.
    guide->setAutoDefault(false);
    QObject::connect(guide, &QPushButton::clicked, [] { OpenGuideClick(); });
    auto *ok = new QPushButton(QStringLiteral("Ok"));
    ok->setObjectName(QStringLiteral("btOk"));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, notice, &QDialog::accept);
    panel->addWidget(guide);
    panel->addStretch(1);
    panel->addWidget(ok);
    layout->addLayout(panel);

    // Multiplies before dividing to keep the integer result close: a width of 1005 gives 703,
    // where dividing first would give 700.
    const QSize size = mainWindow ? QSize(mainWindow->width() * 7 / 10, mainWindow->height() * 8 / 10) : QSize(300, 200);
    notice->resize(size);
    if (mainWindow)
        notice->move(mainWindow->geometry().center() - notice->rect().center());
    // Puts the focus on Ok rather than on the text, which accepts it for its links.
    ok->setFocus();
    return notice;
}

void TConverterFirstNotice::Show(QWidget *mainWindow)
{
    // Frees the notice on both ways out, so a handler must neither delete it nor keep the pointer
    // after returning.
    std::unique_ptr<QDialog> notice(Build(mainWindow));
    if (ShowHandler()) {
        ShowHandler()(notice.get());
        return;
    }
    notice->exec();
}

void TConverterFirstNotice::OpenGuideClick()
{
    const QString address = HelpAddress();
    if (!address.isEmpty())
        ShellOpen(address);
}

TConverterFirstNotice::TShowHandler TConverterFirstNotice::SetShowHandler(TShowHandler handler)
{
    // The old handler is handed back so that a caller can put it back later; passing an empty one
    // returns to modal showing.
    TShowHandler previous = std::move(ShowHandler());
    ShowHandler() = std::move(handler);
    return previous;
}
