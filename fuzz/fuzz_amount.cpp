// Amount texts of any shape must give a number or a refusal.
#include "recognize/AmountHelper.h"
#include "support/platform/LocaleFacts.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Fail(const char *what, const QString &text)
{
    std::fprintf(stderr, "%s: \"%s\"\n", what, text.toUtf8().constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the decimal separator, so both notations are explored.
    static const TLocaleFacts us = TLocaleFacts::EnglishUS();
    static const TLocaleFacts comma = [] {
        TLocaleFacts f = TLocaleFacts::EnglishUS();
        f.DecimalSeparator = QLatin1Char(',');
        f.ThousandSeparator = QLatin1Char('.');
        return f;
    }();
    TScopedLocaleFacts scoped((data[0] & 1) ? comma : us);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    // A refusal leaves 0, or (for some refusals) the value as it was; an
    // amount is a finite number within the recogniser's cap.
    constexpr double untouched = 7.25;
    double value = untouched;
    if (TryStrToAmount(text, value)) {
        if (!std::isfinite(value) || std::fabs(value) > 999999999999.99)
            Fail("amount out of range", text);
        if (value == 0 && std::signbit(value))
            Fail("negative zero", text);
        if (StrToAmount(text) != value)
            Fail("StrToAmount differs", text);
    } else {
        if (value != 0 && value != untouched)
            Fail("refusal left a number", text);
        if (StrToAmount(text) != 0)
            Fail("StrToAmount of a refusal", text);
    }
    return 0;
}
