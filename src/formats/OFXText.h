#pragma once

#include "model/TextRules.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <charconv>
#include <cstring>

// A short ASCII text built without QString: a date, an amount, a FITID.
struct TShortText
{
    // Room for the longest of them: an amount near the largest double has
    // 309 digits before its two decimals.
    char Data[320];
    qsizetype Size = 0;

    QString ToString() const { return QString::fromLatin1(Data, Size); }
    void Assign(QStringView text)
    {
        Size = std::min<qsizetype>(text.size(), qsizetype(sizeof Data));
        for (qsizetype i = 0; i < Size; ++i)
            Data[i] = char(text.at(i).unicode());
    }
    void Append(const char *text, qsizetype size)
    {
        size = std::min<qsizetype>(size, qsizetype(sizeof Data) - Size);
        std::memcpy(Data + Size, text, size_t(size));
        Size += size;
    }
    void Append(const QByteArray &text) { Append(text.constData(), text.size()); }
    void AppendNumber(quint64 value) { Size = std::to_chars(Data + Size, Data + sizeof Data, value).ptr - Data; }
};

namespace OFXText {

// What would open or close an element or end its value.
inline bool IsMarkupOrLineEnd(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'<' || u == u'>' || u == u'\n' || u == u'\r';
}

// True when EscapedValue would change the value (or drop it as blank).
inline bool NeedsEscaping(QStringView v)
{
    if (v.isEmpty())
        return false;
    if (TextRules::IsTrimmed(v.front()) || TextRules::IsTrimmed(v.back()))
        return true;
    return std::any_of(v.cbegin(), v.cend(), IsMarkupOrLineEnd);
}

// The cleaning itself, for a value that needs it.
QStringView CleanedValue(QStringView value, QString &storage);

// The one place element values are made safe: trimmed, without "<" or
// ">", line breaks as blanks, trimmed again. Gives value itself when it
// needs none of that, else the cleaned text kept in storage; empty when
// nothing is left to write.
inline QStringView EscapedValue(QStringView value, QString &storage)
{
    return NeedsEscaping(value) ? CleanedValue(value, storage) : value;
}
QString EscapedValue(const QString &value);

// Removes "<br>" in any case, then every "<" and ">": bank exports carry
// HTML line breaks and angle brackets that would end an SGML element.
QString StripMarkup(QString s);

// The first n characters, one fewer when the cut would split a surrogate
// pair; all of s for a negative n.
QStringView LeftView(QStringView s, qsizetype n);
QString LeftChars(const QString &s, qsizetype n);

// Only the digits of s, in order.
QString DigitsOf(const QString &s);

// 32-bit FNV-1a of bytes, and a hash continued with more of them.
constexpr quint32 kFnvBasis = 2166136261u;
inline quint32 Fnv1aStep(quint32 hash, quint8 byte) { return (hash ^ byte) * 16777619u; }
quint32 Fnv1aAdd(quint32 hash, const char *bytes, qsizetype size);
quint32 Fnv1a(const QByteArray &bytes);

} // namespace OFXText
