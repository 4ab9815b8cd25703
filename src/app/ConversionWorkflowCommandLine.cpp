#include "app/ConversionWorkflow.h"

#include "app/CommandLine.h"
#include "app/FileNames.h"

#include <algorithm>

TConversionWorkflow::TConversionOutcome TConversionWorkflow::ConvertRequest(const TCommandLine &request)
{
    TConversionOutcome result;
    if (request.Output.isEmpty())
        return result;
    result.OutputFile = request.Output;
    ClearListView();
    {
        // One load of all the inputs: what the first teaches the date
        // recogniser reads the next.
        const TSessionScope session(*this);
        // Every input is tried, so that one run names every file that failed.
        for (const QString &input : request.Inputs)
            result.Inputs.push_back(LoadStatementFile(input));
    }
    result.Converted = true;
    if (result.InputFailed() || result.TransactionsRead() == 0)
        return result;
    result.Save = Convert(result.OutputFile);
    result.Saved = result.Save.Written;
    return result;
}

QString TConversionWorkflow::FileBoxText(const TCommandLine &request)
{
    for (qsizetype i = request.Inputs.size() - 1; i >= 0; --i) {
        if (IsExistingFile(request.Inputs.at(i)))
            return request.Inputs.at(i);
    }
    return QString();
}

void TConversionWorkflow::LoadFiles(const QStringList &fileNames, const std::function<void(const TLoadResult &)> &each)
{
    const TSessionScope session(*this);
    for (const QString &fileName : fileNames)
        each(LoadStatementFile(fileName));
}

bool TConversionWorkflow::TConversionOutcome::InputFailed() const
{
    return std::any_of(Inputs.begin(), Inputs.end(), [](const TLoadResult &r) { return !r.Ok(); });
}

int TConversionWorkflow::TConversionOutcome::TransactionsRead() const
{
    int n = 0;
    for (const TLoadResult &r : Inputs)
        n += r.Dated;
    return n;
}
