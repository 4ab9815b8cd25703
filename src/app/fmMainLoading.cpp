#include "app/fmMain.h"

#include "app/FileNames.h"
#include "app/fmRawView.h"
#include "app/fmTransactionGrid.h"
#include "app/fmTransactionModel.h"
#include "recognize/FileDateOrder.h"
#include "support/Dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QUrl>

#include <exception>

namespace {

QStringList DroppedStatementFiles(const QMimeData *mime)
{
    QStringList files;
    if (!mime || !mime->hasUrls())
        return files;
    for (const QUrl &url : mime->urls()) {
        const QString path = url.toLocalFile();
        if (IsExistingFile(path) && TConversionWorkflow::IsAcceptedExtension(path))
            files << path;
    }
    return files;
}

} // namespace

void TfmMain::LoadChosenFiles(const QStringList &files)
{
    LoadFiles(files, true);
}

bool TfmMain::LoadStatementFile(const QString &fileName)
{
    // True means that nothing went wrong, not that rows were added: a file that is absent or of
    // another type is passed over without a message.
    if (!IsExistingFile(fileName) || !TConversionWorkflow::IsAcceptedExtension(fileName))
        return true;
    return LoadFiles({fileName}, false);
}

bool TfmMain::LoadFiles(const QStringList &files, bool replace)
{
    if (FLoading)
        return false;
    const QString boxBefore = edFileName->text();
    const bool hintBefore = FileBoxShowsHint();
    const qsizetype loadedBefore = FLoadedFiles.size();
    QPointer<QWidget> focusBefore = QApplication::focusWidget();
    FLoading = true;
    ShowLoadingControls(true);
    ApplyCSVProfile();
    FWorkflow.BeginLoad(replace);
    const int before = FWorkflow.TransactionCount();
    QStringList read;
    FDateWarnings.clear();
    FReadWarnings.clear();
    FRefused.clear();
    FUnreadableRows = 0;
    FSplitRemainders = 0;
    const QString error = ReadFiles(files, read);
    const bool cancelled = error.isEmpty() && FWorkflow.LoadingStopped();
    const int count = FWorkflow.TransactionCount() - before;
    FWorkflow.EndLoad(!cancelled);
    FLoading = false;
    ShowLoadingControls(false);
    if (focusBefore && focusBefore->isEnabled())
        focusBefore->setFocus();
    if (cancelled) {
        // The rows never changed; the file box names what they show.
        edFileName->setText(boxBefore);
        if (hintBefore && QApplication::focusWidget() != edFileName) {
            edFileName->clear();
            edFileNameExit();
        }
        FLoadedFiles.resize(loadedBefore);
        SetStatus([] { return Texts().LoadCancelled; });
    } else {
        if (replace)
            FLoadedFiles = FLoadedFiles.mid(FLoadedFiles.size() - read.size());
        ShowSource();
        ShowRows();
        ShowLoadOutcome(read, count, error);
        // Each note joins the outcome, and all of them follow a new language.
        const auto join = [this](std::function<QString()> note) {
            const std::function<QString()> before = FStatusText;
            SetStatus([before, note] {
                const QString outcome = before ? before() : QString();
                return outcome.isEmpty() ? note() : outcome + QStringLiteral("; ") + note();
            });
        };
        if (!FRefused.isEmpty() && error.isEmpty()) {
            if (read.isEmpty())
                SetStatus({});
            join([refused = FRefused] { return refused.join(QStringLiteral("; ")); });
        }
        if (FUnreadableRows > 0)
            join([n = FUnreadableRows] { return Texts().RowsUnreadable.arg(n); });
        if (FSplitRemainders > 0)
            join([n = FSplitRemainders] { return Texts().SplitRemainders.arg(n); });
        if (error.isEmpty() && !DuplicateStatus().isEmpty())
            join([this] { return DuplicateStatus(); });
    }
    // A file cut short keeps what it held, and the user hears of it.
    for (const QString &warning : std::as_const(FReadWarnings))
        ShowMessageBox(warning, mbOK, TMsgIcon::Warning);
    if (!error.isEmpty())
        ShowMessageBox(error, mbOK, TMsgIcon::Error);
    if (FCloseAfterLoad)
        QTimer::singleShot(0, this, &QWidget::close);
    return error.isEmpty() && !cancelled;
}

