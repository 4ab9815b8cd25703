#pragma once

#include <QString>
#include <QtGlobal>

// A window whose texts come from the language files. The translator hands
// it the lines of its section one by one, then calls PostTranslate once.
class ITranslatable
{
public:
    // Leaves the translator's list, so a window that is gone is never
    // translated again, even one that forgot to say so itself.
    virtual ~ITranslatable();

    // Applies one text; unknown keys are ignored.
    virtual void Translate(quint16 key, const QString &value) = 0;
    // The window's section in the language file.
    virtual QString GetTranslateSectionName() const = 0;
    // After the last key of a pass (the main window rebuilds its column headers).
    virtual void PostTranslate() {}
};
