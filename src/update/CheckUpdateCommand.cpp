/*
 * Turns the asynchronous update check into one blocking call. A local event loop runs until the
 * check's Finished signal has copied its result and quit the loop; the outcome then picks the line
 * to print and the exit status.
 */
#include "update/CheckUpdateCommand.h"

#include "support/MyApp.h"
#include "update/UpdateCheck.h"
#include "update/UpdateSettings.h"

#include <QEventLoop>
#include <QTextStream>

int RunCheckUpdateCommand(QTextStream &out, QTextStream &err)
{
    const TUpdateAddresses addresses = CurrentUpdateAddresses();
    const QString name = TheApp().Name();
    const QString running = TheApp().Version();
    TUpdateCheck check;
    // Starts out as Failed, so a loop that ends without an answer is reported as a failure with
    // status 1.
    TCheckResult result;
    QEventLoop loop;
    QObject::connect(&check, &TUpdateCheck::Finished, &loop, [&](const TCheckResult &r) {
        result = r;
        loop.quit();
    });
    check.Start(running, QUrl(addresses.VersionURL));
    loop.exec();
    switch (result.Outcome) {
    case TCheckOutcome::Available:
        out << name << ' ' << result.File.Version << " is available: " << addresses.DownloadWebURL << '\n';
        out.flush();
        return 0;
    case TCheckOutcome::UpToDate:
        out << name << ' ' << running << " is up to date\n";
        out.flush();
        return 0;
    case TCheckOutcome::Failed:
        break;
    }
    err << name << ": the update check failed: " << result.Error << '\n';
    err.flush();
    return 1;
}
