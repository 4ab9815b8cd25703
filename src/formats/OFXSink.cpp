#include "formats/OFXSink.h"

#include <QIODevice>

namespace {

// Bytes collected before they go to the device.
constexpr qsizetype kWriteBytes = 1 << 20;

} // namespace

void TOFXLineSink::Tag(QLatin1StringView tag, QStringView value)
{
    QString storage;
    const QStringView v = OFXText::EscapedValue(value, storage);
    if (v.isEmpty())
        return;
    QString line;
    line.reserve(tag.size() + v.size());
    line.append(tag);
    line.append(v);
    FLines.append(std::move(line));
}

void TOFXLineSink::AsciiTag(QLatin1StringView tag, const TShortText &value)
{
    Tag(tag, value.ToString());
}

TOFXDeviceSink::TOFXDeviceSink(QIODevice &device, const QString &encoding) : FDevice(device), FBytes(encoding) {}

void TOFXDeviceSink::Line(QLatin1StringView line)
{
    Put(line.data(), line.size());
    EndLine();
}

void TOFXDeviceSink::TextLine(QStringView line)
{
    PutText(line);
    EndLine();
}

void TOFXDeviceSink::Tag(QLatin1StringView tag, QStringView value)
{
    QString storage;
    const QStringView v = OFXText::EscapedValue(value, storage);
    if (v.isEmpty())
        return;
    Put(tag.data(), tag.size());
    PutText(v);
    EndLine();
}

void TOFXDeviceSink::AsciiTag(QLatin1StringView tag, const TShortText &value)
{
    if (value.Size == 0)
        return;
    Put(tag.data(), tag.size());
    Put(value.Data, value.Size);
    EndLine();
}

bool TOFXDeviceSink::Finish()
{
    Flush();
    FBytes.Finish();
    WriteOut();
    return !FFailed;
}

void TOFXDeviceSink::Flush()
{
    if (FUsed > 0)
        FBytes.AppendAscii(FBuffer, FUsed);
    FUsed = 0;
    if (FBytes.Size() >= kWriteBytes)
        WriteOut();
}

void TOFXDeviceSink::WriteOut()
{
    if (!FFailed && FBytes.Size() > 0 && FDevice.write(FBytes.Bytes()) != FBytes.Size())
        FFailed = true;
    FBytes.Clear();
}
