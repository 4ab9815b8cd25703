#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QStringList>

// A write-only device for a preview: keeps the first lines of the UTF-8
// text written to it (a byte-order mark left out) and counts all lines, so
// a document of any size shows its head in little memory.
class TDocumentHeadDevice : public QIODevice
{
public:
    explicit TDocumentHeadDevice(qsizetype maxLines);

    // The lines kept, without their line ends.
    QStringList Lines() const;
    // The lines written after them.
    qsizetype MoreLines() const;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    qsizetype FMaxLines;
    qsizetype FLineCount = 0;
    qint64 FWritten = 0;
    QByteArray FHead;
};
