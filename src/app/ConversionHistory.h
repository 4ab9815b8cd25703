#pragma once

#include "formats/OFXWriterIds.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <unordered_map>
#include <vector>

// What earlier conversions wrote, per account identity (account kind and
// the ACCTID written, "1|001234"): the hashes of the FITIDs, the output
// file's name and the day of each conversion. One text file per identity
// in the history folder:
//   identity<TAB>1|001234
//   conversion<TAB>2024-12-03<TAB>jan.qfx
//   0123456789ABCDEF          (one FITID hash a line, 16 hex digits)
// A conversion appends its block of the FITIDs the file does not hold yet;
// nothing else is kept of a transaction.
class TConversionHistory
{
public:
    struct TConversion
    {
        QString FileName;
        QDate Date;
    };

    // An empty folder keeps no history: nothing is read or written.
    void SetFolder(const QString &folder);
    const QString &Folder() const { return FFolder; }

    // Reads the files of these identities (each read once until Forget or
    // Record changes it).
    void Load(const QStringList &identities);
    // The conversion that wrote the FITID of this hash for the identity;
    // -1 when none did.
    int Find(const QString &identity, quint64 idHash) const;
    // The identity's FITID hashes and their conversions; null when the
    // identity has none or was not loaded.
    const TFlatCounter *IdsOf(const QString &identity) const;
    const TConversion &Conversion(int index) const { return FConversions[size_t(index)]; }

    // Appends one conversion of the identity, with the FITIDs no earlier
    // one wrote; false when the file could not be written (the conversion
    // itself stands).
    bool Record(const QString &identity, const QString &outputName, const QDate &date,
                const std::vector<quint64> &idHashes);
    // Removes the identity's file; true when none is left.
    bool Forget(const QString &identity);

    QString FileOf(const QString &identity) const;

private:
    QString FFolder;
    std::vector<TConversion> FConversions;
    // Per identity read: FITID hash to conversion.
    std::unordered_map<std::string, TFlatCounter> FById;
};
