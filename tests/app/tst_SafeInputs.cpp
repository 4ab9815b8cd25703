// Inputs that are not what a reader can take: special files, folders that
// may not be searched, files too big for the memory there is, and a file
// that changes while it is read. Each case runs the built program and
// checks its exit status, its message and that the old output is as it was.
// As root, a plain user is played by another uid (setpriv).
#include "ProgramRun.h"

#include "app/ConversionWorkflow.h"
#include "text/InputFile.h"
#include "support/platform/Memory.h"

#include "TestEnvironment.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QtTest>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace ProgramRun;

constexpr uid_t kOther = 4242;
const QByteArray kOldOutput = "OFXHEADER:100\r\nthe good old output\r\n";

QByteArray Qif(int transactions)
{
    QByteArray text = "!Type:Bank\n";
    for (int i = 0; i < transactions; ++i)
        text += "D01/" + QByteArray::number(13 + i % 15) + "/2024\nT-" + QByteArray::number(10 + i)
            + ".50\nPCoffee shop " + QByteArray::number(i) + "\n^\n";
    return text;
}

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestSafeInputs : public QObject
{
    Q_OBJECT

    QTemporaryDir FTop;
    QString FWork;
    QString FConfig;
    QString FOutput;
    std::optional<TTestEnvironment> FEnv;

    QStringList Command(uid_t uid, const QStringList &args) const
    {
        if (uid == ::geteuid())
            return QStringList{ProgramPath()} + args;
        const QString id = QString::number(uid);
        return QStringList{"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", ProgramPath()} + args;
    }

private slots:
    void initTestCase()
    {
        if (!QFileInfo(ProgramPath()).isExecutable())
            QFAIL(qPrintable(QStringLiteral("build the fenwray target first: %1").arg(ProgramPath())));
        QVERIFY(QFile::setPermissions(FTop.path(), QFileDevice::Permissions(0x7755)));
        FConfig = FTop.filePath("config");
        QVERIFY(QDir().mkpath(FConfig));
        QVERIFY(::chmod(QFile::encodeName(FConfig).constData(), 0777) == 0);
    }

    void init()
    {
        FEnv.emplace();
        FWork = FTop.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
        QDir(FWork).removeRecursively();
        QVERIFY(QDir().mkpath(FWork));
        QVERIFY(::chmod(QFile::encodeName(FWork).constData(), 0777) == 0);
        FOutput = FWork + "/out.qfx";
        QVERIFY(WriteBytes(FOutput, kOldOutput));
        QVERIFY(::chmod(QFile::encodeName(FOutput).constData(), 0666) == 0);
    }

    void cleanup() { FEnv.reset(); }

    void refused_data()
    {
        QTest::addColumn<QString>("input"); // relative to the case's folder
        QTest::addColumn<QString>("message");
        QTest::newRow("fifo") << "in.qif" << "not a regular file (a FIFO)";
        QTest::newRow("device") << "in.qif" << "not a regular file (a device)";
        QTest::newRow("folder that may not be searched") << "locked/in.qif" << "Permission denied (the folder ";
        QTest::newRow("file that may not be read") << "in.qif" << "Permission denied";
        QTest::newRow("bigger than the memory") << "in.qif"
                                                << "too big for the memory there is: reading it needs about ";
        QTest::newRow("missing") << "in.qif" << "No such file or directory";
    }

    void refused()
    {
        QFETCH(QString, input);
        QFETCH(QString, message);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const QString in = FWork + '/' + input;
        uid_t runner = ::geteuid();
        if (tag == "fifo") {
            QVERIFY(::mkfifo(QFile::encodeName(in).constData(), 0666) == 0);
        } else if (tag == "device") {
            QVERIFY(QFile::link("/dev/zero", in));
        } else if (tag == "folder that may not be searched") {
            QVERIFY(WriteBytes(in, Qif(2)));
            QVERIFY(::chmod(QFile::encodeName(FWork + "/locked").constData(), 0600) == 0);
            message += FWork + "/locked may not be searched)";
            // Root passes every folder: a plain user does not.
            if (::geteuid() == 0)
                runner = kOther;
        } else if (tag == "file that may not be read") {
            QVERIFY(WriteBytes(in, Qif(2)));
            QVERIFY(::chmod(QFile::encodeName(in).constData(), 0) == 0);
            if (::geteuid() == 0)
                runner = kOther;
        } else if (tag == "bigger than the memory") {
            // A terabyte without a block on the disk.
            QFile sparse(in);
            QVERIFY(sparse.open(QIODevice::WriteOnly));
            QVERIFY(sparse.resize(qint64(1) << 40));
            message = "reading it needs about 8192.0 GB, and ";
        }
        if (runner != ::geteuid() && QStandardPaths::findExecutable("setpriv").isEmpty())
            QSKIP("no setpriv command to run the program as another user");
        const QStringList command = Command(runner, {in, FOutput});
        const TRun run = Run(command.first(), command.mid(1), TerminalEnvironment(FConfig));
        QCOMPARE(run.ExitCode, 1);
        const QString err = QString::fromUtf8(run.Stderr);
        QVERIFY2(err.startsWith("fenwray: cannot read " + in + ": ") && err.contains(message), qPrintable(err));
        // Nothing else said: no complaints of the file library.
        QCOMPARE(err.count('\n'), 1);
        QCOMPARE(ReadAll(FOutput), kOldOutput);
        QCOMPARE(QDir(FWork).entryList(QDir::Files | QDir::Hidden).filter(".qfx"), QStringList{"out.qfx"});
    }

    void shrinksWhileRead()
    {
        // Big enough that the program is still reading when the file is cut
        // to half its size under it.
        const QString in = FWork + "/in.qif";
        const QByteArray text = Qif(400000);
        QVERIFY(WriteBytes(in, text));
        QProcess program;
        program.setProcessEnvironment(TerminalEnvironment(FConfig));
        program.start(ProgramPath(), {in, FOutput});
        QVERIFY(program.waitForStarted());
        const QString fds = QStringLiteral("/proc/%1/fd").arg(program.processId());
        bool cut = false;
        QElapsedTimer clock;
        clock.start();
        while (!cut && program.state() == QProcess::Running && clock.elapsed() < 20000) {
            for (const QFileInfo &fd : QDir(fds).entryInfoList(QDir::System | QDir::Files)) {
                if (fd.symLinkTarget() == in) {
                    QVERIFY(::truncate(QFile::encodeName(in).constData(), text.size() / 2) == 0);
                    cut = true;
                    break;
                }
            }
        }
        QVERIFY(program.waitForFinished(60000));
        if (!cut)
            QSKIP("the program had read the file before it could be cut");
        QCOMPARE(program.exitCode(), 1);
        const QString err = QString::fromUtf8(program.readAllStandardError());
        QVERIFY2(err.contains("cannot read " + in + ": changed while it was read"), qPrintable(err));
        QCOMPARE(ReadAll(FOutput), kOldOutput);
    }

    void memoryFiguresFromTheSystem_data()
    {
        QTest::addColumn<QByteArray>("meminfo");
        QTest::addColumn<qint64>("available");
        QTest::newRow("MemAvailable") << QByteArray("MemTotal:       24000000 kB\nMemFree:  800 kB\n"
                                                    "MemAvailable:   12298032 kB\nBuffers: 1 kB\n")
                                      << qint64(12298032) * 1024;
        QTest::newRow("old kernel without it") << QByteArray("MemTotal: 1000 kB\nMemFree: 10 kB\n") << qint64(-1);
        QTest::newRow("not a number") << QByteArray("MemAvailable: lots kB\n") << qint64(-1);
    }

    void memoryFiguresFromTheSystem()
    {
        QFETCH(QByteArray, meminfo);
        QTEST(ParseMemAvailable(meminfo), "available");
    }

    void memoryCheckedBeforeReading()
    {
        // The seam stands for a machine with little memory left: the same
        // file is refused with both figures, then read when there is room.
        const QString in = FWork + "/in.qif";
        QVERIFY(WriteBytes(in, Qif(100)));
        const qint64 size = QFileInfo(in).size();
        for (const bool keepLines : {false, true}) {
            TConversionWorkflow workflow;
            workflow.SetKeepSourceLines(keepLines);
            SetAvailableMemoryOverride(size * 2);
            const TLoadResult refused = workflow.LoadStatementFile(in);
            QCOMPARE(refused.Status, TLoadResult::TStatus::Unreadable);
            QVERIFY2(refused.SystemError.contains("reading it needs about ")
                         && refused.SystemError.contains("KB, and " + TInputFile::Bytes(size * 2) + " are available"),
                     qPrintable(refused.SystemError));
            QCOMPARE(workflow.TransactionCount(), 0);
            SetAvailableMemoryOverride(size * 20);
            QCOMPARE(workflow.LoadStatementFile(in).Transactions, 100);
        }
    }
};

QTEST_GUILESS_MAIN(TestSafeInputs)
#include "tst_SafeInputs.moc"
