#include "app/ConversionWorkflow.h"

#include "app/ParsedTransactionView.h"
#include "formats/LineSource.h"
#include "formats/OFXDocumentBytes.h"
#include "formats/OFXParser.h"
#include "formats/QIFParser.h"
#include "model/ParsedAccount.h"
#include "model/ParsedTransaction.h"
#include "recognize/PayeeRules.h"
#include "recognize/DateHelper.h"
#include "app/RunMode.h"
#include "support/CurrencyList.h"
#include "support/Storage.h"
#include "support/platform/CodePages.h"
#include "support/platform/LocaleFacts.h"
#include "support/platform/Memory.h"

#include <QCollator>
#include <QFile>
#include <QHash>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numeric>
#include <unordered_set>
#include <utility>

namespace {

// Kind codes of TParsedAccount::AccountType and the passes that write them.
constexpr std::initializer_list<int> kBankLikeKinds = {1, 8, 7, 3, 5, 6};
constexpr std::initializer_list<int> kCreditCardKinds = {2};
constexpr std::initializer_list<int> kInvestmentKinds = {4};

// Bytes collected before they are written, so that a document of a
// million transactions never sits in memory whole.
constexpr qsizetype kFlushBytes = 1 << 20;

QString Extension(const QString &fileName)
{
    return QFileInfo(fileName).suffix().toUpper();
}

bool IsExistingFile(const QString &fileName)
{
    return !fileName.isEmpty() && QFileInfo(fileName).isFile();
}

// Missing, Folder, or Read for a name that is there to be read.
TLoadResult::TStatus ExistenceOf(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.exists())
        return TLoadResult::TStatus::Missing;
    return info.isDir() ? TLoadResult::TStatus::Folder : TLoadResult::TStatus::Read;
}

