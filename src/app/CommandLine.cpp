/*
 * Turns the program's arguments into a request: convert, open the window, open files in it, run a
 * stand-alone command, or refuse. One table of option rows drives the parser, the help text and
 * the completion scripts for bash and zsh, so a row added there shows up in all of them. A row's
 * Apply checks a value and sets a field of TRunSettings, while its Run carries out a command.
 * Parsing tries each Apply on throwaway settings, and ApplyTo later repeats them on the real ones,
 * so an Apply must give the same answer both times. The files left over are then split into
 * profile, inputs and output.
 */
#include "app/CommandLine.h"

#include "app/ConversionWorkflow.h"
#include "app/QuietConversion.h"
#include "app/RunMode.h"
#include "app/XlsxSheet.h"
#include "formats/CSVDetector.h"
#include "formats/CSVText.h"
#include "fidir/FindBank.h"
#include "support/CurrencyList.h"
#include "support/MyApp.h"
#include "support/Storage.h"
#include "update/CheckUpdateCommand.h"
#include "update/UpdateSettings.h"

#include <QCryptographicHash>

#include <QFileInfo>
#include <QTextStream>

#include <algorithm>

#include <cstdio>

namespace {

using TApply = std::function<QString(const QString &, TRunSettings &)>;

// The item of items that value names, ignoring case; empty when none does.
QString ItemNamed(const QString &value, const QStringList &items)
{
    // Gives back the list's own spelling and not the user's, so " savings " becomes the list's
    // word and later code can compare exactly.
    for (const QString &item : items) {
        if (item.compare(value.trimmed(), Qt::CaseInsensitive) == 0)
            return item;
    }
    return QString();
}

// A value that must be one of a list; the refusal names the list.
TApply OneOf(const std::function<QStringList()> &items, const std::function<void(TRunSettings &, const QString &)> &set)
{
    // The list is asked for when a value is checked, not when the table is built. Both functions
    // are captured by value because the returned closure lives on in the table. As with the other
    // Apply functions, an empty string means accepted and other text is the refusal.
    return [items, set](const QString &value, TRunSettings &run) {
        const QStringList list = items();
        const QString item = ItemNamed(value, list);
        if (item.isEmpty())
            return QStringLiteral("'%1' is not one of: %2").arg(value, list.join(QStringLiteral(", ")));
        set(run, item);
        return QString();
    };
}

// A free text that must not be blank.
TApply Text(QString TOutputSettings::*field)
{
    // The field is a pointer to a member of TOutputSettings, so one function serves the account
    // number, INTU.BID, bank ID and branch ID. The value is stored without the blanks around it.
    return [field](const QString &value, TRunSettings &run) {
        if (value.trimmed().isEmpty())
            return QStringLiteral("needs a value that is not blank");
        run.Main.Output.*field = value.trimmed();
        return QString();
    };
}

// "--account SOURCE=ACCTID;TYPE;CURRENCY": the source as --list-accounts
// prints it; a bank ID and branch may follow as in the settings file.
QString AccountOption(const QString &value, TRunSettings &run)
{
    // The last '=' divides source and recipe, so a source may itself hold one:
    // "a=b.qif=123456;SAVINGS" names the source "a=b.qif". The test below catches both no '=' at
    // all (-1) and one at the very start (0).
    const qsizetype equals = value.lastIndexOf(QLatin1Char('='));
    if (equals <= 0 || value.left(equals).trimmed().isEmpty())
        return QStringLiteral("'%1' is not SOURCE=ACCTID[;TYPE[;CURRENCY]]").arg(value);
    const TAccountRecipe recipe = TAccountRecipe::Parse(value.mid(equals + 1));
    // "X=;;" parses into empty fields. In the store an empty recipe forgets an account, but on the
    // command line it is refused.
    if (recipe.IsEmpty())
        return QStringLiteral("'%1' gives the account nothing").arg(value);
    // Parse has already put a known type into the list's spelling and the currency into capitals,
    // so plain contains is enough for both checks.
    if (!recipe.AccountType.isEmpty() && !TOutputSettings::AccountTypes().contains(recipe.AccountType))
        return QStringLiteral("'%1' is not one of: %2")
            .arg(recipe.AccountType, TOutputSettings::AccountTypes().join(QStringLiteral(", ")));
    if (!recipe.Currency.isEmpty() && !TCurrencyList::BoxCodes().contains(recipe.Currency))
        return QStringLiteral("'%1' is not a currency code of the list (USD, EUR, CAD, ...)").arg(recipe.Currency);
    // Adds to a list instead of setting a field, so the option may be repeated for several
    // accounts.
    run.Accounts.append({value.left(equals).trimmed(), recipe});
    return QString();
}

int PrintHelp(const TCommandLine &)
{
    std::fputs(qUtf8Printable(HelpText(AppIniFilePath(TheApp().Name()))), stdout);
    return esOK;
}

int PrintVersion(const TCommandLine &)
{
    std::fputs(qUtf8Printable(VersionText()), stdout);
    return esOK;
}

int PrintCompletion(const TCommandLine &commandLine)
{
    const QString script = CompletionScript(commandLine.Value(QStringLiteral("completion")));
    // An empty script is how CompletionScript says that it does not know the shell.
    if (script.isEmpty()) {
        std::fputs("fenwray: --completion: the shells are bash and zsh\n", stderr);
        return esUsage;
    }
    std::fputs(qUtf8Printable(script), stdout);
    return esOK;
}

int FindBank(const TCommandLine &commandLine)
{
    // The directory file the user chose in the window is searched first.
    InitStorages(TheApp().Name());
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Value gives an empty string for an option that was not given, so without --fidir the path
    // handed on is empty.
    return RunFindBank(commandLine.Value(QStringLiteral("find-bank")), commandLine.Value(QStringLiteral("fidir")), out,
                       err);
}

// Prints the profile detection makes of a delimited-text file, each guess
// with its reason as a comment line. A doubt detection cannot settle is
// said on stderr and fails, as the conversion would.
int DetectProfile(const TCommandLine &commandLine)
{
    const QString file = commandLine.Value(QStringLiteral("detect"));
    TRunSettings run;
    // Other options on the same command line take part here: of what they set, the date order and
    // the input encoding are passed on to detection.
    commandLine.ApplyTo(run);
    QByteArray bytes;
    QString error;
    if (!TConversionWorkflow::ReadBytes(file, bytes, &error)) {
        std::fprintf(stderr, "fenwray: cannot read %s: %s\n", qUtf8Printable(file), qUtf8Printable(error));
        return esFailed;
    }
    TCSVMapping mapping;
    // The option's list spells the order in capitals ("D/M/Y") while the mapping gets it in lower
    // case ("d/m/y").
    if (!run.DateOrder.isEmpty())
        mapping.DateOrder = run.DateOrder.toLower();
    if (!run.InputEncoding.isEmpty())
        mapping.Encoding = run.InputEncoding;
    TCSVDetection detection;
    const QString ext = QFileInfo(file).suffix().toLower();
    // This test has to come before the workbook branch, because an old-style workbook may also
    // carry the .xlsx ending and would then go to the sheet reader. Files with other endings are
    // not tested and go on to the text decoder.
    if (bytes.startsWith("\xD0\xCF\x11\xE0") && (ext == u"xls" || ext == u"xlsx")) {
        TLoadResult legacy;
        // The result object is made just for its Reason, so that the message has the same wording
        // as a refused load.
        legacy.Status = TLoadResult::TStatus::LegacyWorkbook;
        std::fprintf(stderr, "fenwray: %s: %s\n", qUtf8Printable(file), qUtf8Printable(legacy.Reason()));
        return esFailed;
    } else if (ext == u"xlsx" || ext == u"xls") {
        // A workbook's sheet is detected as a delimited-text export of it.
        bytes = QByteArray();
        // The sheet reader opens the file again by its path, so the bytes read above were let go
        // first and are not held in memory beside it.
        const TXlsxRows sheet = TXlsxSheet::ReadFirstSheet(file);
        if (!sheet.Ok()) {
            std::fprintf(stderr, "fenwray: %s: %s\n", qUtf8Printable(file), qUtf8Printable(sheet.Error));
            return esFailed;
        }
        detection = TXlsxSheet::Detect(sheet, mapping);
    } else {
        const TCSVDecoded text = TCSVText::Decode(bytes, mapping.Encoding);
        if (!text.Problem.isEmpty()) {
            std::fprintf(stderr, "fenwray: %s: %s\n", qUtf8Printable(file), qUtf8Printable(text.Problem));
            return esFailed;
        }
        detection = TCSVDetector::DetectText(text.Text, mapping);
        // The detector is given decoded text and cannot tell how it was encoded, so the encoding
        // and its reason are filled in here. This must follow the DetectText call, whose result
        // replaces the whole detection.
        detection.Encoding = text.Encoding;
        detection.EncodingReason = text.Reason;
    }
    // completeBaseName takes off just the last ending: "bank.may.csv" is named "bank.may".
    if (detection.Mapping.Name.isEmpty())
        detection.Mapping.Name = QFileInfo(file).completeBaseName();
    // A profile is printed whenever there are rows, even if a doubt remains. The exit status below
    // still says failed, so a script must look at it and not merely at whether something was
    // printed.
    if (!detection.Rows.isEmpty())
        std::fputs(qUtf8Printable(detection.ToProfile().ToText()), stdout);
    if (!detection.Ok()) {
        std::fprintf(stderr, "fenwray: %s: %s\n", qUtf8Printable(QFileInfo(file).fileName()),
                     qUtf8Printable(detection.Problem));
        return esFailed;
    }
    return esOK;
}

int CheckUpdate(const TCommandLine &)
{
    // The settings file may name a mirror of the update server.
    InitStorages(TheApp().Name());
    QTextStream out(stdout), err(stderr);
    return RunCheckUpdateCommand(out, err);
}

} // namespace

