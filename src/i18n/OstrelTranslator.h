#pragma once

#include "i18n/LanguageFile.h"

#include <QList>
#include <QString>
#include <QStringList>

class ITranslatable;

// Where a language's texts come from.
enum TTranlationLanguageFileType { tlftFile, tlftResource, tlftNotAvailable };

// Finds the language file of the chosen language and hands each window the
// lines of its section. A ".lng" file in one of the search folders wins over
// the built-in resource of the same language; without either the windows
// keep their English texts. Changing the language translates every window
// translated so far again, in the order they first were.
//
// The language file is read again on every pass, so a file saved while the
// program runs shows with the next pass.
class TOstrelTranslator
{
public:
    // Searches the executable's folder, then the installed data folders;
    // the language is the default one that has a translation.
    explicit TOstrelTranslator(const QString &appName);
    ~TOstrelTranslator();
    TOstrelTranslator(const TOstrelTranslator &) = delete;
    TOstrelTranslator &operator=(const TOstrelTranslator &) = delete;

    QString AppName() const { return FAppName; }

    // "default" when no translation was found; setting stores the code as
    // it is and translates every window again.
    QString Language() const { return FLanguage; }
    void SetLanguage(const QString &language);

    // Hands the window the lines of its section, then PostTranslate, and
    // remembers it. Nothing happens for a null window. Always true.
    bool Translate(ITranslatable *O);
    void RemoveForm(ITranslatable *O);
    bool IsTranslated(const ITranslatable *O) const { return FTranslatedForms.contains(O); }

    // Reads the current language's text again and returns the lines of
    // that section (or of "---default---").
    QStringList GetTranslateStrings(const QString &name);
    void LoadLanguageFile();
    const TLanguageFile &Content() const { return FLanguageFileContent; }

    // The raw lines of a language: its file, else its resource, else none.
    QStringList GetLanguageFile(const QString &language);

    // With a path: path + lang + ".lng". Without: the first search folder
    // that holds that file (name compared without regard to letter case),
    // else the candidate in the last folder. An empty lang is the current
    // language.
    QString GetFileName(const QString &lang = QString(), const QString &path = QString()) const;
    TTranlationLanguageFileType GetTranslationType(const QString &language) const;
    bool IsTranslationAvailable(const QString &language) const;

    // "en-ca" -> "EN_CA", and "LNG_EN_CA", the resource's name.
    static QString GetResourceLanguageName(const QString &lang);
    QString GetResourceLanguageFileName(const QString &lang = QString()) const;
    bool IsResourceLanguageFileAvailable(const QString &lang) const;

    // "fr_CA" -> "fr", or "fr-ca" with the country.
    static QString GetLanguageForLocale(const QString &locale, bool addCountry);
    QString GetDefaultLanguage() const { return GetLanguageForLocale(FCurrentLocale, true); }
    QString GetDefaultCountry() const;
    // An installer that asked for a language would leave it here; programs
    // on this platform are installed by the package manager, which asks
    // none, so this is the user's locale.
    QString GetInstallerLocale() const { return FCurrentLocale; }
    // The installer's locale, then the user's: each with its country, then
    // without; else "default".
    QString GetDefaultAvailableLanguage() const;

    // Folders searched for ".lng" files, in order, each ending with a separator.
    const QStringList &PathList() const { return FPathList; }
    // Puts the folder first unless it is listed already.
    void InsertPath(const QString &folder);
    // Where the translation editor saves: the first search folder.
    QString GetPathToWrite() const { return FPathList.value(0); }

    // Where the built-in languages live (":/lng/"); tests point it at a folder.
    static QString ResourceFolder();
    static void SetResourceFolder(const QString &folder);

private:
    void SetQtLanguage() const;

    QString FLanguage = QStringLiteral("default");
    QString FCurrentLocale;
    QString FAppName;
    QList<ITranslatable *> FTranslatedForms;
    TLanguageFile FLanguageFileContent;
    QStringList FPathList;
};

// The translator of the process, made on first use with the name set by
// SetTranslatorAppName (Fenwray unless told otherwise).
TOstrelTranslator &Translator();
// The translator after putting the folder first in its search folders.
TOstrelTranslator &TranslatorWithPath(const QString &folder);
void SetTranslatorAppName(const QString &appName);
// The translator if one was made, else null (a window going away must not make one).
TOstrelTranslator *ExistingTranslator();
// Ends the translator (at the end of the run; tests start afresh with it).
void FreeTranslator();
