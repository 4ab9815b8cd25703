/*
 * Keeps the update settings that the whole process shares and picks the update addresses. Current
 * returns a writable reference to a static object built on first use; Reset assigns fresh defaults
 * to that same object, so references taken earlier stay valid and see the new values.
 */
#include "update/UpdateSettings.h"

#include "support/MyApp.h"
#include "support/Storage.h"

namespace {

TUpdateSettings BuildDefaults()
{
    TUpdateSettings s;
    s.PublicKey = QByteArray::fromBase64(QByteArrayLiteral(FENWRAY_UPDATE_PUBLIC_KEY));
    // A key of the wrong length is no key: nothing could be verified with it.
    if (s.PublicKey.size() != 32)
        s.PublicKey.clear();
    return s;
}

} // namespace

TUpdateSettings &TUpdateSettings::Current()
{
    static TUpdateSettings settings = BuildDefaults();
    return settings;
}

void TUpdateSettings::Reset()
{
    Current() = BuildDefaults();
}

TUpdateAddresses CurrentUpdateAddresses()
{
    const TMyApp &app = TheApp();
    TUpdateAddresses a;
    // An empty mirror string selects the application's own address.
    const QString versionMirror = AppStorage().ReadString(QStringLiteral("UpdateVersionURL"));
    const QString downloadMirror = AppStorage().ReadString(QStringLiteral("UpdateDownloadURL"));
    a.VersionURL = versionMirror.isEmpty() ? app.VersionURL() : versionMirror;
    a.DownloadURL = downloadMirror.isEmpty() ? app.DownloadURL() : downloadMirror;
    a.DownloadWebURL = app.DownloadWebURL();
    a.SetupFileName = app.SetupFileName();
    return a;
}
