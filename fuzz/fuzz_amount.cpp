// Amount texts of any shape must give a number or a refusal.
#include "recognize/AmountHelper.h"
#include "support/platform/LocaleFacts.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the decimal separator, so both notations are explored.
    TLocaleFacts facts = TLocaleFacts::EnglishUS();
    if (data[0] & 1) {
        facts.DecimalSeparator = QLatin1Char(',');
        facts.ThousandSeparator = QLatin1Char('.');
    }
    TScopedLocaleFacts scoped(facts);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    double value = 0;
    TryStrToAmount(text, value);
    StrToAmount(text);
    return 0;
}
