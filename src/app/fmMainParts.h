#pragma once

#include <QComboBox>
#include <QLabel>
#include <QString>

// Small pieces the main window's files build their controls from.
namespace fmmain {

inline const QString ProductCode = QStringLiteral("Fenwray");

template <typename W>
W *Named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

inline QLabel *Label(const QString &text, const char *name, QWidget *buddy)
{
    QLabel *label = Named(new QLabel(text), name);
    label->setBuddy(buddy);
    return label;
}

inline QComboBox *EditableBox(const char *name)
{
    QComboBox *box = Named(new QComboBox, name);
    box->setEditable(true);
    // Typed values are not added as items: these boxes keep their lists.
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

} // namespace fmmain
