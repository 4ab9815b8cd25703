/*
 * Checks conversion between Unicode text and Windows code pages, together with UTF-8 validation
 * and the reduction of text to ASCII. Most slots run tables that pair a text with its exact bytes
 * written in hex. The encoder class is tested apart from the one-call function, because it carries
 * state from one piece to the next: pieces go in through Append, and Finish must come last to
 * write what is still held back.
 */
#include "support/platform/CodePages.h"

#include <QtTest>

class TestCodePages : public QObject
{
    Q_OBJECT

private slots:
    void encode_data()
    {
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("1250 Polish") << 1250 << QStringLiteral(u"Łódź") << QByteArray::fromHex("a3f3649f");
        QTest::newRow("1251 Cyrillic") << 1251 << QStringLiteral(u"Привет") << QByteArray::fromHex("cff0e8e2e5f2");
        // Both é and the euro sign take one byte here, e9 and 80, so six characters give six
        // bytes.
        QTest::newRow("1252 euro at 0x80") << 1252 << QStringLiteral(u"Café €") << QByteArray::fromHex("436166e92080");
        QTest::newRow("1253 Greek") << 1253 << QStringLiteral(u"Ωμέγα") << QByteArray::fromHex("d9ecdde3e1");
        QTest::newRow("1254 Turkish") << 1254 << QStringLiteral(u"ğış") << QByteArray::fromHex("f0fdfe");
        QTest::newRow("1255 Hebrew and shekel") << 1255 << QStringLiteral(u"שלום ₪") << QByteArray::fromHex("f9ece5ed20a4");
        QTest::newRow("1256 Arabic") << 1256 << QStringLiteral(u"سلام") << QByteArray::fromHex("d3e1c7e3");
        QTest::newRow("1257 Baltic") << 1257 << QStringLiteral(u"ąč") << QByteArray::fromHex("e0e8");
        QTest::newRow("1258 dong sign") << 1258 << QStringLiteral(u"Đ₫") << QByteArray::fromHex("d0fe");
        QTest::newRow("874 Thai") << 874 << QStringLiteral(u"ไทย") << QByteArray::fromHex("e4b7c2");
        // The two kanji take two bytes each and the half-width kana one, so three characters give
        // five bytes.
        QTest::newRow("932 kanji and half-width kana") << 932 << QStringLiteral(u"日本ｱ") << QByteArray::fromHex("93fa967bb1");
        QTest::newRow("936 simplified Chinese") << 936 << QStringLiteral(u"中文") << QByteArray::fromHex("d6d0cec4");
        QTest::newRow("949 Korean") << 949 << QStringLiteral(u"한국") << QByteArray::fromHex("c7d1b1b9");
        // The output starts directly with c3a9; a byte order mark would have put efbbbf in front.
        QTest::newRow("65001 UTF-8 without BOM") << 65001 << QStringLiteral(u"é") << QByteArray::fromHex("c3a9");

        // Windows writes "?" for what the code page lacks; one "?" per
        // character, also for a character outside the BMP.
        QTest::newRow("1252 lacks Hebrew") << 1252 << QStringLiteral(u"aש") << QByteArray("a?");
        QTest::newRow("1255 lacks e acute") << 1255 << QStringLiteral(u"é") << QByteArray("?");
        QTest::newRow("932 lacks emoji") << 932 << QStringLiteral(u"x😀y") << QByteArray("x?y");
        // The fallback is silent: é comes out as e9, the same byte as under 1252, and no error is
        // reported.
        QTest::newRow("unknown code page writes 1252") << 99999 << QStringLiteral(u"é") << QByteArray::fromHex("e9");
        QTest::newRow("empty") << 1252 << QString() << QByteArray();
    }

    void encode()
    {
        QFETCH(int, codePage);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        // Compared as hex so that a failure prints readable digits also for bytes that are not
        // text.
        QCOMPARE(EncodeToCodePage(text, codePage).toHex(), bytes.toHex());
        // Decoding can restore the text only if nothing was replaced. A "?" in the expected bytes
        // marks such a loss, so those rows are checked one way only, as is the unknown code page.
        if (!bytes.contains('?') && codePage != 99999)
            QCOMPARE(DecodeFromCodePage(bytes, codePage), text);
    }

    void decodeUndefinedBytes_data()
    {
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");

        // Windows maps the five holes of 1252 to the C1 controls.
        QTest::newRow("1252 hole") << 1252 << QByteArray::fromHex("41819d") << QStringLiteral(u"A\u0081\u009d");
        // Unlike the holes of 1252, byte fb of 1255 decodes to the replacement character U+FFFD;
        // e0 before it is a normal alef.
        QTest::newRow("1255 undefined byte") << 1255 << QByteArray::fromHex("e0fb") << QStringLiteral(u"א\ufffd");
        // 82 announces a second byte that never comes. It must give one replacement character
        // rather than vanish or be read past the end.
        QTest::newRow("932 lead byte at end") << 932 << QByteArray::fromHex("4182") << QStringLiteral(u"A\ufffd");
    }

    void decodeUndefinedBytes()
    {
        QFETCH(int, codePage);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(DecodeFromCodePage(bytes, codePage), text);
    }

    void supported()
    {
        // Includes pages that have no row in the encoding table, such as 950, 437 and 20127.
        for (int cp : {874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 20127, 437, 65001})
            QVERIFY2(IsCodePageSupported(cp), qPrintable(QString::number(cp)));
        QVERIFY(!IsCodePageSupported(99999));
        // Windows calls take 0 to mean the system's own ANSI page; here it is no code page.
        QVERIFY(!IsCodePageSupported(0));
    }

