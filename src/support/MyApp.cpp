/*
 * Builds the application record from the build's version and endpoint settings, and chooses where
 * help is read. The version text may gain a suffix from origin.txt; the constructor passes it to
 * SetVersion, which derives the two addresses that carry it. The record and the running version
 * are both kept after first use, so a later change to origin.txt shows only after a restart.
 */
#include "support/MyApp.h"

#include "BuildVersion.h"
#include "model/TextRules.h"
#include "support/Dialogs.h"
#include "support/platform/AppPaths.h"
#include "support/platform/KnownFolders.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUrl>

namespace {

const QString ProductCode = QStringLiteral("Fenwray");

// Canonical paths resolve links and dots, so a link to the program counts as the program. They are
// empty for a missing file, hence the check on self: two empty paths must not match.
bool IsRunningExecutable(const QString &path)
{
    if (path.isEmpty())
        return true;
    const QString self = QFileInfo(ExecutablePath()).canonicalFilePath();
    return !self.isEmpty() && QFileInfo(path).canonicalFilePath() == self;
}

// A partner's installer leaves its name in origin.txt next to the program;
// it becomes part of the version the update server sees.
QString OriginSuffix(const QString &folder)
{
    QFile file(folder + QStringLiteral("origin.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Only the first line counts, and only 50 characters of it.
    const QByteArray head = file.read(4096);
    // A character split at byte 4096 cannot affect the result, since 50 UTF-16 units need at most
    // 150 bytes of UTF-8.
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8(head);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // The cut comes before the trim, so leading blanks use up part of the 50: 3 blanks and 60
    // letters leave 47 letters.
    return TextRules::Trim(TextRules::SplitLines(text).value(0).left(50));
}

QString VersionQuery(const QString &version)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(version));
}

} // namespace

TMyApp::TMyApp()
    : FName(ProductCode)
    , FDownloadWebURL(QLatin1String(MakerEndpoints::WebSite) + QStringLiteral("/fenwray/download"))
    , FSetupFileName(QStringLiteral("Fenwray.zip"))
    , FManualURL(QLatin1String(MakerEndpoints::WebSite) + QStringLiteral("/fenwray/help"))
    , FProductURL(QLatin1String(MakerEndpoints::WebSite) + QStringLiteral("/fenwray/"))
    , FMakerURL(QLatin1String(MakerEndpoints::WebSite))
{
    SetVersion(AppVersion());
    SetMessageCaption(ProductCode);
}

void TMyApp::InitStorage(TStorage *appStorage, TStorage *companyStorage)
{
    // The record stores the pointers without owning them, so both stores must outlive their use
    // through it.
    FAppStorage = appStorage;
    FCompanyStorage = companyStorage;
}

void TMyApp::SetVersion(const QString &v)
{
    FVersion = v;
    // The version goes into a query; a partner name from origin.txt may
    // hold blanks or "&", so it is encoded.
    const QString server = QLatin1String(MakerEndpoints::DownloadServer);
    // Both addresses are overwritten here, so one set through SetVersionURL or SetDownloadURL
    // lasts only until the next SetVersion.
    FVersionURL = server + QStringLiteral("/fenwray.inf?version=") + VersionQuery(v);
    FDownloadURL = server + QStringLiteral("/fenwray.zip?version=") + VersionQuery(v);
}

QString TMyApp::Caption() const
{
    return FName + QStringLiteral(" (") + FVersion + QLatin1Char(')');
}

TMyApp &TheApp()
{
    static TMyApp app;
    return app;
}

QString AppVersion()
{
    static const QString version = GetAppVersion();
    return version;
}

QString GetAppVersion(const QString &executablePath)
{
    if (!IsRunningExecutable(executablePath))
        return QString();
    const QString exe = executablePath.isEmpty() ? ExecutablePath() : executablePath;
    QString version = QStringLiteral(FENWRAY_BUILD_VERSION);
    if (exe.isEmpty())
        return version;
    const QString origin = OriginSuffix(WithTrailingSeparator(QFileInfo(exe).absolutePath()));
    if (!origin.isEmpty())
        version += QLatin1Char('-') + origin;
    return version;
}

bool IsRealWebAddress(const QString &address)
{
    const QUrl url(address);
    const QString host = url.host().toLower();
    if (!url.isValid() || host.isEmpty())
        return false;
    static const char *const reserved[] = {"example", "test", "invalid", "localhost"};
    for (const char *name : reserved) {
        const QString n = QLatin1String(name);
        // The added dot matches whole labels only: "my.test" is refused, "mytest" is not.
        if (host == n || host.endsWith(QLatin1Char('.') + n))
            return false;
    }
    static const char *const examples[] = {"example.com", "example.net", "example.org"};
    for (const char *name : examples) {
        const QString n = QLatin1String(name);
        if (host == n || host.endsWith(QLatin1Char('.') + n))
            return false;
    }
    return true;
}

QString HelpAddress()
{
    const QString manual = TheApp().ManualURL();
    if (IsRealWebAddress(manual))
        return manual;
    return FindAppDataFile(QStringLiteral("guide/index.html"));
}
