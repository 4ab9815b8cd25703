#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// What the window asks of an open or save dialog. Filter uses the
// "caption|patterns|caption|patterns" form, patterns separated by ";".
struct TFileDialogRequest
{
    QString Title;
    QString InitialDir;
    QString FileName;       // proposed name, without folder
    QString Filter;
    QString DefaultSuffix;  // save dialog: added to a name typed without extension
    bool ConfirmOverwrite = true; // save dialog: asks before choosing an existing file
};

// The open and save dialogs of the main window. The desktop dialogs are the
// default; tests install handlers that answer without showing anything.
// An empty answer means the user cancelled.
class TFileDialogs
{
public:
    using TOpenHandler = std::function<QStringList(QWidget *parent, const TFileDialogRequest &request)>;
    using TSaveHandler = std::function<QString(QWidget *parent, const TFileDialogRequest &request)>;

    static QStringList GetOpenFileNames(QWidget *parent, const TFileDialogRequest &request);
    static QString GetSaveFileName(QWidget *parent, const TFileDialogRequest &request);

    static void SetOpenHandler(TOpenHandler handler);
    static void SetSaveHandler(TSaveHandler handler);
    // Back to the desktop dialogs.
    static void Reset();

    // "A|*.QIF;*.QMTF|B|*.*" as a Qt name filter list. Patterns are offered
    // in both letter cases, since file systems here tell them apart.
    static QString ToQtFilter(const QString &filter);
};
