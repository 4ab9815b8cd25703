#include "app/ConversionWorkflow.h"

#include "app/FileNames.h"
#include "formats/ReadContext.h"
#include "formats/StatementReaders.h"
#include "text/InputFile.h"
#include "model/ParsedAccount.h"
#include "model/ParsedTransaction.h"
#include "model/TextRules.h"
#include "recognize/DateHelper.h"
#include "support/platform/Memory.h"
#include "text/LineSource.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <unordered_set>
#include <utility>

namespace {

// Missing, Folder, Unreadable (a FIFO, a device, a folder on the way that
// may not be searched: error says which), or Read for a file to be read.
TLoadResult::TStatus ExistenceOf(const QString &fileName, QString &error)
{
    using K = TInputFile::TKind;
    using S = TLoadResult::TStatus;
    switch (TInputFile::Check(fileName, error)) {
    case K::File: return S::Read;
    case K::Missing: return S::Missing;
    case K::Folder: return S::Folder;
    case K::Unreadable: return S::Unreadable;
    }
    return S::Unreadable;
}

// Workbooks are no text: their sheet reader stands beside the readers'
// table.
enum class TWorkbook { None, Xlsx, Legacy };

TWorkbook WorkbookOf(const QString &fileName)
{
    const QString ext = QFileInfo(fileName).suffix().toUpper();
    if (ext != QLatin1StringView("XLSX") && ext != QLatin1StringView("XLS"))
        return TWorkbook::None;
    QFile file(fileName);
    const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(4) : QByteArray();
    // An Excel 97-2003 workbook is an OLE2 compound file, whatever its
    // name says.
    return head.startsWith("\xD0\xCF\x11\xE0") ? TWorkbook::Legacy : TWorkbook::Xlsx;
}

} // namespace

bool TConversionWorkflow::IsAcceptedExtension(const QString &fileName)
{
    return ReaderFor(fileName) != nullptr || WorkbookOf(fileName) != TWorkbook::None;
}

QStringList TConversionWorkflow::DecodeLines(const QByteArray &bytes)
{
    return TStatementText::DecodeLines(bytes);
}

bool TConversionWorkflow::ReadLines(const QString &fileName, QStringList &lines)
{
    return TStatementText::ReadLines(fileName, lines);
}

QString TConversionWorkflow::DecodeText(const QByteArray &bytes)
{
    return TStatementText::DecodeText(bytes);
}

bool TConversionWorkflow::ReadText(const QString &fileName, QString &text, QString *error)
{
    return TStatementText::ReadText(fileName, text, error);
}

bool TConversionWorkflow::ReadBytes(const QString &fileName, QByteArray &bytes, QString *error)
{
    return TStatementText::ReadBytes(fileName, bytes, error);
}

std::unique_ptr<TTextPieces> TConversionWorkflow::DecodeInPieces(QByteArray bytes, qsizetype pieceBytes,
                                                                  TStatementText::TCuts cuts)
{
    return TStatementText::DecodeInPieces(std::move(bytes), pieceBytes, cuts);
}

TLoadResult TConversionWorkflow::LoadStatementFile(const QString &fileName)
{
    TLoadResult result;
    result.FileName = fileName;
    result.Status = ExistenceOf(fileName, result.SystemError);
    if (result.Ok() && !IsAcceptedExtension(fileName))
        result.Status = TLoadResult::TStatus::NotAStatement;
    if (!result.Ok())
        return result;
    try {
        result = LoadFile(fileName);
    } catch (const std::exception &e) {
        result.Status = TLoadResult::TStatus::ReaderError;
        result.SystemError = QString::fromLocal8Bit(e.what());
        return result;
    } catch (...) {
        result.Status = TLoadResult::TStatus::ReaderError;
        result.SystemError = QStringLiteral("Unknown error");
        return result;
    }
    UpdateTransactionsView();
    return result;
}

bool TConversionWorkflow::LoadingProgress(int mode, int progress)
{
    if (FProgressHandler)
        FProgressHandler(mode, progress);
    return !FStopLoading;
}

void TConversionWorkflow::BeginLoad(bool replace)
{
    ++FEdits;
    FStopLoading = false;
    FLoadReplaces = replace;
    FSourceBefore = FSourceLines;
    OpenSession();
    if (replace) {
        FSetAside = std::exchange(FTransactions, {});
        FSourceStartsSetAside = std::exchange(FSourceStarts, {});
        FSourceNamesSetAside = std::exchange(FSourceNames, {});
    }
    FLoadStart = FTransactions.size();
    FFileDatesStart = FFileDates.size();
}

