/*
 * Turns INI text into a flat list of lines, each tagged with the section in force and, for a
 * setting, its key, and edits and writes the text from that same list. Lookups, insertions and
 * removals all work by index into FLines, whose order is the order of the text. FindKey decides
 * which line counts, for reading and for changing alike. A value is not stored apart: it is cut
 * out of the line's Text when asked for, so Section, Key and Text of a line must be kept in step.
 */
#include "formats/CSVProfile.h"

#include <QFile>
#include <QSaveFile>

namespace {

// Expects a trimmed line. Only a leading mark makes a comment, so "date = #2" keeps its value.
bool IsComment(const QString &trimmed)
{
    return trimmed.startsWith(QLatin1Char('#')) || trimmed.startsWith(QLatin1Char(';'));
}

} // namespace

TCSVProfile TCSVProfile::FromText(const QString &text)
{
    TCSVProfile profile;
    QString body = text;
    if (body.startsWith(QChar(0xFEFF)))
        body.remove(0, 1);
    QStringList lines = body.split(QLatin1Char('\n'));
    // A final line end adds no empty line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QString section;
    for (QString line : lines) {
        // The carriage return goes here and ToText ends lines with a bare line feed, so a CRLF
        // text is written back with LF.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        TLine l{section, QString(), line};
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            section = trimmed.mid(1, trimmed.size() - 2).trimmed().toLower();
            // The line was tagged with the section before it; a heading belongs to the section it
            // opens, or SetValue could not find the place after it.
            l.Section = section;
        } else if (!trimmed.isEmpty() && !IsComment(trimmed)) {
            const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
            // A line that starts with "=" has no name before it and stays without a Key, kept as
            // text only.
            if (eq > 0)
                l.Key = trimmed.left(eq).trimmed().toLower();
        }
        profile.FLines.append(l);
    }
    return profile;
}

bool TCSVProfile::Load(const QString &path, TCSVProfile &profile, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    // Assigned only once the file is open, so a failed open leaves the caller's profile as it was.
    profile = FromText(QString::fromUtf8(f.readAll()));
    return true;
}

QString TCSVProfile::ToText() const
{
    QString text;
    for (const TLine &l : FLines)
        text += l.Text + QLatin1Char('\n');
    return text;
}

