#pragma once

#include <QByteArray>
#include <QString>

// Orders two version texts such as "3.0.9.0" and "3.0.10.0-partnerA":
// number by number first (so 3.0.10.0 is newer than 3.0.9.0, and a missing
// number counts as 0), then by what follows the numbers: a text with a
// suffix is newer than the same numbers without one (a partner's build of
// 3.0.9.0 does not see the plain 3.0.9.0 as an update), two suffixes
// compare as texts. A text without numbers counts as 0.
// Returns <0, 0 or >0.
int CompareVersions(const QString &a, const QString &b);

// The update server's version file: lines of name=value, names in any case,
// the value the rest of the line as it stands. Lines it does not know are
// ignored, so new lines reach only readers that look for them.
struct TVersionFile
{
    QString Version;     // "version": the newest release; empty when missing
    QString Description; // "description": one line of release notes
    QString Signature;   // "signature": Ed25519 signature of the archive, base64
};

TVersionFile ReadVersionFile(const QByteArray &text);
