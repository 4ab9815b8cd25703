/*
 * Maps the chosen target's index to its name length limit, and reduces text to ASCII for Western
 * output only.
 */
#include "formats/OFXWriterSettings.h"

#include "support/platform/CodePages.h"

namespace {

// Positions in the list Targets() returns: reordering that list without changing these gives a
// target the wrong limit.
constexpr int kFirstQuicken = 0;
constexpr int kLastQuicken = 3;
constexpr int kYnab = 4;

} // namespace

const QStringList &TOFXWriterSettings::Targets()
{
    static const QStringList targets = {
        QStringLiteral("Quicken 2018"), QStringLiteral("Quicken 2017"), QStringLiteral("Quicken 2016"),
        QStringLiteral("Quicken 2015"), QStringLiteral("YNAB"),         QStringLiteral("As regular QFX"),
    };
    return targets;
}

int TOFXWriterSettings::NameLimit() const
{
    if (QFXVersion >= kFirstQuicken && QFXVersion <= kLastQuicken)
        return 60;
    if (QFXVersion == kYnab)
        return 255;
    // Index 5 and the unset -1 both end here.
    return 32;
}

QString TOFXWriterSettings::NormalizeASCII(const QString &s) const
{
    if (Encoding != TOutputEncoding::Western)
        return s;
    return ReduceToAscii(s);
}
