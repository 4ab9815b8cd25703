/*
 * Turns the outcome of a load into English lines built from the fields of the result, changing
 * none of them.
 */
#include "app/LoadResult.h"

QString TLoadResult::DateWarning() const
{
    return TFileDateOrderTexts().Warning(FileName, DateOrder);
}

QString TLoadResult::Reason() const
{
    switch (Status) {
    // Looks at dated rows, not at all rows: with Transactions 5 and Dated 0 this still reports
    // none found, though Ok() is true.
    case TStatus::Read: return Dated == 0 ? QStringLiteral("no transactions found") : QString();
    case TStatus::Missing: return QStringLiteral("No such file or directory");
    case TStatus::Folder: return QStringLiteral("Is a directory");
    case TStatus::Unreadable: return SystemError.isEmpty() ? QStringLiteral("cannot be read") : SystemError;
    case TStatus::NotAStatement:
        return QStringLiteral("not a statement file (the program reads .qif, .ofx, .qfx, .qbo, .csv, .tsv and .txt, "
                              "camt .xml, MT940 .sta, .mt940 and .940, and .xlsx files)");
    case TStatus::ReaderError: return SystemError;
    case TStatus::LegacyWorkbook:
        return QStringLiteral("an Excel 97-2003 workbook (.xls) cannot be read: save it as XLSX or CSV and load "
                              "that file");
    case TStatus::WrongFormat:
        // The article follows the first letter: "not an OFX file", but "not a QIF file".
        return (Format.startsWith(u'O') ? QStringLiteral("not an %1 file") : QStringLiteral("not a %1 file")).arg(Format);
    }
    return QString();
}

QString TLoadResult::TruncationText() const
{
    // TruncatedAt goes in last, so a percent sign in it is not taken for a place marker.
    return QStringLiteral("the file is cut short: %1 transaction%2 read; it ends %3")
        .arg(Transactions)
        .arg(Transactions == 1 ? QString() : QStringLiteral("s"))
        .arg(TruncatedAt);
}
