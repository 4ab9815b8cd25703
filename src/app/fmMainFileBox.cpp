#include "app/fmMain.h"

#include "app/FileNames.h"
#include "formats/StatementReaders.h"
#include "support/fmFileDialogs.h"
#include "support/platform/KnownFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

namespace {

// Where the first open dialog starts: the download folder, else the
// documents, else home; a folder that is not there would leave the dialog
// in the process's working folder.
QString FirstOpenFolder()
{
    for (const QString &folder : {DownloadsFolder(), DocumentsFolder(), UserProfileFolder()})
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    return QDir::homePath();
}

} // namespace

bool TfmMain::FileBoxShowsHint() const
{
    return edFileName->text().trimmed() == Texts().FileBoxHint;
}

void TfmMain::edFileNameEnter()
{
    if (edFileName->text() == Texts().FileBoxHint)
        edFileName->clear();
    QFont font = edFileName->font();
    font.setItalic(false);
    edFileName->setFont(font);
    // An empty palette drops the greyed text colour set on leaving, so the box inherits its normal
    // colours again.
    edFileName->setPalette(QPalette());
}

void TfmMain::edFileNameExit()
{
    if (!edFileName->text().isEmpty())
        return;
    QFont font = edFileName->font();
    font.setItalic(true);
    edFileName->setFont(font);
    QPalette palette = edFileName->palette();
    palette.setColor(QPalette::Text, palette.color(QPalette::Disabled, QPalette::Text));
    edFileName->setPalette(palette);
    edFileName->setText(Texts().FileBoxHint);
}

void TfmMain::edFileNameKeyPress()
{
    const QString name = edFileName->text();
    // A mistyped path says so and offers the dialog to find the file.
    if (!IsExistingFile(name)) {
        const QString typed = name.trimmed();
        btReadFileClick();
        if (!typed.isEmpty() && !FLoading && !IsExistingFile(edFileName->text()))
            SetStatus([typed] { return Texts().NotFound.arg(typed); });
        return;
    }
    // Another kind of file leaves the rows as they are, and says so.
    if (!TConversionWorkflow::IsAcceptedExtension(name)) {
        const QString file = QFileInfo(name).fileName();
        SetStatus([file] { return Texts().NotStatement.arg(file); });
        return;
    }
    LoadFiles({name}, true);
}

void TfmMain::btReadFileClick()
{
    if (FLoading)
        return;
    TFileDialogRequest request;
    request.Title = Texts().OpenTitle;
    // Every statement type first (from the reader table), then the banks'
    // formats, QIF, delimited-text and all-files entries.
    request.Filter = Texts().StatementFiles + QLatin1Char('|') + ReaderPatterns() + QStringLiteral(";*.XLSX|")
                     + QStringLiteral("(camt, MT940)|*.XML;*.STA;*.MT940;*.940;*.TXT|(Excel)|*.XLSX;*.XLS|")
                     + QStringLiteral("(Quicken, MSMoney QIF)|*.QIF;*.QMTF|(CSV, TSV, TXT)|*.CSV;*.TSV;*.TXT|%1 (*.*)|*.*")
                           .arg(Texts().AllFiles);
    const QString text = edFileName->text().trimmed();
    if (text != Texts().FileBoxHint) {
        if (FOpenInitialDir.isEmpty()) {
            const QString folder = FolderPart(text);
            FOpenInitialDir = (!folder.isEmpty() && QDir(folder).exists()) ? folder : FirstOpenFolder();
        }
        FOpenFileName = NamePart(text);
    } else if (FOpenInitialDir.isEmpty()) {
        FOpenInitialDir = FirstOpenFolder();
    }
    request.InitialDir = FOpenInitialDir;
    request.FileName = FOpenFileName;
    const QStringList files = TFileDialogs::GetOpenFileNames(this, request);
    if (files.isEmpty()) {
        // An empty window says how to start.
        if (FWorkflow.RowCount() == 0)
            ShowState();
        return;
    }
    LoadChosenFiles(files);
}