// To add an option, add a row here and a line for it in doc/fenwray.1 (a
// test compares the option names of --help and the manual page):
//  - a setting of one conversion: give it an Apply that checks the value
//    and sets a field of TRunSettings (add the field there when it is new);
//  - a stand-alone command, run instead of a conversion with no display
//    ("--find-bank TEXT"): give it a Run that returns the exit status; it
//    reads its own value and any helper options through TCommandLine::Value;
//  - an option only a command reads ("--fidir PATH"): no Apply, no Run.
// A ValueName makes the option take a value; without one it is a flag.
const std::vector<TOptionRow> &CommandLineOptions()
{
    // Built once and never changed after that, so the row pointers kept in Given and Command stay
    // valid for the life of the program. The order of the rows is also the order in which the help
    // and the completion scripts list the options.
    static const std::vector<TOptionRow> rows = {
        {QStringLiteral("account-type"), {}, QStringLiteral("TYPE"),
         QStringLiteral("account type: CHECKING, SAVINGS, CREDIT CARD, CREDITLINE or INVESTMENT"),
         OneOf(&TOutputSettings::AccountTypes, [](TRunSettings &r, const QString &v) { r.Main.Output.AccountType = v; }),
         {}, &TOutputSettings::AccountTypes},
        {QStringLiteral("account-number"), {}, QStringLiteral("NUMBER"),
         QStringLiteral("account number for accounts whose statement names none"),
         Text(&TOutputSettings::AccountNumber), {}},
        {QStringLiteral("currency"), {}, QStringLiteral("CODE"),
         QStringLiteral("currency code from the currency list (USD, EUR, CAD, ...)"),
         [](const QString &value, TRunSettings &run) {
             // Trimmed and put into capitals before the look-up, so " eur " is accepted as EUR.
             // The refusal shows the value as it was typed.
             const QString code = value.trimmed().toUpper();
             if (!TCurrencyList::BoxCodes().contains(code))
                 return QStringLiteral("'%1' is not a currency code of the list (USD, EUR, CAD, ...)").arg(value);
             run.Main.Output.Currency = code;
             return QString();
         },
         {}, [] { return TCurrencyList::BoxCodes(); }},
        {QStringLiteral("account"), {}, QStringLiteral("SOURCE=ACCTID[;TYPE[;CURRENCY]]"),
         QStringLiteral("the account number, type and currency of one source account (fenwray --list-accounts names them)"),
         &AccountOption, {}},
        {QStringLiteral("intu-bid"), {}, QStringLiteral("ID"), QStringLiteral("INTU.BID of the bank for Quicken"),
         Text(&TOutputSettings::IntuBid), {}},
        {QStringLiteral("bank-id"), {}, QStringLiteral("ID"), QStringLiteral("bank ID (routing number)"),
         Text(&TOutputSettings::BankID), {}},
        {QStringLiteral("branch-id"), {}, QStringLiteral("ID"), QStringLiteral("branch ID"),
         Text(&TOutputSettings::BranchID), {}},
        {QStringLiteral("encoding"), {}, QStringLiteral("NAME"),
         QStringLiteral("encoding of the output (Western, Unicode, Hebrew or Japanese), or of delimited-text inputs "
                        "(utf-8, windows-1252, ...)"),
         [](const QString &value, TRunSettings &run) {
             // Output names are tried first, so a name known to both sides means the output. The
             // two kinds set different fields, so the option may be given twice: "--encoding
             // Unicode --encoding windows-1252" sets the output and the input.
             const QString item = ItemNamed(value, TOutputSettings::Encodings());
             if (!item.isEmpty()) {
                 // The result is used without a test, so each name in TOutputSettings::Encodings
                 // must be one that OutputEncodingNamed knows.
                 run.Main.Output.Encoding = *OutputEncodingNamed(item);
                 return QString();
             }
             // Any other name is an input's: one of ICU's converters.
             QString ignored;
             // Decoding no bytes at all tests the converter's name alone.
             if (!TCSVText::DecodeWith(QByteArray(), value.trimmed(), ignored))
                 return QStringLiteral("'%1' is neither an output encoding (%2) nor an input encoding "
                                       "(utf-8, windows-1252, iso-8859-15, ...)")
                     .arg(value, TOutputSettings::Encodings().join(QStringLiteral(", ")));
             run.InputEncoding = value.trimmed();
             return QString();
         },
         {}, &TOutputSettings::Encodings},
        {QStringLiteral("target"), {}, QStringLiteral("NAME"),
         QStringLiteral("program the file is made for, a name of the target list"),
         OneOf(&TOutputSettings::Targets, [](TRunSettings &r, const QString &v) { r.Main.Output.Target = v; }), {},
         &TOutputSettings::Targets},
        {QStringLiteral("date-order"), {}, QStringLiteral("ORDER"),
         QStringLiteral("order of ambiguous dates: M/D/Y, D/M/Y or Y/M/D"),
         OneOf(&TMainSettings::InputDateFormats,
               [](TRunSettings &r, const QString &v) {
                   // Kept in two places: DetectProfile above takes the order from DateOrder, while
                   // InputDateFormat is part of the main settings.
                   r.DateOrder = v;
                   r.Main.InputDateFormat = v;
               }),
         {}, &TMainSettings::InputDateFormats},
        {QStringLiteral("year"), {}, QStringLiteral("YEAR"), QStringLiteral("year for dates written without one"),
         [](const QString &value, TRunSettings &run) {
             bool ok = false;
             const int year = value.trimmed().toInt(&ok);
             // toInt clears ok for text that is not a whole number. Two-digit years are refused as
             // well: 24 is below 1900.
             if (!ok || year < 1900 || year > 9999)
                 return QStringLiteral("'%1' is not a year from 1900 to 9999").arg(value);
             run.Year = year;
             return QString();
         },
         {}},
        {QStringLiteral("fitid"), {}, QStringLiteral("SCHEME"),
         QStringLiteral("generated transaction IDs: stable (the same for a row in every file and run) or legacy"),
         OneOf(&TOutputSettings::FitIdSchemes, [](TRunSettings &r, const QString &v) { r.Main.Output.SetFitIdScheme(v); }),
         {}},
        {QStringLiteral("duplicates"), {}, QStringLiteral("WHAT"),
         QStringLiteral("keep (the default) or drop the rows found in an earlier input or converted before"),
         OneOf([] { return QStringList{QStringLiteral("keep"), QStringLiteral("drop")}; },
               [](TRunSettings &r, const QString &v) { r.Main.Output.DropDuplicates = v == QLatin1String("drop"); }),
         {}},
        {QStringLiteral("deterministic-reference"), {}, {},
         QStringLiteral("the same as --fitid=legacy"),
         [](const QString &, TRunSettings &run) {
             run.Main.Output.DeterministicReference = true;
             return QString();
         },
         {}},
        {QStringLiteral("standard-investments"), {}, {},
         QStringLiteral("investment transactions as OFX's investment records, which every OFX reader accepts"),
         [](const QString &, TRunSettings &run) {
             run.Main.Output.StandardInvestments = true;
             return QString();
         },
         {}},
        {QStringLiteral("no-payee-memo-duplicate"), {}, {},
         QStringLiteral("leave the memo empty instead of repeating the payee"),
         [](const QString &, TRunSettings &run) {
             run.Main.Output.PayeeMemoDuplicate = false;
             return QString();
         },
         {}},
        {QStringLiteral("allow-truncated"), {}, {},
         QStringLiteral("write what an input that is cut short holds, with a warning"),
         [](const QString &, TRunSettings &run) {
             run.AllowTruncated = true;
             return QString();
         },
         {}},
        {QStringLiteral("skip-invalid"), {}, {},
         QStringLiteral("leave out rows whose date or amount cannot be read, with a warning for each"),
         [](const QString &, TRunSettings &run) {
             run.SkipInvalid = true;
             return QString();
         },
         {}},
        {QStringLiteral("verbose"), u'v', {},
         QStringLiteral("say what was written even when not on a terminal, and what the readers passed over"), {}, {}},
        {QStringLiteral("open"), {}, {},
         QStringLiteral("open the window with every named file loaded together"), {}, {}},
        {QStringLiteral("list-accounts"), {}, {},
         QStringLiteral("print the accounts of the named inputs as they would be written, and exit"), {},
         &RunListAccounts},
        {QStringLiteral("find-bank"), {}, QStringLiteral("TEXT"),
         QStringLiteral("print the banks whose Bank ID or name holds TEXT"), {}, &FindBank},
        {QStringLiteral("fidir"), {}, QStringLiteral("PATH"),
         QStringLiteral("the Bank ID directory file (fidir.txt) for --find-bank"), {}, {}},
        {QStringLiteral("detect"), {}, QStringLiteral("FILE"),
         QStringLiteral("print the mapping profile detected for a CSV file, with the reasons, and exit"), {},
         &DetectProfile},
        {QStringLiteral("check-update"), {}, {},
         QStringLiteral("ask the update server whether a newer version exists, and exit"), {}, &CheckUpdate},
        {QStringLiteral("completion"), {}, QStringLiteral("SHELL"),
         QStringLiteral("print the completion script for bash or zsh, and exit"), {}, &PrintCompletion,
         [] { return QStringList{QStringLiteral("bash"), QStringLiteral("zsh")}; }},
        {QStringLiteral("help"), u'h', {}, QStringLiteral("show this help and exit"), {}, &PrintHelp},
        {QStringLiteral("version"), u'V', {}, QStringLiteral("show the version and exit"), {}, &PrintVersion},
    };
    return rows;
}

