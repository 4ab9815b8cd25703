#pragma once
// The delimited-text files of the shared corpus and what the independent
// reader of REFERENCE-EXTRA.tsv found in each.
#include "formats/CSVDetector.h"
#include "formats/CSVProfile.h"
#include "formats/CSVText.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>

namespace CSVCorpus {

struct TEntry
{
    QString File; // relative to the corpus folder
    int Transactions = 0;
    QString Sum;
    QString FirstDate; // yyyy-MM-dd
    QString LastDate;
};

inline QString Folder()
{
    return QStringLiteral(FENWRAY_CORPUS_DIR);
}

inline QList<TEntry> Entries()
{
    QList<TEntry> entries;
    QFile f(Folder() + QStringLiteral("/REFERENCE-EXTRA.tsv"));
    if (!f.open(QIODevice::ReadOnly))
        return entries;
    f.readLine(); // the column names
    while (!f.atEnd()) {
        const QStringList c = QString::fromUtf8(f.readLine()).trimmed().split(QLatin1Char('\t'));
        if (c.size() >= 7 && c[1] == u"csv")
            entries.append({c[0], c[3].toInt(), c[4], c[5], c[6]});
    }
    return entries;
}

// The profile kept for a file whose dates fit two orders, or that needs a
// judgement no detection can make; none for the others.
inline QString ProfileFor(const QString &file)
{
    const QString path = QStringLiteral(FENWRAY_TEST_DATA "/csv/") + QFileInfo(file).completeBaseName()
                         + QStringLiteral(".csvmap");
    return QFileInfo::exists(path) ? path : QString();
}

inline QByteArray Bytes(const QString &file)
{
    QFile f(Folder() + QLatin1Char('/') + file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace CSVCorpus