// Splits decoded text at CR LF, LF or CR; a final line end adds no empty line.
QStringList SplitLines(const QString &text)
{
    QStringList lines;
    const qsizetype n = text.size();
    const QChar *p = text.constData();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c != u'\n' && c != u'\r')
            continue;
        lines << text.mid(start, i - start);
        if (c == u'\r' && i + 1 < n && p[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

QString DecodeUtf16(const QByteArray &bytes, QStringConverter::Encoding encoding)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

// How a file's bytes are decoded, from the byte at From on.
struct TDecoding
{
    enum TKind { Utf8, Ansi, Utf16LE, Utf16BE } Kind;
    qsizetype From;
};

// The bytes from a position on, without copying them.
QByteArray Tail(const QByteArray &bytes, qsizetype from)
{
    return QByteArray::fromRawData(bytes.constData() + from, bytes.size() - from);
}

// A byte-order mark selects UTF-8 or UTF-16; without one, valid UTF-8 is
// read as such and anything else in the locale's ANSI code page.
TDecoding ChooseDecoding(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        // A UTF-8 mark over bytes that are not UTF-8: the file was saved
        // by a program that wrote the mark and then the ANSI text.
        return {IsValidUtf8(Tail(bytes, 3)) ? TDecoding::Utf8 : TDecoding::Ansi, 3};
    }
    if (bytes.startsWith("\xFF\xFE"))
        return {TDecoding::Utf16LE, 2};
    if (bytes.startsWith("\xFE\xFF"))
        return {TDecoding::Utf16BE, 2};
    return {IsValidUtf8(bytes) ? TDecoding::Utf8 : TDecoding::Ansi, 0};
}

// Decodes the bytes from `from` to `to`. UTF-8 and the ANSI code pages
// decode a text cut after a line feed as they decode it whole: a line feed
// is never part of a longer sequence in them. A part after the first keeps
// a byte-order mark it starts with, as the whole text keeps one inside.
QString DecodePart(const QByteArray &bytes, TDecoding::TKind kind, qsizetype from, qsizetype to, bool first)
{
    const QByteArray part = QByteArray::fromRawData(bytes.constData() + from, to - from);
    switch (kind) {
    case TDecoding::Utf8:
        if (!first) {
            QStringDecoder decoder(QStringConverter::Utf8,
                                   QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
            return decoder.decode(part);
        }
        return QString::fromUtf8(part);
    case TDecoding::Ansi:
        return DecodeFromCodePage(part, LocaleFacts().AnsiCodePage);
    case TDecoding::Utf16LE:
        return DecodeUtf16(part, QStringConverter::Utf16LE);
    case TDecoding::Utf16BE:
        return DecodeUtf16(part, QStringConverter::Utf16BE);
    }
    return QString();
}

// A file's bytes decoded a piece at a time, each piece cut after the first
// line feed from a given size on.
class TBytePieces : public TTextPieces
{
public:
    TBytePieces(QByteArray bytes, TDecoding decoding, qsizetype pieceBytes)
        : FBytes(std::move(bytes)), FDecoding(decoding), FPieceBytes(std::max<qsizetype>(1, pieceBytes)),
          FPos(decoding.From)
    {
    }

    bool Next(QString &piece) override
    {
        const qsizetype size = FBytes.size();
        if (FPos >= size)
            return false;
        qsizetype end = FPos + std::min(FPieceBytes, size - FPos);
        if (end < size) {
            const char *data = FBytes.constData();
            const void *feed = std::memchr(data + end - 1, '\n', size_t(size - end + 1));
            end = feed ? static_cast<const char *>(feed) - data + 1 : size;
        }
        piece = DecodePart(FBytes, FDecoding.Kind, FPos, end, FPos == FDecoding.From);
        FPos = end;
        return true;
    }

    void Rewind() override { FPos = FDecoding.From; }

private:
    const QByteArray FBytes;
    const TDecoding FDecoding;
    const qsizetype FPieceBytes;
    qsizetype FPos;
};

// A text given whole, as one piece.
class TWholeText : public TTextPieces
{
public:
    explicit TWholeText(QString text) : FText(std::move(text)) {}

    bool Next(QString &piece) override
    {
        if (FGiven)
            return false;
        piece = FText;
        FGiven = true;
        return true;
    }

    void Rewind() override { FGiven = false; }

private:
    const QString FText;
    bool FGiven = false;
};

// The length of the longest line, counting line feeds only.
qsizetype LongestLine(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    const char *const end = data + bytes.size();
    qsizetype longest = 0;
    while (data < end) {
        const void *feed = std::memchr(data, '\n', size_t(end - data));
        const char *stop = feed ? static_cast<const char *>(feed) : end;
        longest = std::max<qsizetype>(longest, stop - data);
        data = stop + 1;
    }
    return longest;
}

// Values that sort as numbers; every other column sorts by its cell text.
bool NumericKey(const TParsedTransaction *T, int kind, double &value)
{
    using V = TParsedTransactionView;
    switch (kind) {
    case V::ckRowNumber: value = T->Row(); return true;
    case V::ckDate: value = T->Date(); return true;
    case V::ckAmount: value = T->Amount(); return true;
    case V::ckWithdrawal: value = T->AmountOut(); return true;
    case V::ckDeposit: value = T->AmountIn(); return true;
    case V::ckPrice: value = T->Price(); return true;
    case V::ckQuantity: value = T->Quantity(); return true;
    case V::ckCommission: value = T->Commission(); return true;
    default: return false;
    }
}

bool IsNumericKind(int kind)
{
    using V = TParsedTransactionView;
    switch (kind) {
    case V::ckRowNumber:
    case V::ckDate:
    case V::ckAmount:
    case V::ckWithdrawal:
    case V::ckDeposit:
    case V::ckPrice:
    case V::ckQuantity:
    case V::ckCommission:
        return true;
    default:
        return false;
    }
}

// Exactly compared: -0.00 and 0.00 are equal.
int CompareNumbers(double a, double b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

QCollator CellCollator()
{
    // The C locale collates by code point and its sort keys keep letter
    // case; the root collation of English sorts like a user expects.
    QLocale locale(LocaleFacts().LanguageCode);
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English);
    QCollator collator{locale};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

} // namespace

// ---- output settings

QStringList TOutputSettings::Encodings()
{
    return {QStringLiteral("Western"), QStringLiteral("Unicode"), QStringLiteral("Hebrew"),
            QStringLiteral("Japanese")};
}

QStringList TOutputSettings::AccountTypes()
{
    return {QStringLiteral("CHECKING"), QStringLiteral("SAVINGS"), QStringLiteral("CREDIT CARD"),
            QStringLiteral("CREDITLINE"), QStringLiteral("INVESTMENT")};
}

QStringList TOutputSettings::Targets()
{
    QStringList targets;
    TOFXParser::FillQFXVersions(targets);
    return targets;
}

int TOutputSettings::TargetIndex() const
{
    return std::max(0, int(Targets().indexOf(Target)));
}

void TOutputSettings::SetUS()
{
    Currency = QStringLiteral("USD");
    IntuBid = QStringLiteral("3000");
}

void TOutputSettings::SetCanada()
{
    Currency = QStringLiteral("CAD");
    IntuBid = QStringLiteral("2");
}

void TOutputSettings::ApplyCountryRule(const QString &country)
{
    if (country.compare(u"ca", Qt::CaseInsensitive) == 0)
        SetCanada();
    else
        SetUS();
}

QString TOutputSettings::ListedCurrency(const QString &code)
{
    // The currency box selects its first entry for a code it does not
    // list (an empty "DefaultCurrency=", "EURO"); a document without a
    // currency would be refused by every OFX reader.
    const QStringList &codes = TCurrencyList::BoxCodes();
    const QString upper = code.trimmed().toUpper();
    return codes.contains(upper) ? upper : codes.value(0);
}

void TOutputSettings::RememberIntuBid()
{
    IntuBid = IntuBid.trimmed();
    if (IntuBidHistory.contains(IntuBid))
        return;
    IntuBidHistory.prepend(IntuBid);
    while (IntuBidHistory.size() > 10)
        IntuBidHistory.removeLast();
}

// ---- persisted settings

QStringList TMainSettings::InputDateFormats()
{
    return {QStringLiteral("M/D/Y"), QStringLiteral("D/M/Y"), QStringLiteral("Y/M/D")};
}

namespace {

// A selector restored by text takes the first item when the text is not one of its items.
QString ItemOrFirst(const QString &stored, const QStringList &items)
{
    return items.contains(stored) ? stored : items.value(0);
}

} // namespace

void TMainSettings::Read(TStorage &store, const QString &defaultCountry)
{
    const TMainSettings defaults;
    LoadPath = store.ReadString(QStringLiteral("loadpath"));
    SavePath = store.ReadString(QStringLiteral("savepath"));
    PayeeMapping = store.ReadStringList(QStringLiteral("payeemapping"));
    NoBodyDetection = store.ReadBoolean(QStringLiteral("nobodydetection"), defaults.NoBodyDetection);
    CreditCardSwitch = store.ReadInteger(QStringLiteral("creditcardswitch"), defaults.CreditCardSwitch);
    InputDateFormat = ItemOrFirst(store.ReadString(QStringLiteral("inputdateformat"), InputDateFormat),
                                  InputDateFormats());
    CurrentProfile = store.ReadString(QStringLiteral("CurrentProfile"));

    TOutputSettings &o = Output;
    o.ApplyCountryRule(defaultCountry);
    o.Encoding = ItemOrFirst(store.ReadString(QStringLiteral("encoding"), o.Encoding), TOutputSettings::Encodings());
    o.AccountType = store.ReadString(QStringLiteral("DefaultAccountType"), o.AccountType);
    o.BankID = store.ReadString(QStringLiteral("DefaultBankID"), o.BankID);
    o.AccountNumber = store.ReadString(QStringLiteral("DefaultAccountNumber"), o.AccountNumber);
    o.BranchID = store.ReadString(QStringLiteral("BranchNumber"), o.BranchID);
    o.PayeeMemoDuplicate = store.ReadBoolean(QStringLiteral("payeememoduplicate"), o.PayeeMemoDuplicate);
    o.Currency = TOutputSettings::ListedCurrency(store.ReadString(QStringLiteral("DefaultCurrency"), o.Currency));
    o.DeterministicReference = store.ReadBoolean(QStringLiteral("deterministicreference"), o.DeterministicReference);
    o.StandardInvestments = store.ReadBoolean(QStringLiteral("standardinvestments"), o.StandardInvestments);
    o.IntuBid = store.ReadString(QStringLiteral("INTUBID"), o.IntuBid);
    o.Target = ItemOrFirst(store.ReadString(QStringLiteral("qfxversion"), o.Target), TOutputSettings::Targets());
    o.OpenAfterSave = store.ReadBoolean(QStringLiteral("OpenAfterSave"), false);
}

void TMainSettings::Write(TStorage &store) const
{
    TStorageBatch batch(store);
    const TOutputSettings &o = Output;
    store.WriteString(QStringLiteral("inputdateformat"), InputDateFormat);
    if (!LoadPath.isEmpty())
        store.WriteString(QStringLiteral("loadpath"), LoadPath);
    if (!SavePath.isEmpty())
        store.WriteString(QStringLiteral("savepath"), SavePath);
    store.WriteBoolean(QStringLiteral("OpenAfterSave"), o.OpenAfterSave);
    store.WriteBoolean(QStringLiteral("deterministicreference"), o.DeterministicReference);
    store.WriteBoolean(QStringLiteral("standardinvestments"), o.StandardInvestments);
    store.WriteString(QStringLiteral("DefaultCurrency"), o.Currency);
    store.WriteString(QStringLiteral("DefaultBankID"), o.BankID);
    store.WriteString(QStringLiteral("DefaultAccountNumber"), o.AccountNumber);
    // The lists of these two boxes stay empty; writing them removes old ones.
    store.WriteStringList(QStringLiteral("BankIDList"), {});
    store.WriteStringList(QStringLiteral("AccountNumberList"), {});
    store.WriteBoolean(QStringLiteral("payeememoduplicate"), o.PayeeMemoDuplicate);
    store.WriteString(QStringLiteral("DefaultAccountType"), o.AccountType);
    store.WriteString(QStringLiteral("BranchNumber"), o.BranchID);
    store.WriteString(QStringLiteral("encoding"), o.Encoding);
    store.WriteString(QStringLiteral("INTUBID"), o.IntuBid);
    store.WriteStringList(QStringLiteral("INTUBIDList"), o.IntuBidHistory);
    store.WriteString(QStringLiteral("qfxversion"), o.Target);
    if (CurrentProfile.isEmpty())
        store.DeleteValue(QStringLiteral("CurrentProfile"));
    else
        store.WriteString(QStringLiteral("CurrentProfile"), CurrentProfile);
    store.WriteBoolean(QStringLiteral("nobodydetection"), NoBodyDetection);
    store.WriteInteger(QStringLiteral("creditcardswitch"), CreditCardSwitch);
    store.WriteStringList(QStringLiteral("payeemapping"), PayeeMapping);
}

// ---- workflow

TConversionWorkflow::TTexts &TConversionWorkflow::Texts()
{
    static TTexts texts;
    return texts;
}

TConversionWorkflow::TConversionWorkflow()
    : FSystemDecimalSeparator(LocaleFacts().DecimalSeparator)
{
}

TConversionWorkflow::~TConversionWorkflow()
{
    DestroyTransactions();
}

bool TConversionWorkflow::IsAcceptedExtension(const QString &fileName)
{
    static const QSet<QString> accepted = {QStringLiteral("QBO"), QStringLiteral("QIF"), QStringLiteral("OFX"),
                                           QStringLiteral("QFX")};
    return accepted.contains(Extension(fileName));
}

QString TLoadResult::Reason() const
{
    switch (Status) {
    case TStatus::Read: return Dated == 0 ? QStringLiteral("no transactions found") : QString();
    case TStatus::Missing: return QStringLiteral("No such file or directory");
    case TStatus::Folder: return QStringLiteral("Is a directory");
    case TStatus::Unreadable: return SystemError.isEmpty() ? QStringLiteral("cannot be read") : SystemError;
    case TStatus::NotAStatement:
        return QStringLiteral("not a statement file (the program reads .qif, .ofx, .qfx and .qbo files)");
    case TStatus::ReaderError: return SystemError;
    }
    return QString();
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

QStringList TConversionWorkflow::DecodeLines(const QByteArray &bytes)
{
    return SplitLines(DecodeText(bytes));
}

QString TConversionWorkflow::DecodeText(const QByteArray &bytes)
{
    const TDecoding decoding = ChooseDecoding(bytes);
    if (decoding.From >= bytes.size())
        return QString();
    return DecodePart(bytes, decoding.Kind, decoding.From, bytes.size(), true);
}

std::unique_ptr<TTextPieces> TConversionWorkflow::DecodeInPieces(QByteArray bytes, qsizetype pieceBytes)
{
    const TDecoding decoding = ChooseDecoding(bytes);
    // A piece holds at least one whole line, and while it is read the file's
    // bytes are kept as well: a file of a few very long lines (OFX on one
    // line) is decoded whole and its bytes let go at once instead.
    constexpr qsizetype kLongLine = 4 << 20;
    if (decoding.Kind == TDecoding::Utf16LE || decoding.Kind == TDecoding::Utf16BE || LongestLine(bytes) > kLongLine)
        return std::make_unique<TWholeText>(DecodeText(std::exchange(bytes, QByteArray())));
    return std::make_unique<TBytePieces>(std::move(bytes), decoding, pieceBytes);
}

bool TConversionWorkflow::ReadLines(const QString &fileName, QStringList &lines)
{
    lines.clear();
    QString text;
    if (!ReadText(fileName, text))
        return false;
    lines = SplitLines(text);
    return true;
}

bool TConversionWorkflow::ReadBytes(const QString &fileName, QByteArray &bytes, QString *error)
{
    bytes.clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool TConversionWorkflow::ReadText(const QString &fileName, QString &text, QString *error)
{
    text.clear();
    QByteArray bytes;
    if (!ReadBytes(fileName, bytes, error))
        return false;
    text = DecodeText(bytes);
    return true;
}

void TConversionWorkflow::AddTransactionCallback(TParsedTransaction *T)
{
    if (T)
        FTransactions.push_back(T);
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
    FDatesBefore = TDateHelper::State();
    if (replace)
        FSetAside = std::exchange(FTransactions, {});
    FLoadStart = FTransactions.size();
}

void TConversionWorkflow::EndLoad(bool keep)
{
    if (keep) {
        UpdateTransactionsView();
        DestroyList(FSetAside);
    } else {
        std::vector<TParsedTransaction *> read(FTransactions.begin() + std::ptrdiff_t(FLoadStart), FTransactions.end());
        FTransactions.resize(FLoadStart);
        DestroyList(read);
        if (FLoadReplaces)
            FTransactions = std::exchange(FSetAside, {});
        TDateHelper::State() = FDatesBefore;
        FSourceLines = FSourceBefore;
    }
    FSetAside.clear();
    FSourceBefore = QStringList();
    FStopLoading = false;
    FExpectedItems = 0;
    ReleaseFreedMemory();
}

TLoadResult TConversionWorkflow::LoadFile(const QString &fileName)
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
    FSourceLines = QStringList();
    const size_t before = FTransactions.size();
    static const QSet<QString> ofxExtensions = {QStringLiteral("OFX"), QStringLiteral("QFX"), QStringLiteral("OFC"),
                                                QStringLiteral("QBO"), QStringLiteral("ASO")};
    static const QSet<QString> qifExtensions = {QStringLiteral("QIF"), QStringLiteral("QMTF")};
    // Without the raw view the file is decoded a piece at a time as the
    // readers go, and never sits in memory as one text or a list of lines.
    QStringList lines;
    std::unique_ptr<TTextPieces> pieces;
    bool read = false;
    if (FKeepSourceLines) {
        QString text;
        read = ReadText(fileName, text, &result.SystemError);
        if (read) {
            if (FProgressHandler)
                FExpectedItems = CountRecordMarks(text, !qifExtensions.contains(Extension(fileName)));
            lines = SplitLines(std::exchange(text, QString()));
            FSourceLines = lines;
        }
    } else {
        QByteArray bytes;
        read = ReadBytes(fileName, bytes, &result.SystemError);
        if (read)
            pieces = DecodeInPieces(std::move(bytes));
    }
    if (!read) {
        result.Status = TLoadResult::TStatus::Unreadable;
        return result;
    }

    const TLoadCallback progress = [this](int mode, int count) { return LoadingProgress(mode, count); };
    const TImportItemCallback add = [this](TParsedTransaction *T) { AddTransactionCallback(T); };
    const QString ext = Extension(fileName);
    if (ofxExtensions.contains(ext)) {
        if (pieces)
            TOFXParser::ParsePieces(*pieces, fileName, progress, add);
        else
            TOFXParser::ParseStrings(lines, fileName, progress, add);
    } else if (qifExtensions.contains(ext)) {
        // The reader's reset request only ever means "drop what you have".
        const TImportResetCallback reset = [this] { ClearListView(); };
        if (pieces)
            TQIFParser::ParsePieces(*pieces, fileName, progress, add, {}, {}, reset, QString(), QString());
        else
            TQIFParser::ParseStrings(lines, fileName, progress, add, {}, {}, reset, QString(), QString());
    } else {
        result.Status = TLoadResult::TStatus::NotAStatement;
        return result;
    }
    RescanDates();
    for (size_t i = before; i < FTransactions.size(); ++i) {
        ++result.Transactions;
        if (FTransactions[i]->Date() != 0)
            ++result.Dated;
    }
    return result;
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
    for (TParsedTransaction *T : FTransactions) {
        TParsedAccount *A = T->Account();
        if (A && seen.insert(A).second)
            A->RefreshMinMaxDate();
    }
}

void TConversionWorkflow::ClearListView()
{
    DestroyTransactions();
    ReleaseFreedMemory();
}

void TConversionWorkflow::LeaveToProcessEnd()
{
    // Held from a global, so that a leak checker sees memory still in use.
    static auto *const left = new std::vector<TParsedTransaction *>;
    left->insert(left->end(), FTransactions.begin(), FTransactions.end());
    FTransactions.clear();
    FRows.clear();
    FCheckedCount = 0;
}

void TConversionWorkflow::DestroyTransactions()
{
    FRows.clear();
    FCheckedCount = 0;
    DestroyList(FTransactions);
}

void TConversionWorkflow::DestroyList(std::vector<TParsedTransaction *> &list)
{
    // Destroying an account destroys its transactions (split parts
    // included) from the last, which its list removes at no cost; the
    // accounts would otherwise stay in memory until the process ends.
    std::unordered_set<TParsedAccount *> seen;
    std::vector<TParsedAccount *> accounts;
    std::vector<TParsedTransaction *> loose;
    for (TParsedTransaction *T : list) {
        TParsedAccount *A = T->Account();
        if (!A)
            loose.push_back(T);
        else if (seen.insert(A).second)
            accounts.push_back(A);
    }
    list.clear();
    for (auto it = loose.rbegin(); it != loose.rend(); ++it)
        delete *it;
    for (auto it = accounts.rbegin(); it != accounts.rend(); ++it)
        delete *it;
}

// ---- rows

void TConversionWorkflow::UpdateTransactionsView()
{
    FRows.clear();
    FRows.reserve(FTransactions.size());
    int row = 0;
    for (TParsedTransaction *T : FTransactions) {
        T->SetRow(++row);
        FRows.push_back({T, true});
    }
    FCheckedCount = int(FRows.size());
    RepopulateItems();
}

void TConversionWorkflow::RepopulateItems()
{
    const QStringList &mapping = FSettings.PayeeMapping;
    FWidest.Clear();
    for (const TRow &r : FRows) {
        r.T->SetMappedPayee(mapping.isEmpty() ? r.T->Payee() : MapPayee(r.T->Payee(), mapping));
        FWidest.Add(r.T);
    }
}

void TConversionWorkflow::SetRowChecked(int row, bool checked)
{
    TRow &r = FRows[size_t(row)];
    if (r.Checked == checked)
        return;
    r.Checked = checked;
    FCheckedCount += checked ? 1 : -1;
}

void TConversionWorkflow::SetAllChecked(bool checked)
{
    for (TRow &r : FRows)
        r.Checked = checked;
    FCheckedCount = checked ? int(FRows.size()) : 0;
}

std::vector<TParsedTransaction *> TConversionWorkflow::PrepareTransactionList() const
{
    std::vector<TParsedTransaction *> list;
    list.reserve(size_t(FCheckedCount));
    for (const TRow &r : FRows) {
        if (r.Checked)
            list.push_back(r.T);
    }
    return list;
}

void TConversionWorkflow::ClickColumn(int column)
{
    TSortDirection direction = TSortDirection::Ascending;
    if (column == FSortColumn && FSortDirection == TSortDirection::Ascending)
        direction = TSortDirection::Descending;
    SortRows(column, direction);
}

void TConversionWorkflow::SortRows(int column, TSortDirection direction)
{
    FSortColumn = column;
    FSortDirection = direction;
    if (direction == TSortDirection::None || FRows.size() < 2)
        return;
    const int factor = direction == TSortDirection::Ascending ? 1 : -1;
    const int kind = TParsedTransactionView::KindOfColumn(column);
    const size_t n = FRows.size();
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t(0));

    // The keys are computed once per row, not once per comparison.
    if (IsNumericKind(kind)) {
        std::vector<double> keys(n);
        for (size_t i = 0; i < n; ++i)
            NumericKey(FRows[i].T, kind, keys[i]);
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return factor * CompareNumbers(keys[a], keys[b]) < 0;
        });
    } else {
        // A column repeats few texts (payees, types, accounts): each
        // distinct text gets one sort key, the distinct texts are ranked,
        // and the rows compare by rank; texts that collate equal share one.
        const QCollator collator = CellCollator();
        QHash<QString, int> distinctOf;
        std::vector<QCollatorSortKey> keys;
        std::vector<int> textOf(n);
        for (size_t i = 0; i < n; ++i) {
            const QString text = TParsedTransactionView::ColumnValue(FRows[i].T, column);
            auto it = distinctOf.constFind(text);
            if (it == distinctOf.constEnd()) {
                it = distinctOf.insert(text, int(keys.size()));
                keys.push_back(collator.sortKey(text));
            }
            textOf[i] = *it;
        }
        std::vector<int> byKey(keys.size());
        std::iota(byKey.begin(), byKey.end(), 0);
        std::sort(byKey.begin(), byKey.end(), [&](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
        std::vector<int> rank(keys.size());
        for (size_t r = 0; r < byKey.size(); ++r) {
            const bool same = r > 0 && keys[size_t(byKey[r - 1])].compare(keys[size_t(byKey[r])]) == 0;
            rank[size_t(byKey[r])] = same ? rank[size_t(byKey[r - 1])] : int(r);
        }
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return factor * (rank[size_t(textOf[a])] - rank[size_t(textOf[b])]) < 0;
        });
    }
    std::vector<TRow> sorted;
    sorted.reserve(n);
    for (size_t i : order)
        sorted.push_back(FRows[i]);
    FRows.swap(sorted);
}

