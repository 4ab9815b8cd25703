#include "app/QuietConversion.h"

#include "app/ConversionWorkflow.h"
#include "app/OutputChecks.h"
#include "formats/OFXParser.h"
#include "recognize/DateHelper.h"
#include "support/Dialogs.h"
#include "support/MyApp.h"
#include "support/Storage.h"
#include "support/platform/LocaleFacts.h"

#include <cstdio>

int RunQuietConversion(const QStringList &args)
{
    TheApp(); // fills the application record and the message caption
    InitStorages(TheApp().Name());

    TConversionWorkflow workflow;
    workflow.SetKeepSourceLines(false);
    workflow.Settings().Read(AppStorage(), LocaleFacts().CountryCode);
    TOFXParser::SetSwitchPayeeDescription(false);
    TOFXParser::SetOFXVersion();
    TDateHelper::InitCurrentYear();
    TDateHelper::SetDefaultYear(TDateHelper::CurrentYear());

    // Nobody is there to press OK: a message is a line on stderr, naming
    // the file when it is about the output.
    QString output;
    TScopedMessageBoxHandler box([&](const QString &text, int buttons, TMsgIcon, const QString &caption) {
        QString line = caption + QStringLiteral(": ") + text;
        if (text == TConversionWorkflow::Texts().CannotSave && !output.isEmpty()) {
            line += QStringLiteral(": ") + output;
            if (!workflow.LastError().isEmpty())
                line += QStringLiteral(" (") + workflow.LastError() + QLatin1Char(')');
        }
        std::fprintf(stderr, "%s\n", qUtf8Printable(line));
        return DefaultButton(buttons);
    });
    if (!args.isEmpty())
        output = args.last();
    for (const QString &line : TOutputChecks::CommandLineLines(workflow.Settings().Output))
        std::fprintf(stderr, "%s\n", qUtf8Printable(line));

    const QString company = CompanyStorage().StorageFolder();
    const QString profiles = company.isEmpty() ? QString() : company + QStringLiteral("CSV Mappings/");
    const TConversionWorkflow::TCommandLine result = workflow.LoadFromCommandLine(args, profiles);
    // A script must be able to tell that the output file was not written.
    return result.Converted && !result.Saved ? 1 : 0;
}
