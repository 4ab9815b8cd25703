/*
 * Runs the translator against throw-away folders and records what it hands to windows. A test
 * writes language files into the folders, makes a translator, sets the language and passes it a
 * recorder, whose log then shows each text in order and a closing ":post". The folders, the
 * executable's path and the user's locale are process-wide overrides, so they are set before a
 * translator is made and taken back after every row. Other tests cover the choice of the default
 * language, windows that go away, the built-in languages, locale captions and Qt's own
 * translations.
 */
#include "i18n/MyLocaleInfo.h"
#include "i18n/OstrelTranslator.h"
#include "i18n/QtTranslations.h"
#include "i18n/Translatable.h"
#include "support/platform/AppPaths.h"
#include "support/platform/KnownFolders.h"

#include <QtTest>

#include <memory>

namespace {

// A window that writes down what the translator hands it, into a log that
// several windows may share.
class TRecorder : public ITranslatable
{
public:
    // The log is borrowed, not owned, and must outlive the window. Sharing one log among windows
    // is what lets a test check the order between them.
    TRecorder(const QString &name, QStringList *log, const QString &section = QStringLiteral("TfmMain"))
        : FName(name), FLog(log), FSection(section)
    {
    }
    // Key 10003 with "Browse" for window w becomes the entry "w:10003=Browse".
    void Translate(quint16 key, const QString &value) override
    {
        FLog->append(FName + QLatin1Char(':') + QString::number(key) + QLatin1Char('=') + value);
    }
    QString GetTranslateSectionName() const override { return FSection; }
    // Marks the end of a pass in the log. It comes even when no text applied, so an empty log
    // means the window was not called at all.
    void PostTranslate() override { FLog->append(FName + QStringLiteral(":post")); }

private:
    QString FName;
    QStringList *FLog;
    QString FSection;
};

// Makes missing folders and replaces an existing file whole. The file is closed on return, so the
// translator can read the full contents straight afterwards.
bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class tst_OstrelTranslator : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readerRules_data();
    void readerRules();
    void searchOrder_data();
    void searchOrder();
    void fileChangesApplyAtTheNextPass();
    void defaultLanguage_data();
    void defaultLanguage();
    void languageChangeRetranslatesInFirstOrder();
    void destroyedWindowIsNeverCalledAgain();
    void shippedResourcesAreBuiltIn_data();
    void shippedResourcesAreBuiltIn();
    void localeInfo_data();
    void localeInfo();
    void qtTranslations_data();
    void qtTranslations();

private:
    // A translator over fresh folders: exe/ (the executable's), share/ (the
    // installed data), res/ (the built-in languages), data/ (put first, as
    // the main window does).
    std::unique_ptr<TOstrelTranslator> MakeTranslator(bool withDataFolder = true);
    // Ends in a slash, because callers append file names directly and searchOrder() compares these
    // strings with the translator's own path list.
    QString Folder(const char *name) const { return FDir->filePath(QLatin1String(name)) + QLatin1Char('/'); }

    // Must be filled before Folder() is called, as every path is built on it.
    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<TScopedExecutablePath> FExe;
};

void tst_OstrelTranslator::init()
{
    // A new directory for each row, so no row finds the language files of another.
    FDir = std::make_unique<QTemporaryDir>();
    for (const char *name : {"exe", "share", "res", "data"})
        QDir().mkpath(Folder(name));
    // Only the folder part matters here; no file of that name is created.
    FExe = std::make_unique<TScopedExecutablePath>(Folder("exe") + QStringLiteral("fenwray"));
    SetAppDataFoldersOverride({Folder("share")});
    // Language files in res/ stand in for the built-in resources until the folder is set back to
    // an empty string.
    TOstrelTranslator::SetResourceFolder(Folder("res"));
    // Fixes the default language and country, which would otherwise follow the machine the tests
    // run on.
    SetUserLocaleOverride(QStringLiteral("en_US"));
}

