#pragma once

#include "support/Scoped.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

// Message boxes and opening files or addresses. The core never shows a
// window itself: the GUI installs handlers that do (QMessageBox,
// QDesktopServices), tests install handlers that answer. Without a handler a
// message goes to stderr and the default button is taken.

// Buttons of a message box, combined as flags; ShowMessageBox returns one.
enum TMsgButton : int {
    mbNone = 0,
    mbOK = 0x01,
    mbCancel = 0x02,
    mbYes = 0x04,
    mbNo = 0x08,
    mbAbort = 0x10,
    mbRetry = 0x20,
    mbIgnore = 0x40,
    mbOKCancel = mbOK | mbCancel,
    mbYesNo = mbYes | mbNo,
    mbYesNoCancel = mbYes | mbNo | mbCancel,
};

enum class TMsgIcon {
    None,
    Information,
    Warning,
    Error,
    Question,
};

// Receives the text, the button flags, the icon and the caption (never
// empty: the default caption stands in); returns the button chosen.
using TMessageBoxHandler = std::function<int(const QString &text, int buttons, TMsgIcon icon, const QString &caption)>;
// Receives a file path or a web address.
using TShellOpenHandler = std::function<void(const QString &fileOrUrl)>;

// Each returns the handler it replaces; an empty handler restores the default.
TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler handler);
TShellOpenHandler SetShellOpenHandler(TShellOpenHandler handler);
// The handlers installed; empty for the defaults.
TMessageBoxHandler MessageBoxHandler();
TShellOpenHandler ShellOpenHandler();

void SetMessageCaption(const QString &caption);
QString MessageCaption();

// An empty caption means the default caption.
int ShowMessageBox(const QString &text, int buttons = mbOK, TMsgIcon icon = TMsgIcon::Information,
                   const QString &caption = QString());
// Yes and No with the question icon; true when Yes was chosen.
bool AskYesNo(const QString &text);
// Opens a file or address with the program the desktop associates with it;
// failures are not reported.
void ShellOpen(const QString &fileOrUrl);

// The text a button shows when the asker names it ("Convert as Unicode" on
// Yes); empty for the button's own text. Set for the boxes of one scope.
QString ButtonLabel(int button);
void SetButtonLabel(int button, const QString &label);

// The button a box without a user takes: Yes, else OK, else the first one offered.
int DefaultButton(int buttons);

// The URL a ShellOpen handler should open: web and mail addresses as they
// are, anything else as a local file. Other schemes give an invalid URL, so a
// text from a statement file cannot start an arbitrary URL handler.
QUrl ShellOpenUrl(const QString &fileOrUrl);

// Names the buttons of the boxes shown while it lives.
class TScopedButtonLabels
{
public:
    explicit TScopedButtonLabels(std::initializer_list<std::pair<int, QString>> labels) : FLabels(labels)
    {
        for (const auto &l : FLabels)
            SetButtonLabel(l.first, l.second);
    }
    ~TScopedButtonLabels()
    {
        for (const auto &l : FLabels)
            SetButtonLabel(l.first, QString());
    }
    TScopedButtonLabels(const TScopedButtonLabels &) = delete;
    TScopedButtonLabels &operator=(const TScopedButtonLabels &) = delete;

private:
    std::vector<std::pair<int, QString>> FLabels;
};

// Installs handlers for the life of a scope (tests).
class TScopedMessageBoxHandler : public TScoped<TMessageBoxHandler>
{
public:
    explicit TScopedMessageBoxHandler(TMessageBoxHandler handler)
        : TScoped(MessageBoxHandler, SetMessageBoxHandler, std::move(handler))
    {
    }
};

class TScopedShellOpenHandler : public TScoped<TShellOpenHandler>
{
public:
    explicit TScopedShellOpenHandler(TShellOpenHandler handler)
        : TScoped(ShellOpenHandler, SetShellOpenHandler, std::move(handler))
    {
    }
};