void TConversionWorkflow::EndLoad(bool keep)
{
    ++FEdits;
    if (keep) {
        CloseSession(true);
        if (FLoadReplaces)
            FFileDates.erase(FFileDates.begin(), FFileDates.begin() + std::ptrdiff_t(FFileDatesStart));
        UpdateTransactionsView();
        DestroyList(FSetAside);
    } else {
        FFileDates.resize(FFileDatesStart);
        std::vector<TParsedTransaction *> read(FTransactions.begin() + std::ptrdiff_t(FLoadStart), FTransactions.end());
        FTransactions.resize(FLoadStart);
        DestroyList(read);
        while (!FSourceStarts.empty() && FSourceStarts.back() >= FLoadStart) {
            FSourceStarts.pop_back();
            FSourceNames.removeLast();
        }
        // The accounts read without a transaction for the list go as well.
        CloseSession(false);
        if (FLoadReplaces) {
            FTransactions = std::exchange(FSetAside, {});
            FSourceStarts = std::exchange(FSourceStartsSetAside, {});
            FSourceNames = std::exchange(FSourceNamesSetAside, {});
        }
        FSourceLines = FSourceBefore;
    }
    IndexFileDates();
    FSetAside.clear();
    FSourceStartsSetAside.clear();
    FSourceNamesSetAside.clear();
    FSourceBefore = TSourceLines();
    FStopLoading = false;
    FExpectedItems = 0;
    ReleaseFreedMemory();
}

void TConversionWorkflow::OpenSession()
{
    // A session left open still owns the accounts of transactions in the
    // list.
    if (FLoadSession) {
        FAccounts.TakeFrom(FLoadSession->Accounts());
        FLoadSession.reset();
    }
    FLoadSession = std::make_unique<TLoadSession>(FDates);
}

void TConversionWorkflow::CloseSession(bool keep)
{
    if (!FLoadSession)
        return;
    if (keep)
        FAccounts.TakeFrom(FLoadSession->Accounts());
    FLoadSession.reset();
}

TConversionWorkflow::TSessionScope::TSessionScope(TConversionWorkflow &workflow)
    : FWorkflow(workflow), FOwn(!workflow.FLoadSession)
{
    if (FOwn)
        FWorkflow.OpenSession();
}

TConversionWorkflow::TSessionScope::~TSessionScope()
{
    if (FOwn)
        FWorkflow.CloseSession(true);
}

TLoadResult TConversionWorkflow::LoadFile(const QString &fileName)
{
    // A file loaded outside a load of several is a load of its own.
    const TSessionScope session(*this);
    const qsizetype notedBefore = FLoadSession->Diagnostics().size();
    const size_t before = FTransactions.size();
    TLoadResult result = ReadFile(fileName);
    result.Diagnostics = FLoadSession->Diagnostics().sliced(notedBefore);
    TakeReaderVerdicts(before, result);
    return result;
}

void TConversionWorkflow::TakeReaderVerdicts(size_t from, TLoadResult &result)
{
    using K = TReaderDiagnostic::TKind;
    for (const TReaderDiagnostic &note : std::as_const(result.Diagnostics)) {
        if (note.Kind == K::NotOfFormat && result.Ok()) {
            // Nothing of a file that is no statement is kept.
            std::vector<TParsedTransaction *> read(FTransactions.begin() + std::ptrdiff_t(from), FTransactions.end());
            FTransactions.resize(from);
            DestroyList(read);
            result.Status = TLoadResult::TStatus::WrongFormat;
            result.Format = note.Subject;
            result.Transactions = 0;
            result.Dated = 0;
            return;
        }
        if (note.Kind == K::SplitRemainder)
            result.SplitRemainders += int(note.Count);
        if (note.Kind == K::Truncated) {
            result.Truncated = true;
            result.TruncatedLine = note.Line;
            result.TruncatedAt = note.Line > 0 ? QStringLiteral("at line %1, %2").arg(note.Line).arg(note.Subject)
                                               : note.Subject;
        }
    }
    for (size_t i = from; i < FTransactions.size(); ++i) {
        TParsedTransaction *T = FTransactions[i];
        // A date the re-read under the file's order could read is no
        // problem any more.
        if (T->DateProblem() && T->Date() != 0)
            T->ClearProblem();
        if (!T->Problem().isEmpty())
            result.InvalidRows.append({T->ProblemLine(), T->Problem()});
    }
}

