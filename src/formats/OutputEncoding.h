#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// The encodings a QFX document is written in. Western is code page 1252
// with payee and memo reduced to ASCII; Unicode is UTF-8 with a byte-order
// mark; Hebrew and Japanese are code pages 1255 and 932.
enum class TOutputEncoding { Western, Unicode, Hebrew, Japanese };

// The names the settings file, the command line and the output panel use,
// in the enum's order: "Western", "Unicode", "Hebrew", "Japanese".
const QStringList &OutputEncodingNames();
QString OutputEncodingName(TOutputEncoding encoding);
// The encoding of a name exactly as OutputEncodingNames() spells it;
// nothing for any other text.
std::optional<TOutputEncoding> OutputEncodingNamed(QStringView name);
