#pragma once

#include <QHash>
#include <QList>
#include <QString>

class TOFXDocumentWriter;
class TParsedTransaction;

// The securities a document's standard investment records referred to,
// in first-use order, for its security list.
struct TOFXSecurityList
{
    struct TEntry
    {
        QString UniqueID;
        QString IDType;
        QString Name;
        QString Ticker;
        char Kind; // 'S' stock, 'M' mutual fund, 'O' other
        bool KindFromTrade;
    };
    QList<TEntry> Entries;
    QHash<QString, qsizetype> Index; // "IDTYPE:UNIQUEID" to entry
};

// Standard investment records: OFX's investment aggregates (BUYSTOCK,
// INCOME, INVBANKTRAN, ...) and the security list they need.
namespace OFXInvestmentRecords {

// The aggregate of T; a cash move is kept for the end of its statement.
void WriteInvestmentBlock(TOFXDocumentWriter &writer, TParsedTransaction *T);

} // namespace OFXInvestmentRecords
