#include "app/ConversionWorkflow.h"

#include "app/CommandLine.h"
#include "app/FileNames.h"
#include "formats/OFXWriter.h"
#include "model/ParsedTransaction.h"
#include "support/Scoped.h"

#include <QFile>
#include <QFileInfo>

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
    if (!request.Profile.isEmpty())
        UseProfile(request.Profile);
    ClearListView();
    // A conversion from the command line writes every row unless
    // --duplicates=drop leaves some out; the marks are made once, after
    // the last input.
    const TScoped<bool> uncheck(FUncheckDuplicates, false);
    const TScoped<bool> markEach(FMarkWhileLoading, false);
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
    // Marked once all inputs are in: duplicates are rows of different inputs.
    MarkDuplicates();
    // Every row left out: an empty statement would only look written.
    if (CheckedCount() == 0 || WrittenCount() == 0) {
        result.NothingLeft = true;
        return result;
    }
    result.EncodingLoss = CountEncodingLoss();
    result.Save = Convert(result.OutputFile);
    result.Saved = result.Save.Written;
    return result;
}

void TConversionWorkflow::UseProfile(const QString &profile)
{
    const QString path = profile.endsWith(QLatin1String(".csvmap"), Qt::CaseInsensitive)
                             ? profile
                             : FCSVOptions.ProfilesFolder + profile + QStringLiteral(".csvmap");
    // A profile that cannot be used fails the delimited-text inputs only:
    // QIF and OFX inputs load as before.
    TCSVOptions options = FCSVOptions;
    options.ProfileError.clear();
    QString error;
    if (!TCSVProfile::Load(path, options.Profile, &error))
        options.ProfileError = QStringLiteral("cannot read profile %1: %2").arg(path, error);
    else if (const QString problem = options.Profile.Problem(); !problem.isEmpty())
        options.ProfileError = QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), problem);
    options.HasProfile = true;
    FCSVOptions = options;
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
