/*
 * Checks that the FITID written for a transaction follows from the transaction itself and not from
 * the circumstances of the run. Small QIF statements are written into a per-test environment,
 * loaded through a conversion workflow with adjusted settings, and built into an output document,
 * from which the IDs are picked in document order. Comparing such lists shows which fields move an
 * ID, which leave it alone, and how repeats within one file are numbered. Further tests follow the
 * choice of ID scheme through stored settings and command-line options, and check that IDs
 * supplied by the source file come out unique.
 */
#include "app/CommandLine.h"
#include "app/ConversionWorkflow.h"
#include "support/Storage.h"
#include "formats/OutputEncoding.h"
#include "model/ParsedTransaction.h"

#include "TestEnvironment.h"

#include <QtTest>

namespace {

// Hands back the path so that the call can stand inside a load call, or a null string when the
// open fails or the write is short. The file is closed on return, before a loader opens it.
QString WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

// Two coffees of one day, a check, a payee with odd case and spacing, a
// memo without payee.
const QByteArray kStatement = "!Type:Bank\n"
                              "D01/05/2024\nT-3.20\nPCorner Cafe\n^\n"
                              "D01/05/2024\nT-3.20\nPCorner Cafe\n^\n"
                              "D01/06/2024\nT-50.00\nN1001\nPCity  water\n^\n"
                              "D01/07/2024\nT1200.00\nPSalary & Co\nMJanuary\n^\n"
                              "D01/08/2024\nT-9.99\nMCard fee\n^\n";

// Takes the rest of the line after the seven characters of the tag, so it relies on the tag
// starting the line and on no closing tag following the value.
QStringList FitIds(const QStringList &lines)
{
    QStringList ids;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("<FITID>")))
            ids << line.mid(7);
    }
    return ids;
}

} // namespace

class TestTransactionIds : public QObject
{
    Q_OBJECT

private:
    std::optional<TTestEnvironment> FEnv;

    // Each call uses a new workflow and overwrites the same in.qif, so no loaded statement carries
    // over between calls. setUp runs before the load, which lets a setting act on reading as well
    // as on building. A failed load gives an empty list, so callers check the size before they
    // trust that two lists are equal.
    QStringList IdsOf(const QByteArray &file, const std::function<void(TConversionWorkflow &)> &setUp = {})
    {
        TConversionWorkflow w;
        if (setUp)
            setUp(w);
        const TLoadResult r = w.LoadStatementFile(WriteFile(FEnv->Path(QStringLiteral("in.qif")), file));
        if (!r.Ok())
            return {};
        return FitIds(w.BuildDocument());
    }

private slots:
    void init() { FEnv.emplace(); }
    void cleanup() { FEnv.reset(); }

    // What changes between runs and machines leaves the IDs alone.
    void idsStayUnderEveryRunCondition()
    {
        const QStringList base = IdsOf(kStatement);
        QCOMPARE(base.size(), 5);
        // Five distinct values also prove that the two identical coffees were told apart.
        QCOMPARE(QSet<QString>(base.begin(), base.end()).size(), 5);
        for (const QString &id : base)
            QVERIFY2(QRegularExpression(QStringLiteral("^F[0-9A-F]{16}(\\.\\d+)?$")).match(id).hasMatch(), qPrintable(id));
        // The second coffee is the first one's repeat.
        QCOMPARE(base.at(1), base.at(0) + QStringLiteral(".1"));

        // Offsets from UTC in seconds: -18000, 3600 and 45900, the last being 12 h 45 min.
        // Together with two days, two mappings and both duplicate settings this makes 3 * 2 * 2 *
        // 2 = 24 conversions for each encoding.
        const int offsets[] = {-5 * 3600, 3600, 12 * 3600 + 45 * 60};
        const QDate days[] = {QDate(2025, 1, 20), QDate(2025, 7, 20)};
        // The second mapping renames payees that occur in the statement. Equal IDs therefore mean
        // that the payee enters the ID as the file gave it, not as the mapping writes it.
        const QStringList mappings[] = {{}, {QStringLiteral("Corner Cafe=Coffee"), QStringLiteral("Salary=Pay")}};
        for (const int offset : offsets) {
            for (const QDate &day : days) {
                FEnv->PinClock(QDateTime(day, QTime(9, 30)), offset);
                for (const QStringList &mapping : mappings) {
                    for (const QString &encoding : TOutputSettings::Encodings()) {
                        for (const bool duplicate : {true, false}) {
                            const QStringList ids = IdsOf(kStatement, [&](TConversionWorkflow &w) {
                                w.Settings().PayeeMapping = mapping;
                                w.Settings().Output.Encoding = *OutputEncodingNamed(encoding);
                                w.Settings().Output.PayeeMemoDuplicate = duplicate;
                            });
                            // The three-string arg() fills %2 to %4 in one step, so a percent sign
                            // in a mapping or name is not taken for a place marker.
                            QVERIFY2(ids == base, qPrintable(QStringLiteral("%1 %2 %3 %4 %5")
                                                                 .arg(offset)
                                                                 .arg(day.toString(Qt::ISODate), mapping.join(u','),
                                                                      encoding)
                                                                 .arg(duplicate)));
                        }
                    }
                }
            }
        }
    }