// The process-wide translator goes first, since it would carry its language and windows into the
// next row; the overrides follow, and the directory they point into is deleted last.
void tst_OstrelTranslator::cleanup()
{
    FreeTranslator();
    SetUserLocaleOverride(QString());
    TOstrelTranslator::SetResourceFolder(QString());
    SetAppDataFoldersOverride({});
    FExe.reset();
    FDir.reset();
}

// InsertPath puts data/ in front of the folders the constructor has already collected, giving
// data, exe, share. By then the default language is chosen, so a file in data/ has no say in that
// choice.
std::unique_ptr<TOstrelTranslator> tst_OstrelTranslator::MakeTranslator(bool withDataFolder)
{
    auto translator = std::make_unique<TOstrelTranslator>(QStringLiteral("Fenwray"));
    if (withDataFolder)
        translator->InsertPath(Folder("data"));
    return translator;
}

void tst_OstrelTranslator::readerRules_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QStringList>("calls");

    // What a window logs when no text applies to it: PostTranslate is still called.
    const QStringList none{QStringLiteral("w:post")};
    // Turns bare "key=text" entries into the expected log: each gets the "w:" prefix and the list
    // ends with "w:post". The bytes are read as UTF-8, which the row with the umlaut needs.
    auto calls = [](std::initializer_list<const char *> entries) {
        QStringList list;
        for (const char *e : entries)
            list << QStringLiteral("w:") + QString::fromUtf8(e);
        list << QStringLiteral("w:post");
        return list;
    };
    QTest::newRow("plain entries in file order")
        << QByteArray("[TfmMain]\n10003=Browse\n10015=Transactions\n") << "TfmMain"
        << calls({"10003=Browse", "10015=Transactions"});
    // The literal is cut after \x9C because "be" are hex digits too and would be taken into the
    // escape. All the line ends stand in one file, so the reader has to accept them mixed.
    QTest::newRow("byte-order mark, CR LF, CR, UTF-8 text")
        << QByteArray("\xEF\xBB\xBF[TfmMain]\r\n10003=Durchsuchen\r10015=\xC3\x9C" "bersicht\r\n") << "TfmMain"
        << calls({"10003=Durchsuchen", "10015=\xC3\x9C" "bersicht"});
    // The line is split at its first "=" and both halves are trimmed, so the text is "a = b".
    QTest::newRow("blanks around key and text, text keeps later =")
        << QByteArray("[TfmMain]\n  10003 =\t a = b  \n") << "TfmMain" << calls({"10003=a = b"});
    QTest::newRow("section name in other letter case") << QByteArray("[TFMMAIN]\n1=a\n") << "TfmMain"
                                                       << calls({"1=a"});
    // The window asks for TfmMain, which this file lacks; the lines above the first header then
    // serve as the default section.
    QTest::newRow("lines before the first header serve a window without a section")
        << QByteArray("1=x\n[Other]\n2=y\n") << "TfmMain" << calls({"1=x"});
    QTest::newRow("neither its section nor default") << QByteArray("[Other]\n2=y\n") << "TfmMain" << none;
    // "1=a[b]" opens a section named b, which takes 2=c with it. TfmMain is left without lines and
    // there is no default section, so nothing applies.
    QTest::newRow("a text with [ is a header, not a text")
        << QByteArray("[TfmMain]\n1=a[b]\n2=c\n") << "TfmMain" << none;
    QTest::newRow("the header's name runs to ]") << QByteArray("x [TfmMain] y\n1=a\n") << "TfmMain"
                                                 << calls({"1=a"});
    QTest::newRow("a header without ] runs to the line end") << QByteArray("[TfmMain\n1=a\n") << "TfmMain"
                                                             << calls({"1=a"});
    // An empty TfmMain counts as absent, so the window falls back to the default section and gets
    // 5=d.
    QTest::newRow("a header with no line under it makes no section")
        << QByteArray("5=d\n[TfmMain]\n[Other]\n1=a\n") << "TfmMain" << calls({"5=d"});
    QTest::newRow("blank lines are skipped, also after a header")
        << QByteArray("5=d\n[TfmMain]\n   \n\n[Other]\n1=a\n") << "TfmMain" << calls({"5=d"});
    // Same-named sections are not merged: 2=b is never delivered.
    QTest::newRow("the first of two same-named sections")
        << QByteArray("[TfmMain]\n1=a\n[TfmMain]\n2=b\n") << "TfmMain" << calls({"1=a"});
    QTest::newRow("a key twice is applied twice") << QByteArray("[TfmMain]\n1=a\n1=b\n") << "TfmMain"
                                                  << calls({"1=a", "1=b"});
    // The line without "=" arrives as key 0 with an empty text. A minus sign and a "$" hexadecimal
    // form do not count as numbers either.
    QTest::newRow("no =, or a key that is no number, gives key 0")
        << QByteArray("[TfmMain]\njust text\nabc=x\n-5=y\n$1A=z\n") << "TfmMain"
        << calls({"0=", "0=x", "0=y", "0=z"});
    // 65535 is the largest key a quint16 holds. 65537 cut to 16 bits would be 1 and could
    // overwrite the text of a real key 1, so it becomes 0.
    QTest::newRow("keys beyond 16 bits do not wrap onto small ones")
        << QByteArray("[TfmMain]\n65535=top\n65537=wrapped\n0=zero\n") << "TfmMain"
        << calls({"65535=top", "0=wrapped", "0=zero"});
    QTest::newRow("credits are a section like any other")
        << QByteArray("[credits]\n1=Jan\n2=jan@example.org\n[TfmMain]\n1=a\n") << "credits"
        << calls({"1=Jan", "2=jan@example.org"});
}

