/*
 * Checks an update archive against its base64 signature with OpenSSL's Ed25519.
 * VerifyArchiveSignature decodes the text, bounds and reads the file, and turns each failure into
 * a message; VerifyEd25519 does the raw check and answers only true or false.
 */
#include "update/UpdateSignature.h"

#include <QFile>

#include <openssl/evp.h>

#include <memory>

bool VerifyEd25519(const QByteArray &message, const QByteArray &signature, const QByteArray &publicKey)
{
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    // The smart pointers free the key and the context on every return path.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char *>(publicKey.constData()),
                                    size_t(publicKey.size())),
        &EVP_PKEY_free);
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 hashes the message itself: no digest, one-shot verify.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Only 1 means a valid signature; a mismatch and an internal error give other values, so both
    // count as false.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char *>(message.constData()),
                            size_t(message.size()))
        == 1;
}

QString VerifyArchiveSignature(const QString &archivePath, const QString &signatureBase64,
                               const QByteArray &publicKey, qint64 maxSize)
{
    if (signatureBase64.trimmed().isEmpty())
        return QStringLiteral("the update is not signed");
    // By default Qt skips characters that are not base64; this option makes them an error, so
    // garbled text is reported as malformed.
    const auto decoded = QByteArray::fromBase64Encoding(signatureBase64.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != 64)
        return QStringLiteral("the update's signature is malformed");
    QFile file(archivePath);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read the downloaded update: %1").arg(file.errorString());
    // Tested before readAll, which loads the whole file into memory because the one-shot verify
    // needs the message in one piece.
    if (file.size() > maxSize)
        return QStringLiteral("the downloaded update is larger than %1 bytes").arg(maxSize);
    if (!VerifyEd25519(file.readAll(), decoded.decoded, publicKey))
        return QStringLiteral("the update's signature does not match: the download is damaged or not from the maker");
    return QString();
}
