#pragma once

#include <QString>

// What saving the QFX file came to.
struct TSaveResult
{
    QString FileName;
    bool Written = false;
    QString SystemError;  // why it was not written
    int Transactions = 0; // transactions written
    int Records = 0;      // records written: split transactions count once per part
    int Accounts = 0;     // accounts they belong to
    int RenamedIds = 0;
    // Checked rows left out under "drop": later copies of duplicates, and
    // rows converted before.
    int DuplicatesLeftOut = 0;
    int ConvertedBeforeLeftOut = 0;   // FITIDs given ".n" to stay unique in their statement

    explicit operator bool() const { return Written; }
};
