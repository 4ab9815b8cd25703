/*
 * Shows the first lines of the built document and tells how many follow. Schedule marks the view
 * stale and starts the timer if it is visible, and showEvent catches up on what changed while it
 * was hidden. Both lead to Refresh, which gets the lines from the FBuild function passed to the
 * constructor.
 */
#include "app/fmPreview.h"

#include "i18n/OstrelTranslator.h"
#include "i18n/PluralForms.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

TfmPreview::TTexts &TfmPreview::Texts()
{
    static TTexts texts;
    return texts;
}

TfmPreview::TfmPreview(TBuild build, QWidget *parent) : QWidget(parent), FBuild(std::move(build))
{
    // SetControlText finds the page by this name to translate the tab's caption.
    setObjectName(QStringLiteral("tsPreview"));
    auto *layout = new QVBoxLayout(this);
    mePreview = new QPlainTextEdit;
    mePreview->setObjectName(QStringLiteral("mePreview"));
    mePreview->setAccessibleName(QStringLiteral("Preview"));
    mePreview->setReadOnly(true);
    mePreview->setLineWrapMode(QPlainTextEdit::NoWrap);
    mePreview->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(mePreview, 1);
    laPreviewRest = new QLabel;
    laPreviewRest->setObjectName(QStringLiteral("laPreviewRest"));
    layout->addWidget(laPreviewRest);

    FTimer.setSingleShot(true);
    FTimer.setInterval(kDelayMs);
    connect(&FTimer, &QTimer::timeout, this, &TfmPreview::Refresh);
}

void TfmPreview::Schedule()
{
    FStale = true;
    // Each call restarts the wait: changes at 0 and 300 ms give one build at about 700 ms.
    if (isVisible())
        FTimer.start();
}

void TfmPreview::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // After the tab has painted.
    if (FStale)
        FTimer.start(0);
}

void TfmPreview::Refresh()
{
    FTimer.stop();
    // The start(0) in showEvent also sets the timer's interval to 0; without this line the next
    // Schedule would build with no delay.
    FTimer.setInterval(kDelayMs);
    if (!isVisible()) {
        FStale = true;
        return;
    }
    FStale = false;
    qsizetype more = 0;
    const QStringList lines = FBuild ? FBuild(kMaxLines, more) : QStringList();
    // The view keeps its place when the document only changed.
    const int scroll = mePreview->verticalScrollBar() ? mePreview->verticalScrollBar()->value() : 0;
    mePreview->setPlainText(lines.join(QLatin1Char('\n')));
    // Setting the text moves the view to the top. A position past the end of a shorter document is
    // clamped by the scroll bar.
    mePreview->verticalScrollBar()->setValue(scroll);
    if (lines.isEmpty())
        laPreviewRest->setText(Texts().NothingChecked);
    else if (more > 0)
        laPreviewRest->setText(TPluralForms::Pick(Texts().MoreLines, more, Translator().Language()).arg(more));
    else
        laPreviewRest->clear();
}