void tst_OstrelTranslator::readerRules()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QStringList, calls);

    QVERIFY(WriteFile(Folder("data") + QStringLiteral("xx.lng"), file));
    auto translator = MakeTranslator();
    translator->SetLanguage(QStringLiteral("xx"));
    QStringList log;
    TRecorder window(QStringLiteral("w"), &log, section);
    // Answers true in every row, also in those where no text applies.
    QVERIFY(translator->Translate(&window));
    QCOMPARE(log, calls);
    // A window leaves only the process's translator by itself; this one belongs to the test, so
    // the window is taken off while it still exists.
    translator->RemoveForm(&window);
}

void tst_OstrelTranslator::searchOrder_data()
{
    QTest::addColumn<QStringList>("files"); // folder/name of each file, which holds its folder's name
    QTest::addColumn<QString>("expected");  // the folder whose text applies; empty: none
    QTest::addColumn<int>("type");

    // Every candidate exists at once here, and each following row drops the one that won before,
    // so the rows together prove the whole order.
    QTest::newRow("data folder first") << QStringList{"data/fr.lng", "exe/fr.lng", "share/fr.lng", "res/LNG_FR"}
                                       << "data" << int(tlftFile);
    QTest::newRow("then the executable's folder") << QStringList{"exe/fr.lng", "share/fr.lng", "res/LNG_FR"}
                                                  << "exe" << int(tlftFile);
    QTest::newRow("then the installed data folder") << QStringList{"share/fr.lng", "res/LNG_FR"} << "share"
                                                    << int(tlftFile);
    QTest::newRow("then the built-in language") << QStringList{"res/LNG_FR"} << "res" << int(tlftResource);
    // Must hold on file systems that tell upper and lower case apart as well, so the folder's
    // entries have to be compared without regard to case.
    QTest::newRow("file names match in any letter case") << QStringList{"data/FR.Lng", "res/LNG_FR"} << "data"
                                                         << int(tlftFile);
    // A longer code that begins with fr does not serve for fr, and the text stays untouched: only
    // ":post" is logged.
    QTest::newRow("another language's file is no match") << QStringList{"data/fr-ca.lng", "exe/de.lng"} << ""
                                                         << int(tlftNotAvailable);
}

