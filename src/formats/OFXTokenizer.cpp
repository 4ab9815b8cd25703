#include "formats/OFXTokenizer.h"

#include <QLatin1StringView>

TOFXTokenizer::TOFXTokenizer(TLineSource &lines) : FLines(lines)
{
    SkipHeader();
}

void TOFXTokenizer::SkipHeader()
{
    // A file without "<OFX>" may still be an OFC file. The rest of the
    // marker's line is taken as it stands, untrimmed.
    for (const QLatin1StringView marker : {QLatin1StringView("<OFX>"), QLatin1StringView("<OFC>")}) {
        if (FLines.SkipPast(marker, FRest))
            return;
    }
    FLines.SkipToEnd();
}

QStringView OFXTagName(QStringView tag)
{
    QStringView name = tag.sliced(1);
    if (name.startsWith(QLatin1Char('/')))
        name = name.sliced(1);
    if (name.endsWith(QLatin1Char('>')))
        name.chop(1);
    return name;
}
