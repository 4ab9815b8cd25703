#pragma once

#include <QString>
#include <QStringList>

// Qt's own texts (file dialogs, Yes/No/Cancel) in the interface's language,
// from the translations the system ships with Qt. Portuguese has only the
// Brazilian one there, so "pt" falls back to it.

// The names of the catalogues to try for a language code ("pt" -> qtbase_pt,
// qtbase_pt_BR), best first.
QStringList QtTranslationCandidates(const QString &language);

// Replaces Qt's installed catalogue with the first candidate found in the
// folder (Qt's translations folder when empty); English or a language
// without one removes it. Needs an application object; true when one was
// installed.
bool InstallQtTranslations(const QString &language, const QString &folder = QString());
