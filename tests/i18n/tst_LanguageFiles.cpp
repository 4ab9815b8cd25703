// The shipped language files, read where they are written: a translator who
// drops a key, a placeholder or the shortcut marker, or saves the file in a
// legacy code page, breaks a window only in that one language, where nobody
// looks before a user does.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTest>
#include <QXmlStreamReader>

namespace {

const QString LanguageDir = QStringLiteral(FENWRAY_LANGUAGE_DIR);

// The languages built into the program, as file names without ".lng".
const QStringList ShippedLanguages = {
    QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("en-ca"), QStringLiteral("es"),
    QStringLiteral("fr"), QStringLiteral("it"), QStringLiteral("pl"),    QStringLiteral("pt"),
    QStringLiteral("ru"), QStringLiteral("uk"),
};

struct Entry
{
    int key = 0;
    QString text;
    int line = 0;
};

struct Section
{
    QString name;
    QList<Entry> entries;
};

// A language file as the program's reader would see it, plus every departure
// from the written format found on the way. The reader tolerates more (a line
// with "[" anywhere is a header, a bad key becomes 0); a shipped file must
// not lean on that.
struct LanguageFile
{
    bool opened = false;
    bool bom = false;
    QList<Section> sections;
    QStringList faults;

    const Section *Find(const QString &name) const
    {
        for (const Section &s : sections)
            if (s.name.compare(name, Qt::CaseInsensitive) == 0)
                return &s;
        return nullptr;
    }
};

LanguageFile ReadLanguageFile(const QString &path)
{
    LanguageFile f;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return f;
    f.opened = true;
    QByteArray bytes = file.readAll();
    f.bom = bytes.startsWith("\xEF\xBB\xBF");
    if (f.bom)
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        f.faults << QStringLiteral("not valid UTF-8");
        return f;
    }

    static const QRegularExpression header(QStringLiteral("^\\[([^\\[\\]]+)\\]$"));
    static const QRegularExpression keyForm(QStringLiteral("^[0-9]{1,5}$"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        const QString where = QStringLiteral("line %1: ").arg(i + 1);
        if (line.isEmpty())
            continue;
        if (line.contains(QLatin1Char('['))) {
            // Any "[" makes the reader take the line as a section header,
            // so a text with a bracket would swallow the rest of the section.
            const QRegularExpressionMatch m = header.match(line);
            if (!m.hasMatch()) {
                f.faults << where + QStringLiteral("\"[\" outside a section header: ") + line;
                continue;
            }
            if (f.Find(m.captured(1)))
                f.faults << where + QStringLiteral("section listed twice: ") + line;
            f.sections.append({m.captured(1), {}});
            continue;
        }
        if (f.sections.isEmpty()) {
            f.faults << where + QStringLiteral("text before the first section: ") + line;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString keyText = eq < 0 ? line : line.left(eq).trimmed();
        const int key = keyText.toInt();
        if (eq < 0 || !keyForm.match(keyText).hasMatch() || key < 1 || key > 65535) {
            f.faults << where + QStringLiteral("not a key=text line: ") + line;
            continue;
        }
        const QString value = line.mid(eq + 1).trimmed();
        if (value.isEmpty())
            f.faults << where + QStringLiteral("empty text for key %1").arg(key);
        Section &section = f.sections.last();
        for (const Entry &e : section.entries)
            if (e.key == key)
                f.faults << where + QStringLiteral("key %1 listed twice in %2").arg(key).arg(section.name);
        section.entries.append({key, value, i + 1});
    }
    return f;
}

QString PathOf(const QString &language)
{
    return LanguageDir + QLatin1Char('/') + language + QStringLiteral(".lng");
}

// "%s" and "%d" are filled in order and keep it; Qt's "%1" to "%9" are
// filled by number, so a language may reorder them, but not drop or add one.
QStringList Placeholders(const QString &text)
{
    static const QRegularExpression placeholder(QStringLiteral("%[sd1-9]"));
    QStringList ordered;
    QStringList numbered;
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const QString p = it.next().captured();
        (p[1].isDigit() ? numbered : ordered) << p;
    }
    numbered.sort();
    return ordered + numbered;
}

// The letters marked with "&" ("&&" writes a literal ampersand).
QString Shortcuts(const QString &text)
{
    QString found;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            found += text[i + 1];
        ++i;
    }
    return found;
}

} // namespace

class TestLanguageFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void resourceListNamesEveryFile();
    void fileFollowsTheFormat_data();
    void fileFollowsTheFormat();
    void fileHasTheEnglishKeys_data();
    void fileHasTheEnglishKeys();
    void textsKeepWhatTheProgramFillsIn_data();
    void textsKeepWhatTheProgramFillsIn();

private:
    void languageRows();
    LanguageFile FEnglish;
};

void TestLanguageFiles::initTestCase()
{
    FEnglish = ReadLanguageFile(PathOf(QStringLiteral("en")));
    QVERIFY2(FEnglish.opened, qPrintable(PathOf(QStringLiteral("en"))));
    // The sections the windows ask for, and the translator's credits.
    for (const char *name : {"credits", "TfmMain", "TfmSelfUpdate", "TfmSelfTranslate"})
        QVERIFY2(FEnglish.Find(QString::fromLatin1(name)), name);
    const Section *credits = FEnglish.Find(QStringLiteral("credits"));
    QCOMPARE(credits->entries.size(), 2);
    QCOMPARE(credits->entries[0].key, 1);
    QCOMPARE(credits->entries[1].key, 2);
}