// ---- editing

void TConversionWorkflow::ChangeAmountSign()
{
    for (const TRow &r : FRows) {
        TParsedTransaction *T = r.T;
        const double in = T->AmountIn();
        T->SetAmountIn(T->AmountOut());
        T->SetAmountOut(in);
        if (T->SplitParent()) {
            for (TParsedTransaction *part : T->Split())
                part->SetSplitAmount(-part->SplitAmount());
        }
    }
    // Signs move the widest amounts between columns.
    FWidest.Clear();
    for (const TRow &r : FRows)
        FWidest.Add(r.T);
}

void TConversionWorkflow::NegateAmount(int row)
{
    TParsedTransaction *T = FRows[size_t(row)].T;
    T->SetAmount(-T->Amount());
    FWidest.Add(T);
}

void TConversionWorkflow::SetYear(int year)
{
    TDateHelper::SetCurrentYear(year);
    AdjustYear(year);
}

void TConversionWorkflow::AdjustYear(int year)
{
    for (TParsedTransaction *T : FTransactions) {
        const TDate d = T->Date();
        const QDate day = DateUtil::ToQDate(d);
        if (!day.isValid())
            continue; // no date to give a year to
        QDate moved(year, day.month(), day.day());
        // 29 February into a year without one: the last day of that February.
        if (!moved.isValid())
            moved = QDate(year, day.month(), 28);
        if (!moved.isValid())
            continue;
        T->SetDate(DateUtil::FromQDate(moved) + (d - double(DateUtil::DayOf(d))));
    }
    TDateHelper::SetDefaultYear(year);
    RefreshAccountDateRanges();
    UpdateTransactionsView();
}

