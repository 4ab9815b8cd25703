#include "app/ConversionWorkflow.h"

#include "app/FileNames.h"
#include "app/RunMode.h"

#include <QFileInfo>

#include <algorithm>

TConversionWorkflow::TCommandLine TConversionWorkflow::LoadFromCommandLine(const QStringList &args,
                                                                           const QString &profilesFolder)
{
    TCommandLine result;
    // After a failed setup step the command line counts as empty.
    if (SetupCopyFailed() || args.isEmpty())
        return result;
    qsizetype first = 0;
    qsizetype last = args.size() - 1;
    // A profile name only shifts where the files begin; profiles configure
    // an import this program does not offer.
    if (!profilesFolder.isEmpty() && !args.first().isEmpty()
        && QFileInfo::exists(profilesFolder + args.first() + QStringLiteral(".csvmap"))) {
        result.Profile = args.first();
        first = 1;
    }
    bool convert = false;
    if (first < last && QFileInfo(args.at(last)).suffix().compare(u"qfx", Qt::CaseInsensitive) == 0) {
        result.OutputFile = args.at(last);
        --last;
        convert = true;
    }
    if (convert)
        ClearListView();
    {
        // One load of all the inputs: what the first teaches the date
        // recogniser reads the next.
        const TSessionScope session(*this);
        for (qsizetype i = first; i <= last; ++i) {
            const QString &arg = args.at(i);
            if (IsExistingFile(arg))
                result.FileBoxText = arg;
            // Every input is tried, so that one run names every file that failed.
            if (convert)
                result.Inputs.push_back(LoadStatementFile(arg));
        }
    }
    if (!convert)
        return result;
    result.Converted = true;
    if (result.InputFailed() || result.TransactionsRead() == 0)
        return result;
    result.Save = Convert(result.OutputFile);
    result.Saved = result.Save.Written;
    return result;
}

void TConversionWorkflow::LoadFiles(const QStringList &fileNames, const std::function<void(const TLoadResult &)> &each)
{
    const TSessionScope session(*this);
    for (const QString &fileName : fileNames)
        each(LoadStatementFile(fileName));
}

bool TConversionWorkflow::TCommandLine::InputFailed() const
{
    return std::any_of(Inputs.begin(), Inputs.end(), [](const TLoadResult &r) { return !r.Ok(); });
}

int TConversionWorkflow::TCommandLine::TransactionsRead() const
{
    int n = 0;
    for (const TLoadResult &r : Inputs)
        n += r.Dated;
    return n;
}
