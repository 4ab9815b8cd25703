/*
 * Holds the directory's entries with upper-case copies of the two searched columns; a search
 * returns row indexes into them, which stay valid until the next Assign.
 */
#include "fidir/FiDirList.h"

#include "model/TextRules.h"

void TFiDirList::Assign(QList<TFiDirEntry> entries)
{
    // The three lists share one index, so they are refilled together and in the same order.
    FEntries = std::move(entries);
    FUpperBankIDs.clear();
    FUpperDescriptions.clear();
    FUpperBankIDs.reserve(FEntries.size());
    FUpperDescriptions.reserve(FEntries.size());
    for (const TFiDirEntry &e : std::as_const(FEntries)) {
        FUpperBankIDs << TextRules::AsciiUpper(e.BankID);
        FUpperDescriptions << TextRules::AsciiUpper(e.Description);
    }
}

bool TFiDirList::Load(const QString &fileName, QString &error)
{
    QList<TFiDirEntry> entries;
    const bool ok = TFiDirReader::ReadFile(fileName, entries, error);
    // Runs after a failed read too: ReadFile empties entries first, so the previous file's rows do
    // not linger.
    Assign(std::move(entries));
    return ok;
}

void TFiDirList::Clear()
{
    Assign({});
}

QString TFiDirList::FilterKey(const QString &text)
{
    return TextRules::AsciiUpper(text);
}

QList<qsizetype> TFiDirList::Filter(const QString &text) const
{
    const QString key = FilterKey(text);
    QList<qsizetype> rows;
    rows.reserve(FEntries.size());
    for (qsizetype i = 0; i < FEntries.size(); ++i) {
        if (key.isEmpty() || FUpperBankIDs.at(i).contains(key) || FUpperDescriptions.at(i).contains(key))
            rows << i;
    }
    return rows;
}
