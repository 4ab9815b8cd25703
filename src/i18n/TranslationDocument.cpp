/*
 * Builds the translation editor's rows from the raw lines of two language files and turns the rows
 * back into a file. Load first indexes the base texts by section and key, then walks the target in
 * its own order and looks up each original. A base key that the target lacks gets no row. Nothing
 * is kept between calls.
 */
#include "i18n/TranslationDocument.h"

#include "i18n/LanguageFile.h"
#include "model/TextRules.h"

#include <QHash>
#include <QSaveFile>

namespace {

// The section a header line opens, as the translator reads it.
QString SectionOf(const QString &line)
{
    const qsizetype open = line.indexOf(QLatin1Char('['));
    if (open < 0)
        return QString();
    const qsizetype close = line.indexOf(QLatin1Char(']'), open + 1);
    // "[TfmMain]" gives "tfmmain". Without a closing bracket the length is -1, which makes mid run
    // to the end of the line.
    return line.mid(open + 1, close < 0 ? -1 : close - open - 1).toLower();
}

QString KeyOf(const QString &line, qsizetype eq)
{
    return TextRules::Trim(QStringView(line).left(eq)).toString();
}

} // namespace

QList<TTranslationRow> TTranslationDocument::Load(const QStringList &baseLines, const QStringList &targetLines)
{
    QHash<QString, QString> base; // section + "\n" + key -> text
    QString section = TLanguageFile::DefaultSection.toLower();
    for (const QString &line : baseLines) {
        if (line.contains(QLatin1Char('['))) {
            section = SectionOf(line);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A newline cannot occur within a line, so it keeps section and key apart without
        // ambiguity.
        const QString id = section + QLatin1Char('\n') + KeyOf(line, eq);
        // The first text of a key written twice in a section is kept.
        if (eq >= 0 && !base.contains(id))
            base.insert(id, TLanguageFile::Entry(line).Value);
    }

    const QStringList &lines = targetLines.isEmpty() ? baseLines : targetLines;
    QList<TTranslationRow> rows;
    // The first loop leaves the base's last section behind, so the walk over the target has to
    // start again at the default one.
    section = TLanguageFile::DefaultSection.toLower();
    for (const QString &line : lines) {
        if (TextRules::Trim(QStringView(line)).isEmpty())
            continue;
        TTranslationRow row;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A text never holds "[", so such a line is a header even with "=".
        if (line.contains(QLatin1Char('[')) || eq < 0) {
            if (line.contains(QLatin1Char('[')))
                section = SectionOf(line);
            row.Name = row.Original = row.Text = line;
            row.IsHeader = true;
        } else {
            row.Name = KeyOf(line, eq);
            row.Text = TLanguageFile::Entry(line).Value;
            // "10003=Durchsuchen" under [TfmMain] looks up "tfmmain", newline, "10003" and gets
            // the base's "Browse".
            row.Original = base.value(section + QLatin1Char('\n') + row.Name, row.Text);
        }
        rows << row;
    }
    return rows;
}

QByteArray TTranslationDocument::Text(const QList<TTranslationRow> &rows)
{
    QString text;
    for (const TTranslationRow &row : rows) {
        text += row.IsHeader ? row.Name : row.Name + QLatin1Char('=') + row.Text;
        text += QLatin1Char('\n');
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

bool TTranslationDocument::Save(const QList<TTranslationRow> &rows, const QString &fileName, QString *error)
{
    // Saving no rows would replace an existing translation with a file holding only the byte-order
    // mark.
    if (rows.isEmpty()) {
        if (error)
            *error = QStringLiteral("Nothing to save");
        return false;
    }
    QSaveFile file(fileName);
    const QByteArray bytes = Text(rows);
    // The steps stop at the first failure. Without a commit QSaveFile drops its temporary file,
    // and the old file stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