// ---- conversion

void TConversionWorkflow::ApplyOutputSettings()
{
    const TOutputSettings &o = FSettings.Output;
    TOFXParser::SetEncoding(o.Encoding);
    TOFXParser::SetBalance(o.Balance);
    LocaleFacts().DecimalSeparator = QLatin1Char('.');
    TOFXParser::SetPayeeMemoDuplicate(o.PayeeMemoDuplicate);
    TOFXParser::SetDefaultCurrency(TOutputSettings::ListedCurrency(o.Currency));
    TOFXParser::SetDefaultBankID(o.BankID);
    TOFXParser::SetDefaultAccountID(o.AccountNumber);
    TOFXParser::SetDefaultAccountType(o.AccountType);
    TOFXParser::SetNonNumericChecks(true);
    TOFXParser::SetQFXVersion(o.TargetIndex());
    TOFXParser::SetBranchID(o.BranchID);
    TOFXParser::SetDeterministicReference(o.DeterministicReference);
    TOFXParser::SetDefaultBankingINTUBID(o.IntuBid);
    TOFXParser::SetDefaultCreditCardINTUBID(o.IntuBid);
    TOFXParser::MakeSplitTransactionsSeparate(true);
    TOFXParser::SetStandardInvestments(o.StandardInvestments);
}