// Looks for the long name, but an option given by its letter is found too, because Given holds the
// table row and not the text typed: "-v" answers to "verbose".
bool TCommandLine::Has(const QString &name) const
{
    for (const auto &given : Given) {
        if (given.first->Name == name)
            return true;
    }
    return false;
}

// The last one given wins: "--completion bash --completion zsh" yields zsh. The result is empty
// both for an option not given and for one given an empty value, so use Has to tell these apart.
QString TCommandLine::Value(const QString &name) const
{
    QString value;
    for (const auto &given : Given) {
        if (given.first->Name == name)
            value = given.second;
    }
    return value;
}

// Runs in the order of the command line, so of two options that set the same field the later one
// holds. Refusals are not looked at here because ParseOptions has already turned away a command
// line with a refused value.
void TCommandLine::ApplyTo(TRunSettings &run) const
{
    for (const auto &given : Given) {
        if (given.first->Apply)
            given.first->Apply(given.second, run);
    }
}

namespace {

const TOptionRow *FindOption(QStringView name, bool letter)
{
    for (const TOptionRow &row : CommandLineOptions()) {
        // A letter matches just when the name is a single character, so letters cannot be joined:
        // "-vh" is an unknown option. The null test keeps rows without a letter out of the
        // comparison.
        if (letter ? (name.size() == 1 && !row.Letter.isNull() && row.Letter == name.at(0)) : row.Name == name)
            return &row;
    }
    return nullptr;
}

// Works on a copy, which still carries the files and options gathered before the error.
TCommandLine UsageError(TCommandLine result, const QString &error)
{
    result.Action = TCommandLine::TAction::UsageError;
    result.Error = error;
    return result;
}

TCommandLine ParseOptions(const QStringList &args);

// INPUT... OUTPUT.qfx, with a profile first: a .csvmap path, or a name the
// profiles folder has.
void SplitConversionFiles(TCommandLine &request, const QString &profilesFolder)
{
    // The list must not be empty, since its first name is read without a test. It is a reference
    // into request, which stays good because just the other fields are written here.
    const QStringList &files = request.Files;
    qsizetype first = 0;
    qsizetype last = files.size() - 1;
    // A profile by path ("bank.csvmap") or by the name of one saved in the
    // profiles folder reads the delimited-text inputs.
    if (files.first().endsWith(QLatin1String(".csvmap"), Qt::CaseInsensitive)
        || (!profilesFolder.isEmpty() && !files.first().isEmpty()
            && QFileInfo::exists(profilesFolder + files.first() + QStringLiteral(".csvmap")))) {
        // The test above joins folder and name as they are, so profilesFolder must end with a
        // separator. A saved profile's name comes before a file of that name: if the folder holds
        // bank.csvmap, a first argument "bank" is the profile.
        request.Profile = files.first();
        first = 1;
    }
    // The last name is the output when at least two are left after the profile. "bank.csvmap a.csv
    // b.csv out.qfx" gives first = 1 and last = 3, then the output out.qfx and the inputs a.csv
    // and b.csv. With a single name left, Output stays empty and the name is an input.
    if (first < last)
        request.Output = files.at(last--);
    for (qsizetype i = first; i <= last; ++i)
        request.Inputs << files.at(i);
}

} // namespace

