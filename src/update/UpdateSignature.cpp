/*
 * Checks an update in two steps that build on each other. VerifyVersionFile decodes the signature
 * text and has VerifyEd25519 test it over SignedText, which ReadVersionFile collected.
 * VerifyArchiveHash then compares the archive on disk with the hash in that same file, so its
 * answer means something only after the first step returned an empty text.
 */
#include "update/UpdateSignature.h"

#include <QCryptographicHash>
#include <QFile>

#include <openssl/evp.h>

#include <memory>

bool VerifyEd25519(const QByteArray &message, const QByteArray &signature, const QByteArray &publicKey)
{
    // Both lengths are checked first because the calls below work on raw bytes. An empty key, as
    // in a build without one, ends here as false.
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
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
    // The call gives 1 for a match, 0 for a mismatch and may give a negative number on an error,
    // so only a comparison with 1 keeps errors from counting as valid.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char *>(message.constData()),
                            size_t(message.size()))
        == 1;
}

QString VerifyVersionFile(const TVersionFile &file, const QByteArray &publicKey)
{
    if (file.Signature.trimmed().isEmpty())
        return QStringLiteral("the update is not signed");
    // Without the abort option Qt skips characters outside the base64 alphabet, and a damaged text
    // could still decode to something.
    const auto decoded = QByteArray::fromBase64Encoding(file.Signature.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != 64)
        return QStringLiteral("the update's signature is malformed");
    if (!VerifyEd25519(file.SignedText, decoded.decoded, publicKey))
        return QStringLiteral("the update's signature does not match: the version file is damaged or not from the maker");
    // SHA-256 is 32 bytes, hence 64 hexadecimal digits. Only the length is checked here; other
    // characters fail later in the comparison of VerifyArchiveHash.
    if (file.Sha256.trimmed().size() != 64)
        return QStringLiteral("the signed version file names no archive hash");
    return QString();
}

QString VerifyArchiveHash(const QString &archivePath, const TVersionFile &file, qint64 maxSize)
{
    QFile archive(archivePath);
    if (!archive.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read the downloaded update: %1").arg(archive.errorString());
    // Tested before hashing, so an oversized file is refused without being read through; exactly
    // maxSize bytes still pass.
    if (archive.size() > maxSize)
        return QStringLiteral("the downloaded update is larger than %1 bytes").arg(maxSize);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&archive))
        return QStringLiteral("cannot read the downloaded update: %1").arg(archive.errorString());
    // toHex writes lower case, while the version file may hold the hash in upper case.
    if (QString::fromLatin1(hash.result().toHex()).compare(file.Sha256.trimmed(), Qt::CaseInsensitive) != 0)
        return QStringLiteral("the downloaded archive does not match the signed version file: the download is "
                              "damaged or not the one that was signed");
    return QString();
}
