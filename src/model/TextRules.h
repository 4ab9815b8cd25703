#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

// The small text rules that statement files need everywhere: trimming drops
// every character from code 0 to 32 at both ends (tabs, stray CR, NUL
// padding), plain upper case touches the letters a to z only, digits are
// the ASCII ones, and lines end at CR LF, LF or CR.
namespace TextRules {

inline bool IsTrimmed(QChar c) { return c.unicode() <= 32; }

// A line of a binary file rather than of a text: a NUL, or four control
// characters (other than tab, form feed, vertical tab and the DOS end of
// file) in its first 256 characters. A JPEG starts "\xFF\xD8\xFF\xE0\0",
// random bytes hold one control character in eight; a statement may still
// have a stray one in a payee.
inline bool LooksBinary(QStringView line)
{
    int controls = 0;
    const qsizetype n = line.size() < 256 ? line.size() : 256;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = line.at(i).unicode();
        if (u == 0)
            return true;
        if (u < 32 && u != u'\t' && u != u'\f' && u != u'\v' && u != 0x1A && ++controls >= 4)
            return true;
    }
    return false;
}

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
    // sliced, not mid: the bounds are known, and readers trim every line of
    // files of millions.
    return s.sliced(b, e - b);
}

inline QString Trim(const QString &s)
{
    const QStringView t = Trim(QStringView(s));
    return t.size() == s.size() ? s : t.toString();
}

// The one-character text of an ASCII code (below 128), one shared copy each:
// files of millions of lines repeat the same marks and field letters.
inline const QString &AsciiLetter(char16_t code)
{
    static const std::array<QString, 128> letters = [] {
        std::array<QString, 128> t;
        for (char16_t i = 0; i < 128; ++i)
            t[i] = QString(QChar(i));
        return t;
    }();
    return letters[code & 127];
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

// The name part of a path written with either kind of separator.
inline QString FileNamePart(const QString &path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? path : path.sliced(cut + 1);
}

// Splits text at CR LF, LF or CR; a final line end adds no empty line.
inline QStringList SplitLines(const QString &text)
{
    QStringList lines;
    const qsizetype n = text.size();
    const QChar *p = text.constData();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c != u'\n' && c != u'\r')
            continue;
        lines << text.mid(start, i - start);
        if (c == u'\r' && i + 1 < n && p[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

// A plain number such as "-1234.56" or "1.5E3": an optional sign, digits
// with at most one decimal separator, and an optional exponent; no
// thousands separators. Blanks around it are allowed. False, leaving value
// as it was, for anything else and for a number out of the double range.
inline bool ReadPlainNumber(QStringView text, QChar decimalSeparator, double &value)
{
    const QStringView s = Trim(text);
    const qsizetype n = s.size();
    std::string ascii;
    ascii.reserve(size_t(n));
    qsizetype i = 0;
    if (i < n && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-'))) {
        if (s.at(i) == QLatin1Char('-'))
            ascii.push_back('-');
        ++i;
    }
    int digits = 0;
    const auto takeDigits = [&] {
        for (; i < n && IsAsciiDigit(s.at(i)); ++i, ++digits)
            ascii.push_back(char(s.at(i).unicode()));
    };
    takeDigits();
    if (i < n && s.at(i) == decimalSeparator) {
        ascii.push_back('.');
        ++i;
        takeDigits();
    }
    if (digits == 0)
        return false;
    if (i < n && (s.at(i) == QLatin1Char('e') || s.at(i) == QLatin1Char('E'))) {
        ascii.push_back('e');
        ++i;
        if (i < n && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-')))
            ascii.push_back(char(s.at(i++).unicode()));
        if (i == n || !IsAsciiDigit(s.at(i)))
            return false;
        for (; i < n && IsAsciiDigit(s.at(i)); ++i)
            ascii.push_back(char(s.at(i).unicode()));
    }
    if (i != n)
        return false;
    double number = 0;
    const char *last = ascii.data() + ascii.size();
    const auto res = std::from_chars(ascii.data(), last, number, std::chars_format::general);
    if (res.ec != std::errc() || res.ptr != last || !std::isfinite(number))
        return false;
    value = number;
    return true;
}

} // namespace TextRules
