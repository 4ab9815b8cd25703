#include "app/ConversionWorkflow.h"

#include "app/FileNames.h"
#include "formats/CamtReader.h"
#include "formats/LineSource.h"
#include "formats/MT940Reader.h"
#include "formats/OFXParser.h"
#include "formats/QIFParser.h"
#include "model/ParsedAccount.h"
#include "model/ParsedTransaction.h"
#include "recognize/DateHelper.h"
#include "support/platform/Memory.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

#include <exception>
#include <unordered_set>
#include <utility>

namespace {

QString Extension(const QString &fileName)
{
    return QFileInfo(fileName).suffix().toUpper();
}

// Missing, Folder, or Read for a name that is there to be read.
TLoadResult::TStatus ExistenceOf(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.exists())
        return TLoadResult::TStatus::Missing;
    return info.isDir() ? TLoadResult::TStatus::Folder : TLoadResult::TStatus::Read;
}

const QSet<QString> &OfxExtensions()
{
    static const QSet<QString> extensions = {QStringLiteral("OFX"), QStringLiteral("QFX"), QStringLiteral("OFC"),
                                             QStringLiteral("QBO"), QStringLiteral("ASO")};
    return extensions;
}

const QSet<QString> &QifExtensions()
{
    static const QSet<QString> extensions = {QStringLiteral("QIF"), QStringLiteral("QMTF")};
    return extensions;
}

// The banks' own formats, told apart by extension and, where an extension
// is shared with other files, by content.
enum class TBankFormat { None, Camt, MT940, Xlsx, LegacyXls };

const QSet<QString> &BankExtensions()
{
    static const QSet<QString> extensions = {QStringLiteral("XML"), QStringLiteral("STA"), QStringLiteral("MT940"),
                                             QStringLiteral("940"), QStringLiteral("TXT"), QStringLiteral("XLSX"),
                                             QStringLiteral("XLS")};
    return extensions;
}

// The first bytes of a file, enough for the tests below; UTF-16 is
// decoded, anything else taken as Latin-1, as the marks looked for are ASCII.
QString HeadOf(const QString &fileName, QByteArray *bytes = nullptr)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = f.read(8192);
    if (bytes)
        *bytes = head;
    if (head.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE).decode(head.mid(2));
    if (head.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE).decode(head.mid(2));
    return QString::fromLatin1(head);
}

TBankFormat BankFormatOf(const QString &fileName)
{
    const QString ext = Extension(fileName);
    if (!BankExtensions().contains(ext))
        return TBankFormat::None;
    if (ext == QLatin1StringView("XLSX") || ext == QLatin1StringView("XLS")) {
        QByteArray bytes;
        HeadOf(fileName, &bytes);
        // An Excel 97-2003 workbook is an OLE2 compound file, whatever its
        // name says.
        return bytes.startsWith("\xD0\xCF\x11\xE0") ? TBankFormat::LegacyXls : TBankFormat::Xlsx;
    }
    // Any other .xml goes to the camt reader too, which names the message
    // it found instead.
    if (ext == QLatin1StringView("XML"))
        return TBankFormat::Camt;
    // A .txt file is MT940 only by its content; else it is delimited text.
    if (ext == QLatin1StringView("TXT"))
        return TMT940Reader::IsMT940(HeadOf(fileName)) ? TBankFormat::MT940 : TBankFormat::None;
    return TBankFormat::MT940;
}

} // namespace

