#pragma once

#include <QByteArray>
#include <QString>

// Orders two version texts such as "3.0.9.0" and "3.0.10.0-partnerA":
// number by number first (so 3.0.10.0 is newer than 3.0.9.0, and a missing
// number counts as 0), then by what follows the numbers. A pre-release
// ("-alpha", "-beta", "-rc1", "-pre", "-preview", "-dev", in that order,
// each with an optional number) comes before its release: 1.0.0.0-beta is
// older than 1.0.0.0. Any other suffix marks a partner's build of those
// numbers, which is newer than the plain release (the partner's build of
// 3.0.9.0 does not see the plain 3.0.9.0 as an update); two such suffixes
// compare as texts. A text without numbers counts as 0.
// Returns <0, 0 or >0.
int CompareVersions(const QString &a, const QString &b);

// Whether a text is a version: numbers joined by dots, optionally a
// suffix after "-" ("3.0.10.0", "1.0.0.0-beta2", "3.0.9.0-partnerA").
// Blanks after it are allowed, as a hand-edited file has them.
bool IsVersionText(const QString &text);

// The update server's version file: lines of name=value, names in any case,
// the value the rest of the line as it stands. Lines it does not know are
// ignored, so new lines reach only readers that look for them.
//
// The maker signs the file's lines together with the archive's hash
// (tools/sign-update): the signature covers every line but the signature
// line itself and empty ones, CR removed, each ending in a line feed. So
// a version cannot be paired with another archive, nor an old signed
// archive offered under a new version.
struct TVersionFile
{
    QString Version;     // "version": the newest release; empty when missing
    QString Description; // "description": one line of release notes
    QString Sha256;      // "sha256": the update archive's SHA-256, hexadecimal
    QString Signature;   // "signature": Ed25519 signature of the signed text, base64
    QByteArray SignedText; // the lines the signature covers
};

TVersionFile ReadVersionFile(const QByteArray &text);