void TConversionWorkflow::RestoreDecimalSeparator()
{
    LocaleFacts().DecimalSeparator = FSystemDecimalSeparator;
}

TSaveResult TConversionWorkflow::Convert(const QString &fileName)
{
    ApplyOutputSettings();
    const TSaveResult saved = SaveOFXFile(fileName);
    RestoreDecimalSeparator();
    return saved;
}

QStringList TConversionWorkflow::PreviewDocument(int maxLines, qsizetype &moreLines)
{
    moreLines = 0;
    if (FCheckedCount == 0)
        return {};
    ApplyOutputSettings();
    // UTF-8 bytes hold every text of every encoding; the byte-order mark
    // is left out.
    TOFXDocumentBytes bytes(QStringLiteral("Unicode"));
    qsizetype skip = 3;
    QByteArray head;
    qsizetype lineCount = 0;
    const TFlush flush = [&]() {
        const QByteArrayView piece = QByteArrayView(bytes.Bytes()).sliced(skip);
        skip = 0;
        // The lines still wanted, the last perhaps unfinished.
        qsizetype end = 0;
        for (qsizetype wanted = maxLines - lineCount; wanted > 0 && end < piece.size(); --wanted) {
            const qsizetype lf = piece.indexOf('\n', end);
            end = lf < 0 ? piece.size() : lf + 1;
        }
        head.append(piece.first(end));
        lineCount += std::count(piece.begin(), piece.end(), '\n');
        bytes.Clear();
    };
    QStringList lines;
    TOFXParser::AddOFXHeader(lines, FSettings.Output.IntuBid);
    PrepareOFXAccountTypeTo(lines, kBankLikeKinds, &bytes, flush);
    PrepareOFXAccountTypeTo(lines, kCreditCardKinds, &bytes, flush);
    PrepareOFXAccountTypeTo(lines, kInvestmentKinds, &bytes, flush);
    TOFXParser::AddOFXFooter(lines);
    bytes.AppendLines(lines);
    bytes.Finish();
    flush();
    RestoreDecimalSeparator();

    QStringList shown = QString::fromUtf8(head).split(QStringLiteral("\r\n"));
    if (!shown.isEmpty() && shown.last().isEmpty())
        shown.removeLast();
    moreLines = lineCount - shown.size();
    return shown;
}

