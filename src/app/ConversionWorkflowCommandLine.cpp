#include "app/ConversionWorkflow.h"

#include "app/CommandLine.h"
#include "app/FileNames.h"
#include "formats/OFXWriter.h"
#include "model/ParsedTransaction.h"

#include <QFile>

#include <sys/stat.h>

#include <algorithm>

TConversionWorkflow::TConversionOutcome TConversionWorkflow::ConvertRequest(const TCommandLine &request,
                                                                            const TConversionRules &rules)
{
    TConversionOutcome result;
    if (request.Output.isEmpty())
        return result;
    result.OutputFile = request.Output;
    // Writing the output would destroy the input it is read from.
    for (const QString &input : request.Inputs) {
        if (IsSameFile(input, result.OutputFile)) {
            result.SameAsInput = input;
            return result;
        }
    }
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
    for (const TLoadResult &input : result.Inputs) {
        if ((input.Truncated && !rules.AllowTruncated) || (!input.InvalidRows.isEmpty() && !rules.SkipInvalid))
            result.HeldBack = true;
    }
    if (result.HeldBack)
        return result;
    // Every row left out: an empty statement would only look written.
    if (CheckedCount() == 0) {
        result.NothingLeft = true;
        return result;
    }
    result.EncodingLoss = CountEncodingLoss();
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

bool TConversionWorkflow::IsSameFile(const QString &a, const QString &b)
{
    struct stat sa;
    struct stat sb;
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int TConversionWorkflow::CountEncodingLoss() const
{
    const TOutputEncoding encoding = FSettings.Output.Encoding;
    int lost = 0;
    for (const TParsedTransaction *T : PrepareTransactionList()) {
        for (const QString *text : {&T->MappedPayee(), &T->Memo()}) {
            if (!TOFXWriter::CanHold(*text, encoding))
                ++lost;
        }
    }
    return lost;
}
