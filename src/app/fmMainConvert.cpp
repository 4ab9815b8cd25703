#include "app/fmMain.h"

#include "app/FileNames.h"
#include "app/fmTransactionModel.h"
#include "support/Dialogs.h"
#include "support/fmFileDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include <algorithm>

void TfmMain::btSaveClick()
{
    if (FLoading)
        return;
    ApplyPayeeMappingIfChanged();
    if (FWorkflow.CheckedCount() == 0) {
        SetStatus([] { return Texts().NothingChecked; });
        return;
    }
    TakeOutputSettings();
    if (!AskAboutAccountMerges()) {
        SetStatus([] { return Texts().NotSaved; });
        return;
    }
    const QString boxText = FileBoxShowsHint() ? QString() : edFileName->text().trimmed();
    TFileDialogRequest request;
    request.Title = Texts().SaveTitle;
    request.InitialDir = FSaveInitialDir.isEmpty() ? FolderPart(boxText) : FSaveInitialDir;
    request.FileName = ProposedOutputName(request.InitialDir, boxText, FLoadedFiles);
    request.Filter = QStringLiteral("QFX|*.qfx");
    request.DefaultSuffix = QStringLiteral("qfx");
    // The name is changed to .qfx after the dialog, so the question about
    // replacing a file is asked here, about the name that will be written.
    // "No" is not the end: the dialog comes back for another name.
    request.ConfirmOverwrite = false;
    QString fileName;
    for (;;) {
        const QString chosen = TFileDialogs::GetSaveFileName(this, request);
        if (chosen.isEmpty()) {
            SetStatus([] { return Texts().NotSaved; });
            return;
        }
        fileName = TConversionWorkflow::ForceQfxExtension(chosen);
        // Writing over a statement loaded would lose it.
        for (const QString &input : std::as_const(FLoadedFiles)) {
            if (TConversionWorkflow::IsSameFile(input, fileName)) {
                ShowMessageBox(Texts().OutputIsInput.arg(QDir::toNativeSeparators(fileName)), mbOK, TMsgIcon::Error);
                return;
            }
        }
        if (!QFileInfo::exists(fileName) || AskYesNo(Texts().ReplaceFile.arg(QDir::toNativeSeparators(fileName))))
            break;
        request.InitialDir = QFileInfo(fileName).absolutePath();
        request.FileName = QFileInfo(fileName).fileName();
    }

    TakeOutputSettings();
    if (!AskAboutEncodingLoss())
        return;
    const TSaveResult saved = FWorkflow.SaveOFXFile(fileName);
    if (!saved)
        // The fixed text first, then the system's words for the cause.
        ShowMessageBox(saved.SystemError.isEmpty()
                           ? TConversionWorkflow::Texts().CannotSave
                           : TConversionWorkflow::Texts().CannotSave + QStringLiteral("\n\n") + saved.SystemError,
                       mbOK, TMsgIcon::Error);
    else if (ckOpenAfterSave->isChecked())
        ShellOpen(fileName);
    // The writer may have cleaned check numbers.
    FModel->TextsChanged();
    // The next dialog starts where a file was written, not where writing failed.
    if (saved) {
        FSaveFileName = fileName;
        FSaveInitialDir = QFileInfo(fileName).absolutePath();
        const QString name = QFileInfo(fileName).fileName();
        const int written = saved.Transactions;
        SetStatus([name, written] { return Counted(Texts().Saved, written).arg(GroupedCount(written), name); });
    } else {
        SetStatus([] { return Texts().NotSaved; });
    }
}

bool TfmMain::AskAboutEncodingLoss()
{
    const int lost = FWorkflow.CountEncodingLoss();
    if (lost == 0)
        return true;
    const QString encoding = OutputEncodingName(FWorkflow.Settings().Output.Encoding);
    const TScopedButtonLabels labels({{mbYes, Texts().ConvertAsUnicode}, {mbNo, Texts().ConvertAnyway}});
    const int answer = ShowMessageBox(Texts().EncodingLoss.arg(lost).arg(encoding), mbYesNoCancel, TMsgIcon::Question);
    if (answer == mbCancel)
        return false;
    if (answer == mbYes) {
        cbOFXEncoding->setCurrentText(OutputEncodingName(TOutputEncoding::Unicode));
        TakeOutputSettings();
    }
    return true;
}

QString TfmMain::ProposedOutputName(const QString &folder, const QString &fileBoxText, const QStringList &inputs)
{
    // A .qfx statement would be offered as its own output: the name gets a
    // number until it names none of the files loaded.
    const QString proposed = TConversionWorkflow::ProposedSaveName(fileBoxText);
    const QString stem = QFileInfo(proposed).completeBaseName();
    const QDir dir(folder);
    auto isInput = [&](const QString &name) {
        const QString path = QFileInfo(dir.filePath(name)).absoluteFilePath();
        return std::any_of(inputs.begin(), inputs.end(),
                           [&](const QString &in) { return QString::compare(in, path, Qt::CaseInsensitive) == 0; });
    };
    QString name = proposed;
    for (int n = 1; isInput(name); ++n)
        name = stem + QLatin1Char('-') + QString::number(n) + QStringLiteral(".qfx");
    return name;
}
