/*
 * Copies only the bytes of the wanted lines and decodes them when asked, while later writes just
 * raise the line count.
 */
#include "formats/DocumentHeadDevice.h"

#include <algorithm>

TDocumentHeadDevice::TDocumentHeadDevice(qsizetype maxLines) : FMaxLines(maxLines)
{
    open(QIODevice::WriteOnly);
}

QStringList TDocumentHeadDevice::Lines() const
{
    QStringList shown = QString::fromUtf8(FHead).split(QStringLiteral("\r\n"));
    if (!shown.isEmpty() && shown.last().isEmpty())
        shown.removeLast();
    return shown;
}

qsizetype TDocumentHeadDevice::MoreLines() const
{
    return FLineCount - Lines().size();
}

qint64 TDocumentHeadDevice::readData(char *, qint64)
{
    return -1;
}

qint64 TDocumentHeadDevice::writeData(const char *data, qint64 size)
{
    QByteArrayView piece(data, size);
    // The mark is looked for only in the first bytes, so it must arrive whole in one write.
    if (FWritten == 0 && piece.startsWith("\xEF\xBB\xBF"))
        piece = piece.sliced(3);
    FWritten += size;
    // The lines still wanted, the last perhaps unfinished.
    qsizetype end = 0;
    // Counts line feeds still due, so a line split between writes continues: with 3 wanted and 2
    // counted, copying stops after one more.
    for (qsizetype wanted = FMaxLines - FLineCount; wanted > 0 && end < piece.size(); --wanted) {
        const qsizetype lf = piece.indexOf('\n', end);
        end = lf < 0 ? piece.size() : lf + 1;
    }
    FHead.append(piece.first(end));
    FLineCount += std::count(piece.begin(), piece.end(), '\n');
    return size;
}
