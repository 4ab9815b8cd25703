#include "support/fmDesktopHandlers.h"

#include "support/Dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>

namespace {

int ShowDesktopMessageBox(const QString &text, int buttons, TMsgIcon icon, const QString &caption)
{
    static const struct {
        int Ours;
        QMessageBox::StandardButton Qt;
    } map[] = {
        {mbOK, QMessageBox::Ok},       {mbCancel, QMessageBox::Cancel}, {mbYes, QMessageBox::Yes},
        {mbNo, QMessageBox::No},       {mbAbort, QMessageBox::Abort},   {mbRetry, QMessageBox::Retry},
        {mbIgnore, QMessageBox::Ignore},
    };
    QMessageBox::StandardButtons qtButtons;
    for (const auto &m : map)
        if (buttons & m.Ours)
            qtButtons |= m.Qt;
    if (!qtButtons)
        qtButtons = QMessageBox::Ok;

    QMessageBox::Icon qtIcon = QMessageBox::NoIcon;
    switch (icon) {
    case TMsgIcon::None: qtIcon = QMessageBox::NoIcon; break;
    case TMsgIcon::Information: qtIcon = QMessageBox::Information; break;
    case TMsgIcon::Warning: qtIcon = QMessageBox::Warning; break;
    case TMsgIcon::Error: qtIcon = QMessageBox::Critical; break;
    case TMsgIcon::Question: qtIcon = QMessageBox::Question; break;
    }

    QMessageBox box(qtIcon, caption, text, qtButtons, QApplication::activeWindow());
    // Messages are plain text, whatever they hold: a server's answer or a
    // file name with "<" in it must show as written, never as markup.
    box.setTextFormat(Qt::PlainText);
    for (const auto &m : map) {
        if (m.Ours == DefaultButton(buttons))
            box.setDefaultButton(m.Qt);
        const QString label = ButtonLabel(m.Ours);
        if (!label.isEmpty() && box.button(m.Qt))
            box.button(m.Qt)->setText(label);
    }
    const int chosen = box.exec();
    for (const auto &m : map)
        if (chosen == m.Qt)
            return m.Ours;
    // Closed with Escape or the title bar: the box's cancel answer.
    if (buttons & mbCancel)
        return mbCancel;
    return (buttons & mbNo) ? int(mbNo) : DefaultButton(buttons);
}

void DesktopShellOpen(const QString &fileOrUrl)
{
    const QUrl url = ShellOpenUrl(fileOrUrl);
    if (url.isValid())
        QDesktopServices::openUrl(url);
}

} // namespace

void InstallDesktopHandlers()
{
    SetMessageBoxHandler(ShowDesktopMessageBox);
    SetShellOpenHandler(DesktopShellOpen);
}
