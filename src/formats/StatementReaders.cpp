#include "formats/StatementReaders.h"

#include "formats/CamtReader.h"
#include "formats/MT940Reader.h"
#include "formats/OFXParser.h"
#include "formats/QIFParser.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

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

TReadResult Result(const TBankReadResult &read)
{
    return {read.Transactions, read.Error};
}

TReadResult ReadCamt(TReadContext &c)
{
    return Result(TCamtReader::ParsePieces(*c.Text, c.FileName, c.Progress, c.Add, &c.Accounts));
}

TReadResult ReadMT940(TReadContext &c)
{
    return Result(TMT940Reader::ParsePieces(*c.Text, c.FileName, c.Progress, c.Add, &c.Accounts));
}

int CountCamtRecords(const QString &text)
{
    return int(text.count(u"<Ntry>"));
}

int CountMT940Records(const QString &text)
{
    return int(text.count(u":61:"));
}

// The marks looked for are ASCII: UTF-16 is decoded, other bytes taken as
// Latin-1.
QString HeadText(QByteArrayView head)
{
    if (head.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE).decode(head.sliced(2));
    if (head.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE).decode(head.sliced(2));
    return QString::fromLatin1(head);
}

// OFX 2 is XML, and some banks and programs name it so: "statement.xml"
// holding "<?xml ...?><?OFX OFXHEADER="200" ...?><OFX>". An OFX 1 file saved
// as .txt starts with its "OFXHEADER:100" header.
bool LooksLikeOfx(QByteArrayView head)
{
    const QByteArray start = head.first(std::min<qsizetype>(head.size(), 1024)).toByteArray().toUpper();
    return start.contains("OFXHEADER") || start.contains("<OFX>") || start.contains("<OFX ");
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
        {QStringLiteral("OFX"), {QStringLiteral("XML"), QStringLiteral("TXT")}, &LooksLikeOfx,
         TStatementText::TCuts::LineFeedsAndTags, &CountOfxRecords, &TOFXReader::Read},
        // Any other .xml goes to the camt reader, which names the message it
        // found when it is another.
        {QStringLiteral("camt"), {QStringLiteral("XML")}, {}, TStatementText::TCuts::LineFeeds, &CountCamtRecords,
         &ReadCamt},
        {QStringLiteral("MT940"), {QStringLiteral("STA"), QStringLiteral("MT940"), QStringLiteral("940")}, {},
         TStatementText::TCuts::LineFeeds, &CountMT940Records, &ReadMT940},
        // A .txt file is MT940 only by its content; else delimited text.
        {QStringLiteral("MT940"), {QStringLiteral("TXT")},
         [](QByteArrayView head) { return TMT940Reader::IsMT940(HeadText(head)); }, TStatementText::TCuts::LineFeeds,
         &CountMT940Records, &ReadMT940},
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
