/*
 * Hands the command line over to the window program that lies in the same folder.
 * StartWindowProgram builds the path, adds the arguments rebuilt from the parsed request and
 * replaces the process image, so nothing after a successful execv runs.
 */
#include "app/WindowProgram.h"

#include "app/CommandLine.h"
#include "support/platform/KnownFolders.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

QString WindowProgramName()
{
    return QStringLiteral("fenwray-window");
}

QString WindowProgramBeside(const QString &ownPath)
{
    // The executable's own path first: argv[0] may be a bare name found on $PATH.
    const QString exe = ExecutablePath();
    const QString own = exe.isEmpty() ? ownPath : exe;
    return QFileInfo(own).absolutePath() + QLatin1Char('/') + WindowProgramName();
}

bool HasDisplay()
{
    // A variable that is set but empty counts as missing.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    }
    return false;
}

QStringList WindowProgramArguments(const TCommandLine &request)
{
    QStringList args;
    if (request.Action == TCommandLine::TAction::Open)
        args << QStringLiteral("--open");
    // The "--" keeps a file whose name starts with a dash from being read as an option.
    if (!request.Files.isEmpty())
        args << QStringLiteral("--") << request.Files;
    return args;
}

QString StartWindowProgram(const QString &ownPath, const TCommandLine &request)
{
    const QString program = WindowProgramBeside(ownPath);
    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> encoded{path};
    for (const QString &arg : WindowProgramArguments(request))
        encoded.push_back(arg.toLocal8Bit());
    // argv only points into encoded, so encoded must be complete before this loop and must outlive
    // execv.
    std::vector<char *> argv;
    for (QByteArray &arg : encoded)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(path.constData(), argv.data());
    return QStringLiteral("cannot start the window program %1: %2").arg(program, QString::fromLocal8Bit(std::strerror(errno)));
}
