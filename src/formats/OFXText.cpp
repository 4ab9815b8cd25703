#include "formats/OFXText.h"

#include "model/TextRules.h"

using TextRules::Trim;

namespace {

QString CleanValue(const QString &value)
{
    // Trim, drop what would open or close an element, trim what that uncovered.
    QString v = Trim(value);
    // One look for the four characters that need work; most values have none.
    const bool special = std::any_of(v.cbegin(), v.cend(), OFXText::IsMarkupOrLineEnd);
    if (special && (v.contains(QLatin1Char('<')) || v.contains(QLatin1Char('>')))) {
        v.remove(QLatin1Char('<'));
        v.remove(QLatin1Char('>'));
        v = Trim(v);
    }
    if (v.isEmpty())
        return v;
    // An SGML value ends at the line end; a line break inside it would cut it.
    if (special && (v.contains(QLatin1Char('\n')) || v.contains(QLatin1Char('\r')))) {
        v.replace(QLatin1Char('\r'), QLatin1Char(' '));
        v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    return v;
}

} // namespace

namespace OFXText {

QStringView CleanedValue(QStringView value, QString &storage)
{
    storage = CleanValue(value.toString());
    return storage;
}

QString EscapedValue(const QString &value)
{
    QString storage;
    const QStringView escaped = EscapedValue(QStringView(value), storage);
    return escaped.data() == value.constData() ? value : storage;
}

QString StripMarkup(QString s)
{
    if (!s.contains(QLatin1Char('<')) && !s.contains(QLatin1Char('>')))
        return s;
    s.remove(QStringLiteral("<br>"), Qt::CaseInsensitive);
    s.remove(QLatin1Char('<'));
    s.remove(QLatin1Char('>'));
    return s;
}

QStringView LeftView(QStringView s, qsizetype n)
{
    if (n < 0 || s.size() <= n)
        return s;
    if (n > 0 && s.at(n - 1).isHighSurrogate())
        --n;
    return s.first(n);
}

QString LeftChars(const QString &s, qsizetype n)
{
    if (n < 0 || s.size() <= n)
        return s;
    return LeftView(s, n).toString();
}

QString DigitsOf(const QString &s)
{
    QString digits;
    digits.reserve(s.size());
    for (const QChar c : s) {
        if (TextRules::IsAsciiDigit(c))
            digits += c;
    }
    return digits;
}

quint32 Fnv1aAdd(quint32 hash, const char *bytes, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i)
        hash = Fnv1aStep(hash, quint8(bytes[i]));
    return hash;
}

quint32 Fnv1a(const QByteArray &bytes)
{
    return Fnv1aAdd(kFnvBasis, bytes.constData(), bytes.size());
}

} // namespace OFXText
