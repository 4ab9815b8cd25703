/*
 * Shows the open and save dialogs through two replaceable handlers, which the whole process shares
 * without a lock. The public calls forward to the current handler; the default ones build a
 * QFileDialog from the request and run it modally. Only these defaults pass the filter through
 * ToQtFilter, so an installed handler receives it still in its "caption|patterns" form.
 */
#include "support/fmFileDialogs.h"

#include <QDir>
#include <QFileDialog>

namespace {

QStringList DesktopOpen(QWidget *parent, const TFileDialogRequest &request)
{
    QFileDialog dialog(parent, request.Title, request.InitialDir, TFileDialogs::ToQtFilter(request.Filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (!request.FileName.isEmpty())
        dialog.selectFile(request.FileName);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString DesktopSave(QWidget *parent, const TFileDialogRequest &request)
{
    QFileDialog dialog(parent, request.Title, request.InitialDir, TFileDialogs::ToQtFilter(request.Filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The suffix is added before the overwrite question, so "report" asks
    // about "report.qfx" when that exists.
    dialog.setDefaultSuffix(request.DefaultSuffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.ConfirmOverwrite);
    if (!request.FileName.isEmpty())
        dialog.selectFile(request.FileName);
    // constFirst needs a non-empty list, so an accepted dialog without a file counts as cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// Returns a reference so that SetOpenHandler can replace the handler in place; the static is built
// at the first call.
TFileDialogs::TOpenHandler &OpenHandler()
{
    static TFileDialogs::TOpenHandler handler = DesktopOpen;
    return handler;
}

TFileDialogs::TSaveHandler &SaveHandler()
{
    static TFileDialogs::TSaveHandler handler = DesktopSave;
    return handler;
}

} // namespace

QStringList TFileDialogs::GetOpenFileNames(QWidget *parent, const TFileDialogRequest &request)
{
    return OpenHandler()(parent, request);
}

QString TFileDialogs::GetSaveFileName(QWidget *parent, const TFileDialogRequest &request)
{
    return SaveHandler()(parent, request);
}

void TFileDialogs::SetOpenHandler(TOpenHandler handler)
{
    // Calling an empty std::function throws, so an empty handler is swapped for the desktop one.
    OpenHandler() = handler ? std::move(handler) : TOpenHandler(DesktopOpen);
}

void TFileDialogs::SetSaveHandler(TSaveHandler handler)
{
    SaveHandler() = handler ? std::move(handler) : TSaveHandler(DesktopSave);
}

void TFileDialogs::Reset()
{
    SetOpenHandler({});
    SetSaveHandler({});
}

// "A|*.QIF;*.QMTF|B|*.*" becomes "A (*.QIF *.qif *.QMTF *.qmtf);;B (*)".
QString TFileDialogs::ToQtFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // A last caption without patterns is dropped, and an empty filter gives an empty text.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString &p : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString pattern = p.trimmed();
            // As a Qt wildcard "*.*" would miss names without a dot, such as "README".
            if (pattern == QLatin1String("*.*")) {
                patterns << QStringLiteral("*");
                continue;
            }
            for (const QString &variant : {pattern, pattern.toLower(), pattern.toUpper()})
                if (!patterns.contains(variant))
                    patterns << variant;
        }
        // A description that names its patterns ("All Files (*.*)") would
        // show them twice: the list Qt needs replaces them.
        QString description = parts.at(i).trimmed();
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        // "All Files (*.*)" is cut to "All Files", while "Report (old)" stays whole because no "*"
        // follows its parenthesis.
        if (description.endsWith(QLatin1Char(')')) && open >= 0 && description.indexOf(QLatin1Char('*'), open) > 0)
            description = description.left(open).trimmed();
        entries << (description.isEmpty() ? QString() : description + QLatin1Char(' ')) + QLatin1Char('(')
                       + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}
