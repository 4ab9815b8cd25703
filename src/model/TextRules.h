#pragma once

#include <QString>
#include <QStringView>

// The two text rules that statement files need everywhere: trimming drops
// every character from code 0 to 32 at both ends (tabs, stray CR, NUL
// padding), and plain upper case touches the letters a to z only.
namespace TextRules {

inline bool IsTrimmed(QChar c) { return c.unicode() <= 32; }

// The digits 0 to 9 only; other scripts' digits are no part of a number here.
inline bool IsAsciiDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

inline QStringView Trim(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && IsTrimmed(s.at(b)))
        ++b;
    while (e > b && IsTrimmed(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}

inline QString Trim(const QString &s)
{
    const QStringView t = Trim(QStringView(s));
    return t.size() == s.size() ? s : t.toString();
}

inline QString AsciiUpper(QString s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        if (c >= u'a' && c <= u'z')
            s[i] = QChar(char16_t(c - 32));
    }
    return s;
}

} // namespace TextRules