int TConversionWorkflow::DefaultAccountKind() const
{
    // A typed account type that names no kind would leave the accounts of
    // unknown kind out of every pass; the writer writes them as bank
    // accounts, so they go with the bank pass.
    const int kind = TParsedAccount::GetAccountType(FSettings.Output.AccountType);
    return kind == 0 ? 1 : kind;
}

void TConversionWorkflow::PrepareOFXAccountType(QStringList &lines, std::initializer_list<int> kinds)
{
    PrepareOFXAccountTypeTo(lines, kinds, nullptr, {});
}

void TConversionWorkflow::PrepareOFXAccountTypeTo(QStringList &lines, std::initializer_list<int> kinds,
                                                  TOFXDocumentBytes *bytes, const TFlush &flush,
                                                  TTally *tally)
{
    quint32 wanted = 0;
    for (int k : kinds) {
        if (k >= 0 && k < 32)
            wanted |= 1u << k;
    }
    const int defaultKind = DefaultAccountKind();
    const TParsedAccount *last = nullptr;
    bool written = false;
    for (const TRow &r : FRows) {
        if (!r.Checked || !r.T)
            continue;
        const TParsedAccount *A = r.T->Account();
        int kind = A ? int(A->AccountType()) : 0;
        if (kind == 0)
            kind = defaultKind;
        if (kind < 0 || kind >= 32 || !(wanted & (1u << kind)))
            continue;
        if (!written)
            TOFXParser::AddAccountTypeHeader(lines, A);
        // A new statement block each time the account changes between
        // consecutive rows, so a sort that interleaves two accounts gives
        // several blocks of each.
        if (!written || A != last) {
            if (written)
                TOFXParser::AddAccountFooter(lines, last);
            TOFXParser::AddAccountHeader(lines, A);
            if (tally)
                tally->Accounts.push_back(A);
        }
        written = true;
        last = A;
        if (tally)
            ++tally->Transactions;
        if (!bytes) {
            TOFXParser::AddTransaction(lines, r.T);
            continue;
        }
        // The frame lines go first; the blocks are formatted straight
        // into the bytes.
        if (!lines.isEmpty()) {
            bytes->AppendLines(lines);
            lines.clear();
        }
        TOFXParser::AddTransaction(*bytes, r.T);
        if (flush && bytes->Size() >= kFlushBytes)
            flush();
    }
    if (!written)
        return;
    TOFXParser::AddAccountFooter(lines, last);
    TOFXParser::AddAccountTypeFooter(lines, last);
    if (wanted & (1u << 4))
        TOFXParser::OFXSecurities(lines, {});
}

