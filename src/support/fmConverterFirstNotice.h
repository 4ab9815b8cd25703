#pragma once

#include <QString>

#include <functional>

class QDialog;
class QWidget;

// The notice shown once, at the first idle moment of the user's first
// start: what to set before converting. Not translated.
class TConverterFirstNotice
{
public:
    // Builds the notice over the main window (70 % of its width, 80 % of its
    // height; 300 x 200 without one) and shows it modally.
    static void Show(QWidget *mainWindow = nullptr);
    // Opens the manual: the online help, or the guide shipped with the program.
    static void OpenGuideClick();

    // The notice's text, as rich text.
    static QString Text();
    // Builds the notice without showing it (the caller owns it).
    static QDialog *Build(QWidget *mainWindow);

    // Tests and tools see the notice instead of it waiting for a user: the
    // handler gets the built notice and its closing is theirs.
    using TShowHandler = std::function<void(QDialog *notice)>;
    static TShowHandler SetShowHandler(TShowHandler handler);
};
