#include "app/ConversionWorkflow.h"

#include "formats/OFXDocumentBytes.h"
#include "formats/OFXParser.h"
#include "model/ParsedAccount.h"
#include "model/ParsedTransaction.h"
#include "support/platform/LocaleFacts.h"

#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <vector>

namespace {

// Kind codes of TParsedAccount::AccountType and the passes that write them.
constexpr std::initializer_list<int> kBankLikeKinds = {1, 8, 7, 3, 5, 6};
constexpr std::initializer_list<int> kCreditCardKinds = {2};
constexpr std::initializer_list<int> kInvestmentKinds = {4};

// Bytes collected before they are written, so that a document of a
// million transactions never sits in memory whole.
constexpr qsizetype kFlushBytes = 1 << 20;

} // namespace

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