bool TConversionWorkflow::IsAcceptedExtension(const QString &fileName)
{
    static const QSet<QString> accepted = {QStringLiteral("QBO"), QStringLiteral("QIF"), QStringLiteral("OFX"),
                                           QStringLiteral("QFX")};
    // A .txt file only when it holds MT940: until delimited text is read,
    // other text files are no statements.
    return accepted.contains(Extension(fileName)) || BankFormatOf(fileName) != TBankFormat::None;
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
    result.Status = ExistenceOf(fileName);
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

int TConversionWorkflow::CountRecordMarks(const QString &text, bool ofx)
{
    // QIF records end with "^" at the start of a line; OFX transactions
    // open with <STMTTRN> (banking) or <INVTRAN> (investment).
    if (ofx)
        return int(text.count(u"<STMTTRN>") + text.count(u"<INVTRAN>"));
    return int(text.count(u"\n^") + (text.startsWith(u'^') ? 1 : 0));
}

void TConversionWorkflow::BeginLoad(bool replace)
{
    FStopLoading = false;
    FLoadReplaces = replace;
    FSourceBefore = FSourceLines;
    OpenSession();
    if (replace)
        FSetAside = std::exchange(FTransactions, {});
    FLoadStart = FTransactions.size();
}

void TConversionWorkflow::EndLoad(bool keep)
{
    if (keep) {
        CloseSession(true);
        UpdateTransactionsView();
        DestroyList(FSetAside);
    } else {
        std::vector<TParsedTransaction *> read(FTransactions.begin() + std::ptrdiff_t(FLoadStart), FTransactions.end());
        FTransactions.resize(FLoadStart);
        DestroyList(read);
        // The accounts read without a transaction for the list go as well.
        CloseSession(false);
        if (FLoadReplaces)
            FTransactions = std::exchange(FSetAside, {});
        FSourceLines = FSourceBefore;
    }
    FSetAside.clear();
    FSourceBefore = TSourceLines();
    FStopLoading = false;
    FExpectedItems = 0;
    ReleaseFreedMemory();
}

void TConversionWorkflow::OpenSession()
{
    // A session left open still owns the accounts of transactions in the
    // list; what it learned goes.
    if (FLoadSession) {
        FAccounts.TakeFrom(FLoadSession->Accounts());
        FLoadSession.reset();
    }
    FLoadSession = std::make_unique<TLoadSession>(TDateHelper::State());
}

void TConversionWorkflow::CloseSession(bool keep)
{
    if (!FLoadSession)
        return;
    const TDateHelperState learned = FLoadSession->Dates();
    if (keep)
        FAccounts.TakeFrom(FLoadSession->Accounts());
    FLoadSession.reset();
    if (keep)
        TDateHelper::State() = learned;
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
    TLoadResult result = ReadFile(fileName);
    result.Diagnostics = FLoadSession->Diagnostics().sliced(notedBefore);
    return result;
}

TLoadResult TConversionWorkflow::ReadFile(const QString &fileName)
{
    TLoadResult result;
    result.FileName = fileName;
    result.Status = ExistenceOf(fileName);
    if (!result.Ok())
        return result;
    FLoadingFileName = fileName;
    // The raw view's old lines go before the new file is read: assigned,
    // not cleared, since clear() would keep the old list's capacity, and a
    // reload would otherwise hold the old lines and the new text at once.
    FSourceLines = TSourceLines();
    FSpreadsheetRows.clear();
    const size_t before = FTransactions.size();
    const TBankFormat bank = BankFormatOf(fileName);
    if (bank == TBankFormat::LegacyXls) {
        result.Status = TLoadResult::TStatus::LegacyWorkbook;
        return result;
    }
    if (bank == TBankFormat::Xlsx) {
        ReadSpreadsheet(fileName, result);
        return result;
    }
    std::unique_ptr<TTextPieces> pieces;
    if (!ReadSource(fileName, pieces, result.SystemError)) {
        result.Status = TLoadResult::TStatus::Unreadable;
        return result;
    }
    QString readerError;
    if (!RunReader(fileName, *pieces, readerError)) {
        result.Status = TLoadResult::TStatus::NotAStatement;
        return result;
    }
    // The banks' formats hand on nothing from a file they cannot read.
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
    RescanDates();
    CountAdded(before, result);
    return result;
}

bool TConversionWorkflow::ReadSource(const QString &fileName, std::unique_ptr<TTextPieces> &pieces, QString &error)
{
    // Without the raw view the file is decoded a piece at a time as the
    // readers go, and never sits in memory as one text or a list of lines.
    if (!FKeepSourceLines) {
        // The OFX reader joins its lines without a separator, so its pieces
        // may also end before a tag: a file on one line is read in pieces
        // as well.
        const TStatementText::TCuts cuts = OfxExtensions().contains(Extension(fileName))
                                               ? TStatementText::TCuts::LineFeedsAndTags
                                               : TStatementText::TCuts::LineFeeds;
        pieces = TStatementText::ReadInPieces(fileName, error, TStatementText::kPieceBytes, cuts);
        return pieces != nullptr;
    }
    // With it, the readers and the view share one decoded text.
    QString text;
    if (!ReadText(fileName, text, &error))
        return false;
    if (FProgressHandler)
        FExpectedItems = CountRecordMarks(text, !QifExtensions().contains(Extension(fileName)));
    FSourceLines = TSourceLines(text);
    pieces = TStatementText::WholeText(std::move(text));
    return true;
}

bool TConversionWorkflow::RunReader(const QString &fileName, TTextPieces &pieces, QString &readerError)
{
    const TLoadCallback progress = [this](int mode, int count) { return LoadingProgress(mode, count); };
    const TImportItemCallback add = [this](TParsedTransaction *T) { AddTransactionCallback(T); };
    const QString ext = Extension(fileName);
    switch (BankFormatOf(fileName)) {
    case TBankFormat::Camt: readerError = TCamtReader::ParsePieces(pieces, fileName, progress, add).Error; return true;
    case TBankFormat::MT940: readerError = TMT940Reader::ParsePieces(pieces, fileName, progress, add).Error; return true;
    default: break;
    }
    if (OfxExtensions().contains(ext)) {
        TOFXParser::ParsePieces(pieces, fileName, progress, add);
        return true;
    }
    if (!QifExtensions().contains(ext))
        return false;
    // The reader's reset request only ever means "drop what you have".
    const TImportResetCallback reset = [this] { ClearListView(); };
    TQIFParser::ParsePieces(pieces, fileName, progress, add, {}, {}, reset, QString(), QString());
    return true;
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

void TConversionWorkflow::RescanDates()
{
    if (!TDateHelper::RescanNeeded())
        return;
    TDateHelper::SetConfirmedAsPreferredDateFormat();
    for (TParsedTransaction *T : FTransactions) {
        TDate d = 0;
        if (TDateHelper::ConvertDate(T->RawDate(), d, 0))
            T->SetDate(d);
    }
    RefreshAccountDateRanges();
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
