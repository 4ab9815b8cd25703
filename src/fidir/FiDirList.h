#pragma once

#include "fidir/FiDirReader.h"

#include <QList>
#include <QString>

// The shown institutions of one directory file and the search over them.
// Both searched columns are kept in upper case, so that a search over
// thousands of lines only compares.
class TFiDirList
{
public:
    void Assign(QList<TFiDirEntry> entries);
    // Reads a file; on failure the list is empty and error holds the
    // system's reason.
    bool Load(const QString &fileName, QString &error);
    void Clear();

    qsizetype Count() const { return FEntries.size(); }
    const TFiDirEntry &Entry(qsizetype index) const { return FEntries.at(index); }

    // The search text as it is compared: letters a to z in upper case.
    static QString FilterKey(const QString &text);
    // Indexes of the entries whose Bank ID or description holds the filter
    // (any case), in file order; an empty filter keeps every entry. The
    // "Supports" column is never searched.
    QList<qsizetype> Filter(const QString &text) const;

private:
    QList<TFiDirEntry> FEntries;
    QList<QString> FUpperBankIDs;
    QList<QString> FUpperDescriptions;
};
