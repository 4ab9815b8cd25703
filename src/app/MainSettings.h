#pragma once

#include "app/OutputSettings.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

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

    // One key of the settings file: its name, how it is read into the
    // settings and written from them, and when it is written.
    struct TKey
    {
        enum class TWritten {
            Always,
            WhenNotEmpty,     // an empty value leaves the file's as it is
            RemovedWhenEmpty, // an empty value removes the key
            WrittenOnly,      // written, never read back
            Cleared,          // a list older versions kept: written empty, never read
        };
        QString Name;
        TWritten When = TWritten::Always;
        std::function<void(TStorage &, const QString &key, TMainSettings &)> Read; // null: never read
        std::function<void(TStorage &, const QString &key, const TMainSettings &)> Write;
    };
    // Every key, in the order they are written.
    static const std::vector<TKey> &Keys();

    // Reads the keys; a value missing from the file keeps what the settings
    // held (their defaults), the country rule first deciding currency and
    // INTU.BID ("ca" gives Canada).
    void Read(TStorage &store, const QString &defaultCountry);
    void Write(TStorage &store) const;
};
