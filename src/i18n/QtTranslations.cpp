/*
 * Keeps at most one Qt catalogue installed, held by a single pointer for the whole process. Each
 * install first takes the old catalogue out and then tries the candidate names in order.
 */
#include "i18n/QtTranslations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace {

std::unique_ptr<QTranslator> &Installed()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

} // namespace

QStringList QtTranslationCandidates(const QString &language)
{
    const QStringList parts = language.toLower().split(QLatin1Char('-'));
    const QString lang = parts.value(0);
    if (lang.isEmpty() || lang == QLatin1String("default"))
        return QStringList();
    QStringList names;
    // "fr-ca" gives qtbase_fr_CA and then qtbase_fr.
    if (parts.size() > 1 && !parts.value(1).isEmpty())
        names << QStringLiteral("qtbase_%1_%2").arg(lang, parts.value(1).toUpper());
    names << QStringLiteral("qtbase_") + lang;
    if (lang == QLatin1String("pt") && !names.contains(QStringLiteral("qtbase_pt_BR")))
        names << QStringLiteral("qtbase_pt_BR");
    return names;
}

bool InstallQtTranslations(const QString &language, const QString &folder)
{
    if (!QCoreApplication::instance())
        return false;
    // Done before the search, so a language without a catalogue does not keep the previous one's
    // texts.
    if (Installed()) {
        QCoreApplication::removeTranslator(Installed().get());
        Installed().reset();
    }
    const QString dir = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    for (const QString &name : QtTranslationCandidates(language)) {
        // QTranslator::load shortens a name it cannot find and tries again, so without this check
        // it could choose a fallback outside the candidates' order.
        if (!QFileInfo::exists(dir + QLatin1Char('/') + name + QStringLiteral(".qm")))
            continue;
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(name, dir))
            continue;
        // Qt does not take ownership, so the object must outlive this call; moving the pointer
        // into Installed() keeps its address.
        QCoreApplication::installTranslator(translator.get());
        Installed() = std::move(translator);
        return true;
    }
    return false;
}
