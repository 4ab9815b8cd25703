#pragma once

#include <QString>

class QTextStream;

// Texts the lookup shows the user; English until a translation replaces them.
struct TFiDirTexts
{
    QString NotFound = QStringLiteral("Cannot find Bank ID directory. Quicken must be installed to do this lookup.");
    // %1 the file, %2 the system's reason.
    QString CannotRead = QStringLiteral("Cannot read the Bank ID directory %1: %2");
    // %1 the file named on the command line.
    QString NoSuchFile = QStringLiteral("There is no file %1.");
};

TFiDirTexts &FiDirTexts();

// The directory file to use: the one named (for this run only), else the
// one the searcher finds. Empty with the message to show when there is
// none.
QString FiDirFileToUse(const QString &named, QString &message);

// "--find-bank TEXT [--fidir PATH]": prints every shown institution whose
// Bank ID or description holds text (any case) as
// "BANKID<TAB>DESCRIPTION<TAB>SUPPORTS", in file order. Returns 0 when one
// matched, 1 when none did or there is no readable directory (the reason
// goes to err).
int RunFindBank(const QString &text, const QString &fidirPath, QTextStream &out, QTextStream &err);
