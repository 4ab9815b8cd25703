#include "support/platform/FileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <locale.h>
#include <unistd.h>

QString SystemErrorText(int errorNumber)
{
    // strerror speaks the locale's language once Qt has set it; the C
    // locale's words match the rest of the program's messages.
    static const locale_t english = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const char *text = english ? strerror_l(errorNumber, english) : std::strerror(errorNumber);
    return QString::fromLocal8Bit(text);
}

QString BlockingFolder(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString folder = QStringLiteral("/");
    // Every folder but the last part, which is the file itself.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        folder += parts.at(i);
        if (::access(QFile::encodeName(folder).constData(), X_OK) != 0 && errno == EACCES)
            return folder;
        folder += QLatin1Char('/');
    }
    return QString();
}

QString DescribeFileError(const QString &path, int errorNumber)
{
    const QString words = SystemErrorText(errorNumber);
    if (errorNumber != EACCES)
        return words;
    const QString folder = BlockingFolder(path);
    if (!folder.isEmpty())
        return QStringLiteral("%1 (the folder %2 may not be searched)").arg(words, QDir::toNativeSeparators(folder));
    return words;
}
