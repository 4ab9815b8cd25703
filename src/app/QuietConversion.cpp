#include "app/QuietConversion.h"

#include "app/CommandLine.h"
#include "app/ConversionWorkflow.h"
#include "app/OutputChecks.h"
#include "app/StartUpFiles.h"
#include "recognize/DateHelper.h"
#include "support/MyApp.h"
#include "support/Storage.h"
#include "support/platform/LocaleFacts.h"
#include "support/platform/Memory.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>

#include <cstdio>
#include <unistd.h>

namespace {

void PrintLine(const QString &line)
{
    std::fprintf(stderr, "fenwray: %s\n", qUtf8Printable(line));
}

QString Count(int n, const QString &word)
{
    return QString::number(n) + QLatin1Char(' ') + word + (n == 1 ? QString() : QStringLiteral("s"));
}

// Shows how far a big input got on a terminal: the readers report every
// line, the clock is looked at every few thousand of them, and nothing is
// shown for an input read within a second.
class TProgressLine
{
public:
    explicit TProgressLine(const TConversionWorkflow &workflow) : FWorkflow(workflow) {}

    void Report(int mode, int count)
    {
        if (mode == 0) {
            FClock.start();
            FCalls = 0;
            FShownAt = -1;
            return;
        }
        if (mode == 2) {
            if (FShownAt >= 0)
                std::fputs("\r\x1b[K", stderr); // erases the line
            FShownAt = -1;
            return;
        }
        if ((++FCalls & 0xFFF) != 0)
            return;
        const qint64 now = FClock.elapsed();
        if (now < 1000 || (FShownAt >= 0 && now - FShownAt < 250))
            return;
        FShownAt = now;
        std::fprintf(stderr, "\rfenwray: reading %s: %d transactions", qUtf8Printable(FWorkflow.LoadingFileName()),
                     count);
        std::fflush(stderr);
    }

private:
    const TConversionWorkflow &FWorkflow;
    QElapsedTimer FClock;
    quint32 FCalls = 0;
    qint64 FShownAt = -1;
};

// Room for the heap of a big conversion: sixteen times what its inputs hold.
// It is address space only; what is not used is never made. Small inputs
// get none: their heap is made faster than a helper thread starts.
size_t HeapRoomFor(const QStringList &inputs)
{
    qint64 bytes = 0;
    for (const QString &input : inputs)
        bytes += std::max<qint64>(0, QFileInfo(input).size());
    if (bytes < 16 * 1024 * 1024)
        return 0;
    return size_t(256) * 1024 * 1024 + size_t(bytes) * 16;
}

// "1,230 written, 41 duplicates left out, 12 converted before": what the
// duplicate marks did to the run, or found when rows were kept; nothing
// when there were none.
QString DuplicateSummary(const TSaveResult &save, const TDuplicateCounts &counts)
{
    if (save.DuplicatesLeftOut + save.ConvertedBeforeLeftOut + save.RenamedIds + counts.Duplicates()
            + counts.ConvertedBefore + counts.Likely
        == 0)
        return QString();
    const QLocale numbers(QLocale::English);
    QStringList parts{numbers.toString(save.Transactions) + QStringLiteral(" written")};
    if (save.DuplicatesLeftOut + save.ConvertedBeforeLeftOut > 0) {
        parts << numbers.toString(save.DuplicatesLeftOut) + QStringLiteral(" duplicates left out")
              << numbers.toString(save.ConvertedBeforeLeftOut) + QStringLiteral(" converted before");
    } else {
        parts << numbers.toString(counts.Duplicates()) + QStringLiteral(" duplicates kept")
              << numbers.toString(counts.ConvertedBefore) + QStringLiteral(" converted before kept");
    }
    if (counts.Likely > 0)
        parts << numbers.toString(counts.Likely) + QStringLiteral(" likely duplicates kept");
    if (save.RenamedIds > 0)
        parts << numbers.toString(save.RenamedIds) + QStringLiteral(" repeated IDs made unique");
    return parts.join(QStringLiteral(", "));
}

// A cut input and rows that cannot be read stop the conversion unless the
// option that lets them through was given; then each is a warning. A file of
// many such rows names the first few dozen.
void PrintReaderVerdicts(const TLoadResult &input, const TConversionRules &rules)
{
    if (input.Truncated) {
        if (rules.AllowTruncated)
            PrintLine(QStringLiteral("warning: %1: %2").arg(input.FileName, input.TruncationText()));
        else
            PrintLine(QStringLiteral("cannot convert %1: %2 (--allow-truncated writes what was read)")
                          .arg(input.FileName, input.TruncationText()));
    }
    // What the reader mended or left out of a file it read: always said.
    for (const TReaderDiagnostic &note : input.Diagnostics) {
        if (note.Kind == TReaderDiagnostic::TKind::SplitRemainder
            || note.Kind == TReaderDiagnostic::TKind::UnreadableBalance)
            PrintLine(QStringLiteral("warning: ") + note.Describe());
    }
    constexpr qsizetype shown = 50;
    for (qsizetype i = 0; i < input.InvalidRows.size() && i < shown; ++i) {
        const TLoadResult::TInvalidRow &row = input.InvalidRows.at(i);
        const QString place = QStringLiteral("%1:%2").arg(input.FileName).arg(row.Line);
        if (rules.SkipInvalid)
            PrintLine(QStringLiteral("warning: %1: %2; row left out").arg(place, row.Why));
        else
            PrintLine(QStringLiteral("cannot convert %1: %2").arg(place, row.Why));
    }
    if (input.InvalidRows.size() > shown)
        PrintLine(QStringLiteral("%1: %2 more rows that cannot be read")
                      .arg(input.FileName)
                      .arg(input.InvalidRows.size() - shown));
    if (!input.InvalidRows.isEmpty() && !rules.SkipInvalid)
        PrintLine(QStringLiteral("(--skip-invalid writes the other rows)"));
}

} // namespace

