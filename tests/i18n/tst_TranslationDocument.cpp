/*
 * Checks how a language file becomes rows for editing and how those rows go back to disk. The load
 * cases hand Load a base and a target as lists of lines and compare the resulting rows in a short
 * text form. The save cases pass rows from Load to Save, then either read the file back or make
 * Save fail. Each test builds its own rows and temporary folder, so their order does not matter.
 */
#include "i18n/LanguageFile.h"
#include "i18n/TranslationDocument.h"

#include <QtTest>

namespace {

// "name|original|text" for a key row, "#line" for a header row.
QStringList Describe(const QList<TTranslationRow> &rows)
{
    QStringList list;
    for (const TTranslationRow &r : rows) {
        if (r.IsHeader)
            list << QLatin1Char('#') + r.Name;
        else
            list << r.Name + QLatin1Char('|') + r.Original + QLatin1Char('|') + r.Text;
    }
    return list;
}

// Uses the same splitter that saveRoundTrip applies to the saved bytes, so typed input and file
// input are cut into lines alike.
QStringList Lines(const char *text)
{
    return TLanguageFile::SplitLines(QByteArray(text));
}

} // namespace

class tst_TranslationDocument : public QObject
{
    Q_OBJECT

private slots:
    void load_data();
    void load();
    void saveRoundTrip();
    void saveFailures();
};

void tst_TranslationDocument::load_data()
{
    QTest::addColumn<QStringList>("base");
    QTest::addColumn<QStringList>("target");
    QTest::addColumn<QStringList>("rows");

    // The spaces around = in the 10015 line belong to neither key nor text, so the key still
    // matches a target line written as 10015=Buchungen.
    const QStringList english = Lines("[credits]\n1=Brinmoor\n[TfmMain]\n10003=Browse\n10015 = Transactions\n");
    QTest::newRow("a new language starts as a copy of its base")
        << english << QStringList()
        << QStringList{"#[credits]", "1|Brinmoor|Brinmoor", "#[TfmMain]", "10003|Browse|Browse",
                       "10015|Transactions|Transactions"};
    QTest::newRow("an existing translation beside its base")
        << english << Lines("[credits]\n1=Jan\n[TfmMain]\n10003=Durchsuchen\n10015=Buchungen\n")
        << QStringList{"#[credits]", "1|Brinmoor|Jan", "#[TfmMain]", "10003|Browse|Durchsuchen",
                       "10015|Transactions|Buchungen"};
    // The [credits] section is in the base only, and neither its header nor its key gets a row.
    // 10999 is in the target only, so its own text fills the original column too.
    QTest::newRow("keys the target lacks are not made up; its extra keys show their own text")
        << english << Lines("[TfmMain]\n10003=Durchsuchen\n10999=Extra\n")
        << QStringList{"#[TfmMain]", "10003|Browse|Durchsuchen", "10999|Extra|Extra"};
    QTest::newRow("lines without = and blank lines")
        << english << Lines("; notes\n\n[TfmMain]\n10003=Durchsuchen\njust words\n")
        << QStringList{"#; notes", "#[TfmMain]", "10003|Browse|Durchsuchen", "#just words"};
    // Key 1 under [TfmMain] must not borrow Brinmoor from key 1 under [credits]. The rows follow
    // the order of the target, not that of the base.
    QTest::newRow("keys match within their section")
        << english << Lines("[TfmMain]\n1=not the credits\n[credits]\n1=Jan\n")
        << QStringList{"#[TfmMain]", "1|not the credits|not the credits", "#[credits]", "1|Brinmoor|Jan"};
    QTest::newRow("no base") << QStringList() << Lines("[TfmMain]\n10003=Parcourir\n")
                             << QStringList{"#[TfmMain]", "10003|Parcourir|Parcourir"};
}

void tst_TranslationDocument::load()
{
    QFETCH(QStringList, base);
    QFETCH(QStringList, target);
    QFETCH(QStringList, rows);
    QCOMPARE(Describe(TTranslationDocument::Load(base, target)), rows);
}

void tst_TranslationDocument::saveRoundTrip()
{
    const QStringList base = Lines("[TfmMain]\n10003=Browse\n10015=Transactions\n");
    QList<TTranslationRow> rows = TTranslationDocument::Load(base, Lines("; by hand\n[TfmMain]\n10003=Obzor\n"));
    // Row 0 is the note, row 1 the section header and row 2 the key 10003.
    rows[2].Text = QString::fromUtf8("Обзор = просмотр");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ru.lng"));
    QString error;
    QVERIFY2(TTranslationDocument::Save(rows, file, &error), qPrintable(error));

    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The file starts with the UTF-8 byte order mark. 10015 is not in it, because the target
    // lacked that key and Load made no row for it.
    QCOMPARE(bytes, QByteArray("\xEF\xBB\xBF; by hand\n[TfmMain]\n10003=") + QString::fromUtf8("Обзор = просмотр\n").toUtf8());
    // What the translator reads back is what the grid held.
    const TLanguageFile parsed = TLanguageFile::Parse(bytes);
    // Entry must cut at the first = only, or the text would lose its second half. If the section
    // came back empty, value(0) would give an empty string and the comparison would fail without a
    // crash.
    QCOMPARE(TLanguageFile::Entry(parsed.Lines(QStringLiteral("TfmMain")).value(0)).Value,
             QString::fromUtf8("Обзор = просмотр"));
    QCOMPARE(TTranslationDocument::Load(base, TLanguageFile::SplitLines(bytes)), rows);
}

void tst_TranslationDocument::saveFailures()
{
    QTemporaryDir dir;
    QString error;
    // No rows: nothing is written, and it does not count as saved.
    const QString empty = dir.filePath(QStringLiteral("empty.lng"));
    QVERIFY(!TTranslationDocument::Save({}, empty, &error));
    QVERIFY(!QFileInfo::exists(empty));

    // A folder that is a file fails even for root (the tests run as root,
    // where a read-only folder is no obstacle), and reports why.
    const QString notAFolder = dir.filePath(QStringLiteral("plain"));
    QFile plain(notAFolder);
    QVERIFY(plain.open(QIODevice::WriteOnly) && plain.write("old") == 3);
    // Closing flushes the three bytes to disk before Save runs and the content is checked again.
    plain.close();
    const QList<TTranslationRow> rows = TTranslationDocument::Load(Lines("[TfmMain]\n1=a\n"), {});
    QVERIFY(!TTranslationDocument::Save(rows, notAFolder + QStringLiteral("/de.lng"), &error));
    QVERIFY(!error.isEmpty());
    QFile check(notAFolder);
    QVERIFY(check.open(QIODevice::ReadOnly));
    QCOMPARE(check.readAll(), QByteArray("old"));
}

QTEST_GUILESS_MAIN(tst_TranslationDocument)
#include "tst_TranslationDocument.moc"
