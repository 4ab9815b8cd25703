// Saving as a user and an attacker meet it: links planted where the output
// goes, hard links, other users' files, special files, a full disk and a
// read-only one. Each case runs the built program and checks its exit
// status, its message and every file around it, byte for byte. As root, a
// second user is played by another uid (setpriv, chown); the disk cases
// mount a small file system in a namespace of their own (unshare).
#include "ProgramRun.h"

#include <QDirIterator>
#include <QMap>
#include <QStandardPaths>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace ProgramRun;

constexpr uid_t kOther = 4242; // a second user, for a test run as root
constexpr uid_t kThird = 4243;

QByteArray Qif(int transactions)
{
    QByteArray text = "!Type:Bank\n";
    for (int i = 0; i < transactions; ++i)
        text += "D01/" + QByteArray::number(13 + i % 15) + "/2024\nT-" + QByteArray::number(10 + i) + ".50\nPCoffee shop "
            + QByteArray::number(i) + "\n^\n";
    return text;
}

// Every entry under a folder with what matters of it: a link's target, a
// file's bytes, owner and mode.
QMap<QString, QByteArray> Snapshot(const QString &folder)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        ::lstat(QFile::encodeName(path).constData(), &st);
        QByteArray what = QByteArray::number(st.st_uid) + ':' + QByteArray::number(st.st_gid) + ' '
            + QByteArray::number(st.st_mode, 8) + ' ';
        if (S_ISLNK(st.st_mode)) {
            what += "-> " + QFile::encodeName(QFile::symLinkTarget(path));
        } else if (S_ISREG(st.st_mode)) {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            what += f.readAll();
        }
        entries.insert(path.mid(folder.size() + 1), what);
    }
    return entries;
}

bool Chown(const QString &path, uid_t uid, bool link = false)
{
    const QByteArray p = QFile::encodeName(path);
    return (link ? ::lchown(p.constData(), uid, uid) : ::chown(p.constData(), uid, uid)) == 0;
}

} // namespace

class TestSafeSaving : public QObject
{
    Q_OBJECT

    QTemporaryDir FTop;
    QString FWork;
    QString FConfig;
    QString FInput;

    bool Root() const { return ::geteuid() == 0; }

    // The program as this user, or as uid when root plays another user.
    TRun RunAs(uid_t uid, const QStringList &args)
    {
        QProcessEnvironment env = TerminalEnvironment(FConfig);
        if (uid == ::geteuid())
            return Run(ProgramPath(), args, env);
        const QString id = QString::number(uid);
        return Run(QStringLiteral("setpriv"),
                   QStringList{"--reuid=" + id, "--regid=" + id, "--clear-groups", ProgramPath()} + args, env);
    }

    void Expect(const TRun &run, int status, const QString &message)
    {
        QCOMPARE(run.ExitCode, status);
        const QString err = QString::fromUtf8(run.Stderr);
        QVERIFY2(message.isEmpty() ? err.isEmpty() : err.contains(message), qPrintable(err));
    }

private slots:
    void initTestCase()
    {
        if (!QFileInfo(ProgramPath()).isExecutable())
            QFAIL(qPrintable(QStringLiteral("build the fenwray target first: %1").arg(ProgramPath())));
        // Other users pass through the top folder to their own.
        QVERIFY(QFile::setPermissions(FTop.path(), QFileDevice::Permissions(0x7755)));
        FConfig = FTop.filePath("config");
        FInput = FTop.filePath("in.qif");
        QVERIFY(WriteBytes(FInput, Qif(3)));
        QVERIFY(QDir().mkpath(FConfig));
        // Any user of a run writes its settings there.
        QVERIFY(::chmod(QFile::encodeName(FConfig).constData(), 0777) == 0);
    }

    void init()
    {
        FWork = FTop.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
        QDir(FWork).removeRecursively();
        QVERIFY(QDir().mkpath(FWork));
        QVERIFY(::chmod(QFile::encodeName(FWork).constData(), 0777) == 0);
    }

