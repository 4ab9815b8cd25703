/*
 * Collects a document's text as encoded bytes in one growing buffer. The constructor settles the
 * path: a code page encoder exists only when the output is not UTF-8, so the append methods and
 * Finish branch on that pointer.
 */
#include "formats/OFXDocumentBytes.h"

#include "formats/OFXWriter.h"
#include "support/platform/CodePages.h"

namespace {

bool IsAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

} // namespace

TOFXDocumentBytes::TOFXDocumentBytes(TOutputEncoding encoding) : FUtf8(encoding == TOutputEncoding::Unicode)
{
    if (FUtf8)
        FBytes.append("\xEF\xBB\xBF", 3);
    else
        FEncoder = std::make_unique<TCodePageEncoder>(TOFXWriter::CodePageOfEncoding(encoding));
}

// Defined here because the header only forward-declares the encoder, and unique_ptr needs the
// complete type to delete it.
TOFXDocumentBytes::~TOFXDocumentBytes() = default;

void TOFXDocumentBytes::AppendLines(const QStringList &lines)
{
    for (const QString &line : lines) {
        AppendText(line);
        EndLine();
    }
}

void TOFXDocumentBytes::AppendAscii(const char *text, qsizetype size)
{
    // Even ASCII passes through the encoder, which may still hold back earlier text that must come
    // out first.
    if (FEncoder)
        FEncoder->AppendAscii(text, size, FBytes);
    else
        FBytes.append(text, size);
}

void TOFXDocumentBytes::AppendText(QStringView text)
{
    if (FEncoder) {
        FEncoder->Append(text, FBytes);
        return;
    }
    if (!IsAscii(text)) {
        // QString's own conversion: a lone surrogate becomes "?", whether
        // the text ends with it or an ASCII character follows it.
        FBytes += text.toUtf8();
        return;
    }
    const qsizetype start = FBytes.size();
    FBytes.resize(start + text.size());
    // Fetched after the resize, which may move the buffer.
    char *out = FBytes.data() + start;
    for (const QChar c : text)
        *out++ = char(c.unicode());
}

void TOFXDocumentBytes::Finish()
{
    if (FEncoder)
        FEncoder->Finish(FBytes);
}
