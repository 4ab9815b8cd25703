/*
 * Merges a translation with the language it is based on and writes the result as a language file.
 * Load turns both texts into rows, gives the target's rows their originals, and then inserts the
 * base's missing entries at the end of their sections. While inserting, it keeps a table of where
 * each section ends, which has to match the growing row list. Save writes the bytes of FileBytes,
 * where each row supplies its own line.
 */
#include "i18n/TranslationTable.h"

#include "i18n/LanguageFile.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSaveFile>

namespace {

// The section a header line opens, by the translator's rule: the text after
// the first "[" up to the first "]", or to the end of the line.
QString SectionOf(const QString &line)
{
    const qsizetype open = line.indexOf(QLatin1Char('['));
    const qsizetype close = line.indexOf(QLatin1Char(']'), open + 1);
    return line.mid(open + 1, close < 0 ? -1 : close - open - 1);
}

QList<TTranslationRow> RowsOf(const QStringList &lines)
{
    QList<TTranslationRow> rows;
    QString section = TLanguageFile::DefaultSection;
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        if (line.contains(QLatin1Char('[')))
            section = SectionOf(line);
        TTranslationRow row;
        // A header row belongs to the section it opens, so a section with no entries still has a
        // known end.
        row.Section = section;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line without "=" becomes a header row even when it has no bracket, so it is written
        // back unchanged.
        if (eq < 0) {
            row.Header = true;
            row.Name = line;
        } else {
            row.Name = line.left(eq).trimmed();
            row.Text = line.mid(eq + 1).trimmed();
            row.Original = row.Text;
        }
        rows.append(row);
    }
    return rows;
}

// Sections compare without regard to letter case, as the translator finds them.
QString KeyOf(const TTranslationRow &row)
{
    // Only the section is lowered; the key keeps its letter case. "TfmMain" and "10003" give
    // "tfmmain", newline, "10003".
    return row.Section.toLower() + QLatin1Char('\n') + row.Name;
}

} // namespace

QString TTranslationRow::Line() const
{
    return Header ? Name : Name + QLatin1Char('=') + Text;
}

QList<TTranslationRow> TTranslationTable::Load(const QStringList &base, const QStringList &target)
{
    const QList<TTranslationRow> baseRows = RowsOf(base);
    QList<TTranslationRow> rows = RowsOf(target);
    if (rows.isEmpty())
        return baseRows;

    // A key written twice counts with its last text, as the window shows it.
    QHash<QString, QString> baseText;
    // Inserting again overwrites, which is what lets the last text win.
    for (const TTranslationRow &row : baseRows) {
        if (!row.Header)
            baseText.insert(KeyOf(row), row.Text);
    }
    QHash<QString, qsizetype> sectionEnd; // one past the section's last row
    QSet<QString> present;
    // The end moves on only while the section's rows follow each other. With [A] in rows 0 to 2,
    // [B] in 3 and 4 and [A] again in 5, the end of A becomes 3 and stays there, because row 5
    // does not continue at 3.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        TTranslationRow &row = rows[i];
        if (!row.Header) {
            const auto found = baseText.constFind(KeyOf(row));
            if (found != baseText.constEnd())
                row.Original = *found;
            present.insert(KeyOf(row));
        }
        // A section written twice grows at its first place, where the
        // translator reads it.
        if (!sectionEnd.contains(row.Section.toLower()) || sectionEnd.value(row.Section.toLower()) == i)
            sectionEnd.insert(row.Section.toLower(), i + 1);
    }

    // Missing entries go in by the base's order. Each one moves its section's end forward, so the
    // next of that section lands after it.
    for (const TTranslationRow &row : baseRows) {
        if (row.Header || present.contains(KeyOf(row)))
            continue;
        const QString section = row.Section.toLower();
        auto end = sectionEnd.find(section);
        if (end == sectionEnd.end()) {
            TTranslationRow header;
            header.Header = true;
            header.Section = row.Section;
            header.Name = QLatin1Char('[') + row.Section + QLatin1Char(']');
            if (section == TLanguageFile::DefaultSection.toLower()) {
                // Lines before the first header: they go first, with no header.
                end = sectionEnd.insert(section, 0);
            } else {
                // With 4 rows in the target the new header takes index 4, the end becomes 5, and
                // the entry is inserted there, right below its header.
                rows.append(header);
                end = sectionEnd.insert(section, rows.size());
            }
        }
        const qsizetype at = *end;
        rows.insert(at, row);
        // Keeps a key that the base holds twice from being added a second time.
        present.insert(KeyOf(row));
        // The inserted row pushes down everything from its position on, so later sections' ends
        // must follow. With ends 3 and 5, a row inserted at 3 makes them 4 and 6. The section's
        // own end is left out of the loop and raised once after it.
        for (auto it = sectionEnd.begin(); it != sectionEnd.end(); ++it) {
            if (*it >= at && it != end)
                ++*it;
        }
        ++*end;
    }
    return rows;
}

QStringList TTranslationTable::Lines(const QList<TTranslationRow> &rows)
{
    QStringList lines;
    lines.reserve(rows.size());
    for (const TTranslationRow &row : rows)
        lines << row.Line();
    return lines;
}

QByteArray TTranslationTable::FileBytes(const QList<TTranslationRow> &rows)
{
    QByteArray bytes("\xEF\xBB\xBF");
    for (const TTranslationRow &row : rows) {
        bytes += row.Line().toUtf8();
        bytes += '\n';
    }
    return bytes;
}

bool TTranslationTable::Save(const QString &fileName, const QList<TTranslationRow> &rows, QString *error)
{
    // Checked before the file is opened, so an existing translation is left alone.
    if (rows.isEmpty()) {
        if (error)
            *error = QStringLiteral("There are no texts to save.");
        return false;
    }
    QSaveFile file(fileName);
    const QByteArray bytes = FileBytes(rows);
    // The byte count is compared so that a partial write counts as a failure and is not committed.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
