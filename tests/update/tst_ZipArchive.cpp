/*
 * Has ZipBuilder make small zip archives in memory, sometimes damages their bytes, and checks what
 * TZipArchive makes of them. The tests follow the order a caller needs: fill and open a device,
 * hand it to OpenArchive, then take a stream from OpenFile and read it until it gives no more.
 * Failures show at three stages: EZipError from OpenArchive for a broken structure, EZipError from
 * OpenFile for an entry that cannot be read, and -1 from the stream for bad compressed data.
 * TZipSubStream, a window onto another device, is also tested alone.
 */
#include "ZipBuilder.h"
#include "update/ZipArchive.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QtTest>

using ZipBuilder::TFile;

// Lets a TFile be a column of a test table, as addColumn and QFETCH need a type known to the
// meta-type system.
Q_DECLARE_METATYPE(ZipBuilder::TFile)

namespace {

// Bytes that deflate can hardly shrink. The fixed seed gives the same bytes on every run, so a
// failure can be repeated.
QByteArray Noise(int size)
{
    QByteArray b(size, '\0');
    QRandomGenerator gen(42);
    for (char &c : b)
        c = char(gen.bounded(256));
    return b;
}

// Opens an in-memory archive; the text of the error, or empty.
QString OpenError(const QByteArray &bytes)
{
    QBuffer buffer;
    // The data goes in before open(), since QBuffer ignores setData() while it is open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TZipArchive zip;
    try {
        zip.OpenArchive(&buffer);
    } catch (const EZipError &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

} // namespace

// Qt Test runs each slot ending in _data first and then calls the slot of the same name once for
// each row, where QFETCH reads the columns.
class TestZipArchive : public QObject
{
    Q_OBJECT

private slots:
    void readEntry_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QString>("ask");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QByteArray>("content");

        const QByteArray text = "Hello, zip.\n";
        // 500000 bytes in two kinds: the noise stays about 200000 bytes when deflated, so the
        // input takes many refills, while the run of 'z' turns a little input into much output.
        const QByteArray big = Noise(200000) + QByteArray(300000, 'z');
        TFile stored{"a.txt", text, 0};
        TFile deflated{"a.txt", text, 8};
        TFile descriptor{"a.txt", big, 8, true};
        // Stored data has no end mark of its own, so here the length can only come from the
        // directory.
        TFile storedDescriptor{"a.txt", text, 0, true};
        TFile withExtras{"a.txt", text, 8, false, 0, QByteArray(9, 'x'), "entry comment"};
        QTest::newRow("stored") << ZipBuilder::Build({stored}) << "a.txt" << true << text;
        QTest::newRow("deflated") << ZipBuilder::Build({deflated}) << "a.txt" << true << text;
        QTest::newRow("deflated, larger than the input buffer")
            << ZipBuilder::Build({{"a.txt", big}}) << "a.txt" << true << big;
        QTest::newRow("empty deflated entry") << ZipBuilder::Build({{"e", QByteArray()}}) << "e" << true << QByteArray();
        // Streaming writers leave the local sizes at zero; the central
        // directory's sizes are used.
        QTest::newRow("sizes in a data descriptor") << ZipBuilder::Build({descriptor}) << "a.txt" << true << big;
        QTest::newRow("stored with a data descriptor")
            << ZipBuilder::Build({storedDescriptor}) << "a.txt" << true << text;
        // The second entry is asked for: its directory record is found only if the 13-byte comment
        // of the first is stepped over exactly.
        QTest::newRow("extra field and entry comment skipped")
            << ZipBuilder::Build({withExtras, {"b.txt", "second"}}) << "b.txt" << true << QByteArray("second");
        QTest::newRow("archive comment") << ZipBuilder::Build({deflated}, QByteArray(1000, 'c')) << "a.txt" << true << text;
        // 65535 is the most the 16-bit comment length can hold. It puts the end record 65535 + 22
        // = 65557 bytes before the end, the furthest a backward search must go.
        QTest::newRow("longest comment") << ZipBuilder::Build({deflated}, QByteArray(65535, 'c')) << "a.txt" << true
                                         << text;
        QTest::newRow("name in a folder") << ZipBuilder::Build({{"bin/sub/Fenwray", text}}) << "bin/sub/fenwray" << true
                                          << text;
        QTest::newRow("case ignored") << ZipBuilder::Build({{"FENWRAY", text}}) << "fenWray" << true << text;
        QTest::newRow("back-slashes") << ZipBuilder::Build({{"bin\\fenwray", text}}) << "bin/fenwray" << true << text;
        QTest::newRow("asked with back-slashes") << ZipBuilder::Build({{"bin/fenwray", text}}) << "bin\\fenwray" << true
                                                 << text;
        QTest::newRow("leading slash") << ZipBuilder::Build({{"/fenwray", text}}) << "fenwray" << true << text;
        QTest::newRow("drive prefix") << ZipBuilder::Build({{"C:\\app\\fenwray", text}}) << "app/fenwray" << true
                                      << text;
        // The names differ in case only, so they count as equal; "DUP" must give "second".
        QTest::newRow("later of two equal names wins")
            << ZipBuilder::Build({{"Dup", "first"}, {"dup", "second"}}) << "DUP" << true << QByteArray("second");
        QTest::newRow("missing entry") << ZipBuilder::Build({deflated}) << "b.txt" << false << QByteArray();
        // The archive holds just a.txt, so this also shows that the beginning of a name does not
        // match.
        QTest::newRow("folder name is not a file") << ZipBuilder::Build({deflated}) << "a" << false << QByteArray();
        // A deflated entry that inflates to 20 MB while announcing 1000
        // bytes gives 1000: a lying directory cannot fill the disk.
        TFile bomb{"bomb", QByteArray(20 << 20, '\0')};
        bomb.AnnouncedSize = 1000;
        QTest::newRow("zip bomb held to its announced size") << ZipBuilder::Build({bomb}) << "bomb" << true
                                                             << QByteArray(1000, '\0');
    }

    void readEntry()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QString, ask);
        QFETCH(bool, found);
        QFETCH(QByteArray, content);

