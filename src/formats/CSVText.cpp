/*
 * Turns raw bytes into UTF-16 text. An encoding the caller names is used without looking at the
 * bytes; otherwise Decode goes from strict evidence to weak, and the first test that fits settles
 * the name. DecodeWith then does the conversion for both ways and drops a leading byte-order mark.
 * No state is kept between calls.
 */
#include "formats/CSVText.h"

#include "support/platform/CodePages.h"
#include "support/platform/LocaleFacts.h"

#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>

#include <memory>

namespace {

// UTF-16 text of a Latin script has a zero byte in every other position.
QString Utf16WithoutMark(const QByteArray &bytes)
{
    // Rounded down to an even count so that at(i + 1) stays inside the bytes: 4097 bytes give
    // 4096, 7 give 6.
    const qsizetype n = std::min<qsizetype>(bytes.size(), 4096) & ~qsizetype(1);
    if (n < 4)
        return QString();
    qsizetype evenZeros = 0, oddZeros = 0;
    for (qsizetype i = 0; i < n; i += 2) {
        evenZeros += bytes.at(i) == 0;
        oddZeros += bytes.at(i + 1) == 0;
    }
    const qsizetype pairs = n / 2;
    // Integer form of "at least 70% of the pairs, and under 10% the other way". For 2048 pairs
    // that is 1434 zeros or more at odd offsets and 204 or fewer at even ones. "A," in
    // little-endian is 41 00 2C 00, so its zeros are at odd offsets.
    if (oddZeros * 10 >= pairs * 7 && evenZeros * 10 < pairs)
        return QStringLiteral("utf-16le");
    if (evenZeros * 10 >= pairs * 7 && oddZeros * 10 < pairs)
        return QStringLiteral("utf-16be");
    return QString();
}

// ICU's guess for 8-bit text, with its confidence (0-100); empty when it has none.
QString DetectedCharset(const QByteArray &bytes, int &confidence)
{
    UErrorCode err = U_ZERO_ERROR;
    std::unique_ptr<UCharsetDetector, void (*)(UCharsetDetector *)> det(ucsdet_open(&err), ucsdet_close);
    if (U_FAILURE(err))
        return QString();
    ucsdet_setText(det.get(), bytes.constData(), int32_t(std::min<qsizetype>(bytes.size(), 1 << 20)), &err);
    // The match belongs to the detector, so the name is copied into a QString before the detector
    // is closed on return.
    const UCharsetMatch *match = ucsdet_detect(det.get(), &err);
    if (U_FAILURE(err) || !match)
        return QString();
    confidence = ucsdet_getConfidence(match, &err);
    const char *name = ucsdet_getName(match, &err);
    if (U_FAILURE(err) || !name)
        return QString();
    QString n = QString::fromLatin1(name).toLower();
    // ICU names ISO-8859-1 where the bytes 0x80-0x9F are Windows-1252 as
    // well; the Windows table reads both.
    if (n == u"iso-8859-1")
        n = QStringLiteral("windows-1252");
    if (n.startsWith(QLatin1String("utf-")))
        return QString(); // valid UTF text was found before this
    return n;
}

} // namespace

bool TCSVText::DecodeWith(const QByteArray &bytes, const QString &name, QString &text)
{
    // An alias warning or a failed open must not leak into the conversion, which does nothing when
    // err already holds a failure. Whether a converter exists is then decided by the pointer
    // alone.
    UErrorCode err = U_ZERO_ERROR;
    const QByteArray n = name.toLatin1();
    std::unique_ptr<UConverter, void (*)(UConverter *)> conv(ucnv_open(n.constData(), &err), ucnv_close);
    if (U_FAILURE(err) || !conv || err == U_AMBIGUOUS_ALIAS_WARNING)
        err = U_ZERO_ERROR;
    if (!conv)
        return false;
    const int32_t capacity = int32_t(bytes.size()) * 2 + 2;
    text.resize(capacity);
    const int32_t len = ucnv_toUChars(conv.get(), reinterpret_cast<UChar *>(text.data()), capacity, bytes.constData(),
                                      int32_t(bytes.size()), &err);
    if (U_FAILURE(err))
        return false;
    text.resize(len);
    // The utf-8 and utf-16le converters hand the mark on as a character; left in, it would stick
    // to the front of the first cell.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return true;
}

TCSVDecoded TCSVText::Decode(const QByteArray &bytes, const QString &encoding)
{
    TCSVDecoded d;
    const QString wanted = encoding.trimmed().toLower();
    if (!wanted.isEmpty() && wanted != u"auto") {
        d.Encoding = wanted;
        d.Reason = QStringLiteral("named by the profile");
        if (!DecodeWith(bytes, wanted, d.Text))
            d.Problem = QStringLiteral("'%1' is no encoding this program knows").arg(encoding);
        return d;
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        d.Encoding = QStringLiteral("utf-8");
        d.Reason = QStringLiteral("a UTF-8 byte-order mark");
    } else if (bytes.startsWith("\xFF\xFE")) {
        d.Encoding = QStringLiteral("utf-16le");
        d.Reason = QStringLiteral("a UTF-16 byte-order mark");
    } else if (bytes.startsWith("\xFE\xFF")) {
        d.Encoding = QStringLiteral("utf-16be");
        d.Reason = QStringLiteral("a UTF-16 byte-order mark");
    } else if (const QString utf16 = Utf16WithoutMark(bytes); !utf16.isEmpty()) {
        // Tested before UTF-8 because a zero byte is valid there: plain ASCII letters stored as
        // UTF-16 without a mark would pass as UTF-8.
        d.Encoding = utf16;
        d.Reason = QStringLiteral("every other byte is zero");
    } else if (IsValidUtf8(bytes)) {
        d.Encoding = QStringLiteral("utf-8");
        d.Reason = QStringLiteral("the bytes are valid UTF-8");
    } else {
        int confidence = 0;
        const QString guess = DetectedCharset(bytes, confidence);
        // Below 10 the guess is worth less than the system's own code page, and an empty name
        // means the detector gave nothing usable.
        if (!guess.isEmpty() && confidence >= 10) {
            d.Encoding = guess;
            d.Reason = QStringLiteral("ICU's charset detector (confidence %1)").arg(confidence);
        } else {
            d.Encoding = QStringLiteral("windows-%1").arg(LocaleFacts().AnsiCodePage);
            d.Reason = QStringLiteral("the system code page");
        }
    }
    if (!DecodeWith(bytes, d.Encoding, d.Text))
        d.Text = DecodeFromCodePage(bytes, LocaleFacts().AnsiCodePage);
    return d;
}
