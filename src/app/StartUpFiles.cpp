/*
 * Records the day of the first start and builds the paths of the folders kept beside the shared
 * settings. ProfilesFolder starts from the ini file's path, the others from the folder of
 * CompanyStorage.
 */
#include "app/StartUpFiles.h"

#include "model/Date.h"
#include "support/MyApp.h"
#include "support/Storage.h"
#include "support/platform/Clock.h"
#include "support/platform/KnownFolders.h"

#include <QFileInfo>

#include <cmath>

bool RecordFirstStart(TStorage &store)
{
    if (!store.ReadString(QStringLiteral("installed")).isEmpty())
        return false;
    const double now = DateUtil::FromQDateTime(Clock::Now());
    // floor drops the time of day and leaves a whole day number; whatever non-empty value is
    // stored makes later calls return false.
    store.WriteString(QStringLiteral("installed"), QString::number(static_cast<long long>(std::floor(now))));
    return true;
}

QString MakerProfilesFolder()
{
    const QString base = CompanyStorage().StorageFolder();
    if (base.isEmpty())
        return QString();
    return WithTrailingSeparator(WithTrailingSeparator(base) + QStringLiteral("CSV Mappings"));
}

QString MakeMakerFolders()
{
    const QString base = CompanyStorage().StorageFolder();
    // Called for the folder it makes; only the path of the second folder is returned.
    MakeDataFolder(TheApp().Name(), QString(), base);
    return MakeDataFolder(QStringLiteral("CSV Mappings"), QString(), base);
}

QString ProfilesFolder()
{
    const QString company = CompanyIniFilePath();
    if (company.isEmpty())
        return QString();
    return WithTrailingSeparator(QFileInfo(company).absolutePath()) + QStringLiteral("CSV Mappings/");
}

QString HistoryFolder()
{
    const QString base = CompanyStorage().StorageFolder();
    if (base.isEmpty())
        return QString();
    // Made by the first conversion that records in it.
    return WithTrailingSeparator(WithTrailingSeparator(base) + TheApp().Name()) + QStringLiteral("History/");
}