TCommandLine ParseCommandLine(const QStringList &args, const QString &profilesFolder)
{
    // Just a conversion has a profile and an output to pick out; for the window, --open and the
    // commands the names are taken over as inputs unchanged. A usage error leaves Inputs empty.
    TCommandLine result = ParseOptions(args);
    if (result.Action == TCommandLine::TAction::Convert)
        SplitConversionFiles(result, profilesFolder);
    else if (result.Action != TCommandLine::TAction::UsageError)
        result.Inputs = result.Files;
    return result;
}

TCommandLine ParseProgramArguments(const QStringList &args, const QString &profilesFolder)
{
    // After a failed setup copy the arguments are dropped and the line is parsed as if the program
    // had been started with none.
    return ParseCommandLine(SetupCopyFailed() ? QStringList() : args, profilesFolder);
}

namespace {

// Goes through the arguments once, sorting them into files and options and stopping at the first
// error. It then picks the action, and the order of those tests matters: a command beats --open,
// which beats a conversion, which beats the window.
TCommandLine ParseOptions(const QStringList &args)
{
    TCommandLine result;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        // A lone "-" is a file name, as for most programs.
        if (optionsEnded || !arg.startsWith(QLatin1Char('-')) || arg == u"-") {
            result.Files << arg;
            continue;
        }
        if (arg == u"--") {
            // From here on even names that begin with a dash are files.
            optionsEnded = true;
            continue;
        }
        const bool isLong = arg.startsWith(QLatin1String("--"));
        QStringView name = QStringView(arg).mid(isLong ? 2 : 1);
        QString value;
        bool hasValue = false;
        // "--currency=EUR" is split into the name "currency" and the value "EUR". With a letter
        // the '=' is not looked for, so "-v=x" is an unknown option. The name is a view into arg,
        // which args keeps alive.
        const qsizetype equals = isLong ? name.indexOf(QLatin1Char('=')) : -1;
        if (equals >= 0) {
            value = name.mid(equals + 1).toString();
            name = name.left(equals);
            // Told apart from an empty value: "--bank-id=" does have a value, a blank one, which
            // Apply then refuses. Without this flag the next argument would be swallowed instead.
            hasValue = true;
        }
        const TOptionRow *row = FindOption(name, !isLong);
        if (!row)
            return UsageError(result, QStringLiteral("unknown option '%1' (fenwray --help lists the options)").arg(arg));
        const QString shown = QStringLiteral("--") + row->Name;
        if (row->ValueName.isEmpty() && hasValue)
            return UsageError(result, QStringLiteral("option '%1' takes no value").arg(shown));
        if (!row->ValueName.isEmpty() && !hasValue) {
            if (i + 1 >= args.size())
                return UsageError(result, QStringLiteral("option '%1' needs a value: %1 %2").arg(shown, row->ValueName));
            // The next argument is taken whatever it looks like, so in "--bank-id --verbose" the
            // text "--verbose" is the ID. Moving i on keeps it from being read again as an option.
            value = args.at(++i);
        }
        if (row->Apply) {
            // The value is checked right away on settings that are thrown away, so a bad one is
            // refused before anything is run. It is applied for good later, through ApplyTo.
            TRunSettings scratch;
            const QString refused = row->Apply(value, scratch);
            if (!refused.isEmpty())
                return UsageError(result, QStringLiteral("%1: %2").arg(shown, refused));
        }
        // The first command named is the one that runs. Later ones are still kept in Given, where
        // Has and Value can see them.
        if (row->Run && !result.Command)
            result.Command = row;
        result.Given.append({row, value});
    }

