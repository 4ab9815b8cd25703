#include "formats/StatementReaders.h"

#include "formats/OFXParser.h"
#include "formats/QIFParser.h"

#include <QFile>
#include <QFileInfo>

namespace {

// OFX transactions open with <STMTTRN> (banking) or <INVTRAN> (investment).
int CountOfxRecords(const QString &text)
{
    return int(text.count(u"<STMTTRN>") + text.count(u"<INVTRAN>"));
}

// QIF records end with "^" at the start of a line.
int CountQifRecords(const QString &text)
{
    return int(text.count(u"\n^") + (text.startsWith(u'^') ? 1 : 0));
}

// A QIF export saved as .txt starts like any QIF file ("!Type:Bank").
bool LooksLikeQif(QByteArrayView head)
{
    QByteArray start = head.first(std::min<qsizetype>(head.size(), 512)).toByteArray();
    if (start.startsWith("\xEF\xBB\xBF"))
        start.remove(0, 3);
    start = start.trimmed().toLower();
    for (const char *mark : {"!type:", "!account", "!option:", "!clear:"}) {
        if (start.startsWith(mark))
            return true;
    }
    return false;
}

QString Extension(const QString &fileName)
{
    return QFileInfo(fileName).suffix().toUpper();
}

QByteArray HeadOf(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(kReaderHeadBytes);
}

const TStatementReader *Find(const QString &fileName, const QByteArray *head)
{
    const QString ext = Extension(fileName);
    QByteArray read;
    for (const TStatementReader &reader : StatementReaders()) {
        if (!reader.Extensions.contains(ext))
            continue;
        if (!reader.Recognizes)
            return &reader;
        if (!head) {
            read = HeadOf(fileName);
            head = &read;
        }
        if (reader.Recognizes(*head))
            return &reader;
    }
    return nullptr;
}

} // namespace

const std::vector<TStatementReader> &StatementReaders()
{
    // The OFX reader joins its lines without a separator, so its pieces
    // may also end before a tag: a file written on one line is read in
    // pieces as well.
    static const std::vector<TStatementReader> readers = {
        {QStringLiteral("QIF"), {QStringLiteral("QIF")}, {}, TStatementText::TCuts::LineFeeds, &CountQifRecords,
         &TQIFParser::Read},
        {QStringLiteral("OFX"), {QStringLiteral("OFX"), QStringLiteral("QFX"), QStringLiteral("QBO")}, {},
         TStatementText::TCuts::LineFeedsAndTags, &CountOfxRecords, &TOFXReader::Read},
        {QStringLiteral("QIF"), {QStringLiteral("TXT")}, &LooksLikeQif, TStatementText::TCuts::LineFeeds,
         &CountQifRecords, &TQIFParser::Read},
        // Delimited text has no Read: the workflow decodes, detects and
        // reads it itself, with the profiles and the mapping dialog.
        {QStringLiteral("CSV"), {QStringLiteral("CSV"), QStringLiteral("TSV"), QStringLiteral("TXT")}, {},
         TStatementText::TCuts::LineFeeds, nullptr, nullptr},
    };
    return readers;
}

const TStatementReader *ReaderFor(const QString &fileName)
{
    return Find(fileName, nullptr);
}

const TStatementReader *ReaderFor(const QString &fileName, QByteArrayView head)
{
    const QByteArray bytes = head.toByteArray();
    return Find(fileName, &bytes);
}

QString ReaderPatterns()
{
    QStringList patterns;
    for (const TStatementReader &reader : StatementReaders()) {
        for (const QString &ext : reader.Extensions) {
            if (!patterns.contains(QStringLiteral("*.") + ext))
                patterns << QStringLiteral("*.") + ext;
        }
    }
    return patterns.join(QLatin1Char(';'));
}
