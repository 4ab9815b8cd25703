/*
 * Picks the interface language, finds its texts and hands them to the windows. The constructor
 * builds the search folders first and then takes the first language that has a file or a resource;
 * from there each Translate call reads the language file again, cuts out the window's section and
 * passes on its entries. Windows are remembered as plain pointers that are not owned, and the
 * ITranslatable destructor takes them off the list. The settings and the translator itself are
 * function-local statics, made on first use.
 */
#include "i18n/OstrelTranslator.h"

#include "i18n/MyLocaleInfo.h"
#include "i18n/QtTranslations.h"
#include "i18n/Translatable.h"
#include "support/platform/AppPaths.h"
#include "support/platform/KnownFolders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <memory>

// The built-in languages are a resource of this library; naming its
// initialiser here keeps it in every program that uses the translator, and
// only those pay for registering it.
static void InitLanguageResources()
{
#ifdef FENWRAY_HAVE_LANGUAGES
    Q_INIT_RESOURCE(languages);
#endif
}

namespace {

QString &ResourceFolderSetting()
{
    static QString folder = QStringLiteral(":/lng/");
    return folder;
}

// The ".lng" files of a folder by their lower-case names. A folder is listed
// again only when it changed: the Language menu asks about hundreds of
// locales, and the executable's folder may be /usr/bin.
class TFolderIndex
{
public:
    // Tries the name as given first, which needs no listing, and only then looks for another
    // letter case: "fr-ca.lng" also finds "FR-CA.lng". The folder must end with a separator,
    // because the parts are simply joined.
    QString Find(const QString &folder, const QString &fileName)
    {
        const QString exact = folder + fileName;
        if (QFileInfo(exact).isFile())
            return exact;
        const QFileInfo info(folder);
        if (!info.isDir())
            return QString();
        TEntry &entry = FFolders[folder];
        const qint64 stamp = info.lastModified().toMSecsSinceEpoch();
        // Adding, removing or renaming a file changes the folder's time, and only names are
        // cached, so edits inside a file need no new listing. Listed marks an entry just created
        // by the lookup above, whatever its stamp.
        if (!entry.Listed || entry.Stamp != stamp) {
            entry.Names.clear();
            // Name filters compare without regard to case unless told otherwise.
            const QStringList names = QDir(folder).entryList({QStringLiteral("*.lng")}, QDir::Files);
            for (const QString &name : names)
                entry.Names.insert(name.toLower(), name);
            entry.Stamp = stamp;
            entry.Listed = true;
        }
        const QString found = entry.Names.value(fileName.toLower());
        // A file removed too soon after the listing for the folder's time to differ would leave
        // its name in the cache, so the file itself is checked again.
        if (found.isEmpty() || !QFileInfo(folder + found).isFile())
            return QString();
        return folder + found;
    }

private:
    struct TEntry
    {
        bool Listed = false;
        qint64 Stamp = 0;
        QHash<QString, QString> Names;
    };
    QHash<QString, TEntry> FFolders;
};

TFolderIndex &FolderIndex()
{
    static TFolderIndex index;
    return index;
}

QString FileNameOf(const QString &lang)
{
    return lang + QStringLiteral(".lng");
}

QString &AppNameSetting()
{
    static QString name = QStringLiteral("Fenwray");
    return name;
}

std::unique_ptr<TOstrelTranslator> &Instance()
{
    static std::unique_ptr<TOstrelTranslator> translator;
    return translator;
}

} // namespace

// By now the derived window is already destroyed, so the pointer may only be compared. RemoveForm
// does just that and must not call the window's methods.
ITranslatable::~ITranslatable()
{
    if (TOstrelTranslator *translator = ExistingTranslator())
        translator->RemoveForm(this);
}

