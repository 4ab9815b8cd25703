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

    explicit operator bool() const { return Written; }
};