    // A document is encoded line by line; a surrogate pair must survive a
    // cut between two pieces.
    void encoderKeepsSplitSurrogatePair_data()
    {
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QByteArray>("bytes");
        // Joined correctly, the pair is the four bytes f09f9880 between 61 and 62. Under 932,
        // which lacks the character, it must give one "?" and not one for each half.
        QTest::newRow("UTF-8") << 65001 << QByteArray::fromHex("61f09f988062");
        QTest::newRow("932") << 932 << QByteArray("a?b");
    }

    void encoderKeepsSplitSurrogatePair()
    {
        QFETCH(int, codePage);
        QFETCH(QByteArray, bytes);
        const QString face = QStringLiteral(u"😀");
        // One encoder serves both pieces, since the half that ends the first has to be remembered
        // until the second arrives.
        TCodePageEncoder encoder(codePage);
        QByteArray out;
        // The emoji is U+1F600, in UTF-16 d83d followed by de00. This piece ends with d83d, and
        // the next begins with de00.
        encoder.Append(QString(QLatin1Char('a') + face.at(0)), out);
        encoder.Append(QString(face.at(1) + QLatin1Char('b')), out);
        encoder.Finish(out);
        QCOMPARE(out.toHex(), bytes.toHex());
    }

    void encoderFinishWritesDanglingHighSurrogate()
    {
        TCodePageEncoder encoder(1252);
        QByteArray out;
        encoder.Append(QString(QLatin1Char('a') + QStringLiteral(u"😀").at(0)), out);
        // No low half follows, so the pending one can only be written now, as "?". Without this
        // call the output would have to end at "a".
        encoder.Finish(out);
        QCOMPARE(out, QByteArray("a?"));
    }

    void encoderLargeText()
    {
        // Far beyond the first buffer guess for a multi-byte code page.
        const QString text = QString(100000, QChar(u'日'));
        const QByteArray bytes = EncodeToCodePage(text, 932);
        QCOMPARE(bytes.size(), 200000);
        QCOMPARE(DecodeFromCodePage(bytes, 932), text);
    }

    void validUtf8_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("ASCII") << QByteArray("<OFX>") << true;
        QTest::newRow("two bytes") << QByteArray::fromHex("43c3a9") << true;
        QTest::newRow("three bytes") << QByteArray::fromHex("e282ac") << true;
        QTest::newRow("four bytes") << QByteArray::fromHex("f09f9880") << true;
        // e9 opens a three-byte sequence in UTF-8, but the data ends there. That is what gives
        // away 1252 text with a final accent.
        QTest::newRow("1252 e acute") << QByteArray::fromHex("436166e9") << false;
        QTest::newRow("lone continuation") << QByteArray::fromHex("80") << false;
        // c0af and, in the next row, e080af spell 2f in more bytes than needed. UTF-8 allows only
        // the shortest form.
        QTest::newRow("overlong slash") << QByteArray::fromHex("c0af") << false;
        QTest::newRow("overlong three bytes") << QByteArray::fromHex("e080af") << false;
        // eda080 works out to U+D800, a surrogate half, which UTF-8 may not encode.
        QTest::newRow("surrogate") << QByteArray::fromHex("eda080") << false;
        // f4908080 works out to 110000 hex, the first value past the Unicode range.
        QTest::newRow("above U+10FFFF") << QByteArray::fromHex("f4908080") << false;
        // The first two of the three bytes of the euro sign, e282ac.
        QTest::newRow("truncated at end") << QByteArray::fromHex("41e282") << false;
        QTest::newRow("byte FF") << QByteArray::fromHex("ff") << false;
    }

    void validUtf8()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QCOMPARE(IsValidUtf8(bytes), valid);
    }

    void reduceToAscii_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("ascii");
        QTest::newRow("plain") << QStringLiteral("CORNER CAFE #12") << QStringLiteral("CORNER CAFE #12");
        QTest::newRow("acute") << QStringLiteral(u"Café") << QStringLiteral("Cafe");
        // The accent is a character of its own here and must vanish without leaving a "?"; the row
        // above has the composed form.
        QTest::newRow("combining acute") << QStringLiteral(u"Cafe\u0301") << QStringLiteral("Cafe");
        // Ł and Ø have no Unicode decomposition into a base letter and a mark, so stripping marks
        // alone would not reach L and O.
        QTest::newRow("letters outside 1252") << QStringLiteral(u"Łódź Ørsted") << QStringLiteral("Lodz Orsted");
        QTest::newRow("sharp s") << QStringLiteral(u"Straße") << QStringLiteral("Strasse");
        QTest::newRow("typographic quotes") << QStringLiteral(u"“Joe’s”") << QStringLiteral("\"Joe's\"");
        QTest::newRow("Cyrillic") << QStringLiteral(u"Банк") << QStringLiteral("????");
        QTest::newRow("Hebrew") << QStringLiteral(u"שלום") << QStringLiteral("????");
        // Canonical decomposition splits each of these syllables into three letters, which would
        // give six marks if they were counted afterwards.
        QTest::newRow("Hangul is one mark per syllable") << QStringLiteral(u"한국") << QStringLiteral("??");
        QTest::newRow("emoji is one mark") << QStringLiteral(u"a😀b") << QStringLiteral("a?b");
        // The literal is split because a hex escape takes in every hex digit that follows: "\x01c"
        // would be a single character.
        QTest::newRow("controls become blanks") << QStringLiteral("a\tb\x01" "c") << QStringLiteral("a b c");
        QTest::newRow("control beside non-ASCII") << QStringLiteral(u"é\n") << QStringLiteral("e ");
    }

    void reduceToAscii()
    {
        QFETCH(QString, text);
        QFETCH(QString, ascii);
        QCOMPARE(ReduceToAscii(text), ascii);
    }
};

QTEST_GUILESS_MAIN(TestCodePages)
#include "tst_CodePages.moc"