QStringList TConversionWorkflow::BuildDocument()
{
    QStringList lines;
    TOFXParser::AddOFXHeader(lines, FSettings.Output.IntuBid);
    PrepareOFXAccountType(lines, kBankLikeKinds);
    PrepareOFXAccountType(lines, kCreditCardKinds);
    PrepareOFXAccountType(lines, kInvestmentKinds);
    TOFXParser::AddOFXFooter(lines);
    return lines;
}

TSaveResult TConversionWorkflow::SaveOFXFile(const QString &fileName)
{
    // Written beside the target and renamed over it at the end, so a failed
    // write leaves an existing file as it was.
    TSaveResult result;
    result.FileName = fileName;
    TTally tally;
    QSaveFile file(fileName);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok) {
        TOFXDocumentBytes bytes(FSettings.Output.Encoding);
        const TFlush flush = [&]() {
            if (file.write(bytes.Bytes()) != bytes.Size())
                ok = false;
            bytes.Clear();
        };
        QStringList lines;
        TOFXParser::AddOFXHeader(lines, FSettings.Output.IntuBid);
        PrepareOFXAccountTypeTo(lines, kBankLikeKinds, &bytes, flush, &tally);
        PrepareOFXAccountTypeTo(lines, kCreditCardKinds, &bytes, flush, &tally);
        PrepareOFXAccountTypeTo(lines, kInvestmentKinds, &bytes, flush, &tally);
        TOFXParser::AddOFXFooter(lines);
        bytes.AppendLines(lines);
        bytes.Finish();
        flush();
        ok = ok && file.commit();
    }
    if (!ok) {
        result.SystemError = file.errorString();
        file.cancelWriting();
        return result;
    }
    result.Written = true;
    // A sort that interleaves accounts writes one of them in several blocks.
    std::vector<const TParsedAccount *> &accounts = tally.Accounts;
    std::sort(accounts.begin(), accounts.end());
    result.Accounts = int(std::unique(accounts.begin(), accounts.end()) - accounts.begin());
    result.Transactions = tally.Transactions;
    return result;
}