    using A = TCommandLine::TAction;
    // Returned before the files are looked at, so a command needs no INPUT and OUTPUT names.
    if (result.Command) {
        result.Action = A::Command;
        return result;
    }
    if (result.Has(QStringLiteral("open"))) {
        result.Action = A::Open;
        return result;
    }
    if (IsCommandLineQuiet(result.Files)) {
        result.Action = A::Convert;
        return result;
    }
    // A single .qfx name goes into the window's file box.
    const bool window = result.Files.isEmpty()
                        || (result.Files.size() == 1 && result.Files.first().endsWith(QLatin1String(".qfx"), Qt::CaseInsensitive));
    bool settings = false;
    // Only rows with an Apply count as settings. --verbose has none, so "fenwray -v" can still
    // open the window.
    for (const auto &given : result.Given)
        settings = settings || given.first->Apply;
    // A conversion setting without a conversion does not open the window: "--currency EUR" alone
    // passes by here and by the next test and ends in the usage error.
    if (window && !settings) {
        result.Action = A::Window;
        return result;
    }
    // Statements named alone, as a file manager's "Open with" names them
    // ("fenwray statement.qif"), open in the window as with --open.
    if (!settings && !result.Files.isEmpty()
        && std::all_of(result.Files.cbegin(), result.Files.cend(), [](const QString &f) { return QFileInfo(f).isFile(); })) {
        result.Action = A::Open;
        return result;
    }
    return UsageError(result, QStringLiteral("expected INPUT... OUTPUT.qfx, the last argument naming the .qfx file "
                                             "to write (to open files in the window: fenwray --open FILE...)"));
}

} // namespace

