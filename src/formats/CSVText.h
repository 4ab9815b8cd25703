#pragma once

#include <QByteArray>
#include <QString>

// Turns the bytes of a delimited-text file into text: by the encoding a
// profile names (an ICU converter name), or found out: a byte-order mark,
// valid UTF-8, UTF-16 without a mark, ICU's charset detector for 8-bit
// text, else the system code page.
struct TCSVDecoded
{
    QString Text;
    QString Encoding; // the converter used ("utf-8", "windows-1252", ...)
    QString Reason;   // why, for the detection's comments
    QString Problem;  // an encoding ICU does not know; Text is then empty
};

class TCSVText
{
public:
    static TCSVDecoded Decode(const QByteArray &bytes, const QString &encoding = QStringLiteral("auto"));
    // Decodes with one ICU converter; false when ICU has none of that name.
    static bool DecodeWith(const QByteArray &bytes, const QString &name, QString &text);
};