TOstrelTranslator::TOstrelTranslator(const QString &appName)
    : FCurrentLocale(UserLocale())
    , FAppName(appName)
{
    // Must come before the default language is chosen, since that choice looks for the built-in
    // languages among the registered resources.
    InitLanguageResources();
    const QString exeFolder = ExecutableFolder();
    if (!exeFolder.isEmpty())
        FPathList << exeFolder;
    for (const QString &folder : AppDataFolders()) {
        if (!FPathList.contains(folder))
            FPathList << folder;
    }
    // Needs the search folders and the current locale in place. A folder added later by InsertPath
    // does not change this choice; only SetLanguage does.
    FLanguage = GetDefaultAvailableLanguage();
    SetQtLanguage();
}

TOstrelTranslator::~TOstrelTranslator() = default;

void TOstrelTranslator::SetLanguage(const QString &language)
{
    FLanguage = language;
    // Qt's own texts change first, so a window that asks Qt for one while it is being translated
    // gets the new language.
    SetQtLanguage();
    // A window translated now stays where it is in the list.
    const QList<ITranslatable *> forms = FTranslatedForms;
    // The loop walks a copy because translating a window may create or destroy others, which
    // changes FTranslatedForms. The check against the live list skips a window that was destroyed
    // earlier in the same pass.
    for (ITranslatable *form : forms) {
        if (FTranslatedForms.contains(form))
            Translate(form);
    }
}

void TOstrelTranslator::SetQtLanguage() const
{
    InstallQtTranslations(FLanguage);
}

bool TOstrelTranslator::Translate(ITranslatable *O)
{
    if (!O)
        return true;
    // The lines are held in a local list, so the loop stays valid if the window translates another
    // one meanwhile and the language file content is replaced.
    const QStringList lines = GetTranslateStrings(O->GetTranslateSectionName());
    for (const QString &line : lines) {
        const TLanguageFile::TEntry entry = TLanguageFile::Entry(line);
        O->Translate(entry.Key, entry.Value);
    }
    // Called even when the section gave no lines, so a window can count on it at the end of each
    // pass.
    O->PostTranslate();
    if (!FTranslatedForms.contains(O))
        FTranslatedForms.append(O);
    return true;
}

void TOstrelTranslator::RemoveForm(ITranslatable *O)
{
    FTranslatedForms.removeAll(O);
}

QStringList TOstrelTranslator::GetTranslateStrings(const QString &name)
{
    LoadLanguageFile();
    return FLanguageFileContent.Lines(name);
}

void TOstrelTranslator::LoadLanguageFile()
{
    FLanguageFileContent = TLanguageFile::Parse(GetLanguageFile(FLanguage));
}

// Collects the places to read from, the user's file before the built-in resource, and returns the
// lines of the first that opens. An empty code means the current language for the file but matches
// no resource.
QStringList TOstrelTranslator::GetLanguageFile(const QString &language)
{
    QStringList candidates;
    const QString fileName = GetFileName(language);
    if (QFileInfo(fileName).isFile())
        candidates << fileName;
    if (IsResourceLanguageFileAvailable(language))
        candidates << ResourceFolder() + GetResourceLanguageFileName(language);
    for (const QString &candidate : candidates) {
        // A user's file that cannot be read (its rights taken away) leaves
        // the built-in language in charge, not a window without texts.
        QFile file(candidate);
        if (file.open(QIODevice::ReadOnly))
            return TLanguageFile::SplitLines(file.readAll());
        qWarning("Cannot read the language file %s: %s", qPrintable(candidate), qPrintable(file.errorString()));
    }
    return QStringList();
}

QString TOstrelTranslator::GetFileName(const QString &lang, const QString &path) const
{
    const QString name = FileNameOf(lang.isEmpty() ? FLanguage : lang);
    if (!path.isEmpty())
        return path + name;
    for (const QString &folder : FPathList) {
        const QString found = FolderIndex().Find(folder, name);
        if (!found.isEmpty())
            return found;
    }
    // Not a sign that the file exists: callers test the path themselves. Without search folders
    // the bare name is relative to the working directory.
    return FPathList.isEmpty() ? name : FPathList.last() + name;
}

