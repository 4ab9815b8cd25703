#pragma once
// An Ed25519 key made for one test run, signing as tools/sign-update does.
#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

#include <openssl/evp.h>

// A signing key made for this run, as tools/sign-update would hold it.
struct TKeyPair
{
    EVP_PKEY *Key = nullptr;
    TKeyPair() { Key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"); }
    ~TKeyPair() { EVP_PKEY_free(Key); }

    QByteArray PublicKey() const
    {
        QByteArray raw(32, '\0');
        size_t len = size_t(raw.size());
        EVP_PKEY_get_raw_public_key(Key, reinterpret_cast<unsigned char *>(raw.data()), &len);
        return raw;
    }

    QString Sign(const QByteArray &message) const
    {
        QByteArray sig(64, '\0');
        size_t len = size_t(sig.size());
        EVP_MD_CTX *ctx = EVP_MD_CTX_new();
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, Key);
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(sig.data()), &len,
                       reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()));
        EVP_MD_CTX_free(ctx);
        return QString::fromLatin1(sig.toBase64());
    }

    // A version file as tools/sign-update writes it: the given lines, the
    // archive's hash and the signature over both.
    QByteArray VersionFile(const QByteArray &lines, const QByteArray &archive) const
    {
        const QByteArray signedText =
            lines + "sha256=" + QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex() + "\n";
        return signedText + "signature=" + Sign(signedText).toLatin1() + "\n";
    }
};
