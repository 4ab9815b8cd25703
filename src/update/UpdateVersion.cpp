/*
 * Parses the server's version file and puts version texts in order. CompareVersions has Split cut
 * each text into numbers and a suffix, compares the numbers pairwise and turns to CompareSuffixes
 * only when they are all equal. The numbers stay text throughout, so their length has no limit.
 * ReadVersionFile does not judge what it reads: it fills the fields and gathers the signed lines
 * for a later signature check.
 */
#include "update/UpdateVersion.h"

#include <QList>
#include <QRegularExpression>
#include <QStringView>

#include <iterator>

namespace {

// Both members are views into the text given to Split, which must outlive them.
struct TSplitVersion
{
    QList<QStringView> Numbers; // digits only, leading zeros removed
    QStringView Suffix;
};

// "3.0.010-beta" gives the numbers 3, 0, 10 and the suffix "-beta"; a text that starts with no
// digit becomes all suffix.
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
        // CompareNumbers goes by length first, so "010" must shrink to "10" or it would beat "99".
        // The last digit stays, which keeps "0" from becoming empty.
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
    // "9" against "10" is decided here, 1 digit against 2; as plain text "9" would come out
    // larger.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

struct TPreRelease
{
    int Stage = -1;     // index in the stages below; -1: not a pre-release
    QStringView Number; // "2" of "-beta2" or "-beta.2"; may be empty
};

// "-beta", "-beta2", "-beta.2", "-RC1": the stage and its number.
TPreRelease PreReleaseOf(QStringView suffix)
{
    // The order is the ranking: the index becomes Stage, and CompareSuffixes takes the lower one
    // as older.
    static const char *const stages[] = {"dev", "alpha", "beta", "pre", "preview", "rc"};
    TPreRelease p;
    if (!suffix.startsWith(QLatin1Char('-')))
        return p;
    QStringView word = suffix.mid(1);
    qsizetype letters = 0;
    while (letters < word.size() && word[letters].isLetter())
        ++letters;
    QStringView rest = word.mid(letters);
    if (rest.startsWith(QLatin1Char('.')))
        rest = rest.mid(1);
    // Anything but digits after the word makes it no pre-release: "-beta2x" ranks with the
    // partners' builds.
    for (const QChar c : rest) {
        if (!c.isDigit())
            return p;
    }
    for (int i = 0; i < int(std::size(stages)); ++i) {
        // The whole word must match, so "-pre" is not taken for "-preview", nor "-developer" for
        // "-dev".
        if (word.left(letters).compare(QLatin1String(stages[i]), Qt::CaseInsensitive) == 0) {
            p.Stage = i;
            while (rest.size() > 1 && rest.front() == QLatin1Char('0'))
                rest = rest.mid(1);
            // An empty number is shorter than any other, so "-beta" comes before "-beta1".
            p.Number = rest;
            return p;
        }
    }
    return p;
}

// Pre-releases before the release, the release before partners' builds.
int CompareSuffixes(QStringView a, QStringView b)
{
    const TPreRelease pa = PreReleaseOf(a);
    const TPreRelease pb = PreReleaseOf(b);
    auto rank = [](QStringView suffix, const TPreRelease &p) { return p.Stage >= 0 ? 0 : suffix.isEmpty() ? 1 : 2; };
    // Rank 0 is a pre-release, 1 the plain release, 2 any other suffix; stages and numbers matter
    // only when both ranks are 0.
    const int ra = rank(a, pa), rb = rank(b, pb);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    if (ra == 0) {
        if (pa.Stage != pb.Stage)
            return pa.Stage < pb.Stage ? -1 : 1;
        return CompareNumbers(pa.Number, pb.Number);
    }
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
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
    const int c = CompareSuffixes(va.Suffix, vb.Suffix);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Stricter than CompareVersions, which accepts any text: here at most six numbers of up to nine
// digits each, and a suffix needs its "-".
bool IsVersionText(const QString &text)
{
    // Numbers joined by dots, then optionally "-" and a word of letters,
    // digits, dots, hyphens or underscores.
    static const QRegularExpression version(
        QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9}){0,5}(-[0-9A-Za-z][0-9A-Za-z._-]{0,49})?[ \t]*$"));
    return version.match(text).hasMatch();
}

TVersionFile ReadVersionFile(const QByteArray &text)
{
    TVersionFile file;
    const QString all = QString::fromUtf8(text);
    for (QStringView line : QStringView(all).split(QLatin1Char('\n'))) {
        // Servers on Windows end lines with CR LF.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Only the first "=" divides the line, so the padding "=" at the end of a base64 signature
        // stays in the value.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QStringView name = eq < 0 ? QStringView() : line.left(eq);
        const bool signature = name.compare(QLatin1String("signature"), Qt::CaseInsensitive) == 0;
        // Unknown lines and lines without "=" are signed too, so they must be collected before the
        // loop skips them. Order and spaces are kept, since a single changed byte breaks the
        // signature.
        if (!line.isEmpty() && !signature)
            file.SignedText += line.toUtf8() + '\n';
        if (eq < 0)
            continue;
        const QString value = line.mid(eq + 1).toString();
        // When a name is repeated, the last line wins; a name with a space before the "=" matches
        // none of these.
        if (name.compare(QLatin1String("version"), Qt::CaseInsensitive) == 0)
            file.Version = value;
        else if (name.compare(QLatin1String("description"), Qt::CaseInsensitive) == 0)
            file.Description = value;
        else if (name.compare(QLatin1String("sha256"), Qt::CaseInsensitive) == 0)
            file.Sha256 = value;
        else if (signature)
            file.Signature = value;
    }
    return file;
}