    void refused_data()
    {
        QTest::addColumn<QString>("output");  // relative to the case's folder
        QTest::addColumn<bool>("rootOnly");   // needs a second user
        QTest::addColumn<QString>("message");

        QTest::newRow("dangling link") << "out.qfx" << false << "is a symbolic link to";
        QTest::newRow("link in a shared sticky folder") << "shared/out.qfx" << false << "a folder that others may write to";
        QTest::newRow("link of another user") << "out.qfx" << true << "symbolic link that belongs to another user";
        QTest::newRow("link to another user's file") << "out.qfx" << true << "which belongs to another user";
        QTest::newRow("hard links") << "out.qfx" << false << "has 2 hard links";
        QTest::newRow("fifo") << "out.qfx" << false << "is not a regular file";
        QTest::newRow("folder") << "out.qfx" << false << "Is a directory";
        QTest::newRow("folder without write permission") << "locked/out.qfx" << false << "Permission denied";
        QTest::newRow("other user's file, not root") << "out.qfx" << true << "belongs to another user";
    }

    void refused()
    {
        QFETCH(QString, output);
        QFETCH(bool, rootOnly);
        QFETCH(QString, message);
        if (rootOnly && !Root())
            QSKIP("needs a second user: run the tests as root to play one");
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const QString out = FWork + '/' + output;
        auto at = [this](const QString &name) { return FWork + '/' + name; };
        // The user who runs the program: this one, or a plain user when
        // root plays both.
        uid_t runner = ::geteuid();
        if (tag == "dangling link") {
            QVERIFY(QFile::link(at("missing.qfx"), out));
        } else if (tag == "link in a shared sticky folder") {
            // The victim's own file, a link to it planted by the victim's
            // own name: still refused, since anyone could have put it there.
            QVERIFY(QDir().mkpath(at("shared")));
            QVERIFY(::chmod(QFile::encodeName(at("shared")).constData(), 01777) == 0);
            QVERIFY(WriteBytes(at("shared/victim.qfx"), "the victim's file\n"));
            QVERIFY(::chmod(QFile::encodeName(at("shared/victim.qfx")).constData(), 0600) == 0);
            QVERIFY(QFile::link(at("shared/victim.qfx"), out));
        } else if (tag == "link of another user") {
            QVERIFY(WriteBytes(at("notes.qfx"), "my notes\n"));
            QVERIFY(QFile::link(at("notes.qfx"), out));
            QVERIFY(Chown(out, kOther, true));
        } else if (tag == "link to another user's file") {
            QVERIFY(WriteBytes(at("theirs.qfx"), "their file\n"));
            QVERIFY(Chown(at("theirs.qfx"), kOther));
            QVERIFY(QFile::link(at("theirs.qfx"), out));
        } else if (tag == "hard links") {
            QVERIFY(WriteBytes(out, "one file, two names\n"));
            QVERIFY(::link(QFile::encodeName(out).constData(), QFile::encodeName(at("other.qfx")).constData()) == 0);
        } else if (tag == "fifo") {
            QVERIFY(::mkfifo(QFile::encodeName(out).constData(), 0600) == 0);
        } else if (tag == "folder") {
            QVERIFY(QDir().mkpath(out));
        } else if (tag == "folder without write permission") {
            QVERIFY(QDir().mkpath(at("locked")));
            QVERIFY(WriteBytes(out, "kept\n"));
            // Root writes anywhere: a plain user meets the permission, on
            // a file of the user's own in a folder that is not.
            if (Root()) {
                runner = kOther;
                QVERIFY(Chown(out, kOther));
            }
            QVERIFY(::chmod(QFile::encodeName(at("locked")).constData(), 0555) == 0);
        } else if (tag == "other user's file, not root") {
            QVERIFY(WriteBytes(out, "shared, but theirs\n"));
            QVERIFY(::chmod(QFile::encodeName(out).constData(), 0666) == 0);
            QVERIFY(Chown(out, kOther));
            runner = kThird;
        }
        if (runner != ::geteuid() && QStandardPaths::findExecutable("setpriv").isEmpty())
            QSKIP("no setpriv command to run the program as another user");
        const QMap<QString, QByteArray> before = Snapshot(FWork);
        const TRun run = RunAs(runner, {FInput, out});
        Expect(run, 1, "cannot write " + out + ": ");
        Expect(run, 1, message);
        QCOMPARE(Snapshot(FWork), before);
    }

