#pragma once

#include <QByteArray>
#include <QString>

// How the update check and the self-update behave; tests shorten the waits
// and bring their own key in one line, and Reset restores the build's values.
struct TUpdateSettings
{
    // A transfer that receives nothing for this long fails.
    int TransferTimeoutMs = 15000;
    // However it trickles in, the version file must be in within this
    // time, and the archive within this one.
    int CheckDeadlineMs = 60000;
    int DownloadDeadlineMs = 30 * 60 * 1000;
    // The version file is a few lines; anything larger is not one.
    qint64 MaxVersionFileSize = 64 * 1024;
    // The update archive and the program in it.
    qint64 MaxArchiveSize = 512LL * 1024 * 1024;
    // Ed25519 public key (32 raw bytes) that update archives are signed
    // with; empty when the build has none, and then only the download page
    // is offered.
    QByteArray PublicKey;
    // The setup run mode: the old program may still be ending.
    int CopyAttempts = 4;
    int CopyRetryDelayMs = 1000;
    int StartDelayMs = 500;

    static TUpdateSettings &Current();
    static void Reset();
};

// The update addresses: the application record's, unless the settings file
// names a mirror ("UpdateVersionURL", "UpdateDownloadURL").
struct TUpdateAddresses
{
    QString VersionURL;
    QString DownloadURL;
    QString DownloadWebURL;
    QString SetupFileName;
};

TUpdateAddresses CurrentUpdateAddresses();
