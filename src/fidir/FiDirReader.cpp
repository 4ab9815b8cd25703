#include "fidir/FiDirReader.h"

#include "model/TextRules.h"
#include "support/platform/CodePages.h"
#include "support/platform/LocaleFacts.h"
#include "text/LineSource.h"

#include <QFile>
#include <QFileInfo>
#include <QStringConverter>

#include <array>

namespace {

// A line's fields 0 to 11 are read in order; the later ones carry nothing
// this program uses.
constexpr int kLastField = 11;

struct TLineState
{
    TFiDirEntry Entry;
    int StatusField = -1;
    bool HasConnection = false;
};

using TFieldHandler = void (*)(TLineState &state, int index, const QString &field);

void FieldBankID(TLineState &state, int, const QString &field) { state.Entry.BankID = field; }

void FieldDescription(TLineState &state, int, const QString &field) { state.Entry.Description = field; }

// The connection ("&WEB-CONNECT") comes after the status field. Directories
// without a status column put it in field 11, so without a status nothing
// earlier counts: "&WEB-CONNECT" in field 8 before an "ACTIVE" in field 9
// is some other column's text.
void FieldConnection(TLineState &state, int index, const QString &field)
{
    if (state.HasConnection || (state.StatusField < 0 && index <= 10))
        return;
    const QString upper = TextRules::AsciiUpper(field);
    if (!upper.contains(QLatin1String("&WEB-CONNECT")))
        return;
    state.Entry.Supports = TextRules::Trim(upper);
    state.HasConnection = true;
}

// The status sits in field 7, 8 or 9 depending on the directory's version:
// the first of them that mentions ACTIVE is it, and only a plain "ACTIVE"
// (in any case, blanks around it allowed) is shown; "INACTIVE" is not.
void FieldStatusOrConnection(TLineState &state, int index, const QString &field)
{
    if (state.StatusField < 0) {
        const QString upper = TextRules::AsciiUpper(field);
        if (upper.contains(QLatin1String("ACTIVE"))) {
            state.StatusField = index;
            state.Entry.Active = TextRules::Trim(QStringView(upper)) == QLatin1String("ACTIVE");
            return;
        }
    }
    FieldConnection(state, index, field);
}

// The handler of each field by its number; null for fields left alone.
const std::array<TFieldHandler, kLastField + 1> &FieldHandlers()
{
    static const std::array<TFieldHandler, kLastField + 1> table = [] {
        std::array<TFieldHandler, kLastField + 1> t{};
        t[0] = &FieldBankID;
        t[3] = &FieldDescription;
        t[7] = &FieldStatusOrConnection;
        t[8] = &FieldStatusOrConnection;
        t[9] = &FieldStatusOrConnection;
        t[10] = &FieldConnection;
        t[11] = &FieldConnection;
        return t;
    }();
    return table;
}

// A quoted field ("First ""Quoted"" Bank") without its quotes. Text after
// the closing quote is kept as written; an unclosed quote runs to the end.
QString Unquoted(QStringView field)
{
    QString out;
    out.reserve(field.size());
    qsizetype i = 1;
    for (; i < field.size(); ++i) {
        const QChar c = field[i];
        if (c == u'"') {
            if (i + 1 < field.size() && field[i + 1] == u'"') {
                out += c;
                ++i;
                continue;
            }
            ++i;
            break;
        }
        out += c;
    }
    out += field.sliced(i);
    return out;
}

QString FieldText(QStringView field)
{
    return field.startsWith(u'"') ? Unquoted(field) : field.toString();
}

template <typename Lines>
QList<TFiDirEntry> ReadFrom(Lines &&source, qsizetype expected)
{
    QList<TFiDirEntry> entries;
    entries.reserve(expected);
    QStringView line;
    // The first two lines name the directory's version and its columns.
    for (int header = 0; header < 2 && source.Next(line); ++header) {
    }
    while (source.Next(line)) {
        if (TextRules::Trim(line).isEmpty())
            continue;
        TFiDirEntry entry = TFiDirReader::ParseLine(line);
        if (entry.Active)
            entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace

QString TFiDirReader::DecodeText(const QByteArray &bytes)
{
    if (const std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(bytes)) {
        // The decoder drops the mark itself.
        QStringDecoder decoder(*encoding);
        return decoder.decode(bytes);
    }
    return DecodeFromCodePage(bytes, LocaleFacts().AnsiCodePage);
}

QStringList TFiDirReader::SplitFields(QStringView line)
{
    QStringList fields;
    for (const QStringView field : line.tokenize(u'\t'))
        fields << FieldText(field);
    return fields;
}

TFiDirEntry TFiDirReader::ParseLine(QStringView line)
{
    const auto &handlers = FieldHandlers();
    TLineState state;
    int index = 0;
    for (const QStringView field : line.tokenize(u'\t')) {
        if (index > kLastField)
            break;
        if (const TFieldHandler handler = handlers[index])
            handler(state, index, FieldText(field));
        ++index;
    }
    return state.Entry;
}

QList<TFiDirEntry> TFiDirReader::ReadText(QStringView text)
{
    // Directories hold thousands of lines: room for all of them at once.
    return ReadFrom(TLineSource(text), text.count(u'\n'));
}

QList<TFiDirEntry> TFiDirReader::ReadLines(const QStringList &lines)
{
    return ReadFrom(TLineSource(lines), lines.size());
}

bool TFiDirReader::ReadFile(const QString &fileName, QList<TFiDirEntry> &entries, QString &error)
{
    entries.clear();
    error.clear();
    // A folder opens on some systems and then reads as nothing.
    if (QFileInfo(fileName).isDir()) {
        error = QStringLiteral("It is a folder.");
        return false;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    const QString text = DecodeText(bytes);
    entries = ReadText(text);
    return true;
}
