#include "support/platform/CodePages.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <unicode/translit.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstring>
#include <memory>

namespace {

constexpr int kFallbackCodePage = 1252;

// Code pages whose ICU name is not "windows-<n>" or "ibm-<n>".
const QHash<int, const char *> &SpecialNames()
{
    static const QHash<int, const char *> names = {
        {65001, "UTF-8"},      {1200, "UTF-16LE"},    {1201, "UTF-16BE"},
        {12000, "UTF-32LE"},   {12001, "UTF-32BE"},   {20127, "US-ASCII"},
        {28591, "ISO-8859-1"}, {54936, "GB18030"},
    };
    return names;
}

UConverter *TryOpen(const QByteArray &name)
{
    UErrorCode err = U_ZERO_ERROR;
    UConverter *conv = ucnv_open(name.constData(), &err);
    if (U_FAILURE(err)) {
        if (conv)
            ucnv_close(conv);
        return nullptr;
    }
    return conv;
}

// The ICU name of a code page, or an empty name when ICU has none.
QByteArray ResolveName(int codePage)
{
    static QMutex mutex;
    static QHash<int, QByteArray> cache;
    QMutexLocker lock(&mutex);
    const auto found = cache.constFind(codePage);
    if (found != cache.constEnd())
        return *found;

    QByteArray resolved;
    QList<QByteArray> candidates;
    if (const char *special = SpecialNames().value(codePage, nullptr))
        candidates << QByteArray(special);
    if (codePage > 0)
        candidates << "windows-" + QByteArray::number(codePage) << "ibm-" + QByteArray::number(codePage);
    for (const QByteArray &name : std::as_const(candidates)) {
        if (UConverter *conv = TryOpen(name)) {
            ucnv_close(conv);
            resolved = name;
            break;
        }
    }
    cache.insert(codePage, resolved);
    return resolved;
}

// Opens the converter of a code page, 1252 when ICU does not know it.
UConverter *OpenConverter(int codePage)
{
    QByteArray name = ResolveName(codePage);
    if (name.isEmpty())
        name = ResolveName(kFallbackCodePage);
    UConverter *conv = TryOpen(name);
    if (!conv)
        return nullptr;
    // Windows writes "?" for a character the code page lacks; ICU's own
    // substitute would be the control character 0x1A.
    UErrorCode err = U_ZERO_ERROR;
    ucnv_setSubstChars(conv, "?", 1, &err);
    return conv;
}

struct TConverterCloser
{
    void operator()(UConverter *conv) const { ucnv_close(conv); }
};
using TConverterPtr = std::unique_ptr<UConverter, TConverterCloser>;

// Builds the rules once: compiling them takes far longer than using them.
class TAsciiReducer
{
public:
    TAsciiReducer()
    {
        // Latin-ASCII strips diacritics and maps Latin punctuation; what it
        // leaves outside ASCII has no counterpart there.
        const icu::UnicodeString rules = icu::UnicodeString::fromUTF8(
            "::Latin-ASCII; [[:^ASCII:]] > '?'; [\\u0000-\\u001F] > ' ';");
        UParseError parseError;
        UErrorCode err = U_ZERO_ERROR;
        FTransliterator.reset(icu::Transliterator::createFromRules(
            icu::UnicodeString(u"Fenwray-ASCII"), rules, UTRANS_FORWARD, parseError, err));
        if (U_FAILURE(err))
            FTransliterator.reset();
    }

    QString Reduce(const QString &text)
    {
        if (!FTransliterator)
            return Crude(text);
        QMutexLocker lock(&FMutex);
        // Statements name the same shops over and over; the rules are slow
        // next to a hash look-up.
        const auto known = FCache.constFind(text);
        if (known != FCache.constEnd())
            return *known;
        icu::UnicodeString u(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
        FTransliterator->transliterate(u);
        const QString reduced(reinterpret_cast<const QChar *>(u.getBuffer()), u.length());
        if (FCache.size() >= kCacheLimit)
            FCache.clear();
        FCache.insert(text, reduced);
        return reduced;
    }

    // Without ICU's transliteration data every non-ASCII character is "?".
    static QString Crude(const QString &text)
    {
        QString out;
        out.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text.at(i).unicode();
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode()))
                ++i;
            out += c < 32 ? QLatin1Char(' ') : c < 128 ? QChar(c) : QLatin1Char('?');
        }
        return out;
    }

private:
    static constexpr qsizetype kCacheLimit = 4096;
    std::unique_ptr<icu::Transliterator> FTransliterator;
    QHash<QString, QString> FCache;
    QMutex FMutex;
};

} // namespace

bool IsCodePageSupported(int codePage)
{
    return !ResolveName(codePage).isEmpty();
}

namespace {

// True when the converter writes every ASCII character as its own byte in
// any state: stateless single- and multi-byte code pages whose first 128
// characters are ASCII (1252, 1255, 932 ...). Their ASCII text needs no
// converter call, which is most of a QFX document.
bool IsAsciiTransparent(int codePage, const UConverter *conv)
{
    switch (ucnv_getType(conv)) {
    case UCNV_SBCS:
    case UCNV_MBCS:
    case UCNV_LATIN_1:
    case UCNV_US_ASCII:
        break;
    default:
        return false;
    }
    const TConverterPtr probe(OpenConverter(codePage));
    if (!probe)
        return false;
    UChar ascii[127];
    for (int i = 0; i < 127; ++i)
        ascii[i] = UChar(i + 1);
    char bytes[127 * 4];
    UErrorCode err = U_ZERO_ERROR;
    const int32_t n = ucnv_fromUChars(probe.get(), bytes, sizeof bytes, ascii, 127, &err);
    if (U_FAILURE(err) || n != 127)
        return false;
    for (int i = 0; i < 127; ++i) {
        if (bytes[i] != char(i + 1))
            return false;
    }
    return true;
}

} // namespace