void tst_OstrelTranslator::searchOrder()
{
    QFETCH(QStringList, files);
    QFETCH(QString, expected);
    QFETCH(int, type);

    // For "data/fr.lng" the part before the slash is "data", so the file holds "1=data" and the
    // logged text names the folder that won.
    for (const QString &file : files)
        QVERIFY(WriteFile(FDir->filePath(file), "[TfmMain]\n1=" + file.section(QLatin1Char('/'), 0, 0).toUtf8() + "\n"));
    auto translator = MakeTranslator();
    // Pins the order of the folders themselves, apart from which file is found in them.
    QCOMPARE(translator->PathList(), (QStringList{Folder("data"), Folder("exe"), Folder("share")}));
    translator->SetLanguage(QStringLiteral("fr"));
    QCOMPARE(int(translator->GetTranslationType(QStringLiteral("fr"))), type);
    QStringList log;
    TRecorder window(QStringLiteral("w"), &log);
    translator->Translate(&window);
    const QStringList calls = expected.isEmpty() ? QStringList({"w:post"}) : QStringList({"w:1=" + expected, "w:post"});
    QCOMPARE(log, calls);
}

// SetLanguage is called once only; the edit and the removal take effect because every pass looks
// for the file and reads it anew.
void tst_OstrelTranslator::fileChangesApplyAtTheNextPass()
{
    QVERIFY(WriteFile(Folder("res") + QStringLiteral("LNG_FR"), "[TfmMain]\n1=built in\n"));
    const QString userFile = Folder("data") + QStringLiteral("fr.lng");
    QVERIFY(WriteFile(userFile, "[TfmMain]\n1=mine\n"));
    auto translator = MakeTranslator();
    translator->SetLanguage(QStringLiteral("fr"));
    QStringList log;
    TRecorder window(QStringLiteral("w"), &log);

    translator->Translate(&window);
    QVERIFY(WriteFile(userFile, "[TfmMain]\n1=mine, edited\n"));
    translator->Translate(&window);
    // With the user's file gone, the next pass falls through to the built-in text under the same
    // language code.
    QVERIFY(QFile::remove(userFile));
    translator->Translate(&window);
    QCOMPARE(log, (QStringList{"w:1=mine", "w:post", "w:1=mine, edited", "w:post", "w:1=built in", "w:post"}));
}

void tst_OstrelTranslator::defaultLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("available");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("country");

    // Only the language falls back to fr; the country is still reported as ca.
    QTest::newRow("French Canada without fr-ca takes French") << "fr_CA" << QStringList{"LNG_FR", "LNG_EN"}
                                                              << "fr" << "ca";
    QTest::newRow("with country when there is one") << "fr_CA" << QStringList{"LNG_FR", "LNG_FR_CA"} << "fr-ca"
                                                    << "ca";
    QTest::newRow("English Canada") << "en_CA" << QStringList{"LNG_EN", "LNG_EN_CA"} << "en-ca" << "ca";
    QTest::newRow("C locale reads as English") << "en_US_POSIX" << QStringList{"LNG_EN"} << "en" << "us";
    QTest::newRow("Brazilian takes Portuguese") << "pt_BR" << QStringList{"LNG_PT"} << "pt" << "br";
    // English is available but is not chosen for a German user; "default" is the language code for
    // leaving the texts as they are.
    QTest::newRow("no translation keeps the built-in texts") << "de_DE" << QStringList{"LNG_EN"} << "default"
                                                             << "de";
    QTest::newRow("a file in the executable's folder counts") << "de_AT" << QStringList{"exe:de.lng"} << "de"
                                                              << "at";
    // The same file in exe/ would be found, as the row above shows; data/ is added after the
    // choice has been made.
    QTest::newRow("the data folder comes too late to count") << "de_AT" << QStringList{"data:de.lng"}
                                                             << "default" << "at";
}

void tst_OstrelTranslator::defaultLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, available);
    QFETCH(QString, expected);
    QFETCH(QString, country);

    for (const QString &entry : available) {
        // "exe:de.lng" becomes exe/de.lng, while an entry without a colon, such as LNG_FR, goes
        // into res/.
        const QString path = entry.contains(QLatin1Char(':'))
                                 ? Folder(qPrintable(entry.section(QLatin1Char(':'), 0, 0))) + entry.section(QLatin1Char(':'), 1)
                                 : Folder("res") + entry;
        QVERIFY(WriteFile(path, "[TfmMain]\n1=x\n"));
    }
    // Has to come before the translator is made, which picks its default language from this
    // locale.
    SetUserLocaleOverride(locale);
    auto translator = MakeTranslator(false);
    translator->InsertPath(Folder("data"));
    QCOMPARE(translator->Language(), expected);
    QCOMPARE(translator->GetDefaultCountry(), country);
}

