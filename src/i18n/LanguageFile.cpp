#include "i18n/LanguageFile.h"

#include "model/TextRules.h"

#include <QStringDecoder>

const QString TLanguageFile::DefaultSection = QStringLiteral("---default---");

QStringList TLanguageFile::SplitLines(const QByteArray &utf8)
{
    QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decode(utf8);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return TextRules::SplitLines(text);
}

TLanguageFile TLanguageFile::Parse(const QByteArray &utf8)
{
    return Parse(SplitLines(utf8));
}

TLanguageFile TLanguageFile::Parse(const QStringList &lines)
{
    TLanguageFile file;
    QString section = DefaultSection;
    TSection *current = nullptr;
    for (const QString &line : lines) {
        // A line of blanks is as empty as an empty one: hand-edited files
        // keep trailing blanks after a header, which must not make the
        // header's section exist with nothing in it.
        if (TextRules::Trim(QStringView(line)).isEmpty())
            continue;
        const qsizetype open = line.indexOf(QLatin1Char('['));
        if (open >= 0) {
            // "[TfmMain]", also "[TfmMain" without its bracket; a text can
            // therefore never hold "[".
            const qsizetype close = line.indexOf(QLatin1Char(']'), open + 1);
            section = line.mid(open + 1, close < 0 ? -1 : close - open - 1);
            current = nullptr;
            continue;
        }
        if (!current) {
            file.FSections.append(TSection{section, {}});
            current = &file.FSections.last();
        }
        current->Lines << line;
    }
    return file;
}

QStringList TLanguageFile::Lines(const QString &section) const
{
    for (const TSection &s : FSections) {
        if (s.Name.compare(section, Qt::CaseInsensitive) == 0)
            return s.Lines;
    }
    for (const TSection &s : FSections) {
        if (s.Name == DefaultSection)
            return s.Lines;
    }
    return QStringList();
}

TLanguageFile::TEntry TLanguageFile::Entry(const QString &line)
{
    TEntry entry;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return entry;
    const QStringView key = TextRules::Trim(QStringView(line).left(eq));
    // Only decimal keys from 1 to 65535: a key of 65537 must not turn into
    // key 1 on its way into a 16-bit number.
    bool ok = false;
    const uint number = key.toUInt(&ok, 10);
    const bool digitsOnly = !key.isEmpty() && key.at(0).isDigit();
    if (ok && digitsOnly && number >= 1 && number <= 65535)
        entry.Key = quint16(number);
    entry.Value = TextRules::Trim(QStringView(line).mid(eq + 1)).toString();
    return entry;
}