QString TfmMain::ReadFiles(const QStringList &files, QStringList &read)
{
    QString error;
    for (const QString &file : files) {
        const QString name = QDir::toNativeSeparators(file);
        edFileNameEnter();
        edFileName->setText(name);
        FOpenInitialDir = QFileInfo(file).absolutePath();
        FOpenFileName = QFileInfo(file).fileName();
        if (!IsExistingFile(name) || !TConversionWorkflow::IsAcceptedExtension(name))
            continue;
        FLoadingName = QFileInfo(file).fileName();
        SetStatus([name = FLoadingName] { return Texts().Loading.arg(name); });
        FProgress->setRange(0, 0);
        FProgress->setAccessibleName(laStatus->text());
        // The status is painted before the file is read.
        QCoreApplication::processEvents();
        if (FWorkflow.LoadingStopped())
            break;
        // An error that escapes a reader (memory running out on a huge
        // file) ends this command with a message instead of the program;
        // the transactions read before it stay.
        try {
            const TLoadResult result = FWorkflow.LoadFile(name);
            // A file of another kind is refused and the next one read.
            if (result.Status == TLoadResult::TStatus::WrongFormat) {
                const QString &text = result.Format == u"OFX" ? Texts().NotOfx : Texts().NotQif;
                FRefused << text.arg(QFileInfo(file).fileName());
                continue;
            }
            // A file refused before reading (too big for the memory left, a
            // folder on the way that may not be searched) or one that
            // changed while it was read is a failure, not a file without
            // transactions; the reason is the system's words.
            if (result.Status == TLoadResult::TStatus::Unreadable)
                error = name + QStringLiteral(": ") + result.Reason();
            if (result.Truncated)
                FReadWarnings << Texts().CutShort.arg(QFileInfo(file).fileName()).arg(result.Transactions).arg(result.TruncatedLine);
            FUnreadableRows += int(result.InvalidRows.size());
            FSplitRemainders += result.SplitRemainders;
            const QString warning = TFileDateOrderTexts::Current().Warning(FLoadingName, result.DateOrder);
            if (!warning.isEmpty())
                FDateWarnings << warning;
            // A reader that stops at bad input (a broken MT940 line, a zip
            // bomb) read nothing and says where.
            if (result.Status == TLoadResult::TStatus::ReaderError)
                error = QStringLiteral("%1: %2").arg(FLoadingName, result.Reason());
            else if (result.Status == TLoadResult::TStatus::LegacyWorkbook)
                error = Texts().LegacyWorkbook.arg(FLoadingName);
        } catch (const std::exception &e) {
            error = QString::fromLocal8Bit(e.what());
        } catch (...) {
            error = QStringLiteral("Unknown error");
        }
        if (!error.isEmpty() || FWorkflow.LoadingStopped())
            break;
        read << FLoadingName;
        FLoadedFiles << QFileInfo(file).absoluteFilePath();
    }
    return error;
}

void TfmMain::ShowLoadOutcome(const QStringList &read, int count, const QString &error)
{
    const QString failed = FLoadingName;
    const qsizetype files = read.size();
    const QString first = read.isEmpty() ? QString() : read.constFirst();
    const QString names = read.join(QStringLiteral(", "));
    if (!error.isEmpty())
        SetStatus([failed] { return Texts().LoadFailed.arg(failed); });
    else if (files > 0 && count == 0)
        SetStatus([names] { return Texts().NoneFound.arg(names); });
    else if (files == 1)
        SetStatus([count, first] { return Counted(Texts().LoadedOne, count).arg(GroupedCount(count), first); });
    else if (files > 1)
        SetStatus([count, files] {
            return Counted(Texts().LoadedMany, count).arg(GroupedCount(count), GroupedCount(int(files)));
        });
    // Files whose own dates did not settle their order say so after the outcome.
    if (error.isEmpty() && count > 0 && !FDateWarnings.isEmpty()) {
        const std::function<QString()> outcome = FStatusText;
        SetStatus([outcome, warnings = FDateWarnings] {
            return (QStringList(outcome ? outcome() : QString()) + warnings).join(QStringLiteral("; "));
        });
    }
}

void TfmMain::cbInputDateFormatChange()
{
    // The files whose dates decided their order keep it; the others follow
    // the box at once, rows and check marks as they were.
    if (FWorkflow.SetDateOrder(cbInputDateFormat->currentText()) > 0) {
        FModel->TextsChanged();
        SetStatus([warnings = FWorkflow.DateWarnings()] { return warnings.join(QStringLiteral("; ")); });
    }
}

void TfmMain::ClearListView()
{
    FLoadedFiles.clear();
    FWorkflow.ClearListView();
    FWorkflow.ClearSourceLines();
    FModel->RowsRebuilt();
    meFileSource->Clear();
    ShowAccounts();
}

void TfmMain::ShowSource()
{
    meFileSource->SetLines(FWorkflow.SourceLines());
}

void TfmMain::ShowRows()
{
    FModel->RowsRebuilt();
    lvImport->ShowSortIndicator();
    // Each load fits the columns afresh: a long memo of the last file does
    // not keep its width for the next one.
    lvImport->SetCaptionWidths();
    lvImport->FitColumns();
    ShowLoadedAccounts();
}

void TfmMain::dragEnterEvent(QDragEnterEvent *event)
{
    if (!FLoading && !DroppedStatementFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TfmMain::dropEvent(QDropEvent *event)
{
    // FLoading is not tested here; a drop that comes during a load is turned away by LoadFiles.
    const QStringList files = DroppedStatementFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    // Deferred, so the source application is not kept waiting while we load.
    QTimer::singleShot(0, this, [this, files] { LoadChosenFiles(files); });
}
