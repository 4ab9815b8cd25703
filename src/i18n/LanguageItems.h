#pragma once

#include <QList>
#include <QString>

// One entry of a language box: the caption a menu shows
// ("fr - français ( Canada )") and the code of its language file ("fr-ca").
struct TLanguageItem
{
    QString Caption;
    QString Language;
};

// The languages of the locales ICU knows, each locale taken without its
// country and then with it, once per caption, sorted by caption.
QList<TLanguageItem> LanguageBoxItems();

// The index of the item with that code (letter case aside), else -1.
qsizetype IndexOfLanguage(const QList<TLanguageItem> &items, const QString &code);