        // The buffer works on the array itself, not on a copy, so archive must outlive it. The
        // buffer in turn is declared before the archive object and the stream that read from it.
        QBuffer buffer(&archive);
        buffer.open(QIODevice::ReadOnly);
        TZipArchive zip;
        zip.OpenArchive(&buffer);
        QCOMPARE(zip.Mode(), TArchiveMode::Open);
        std::unique_ptr<QIODevice> stream = zip.OpenFile(ask);
        // A name that is not there gives a null stream and no exception.
        QCOMPARE(bool(stream), found);
        if (!found) {
            // The size is 0 for a missing entry as well as for an empty one, so only the null
            // stream tells them apart.
            QCOMPARE(zip.ZipEntries().GetUncompressedSize(ask), 0);
            return;
        }
        QCOMPARE(zip.ZipEntries().GetUncompressedSize(ask), content.size());
        // Small reads, as a copy loop does them.
        QByteArray read;
        char chunk[4000];
        // Both the end (0) and a failure (-1) stop the loop; after a failure the size comparison
        // below catches the shortfall.
        for (qint64 got; (got = stream->read(chunk, sizeof chunk)) > 0;)
            read.append(chunk, got);
        QCOMPARE(read.size(), content.size());
        QVERIFY(read == content);
    }

    void openErrors_data()
    {
        QTest::addColumn<QByteArray>("archive");

        const QByteArray good = ZipBuilder::Build({{"a.txt", "some text"}, {"b.txt", "more text"}});
        const int cd = good.indexOf("PK\1\2");
        // The first local header is at 0, so a search from 4 finds the second.
        const int secondLocal = good.indexOf("PK\3\4", 4);
        QByteArray badCentral = good;
        badCentral[cd + 2] = 9;
        QByteArray badLocal = good;
        // The first local header stays intact, so opening fails only if the later ones are checked
        // too.
        badLocal[secondLocal + 3] = 9;
        QByteArray tooManyEntries = good;
        // Without a comment the end record is the last 22 bytes. Its offset 10 holds the low byte
        // of the entry count, which goes from 2 to 3.
        tooManyEntries[good.size() - 22 + 10] = 3;
        QByteArray directoryBeyondEnd = good;
        // Offset 19 is the top byte of the directory's 32-bit position, so 0x7f moves it to about
        // 2 GB.
        directoryBeyondEnd[good.size() - 22 + 19] = 0x7f;
        QByteArray localBeyondEnd = good;
        // Offset 42 of a central header is the position of its local header; +3 is again the top
        // byte.
        localBeyondEnd[cd + 42 + 3] = 0x7f;

        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("22 bytes, even an end record") << good.right(22);
        QTest::newRow("no end record") << QByteArray(5000, 'x');
        QTest::newRow("text file") << QByteArray("version=3.0.10.0\ndescription=not a zip\n");
        // Removes the 22 bytes of the end record and the last 8 of the directory.
        QTest::newRow("download cut short") << good.left(good.size() - 30);
        QTest::newRow("download cut in half") << good.left(good.size() / 2);
        // The end signature is still there, but only 21 bytes of its record are left.
        QTest::newRow("last byte missing") << good.chopped(1);
        QTest::newRow("wrong central signature") << badCentral;
        QTest::newRow("wrong local signature") << badLocal;
        QTest::newRow("more entries than the directory holds") << tooManyEntries;
        QTest::newRow("directory beyond the end") << directoryBeyondEnd;
        QTest::newRow("local header beyond the end") << localBeyondEnd;
        // The end signature only in the last 21 bytes: found, but its record
        // cannot be read.
        QTest::newRow("signature too near the end") << QByteArray(100, 'x') + "PK\5\6" + QByteArray(10, '\0');
    }

    void openErrors()
    {
        QFETCH(QByteArray, archive);
        // The text is the same for every kind of damage, so a row does not show which check
        // refused the archive.
        QCOMPARE(OpenError(archive), QStringLiteral("Can't open zip archive"));
    }

    void endRecordNearestTheEndWins()
    {
        // A comment that holds a complete empty end record: the later
        // occurrence is taken, so the archive reads as empty.
        QByteArray fake("PK\5\6", 4);
        fake.append(QByteArray(18, '\0'));
        const QByteArray archive = ZipBuilder::Build({{"a.txt", "x"}}, "note " + fake);
        QBuffer buffer;
        buffer.setData(archive);
        buffer.open(QIODevice::ReadOnly);
        TZipArchive zip;
        zip.OpenArchive(&buffer);
        // The real end record counts one entry, so 0 proves that the one in the comment was used.
        QCOMPARE(zip.ZipEntries().Count(), 0);
        // Across a chunk border of the backward search: signature split by
        // the 256-byte step from the end.
        for (int tail = 250; tail <= 258; ++tail) {
            QByteArray comment = QByteArray(300, 'c');
            const QByteArray a = ZipBuilder::Build({{"a.txt", "x"}, {"b.txt", "y"}}, comment.left(tail - 22));
            QBuffer b;
            b.setData(a);
            b.open(QIODevice::ReadOnly);
            TZipArchive z;
            z.OpenArchive(&b);
            QCOMPARE(z.ZipEntries().Count(), 2);
        }
    }

    void entryErrors_data()
    {
        QTest::addColumn<TFile>("file");
        QTest::addColumn<QString>("error");
        // 0x10 is the folder bit of the DOS attributes.
        QTest::newRow("folder") << TFile{"bin/", QByteArray(), 0, false, 0x10} << "Can't get the stream for folder";
        // 12 and 9 are the zip method numbers of bzip2 and Deflate64.
        QTest::newRow("bzip2") << TFile{"a", "x", 12} << "Unsupported compression method";
        QTest::newRow("deflate64") << TFile{"a", "x", 9} << "Unsupported compression method";
    }

    void entryErrors()
    {
        QFETCH(TFile, file);
        QFETCH(QString, error);
        QByteArray archive = ZipBuilder::Build({file});
        QBuffer buffer(&archive);
        buffer.open(QIODevice::ReadOnly);
        TZipArchive zip;
        // Outside the try block: an entry that cannot be read must not stop the archive from
        // opening.
        zip.OpenArchive(&buffer);
        QString raised;
        try {
            zip.OpenFile(QString::fromLatin1(file.Name));
        } catch (const EZipError &e) {
            raised = QString::fromUtf8(e.what());
        }
        QCOMPARE(raised, error);
    }

    void damagedDeflateDataFailsTheRead_data()
    {
        QTest::addColumn<QByteArray>("archive");
        // Compressible, so the data is Huffman-coded rather than stored.
        QByteArray content;
        // The numbers jump about (0, 919, 838, ...), so the lines are alike but not equal.
        for (int i = 0; content.size() < 200000; ++i)
            content += "line " + QByteArray::number(i * 7919 % 1000) + " of the statement\n";
        QByteArray garbled = ZipBuilder::Build({{"a", content}});
        const int dataEnd = int(garbled.indexOf("PK\1\2"));
        // Overwrites 64 bytes in the middle of the compressed data. Headers and directory stay
        // whole, so opening succeeds and the damage shows only while reading.
        for (int i = dataEnd / 2; i < dataEnd / 2 + 64; ++i)
            garbled[i] = char(0xff);
        TFile longer{"a", content};
        // Promises one byte more than the data inflates to.
        longer.AnnouncedSize = content.size() + 1;
        QTest::newRow("garbage in the deflate data") << garbled;
        QTest::newRow("data ends before the announced size") << ZipBuilder::Build({longer});
    }

    void damagedDeflateDataFailsTheRead()
    {
        QFETCH(QByteArray, archive);
        QBuffer buffer(&archive);
        buffer.open(QIODevice::ReadOnly);
        TZipArchive zip;
        zip.OpenArchive(&buffer);
        std::unique_ptr<QIODevice> stream = zip.OpenFile("a");
        QByteArray read;
        qint64 got;
        char chunk[4096];
        while ((got = stream->read(chunk, sizeof chunk)) > 0)
            read.append(chunk, got);
        // It must be -1 and not 0, or a copy loop would take the damaged file for a complete one.
        QCOMPARE(got, -1);
        QVERIFY(!stream->errorString().isEmpty());
        QVERIFY(read.size() < zip.ZipEntries().GetUncompressedSize("a"));
    }

    void subStreamWindow()
    {
        QByteArray base = "0123456789abcdef";
        QBuffer buffer(&base);
        buffer.open(QIODevice::ReadOnly);
        // Offset 4 and length 6 cover "456789". Positions count from the start of the window, so
        // seek(2) lands on the '6'.
        TZipSubStream window(&buffer, 4, 6);
        QVERIFY(window.open(QIODevice::ReadOnly));
        QCOMPARE(window.readAll(), QByteArray("456789"));
        QVERIFY(window.seek(2));
        QCOMPARE(window.read(100), QByteArray("6789"));
        // The position just past the last byte is allowed and reads nothing; 7 is refused.
        QVERIFY(window.seek(6));
        QCOMPARE(window.read(1), QByteArray());
        QVERIFY(!window.seek(-1));
        QCOMPARE(window.errorString(), QStringLiteral("negative position"));
        QVERIFY(!window.seek(7));
        QCOMPARE(window.errorString(), QStringLiteral("invalid position"));
        window.close();
        // Opened for writing as well, because QIODevice itself turns down a write on a read-only
        // device before the class could set its own error text.
        QVERIFY(window.open(QIODevice::ReadWrite));
        QCOMPARE(window.write("x"), -1);
        QCOMPARE(window.errorString(), QStringLiteral("Unsupported feature"));
    }

    void openByName()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Fenwray.zip");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ZipBuilder::Build({{"fenwray", "program"}, {"readme", "text", 0}}));
        // Closing flushes the archive to disk before it is opened by name.
        f.close();
        auto zip = std::make_unique<TZipArchive>();
        zip->OpenArchive(path);
        QCOMPARE(zip->ZipEntries().Count(), 2);
        QCOMPARE(zip->OpenFile("FENWRAY")->readAll(), QByteArray("program"));
        QCOMPARE(zip->OpenFile("readme")->readAll(), QByteArray("text"));

        const QString missing = dir.filePath("none.zip");
        try {
            TZipArchive other;
            other.OpenArchive(missing);
            // QFAIL leaves the test by returning, not by throwing, so the catch below does not
            // swallow it.
            QFAIL("a missing file opened");
        } catch (const EZipError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Cannot open file ") + missing);
        }
    }
};

// Needs no windows, so a QCoreApplication is enough. The moc file is included because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(TestZipArchive)
#include "tst_ZipArchive.moc"
