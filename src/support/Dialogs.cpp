/*
 * Keeps one process-wide record of handlers, default caption and button labels, and routes
 * messages and open requests through it. ShowMessageBox settles the buttons and caption before it
 * asks the handler, or falls back to DefaultButton. ShellOpen hands its text on as given;
 * ShellOpenUrl is a separate step, which a handler calls to turn that text into a URL.
 */
#include "support/Dialogs.h"

#include <QHash>

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

struct TDialogState
{
    TMessageBoxHandler MessageBox;
    TShellOpenHandler ShellOpen;
    QHash<int, QString> Labels;
    QString Caption;
};

TDialogState &State()
{
    // Built on the first call, so a handler can be installed even while other static objects are
    // being initialised.
    static TDialogState state;
    return state;
}

} // namespace

TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler handler)
{
    TMessageBoxHandler old = std::move(State().MessageBox);
    State().MessageBox = std::move(handler);
    return old;
}

TShellOpenHandler SetShellOpenHandler(TShellOpenHandler handler)
{
    TShellOpenHandler old = std::move(State().ShellOpen);
    State().ShellOpen = std::move(handler);
    return old;
}

TMessageBoxHandler MessageBoxHandler()
{
    return State().MessageBox;
}

TShellOpenHandler ShellOpenHandler()
{
    return State().ShellOpen;
}

void SetMessageCaption(const QString &caption)
{
    State().Caption = caption;
}

QString MessageCaption()
{
    return State().Caption;
}

int DefaultButton(int buttons)
{
    if (buttons & mbYes)
        return mbYes;
    if (buttons & mbOK)
        return mbOK;
    // Tries the flags from the lowest bit up: mbAbort | mbRetry (0x30) gives mbAbort (0x10).
    for (int flag = 1; flag <= mbIgnore; flag <<= 1) {
        if (buttons & flag)
            return flag;
    }
    return mbOK;
}

int ShowMessageBox(const QString &text, int buttons, TMsgIcon icon, const QString &caption)
{
    // A handler therefore gets at least one button to offer.
    if (buttons == mbNone)
        buttons = mbOK;
    const QString shown = caption.isEmpty() ? State().Caption : caption;
    if (State().MessageBox)
        return State().MessageBox(text, buttons, icon, shown);
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(shown), qUtf8Printable(text));
    return DefaultButton(buttons);
}

bool AskYesNo(const QString &text)
{
    // With no handler installed the answer is true, because DefaultButton prefers mbYes.
    return ShowMessageBox(text, mbYesNo, TMsgIcon::Question) == mbYes;
}

void ShellOpen(const QString &fileOrUrl)
{
    if (fileOrUrl.isEmpty())
        return;
    if (State().ShellOpen) {
        State().ShellOpen(fileOrUrl);
        return;
    }
    std::fprintf(stderr, "open: %s\n", qUtf8Printable(fileOrUrl));
}

QUrl ShellOpenUrl(const QString &fileOrUrl)
{
    static const QStringList addressSchemes = {QStringLiteral("http"), QStringLiteral("https"),
                                               QStringLiteral("mailto")};
    const QString text = fileOrUrl.trimmed();
    if (text.isEmpty())
        return QUrl();
    // Paths are sorted out before URL parsing; otherwise a drive letter, as in "C:/a.pdf", would
    // be taken for a scheme and rejected.
    if (!QDir::isAbsolutePath(text) && !text.startsWith(QLatin1Char('.'))) {
        const QUrl url(text, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (addressSchemes.contains(scheme))
            return url;
        if (scheme == QLatin1String("file"))
            return url.isLocalFile() ? url : QUrl();
        if (!scheme.isEmpty())
            return QUrl();
    }
    // A plain "report.pdf" has no scheme and ends here, resolved against the current directory.
    return QUrl::fromLocalFile(QFileInfo(fileOrUrl).absoluteFilePath());
}

QString ButtonLabel(int button)
{
    return State().Labels.value(button);
}

void SetButtonLabel(int button, const QString &label)
{
    // TScopedButtonLabels relies on this removal when its scope ends.
    if (label.isEmpty())
        State().Labels.remove(button);
    else
        State().Labels.insert(button, label);
}
