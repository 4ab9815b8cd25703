#include "app/ConversionWorkflow.h"

#include "formats/DocumentHeadDevice.h"
#include "formats/OFXDocumentWriter.h"
#include "formats/OFXSink.h"
#include "model/TextRules.h"

#include <QFileInfo>
#include <QSaveFile>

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
    w.DefaultBankID = bankID.isEmpty() ? w.DefaultBankID : bankID;
    const QString accountID = TextRules::Trim(o.AccountNumber);
    w.DefaultAccountID = accountID.isEmpty() ? w.DefaultAccountID : accountID;
    w.DefaultAccountType = o.AccountType;
    w.QFXVersion = o.TargetIndex();
    w.BranchID = TextRules::Trim(o.BranchID);
    w.DeterministicReference = o.DeterministicReference;
    w.DefaultBankingINTUBID = o.IntuBid;
    w.DefaultCreditCardINTUBID = o.IntuBid;
    w.StandardInvestments = o.StandardInvestments;
    w.DateYear = FDates.CurrentYear;
    return w;
}

TOFXTransactionSource TConversionWorkflow::CheckedTransactions() const
{
    return [this](const TOFXTransactionVisit &visit) {
        for (const TRow &r : FRows) {
            if (r.Checked && r.T)
                visit(r.T);
        }
    };
}

std::vector<TAccountOutput> TConversionWorkflow::PrepareAccounts()
{
    return ApplyAccountRecipes(FAccounts.Accounts(), FAccountRecipes, WriterSettings());
}

TSaveResult TConversionWorkflow::Convert(const QString &fileName)
{
    PrepareAccounts();
    return SaveOFXFile(fileName);
}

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
    writer.WriteDocument(CheckedTransactions());
    return lines;
}

TSaveResult TConversionWorkflow::SaveOFXFile(const QString &fileName)
{
    QSaveFile file(fileName);
    return SaveOFXFile(file, fileName);
}

TSaveResult TConversionWorkflow::SaveOFXFile(QIODevice &device, const QString &fileName)
{
    const TOFXSaveResult saved = TOFXDocumentWriter::Save(device, WriterSettings(), CheckedTransactions());
    TSaveResult result;
    result.FileName = fileName;
    result.Written = saved.Written;
    result.SystemError = saved.Error;
    result.Accounts = saved.Tally.Accounts;
    result.Transactions = saved.Tally.Transactions;
    result.Records = saved.Tally.Records;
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
