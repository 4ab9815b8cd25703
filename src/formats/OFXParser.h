#pragma once

#include "formats/OFXReader.h"
#include "formats/OFXWriter.h"

// The OFX class has two independent halves: reading OFX/QFX/QBO statements
// and writing QFX documents. Callers use either through TOFXParser.
class TOFXParser : public TOFXReader, public TOFXWriter
{
};