// Looks in the same order as GetLanguageFile, but goes by whether the file exists and does not
// open it.
TTranlationLanguageFileType TOstrelTranslator::GetTranslationType(const QString &language) const
{
    if (QFileInfo(GetFileName(language)).isFile())
        return tlftFile;
    if (IsResourceLanguageFileAvailable(language))
        return tlftResource;
    return tlftNotAvailable;
}

bool TOstrelTranslator::IsTranslationAvailable(const QString &language) const
{
    return GetTranslationType(language) != tlftNotAvailable;
}

QString TOstrelTranslator::GetResourceLanguageName(const QString &lang)
{
    QString name = lang.toUpper();
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    return name;
}

QString TOstrelTranslator::GetResourceLanguageFileName(const QString &lang) const
{
    return QStringLiteral("LNG_") + GetResourceLanguageName(lang.isEmpty() ? FLanguage : lang);
}

bool TOstrelTranslator::IsResourceLanguageFileAvailable(const QString &lang) const
{
    // Without this check an empty code would be replaced by the current language when the name is
    // built, and the answer would be about that language.
    if (lang.isEmpty())
        return false;
    return QFileInfo(ResourceFolder() + GetResourceLanguageFileName(lang)).isFile();
}

QString TOstrelTranslator::GetLanguageForLocale(const QString &locale, bool addCountry)
{
    return LocaleFileCode(locale, addCountry);
}

QString TOstrelTranslator::GetDefaultCountry() const
{
    const QString code = LocaleFileCode(FCurrentLocale, true);
    // For "fr-ca" the dash is at 2, and the text from 3 on is "ca". A code without a country, such
    // as "de", has no dash and gives an empty string.
    const qsizetype dash = code.indexOf(QLatin1Char('-'));
    return dash < 0 ? QString() : code.mid(dash + 1);
}

QString TOstrelTranslator::GetDefaultAvailableLanguage() const
{
    // For "fr_CA" the codes tried are "fr-ca" and then "fr", so with only a French file for all
    // countries the result is "fr". Locales are the outer loop, so the first locale's plain
    // language comes before the second locale's country.
    for (const QString &locale : {GetInstallerLocale(), FCurrentLocale}) {
        for (const bool withCountry : {true, false}) {
            const QString code = GetLanguageForLocale(locale, withCountry);
            if (!code.isEmpty() && IsTranslationAvailable(code))
                return code;
        }
    }
    return QStringLiteral("default");
}

void TOstrelTranslator::InsertPath(const QString &folder)
{
    // The separator is added before the comparison, so a folder given with and without it counts
    // as the same one. GetFileName also relies on it when it joins folder and name.
    const QString path = WithTrailingSeparator(folder);
    if (!path.isEmpty() && !FPathList.contains(path))
        FPathList.prepend(path);
}

QString TOstrelTranslator::ResourceFolder()
{
    return ResourceFolderSetting();
}

void TOstrelTranslator::SetResourceFolder(const QString &folder)
{
    // An empty folder brings back the built-in one, which is how a caller undoes an earlier
    // setting.
    ResourceFolderSetting() = folder.isEmpty() ? QStringLiteral(":/lng/") : WithTrailingSeparator(folder);
}

TOstrelTranslator &Translator()
{
    if (!Instance())
        Instance() = std::make_unique<TOstrelTranslator>(AppNameSetting());
    return *Instance();
}

TOstrelTranslator &TranslatorWithPath(const QString &folder)
{
    TOstrelTranslator &translator = Translator();
    translator.InsertPath(folder);
    return translator;
}

void SetTranslatorAppName(const QString &appName)
{
    // The name is read only when Translator() makes the object, so this has to be called before
    // the first use; a translator that exists keeps its name.
    AppNameSetting() = appName;
}

TOstrelTranslator *ExistingTranslator()
{
    return Instance().get();
}

void FreeTranslator()
{
    // The windows are not deleted with the translator. Those destroyed afterwards find no
    // translator and skip the removal, and the next Translator() call starts a new one with an
    // empty window list.
    Instance().reset();
}