struct TCodePageEncoder::TImpl
{
    TConverterPtr Converter;
    bool AsciiTransparent = false;
    // The converter holds back a high surrogate until it sees what follows.
    bool HeldSurrogate = false;
};

TCodePageEncoder::TCodePageEncoder(int codePage) : FImpl(std::make_unique<TImpl>())
{
    FImpl->Converter.reset(OpenConverter(codePage));
    FImpl->AsciiTransparent = FImpl->Converter && IsAsciiTransparent(codePage, FImpl->Converter.get());
}

TCodePageEncoder::~TCodePageEncoder() = default;

void TCodePageEncoder::Append(QStringView text, QByteArray &out)
{
    Convert(text, false, out);
}

void TCodePageEncoder::AppendAscii(const char *text, qsizetype size, QByteArray &out)
{
    if (FImpl->AsciiTransparent && !FImpl->HeldSurrogate)
        out.append(text, size);
    else
        Convert(QString::fromLatin1(text, size), false, out);
}

void TCodePageEncoder::Finish(QByteArray &out)
{
    Convert(QStringView(), true, out);
}

namespace {

void ConvertPiece(UConverter *conv, QStringView text, bool flush, QByteArray &out)
{
    if (!conv) {
        // No converter at all (ICU without data): keep ASCII readable.
        out += TAsciiReducer::Crude(text.toString()).toLatin1();
        return;
    }
    const UChar *source = reinterpret_cast<const UChar *>(text.utf16());
    const UChar *sourceLimit = source + text.size();
    const qsizetype maxPerChar = ucnv_getMaxCharSize(conv);
    qsizetype capacity = (text.size() + 2) * maxPerChar + 16;
    for (;;) {
        const qsizetype start = out.size();
        out.resize(start + capacity);
        char *target = out.data() + start;
        char *const targetLimit = out.data() + out.size();
        UErrorCode err = U_ZERO_ERROR;
        ucnv_fromUnicode(conv, &target, targetLimit, &source, sourceLimit, nullptr, flush, &err);
        out.resize(target - out.constData());
        if (err != U_BUFFER_OVERFLOW_ERROR)
            return;
        capacity *= 2;
    }
}

} // namespace

void TCodePageEncoder::Convert(QStringView text, bool flush, QByteArray &out)
{
    if (!FImpl->AsciiTransparent || flush) {
        ConvertPiece(FImpl->Converter.get(), text, flush, out);
        FImpl->HeldSurrogate = false;
        return;
    }
    const char16_t *p = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        qsizetype j = i;
        if (!FImpl->HeldSurrogate) {
            while (j < n && p[j] < 0x80)
                ++j;
        }
        if (j > i) {
            const qsizetype start = out.size();
            out.resize(start + (j - i));
            char *target = out.data() + start;
            for (qsizetype k = i; k < j; ++k)
                *target++ = char(p[k]);
            i = j;
            continue;
        }
        // What is not ASCII, and the character after a held-back
        // surrogate, goes through the converter.
        for (j = i + 1; j < n && p[j] >= 0x80; ++j) {
        }
        ConvertPiece(FImpl->Converter.get(), text.mid(i, j - i), false, out);
        FImpl->HeldSurrogate = QChar::isHighSurrogate(p[j - 1]);
        i = j;
    }
}

QByteArray EncodeToCodePage(const QString &text, int codePage)
{
    TCodePageEncoder encoder(codePage);
    QByteArray out;
    encoder.Append(text, out);
    encoder.Finish(out);
    return out;
}

QString DecodeFromCodePage(const QByteArray &bytes, int codePage)
{
    TConverterPtr conv(OpenConverter(codePage));
    if (!conv)
        return QString::fromLatin1(bytes);
    const char *source = bytes.constData();
    const char *const sourceLimit = source + bytes.size();
    QString out;
    qsizetype capacity = bytes.size() + 16;
    for (;;) {
        const qsizetype start = out.size();
        out.resize(start + capacity);
        UChar *target = reinterpret_cast<UChar *>(out.data()) + start;
        UChar *const targetLimit = reinterpret_cast<UChar *>(out.data()) + out.size();
        UErrorCode err = U_ZERO_ERROR;
        ucnv_toUnicode(conv.get(), &target, targetLimit, &source, sourceLimit, nullptr, true, &err);
        out.resize(target - reinterpret_cast<const UChar *>(out.constData()));
        if (err != U_BUFFER_OVERFLOW_ERROR)
            return out;
        capacity *= 2;
    }
}

bool IsValidUtf8(const QByteArray &bytes)
{
    const auto *s = reinterpret_cast<const uint8_t *>(bytes.constData());
    const int32_t length = int32_t(bytes.size());
    if (bytes.size() != length)
        return false;
    int32_t i = 0;
    while (i < length) {
        // Statements are mostly ASCII: eight bytes at a time while no byte
        // has its high bit.
        while (length - i >= 8) {
            uint64_t word;
            std::memcpy(&word, s + i, sizeof word);
            if (word & 0x8080808080808080ull)
                break;
            i += 8;
        }
        if (i >= length)
            break;
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0)
            return false;
    }
    return true;
}

QString ReduceToAscii(const QString &text)
{
    // Most payees are plain ASCII already; only they skip ICU.
    bool plain = true;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < 32 || c > 127) {
            plain = false;
            break;
        }
    }
    if (plain)
        return text;
    static TAsciiReducer reducer;
    return reducer.Reduce(text);
}