TLoadResult TConversionWorkflow::ReadFile(const QString &fileName)
{
    TLoadResult result;
    result.FileName = fileName;
    result.Status = ExistenceOf(fileName, result.SystemError);
    if (!result.Ok())
        return result;
    FLoadingFileName = fileName;
    // The raw view's old lines go before the new file is read: assigned,
    // not cleared, since clear() would keep the old list's capacity, and a
    // reload would otherwise hold the old lines and the new text at once.
    FSourceLines = TSourceLines();
    FSpreadsheetRows.clear();
    const size_t before = FTransactions.size();
    switch (WorkbookOf(fileName)) {
    case TWorkbook::Legacy: result.Status = TLoadResult::TStatus::LegacyWorkbook; return result;
    case TWorkbook::Xlsx: ReadSpreadsheet(fileName, result); return result;
    case TWorkbook::None: break;
    }
    const TStatementReader *reader = ReaderFor(fileName);
    if (!reader) {
        result.Status = TLoadResult::TStatus::NotAStatement;
        return result;
    }
    // Delimited text is decoded, detected and read by the workflow's own
    // steps (profiles, the mapping dialog).
    if (!reader->Read)
        return ReadDelimitedText(fileName);
    std::unique_ptr<TTextPieces> pieces;
    if (!ReadSource(fileName, *reader, pieces, result.SystemError)) {
        result.Status = TLoadResult::TStatus::Unreadable;
        return result;
    }
    TFileDateReader dates(FLoadSession->Dates());
    // The banks' formats hand on nothing from a file they cannot read.
    const QString readerError = RunReader(fileName, *reader, *pieces, dates);
    if (!readerError.isEmpty()) {
        result.Status = TLoadResult::TStatus::ReaderError;
        result.SystemError = readerError;
        return result;
    }
    // A disk that fails part way through is a file that could not be read,
    // not a shorter statement.
    result.SystemError = TStatementText::ReadFailure(*pieces);
    if (!result.SystemError.isEmpty()) {
        result.Status = TLoadResult::TStatus::Unreadable;
        return result;
    }
    result.DateOrder = SettleDateOrder(dates, before);
    ++FEdits;
    // A QIF reader's reset may have emptied the list while it read.
    const size_t start = std::min(before, FTransactions.size());
    if (FTransactions.size() > start) {
        FSourceStarts.push_back(start);
        FSourceNames.append(QFileInfo(fileName).fileName());
    }
    CountAdded(before, result);
    return result;
}

bool TConversionWorkflow::ReadSource(const QString &fileName, const TStatementReader &reader,
                                     std::unique_ptr<TTextPieces> &pieces, QString &error)
{
    // Without the raw view the file is decoded a piece at a time as the
    // readers go, and never sits in memory as one text or a list of lines.
    if (!FKeepSourceLines) {
        pieces = TStatementText::ReadInPieces(fileName, error, TStatementText::kPieceBytes, reader.Cuts);
        return pieces != nullptr;
    }
    // With it, the readers and the view share one decoded text.
    QString text;
    if (!ReadText(fileName, text, &error))
        return false;
    if (FProgressHandler)
        FExpectedItems = reader.CountRecords(text);
    FSourceLines = TSourceLines(text);
    pieces = TStatementText::WholeText(std::move(text));
    return true;
}

QString TConversionWorkflow::RunReader(const QString &fileName, const TStatementReader &reader, TTextPieces &pieces,
                                       TFileDateReader &dates)
{
    TReaderDiagnostics notes(fileName);
    TReadContext context{&pieces, fileName, dates, notes, FLoadSession->Accounts()};
    context.Progress = [this](int mode, int count) { return LoadingProgress(mode, count); };
    context.Add = [this](TParsedTransaction *T) { AddTransactionCallback(T); };
    // What a reader noted is kept even when it gave up.
    struct TReport
    {
        TLoadSession &Session;
        const TReaderDiagnostics &Notes;
        ~TReport() { Session.Report(Notes); }
    } report{*FLoadSession, notes};
    return reader.Read(context).Error;
}

void TConversionWorkflow::CountAdded(size_t from, TLoadResult &result) const
{
    for (size_t i = from; i < FTransactions.size(); ++i) {
        ++result.Transactions;
        if (FTransactions[i]->Date() != 0)
            ++result.Dated;
    }
}

TLoadResult TConversionWorkflow::ReloadFile(const QString &fileName)
{
    if (IsExistingFile(fileName))
        ClearListView();
    const TLoadResult result = LoadFile(fileName);
    UpdateTransactionsView();
    return result;
}

bool TConversionWorkflow::RereadDate(TParsedTransaction *T, const QString &order, int yearToUse)
{
    TDate d = 0;
    if (!TDateHelper::ConvertDate(FDates, T->RawDate(), d, order, yearToUse) || d == 0 || d == T->Date())
        return false;
    SetDateWithParts(T, d);
    return true;
}

void TConversionWorkflow::SetDateWithParts(TParsedTransaction *T, TDate d)
{
    T->SetDate(d);
    // Split parts stand in their account's list with their parent's date:
    // the statement's date range counts them too.
    if (T->SplitParent()) {
        for (TParsedTransaction *part : std::as_const(*T).Split())
            part->SetDate(d);
    }
}

