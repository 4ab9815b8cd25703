#pragma once

#include <QByteArray>
#include <QString>

// Ed25519 signatures of update archives. The maker signs each archive with
// a private key kept off the build machines (tools/sign-update); the program
// carries only the 32-byte public key.

// True when `signature` (64 raw bytes) is a valid Ed25519 signature of
// `message` under `publicKey` (32 raw bytes). Anything malformed is false.
bool VerifyEd25519(const QByteArray &message, const QByteArray &signature, const QByteArray &publicKey);

// Checks the archive file against the version file's base64 signature.
// Empty when it is valid, else why not.
QString VerifyArchiveSignature(const QString &archivePath, const QString &signatureBase64,
                               const QByteArray &publicKey, qint64 maxSize);
