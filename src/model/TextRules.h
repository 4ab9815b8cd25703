#pragma once

#include <QString>
#include <QStringView>

// The two text rules that statement files need everywhere: trimming drops
// every character from code 0 to 32 at both ends (tabs, stray CR, NUL
// padding), and plain upper case touches the letters a to z only.
namespace TextRules {

inline bool IsTrimmed(QChar c) { return c.unicode() <= 32; }

inline QStringView Trim(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && IsTrimmed(s.at(b)))
        ++b;
    while (e > b && IsTrimmed(s.at(e - 1)))
        --e;
    // sliced, not mid: the bounds are known, and readers trim every line of
    // files of millions.
    return s.sliced(b, e - b);
}

inline QString Trim(const QString &s)
{
    const QStringView t = Trim(QStringView(s));
    return t.size() == s.size() ? s : t.toString();
}

inline QString AsciiUpper(const QString &s)
{
    QString r = s;
    for (QChar &c : r) {
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(c.unicode() - 32);
    }
    return r;
}

} // namespace TextRules