namespace {

// The stored settings with the run's options over them, the accounts'
// recipes among them, set into a workflow for reading and writing.
// Returns the run's settings, the options applied.
TRunSettings PrepareRun(const TCommandLine &commandLine, TConversionWorkflow &workflow)
{
    TRunSettings run;
    run.Main.Read(AppStorage(), LocaleFacts().CountryCode);
    commandLine.ApplyTo(run);

    workflow.SetKeepSourceLines(false);
    workflow.SetMeasureColumns(false);
    // Every row is written unless --duplicates=drop leaves some out.
    workflow.SetMarkWhileLoading(false);
    workflow.SetUncheckDuplicates(false);
    workflow.SetHistoryFolder(HistoryFolder());
    workflow.Settings() = run.Main;
    workflow.AccountRecipes().Read(AppStorage());
    for (const auto &account : std::as_const(run.Accounts))
        workflow.AccountRecipes().SetForRun(account.first, account.second);

    // A file whose dates do not decide their order takes --date-order, else
    // the stored order, else the locale's.
    TDateHelperState dates = TDateHelperState::StartUp(run.Main.InputDateFormat);
    if (run.Year != 0)
        dates.DefaultYear = run.Year;
    workflow.SetDateSettings(dates);

    // The options of the run override a profile's settings.
    TConversionWorkflow::TCSVOptions csv;
    csv.ProfilesFolder = MakerProfilesFolder();
    csv.DateOrder = run.DateOrder;
    csv.Encoding = run.InputEncoding;
    csv.LeaveOutFailed = run.SkipInvalid;
    if (commandLine.Has(QStringLiteral("account-type")))
        csv.AccountType = run.Main.Output.AccountType;
    if (commandLine.Has(QStringLiteral("account-number")))
        csv.AccountNumber = run.Main.Output.AccountNumber;
    if (commandLine.Has(QStringLiteral("currency")))
        csv.Currency = run.Main.Output.Currency;
    if (commandLine.Has(QStringLiteral("bank-id")))
        csv.BankId = run.Main.Output.BankID;
    workflow.SetCSVOptions(csv);
    return run;
}

} // namespace

int RunListAccounts(const TCommandLine &commandLine)
{
    TheApp();
    InitStorages(TheApp().Name());
    if (commandLine.Files.isEmpty()) {
        PrintLine(QStringLiteral("--list-accounts: name the input files"));
        return esUsage;
    }
    TConversionWorkflow workflow;
    PrepareRun(commandLine, workflow);
    bool failed = false;
    workflow.LoadFiles(commandLine.Files, [&](const TLoadResult &input) {
        if (!input.Ok()) {
            PrintLine(QStringLiteral("cannot read %1: %2").arg(input.FileName, input.Reason()));
            failed = true;
        }
    });
    const std::vector<TAccountOutput> outputs = workflow.PrepareAccounts();
    for (const TAccountOutput &output : outputs)
        std::fprintf(stdout, "%s\n", qUtf8Printable(AccountListLine(output)));
    std::fflush(stdout);
    for (const QString &line : AccountMergeWarnings(outputs))
        PrintLine(QStringLiteral("warning: ") + line);
    workflow.LeaveToProcessEnd();
    return failed ? esFailed : esOK;
}

