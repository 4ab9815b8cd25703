/*
 * Carries a document's lines either into a string list or to a device. On the device path text
 * moves from the ASCII buffer to the encoder and then to the device, so Finish empties the stages
 * in that order.
 */
#include "formats/OFXSink.h"

#include <QIODevice>

namespace {

// Bytes collected before they go to the device.
constexpr qsizetype kWriteBytes = 1 << 20;

} // namespace

TOFXSink::TOFXSink(QIODevice &device, TOutputEncoding encoding) : FDevice(&device)
{
    FBytes.emplace(encoding);
    FSync.emplace(device);
}

void TOFXSink::TextLine(QStringView line)
{
    if (FLines) {
        FLines->append(line.toString());
        return;
    }
    PutText(line);
    EndLine();
}

void TOFXSink::AppendLine(QLatin1StringView tag, QStringView value)
{
    QString line;
    line.reserve(tag.size() + value.size());
    line.append(tag);
    line.append(value);
    FLines->append(std::move(line));
}

bool TOFXSink::Finish()
{
    if (FLines)
        return true;
    Flush();
    FBytes->Finish();
    WriteOut();
    FSync->Stop();
    return !FFailed;
}

void TOFXSink::Flush()
{
    if (FUsed > 0)
        FBytes->AppendAscii(FBuffer, FUsed);
    FUsed = 0;
    if (FBytes->Size() >= kWriteBytes)
        WriteOut();
}

void TOFXSink::WriteOut()
{
    const qsizetype size = FBytes->Size();
    if (!FFailed && size > 0) {
        if (FDevice->write(FBytes->Bytes()) == size)
            FSync->Written(size);
        else
            FFailed = true;
    }
    // Cleared after a failed or short write too, so the rest of the document does not pile up in
    // memory once the device has failed.
    FBytes->Clear();
}