QString TConversionWorkflow::ProposedSaveName(const QString &fileBoxText)
{
    const QString name = QFileInfo(fileBoxText.trimmed()).completeBaseName();
    return name.isEmpty() ? QStringLiteral("file1.qfx") : name + QStringLiteral(".qfx");
}

QString TConversionWorkflow::ForceQfxExtension(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    const QString stem = suffix.isEmpty() ? fileName : fileName.left(fileName.size() - suffix.size() - 1);
    return stem + QStringLiteral(".qfx");
}

// ---- command line

TConversionWorkflow::TCommandLine TConversionWorkflow::LoadFromCommandLine(const QStringList &args,
                                                                           const QString &profilesFolder)
{
    TCommandLine result;
    // After a failed setup step the command line counts as empty.
    if (SetupCopyFailed() || args.isEmpty())
        return result;
    qsizetype first = 0;
    qsizetype last = args.size() - 1;
    // A profile name only shifts where the files begin; profiles configure
    // an import this program does not offer.
    if (!profilesFolder.isEmpty() && !args.first().isEmpty()
        && QFileInfo::exists(profilesFolder + args.first() + QStringLiteral(".csvmap"))) {
        result.Profile = args.first();
        first = 1;
    }
    bool convert = false;
    if (first < last && QFileInfo(args.at(last)).suffix().compare(u"qfx", Qt::CaseInsensitive) == 0) {
        result.OutputFile = args.at(last);
        --last;
        convert = true;
    }
    if (convert)
        ClearListView();
    for (qsizetype i = first; i <= last; ++i) {
        const QString &arg = args.at(i);
        if (IsExistingFile(arg))
            result.FileBoxText = arg;
        // Every input is tried, so that one run names every file that failed.
        if (convert)
            result.Inputs.push_back(LoadStatementFile(arg));
    }
    if (!convert)
        return result;
    result.Converted = true;
    if (result.InputFailed() || result.TransactionsRead() == 0)
        return result;
    result.Save = Convert(result.OutputFile);
    result.Saved = result.Save.Written;
    return result;
}

bool TConversionWorkflow::TCommandLine::InputFailed() const
{
    return std::any_of(Inputs.begin(), Inputs.end(), [](const TLoadResult &r) { return !r.Ok(); });
}

int TConversionWorkflow::TCommandLine::TransactionsRead() const
{
    int n = 0;
    for (const TLoadResult &r : Inputs)
        n += r.Dated;
    return n;
}