void tst_OstrelTranslator::languageChangeRetranslatesInFirstOrder()
{
    // Two sections, so that the log also shows each window getting the texts of its own section
    // and not those of the window before it.
    QVERIFY(WriteFile(Folder("res") + QStringLiteral("LNG_DE"), "[TfmMain]\n1=Datei\n[TfmAbout]\n2=Info\n"));
    auto translator = MakeTranslator();
    QStringList log;
    TRecorder a(QStringLiteral("a"), &log);
    TRecorder b(QStringLiteral("b"), &log, QStringLiteral("TfmAbout"));
    TRecorder c(QStringLiteral("c"), &log);
    // A first pass also registers the window with the translator; that is how SetLanguage later
    // finds it.
    translator->Translate(&a);
    translator->Translate(&b);
    translator->Translate(&c);
    translator->Translate(&a); // a second pass keeps a's place
    // Drops the entries of the four passes above, so that what follows comes from SetLanguage
    // alone.
    log.clear();

    // Calls every registered window by itself, in the order of their first pass: a, b, c.
    translator->SetLanguage(QStringLiteral("de"));
    QCOMPARE(log, (QStringList{"a:1=Datei", "a:post", "b:2=Info", "b:post", "c:1=Datei", "c:post"}));
    QCOMPARE(translator->Language(), QStringLiteral("de"));
    // The windows are destroyed before the translator, which was declared first, so it must let go
    // of them here.
    for (TRecorder *w : {&a, &b, &c})
        translator->RemoveForm(w);
}

void tst_OstrelTranslator::destroyedWindowIsNeverCalledAgain()
{
    QVERIFY(WriteFile(Folder("res") + QStringLiteral("LNG_DE"), "[TfmMain]\n1=Datei\n"));
    QStringList log;
    TRecorder kept(QStringLiteral("kept"), &log);
    // Held by pointer so that both can be destroyed in the middle of the test, while the
    // translator lives on.
    auto forgetful = std::make_unique<TRecorder>(QStringLiteral("gone"), &log);
    auto polite = std::make_unique<TRecorder>(QStringLiteral("removed"), &log);
    // Windows register with the process's translator, which they leave on
    // their own when they go, even without calling RemoveForm.
    Translator().Translate(&kept);
    Translator().Translate(forgetful.get());
    Translator().Translate(polite.get());
    Translator().RemoveForm(polite.get());
    // Destroyed without RemoveForm. Were it still registered, SetLanguage below would call into
    // freed memory.
    forgetful.reset();
    // Asked about this window and not the other, because it still exists and its pointer is valid.
    QVERIFY(!Translator().IsTranslated(polite.get()));
    log.clear();

    Translator().SetLanguage(QStringLiteral("de"));
    // "removed" is missing although the object is still alive: RemoveForm alone is enough to stop
    // the calls.
    QCOMPARE(log, (QStringList{"kept:1=Datei", "kept:post"}));
    // Its destructor runs after RemoveForm, so leaving the translator a second time must do no
    // harm.
    polite.reset();
    // A window that outlives the translator leaves nothing behind either.
    FreeTranslator();
}

void tst_OstrelTranslator::shippedResourcesAreBuiltIn_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("resource");
    QTest::newRow("en") << "en" << "LNG_EN";
    QTest::newRow("en-ca") << "en-ca" << "LNG_EN_CA";
    // The code is accepted in any letter case and gives the same resource name as en-ca.
    QTest::newRow("En-Ca") << "En-Ca" << "LNG_EN_CA";
}

