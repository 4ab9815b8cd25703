/*
 * Puts version texts in order and reads the fields of a version file. CompareVersions has Split
 * cut each text into dotted numbers and a trimmed suffix, compares the numbers pair by pair
 * through CompareNumbers, and looks at the suffixes only when all pairs are equal. ReadVersionFile
 * stands apart and keeps the version as plain text, without checking its form.
 */
#include "update/UpdateVersion.h"

#include <QList>
#include <QStringView>

namespace {

struct TSplitVersion
{
    // These and Suffix are views into the text given to Split, which must outlive the result.
    QList<QStringView> Numbers; // digits only, leading zeros removed
    QStringView Suffix;
};

TSplitVersion Split(QStringView text)
{
    TSplitVersion v;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype start = i;
        while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128)
            ++i;
        if (i == start)
            break;
        QStringView number = text.mid(start, i - start);
        // CompareNumbers takes the longer number as the greater, so "010" has to become "10". The
        // last digit stays: "000" gives "0", not an empty view.
        while (number.size() > 1 && number.front() == QLatin1Char('0'))
            number = number.mid(1);
        v.Numbers.append(number);
        // A dot continues the numbers only when a digit follows it.
        if (i + 1 < text.size() && text[i] == QLatin1Char('.') && text[i + 1].isDigit())
            ++i;
        else
            break;
    }
    // "3.0.10.0 " from a hand-edited version file is still 3.0.10.0.
    v.Suffix = text.mid(i).trimmed();
    return v;
}

// Numbers of any length compare without overflow: by length, then digits.
int CompareNumbers(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

} // namespace

int CompareVersions(const QString &a, const QString &b)
{
    const TSplitVersion va = Split(a);
    const TSplitVersion vb = Split(b);
    const qsizetype n = qMax(va.Numbers.size(), vb.Numbers.size());
    static const QString zero = QStringLiteral("0");
    for (qsizetype i = 0; i < n; ++i) {
        const QStringView x = i < va.Numbers.size() ? va.Numbers[i] : QStringView(zero);
        const QStringView y = i < vb.Numbers.size() ? vb.Numbers[i] : QStringView(zero);
        if (const int c = CompareNumbers(x, y))
            return c;
    }
    if (va.Suffix.isEmpty() != vb.Suffix.isEmpty())
        return va.Suffix.isEmpty() ? -1 : 1;
    const int c = va.Suffix.compare(vb.Suffix);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

TVersionFile ReadVersionFile(const QByteArray &text)
{
    TVersionFile file;
    const QString all = QString::fromUtf8(text);
    for (QStringView line : QStringView(all).split(QLatin1Char('\n'))) {
        // Servers on Windows end lines with CR LF.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QStringView name = line.left(eq);
        // Only the first = separates, so the = padding of a base64 signature stays in the value.
        const QString value = line.mid(eq + 1).toString();
        if (name.compare(QLatin1String("version"), Qt::CaseInsensitive) == 0)
            file.Version = value;
        else if (name.compare(QLatin1String("description"), Qt::CaseInsensitive) == 0)
            file.Description = value;
        else if (name.compare(QLatin1String("signature"), Qt::CaseInsensitive) == 0)
            file.Signature = value;
    }
    return file;
}
