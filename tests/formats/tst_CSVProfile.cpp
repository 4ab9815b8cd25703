// Mapping profiles: a hand-edited profile saved again keeps its comments,
// blank lines and unknown keys; lists and versions as the format says.
#include "formats/CSVMapping.h"
#include "formats/CSVProfile.h"

#include <QTemporaryDir>
#include <QTest>

// Checks the profile format from text to mapping and back. The first test reads a hand-written
// profile, changes the mapping, writes it into the same profile object, saves, loads and compares;
// that object carries the comments and unknown keys, which the mapping does not hold. The table
// tests cover how list values split and join, and which version lines are accepted.
class TestCSVProfile : public QObject
{
    Q_OBJECT

private slots:
    void handEditSurvivesSave()
    {
        const QString text = QStringLiteral(
            "\xEF\xBB\xBF# My bank, edited by hand\n"
            "[Profile]\n"
            "Version = 1\n"
            "name = Checking\n"
            "\n"
            "; the export has a totals line\n"
            "[file]\n"
            "   Separator=;\n"
            "colour = green\n"
            "[columns]\n"
            "date = Buchungstag\n");
        // The three escapes in the literal are three characters; toLatin1 turns each into one
        // byte, so fromUtf8 meets a real UTF-8 byte-order mark.
        TCSVProfile profile = TCSVProfile::FromText(QString::fromUtf8(text.toLatin1()));
        TCSVMapping mapping = TCSVMapping::FromProfile(profile);
        // The file writes the key indented, with a capital and without blanks around the equals
        // sign, and it is still found.
        QCOMPARE(mapping.Separator, QStringLiteral(";"));
        QCOMPARE(mapping.Date, QStringLiteral("Buchungstag"));
        QCOMPARE(mapping.Name, QStringLiteral("Checking"));
        // Three kinds of change: a key new to its section, a new value for an existing key, and a
        // key whose section the text does not have.
        mapping.DateOrder = QStringLiteral("d/m/y");
        mapping.Separator = QStringLiteral("tab");
        mapping.SkipIf = {QStringLiteral("Status = Pending")};
        mapping.WriteTo(profile);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bank.csvmap"));
        QVERIFY(profile.Save(path));
        // Loaded into a fresh object, so the checks below see what reached the disk and not what
        // was still in memory.
        TCSVProfile again;
        QVERIFY(TCSVProfile::Load(path, again));
        const QString saved = again.ToText();
        // The changed line keeps its indent and its capital letter; just the value and the blanks
        // around the equals sign differ.
        for (const char *kept : {"# My bank, edited by hand", "; the export has a totals line", "colour = green",
                                 "   Separator = tab", "Version = 1"})
            QVERIFY2(saved.contains(QLatin1String(kept)), kept);
        // Asked for as FILE though the text says [file]: section names match without regard to
        // case.
        QCOMPARE(again.Value(QStringLiteral("FILE"), QStringLiteral("colour")), QStringLiteral("green"));
        const TCSVMapping read = TCSVMapping::FromProfile(again);
        QCOMPARE(read.DateOrder, QStringLiteral("d/m/y"));
        QCOMPARE(read.SkipIf, QStringList{QStringLiteral("Status = Pending")});
        // The new key went into its section, not to the end of the file.
        QVERIFY(saved.indexOf(QLatin1String("date-order")) > saved.indexOf(QLatin1String("[columns]")));
        QVERIFY(saved.indexOf(QLatin1String("skip-if")) > saved.indexOf(QLatin1String("[rows]")));
        // Saving what was read changes nothing.
        TCSVMapping::FromProfile(again).WriteTo(again);
        // A second write of unchanged values must not add keys or reformat lines, or a profile
        // would drift with each save.
        QCOMPARE(again.ToText(), saved);
    }

    void lists_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("items");
        // Blanks around an item are dropped, so " DR " gives "DR".
        QTest::newRow("plain") << "D, DR ,Debit" << QStringList{"D", "DR", "Debit"};
        QTest::newRow("quoted comma") << "\"Debit, card\", DR" << QStringList{"Debit, card", "DR"};
        // Quotes are the way to name an empty cell: "" gives one empty item, while an empty value,
        // as in the last row, gives no items.
        QTest::newRow("empty cell") << "\"\", -" << QStringList{"", "-"};
        QTest::newRow("doubled quote") << "\"say \"\"hi\"\"\"" << QStringList{"say \"hi\""};
        QTest::newRow("nothing") << "" << QStringList{};
    }

    void lists()
    {
        QFETCH(QString, value);
        QFETCH(QStringList, items);
        QCOMPARE(TCSVProfile::SplitList(value), items);
        // The round trip compares items, not text, since the list no longer knows the blanks or
        // quotes it was written with.
        QCOMPARE(TCSVProfile::SplitList(TCSVProfile::JoinList(items)), items);
    }

    void versions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("problem");
        QTest::newRow("current") << "[profile]\nversion = 1\n" << "";
        QTest::newRow("newer") << "[profile]\nversion = 2\n" << "profile version 2 is newer than this program's 1";
        // A missing version is refused like a newer one, even when the other sections are well
        // formed.
        QTest::newRow("missing") << "[file]\nseparator = ;\n" << "the profile has no version (version = 1 under [profile])";
    }

    void versions()
    {
        QFETCH(QString, text);
        QFETCH(QString, problem);
        // An empty problem means the profile is accepted, so one comparison serves good and bad
        // texts.
        QCOMPARE(TCSVProfile::FromText(text).Problem(), problem);
    }
};

QTEST_GUILESS_MAIN(TestCSVProfile)
#include "tst_CSVProfile.moc"
