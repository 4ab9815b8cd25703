#include "app/ConversionWorkflow.h"

#include "app/FileNames.h"
#include "app/RunMode.h"

#include "formats/OFXWriter.h"
#include "model/ParsedTransaction.h"

#include <QFileInfo>

#include <sys/stat.h>

#include <algorithm>

TConversionWorkflow::TCommandLine TConversionWorkflow::LoadFromCommandLine(const QStringList &args,
                                                                           const QString &profilesFolder,
                                                                           const TCommandLineRules &rules)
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
    if (convert) {
        // Writing the output would destroy the input it is read from.
        for (qsizetype i = first; i <= last; ++i) {
            if (IsSameFile(args.at(i), result.OutputFile)) {
                result.SameAsInput = args.at(i);
                return result;
            }
        }
        ClearListView();
    }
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
    const QString &encoding = FSettings.Output.Encoding;
    int lost = 0;
    for (const TParsedTransaction *T : PrepareTransactionList()) {
        for (const QString *text : {&T->MappedPayee(), &T->Memo()}) {
            if (!TOFXWriter::CanHold(*text, encoding))
                ++lost;
        }
    }
    return lost;
}
