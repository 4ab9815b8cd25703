/*
 * Checks the table of original and translated texts: how Load merges a base with a target, and how
 * Save writes the rows to a file. Unlike a plain reading of the target, the merge also adds what
 * only the base has, and the load cases pin down where those rows go. The save cases compare the
 * written file with the rows in several ways, and check that a failed Save reports an error and
 * leaves the disk as it was. Rows are compared as text through Show, which includes the section of
 * each entry.
 */
#include "i18n/LanguageFile.h"
#include "i18n/TranslationTable.h"

#include <QtTest>

#include <unistd.h>

namespace {

// One row as text: "H|line" for a header, "section|key|original|text" for an entry.
QString Show(const TTranslationRow &row)
{
    if (row.Header)
        return QStringLiteral("H|") + row.Name;
    return QStringList{row.Section, row.Name, row.Original, row.Text}.join(QLatin1Char('|'));
}

QStringList Show(const QList<TTranslationRow> &rows)
{
    QStringList shown;
    for (const TTranslationRow &row : rows)
        shown << Show(row);
    return shown;
}

// A plain split that keeps blank lines and spaces at the line ends, so the cases can show what
// Load itself does with them.
QStringList Split(const char *text)
{
    return QString::fromUtf8(text).split(QLatin1Char('\n'));
}

} // namespace

class tst_TranslationTable : public QObject
{
    Q_OBJECT

private slots:
    void load_data();
    void load();
    void saveRoundTrip();
    void saveFailsWithoutRows();
    void saveIntoUnwritableFolder();
};

void tst_TranslationTable::load_data()
{
    QTest::addColumn<QStringList>("base");
    QTest::addColumn<QStringList>("target");
    QTest::addColumn<QStringList>("rows");

    // The 10029 line has spaces around both key and text; the expected row has neither.
    const QStringList english = Split("[credits]\n1=Brinmoor\n[TfmMain]\n10003=Browse\n10029 = File \n[TfmSelfTranslate]\n32007=Load");

    QTest::newRow("base only: a copy of the base, both columns English")
        << english << QStringList()
        << QStringList{"H|[credits]", "credits|1|Brinmoor|Brinmoor", "H|[TfmMain]", "TfmMain|10003|Browse|Browse",
                       "TfmMain|10029|File|File", "H|[TfmSelfTranslate]", "TfmSelfTranslate|32007|Load|Load"};
    QTest::newRow("base and target: the base's text beside the translation")
        << english
        << Split("[credits]\n1=Jana\n[TfmMain]\n10003=Durchsuchen\n10029=Datei\n[TfmSelfTranslate]\n32007=Laden")
        << QStringList{"H|[credits]", "credits|1|Brinmoor|Jana", "H|[TfmMain]", "TfmMain|10003|Browse|Durchsuchen",
                       "TfmMain|10029|File|Datei", "H|[TfmSelfTranslate]", "TfmSelfTranslate|32007|Load|Laden"};
    // Splitting two line breaks gives three empty strings. The target list is therefore not empty,
    // yet it has to count as a target without content.
    QTest::newRow("a target without lines starts from the base")
        << Split("[TfmMain]\n10003=Browse") << Split("\n\n")
        << QStringList{"H|[TfmMain]", "TfmMain|10003|Browse|Browse"};
    // The header row keeps the space after [TfmMain], but the section name in the row below it
    // does not. A line with an opening bracket and no closing one is kept as a header row too.
    QTest::newRow("lines without '=' are read-only rows as they stand; blank lines go")
        << Split("[TfmMain]\n10003=Browse")
        << Split("; made by hand\n[TfmMain] \n\n10003=Durchsuchen\na note\n[broken")
        << QStringList{"H|; made by hand", "H|[TfmMain] ", "TfmMain|10003|Browse|Durchsuchen", "H|a note", "H|[broken"};
    // The target has only 10029, so its row comes first. 10003 and 10030 follow in base order,
    // ahead of the next header, with the base text in both columns.
    QTest::newRow("keys missing in the target come at the end of their section, untranslated")
        << Split("[TfmMain]\n10003=Browse\n10029=File\n10030=Load...\n[TfmSelfUpdate]\n12001=Update")
        << Split("[TfmMain]\n10029=Datei\n[TfmSelfUpdate]\n12001=Aktualisieren")
        << QStringList{"H|[TfmMain]", "TfmMain|10029|File|Datei", "TfmMain|10003|Browse|Browse",
                       "TfmMain|10030|Load...|Load...", "H|[TfmSelfUpdate]", "TfmSelfUpdate|12001|Update|Aktualisieren"};
    QTest::newRow("a section missing in the target is added with its header")
        << Split("[TfmMain]\n10003=Browse\n[TfmSelfTranslate]\n32007=Load") << Split("[TfmMain]\n10003=Durchsuchen")
        << QStringList{"H|[TfmMain]", "TfmMain|10003|Browse|Durchsuchen", "H|[TfmSelfTranslate]",
                       "TfmSelfTranslate|32007|Load|Load"};
    QTest::newRow("extra keys in the target stay and show their own text")
        << Split("[TfmMain]\n10003=Browse") << Split("[TfmMain]\n10003=Durchsuchen\n10999=Alt")
        << QStringList{"H|[TfmMain]", "TfmMain|10003|Browse|Durchsuchen", "TfmMain|10999|Alt|Alt"};
    // The section name in the rows is spelled as in the target: CREDITS, not credits. Both
    // sections have a key 1, so a lookup by key alone would mix up Browse and Brinmoor.
    QTest::newRow("sections match without regard to case; a key is looked up in its own section")
        << Split("[credits]\n1=Brinmoor\n[tfmmain]\n1=Browse") << Split("[TfmMain]\n1=Durchsuchen\n[CREDITS]\n1=Jana")
        << QStringList{"H|[TfmMain]", "TfmMain|1|Browse|Durchsuchen", "H|[CREDITS]", "CREDITS|1|Brinmoor|Jana"};
    // The default section has no header line, so its row has to stand before the first header.
    // Anywhere later, the saved line would be read as part of another section.
    QTest::newRow("lines before the first header: the default section, kept first")
        << Split("1=One\n[TfmMain]\n10003=Browse") << Split("[TfmMain]\n10003=Durchsuchen")
        << QStringList{"---default---|1|One|One", "H|[TfmMain]", "TfmMain|10003|Browse|Durchsuchen"};
    // The line is cut at its first = and the outer spaces go: "10063 = x = y " gives key 10063 and
    // text "x = y".
    QTest::newRow("the text runs to the end of the line and may hold '='")
        << Split("[TfmMain]\n10063=a=b") << Split("[TfmMain]\n10063 = x = y ")
        << QStringList{"H|[TfmMain]", "TfmMain|10063|a=b|x = y"};
}

