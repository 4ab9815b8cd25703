// The command-line program runs on the core libraries alone and hands the
// window modes to the window program beside it.
#include "ProgramRun.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

using namespace ProgramRun;

QString WindowProgramPath()
{
    return ProgramPath() + QStringLiteral("-window");
}

// The shared objects a run of program loaded, as the dynamic loader
// reports them (LD_DEBUG=files: "file=libQt6Core.so.6 [0];  needed by ..."
// and "... dynamically loaded by ..." for those opened later).
QStringList LoadedObjects(const QString &program, const QStringList &args, const QString &configHome)
{
    QProcessEnvironment env = TerminalEnvironment(configHome);
    env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    const TRun run = Run(program, args, env);
    QStringList objects;
    static const QRegularExpression file(QStringLiteral(R"(\bfile=(\S+)\s+\[\d+\];\s+(needed|dynamically loaded) by)"));
    auto it = file.globalMatch(QString::fromLocal8Bit(run.Stderr));
    while (it.hasNext())
        objects << QFileInfo(it.next().captured(1)).fileName();
    objects.removeDuplicates();
    return objects;
}

QStringList WindowLibraries(const QStringList &objects)
{
    static const QRegularExpression window(QStringLiteral(R"(^lib(Qt6(Widgets|Gui|OpenGL|XcbQpa)|X11|xcb|GL|EGL|OpenGL|xkbcommon)\b)"));
    QStringList found;
    for (const QString &object : objects) {
        if (window.match(object).hasMatch())
            found << object;
    }
    return found;
}

} // namespace

class TestWindowProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        for (const QString &program : {ProgramPath(), WindowProgramPath()}) {
            if (!QFileInfo(program).isExecutable())
                QFAIL(qPrintable(QStringLiteral("build the fenwray target first: %1").arg(program)));
        }
    }

    // --version and a quiet conversion load no widget, display or GL
    // library; the window program, run the same way, does (so the check
    // sees them where they are).
    void coreRunsLoadNoWindowLibraries()
    {
        QTemporaryDir config;
        const QString input = config.filePath(QStringLiteral("in.qif"));
        QVERIFY(WriteBytes(input, "!Type:Bank\nD01/02/2024\nT-12.50\nPCafe\n^\n"));
        const QString output = config.filePath(QStringLiteral("out.qfx"));

        const QStringList version = LoadedObjects(ProgramPath(), {QStringLiteral("--version")}, config.path());
        QVERIFY2(version.contains(QStringLiteral("libQt6Core.so.6")), qPrintable(version.join(u' ')));
        QCOMPARE(WindowLibraries(version), QStringList());

        const QStringList convert = LoadedObjects(ProgramPath(), {input, output}, config.path());
        QVERIFY(QFileInfo(output).size() > 0);
        QCOMPARE(WindowLibraries(convert), QStringList());

        const QStringList window = LoadedObjects(WindowProgramPath(), {QStringLiteral("--version")}, config.path());
        QVERIFY2(window.contains(QStringLiteral("libQt6Widgets.so.6")), qPrintable(window.join(u' ')));
    }

    // The window modes start the window program beside the program, with
    // the request's files after "--"; without a window program the program
    // says so and fails.
    void windowModesStartTheWindowProgram_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("passed");
        QTest::newRow("plain start") << QStringList{} << QByteArray("\n");
        QTest::newRow("a .qfx for the file box") << QStringList{"b.qfx"} << QByteArray("-- b.qfx\n");
        QTest::newRow("--open") << QStringList{"--open", "a.qif", "--", "-x.qif"} << QByteArray("--open -- a.qif -x.qif\n");
    }
    void windowModesStartTheWindowProgram()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, passed);
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("fenwray"));
        QVERIFY(QFile::copy(ProgramPath(), program));
        QProcessEnvironment env = TerminalEnvironment(dir.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

        TRun run = Run(program, args, env);
        QCOMPARE(run.ExitCode, 1);
        QVERIFY2(run.Stderr.contains("cannot start the window program " + QFile::encodeName(program) + "-window"),
                 run.Stderr.constData());

        // A stand-in window program that says what it was given.
        QVERIFY(WriteBytes(program + QStringLiteral("-window"), "#!/bin/sh\necho \"$*\"\nexit 7\n"));
        QFile::setPermissions(program + QStringLiteral("-window"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        run = Run(program, args, env);
        QCOMPARE(run.ExitCode, 7);
        QCOMPARE(run.Stdout, passed);
    }
};

QTEST_GUILESS_MAIN(TestWindowProgram)
#include "tst_WindowProgram.moc"
