#include "fidir/FindBank.h"

#include "fidir/FiDirList.h"
#include "fidir/MyFileSearcher.h"

#include <QFileInfo>
#include <QTextStream>

TFiDirTexts &FiDirTexts()
{
    static TFiDirTexts texts;
    return texts;
}

QString FiDirFileToUse(const QString &named, QString &message)
{
    message.clear();
    if (!named.isEmpty()) {
        // A named file that is missing ends the lookup here, without falling back to the search.
        // Existence is the whole test, so a folder passes and is refused later by Load.
        if (QFileInfo::exists(named))
            return named;
        message = FiDirTexts().NotFound + QLatin1Char('\n') + FiDirTexts().NoSuchFile.arg(named);
        return QString();
    }
    const QString found = TMyFileSearcher::FindFiDir();
    // A file that went away since it was found counts as not found.
    if (found.isEmpty() || !QFileInfo::exists(found)) {
        message = FiDirTexts().NotFound;
        return QString();
    }
    return found;
}

int RunFindBank(const QString &text, const QString &fidirPath, QTextStream &out, QTextStream &err)
{
    QString message;
    const QString fileName = FiDirFileToUse(fidirPath, message);
    // The command's errors begin with the program's name, as all others do.
    if (fileName.isEmpty()) {
        err << QStringLiteral("fenwray: ") << QString(message).replace(QLatin1Char('\n'), QStringLiteral("\nfenwray: ")) << Qt::endl;
        return 1;
    }
    TFiDirList list;
    QString reason;
    if (!list.Load(fileName, reason)) {
        err << QStringLiteral("fenwray: ") << FiDirTexts().CannotRead.arg(fileName, reason) << Qt::endl;
        return 1;
    }
    const QList<qsizetype> rows = list.Filter(text);
    for (const qsizetype row : rows) {
        const TFiDirEntry &e = list.Entry(row);
        out << e.BankID << '\t' << e.Description << '\t' << e.Supports << '\n';
    }
    out.flush();
    return rows.isEmpty() ? 1 : 0;
}
