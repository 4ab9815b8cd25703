#pragma once

#include "app/OutputSettings.h"

#include <QString>
#include <QStringList>

class TStorage;

// Everything of the main window that the settings file keeps, except the
// window's own position and size.
struct TMainSettings
{
    TOutputSettings Output;
    QString InputDateFormat = QStringLiteral("M/D/Y");
    QStringList PayeeMapping;       // lines "original=new value"
    QString LoadPath;               // written only when not empty
    QString SavePath;               // written only when not empty
    QString CurrentProfile;         // removed from the file when empty
    bool NoBodyDetection = false;   // carried unchanged
    int CreditCardSwitch = 0;       // carried unchanged

    static QStringList InputDateFormats(); // "M/D/Y", "D/M/Y", "Y/M/D"

    // Reads the keys; values missing from the file keep the defaults, the
    // country rule deciding currency and INTU.BID ("ca" gives Canada).
    void Read(TStorage &store, const QString &defaultCountry);
    void Write(TStorage &store) const;
};