void TestLanguageFiles::languageRows()
{
    QTest::addColumn<QString>("language");
    for (const QString &language : ShippedLanguages)
        QTest::newRow(qPrintable(language)) << language;
}

// The program finds a built-in language by the resource name "LNG_" and the
// code in upper case with "-" as "_"; a file missing from the list, or listed
// under another name, silently falls back to English.
void TestLanguageFiles::resourceListNamesEveryFile()
{
    QFile qrc(LanguageDir + QStringLiteral("/languages.qrc"));
    QVERIFY(qrc.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&qrc);
    QMap<QString, QString> aliasOfFile;
    QString prefix;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("qresource"))
            prefix = xml.attributes().value(QLatin1String("prefix")).toString();
        if (xml.name() == QLatin1String("file")) {
            const QString alias = xml.attributes().value(QLatin1String("alias")).toString();
            const QString file = xml.readElementText();
            QVERIFY2(!aliasOfFile.contains(file), qPrintable(file));
            aliasOfFile.insert(file, alias);
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(prefix, QStringLiteral("/lng"));

    QStringList expectedFiles;
    for (const QString &language : ShippedLanguages) {
        const QString file = language + QStringLiteral(".lng");
        expectedFiles << file;
        QCOMPARE(aliasOfFile.value(file),
                 QStringLiteral("LNG_") + language.toUpper().replace(QLatin1Char('-'), QLatin1Char('_')));
    }
    QStringList listed = aliasOfFile.keys();
    QStringList onDisk = QDir(LanguageDir).entryList({QStringLiteral("*.lng")}, QDir::Files);
    listed.sort();
    onDisk.sort();
    expectedFiles.sort();
    QCOMPARE(listed, expectedFiles);
    QCOMPARE(onDisk, expectedFiles);
}

void TestLanguageFiles::fileFollowsTheFormat_data()
{
    languageRows();
}

void TestLanguageFiles::fileFollowsTheFormat()
{
    QFETCH(QString, language);
    const LanguageFile f = ReadLanguageFile(PathOf(language));
    QVERIFY2(f.opened, qPrintable(PathOf(language)));
    QVERIFY2(f.faults.isEmpty(), qPrintable(f.faults.join(QLatin1Char('\n'))));
    // One convention for all files, so a diff between two languages shows texts only.
    QCOMPARE(f.bom, FEnglish.bom);
}

void TestLanguageFiles::fileHasTheEnglishKeys_data()
{
    languageRows();
}

void TestLanguageFiles::fileHasTheEnglishKeys()
{
    QFETCH(QString, language);
    const LanguageFile f = ReadLanguageFile(PathOf(language));
    QVERIFY(f.opened);
    QStringList differences;
    for (const Section &english : FEnglish.sections) {
        const Section *own = f.Find(english.name);
        if (!own) {
            differences << QStringLiteral("no section ") + english.name;
            continue;
        }
        QSet<int> expected, present;
        for (const Entry &e : english.entries)
            expected.insert(e.key);
        for (const Entry &e : own->entries)
            present.insert(e.key);
        for (int key : expected - present)
            differences << QStringLiteral("%1: key %2 missing").arg(english.name).arg(key);
        for (int key : present - expected)
            differences << QStringLiteral("%1: key %2 not in English").arg(english.name).arg(key);
    }
    for (const Section &own : f.sections)
        if (!FEnglish.Find(own.name))
            differences << QStringLiteral("section not in English: ") + own.name;
    differences.sort();
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
}

void TestLanguageFiles::textsKeepWhatTheProgramFillsIn_data()
{
    languageRows();
}

// "%s" and "%d" are filled in order and "%1" to "%9" by number, so each must
// stay as English has them; the "&" letter is the keyboard shortcut; a
// trailing ":" belongs to a label and "..." to a command that opens a dialog.
void TestLanguageFiles::textsKeepWhatTheProgramFillsIn()
{
    QFETCH(QString, language);
    const LanguageFile f = ReadLanguageFile(PathOf(language));
    QVERIFY(f.opened);
    QStringList faults;
    for (const Section &english : FEnglish.sections) {
        const Section *own = f.Find(english.name);
        if (!own)
            continue;
        for (const Entry &e : english.entries) {
            const auto it = std::find_if(own->entries.begin(), own->entries.end(),
                                         [&](const Entry &o) { return o.key == e.key; });
            if (it == own->entries.end())
                continue;
            const QString where = QStringLiteral("%1 line %2, key %3: ").arg(english.name).arg(it->line).arg(e.key);
            // Counted texts hold a form per plural category ("|"): each
            // form fills in what English's forms do.
            for (const QString &form : it->text.split(QLatin1Char('|')))
                if (Placeholders(form) != Placeholders(e.text.section(QLatin1Char('|'), -1)))
                    faults << where + QStringLiteral("placeholders differ from English");
            const QString shortcuts = Shortcuts(it->text);
            if (shortcuts.size() != Shortcuts(e.text).size())
                faults << where + QStringLiteral("shortcut markers differ from English");
            for (QChar c : shortcuts)
                if (!c.isLetterOrNumber())
                    faults << where + QStringLiteral("shortcut on \"%1\"").arg(c);
            if (it->text.endsWith(QLatin1Char(':')) != e.text.endsWith(QLatin1Char(':')))
                faults << where + QStringLiteral("trailing colon differs from English");
            if (it->text.endsWith(QStringLiteral("...")) != e.text.endsWith(QStringLiteral("...")))
                faults << where + QStringLiteral("trailing \"...\" differs from English");
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QTEST_APPLESS_MAIN(TestLanguageFiles)
#include "tst_LanguageFiles.moc"
