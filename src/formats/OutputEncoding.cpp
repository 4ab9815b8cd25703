/*
 * Converts encodings to names and back through one list, whose order must match the enum's values.
 */
#include "formats/OutputEncoding.h"

const QStringList &OutputEncodingNames()
{
    static const QStringList names = {QStringLiteral("Western"), QStringLiteral("Unicode"), QStringLiteral("Hebrew"),
                                      QStringLiteral("Japanese")};
    return names;
}

QString OutputEncodingName(TOutputEncoding encoding)
{
    // value() returns an empty string for a number outside the list, where at() would assert.
    return OutputEncodingNames().value(int(encoding));
}

std::optional<TOutputEncoding> OutputEncodingNamed(QStringView name)
{
    const qsizetype at = OutputEncodingNames().indexOf(name);
    if (at < 0)
        return std::nullopt;
    return TOutputEncoding(at);
}
