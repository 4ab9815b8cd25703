#pragma once
// What the tests that start the built program share: where it is, writing
// an input file, running a program and collecting what it printed.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace ProgramRun {

inline QString ProgramPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../src/fenwray");
}

inline bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

struct TRun
{
    int ExitCode = -1;
    QByteArray Stdout;
    QByteArray Stderr;
};

// ExitCode stays -1 when the program does not end normally within a minute.
inline TRun Run(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    TRun run;
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return run;
    run.ExitCode = p.exitCode();
    run.Stdout = p.readAllStandardOutput();
    run.Stderr = p.readAllStandardError();
    return run;
}

// The test's environment with the settings in configHome and no display at
// all, as from a terminal without one.
inline QProcessEnvironment TerminalEnvironment(const QString &configHome)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    env.insert(QStringLiteral("HOME"), configHome);
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    return env;
}

} // namespace ProgramRun