QString VersionText()
{
    // Which Qt runs the program, and whether it may install updates itself:
    // only with the key its update archives are signed with.
    const QByteArray &key = TUpdateSettings::Current().PublicKey;
    // The key is shown as a digest, which is enough to compare two programs. SHA-256 gives 32
    // bytes, or 43 characters of Base64 once the '=' at the end is left off.
    const QString updates = key.isEmpty()
        ? QStringLiteral("updates: download page only")
        : QStringLiteral("update key: SHA256:%1")
              .arg(QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256)
                                           .toBase64(QByteArray::OmitTrailingEquals)));
    return QStringLiteral("Tolvane Converter (fenwray) %1\nQt %2\n%3\n")
        .arg(TheApp().Version(), QString::fromLatin1(qVersion()), updates);
}

// The option lines come from the table, but the text around them is fixed, so a change to the exit
// statuses or the input formats has to be made here by hand.
QString HelpText(const QString &settingsFile)
{
    QString text = QStringLiteral(
        "Usage: fenwray [OPTION]... INPUT... OUTPUT.qfx\n"
        "       fenwray [OPTION]... PROFILE INPUT... OUTPUT.qfx\n"
        "       fenwray [--open FILE...]\n"
        "       fenwray --find-bank TEXT [--fidir PATH]\n"
        "       fenwray --detect FILE.csv|FILE.xlsx\n"
        "Converts bank, card and investment statements (QIF, OFX, QFX, QBO files;\n"
        "CSV, TSV or TXT exports read by a PROFILE: a saved profile's name or a\n"
        ".csvmap file, else detected; ISO 20022 camt.052/053/054 .xml; MT940/MT942\n"
        ".sta, .mt940, .940 and .txt; XLSX workbooks, whose first sheet is read as a\n"
        "CSV export of it would be) into one QFX file for Quicken, without a window.\n"
        "The options change the stored settings for this run only.\n"
        "Without arguments the window opens.\n"
        "\n"
        "Options:\n");
    for (const TOptionRow &row : CommandLineOptions()) {
        // Both forms are six characters wide, "  -v, " and six blanks, so the long names line up
        // whether or not an option has a letter.
        QString left = row.Letter.isNull() ? QStringLiteral("      ") : QStringLiteral("  -%1, ").arg(row.Letter);
        left += QStringLiteral("--") + row.Name;
        if (!row.ValueName.isEmpty())
            left += QLatin1Char(' ') + row.ValueName;
        // The help starts after column 34, but leftJustified does not cut: a longer left part,
        // such as that of --account, is kept whole and pushes its help further right.
        text += left.leftJustified(34) + QLatin1Char(' ') + row.Help + QLatin1Char('\n');
    }
    text += QStringLiteral(
        "\n"
        "Exit status:\n"
        "  0  the output was written (or the window was closed)\n"
        "  1  the conversion failed: an input could not be read, held no transactions,\n"
        "     is cut short or has rows that cannot be read (without --allow-truncated\n"
        "     or --skip-invalid), or the output could not be written; nothing is written;\n"
        "     or --check-update could not ask the update server\n"
        "  2  usage error (the output is one of the inputs, for one), or no display to\n"
        "     open the window on\n"
        "  With --find-bank: 0 a bank matched; 1 none matched, or no readable Bank ID\n"
        "     directory was found\n"
        "\n");
    // An empty path means there is no folder for settings, and the help says so instead of showing
    // a blank.
    text += QStringLiteral("Settings file: %1\n\n")
                .arg(settingsFile.isEmpty() ? QStringLiteral("(no settings folder)") : settingsFile);
    text += QStringLiteral(
        "Example:\n"
        "  fenwray --currency EUR --account-number 12345678 january.qif february.ofx out.qfx\n");
    return text;
}