TFileDateOrder TConversionWorkflow::SettleDateOrder(const TFileDateReader &dates, size_t from)
{
    const TFileDateOrder order = dates.Decide();
    // The first reading took the preferred order; the rows are built only
    // after the whole file is read, so no date is shown before it is settled.
    bool moved = false;
    if (DateOrderIndex(order.Order) != DateOrderIndex(FDates.PreferredDateFormat)) {
        for (size_t i = from; i < FTransactions.size(); ++i)
            moved = RereadDate(FTransactions[i], order.Order) || moved;
    }
    TFileDates file;
    file.FileName = FLoadingFileName;
    file.Order = order;
    const TParsedAccount *previous = nullptr;
    for (size_t i = from; i < FTransactions.size(); ++i) {
        const TParsedAccount *A = FTransactions[i]->Account();
        if (A && A != previous && std::find(file.Accounts.begin(), file.Accounts.end(), A) == file.Accounts.end())
            file.Accounts.push_back(A);
        previous = A;
    }
    FFileDates.push_back(std::move(file));
    IndexFileDates();
    if (moved)
        RefreshAccountDateRanges();
    return order;
}

void TConversionWorkflow::IndexFileDates()
{
    FFileOfAccount.clear();
    for (size_t i = 0; i < FFileDates.size(); ++i) {
        for (const TParsedAccount *A : FFileDates[i].Accounts)
            FFileOfAccount[A] = i;
    }
}

const TFileDateOrder *TConversionWorkflow::DateOrderOf(const TParsedTransaction *T) const
{
    if (!T)
        return nullptr;
    const auto it = FFileOfAccount.find(T->Account());
    return it == FFileOfAccount.end() ? nullptr : &FFileDates[it->second].Order;
}

QString TConversionWorkflow::DateOrderReason(const TParsedTransaction *T) const
{
    if (!T)
        return QString();
    const auto it = FFileOfAccount.find(T->Account());
    if (it == FFileOfAccount.end())
        return QString();
    const TFileDates &file = FFileDates[it->second];
    return TFileDateOrderTexts::Current().Reason(QFileInfo(file.FileName).fileName(), file.Order);
}

QStringList TConversionWorkflow::DateWarnings() const
{
    QStringList warnings;
    for (const TFileDates &file : FFileDates) {
        const QString warning = TFileDateOrderTexts::Current().Warning(QFileInfo(file.FileName).fileName(), file.Order);
        if (!warning.isEmpty())
            warnings << warning;
    }
    return warnings;
}

int TConversionWorkflow::SetDateOrder(const QString &order)
{
    const int index = DateOrderIndex(TextRules::Trim(QStringView(order)));
    if (index < 0)
        return 0;
    const QString wanted = TDateHelper::GetDateFormatByIndex(index);
    FDates.PreferredDateFormat = wanted;
    // The files whose dates left the order open follow the box, each within
    // the orders its dates allow.
    std::unordered_set<size_t> moved;
    for (TFileDates &file : FFileDates) {
        if (file.Order.Basis != TFileDateOrder::TBasis::Undecided)
            continue;
        for (int k = 0; k < 3; ++k) {
            const int o = (index + k) % 3;
            if (file.Order.Open & (1u << o)) {
                if (o != DateOrderIndex(file.Order.Order)) {
                    file.Order.Order = TDateHelper::GetDateFormatByIndex(o);
                    moved.insert(size_t(&file - FFileDates.data()));
                }
                break;
            }
        }
    }
    if (moved.empty())
        return 0;
    // The stable IDs hold the day.
    ++FEdits;
    for (TParsedTransaction *T : FTransactions) {
        const auto it = FFileOfAccount.find(T->Account());
        if (it != FFileOfAccount.end() && moved.count(it->second))
            RereadDate(T, FFileDates[it->second].Order.Order);
    }
    RefreshAccountDateRanges();
    if (FMeasureColumns) {
        FWidest.Clear();
        for (const TRow &r : FRows)
            FWidest.Add(r.T);
    }
    return int(moved.size());
}

void TConversionWorkflow::RefreshAccountDateRanges()
{
    // Setting a date only widens its account's range; after dates moved
    // the writer's DTSTART and DTEND must come from the dates as they are.
    std::unordered_set<TParsedAccount *> seen;
    const TParsedAccount *previous = nullptr;
    for (TParsedTransaction *T : FTransactions) {
        TParsedAccount *A = T->Account();
        // An account's transactions mostly follow each other.
        if (A == previous)
            continue;
        previous = A;
        if (A && seen.insert(A).second)
            A->RefreshMinMaxDate();
    }
}