void tst_TranslationTable::load()
{
    QFETCH(QStringList, base);
    QFETCH(QStringList, target);
    QFETCH(QStringList, rows);
    QCOMPARE(Show(TTranslationTable::Load(base, target)), rows);
}

// What the grid holds is what the file says, and the translator reads back
// the same texts.
void tst_TranslationTable::saveRoundTrip()
{
    QTemporaryDir dir;
    // The target lacks [TfmSelfTranslate], so the rows to be saved include a header and an entry
    // that came from the base.
    QList<TTranslationRow> rows = TTranslationTable::Load(
        Split("[TfmMain]\n10003=Browse\n10029=File\n[TfmSelfTranslate]\n32007=Load"),
        Split("; by Jana\n[TfmMain]\n10003=Durchsuchen\n10029=Datei"));
    // Rows 0 and 1 are the note and the section header, so this is key 10003. The new text has a
    // letter outside ASCII and an = of its own.
    rows[2].Text = QStringLiteral("Öffnen = Suchen");
    const QString fileName = dir.filePath(QStringLiteral("de.lng"));
    QVERIFY(QFile::exists(dir.path()));
    {
        // Save has to replace an existing file here, not just create one. The block closes the old
        // file, and so flushes it, before Save runs.
        QFile old(fileName);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old text that is longer than the new file will be, and then some more of it to be sure");
    }
    QString error;
    QVERIFY2(TTranslationTable::Save(fileName, rows, &error), qPrintable(error));

    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    // mid(3) skips the three bytes of the byte order mark. The untranslated 32007 is written with
    // its base text.
    QCOMPARE(QString::fromUtf8(bytes.mid(3)),
             QStringLiteral("; by Jana\n[TfmMain]\n10003=Öffnen = Suchen\n10029=Datei\n"
                            "[TfmSelfTranslate]\n32007=Load\n"));
    // Splitting the written bytes must give the same list that Lines builds from the rows, so the
    // mark at the start may not stick to the first line.
    QCOMPARE(TLanguageFile::SplitLines(bytes), TTranslationTable::Lines(rows));
    const TLanguageFile parsed = TLanguageFile::Parse(bytes);
    QCOMPARE(TLanguageFile::Entry(parsed.Lines(QStringLiteral("TfmMain")).at(0)).Value,
             QStringLiteral("Öffnen = Suchen"));
    // Loading the saved file again gives the rows that were saved.
    QCOMPARE(Show(TTranslationTable::Load(Split("[TfmMain]\n10003=Browse\n10029=File\n[TfmSelfTranslate]\n32007=Load"),
                                          TLanguageFile::SplitLines(bytes))),
             Show(rows));
    // Nothing of the temporary file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("de.lng")});
}

void tst_TranslationTable::saveFailsWithoutRows()
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("de.lng"));
    QString error;
    // With no rows Save has to refuse and say why, without leaving an empty file behind.
    QVERIFY(!TTranslationTable::Save(fileName, {}, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(fileName));
}

// An existing file in a folder that cannot be written stays as it was.
void tst_TranslationTable::saveIntoUnwritableFolder()
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("de.lng"));
    {
        QFile old(fileName);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("10003=Alt\n");
    }
    // Without write permission on the folder no file can be created or renamed in it, although the
    // file itself could still be opened for writing.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    // The superuser writes anywhere; a folder that is a file stops even him.
    const bool root = geteuid() == 0;
    // For root the path runs through de.lng as if it were a folder, which fails whatever the
    // permissions are. In both cases the old file is the one that must survive.
    const QString target = root ? fileName + QStringLiteral("/de.lng") : fileName;
    QString error;
    const QList<TTranslationRow> rows = TTranslationTable::Load(Split("[TfmMain]\n10003=Browse"), {});
    QVERIFY(!TTranslationTable::Save(target, rows, &error));
    QVERIFY(!error.isEmpty());
    // Write permission has to come back, or QTemporaryDir could not delete the file when the test
    // ends.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile old(fileName);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("10003=Alt\n"));
}

QTEST_GUILESS_MAIN(tst_TranslationTable)
#include "tst_TranslationTable.moc"
