#pragma once

#include "formats/OFXText.h"

#include <QString>
#include <QStringView>

class TOFXDocumentWriter;
class TOFXSink;
class TParsedTransaction;

// The texts of one transaction block, worked out in the order the block
// needs them: date, amount, cleaned check number, payee and memo, FITID.
// The views point into the strings of the same object.
struct TOFXBlockTexts
{
    double Amount = 0.0;
    bool IsCheck = false;
    TShortText Posted;
    TShortText AmountText;
    TShortText GeneratedID;
    bool OwnReference = false;
    // The generated ID came from the run's stable-ID table.
    bool UniqueByTable = false;
    // The FITID as written when it repeated one written before in the
    // statement, with ".n" appended; empty otherwise.
    QString RenamedID;
    QString CheckNum;
    QString PayeeText;
    QString MemoText;
    QStringView Payee;
    QStringView Memo;

    TOFXBlockTexts() = default;
    TOFXBlockTexts(const TOFXBlockTexts &) = delete;
    TOFXBlockTexts &operator=(const TOFXBlockTexts &) = delete;
};

// The <STMTTRN> blocks of bank, card and plain investment statements.
namespace OFXTransactionRecords {

// The reference is the FITID to write: something is left of it once
// markup is taken out.
bool HasOwnReference(const QString &reference);
// Works out the texts of T's block; stores the cleaned check number back.
void PrepareBlock(TOFXDocumentWriter &writer, TParsedTransaction *T, TOFXBlockTexts &b);
void WriteFitID(TOFXSink &out, const TParsedTransaction *T, const TOFXBlockTexts &b);
// The FITID of T's block as it goes into the file; one that an earlier
// block of the same statement holds gets ".n" appended (RenamedID).
void MakeUnique(TOFXDocumentWriter &writer, const TParsedTransaction *T, TOFXBlockTexts &b);
// The <STMTTRN> block of prepared texts; amountText as written, which an
// investment cash move may turn from the amount's own.
void WriteStatementTransaction(TOFXSink &out, const TParsedTransaction *T, const TOFXBlockTexts &b, double amount,
                               const TShortText &amountText);

} // namespace OFXTransactionRecords
