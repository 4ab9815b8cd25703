/*
 * Turns the arguments into a start mode, trying the setup pair first, then the conversion test,
 * then falling back to the window. One process-wide flag carries a failed setup step from
 * DecideRunMode to the conversion test and to callers of SetupCopyFailed.
 */
#include "app/RunMode.h"

#include <QFileInfo>

namespace {
bool gSetupCopyFailed = false;
} // namespace

bool SetupCopyFailed()
{
    return gSetupCopyFailed;
}

void SetSetupCopyFailed(bool failed)
{
    gSetupCopyFailed = failed;
}

bool IsSetupCommandLine(const QStringList &args)
{
    // Compared case-sensitively: "Setup" is an ordinary argument.
    return args.size() == 2 && args.at(0) == QLatin1String("setup");
}

bool IsCommandLineQuiet(const QStringList &args)
{
    // After a failed setup the arguments still name its target, and a target ending in .qfx would
    // pass for a conversion's output.
    if (gSetupCopyFailed || args.size() < 2)
        return false;
    return args.last().endsWith(QLatin1String(".qfx"), Qt::CaseInsensitive);
}

TRunMode DecideRunMode(const QStringList &args, const QString &ownExecutable, TCheckSetupFunc checkSetup,
                       TCopyMeFunc copyMe, TStartMeFunc startMe, QString *refusal)
{
    if (IsSetupCommandLine(args)) {
        const QString installed = args.at(1);
        // Any two arguments would otherwise have the program copy itself
        // over whatever file they name.
        const QString why = checkSetup ? checkSetup(installed, ownExecutable)
                                       : QStringLiteral("the setup mode cannot be checked");
        if (!why.isEmpty()) {
            if (refusal)
                *refusal = why;
            return TRunMode::SetupRefused;
        }
        // The start runs only after a copy that succeeded; a null function counts as a failed
        // step.
        if (copyMe && copyMe(ownExecutable, installed) && startMe && startMe(installed))
            return TRunMode::Setup;
        gSetupCopyFailed = true;
    }
    if (IsCommandLineQuiet(args))
        return TRunMode::Quiet;
    return TRunMode::Interactive;
}
