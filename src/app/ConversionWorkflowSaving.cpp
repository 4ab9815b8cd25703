/*
 * Writes the checked rows as an OFX document, to a list of lines or to a file, and hands the IDs
 * written to the conversion history. Preview, full document and saved file use the same writer
 * settings, stable IDs and row source, so they agree as long as the settings and rows stay the
 * same. Convert, PreviewDocument and BuildDocument run PrepareAccounts first; SaveOFXFile does not
 * and relies on its caller for it.
 */
#include "app/ConversionWorkflow.h"

#include "formats/DocumentHeadDevice.h"
#include "formats/OFXDocumentWriter.h"
#include "formats/OFXSink.h"
#include "formats/OFXStatementFrame.h"
#include "support/platform/Clock.h"
#include "model/ParsedTransaction.h"
#include "model/TextRules.h"
#include "support/platform/SafeSaveFile.h"

#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <utility>

// Built anew from FSettings at each call, so a changed setting counts from the next call on.
// MarkDuplicates uses it too, which keeps its account identities in line with what is written.
TOFXWriterSettings TConversionWorkflow::WriterSettings() const
{
    const TOutputSettings &o = FSettings.Output;
    TOFXWriterSettings w;
    w.Encoding = o.Encoding;
    w.Balance = o.Balance;
    w.BalanceGiven = true;
    w.PayeeMemoDuplicate = o.PayeeMemoDuplicate;
    w.DefaultCurrency = TOutputSettings::ListedCurrency(o.Currency);
    const QString bankID = TextRules::Trim(o.BankID);
    // A field that is blank after trimming keeps the writer's own default instead of replacing it
    // with nothing.
    w.DefaultBankID = bankID.isEmpty() ? w.DefaultBankID : bankID;
    const QString accountID = TextRules::Trim(o.AccountNumber);
    w.DefaultAccountID = accountID.isEmpty() ? w.DefaultAccountID : accountID;
    w.DefaultAccountType = o.AccountType;
    w.QFXVersion = o.TargetIndex();
    w.BranchID = TextRules::Trim(o.BranchID);
    w.DeterministicReference = o.DeterministicReference;
    // The two kinds of generated reference exclude each other, so one of these flags is set and
    // the other is not.
    w.StableIds = !o.DeterministicReference;
    w.DefaultBankingINTUBID = o.IntuBid;
    w.DefaultCreditCardINTUBID = o.IntuBid;
    w.StandardInvestments = o.StandardInvestments;
    w.DateYear = FDates.CurrentYear;
    return w;
}

// The rows are walked when the writer calls the returned function, so it sees the checks and the
// sort order of that moment; only drop is fixed now. It captures this, so the workflow must
// outlive it.
TOFXTransactionSource TConversionWorkflow::CheckedTransactions() const
{
    const bool drop = FSettings.Output.DropDuplicates;
    return [this, drop](const TOFXTransactionVisit &visit) {
        for (size_t i = 0; i < FRows.size(); ++i) {
            const TRow &r = FRows[i];
            if (r.Checked && r.T && !(drop && RowMark(int(i)).IsLeftOut()))
                visit(r.T);
        }
    };
}

// Callers in this class ignore the returned list and rely on what the recipes do to the accounts,
// so the call must come before anything is written from them.
std::vector<TAccountOutput> TConversionWorkflow::PrepareAccounts()
{
    return ApplyAccountRecipes(FAccounts.Accounts(), FAccountRecipes, WriterSettings());
}

TSaveResult TConversionWorkflow::Convert(const QString &fileName)
{
    PrepareAccounts();
    return SaveOFXFile(fileName);
}

// Writes the whole document although only its first maxLines lines are wanted, since moreLines has
// to tell how much follows them.
QStringList TConversionWorkflow::PreviewDocument(int maxLines, qsizetype &moreLines)
{
    moreLines = 0;
    if (FCheckedCount == 0)
        return {};
    PrepareAccounts();
    // UTF-8 bytes hold every text of every encoding.
    TDocumentHeadDevice head(maxLines);
    TOFXSink sink(head, TOutputEncoding::Unicode);
    TOFXDocumentWriter writer(WriterSettings(), &sink);
    writer.SetStableIds(&StableIds());
    writer.WriteDocument(CheckedTransactions());
    sink.Finish();
    moreLines = head.MoreLines();
    return head.Lines();
}

QStringList TConversionWorkflow::BuildDocument()
{
    PrepareAccounts();
    QStringList lines;
    TOFXSink sink(lines);
    TOFXDocumentWriter writer(WriterSettings(), &sink);
    writer.SetStableIds(&StableIds());
    writer.WriteDocument(CheckedTransactions());
    return lines;
}

