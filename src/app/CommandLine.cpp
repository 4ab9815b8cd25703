#include "app/CommandLine.h"

#include "app/RunMode.h"
#include "fidir/FindBank.h"
#include "support/CurrencyList.h"
#include "support/MyApp.h"
#include "support/Storage.h"
#include "update/CheckUpdateCommand.h"

#include <QFileInfo>
#include <QTextStream>

#include <algorithm>

#include <cstdio>

namespace {

using TApply = std::function<QString(const QString &, TRunSettings &)>;

// The item of items that value names, ignoring case; empty when none does.
QString ItemNamed(const QString &value, const QStringList &items)
{
    for (const QString &item : items) {
        if (item.compare(value.trimmed(), Qt::CaseInsensitive) == 0)
            return item;
    }
    return QString();
}

// A value that must be one of a list; the refusal names the list.
TApply OneOf(const std::function<QStringList()> &items, const std::function<void(TRunSettings &, const QString &)> &set)
{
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
    return [field](const QString &value, TRunSettings &run) {
        if (value.trimmed().isEmpty())
            return QStringLiteral("needs a value that is not blank");
        run.Main.Output.*field = value.trimmed();
        return QString();
    };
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

int FindBank(const TCommandLine &commandLine)
{
    // The directory file the user chose in the window is searched first.
    InitStorages(TheApp().Name());
    QTextStream out(stdout);
    QTextStream err(stderr);
    return RunFindBank(commandLine.Value(QStringLiteral("find-bank")), commandLine.Value(QStringLiteral("fidir")), out,
                       err);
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
    static const std::vector<TOptionRow> rows = {
        {QStringLiteral("account-type"), {}, QStringLiteral("TYPE"),
         QStringLiteral("account type: CHECKING, SAVINGS, CREDIT CARD, CREDITLINE or INVESTMENT"),
         OneOf(&TOutputSettings::AccountTypes, [](TRunSettings &r, const QString &v) { r.Main.Output.AccountType = v; }),
         {}},
        {QStringLiteral("account-number"), {}, QStringLiteral("NUMBER"),
         QStringLiteral("account number for accounts whose statement names none"),
         Text(&TOutputSettings::AccountNumber), {}},
        {QStringLiteral("currency"), {}, QStringLiteral("CODE"),
         QStringLiteral("currency code from the currency list (USD, EUR, CAD, ...)"),
         [](const QString &value, TRunSettings &run) {
             const QString code = value.trimmed().toUpper();
             if (!TCurrencyList::BoxCodes().contains(code))
                 return QStringLiteral("'%1' is not a currency code of the list (USD, EUR, CAD, ...)").arg(value);
             run.Main.Output.Currency = code;
             return QString();
         },
         {}},
        {QStringLiteral("intu-bid"), {}, QStringLiteral("ID"), QStringLiteral("INTU.BID of the bank for Quicken"),
         Text(&TOutputSettings::IntuBid), {}},
        {QStringLiteral("bank-id"), {}, QStringLiteral("ID"), QStringLiteral("bank ID (routing number)"),
         Text(&TOutputSettings::BankID), {}},
        {QStringLiteral("branch-id"), {}, QStringLiteral("ID"), QStringLiteral("branch ID"),
         Text(&TOutputSettings::BranchID), {}},
        {QStringLiteral("encoding"), {}, QStringLiteral("NAME"),
         QStringLiteral("encoding of the output: Western, Unicode, Hebrew or Japanese"),
         OneOf(&TOutputSettings::Encodings, [](TRunSettings &r, const QString &v) { r.Main.Output.Encoding = v; }), {}},
        {QStringLiteral("target"), {}, QStringLiteral("NAME"),
         QStringLiteral("program the file is made for, a name of the target list"),
         OneOf(&TOutputSettings::Targets, [](TRunSettings &r, const QString &v) { r.Main.Output.Target = v; }), {}},
        {QStringLiteral("date-order"), {}, QStringLiteral("ORDER"),
         QStringLiteral("order of ambiguous dates: M/D/Y, D/M/Y or Y/M/D"),
         OneOf(&TMainSettings::InputDateFormats,
               [](TRunSettings &r, const QString &v) {
                   r.DateOrder = v;
                   r.Main.InputDateFormat = v;
               }),
         {}},
        {QStringLiteral("year"), {}, QStringLiteral("YEAR"), QStringLiteral("year for dates written without one"),
         [](const QString &value, TRunSettings &run) {
             bool ok = false;
             const int year = value.trimmed().toInt(&ok);
             if (!ok || year < 1900 || year > 9999)
                 return QStringLiteral("'%1' is not a year from 1900 to 9999").arg(value);
             run.Year = year;
             return QString();
         },
         {}},
        {QStringLiteral("deterministic-reference"), {}, {},
         QStringLiteral("transaction IDs from the transactions' content, the same on every run"),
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
        {QStringLiteral("verbose"), u'v', {},
         QStringLiteral("say what was written even when not on a terminal, and what the readers passed over"), {}, {}},
        {QStringLiteral("open"), {}, {},
         QStringLiteral("open the window with every named file loaded together"), {}, {}},
        {QStringLiteral("find-bank"), {}, QStringLiteral("TEXT"),
         QStringLiteral("print the banks whose Bank ID or name holds TEXT"), {}, &FindBank},
        {QStringLiteral("fidir"), {}, QStringLiteral("PATH"),
         QStringLiteral("the Bank ID directory file (fidir.txt) for --find-bank"), {}, {}},
        {QStringLiteral("check-update"), {}, {},
         QStringLiteral("ask the update server whether a newer version exists, and exit"), {}, &CheckUpdate},
        {QStringLiteral("help"), u'h', {}, QStringLiteral("show this help and exit"), {}, &PrintHelp},
        {QStringLiteral("version"), u'V', {}, QStringLiteral("show the version and exit"), {}, &PrintVersion},
    };
    return rows;
}

bool TCommandLine::Has(const QString &name) const
{
    for (const auto &given : Given) {
        if (given.first->Name == name)
            return true;
    }
    return false;
}

QString TCommandLine::Value(const QString &name) const
{
    QString value;
    for (const auto &given : Given) {
        if (given.first->Name == name)
            value = given.second;
    }
    return value;
}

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
        if (letter ? (name.size() == 1 && !row.Letter.isNull() && row.Letter == name.at(0)) : row.Name == name)
            return &row;
    }
    return nullptr;
}

TCommandLine UsageError(TCommandLine result, const QString &error)
{
    result.Action = TCommandLine::TAction::UsageError;
    result.Error = error;
    return result;
}

} // namespace