bool TCSVProfile::Save(const QString &path, QString *error) const
{
    QSaveFile f(path);
    // The steps run in this order and stop at the first failure; without a commit, QSaveFile
    // discards what was written.
    if (!f.open(QIODevice::WriteOnly) || f.write(ToText().toUtf8()) < 0 || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

// Gives the index in FLines, or -1; it holds only until a line is inserted or removed. The key
// must not be empty, since headings, comments and blank lines carry an empty Key and would match.
qsizetype TCSVProfile::FindKey(const QString &section, const QString &key) const
{
    const QString s = section.toLower();
    const QString k = key.toLower();
    // The last line of a key given twice wins, as in any INI reader.
    for (qsizetype i = FLines.size() - 1; i >= 0; --i) {
        if (FLines[i].Key == k && FLines[i].Section == s)
            return i;
    }
    return -1;
}

QString TCSVProfile::Value(const QString &section, const QString &key) const
{
    const qsizetype i = FindKey(section, key);
    if (i < 0)
        return QString();
    const QString &text = FLines[i].Text;
    // Only the first "=" ends the key, so "skip-if = Status = Pending" gives "Status = Pending".
    return text.mid(text.indexOf(QLatin1Char('=')) + 1).trimmed();
}

bool TCSVProfile::Has(const QString &section, const QString &key) const
{
    return FindKey(section, key) >= 0;
}

void TCSVProfile::SetValue(const QString &section, const QString &key, const QString &value)
{
    const QString line = key + QStringLiteral(" = ") + value;
    const qsizetype i = FindKey(section, key);
    if (i >= 0) {
        // The key keeps its own spelling and indentation.
        const QString &old = FLines[i].Text;
        const qsizetype eq = old.indexOf(QLatin1Char('='));
        qsizetype indent = 0;
        while (indent < old.size() && old.at(indent).isSpace())
            ++indent;
        // Only the spacing around "=" is made uniform: "  Date=auto" set to "#2" becomes "  Date =
        // #2".
        FLines[i].Text = old.left(indent) + old.mid(indent, eq - indent).trimmed() + QStringLiteral(" = ") + value;
        return;
    }
    const QString s = section.toLower();
    // After the section's last key line, else right after its heading.
    qsizetype at = -1;
    for (qsizetype j = 0; j < FLines.size(); ++j) {
        if (FLines[j].Section != s)
            continue;
        // Comments and blank lines do not move the place, so those that trail a section stay below
        // the new key.
        if (FLines[j].Key.isEmpty() && !FLines[j].Text.trimmed().startsWith(QLatin1Char('[')))
            continue;
        at = j + 1;
    }
    if (at < 0) {
        // The blank line before a new heading is tagged with the section above it, to which it
        // belongs in the text.
        if (!FLines.isEmpty() && !FLines.last().Text.trimmed().isEmpty())
            FLines.append({FLines.last().Section, QString(), QString()});
        FLines.append({s, QString(), QLatin1Char('[') + s + QLatin1Char(']')});
        at = FLines.size();
    }
    FLines.insert(at, {s, key.toLower(), line});
}

void TCSVProfile::Remove(const QString &section, const QString &key)
{
    qsizetype i;
    // Loops because a key may be given twice: taking out just the last line would bring the
    // earlier value back into force.
    while ((i = FindKey(section, key)) >= 0)
        FLines.removeAt(i);
}

void TCSVProfile::AddComment(const QString &section, const QString &comment)
{
    const QString s = section.toLower();
    qsizetype at = -1;
    for (qsizetype j = 0; j < FLines.size(); ++j) {
        // Unlike in SetValue, comments count here, so comments added one after another keep their
        // order.
        if (FLines[j].Section == s && !FLines[j].Text.trimmed().isEmpty())
            at = j + 1;
    }
    if (at < 0) {
        FLines.append({s, QString(), QLatin1Char('[') + s + QLatin1Char(']')});
        at = FLines.size();
    }
    FLines.insert(at, {s, QString(), QStringLiteral("# ") + comment});
}

void TCSVProfile::CommentKey(const QString &section, const QString &key, const QString &comment)
{
    const qsizetype i = FindKey(section, key);
    if (i < 0)
        return;
    // The comment takes the key's index and pushes the key down, so repeated calls stack above the
    // key in the order they were made.
    FLines.insert(i, {FLines[i].Section, QString(), QStringLiteral("# ") + comment});
}

QStringList TCSVProfile::Keys(const QString &section) const
{
    QStringList keys;
    const QString s = section.toLower();
    for (const TLine &l : FLines) {
        // Keys come out in lower case, and a repeated key once, at the place of its first line.
        if (l.Section == s && !l.Key.isEmpty() && !keys.contains(l.Key))
            keys << l.Key;
    }
    return keys;
}

int TCSVProfile::Version() const
{
    bool ok = false;
    const int v = Value(QStringLiteral("profile"), QStringLiteral("version")).toInt(&ok);
    // A missing version and one such as "1.5" both give 0, which Problem reports as no version.
    return ok ? v : 0;
}

QString TCSVProfile::Problem() const
{
    const int v = Version();
    if (v <= 0)
        return QStringLiteral("the profile has no version (version = %1 under [profile])").arg(kVersion);
    if (v > kVersion)
        return QStringLiteral("profile version %1 is newer than this program's %2").arg(v).arg(kVersion);
    return QString();
}

// Walks the text once, with quoted telling whether a quote is open and wasQuoted whether the
// current item had one. For example, a, "b, c", "" gives three items: a, then b, c with its comma,
// then an empty one.
QStringList TCSVProfile::SplitList(const QString &value)
{
    QStringList items;
    QString item;
    bool quoted = false;
    bool wasQuoted = false;
    const auto finish = [&] {
        // A quoted item keeps its outer spaces; a bare one loses them.
        items << (wasQuoted ? item : item.trimmed());
        item.clear();
        wasQuoted = false;
    };
    // A blank value is an empty list, not a list of one empty item.
    if (value.trimmed().isEmpty())
        return items;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < value.size() && value.at(i + 1) == QLatin1Char('"')) {
                    // A doubled quote inside quotes stands for one, and the index steps over the
                    // second.
                    item += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                item += c;
            }
        } else if (c == QLatin1Char('"') && item.trimmed().isEmpty()) {
            // A quote opens an item only when nothing but spaces came before it; in 5" pipe it is
            // plain text.
            item.clear();
            quoted = true;
            wasQuoted = true;
        } else if (c == QLatin1Char(',')) {
            finish();
        } else if (!wasQuoted) {
            // Text between a closing quote and the next comma is dropped.
            item += c;
        }
    }
    finish();
    return items;
}

// The reverse of SplitList: it quotes the items that would not come back the same bare, so say
// "hi" is written as "say ""hi""".
QString TCSVProfile::JoinList(const QStringList &items)
{
    QStringList parts;
    for (const QString &item : items) {
        if (item.isEmpty() || item.contains(QLatin1Char(',')) || item.contains(QLatin1Char('"'))
            || item != item.trimmed()) {
            QString q = item;
            q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            parts << QLatin1Char('"') + q + QLatin1Char('"');
        } else {
            parts << item;
        }
    }
    return parts.join(QStringLiteral(", "));
}