void tst_OstrelTranslator::shippedResourcesAreBuiltIn()
{
    QFETCH(QString, code);
    QFETCH(QString, resource);
    // Undoes the res/ folder from init(), so that the languages built into the program are looked
    // up instead.
    TOstrelTranslator::SetResourceFolder(QString());
    auto translator = MakeTranslator();
    QCOMPARE(translator->GetResourceLanguageFileName(code), resource);
    QVERIFY(translator->IsResourceLanguageFileAvailable(code));
    QCOMPARE(int(translator->GetTranslationType(code)), int(tlftResource));
    translator->SetLanguage(code);
    QStringList log;
    TRecorder window(QStringLiteral("w"), &log);
    translator->Translate(&window);
    // Looks for a single entry, since the shipped files hold many more texts and these may change.
    QVERIFY(log.contains(QStringLiteral("w:10003=Browse")));
    translator->RemoveForm(&window);
}

void tst_OstrelTranslator::localeInfo_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("withCountry");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("caption");

    // The caption is the language code, the language's name in that language and, in brackets, the
    // country's name likewise.
    QTest::newRow("fr_CA with country") << "fr_CA" << true << "fr-ca" << QString::fromUtf8("fr - français ( Canada )");
    // Without the country both the "-ca" of the code and the bracket of the caption disappear.
    QTest::newRow("fr_CA without") << "fr_CA" << false << "fr" << QString::fromUtf8("fr - français");
    QTest::newRow("en_CA") << "en_CA" << true << "en-ca" << "en - English ( Canada )";
    // Asking for the country makes no difference when the locale names none.
    QTest::newRow("a locale without country") << "uk" << true << "uk" << QString::fromUtf8("uk - українська");
    QTest::newRow("pl_PL") << "pl_PL" << true << "pl-pl" << "pl - polski ( Polska )";
    QTest::newRow("names ICU lacks fall back to codes") << "qq_QQ" << true << "qq-qq" << "qq - qq ( qq )";
}

void tst_OstrelTranslator::localeInfo()
{
    QFETCH(QString, locale);
    QFETCH(bool, withCountry);
    QFETCH(QString, code);
    QFETCH(QString, caption);
    const TMyLocaleInfo info = GetMyLocaleInfo(locale, withCountry);
    QCOMPARE(info.CountryLanguage, code);
    QCOMPARE(info.Caption, caption);
    QVERIFY(AvailableLocales().contains(QStringLiteral("fr_CA")));
}

void tst_OstrelTranslator::qtTranslations_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("candidates");
    QTest::addColumn<QString>("cancel"); // Qt's "Cancel" once installed; empty: not checked

    QTest::newRow("German") << "de" << QStringList{"qtbase_de"} << "Abbrechen";
    // Candidates are listed in the order they are to be tried: plain Portuguese first, then the
    // Brazilian file.
    QTest::newRow("Portuguese falls back to Brazilian") << "pt" << QStringList{"qtbase_pt", "qtbase_pt_BR"}
                                                        << "Cancelar";
    QTest::newRow("with country first") << "en-ca" << QStringList{"qtbase_en_CA", "qtbase_en"} << "Cancel";
    // No candidates, so Qt's own English source text stays.
    QTest::newRow("no language") << "default" << QStringList{} << "Cancel";
}

void tst_OstrelTranslator::qtTranslations()
{
    QFETCH(QString, language);
    QFETCH(QStringList, candidates);
    QFETCH(QString, cancel);
    // Needs no installed files, so it is checked before the test may be skipped.
    QCOMPARE(QtTranslationCandidates(language), candidates);

    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The German file stands for the whole set, whichever language the row is about. The row
    // without candidates needs no file and always runs.
    if (!candidates.isEmpty() && !QFileInfo::exists(folder + QStringLiteral("/qtbase_de.qm")))
        QSKIP("Qt's translations are not installed (qt6-translations-l10n)");
    InstallQtTranslations(language);
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancel);
    // Takes the installed translation off again. It hangs on the application object, which all
    // rows share, and would colour the next one.
    InstallQtTranslations(QStringLiteral("default"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

// Gives the tests a QCoreApplication, which Qt's translators are installed on, without needing a
// display.
QTEST_GUILESS_MAIN(tst_OstrelTranslator)
#include "tst_OstrelTranslator.moc"
