/*
 * Runs the command-line parser on argument lists and compares the chosen action, the split of the
 * files, the error text and the changed settings with tables of expected results. ParseCommandLine
 * does the reading, given a profiles folder where a profile name must be told from an input.
 * ApplyTo then lays the parsed options over a TRunSettings, which shows both what an option
 * changes and what stays. A last test holds the option table, the help text and the manual page to
 * the same set of names.
 */
#include "app/CommandLine.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

// Gathers the long option names in a text, without their dashes. As a set, the result does not
// depend on their order or on how often a name is mentioned.
QSet<QString> OptionNames(const QString &text)
{
    QSet<QString> names;
    // A name starts and ends with a letter, so "--year=2020" gives "year" and a bare "--" gives
    // nothing. A name of one letter would not be found.
    static const QRegularExpression option(QStringLiteral("--([a-z][a-z-]*[a-z])"));
    auto it = option.globalMatch(text);
    while (it.hasNext())
        names.insert(it.next().captured(1));
    return names;
}

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs classify() once for each row added here, so a new case needs a row and no code.
    // The column names and types must match the QFETCH lines.
    void classify_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("action");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("error"); // a part of the usage error line

        using A = TCommandLine::TAction;
        // The action travels as an int, which QCOMPARE can print when a row fails.
        const int window = int(A::Window), open = int(A::Open), convert = int(A::Convert),
                  command = int(A::Command), usage = int(A::UsageError);
        QTest::newRow("nothing") << QStringList{} << window << QStringList{} << "";
        // A lone .qfx name could be an output without inputs, so it opens the window with the name
        // filled in. The capitals show that letter case does not count in the extension.
        QTest::newRow("one qfx for the file box") << QStringList{"old.QFX"} << window << QStringList{"old.QFX"} << "";
        QTest::newRow("conversion") << QStringList{"a.qif", "b.ofx", "out.qfx"} << convert
                                    << QStringList{"a.qif", "b.ofx", "out.qfx"} << "";
        // "2023" is taken as the value of --year and "-v" takes none, so just the two file names
        // remain.
        QTest::newRow("options, = and space forms")
            << QStringList{"--currency=eur", "--year", "2023", "-v", "a.qif", "out.qfx"} << convert
            << QStringList{"a.qif", "out.qfx"} << "";
        // The marker itself is not kept among the files, and "-odd.qif" after it is no longer read
        // as an option.
        QTest::newRow("-- ends the options") << QStringList{"--", "-odd.qif", "out.qfx"} << convert
                                             << QStringList{"-odd.qif", "out.qfx"} << "";
        QTest::newRow("lone dash is a file") << QStringList{"-", "out.qfx"} << convert << QStringList{"-", "out.qfx"} << "";
        QTest::newRow("open keeps every file") << QStringList{"--open", "a.qif", "b.qfx"} << open
                                               << QStringList{"a.qif", "b.qfx"} << "";
        // The file stays in the list although the command does not convert it.
        QTest::newRow("help wins over files") << QStringList{"-h", "a.qif"} << command << QStringList{"a.qif"} << "";
        QTest::newRow("version") << QStringList{"--version"} << command << QStringList{} << "";
        // "my.txt" and "chase" are the values of the options before them, so the file list is
        // empty.
        QTest::newRow("find-bank with its directory")
            << QStringList{"--fidir", "my.txt", "--find-bank", "chase"} << command << QStringList{} << "";
        QTest::newRow("output not qfx") << QStringList{"a.qif", "out.ofx"} << usage << QStringList{}
                                        << "expected INPUT... OUTPUT.qfx";
        // The outcome depends on the disk: the row counts on there being no a.qif in the folder
        // the test runs in. An existing file opens the window, as the next row shows.
        QTest::newRow("input alone, no such file") << QStringList{"a.qif"} << usage << QStringList{} << "--open FILE";
        // A desktop's "Open with" names the statement alone: the window opens with it.
        const QString statement = QStringLiteral(FENWRAY_TEST_DATA "/app/bank-and-card-with-split.qif");
        QTest::newRow("statement alone") << QStringList{statement} << open << QStringList{statement} << "";
        // A setting before the same existing file makes it a request for a conversion, which then
        // has no output name.
        QTest::newRow("statement alone with a setting") << QStringList{"--currency=EUR", statement} << usage
                                                        << QStringList{} << "expected INPUT";
        QTest::newRow("settings without files") << QStringList{"--currency", "EUR"} << usage << QStringList{}
                                                << "expected INPUT";
        QTest::newRow("unknown option") << QStringList{"--bogus", "a.qif", "out.qfx"} << usage << QStringList{}
                                        << "unknown option '--bogus'";
        // The message repeats the argument as it was typed, with its single dash.
        QTest::newRow("unknown letter") << QStringList{"-x", "a.qif", "out.qfx"} << usage << QStringList{}
                                        << "unknown option '-x'";
        // Nothing follows the option, so this fails before any file is looked for.
        QTest::newRow("value missing at the end") << QStringList{"--currency"} << usage << QStringList{}
                                                  << "'--currency' needs a value";
        QTest::newRow("flag given a value") << QStringList{"--verbose=yes", "a.qif", "out.qfx"} << usage
                                            << QStringList{} << "'--verbose' takes no value";
        // Values are checked while parsing: the files are in order here, yet the bad code turns
        // the whole request into a usage error.
        QTest::newRow("currency not listed") << QStringList{"--currency", "EURO", "a.qif", "out.qfx"} << usage
                                             << QStringList{} << "--currency: 'EURO' is not a currency code";
        // The expected text stops at the first encoding, so the list in the message can grow
        // without a change here.
        QTest::newRow("encoding not listed") << QStringList{"--encoding=Klingon", "a.qif", "out.qfx"} << usage
                                             << QStringList{} << "--encoding: 'Klingon' is neither an output encoding (Western";
        // This name is accepted as the encoding of the input, the other kind the message above
        // speaks of.
        QTest::newRow("input encoding") << QStringList{"--encoding=windows-1252", "a.csv", "out.qfx"} << convert
                                        << QStringList{"a.csv", "out.qfx"} << "";
        // The order needs its slashes; "d/m/y" is accepted further down.
        QTest::newRow("date order not listed") << QStringList{"--date-order=DMY", "a.qif", "out.qfx"} << usage
                                               << QStringList{} << "--date-order: 'DMY'";
        // The whole value must be a number: "24x" is not read as 24.
        QTest::newRow("year not a number") << QStringList{"--year=24x", "a.qif", "out.qfx"} << usage
                                           << QStringList{} << "--year: '24x' is not a year";
        // The value is given but blank, which is told apart from a value missing at the end.
        QTest::newRow("blank account number") << QStringList{"--account-number=", "a.qif", "out.qfx"} << usage
                                              << QStringList{} << "--account-number: needs a value";
    }

    void classify()
    {
        QFETCH(QStringList, args);
        QFETCH(int, action);
        QFETCH(QStringList, files);
        QFETCH(QString, error);
        const TCommandLine c = ParseCommandLine(args);
        QCOMPARE(int(c.Action), action);
        // A usage error is held to a part of its text and to being a single line. Its file list is
        // not compared, so the error rows leave that column empty.
        if (action == int(TCommandLine::TAction::UsageError)) {
            QVERIFY2(c.Error.contains(error), qPrintable(c.Error));
            QVERIFY(!c.Error.contains(QLatin1Char('\n')));
        } else {
            QCOMPARE(c.Files, files);
        }
    }

    // The files of a request split once: a profile first only when the
    // profiles folder has it, the output only after at least one input.
    void requestSplitsItsFiles_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QString>("output");
        QTest::newRow("inputs and output") << QStringList{"a.qif", "b.ofx", "out.qfx"} << ""
                                           << QStringList{"a.qif", "b.ofx"} << "out.qfx";
        // "P" is the one profile the test creates below; "Q" in the next row has no such file and
        // becomes an input.
        QTest::newRow("profile first") << QStringList{"P", "a.qif", "out.qfx"} << "P" << QStringList{"a.qif"}
                                       << "out.qfx";
        QTest::newRow("not a profile") << QStringList{"Q", "a.qif", "out.qfx"} << "" << QStringList{"Q", "a.qif"}
                                       << "out.qfx";
        // With the profile taken off, one name is left, and it counts as an input because no input
        // stands before it.
        QTest::newRow("profile and output only") << QStringList{"P", "out.qfx"} << "P" << QStringList{"out.qfx"}
                                                 << "";
        QTest::newRow("options between files") << QStringList{"a.qif", "--year=2020", "out.qfx"} << ""
                                               << QStringList{"a.qif"} << "out.qfx";
        // With --open the name "P" stays a file, although the profiles folder has a profile of
        // that name.
        QTest::newRow("open takes every file") << QStringList{"--open", "P", "a.qif", "b.qfx"} << ""
                                               << QStringList{"P", "a.qif", "b.qfx"} << "";
        QTest::newRow("window with a file") << QStringList{"b.qfx"} << "" << QStringList{"b.qfx"} << "";
    }
    void requestSplitsItsFiles()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, profile);
        QFETCH(QStringList, inputs);
        QFETCH(QString, output);
        QTemporaryDir dir;
        // An empty file is enough, since the parser tells a profile by its presence in the folder.
        QFile map(dir.filePath(QStringLiteral("P.csvmap")));
        QVERIFY(map.open(QIODevice::WriteOnly));
        map.close();
        const TCommandLine c = ParseCommandLine(args, dir.path() + QLatin1Char('/'));
        QCOMPARE(c.Profile, profile);
        QCOMPARE(c.Inputs, inputs);
        QCOMPARE(c.Output, output);
    }

    void optionsChangeOnlyWhatTheyName()
    {
        // Values come both after "=" and as the next argument, some in small letters, so one call
        // covers both forms and the change of case.
        const TCommandLine c = ParseCommandLine(
            {"--account-type", "savings", "--account-number=998877", "--currency", "cad", "--intu-bid=1234",
             "--bank-id", "021000021", "--branch-id=77", "--encoding=unicode", "--date-order", "d/m/y", "--year=2019",
             "--deterministic-reference", "--no-payee-memo-duplicate", "--standard-investments", "a.qif", "out.qfx"});
        QCOMPARE(int(c.Action), int(TCommandLine::TAction::Convert));
        TRunSettings run;
        // No option names the payee mapping, so it shows that ApplyTo leaves other settings alone.
        run.Main.PayeeMapping = {QStringLiteral("A=B")};
        c.ApplyTo(run);
        const TOutputSettings &o = run.Main.Output;
        // Type, currency and date order come back in capitals. Numbers stay text, which keeps the
        // leading zero of "021000021".
        QCOMPARE(o.AccountType, QStringLiteral("SAVINGS"));
        QCOMPARE(o.AccountNumber, QStringLiteral("998877"));
        QCOMPARE(o.Currency, QStringLiteral("CAD"));
        QCOMPARE(o.IntuBid, QStringLiteral("1234"));
        QCOMPARE(o.BankID, QStringLiteral("021000021"));
        QCOMPARE(o.BranchID, QStringLiteral("77"));
        QCOMPARE(o.Encoding, TOutputEncoding::Unicode);
        QCOMPARE(run.DateOrder, QStringLiteral("D/M/Y"));
        QCOMPARE(run.Year, 2019);
        QVERIFY(o.DeterministicReference);
        QVERIFY(!o.PayeeMemoDuplicate);
        QVERIFY(o.StandardInvestments);
        QCOMPARE(run.Main.PayeeMapping, QStringList{QStringLiteral("A=B")});

        // Without options the stored settings stand as they are.
        TRunSettings plain;
        // A value set beforehand proves that ApplyTo skips an option not given; a default alone
        // could not show that.
        plain.Main.Output.Currency = QStringLiteral("JPY");
        ParseCommandLine({"a.qif", "out.qfx"}).ApplyTo(plain);
        QCOMPARE(plain.Main.Output.Currency, QStringLiteral("JPY"));
        QVERIFY(!plain.Main.Output.StandardInvestments);
        // An empty order and the year 0 are what a run holds when neither option was given.
        QVERIFY(plain.DateOrder.isEmpty());
        QCOMPARE(plain.Year, 0);
    }

    void targetTakenByName()
    {
        const QStringList targets = TOutputSettings::Targets();
        // With a single target the last would also be the first, and the comparison could pass on
        // a default value.
        QVERIFY(targets.size() > 1);
        // The name is given in small letters and must come back in the spelling of the list.
        const TCommandLine c = ParseCommandLine({QStringLiteral("--target=") + targets.last().toLower(), "a", "o.qfx"});
        TRunSettings run;
        c.ApplyTo(run);
        QCOMPARE(run.Main.Output.Target, targets.last());
    }

    // The manual page lists what --help lists; a new option needs both.
    void manualPageKeepsStepWithHelp()
    {
        QFile page(QStringLiteral(FENWRAY_TEST_DATA "/../../doc/fenwray.1"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        QString roff = QString::fromUtf8(page.readAll());
        // Manual pages write "\fB\-\-year\fR" for "--year". Without taking out the font marks and
        // the escaped dashes, the pattern in OptionNames would find no option there.
        roff.remove(QRegularExpression(QStringLiteral("\\\\f[BIRP]"))).replace(QStringLiteral("\\-"), QStringLiteral("-"));
        const QString help = HelpText(QStringLiteral("/home/u/.config/Brinmoor/Fenwray.ini"));
        QSet<QString> table;
        for (const TOptionRow &row : CommandLineOptions())
            table.insert(row.Name);
        // Equality works both ways: an option missing from a text fails, and so does a name in it
        // that the table lacks. Neither text can therefore mention another program's long option.
        QCOMPARE(OptionNames(help), table);
        QCOMPARE(OptionNames(roff), table);
        for (const QString &part : {QStringLiteral("Exit status"), QStringLiteral("Fenwray.ini"),
                                    QStringLiteral("Example"), QStringLiteral("Usage: fenwray")})
            QVERIFY2(help.contains(part), qPrintable(part));
    }
};

// This main creates no GUI application, so the parser has to work without one.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_CommandLine.moc"
