#pragma once

#include "formats/OFXWriterSettings.h"
#include "model/Date.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class TOFXDocumentWriter;
class TParsedAccount;
class TParsedTransaction;
class TSecurity;

// The writing half of the OFX class: class-level operations on one default
// document writer (TOFXDocumentWriter), each appending its lines of a QFX
// document (OFX 1.02 SGML with INTU.BID) to a line list the caller owns.
// A conversion makes its own document writer with a snapshot of the output
// settings; these serve the callers that set the class-level settings.
class TOFXWriter
{
public:
    static TOFXWriterSettings &WriterSettings();

    // Setters named as the Convert step calls them.
    static void SetEncoding(TOutputEncoding encoding);
    static void SetQFXVersion(int index);
    static void SetDefaultCurrency(const QString &currency);
    static void SetDefaultBankID(const QString &bankID);       // trimmed; empty gives 122000661
    static void SetDefaultAccountID(const QString &accountID); // trimmed; empty gives 10000001
    static void SetDefaultAccountType(const QString &accountType);
    static void SetBranchID(const QString &branchID);          // trimmed
    static void SetBalance(double balance);
    static void SetPayeeMemoDuplicate(bool on);
    static void SetDeterministicReference(bool on);
    static void SetNonNumericChecks(bool on);
    static void SetStandardInvestments(bool on);
    static void MakeSplitTransactionsSeparate(bool on);
    static void SetLimitMemo(bool on, int limit);
    static void SetDefaultBankingINTUBID(const QString &intuBid);
    static void SetDefaultCreditCardINTUBID(const QString &intuBid);
    static void SetOFXVersion();
    static void SetSwitchPayeeDescription(bool on);

    static QString GetDefaultCurrency();
    static QString GetDefaultBankID();
    static QString GetDefaultAccountID();
    static QString GetDefaultAccountType();

    // Clears list and fills it with the target programs; SetQFXVersion
    // takes an index into it.
    static void FillQFXVersions(QStringList &list);
    // Longest <NAME> the chosen target accepts.
    static int NameLimit();

    // Document frame, in calling order. The header reads the clock and the
    // UTC offset once; date texts and generated FITIDs use that moment until
    // AddOFXFooter ends the document.
    static void AddOFXHeader(QStringList &lines, const QString &intuBid);
    static void AddAccountTypeHeader(QStringList &lines, const TParsedAccount *account);
    static void AddAccountHeader(QStringList &lines, const TParsedAccount *account);
    // One <STMTTRN> block, or one per split part. Stores the cleaned check
    // number back and gives split parts the parent's date, payee and memo.
    static void AddTransaction(QStringList &lines, TParsedTransaction *transaction);
    static void AddAccountFooter(QStringList &lines, const TParsedAccount *account);
    static void AddAccountTypeFooter(QStringList &lines, const TParsedAccount *account);
    static void OFXSecurities(QStringList &lines, const QList<TSecurity *> &securities);
    static void AddOFXFooter(QStringList &lines);

    // <TAG>value (and </TAG> when asked) with the value made safe as every
    // element value is: trimmed, without "<", ">" or line breaks; a blank
    // value writes no line at all.
    static void AddOFXTag(QStringList &lines, const QString &tag, const QString &value, bool closeThisTag);

    // Date text such as 20240115000000.000[-5]: the date (now when d is 0)
    // and the current UTC offset in whole hours.
    static QString OFXDateToStr(TDate d);
    // Amount with two decimals and a dot, whatever the locale: -45.67, 0.00.
    static QString FormatAmount(double amount);
    // Only the digits of s, in order.
    static QString CleanAccountID(const QString &s);
    // 32-bit FNV-1a of the bytes.
    static quint32 Fnv1a(const QByteArray &bytes);
    // The last number used in a generated <FITID> of the current document;
    // 0 before the first.
    static quint64 ReferenceCounter();

    // The bytes stored for a finished line list: CR LF after every line.
    // Unicode is UTF-8 with a byte-order mark, Hebrew code page 1255,
    // Japanese code page 932, Western the 1252 the header declares.
    static QByteArray EncodeDocument(const QStringList &lines, TOutputEncoding encoding);
    // Whether text written in the encoding keeps every character: Western
    // writes ASCII, and what it cannot spell in ASCII ("שלום", "Москва")
    // becomes "?".
    static bool CanHold(const QString &text, TOutputEncoding encoding);
    static int CodePageOfEncoding(TOutputEncoding encoding);

private:
    static TOFXDocumentWriter &DefaultWriter();
};

// Sets writer settings for the life of a scope and restores the previous ones.
class TScopedOFXWriterSettings
{
public:
    explicit TScopedOFXWriterSettings(const TOFXWriterSettings &settings = TOFXWriterSettings())
        : FSaved(TOFXWriter::WriterSettings())
    {
        TOFXWriter::WriterSettings() = settings;
    }
    ~TScopedOFXWriterSettings() { TOFXWriter::WriterSettings() = FSaved; }
    TScopedOFXWriterSettings(const TScopedOFXWriterSettings &) = delete;
    TScopedOFXWriterSettings &operator=(const TScopedOFXWriterSettings &) = delete;

private:
    TOFXWriterSettings FSaved;
};
