#pragma once

#include <QList>
#include <QString>

// What the help panel shows for a control: the text, and a web address for
// its "Help" button (empty: the button stays hidden).
struct THintPackage
{
    QString Hint;
    QString ButtonURL;
};

// Context hints of the main window: the help panel shows the hint of the
// setting whose name the control under the mouse carries.
class THintHelper
{
public:
    // s: the name of the control under the mouse (edOFXCurrency, ...);
    // product: the application name, not used. The first hint whose keywords
    // occur in s wins; an empty s or a name without one gets the general hint.
    static THintPackage GetHint(const QString &s, const QString &product = QString());

    // The hint texts by their language-file keys, 10439 to 10461. The
    // translation pass replaces them; SetHintText ignores other keys and
    // answers whether the key was a hint key.
    static bool SetHintText(int key, const QString &text);
    static QString HintText(int key);
    static bool IsHintKey(int key);
    static const QList<int> &HintKeys();
    // Back to the English texts.
    static void ResetHintTexts();
};