// Both completion scripts build their file pattern from this list, so an ending added here is
// offered in either shell.
QStringList InputExtensions()
{
    return {QStringLiteral("qif"), QStringLiteral("ofx"), QStringLiteral("qfx"), QStringLiteral("qbo")};
}

namespace {

// A word for bash inside double quotes of `local -a`: the values may hold
// spaces ("CREDIT CARD").
QString BashQuoted(QString text)
{
    // Backslashes go first: done later, they would also double the ones just put before quotes,
    // dollar signs and backquotes. The dollar sign and the backquote are escaped because bash
    // expands them inside double quotes.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    text.replace(QLatin1Char('$'), QStringLiteral("\\$")).replace(QLatin1Char('`'), QStringLiteral("\\`"));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Text inside a single-quoted zsh word that _arguments reads: its brackets,
// colons and backslashes are escaped, a quote ends and restarts the word.
QString ZshEscaped(QString text, const QString &special)
{
    // The order matters here too. Backslashes are doubled first, then each character of special
    // gets one in front, so special must not hold a backslash itself. The single quote comes last
    // because its replacement contains a backslash that has to stay single: "OFX's" becomes
    // OFX'\''s.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    for (const QChar c : special)
        text.replace(c, QStringLiteral("\\") + c);
    text.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return text;
}

// Gathers three pieces from the table and the extension list, then sets them into a fixed script:
// the case branches for options with a value, the list of option names, and the file pattern.
QString BashScript()
{
    const QStringList extensions = InputExtensions();
    QString pattern;
    // Gives "qif|QIF|ofx|OFX|..." in lower and upper case, so a name ending in ".Qif" is not
    // offered.
    for (const QString &e : extensions)
        pattern += (pattern.isEmpty() ? QString() : QStringLiteral("|")) + e + QLatin1Char('|') + e.toUpper();
    QString options, cases;
    for (const TOptionRow &row : CommandLineOptions()) {
        options += QStringLiteral(" --") + row.Name;
        if (!row.Letter.isNull())
            options += QStringLiteral(" -") + row.Letter;
        // Flags get no branch, so after one of them the script goes on to offer options or files.
        if (row.ValueName.isEmpty())
            continue;
        // Names the branch by its long and short form, as in "--name|-x", so that the value is
        // completed after either.
        QString names = QStringLiteral("--") + row.Name;
        if (!row.Letter.isNull())
            names += QStringLiteral("|-") + row.Letter;
        if (row.Values) {
            QStringList words;
            for (const QString &v : row.Values())
                words << BashQuoted(v);
            // The words are compared in lower case, so typing "sav" finds SAVINGS, and printf's %q
            // turns CREDIT CARD into one word with its blank escaped.
            cases += QStringLiteral("    %1)\n        _fenwray_values \"$cur\" %2\n        return ;;\n")
                         .arg(names, words.join(QLatin1Char(' ')));
        } else if (row.ValueName == u"PATH") {
            cases += QStringLiteral("    %1)\n        compopt -o filenames 2>/dev/null\n        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
                                    "        return ;;\n").arg(names);
        } else {
            // A free value: the branch returns with COMPREPLY still empty, so bash does not offer
            // option or file names where a number or a code belongs.
            cases += QStringLiteral("    %1)\n        return ;;\n").arg(names);
        }
    }
    // Qt takes just a percent sign followed by a digit (or L and a digit) as a place, so
    // ${cur%%=*} and '%q' come through unchanged. Bash usually splits "--currency=E" into three
    // words, hence the look two words back for the option. The extglob line at the end is needed
    // for the @(...) in the file pattern.
    return QStringLiteral(
               "# bash completion for fenwray                                   -*- shell-script -*-\n"
               "# Made by `fenwray --completion bash` from the program's option table.\n"
               "\n"
               "_fenwray_values()\n"
               "{\n"
               "    local cur=${1,,} v\n"
               "    shift\n"
               "    COMPREPLY=()\n"
               "    for v in \"$@\"; do\n"
               "        [[ ${v,,} == \"$cur\"* ]] && COMPREPLY+=(\"$(printf '%q' \"$v\")\")\n"
               "    done\n"
               "}\n"
               "\n"
               "_fenwray()\n"
               "{\n"
               "    local cur=${COMP_WORDS[COMP_CWORD]} option=\n"
               "    COMPREPLY=()\n"
               "    # --name=value: bash splits at the '=' when it is a word break.\n"
               "    if [[ $cur == = ]]; then\n"
               "        cur=; option=${COMP_WORDS[COMP_CWORD-1]}\n"
               "    elif [[ $COMP_CWORD -ge 2 && ${COMP_WORDS[COMP_CWORD-1]} == = ]]; then\n"
               "        option=${COMP_WORDS[COMP_CWORD-2]}\n"
               "    elif [[ $cur == --*=* ]]; then\n"
               "        option=${cur%%=*}; cur=${cur#*=}\n"
               "    elif [[ $COMP_CWORD -ge 1 ]]; then\n"
               "        option=${COMP_WORDS[COMP_CWORD-1]}\n"
               "    fi\n"
               "    case $option in\n"
               "%1"
               "    esac\n"
               "    if [[ $cur == -* ]]; then\n"
               "        COMPREPLY=($(compgen -W '%2' -- \"$cur\"))\n"
               "        return\n"
               "    fi\n"
               "    compopt -o filenames 2>/dev/null\n"
               "    local IFS=$'\\n'\n"
               "    COMPREPLY=($(compgen -d -- \"$cur\") $(compgen -f -X '!*.@(%3)' -- \"$cur\"))\n"
               "}\n"
               "shopt -s extglob\n"
               "complete -F _fenwray fenwray\n")
        .arg(cases, options.trimmed(), pattern);
}

// Writes the option specs that zsh's _arguments reads, each a single-quoted word made of the
// exclusions, the name, the help in brackets and, for an option with a value, the value's label
// and what to offer.
QString ZshScript()
{
    QString specs;
    for (const TOptionRow &row : CommandLineOptions()) {
        // Brackets and colons have a meaning of their own in a spec, so those in the help text
        // must be escaped or the help would end too early.
        const QString help = QLatin1Char('[') + ZshEscaped(row.Help, QStringLiteral("[]:")) + QLatin1Char(']');
        QString names = QStringLiteral("--") + row.Name;
        QString exclusion;
        // "(-h --help)" in front of a spec tells zsh to stop offering either form once one of them
        // is on the line.
        if (!row.Letter.isNull())
            exclusion = QStringLiteral("(-%1 --%2)").arg(row.Letter).arg(row.Name);
        QString action;
        if (!row.ValueName.isEmpty()) {
            const QString label = ZshEscaped(row.ValueName, QStringLiteral(":"));
            if (row.Values) {
                QStringList words;
                for (const QString &v : row.Values())
                    words << ZshEscaped(v, QStringLiteral(" ():[]"));
                // The words stand in a list divided by blanks, so the blank inside CREDIT CARD was
                // escaped above; otherwise zsh would offer two words.
                action = QStringLiteral(":%1:(%2)").arg(label, words.join(QLatin1Char(' ')));
            } else if (row.ValueName == u"PATH") {
                action = QStringLiteral(":%1:_files").arg(label);
            } else {
                // The lone blank after the last colon makes zsh show the label as a hint and offer
                // no matches.
                action = QStringLiteral(":%1: ").arg(label);
            }
        }
        // The '=' after a long name lets zsh take the value either behind an equals sign or as the
        // next word, the two forms ParseOptions accepts.
        const QString equals = row.ValueName.isEmpty() ? QString() : QStringLiteral("=");
        // An option with a letter needs two specs that share help and action. The one for the
        // letter has no '=', because the parser does not split a value off a letter.
        if (!row.Letter.isNull()) {
            specs += QStringLiteral("    '%1--%2%3%4%5'\n").arg(exclusion, row.Name, equals, help, action);
            specs += QStringLiteral("    '%1-%2%3%4'\n").arg(exclusion).arg(row.Letter).arg(help, action);
        } else {
            specs += QStringLiteral("    '%1%2%3%4'\n").arg(names, equals, help, action);
        }
    }
    // The (#i) in the pattern below makes the match ignore case, so one spelling of each ending is
    // enough here, unlike in the bash script.
    const QString files = InputExtensions().join(QLatin1Char('|'));
    return QStringLiteral("#compdef fenwray\n"
                          "# zsh completion for fenwray, made by `fenwray --completion zsh` from the\n"
                          "# program's option table.\n"
                          "\n"
                          "local -a options\n"
                          "options=(\n"
                          "%1"
                          ")\n"
                          "_arguments -s -S $options '*:statement file:_files -g \"*.(#i)(%2)(-.)\"'\n")
        .arg(specs, files);
}

} // namespace

// The name must match exactly, in lower case. For other names the result is empty, which
// PrintCompletion reports as a usage error.
QString CompletionScript(const QString &shell)
{
    if (shell == u"bash")
        return BashScript();
    if (shell == u"zsh")
        return ZshScript();
    return QString();
}