    void writtenThrough_data()
    {
        QTest::addColumn<bool>("rootOnly");
        QTest::newRow("own link to own file") << false;
        QTest::newRow("root over a user's file") << true;
        QTest::newRow("new file") << false;
    }

    void writtenThrough()
    {
        QFETCH(bool, rootOnly);
        if (rootOnly && !Root())
            QSKIP("needs a second user: run the tests as root to play one");
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const QString out = FWork + "/out.qfx";
        QString written = out;
        mode_t mode = 0666 & ~[] { const mode_t m = ::umask(0); ::umask(m); return m; }();
        uid_t owner = ::geteuid();
        if (tag == "own link to own file") {
            written = FWork + "/notes.qfx";
            QVERIFY(WriteBytes(written, "my notes\n"));
            QVERIFY(::chmod(QFile::encodeName(written).constData(), 0640) == 0);
            mode = 0640;
            QVERIFY(QFile::link(written, out));
        } else if (tag == "root over a user's file") {
            QVERIFY(WriteBytes(out, "the user's old output\n"));
            QVERIFY(::chmod(QFile::encodeName(out).constData(), 0640) == 0);
            QVERIFY(Chown(out, kOther));
            mode = 0640;
            owner = kOther;
        }
        const TRun run = RunAs(::geteuid(), {FInput, out});
        Expect(run, 0, QString());
        QFile file(written);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("OFXHEADER:100"));
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(written).constData(), &st) == 0);
        QCOMPARE(st.st_uid, owner);
        QCOMPARE(st.st_gid, gid_t(owner == ::geteuid() ? ::getegid() : owner));
        QCOMPARE(st.st_mode & 07777, mode);
        // A link stays a link; nothing is left beside the file.
        QCOMPARE(QFileInfo(out).isSymLink(), written != out);
        QCOMPARE(QDir(FWork).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(),
                 written != out ? 2 : 1);
    }

    void systemErrors_data()
    {
        QTest::addColumn<QString>("prepare"); // shell commands after the small file system is mounted on $D
        QTest::addColumn<QString>("message");
        QTest::newRow("full disk") << "printf 'old output\\n' >\"$D/out.qfx\"" << "No space left on device";
        QTest::newRow("read-only file system")
            // A read-only bind over the mount: a user namespace may not
            // remount the file system itself read-only.
            << "printf 'old output\\n' >\"$D/out.qfx\" && mount --bind \"$D\" \"$D\" && mount -o remount,bind,ro \"$D\""
            << "Read-only file system";
    }

    void systemErrors()
    {
        QFETCH(QString, prepare);
        QFETCH(QString, message);
        if (QStandardPaths::findExecutable("unshare").isEmpty())
            QSKIP("no unshare command to mount a small file system with");
        // Thousands of transactions: more than the 64 KB file system holds.
        const QString input = FWork + "/big.qif";
        QVERIFY(WriteBytes(input, Qif(3000)));
        const QString mount = FWork + "/disk";
        QVERIFY(QDir().mkpath(mount));
        const QString script = QStringLiteral(
            "D=\"$1\"; mount -t tmpfs -o size=64k tmpfs \"$D\" || exit 99; %1 || exit 98; "
            "\"$2\" \"$3\" \"$D/out.qfx\"; echo \"status=$?\"; cat \"$D/out.qfx\"; ls -A \"$D\"").arg(prepare);
        const TRun run = Run(QStringLiteral("unshare"),
                             {"--user", "--map-root-user", "--mount", "sh", "-c", script, "sh", mount, ProgramPath(), input},
                             TerminalEnvironment(FConfig));
        if (run.ExitCode == 99)
            QSKIP("this system lets no user namespace mount a file system");
        QCOMPARE(run.ExitCode, 0);
        const QString err = QString::fromUtf8(run.Stderr);
        QVERIFY2(err.contains("cannot write " + mount + "/out.qfx: " + message), qPrintable(err));
        // Status 1, the old file as it was, and nothing left beside it.
        QCOMPARE(run.Stdout, QByteArray("status=1\nold output\nout.qfx\n"));
    }
};

QTEST_GUILESS_MAIN(TestSafeSaving)
#include "tst_SafeSaving.moc"
