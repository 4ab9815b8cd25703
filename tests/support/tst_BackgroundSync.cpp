#include "support/platform/BackgroundSync.h"

#include <QBuffer>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <thread>

class TestBackgroundSync : public QObject
{
    Q_OBJECT

private slots:
    // A save file is synced as it grows, the writer is never held up, and
    // what was written is what the committed file holds.
    void syncsASaveFileWhileItIsWritten()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.qfx"));
        QSaveFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const qint64 step = 64 << 10;
        TBackgroundSync sync(file, step);
        QVERIFY(sync.Active());

        QByteArray expected;
        for (int i = 0; i < 64; ++i) {
            const QByteArray piece(16 << 10, char('a' + i % 26));
            QCOMPARE(file.write(piece), piece.size());
            QVERIFY(file.flush());
            sync.Written(piece.size());
            expected += piece;
        }
        for (int i = 0; i < 500 && sync.Syncs() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        QVERIFY(sync.Syncs() > 0);
        // Never more than one sync a step.
        QVERIFY(sync.Syncs() <= expected.size() / step);
        sync.Stop();
        sync.Stop();
        QVERIFY(file.commit());

        QFile stored(path);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), expected);
    }

    // Less than a step written: no sync, and stopping does not wait for one.
    void leavesASmallFileToTheSave()
    {
        QTemporaryDir dir;
        QSaveFile file(dir.filePath(QStringLiteral("small.qfx")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        TBackgroundSync sync(file);
        file.write("short\r\n");
        sync.Written(7);
        sync.Stop();
        QCOMPARE(sync.Syncs(), 0);
        QVERIFY(file.commit());
    }

    // Devices whose writer does not sync at the end are left alone.
    void ignoresOtherDevices()
    {
        QBuffer buffer;
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        TBackgroundSync onBuffer(buffer, 1);
        QVERIFY(!onBuffer.Active());
        onBuffer.Written(100);

        QTemporaryDir dir;
        QFile plain(dir.filePath(QStringLiteral("plain.qfx")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        TBackgroundSync onFile(plain, 1);
        QVERIFY(!onFile.Active());

        QSaveFile closed(dir.filePath(QStringLiteral("closed.qfx")));
        TBackgroundSync onClosed(closed, 1);
        QVERIFY(!onClosed.Active());
    }
};

QTEST_GUILESS_MAIN(TestBackgroundSync)
#include "tst_BackgroundSync.moc"
