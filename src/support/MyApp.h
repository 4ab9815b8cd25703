#pragma once

#include "MakerEndpoints.h"

#include <QString>

class TStorage;

// Where the maker's services live. Only the paths below the addresses are
// fixed by the services; the addresses themselves are build settings.
namespace MakerEndpoints {
inline constexpr char WebSite[] = FENWRAY_MAKER_WEB_SITE;
inline constexpr char DownloadServer[] = FENWRAY_DOWNLOAD_SERVER;
} // namespace MakerEndpoints

// False for an address on no real site: empty, or a host under a name kept
// for examples and tests ("example", "test", "invalid", "localhost" and
// example.com/.net/.org), which the default build settings use.
bool IsRealWebAddress(const QString &address);

// Where help is read: the online help when the build has a real web site,
// else the user guide shipped with the program (empty when it is missing).
QString HelpAddress();

// The application record: who we are, which version runs, where the maker's
// services for this product are, and the two settings stores.
class TMyApp
{
public:
    // Fills the record for the running program (product code Fenwray) and
    // sets the default message-box caption.
    TMyApp();

    // Remembers the two stores (the main window passes AppStorage and CompanyStorage).
    void InitStorage(TStorage *appStorage, TStorage *companyStorage);
    TStorage *AppStorage() const { return FAppStorage; }
    TStorage *CompanyStorage() const { return FCompanyStorage; }

    QString Name() const { return FName; }
    void SetName(const QString &v) { FName = v; }
    QString Version() const { return FVersion; }
    // Also recomputes the addresses that carry the version.
    void SetVersion(const QString &v);
    QString Language() const { return FLanguage; }
    void SetLanguage(const QString &v) { FLanguage = v; }

    // The update server's version file and archive for this version.
    QString VersionURL() const { return FVersionURL; }
    void SetVersionURL(const QString &v) { FVersionURL = v; }
    QString DownloadURL() const { return FDownloadURL; }
    void SetDownloadURL(const QString &v) { FDownloadURL = v; }
    QString DownloadWebURL() const { return FDownloadWebURL; }
    void SetDownloadWebURL(const QString &v) { FDownloadWebURL = v; }
    QString SetupFileName() const { return FSetupFileName; }
    void SetSetupFileName(const QString &v) { FSetupFileName = v; }
    QString ManualURL() const { return FManualURL; }
    void SetManualURL(const QString &v) { FManualURL = v; }
    // The product's page and the maker's home page (about box, menus).
    QString ProductURL() const { return FProductURL; }
    void SetProductURL(const QString &v) { FProductURL = v; }
    QString MakerURL() const { return FMakerURL; }
    void SetMakerURL(const QString &v) { FMakerURL = v; }

    // Name (Version), for example "Fenwray (3.0.9.0)": the window title.
    QString Caption() const;

private:
    TStorage *FAppStorage = nullptr;
    TStorage *FCompanyStorage = nullptr;
    QString FName;
    QString FVersion;
    QString FLanguage;
    QString FVersionURL;
    QString FDownloadURL;
    QString FDownloadWebURL;
    QString FSetupFileName;
    QString FManualURL;
    QString FProductURL;
    QString FMakerURL;
};

// The application record, created on first use.
TMyApp &TheApp();

// The running program's version text, computed once.
QString AppVersion();

// The version text of an executable (empty path: the running program): the
// build's version, followed by "-" and the first line of "origin.txt" in the
// executable's folder when there is one (at most 50 characters, trimmed).
// Executables on this platform carry no version resource, so the version of
// any other program than this one is unknown: the result is then empty.
QString GetAppVersion(const QString &executablePath = QString());