    void changeOfKeyField_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("accountNumber");
        QTest::addColumn<bool>("same");

        // QByteArray::replace() changes the array in place, so each row below edits a copy and
        // this one stays the common starting point.
        const QByteArray row = "!Type:Bank\nD01/05/2024\nT-3.20\nPCorner Cafe\nMLatte\n^\n";
        QTest::newRow("amount") << row << QByteArray(row).replace("-3.20", "-3.21") << QString() << false;
        QTest::newRow("date") << row << QByteArray(row).replace("01/05", "01/06") << QString() << false;
        // The file is the same on both sides here; only the account number in the output settings
        // differs.
        QTest::newRow("account") << row << row << QStringLiteral("55501234") << false;
        QTest::newRow("payee") << row << QByteArray(row).replace("Corner", "Korner") << QString() << false;
        QTest::newRow("check number") << row << QByteArray(row).replace("PCorner", "N17\nPCorner") << QString() << false;
        QTest::newRow("payee case and spaces") << row << QByteArray(row).replace("Corner Cafe", " CORNER   cafe ")
                                               << QString() << true;
        QTest::newRow("memo beside a payee") << row << QByteArray(row).replace("Latte", "Mocha") << QString() << true;
    }

    void changeOfKeyField()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, accountNumber);
        QFETCH(bool, same);
        const QStringList before = IdsOf(from);
        const QStringList after = IdsOf(to, [&](TConversionWorkflow &w) {
            if (!accountNumber.isEmpty())
                w.Settings().Output.AccountNumber = accountNumber;
        });
        // Without the size checks, two failed loads would give two empty lists and pass the rows
        // that expect equal IDs.
        QCOMPARE(before.size(), 1);
        QCOMPARE(after.size(), 1);
        QCOMPARE(before == after, same);
    }

    // Two downloads that share rows give the shared rows the same IDs,
    // repeats of a day included: repeats count within each file.
    void overlappingDownloadsShareIds()
    {
        const QByteArray head = "!Type:Bank\n";
        const QByteArray early = "D01/03/2024\nT-1.00\nPBakery\n^\n";
        const QByteArray shared = "D01/12/2024\nT-3.20\nPCafe\n^\nD01/12/2024\nT-3.20\nPCafe\n^\n";
        const QByteArray late = "D01/20/2024\nT-8.00\nPCinema\n^\n";
        const QStringList first = IdsOf(head + early + shared);
        const QStringList second = IdsOf(head + shared + late);
        // The first file yields bakery, cafe, cafe repeat, and mid(1) drops the bakery; the second
        // yields cafe, cafe repeat, cinema, and mid(0, 2) drops the cinema. The shared rows sit at
        // different positions, so a row's place in the file must not enter its ID.
        QCOMPARE(first.mid(1), second.mid(0, 2));
    }

    // A fresh install makes stable IDs; settings that asked for the hashed
    // references keep them until the user switches.
    void schemeOfStoredSettings_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("scheme");
        QTest::newRow("fresh") << QByteArray() << QStringList() << "stable";
        QTest::newRow("old hashed") << QByteArray("[main]\ndeterministicreference=1\n") << QStringList() << "legacy";
        QTest::newRow("old unique") << QByteArray("[main]\ndeterministicreference=0\n") << QStringList() << "stable";
        // With both keys stored, fitidscheme decides over the older deterministicreference.
        QTest::newRow("switched") << QByteArray("[main]\ndeterministicreference=1\nfitidscheme=stable\n")
                                  << QStringList() << "stable";
        QTest::newRow("one run legacy") << QByteArray() << QStringList{"--fitid=legacy"} << "legacy";
        QTest::newRow("one run old name") << QByteArray() << QStringList{"--deterministic-reference"} << "legacy";
        QTest::newRow("one run stable") << QByteArray("[main]\nfitidscheme=legacy\n") << QStringList{"--fitid", "STABLE"}
                                        << "stable";
    }

    void schemeOfStoredSettings()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, options);
        QFETCH(QString, scheme);
        TStorage store;
        store.LoadFromBytes(ini);
        TRunSettings run;
        run.Main.Read(store, QStringLiteral("us"));
        const TCommandLine c = ParseCommandLine(options + QStringList{"a.qif", "out.qfx"});
        QCOMPARE(int(c.Action), int(TCommandLine::TAction::Convert));
        // Options are applied after the stored settings are read, so an option for one run
        // overrides what the file says.
        c.ApplyTo(run);
        QCOMPARE(run.Main.Output.FitIdScheme(), scheme);
        // Written back, the choice stays.
        TStorage again;
        // The second store starts empty, so the scheme read from it can only come from what
        // Write() put there or from the defaults.
        again.LoadFromBytes(QByteArray());
        run.Main.Write(again);
        TMainSettings read;
        read.Read(again, QStringLiteral("us"));
        QCOMPARE(read.Output.FitIdScheme(), scheme);
        QCOMPARE(int(ParseCommandLine({"--fitid=old", "a.qif", "out.qfx"}).Action), int(TCommandLine::TAction::UsageError));
        QCOMPARE(int(ParseCommandLine({"--duplicates=maybe", "a.qif", "out.qfx"}).Action),
                 int(TCommandLine::TAction::UsageError));
    }

    // A statement never holds one FITID twice, whoever gave it.
    void repeatedIdsInAStatementAreMadeUnique_data()
    {
        QTest::addColumn<QString>("file");
        const QString corpus = QStringLiteral(FENWRAY_CORPUS_DIR "/");
        QTest::newRow("accents") << corpus + QStringLiteral("jgnash/File_with_Accents.ofx");
        QTest::newRow("listing") << corpus + QStringLiteral("libofx/example-listing1.xml");
    }

    void repeatedIdsInAStatementAreMadeUnique()
    {
        QFETCH(QString, file);
        // QSKIP leaves only the current data row, so the other corpus file is still tried.
        if (!QFileInfo::exists(file))
            QSKIP("shared corpus not present");
        for (const bool legacy : {false, true}) {
            TConversionWorkflow w;
            w.Settings().Output.DeterministicReference = legacy;
            // Read as .ofx whatever the corpus calls it.
            const QString copy = FEnv->Path(QStringLiteral("in.ofx"));
            // QFile::copy() refuses to overwrite, and the second pass of the loop would find the
            // first pass's copy. On the first pass there is nothing to remove, so the result is
            // ignored.
            QFile::remove(copy);
            QVERIFY(QFile::copy(file, copy));
            QVERIFY(w.LoadStatementFile(copy).Ok());
            QStringList source;
            // These are the references as loaded, collected before the document is built, to
            // compare with what is written. The loop further down pairs both lists by index, which
            // holds only because their sizes are compared first.
            for (int i = 0; i < w.TransactionCount(); ++i)
                source << w.Transaction(i)->Reference();
            const QStringList ids = FitIds(w.BuildDocument());
            QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
            // Every ID is its source's, or that with ".n".
            QCOMPARE(ids.size(), source.size());
            int renamed = 0;
            for (int i = 0; i < ids.size(); ++i) {
                if (ids.at(i) != source.at(i)) {
                    QVERIFY2(ids.at(i).startsWith(source.at(i) + QLatin1Char('.')), qPrintable(ids.at(i)));
                    // The grid's row says so (the rows are in file order).
                    QCOMPARE(w.RowDuplicateNote(i),
                             QStringLiteral("its FITID repeats in the statement: written as ") + ids.at(i));
                    ++renamed;
                } else {
                    QVERIFY(w.RowDuplicateNote(i).isEmpty());
                }
            }
            // Guards against an empty success: a corpus file without any repeated ID would pass
            // every check above without testing the renaming.
            QVERIFY(renamed > 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestTransactionIds)
#include "tst_TransactionIds.moc"
