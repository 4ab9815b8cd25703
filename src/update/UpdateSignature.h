#pragma once

#include <QByteArray>
#include <QString>

#include "update/UpdateVersion.h"

// Ed25519 signatures of updates. The maker signs each version file, which
// names the archive's hash, with a private key kept off the build machines
// (tools/sign-update); the program carries only the 32-byte public key.

// True when `signature` (64 raw bytes) is a valid Ed25519 signature of
// `message` under `publicKey` (32 raw bytes). Anything malformed is false.
bool VerifyEd25519(const QByteArray &message, const QByteArray &signature, const QByteArray &publicKey);

// Checks the version file's signature: the maker's key over its signed
// lines, which name the version and the archive's hash. Empty when it is
// valid, else why not.
QString VerifyVersionFile(const TVersionFile &file, const QByteArray &publicKey);

// Checks a downloaded archive against a version file whose signature is
// valid: its SHA-256 must be the one the file names. Empty when it is,
// else why not.
QString VerifyArchiveHash(const QString &archivePath, const TVersionFile &file, qint64 maxSize);