TSaveResult TConversionWorkflow::SaveOFXFile(const QString &fileName)
{
    TSafeSaveFile file(fileName);
    if (!file.OpenForWriting()) {
        TSaveResult refused;
        refused.FileName = fileName;
        refused.SystemError = file.errorString();
        return refused;
    }
    TSaveResult result = SaveOFXFile(file, fileName);
    if (result.Written && !file.Commit()) {
        result.Written = false;
        result.SystemError = file.errorString();
        // The counts were filled in before the commit, so a failed commit has to set them back.
        result.Transactions = result.Accounts = 0;
    }
    return result;
}

TSaveResult TConversionWorkflow::SaveOFXFile(QIODevice &device, const QString &fileName)
{
    std::vector<TWrittenId> written;
    if (!FHistory.Folder().isEmpty()) {
        // Split parts are written as transactions of their own, each with
        // its FITID: room for them too, so that the list never doubles.
        size_t ids = 0;
        // A checked row with three split parts makes room for 1 + 3 = 4 IDs; an unchecked row for
        // none.
        for (const TRow &row : FRows)
            ids += row.Checked ? 1 + size_t(std::as_const(*row.T).Split().size()) : 0;
        written.reserve(ids);
    }
    // Without a history folder Save gets a null list, so written stays empty and RecordHistory
    // returns at once.
    const TOFXSaveResult saved = TOFXDocumentWriter::Save(device, WriterSettings(), CheckedTransactions(), &StableIds(),
                                                          FHistory.Folder().isEmpty() ? nullptr : &written);
    TSaveResult result;
    result.FileName = fileName;
    result.Written = saved.Written;
    result.SystemError = saved.Error;
    result.Accounts = saved.Tally.Accounts;
    result.Transactions = saved.Tally.Transactions;
    result.Records = saved.Tally.Records;
    result.RenamedIds = saved.Tally.RenamedIds;
    // Rows left out are not passed to the writer and are missing from its tally, so they are
    // counted here from their marks.
    if (FSettings.Output.DropDuplicates) {
        for (size_t i = 0; i < FRows.size(); ++i) {
            const TDuplicateMark &m = RowMark(int(i));
            if (!FRows[i].Checked || !m.IsLeftOut())
                continue;
            // A row that is both a duplicate and converted before counts once, as converted
            // before.
            ++(m.ConvertedBefore >= 0 ? result.ConvertedBeforeLeftOut : result.DuplicatesLeftOut);
        }
    }
    // Only what reached the disk counts as converted.
    if (result.Written)
        RecordHistory(written, fileName);
    return result;
}

// Groups the ID hashes by account identity. The text, kind and account ID with a bar between them,
// must be built exactly as in TDuplicateMarks::Mark, or a later load would not find these IDs in
// the history.
void TConversionWorkflow::RecordHistory(const std::vector<TWrittenId> &written, const QString &fileName)
{
    if (written.empty())
        return;
    const TOFXWriterSettings settings = WriterSettings();
    QHash<const TParsedAccount *, QString> identityOf;
    QHash<QString, std::vector<quint64>> idsOf;
    QStringList order;
    // A statement's IDs follow each other: its list is looked up once.
    const TParsedAccount *last = nullptr;
    std::vector<quint64> *ids = nullptr;
    for (const TWrittenId &w : written) {
        // ids points into idsOf, where a new entry can move the others. That is harmless here
        // because the pointer is fetched again whenever an entry may have been added.
        if (!ids || w.Account != last) {
            last = w.Account;
            auto it = identityOf.constFind(w.Account);
            if (it == identityOf.constEnd())
                it = identityOf.insert(w.Account, QString::number(OFXStatementFrame::KindOf(settings, w.Account))
                                                      + QLatin1Char('|')
                                                      + OFXStatementFrame::AccountIDOf(settings, w.Account));
            // Asked before operator[] below creates the entry, so two accounts with one identity
            // put it into order once.
            if (!idsOf.contains(*it))
                order << *it;
            ids = &idsOf[*it];
        }
        ids->push_back(w.Hash);
    }
    const QString name = QFileInfo(fileName).fileName();
    const QDate today = Clock::Now().date();
    // A QHash has no dependable order, so the identities are recorded in the order they were first
    // written.
    for (const QString &identity : std::as_const(order))
        FHistory.Record(identity, name, today, idsOf[identity]);
}

// Only the last suffix is cut: "in/bank.jan.csv" gives "bank.jan.qfx". The folder is dropped, and
// blank text gives a fixed name.
QString TConversionWorkflow::ProposedSaveName(const QString &fileBoxText)
{
    const QString name = QFileInfo(fileBoxText.trimmed()).completeBaseName();
    return name.isEmpty() ? QStringLiteral("file1.qfx") : name + QStringLiteral(".qfx");
}

QString TConversionWorkflow::ForceQfxExtension(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    // The extra 1 removes the dot: "a/b.csv" becomes "a/b" and ends as "a/b.qfx". A name without a
    // suffix is kept whole.
    const QString stem = suffix.isEmpty() ? fileName : fileName.left(fileName.size() - suffix.size() - 1);
    return stem + QStringLiteral(".qfx");
}