int RunQuietConversion(const TCommandLine &commandLine)
{
    TheApp(); // fills the application record and the message caption
    InitStorages(TheApp().Name());
    RecordFirstStart(AppStorage());

    TConversionWorkflow workflow;
    const TRunSettings run = PrepareRun(commandLine, workflow);

    const bool terminal = isatty(fileno(stderr));
    TProgressLine progress(workflow);
    if (terminal)
        workflow.SetProgressHandler([&progress](int mode, int count) { progress.Report(mode, count); });
    // Doubtful output settings: said, and converted all the same.
    for (const QString &line : TOutputChecks::CommandLineLines(workflow.Settings().Output))
        std::fprintf(stderr, "%s\n", qUtf8Printable(line));

    const TMemoryWarmer warmer(HeapRoomFor(commandLine.Inputs));
    TConversionRules rules;
    rules.AllowTruncated = run.AllowTruncated;
    rules.SkipInvalid = run.SkipInvalid;
    const TConversionWorkflow::TConversionOutcome result = workflow.ConvertRequest(commandLine, rules);
    // Accounts the target would merge: said, and written all the same.
    const QStringList merged = result.Saved ? AccountMergeWarnings(workflow.PrepareAccounts()) : QStringList();
    workflow.LeaveToProcessEnd();
    if (!result.SameAsInput.isEmpty()) {
        PrintLine(QStringLiteral("the output %1 is the input %2; nothing written")
                      .arg(result.OutputFile, result.SameAsInput));
        return esUsage;
    }
    if (!result.Converted)
        return esOK; // a profile name and the output only: nothing to convert

    // With no transaction in any input, every input is a failure; among
    // inputs that have some, an empty one is only worth a warning.
    const bool none = result.TransactionsRead() == 0;
    for (const TLoadResult &input : result.Inputs) {
        if (input.Ok())
            PrintReaderVerdicts(input, rules);
        // Rows that cannot be read were named above: the file is no empty one.
        const bool named = !input.InvalidRows.isEmpty() && !rules.SkipInvalid;
        if (!input.Ok() || (none && input.Dated == 0 && !named))
            PrintLine(QStringLiteral("cannot read %1: %2").arg(input.FileName, input.Reason()));
        else if (input.Dated == 0)
            PrintLine(QStringLiteral("warning: %1: %2").arg(input.FileName, input.Reason()));
        if (input.Ok() && !input.DateWarning().isEmpty())
            PrintLine(QStringLiteral("warning: ") + input.DateWarning());
        // What the readers passed over is said only when asked for.
        if (commandLine.Verbose()) {
            for (const TReaderDiagnostic &note : input.Diagnostics)
                PrintLine(QStringLiteral("note: ") + note.Describe());
            // The order its own dates decided; one they did not is warned about above.
            if (input.DateOrder.Basis == TFileDateOrder::TBasis::Decided)
                PrintLine(QStringLiteral("note: %1: %2")
                              .arg(input.FileName, TFileDateOrderTexts().Reason(input.FileName, input.DateOrder)));
        }
    }
    if (result.InputFailed() || none)
        return esFailed; // and nothing was written
    if (result.HeldBack)
        return esFailed;
    if (result.NothingLeft) {
        PrintLine(QStringLiteral("cannot write %1: no row is left to write").arg(result.OutputFile));
        return esFailed;
    }
    if (!result.Saved) {
        PrintLine(QStringLiteral("cannot write %1: %2").arg(result.OutputFile, result.Save.SystemError));
        return esFailed;
    }
    if (result.EncodingLoss > 0) {
        const QString encoding = OutputEncodingName(workflow.Settings().Output.Encoding);
        PrintLine(QStringLiteral("warning: %1 payees and memos contain characters that %2 cannot hold; they are "
                                 "written as \"?\" (--encoding Unicode keeps them)")
                      .arg(result.EncodingLoss)
                      .arg(encoding));
    }
    for (const QString &line : merged)
        PrintLine(QStringLiteral("warning: ") + line);
    if (terminal || commandLine.Verbose()) {
        const TSaveResult &save = result.Save;
        // Split transactions are written as one record per part; the line
        // says so, so the count matches what the target program shows.
        QString written = Count(save.Transactions, QStringLiteral("transaction"));
        if (save.Records != save.Transactions)
            written += QStringLiteral(" as %1").arg(Count(save.Records, QStringLiteral("record")));
        PrintLine(QStringLiteral("wrote %1 of %2 from %3 to %4")
                      .arg(written,
                           Count(save.Accounts, QStringLiteral("account")),
                           Count(int(result.Inputs.size()), QStringLiteral("input file")), result.OutputFile));
        const QString duplicates = DuplicateSummary(save, workflow.DuplicateCounts());
        if (!duplicates.isEmpty())
            PrintLine(duplicates);
    }
    return esOK;
}