TCommandLine ParseCommandLine(const QStringList &args)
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
            optionsEnded = true;
            continue;
        }
        const bool isLong = arg.startsWith(QLatin1String("--"));
        QStringView name = QStringView(arg).mid(isLong ? 2 : 1);
        QString value;
        bool hasValue = false;
        const qsizetype equals = isLong ? name.indexOf(QLatin1Char('=')) : -1;
        if (equals >= 0) {
            value = name.mid(equals + 1).toString();
            name = name.left(equals);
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
            value = args.at(++i);
        }
        if (row->Apply) {
            TRunSettings scratch;
            const QString refused = row->Apply(value, scratch);
            if (!refused.isEmpty())
                return UsageError(result, QStringLiteral("%1: %2").arg(shown, refused));
        }
        if (row->Run && !result.Command)
            result.Command = row;
        result.Given.append({row, value});
    }

    using A = TCommandLine::TAction;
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
    for (const auto &given : result.Given)
        settings = settings || given.first->Apply;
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

QString VersionText()
{
    return QStringLiteral("Tolvane Converter (fenwray) %1\n").arg(TheApp().Version());
}

QString HelpText(const QString &settingsFile)
{
    QString text = QStringLiteral(
        "Usage: fenwray [OPTION]... INPUT... OUTPUT.qfx\n"
        "       fenwray [--open FILE...]\n"
        "       fenwray --find-bank TEXT [--fidir PATH]\n"
        "Converts bank, card and investment statements (QIF, OFX, QFX, QBO files) into\n"
        "one QFX file for Quicken, without a window. The options change the stored\n"
        "settings for this run only. Without arguments the window opens.\n"
        "\n"
        "Options:\n");
    for (const TOptionRow &row : CommandLineOptions()) {
        QString left = row.Letter.isNull() ? QStringLiteral("      ") : QStringLiteral("  -%1, ").arg(row.Letter);
        left += QStringLiteral("--") + row.Name;
        if (!row.ValueName.isEmpty())
            left += QLatin1Char(' ') + row.ValueName;
        text += left.leftJustified(34) + QLatin1Char(' ') + row.Help + QLatin1Char('\n');
    }
    text += QStringLiteral(
        "\n"
        "Exit status:\n"
        "  0  the output was written (or the window was closed)\n"
        "  1  the conversion failed: an input could not be read or held no\n"
        "     transactions, or the output could not be written; nothing is written;\n"
        "     or --check-update could not ask the update server\n"
        "  2  usage error, or no display to open the window on\n"
        "  With --find-bank: 0 a bank matched; 1 none matched, or no readable Bank ID\n"
        "     directory was found\n"
        "\n");
    text += QStringLiteral("Settings file: %1\n\n")
                .arg(settingsFile.isEmpty() ? QStringLiteral("(no settings folder)") : settingsFile);
    text += QStringLiteral(
        "Example:\n"
        "  fenwray --currency EUR --account-number 12345678 january.qif february.ofx out.qfx\n");
    return text;
}
