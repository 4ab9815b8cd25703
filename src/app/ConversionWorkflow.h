#pragma once

#include "app/AccountRecipes.h"
#include "app/ConversionHistory.h"
#include "app/DuplicateMarks.h"
#include "app/LoadResult.h"
#include "app/MainSettings.h"
#include "app/SaveResult.h"
#include "app/WidestTexts.h"
#include "formats/CSVMapping.h"
#include "formats/CSVProfile.h"
#include "formats/OFXDocumentWriter.h"
#include "formats/OFXWriterIds.h"
#include "model/AccountOwner.h"
#include "recognize/DateHelper.h"
#include "recognize/LoadSession.h"
#include "text/SourceLines.h"
#include "text/StatementText.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QIODevice;
class TParsedAccount;
class TParsedTransaction;
class TTextPieces;
struct TCommandLine;
struct TCSVDetection;
struct TXlsxRows;
struct TStatementReader;

enum class TSortDirection { None, Ascending, Descending };

// What the command line lets through that is otherwise refused.
struct TConversionRules
{
    bool AllowTruncated = false; // write what a cut input held
    bool SkipInvalid = false;    // write the rest of an input with rows that could not be read
};

// The GUI-free half of the main window: the transaction list and its rows
// (display order, check marks), loading and dispatch by extension, the date
// re-scan, editing (signs, year, payee mapping), sorting, and the conversion
// into a QFX file. The window is a view over one instance; the quiet
// conversion and the tests drive it directly.
class TConversionWorkflow
{
public:
    TConversionWorkflow();
    ~TConversionWorkflow();
    TConversionWorkflow(const TConversionWorkflow &) = delete;
    TConversionWorkflow &operator=(const TConversionWorkflow &) = delete;

    TMainSettings &Settings() { return FSettings; }
    const TMainSettings &Settings() const { return FSettings; }

    // Loading. LoadStatementFile takes .QBO, .QIF, .OFX and .QFX files (any
    // case), adds their transactions and rebuilds the rows; other names are
    // refused. An error that escapes a reader (memory running out on a huge
    // file) is caught and reported; the rows are then not rebuilt.
    TLoadResult LoadStatementFile(const QString &fileName);
    // Reads, keeps the lines as the source view, dispatches to a reader and
    // re-reads dates when the recogniser learned another date order. Adds to
    // the transaction list; leaves the rows alone.
    TLoadResult LoadFile(const QString &fileName);
    // Loads every file in one load session, as a conversion does, and hands
    // each result on; the rows are rebuilt at the end.
    void LoadFiles(const QStringList &fileNames, const std::function<void(const TLoadResult &)> &each);
    // Loads fileName again from scratch.
    TLoadResult ReloadFile(const QString &fileName);

    // Dates. Each file's day/month order is decided from all its dates
    // when it is read; a file whose dates do not decide it takes the
    // preferred order of DateSettings(). The state between loads: the
    // preferred order, the year box's years.
    const TDateHelperState &DateSettings() const { return FDates; }
    void SetDateSettings(const TDateHelperState &dates) { FDates = dates; }
    // The preferred order changed (the "Dates:" box): the dates of every
    // loaded file whose own dates did not decide its order are read again
    // under it. Rows, their order and check marks stay. Returns how many
    // files were read again.
    int SetDateOrder(const QString &order);
    // How the order of the file T came from was settled, and the text that
    // says so (a tooltip); none for a transaction no file was read for.
    const TFileDateOrder *DateOrderOf(const TParsedTransaction *T) const;
    QString DateOrderReason(const TParsedTransaction *T) const;
    // The warning of every loaded file whose dates did not settle its
    // order, in load order (the status line after the Dates box changed).
    QStringList DateWarnings() const;
    // The file being read, for progress reports.
    const QString &LoadingFileName() const { return FLoadingFileName; }
    // The accounts the kept loads made that still exist.
    int AccountCount() const { return int(FAccounts.Accounts().size()); }
    // Empties rows and list and releases the transactions and their
    // accounts, giving their memory back to the system.
    void ClearListView();
    // Empties rows and list and leaves the transactions and their accounts
    // to the end of the process, which is about to come: freeing a million
    // objects one by one would only delay it.
    void LeaveToProcessEnd();
    static bool IsAcceptedExtension(const QString &fileName);
    // The rows of the .xlsx workbook read last (dates as ISO text), for the
    // delimited-text import's column mapping; empty after any other file.
    const QList<QStringList> &SpreadsheetRows() const { return FSpreadsheetRows; }
    // How delimited-text files (.CSV, .TSV, .TXT) are read: by one profile
    // (Profile set; its rows must all read), else "[automatic]": a profile
    // of ProfilesFolder whose match-header or match-file fits, else
    // detection, whose doubts stop the load. DateOrder ("m/d/y", ...) and
    // Encoding (an ICU name) override the profile for the run.
    struct TCSVOptions
    {
        bool HasProfile = false;
        TCSVProfile Profile;
        QString ProfileError; // why Profile cannot be used; every delimited-text input then fails
        QString ProfilesFolder;
        QString DateOrder;
        QString Encoding;
        // --skip-invalid: rows a profile cannot read are left out and
        // named instead of failing the file.
        bool LeaveOutFailed = false;
        // The command line's account options, empty when not given.
        QString AccountType;
        QString AccountNumber;
        QString Currency;
        QString BankId;
    };
    void SetCSVOptions(TCSVOptions options) { FCSVOptions = std::move(options); }
    // Reads the delimited-text inputs with a profile: a .csvmap path, or a
    // name in the options' ProfilesFolder.
    void UseProfile(const QString &profile);
    const TCSVOptions &CSVOptions() const { return FCSVOptions; }
    // Asked before a delimited-text file loads under "[automatic]" with no
    // saved profile matching it, or when detection has a doubt: shows the
    // mapping and may change it (profile: the saved profile chosen, empty
    // for none); false leaves the file unread. The window sets it; without
    // it a doubt fails the file.
    using TCSVMappingAsk = std::function<bool(const QString &fileName, const QString &text, TCSVMapping &mapping)>;
    void SetCSVMappingAsk(TCSVMappingAsk ask) { FCSVAsk = std::move(ask); }
    // The same for a workbook's sheet, shown by its rows.
    using TSheetMappingAsk = std::function<bool(const QString &fileName, const TXlsxRows &sheet, TCSVMapping &mapping)>;
    void SetSheetMappingAsk(TSheetMappingAsk ask) { FSheetAsk = std::move(ask); }
    static bool IsDelimitedTextName(const QString &fileName);
    // The mapping a file is read with under the options: the profile, one
    // that matches, or all "auto"; name says which ("[automatic]" for none).
    // problem: why the profile cannot be used (a newer version).
    // hasHeader: whether some early row of the file holds every cell of a
    // profile's header.
    static TCSVMapping MappingFor(const TCSVOptions &options, const QString &fileName,
                                  const std::function<bool(const QStringList &header)> &hasHeader, QString &name,
                                  bool &strict, QString &problem);
    // The lines of the file read last (the raw view).
    const TSourceLines &SourceLines() const { return FSourceLines; }
    void ClearSourceLines() { FSourceLines = TSourceLines(); }
    // Off in the quiet conversion, which has no raw view to fill.
    void SetKeepSourceLines(bool keep) { FKeepSourceLines = keep; }
    // Off in the quiet conversion too, which has no columns to size:
    // WidestTexts() then stays empty.
    void SetMeasureColumns(bool measure) { FMeasureColumns = measure; }

    // A statement file's text, as TStatementText reads it.
    static QStringList DecodeLines(const QByteArray &bytes);
    static bool ReadLines(const QString &fileName, QStringList &lines);
    static QString DecodeText(const QByteArray &bytes);
    static bool ReadText(const QString &fileName, QString &text, QString *error = nullptr);
    static bool ReadBytes(const QString &fileName, QByteArray &bytes, QString *error = nullptr);
    static std::unique_ptr<TTextPieces> DecodeInPieces(QByteArray bytes,
                                                       qsizetype pieceBytes = TStatementText::kPieceBytes,
                                                       TStatementText::TCuts cuts = TStatementText::TCuts::LineFeeds);

    // The reader callbacks.
    void AddTransactionCallback(TParsedTransaction *T);
    // Answers false, which stops the reader, once StopLoading was asked.
    bool LoadingProgress(int mode, int progress);
    // Hears the readers' progress reports (the window repaints while a big
    // file loads and offers Cancel).
    using TProgressHandler = std::function<void(int mode, int progress)>;
    void SetProgressHandler(TProgressHandler handler) { FProgressHandler = std::move(handler); }

    // A load that can be cancelled. BeginLoad sets the list aside (replace)
    // or marks where the new transactions start; the rows go on showing
    // what they showed. EndLoad(true) keeps what was read, rebuilds the
    // rows and releases the list set aside; EndLoad(false) destroys what
    // was read and puts back the list, the rows' transactions, the date
    // recogniser's state and the source lines as they were.
    void BeginLoad(bool replace);
    void EndLoad(bool keep);
    // The reader's next progress report answers false.
    void StopLoading() { FStopLoading = true; }
    bool LoadingStopped() const { return FStopLoading; }
    // About how many records the file being read holds, counted from its
    // record marks before reading (0 when not known); progress reports
    // count up towards it.
    int ExpectedItems() const { return FExpectedItems; }

    // The transaction list, in load order.
    int TransactionCount() const { return int(FTransactions.size()); }
    // Where each source file's transactions begin in the list, ascending;
    // a file loaded twice is two sources.
    const std::vector<size_t> &SourceStarts() const { return FSourceStarts; }
    const QString &SourceName(size_t source) const { return FSourceNames[source]; }
    // The source file of the list's index-th transaction.
    size_t SourceOf(size_t index) const;
    // The stable IDs of the list under the output panel's account settings.
    const TStableIdTable &StableIds();

    // Duplicates and rows converted before. The rows are marked each time
    // they are rebuilt: the later copies of "=" and "≈" twins and the rows
    // converted before come unchecked (unless SetUncheckDuplicates(false)).
    void SetUncheckDuplicates(bool uncheck) { FUncheckDuplicates = uncheck; }
    // Off in the quiet conversion, which marks once, after the last input.
    void SetMarkWhileLoading(bool mark) { FMarkWhileLoading = mark; }
    void MarkDuplicates();
    const TDuplicateMarks &Duplicates() const { return FDuplicates; }
    const TDuplicateMark &RowMark(int row) const;
    TDuplicateCounts DuplicateCounts() const { return FDuplicates.Counts(); }
    // The row's mark as a tooltip: its twin, when it was converted, and a
    // FITID made unique; empty for an unmarked row.
    QString RowDuplicateNote(int row) const;
    // Unchecks the later copies of "=" and "≈" twins and the rows converted before.
    void UncheckDuplicates();
    // The history of conversions lives in this folder; empty keeps none.
    void SetHistoryFolder(const QString &folder) { FHistory.SetFolder(folder); }
    const TConversionHistory &History() const { return FHistory; }
    // Forgets what earlier conversions of the loaded accounts wrote, and
    // marks the rows again.
    void ForgetHistoryOfLoadedAccounts();
    // SortRows' column for the duplicate marks: twins come together.
    static constexpr int kDuplicateColumn = 10000;
    TParsedTransaction *Transaction(int index) const { return FTransactions[size_t(index)]; }

    // Rows: the list in display order, each with its check mark.
    // UpdateTransactionsView rebuilds them in list order, all checked,
    // numbers them and maps their payees.
    void UpdateTransactionsView();
    // Maps every payee again (the mapping table changed).
    void RepopulateItems();
    // What may be the widest text of each column, kept as rows are built.
    const TWidestTexts &WidestTexts() const { return FWidest; }
    int RowCount() const { return int(FRows.size()); }
    TParsedTransaction *RowTransaction(int row) const { return FRows[size_t(row)].T; }
    bool IsRowChecked(int row) const { return FRows[size_t(row)].Checked; }
    void SetRowChecked(int row, bool checked);
    void SetAllChecked(bool checked);
    int CheckedCount() const { return FCheckedCount; }
    // The checked rows a conversion writes: under "drop" without the
    // duplicates and the rows converted before.
    int WrittenCount() const;
    // Transactions of the checked rows in display order.
    std::vector<TParsedTransaction *> PrepareTransactionList() const;

    // Sorting by a column of TParsedTransactionView::Header().
    int SortColumn() const { return FSortColumn; }
    TSortDirection SortDirection() const { return FSortDirection; }
    // A header click: none or descending become ascending, ascending
    // becomes descending; another column starts at ascending. Then sorts.
    void ClickColumn(int column);
    // Numbers, dates and row numbers compare as values (-0.00 equals 0.00),
    // other columns by their cell texts, ignoring case. Equal rows keep
    // their order.
    void SortRows(int column, TSortDirection direction);

    // Editing.
    void ChangeAmountSign();          // every row, split parts too
    void NegateAmount(int row);       // one row's amount; split parts stay
    // The year box changed: the year two-digit years are judged against and
    // the year of every date written without one. Dates written with a
    // year, rows, their order and check marks stay.
    void SetYear(int year);
    void AdjustYear(int year);

    // Accounts. Each loaded account is written with the recipe of its
    // source (remembered, or given for one run) over the output panel's
    // values, which are the defaults of every account without one.
    // PrepareAccounts applies them and says what each account will be
    // written with; every conversion and preview does so first.
    TAccountRecipes &AccountRecipes() { return FAccountRecipes; }
    std::vector<TAccountOutput> PrepareAccounts();

    // Conversion. Numbers are written with "." whatever the locale, so the
    // conversion changes no process-wide separator.
    // Writes beside the target and renames over it at the end: a failed
    // save leaves an existing file as it was. Links, hard links and other
    // users' files are treated as TSafeSaveFile says. The writer stores
    // cleaned check numbers back into the transactions.
    TSaveResult SaveOFXFile(const QString &fileName);
    // The same into a device (a QSaveFile is committed or cancelled; any
    // other device is left to its owner).
    TSaveResult SaveOFXFile(QIODevice &device, const QString &fileName);
    // The document of the checked rows, as SaveOFXFile writes it.
    QStringList BuildDocument();
    // Saves the document of the checked rows.
    TSaveResult Convert(const QString &fileName);
    // The first maxLines lines of the document Convert would write, with
    // the count of the lines after them in moreLines; nothing when no row
    // is checked. The whole document is formatted, but only those lines
    // are kept.
    QStringList PreviewDocument(int maxLines, qsizetype &moreLines);
    // "file1.qfx" for an empty file box, else the box's name with ".qfx".
    static QString ProposedSaveName(const QString &fileBoxText);
    static QString ForceQfxExtension(const QString &fileName);

    // What a conversion asked for on the command line came to. It writes
    // nothing when an input could not be read or when no input held a
    // transaction.
    struct TConversionOutcome
    {
        bool Converted = false;  // a conversion was asked for
        bool Saved = false;      // and the output file was written
        QString SameAsInput;     // the input that is the output file itself; nothing is read or written
        bool HeldBack = false;   // a cut input or rows that could not be read stopped the writing
        bool NothingLeft = false; // every row was left out (unreadable, or dropped as a duplicate)
        int EncodingLoss = 0;    // payees and memos the chosen encoding cannot hold
        QString OutputFile;
        std::vector<TLoadResult> Inputs; // one per input named, in order
        TSaveResult Save;
        bool InputFailed() const;
        // Dated transactions read from all inputs.
        int TransactionsRead() const;
    };
    // Reads every input of the request in one load and writes its output;
    // a request without an output converts nothing.
    TConversionOutcome ConvertRequest(const TCommandLine &request, const TConversionRules &rules = {});
    // The last input of the request that names an existing file, for the
    // file box; empty when none does.
    static QString FileBoxText(const TCommandLine &request);
    // Payees and memos of the checked rows that the output encoding cannot
    // hold, each text counted once.
    int CountEncodingLoss() const;
    // The same file by device and inode: a link or another spelling of a
    // name is found too. False when either is missing.
    static bool IsSameFile(const QString &a, const QString &b);

    // Texts shown in message boxes; the translation replaces them.
    struct TTexts
    {
        QString CannotSave = QStringLiteral("Cannot save to this file");
        QString RenameFile = QStringLiteral("Please rename the file, so it does not have accented characters.");
        QString AlsoIn = QStringLiteral("also in %1, row %2, %3");
        QString ConvertedBefore = QStringLiteral("converted before (%1, %2)");
        QString RenamedId = QStringLiteral("its FITID repeats in the statement: written as %1");
    };
    static TTexts &Texts();

private:
    // ClearListView without giving the memory back: at the end there is
    // no next file to make room for.
    void DestroyTransactions();
    static void DestroyList(std::vector<TParsedTransaction *> &list);
    struct TRow
    {
        TParsedTransaction *T;
        bool Checked;
    };

    // The writer's settings from the output panel, for one document.
    TOFXWriterSettings WriterSettings() const;
    // The checked rows' transactions, in display order.
    TOFXTransactionSource CheckedTransactions() const;
    // A file's text as the readers take it, in pieces; with the raw view
    // the whole text is one piece, kept for the view as well.
    bool ReadSource(const QString &fileName, const TStatementReader &reader, std::unique_ptr<TTextPieces> &pieces,
                    QString &error);
    // What a reader that stops at bad input said; empty when it read on.
    QString RunReader(const QString &fileName, const TStatementReader &reader, TTextPieces &pieces,
                      TFileDateReader &dates);
    // An .xlsx workbook's first sheet with data.
    void ReadSpreadsheet(const QString &fileName, TLoadResult &result);
    // Counts the transactions from the index from on into result.
    void CountAdded(size_t from, TLoadResult &result) const;
    // LoadFile's work, inside a load session.
    TLoadResult ReadFile(const QString &fileName);
    // What the reader said of the file from its notes and the rows it
    // marked (from the list index from on): a file not of its format is
    // dropped, a cut one and its rows that could not be read are named.
    void TakeReaderVerdicts(size_t from, TLoadResult &result);
    // A load session starts from the date settings; closed with keep, its
    // accounts become the workflow's.
    void OpenSession();
    void CloseSession(bool keep);
    // Opens a load session unless one is open, and closes the one it
    // opened, keeping what it learned even when a reader gave up.
    class TSessionScope
    {
    public:
        explicit TSessionScope(TConversionWorkflow &workflow);
        ~TSessionScope();
        TSessionScope(const TSessionScope &) = delete;
        TSessionScope &operator=(const TSessionScope &) = delete;

    private:
        TConversionWorkflow &FWorkflow;
        bool FOwn;
    };
    // Decides the order of the file whose transactions start at from,
    // reads its dates again where the first reading took another, and
    // keeps the order for its accounts.
    TFileDateOrder SettleDateOrder(const TFileDateReader &dates, size_t from);
    // Reads T's date again under order; whether it changed.
    bool RereadDate(TParsedTransaction *T, const QString &order, int yearToUse = 0);
    // T's date, and its split parts' too.
    static void SetDateWithParts(TParsedTransaction *T, TDate d);
    void RefreshAccountDateRanges();
    void SortByDuplicates(int factor);
    void IndexFileDates();

    TMainSettings FSettings;
    // The accounts of the loads kept, which own the transactions of the
    // list, of the list set aside and their split parts.
    TAccountOwner FAccounts;
    TAccountRecipes FAccountRecipes;
    std::vector<TParsedTransaction *> FTransactions;
    std::vector<size_t> FSourceStarts;
    QStringList FSourceNames;
    std::vector<size_t> FSourceStartsSetAside;
    QStringList FSourceNamesSetAside;
    TStableIdTable FStableIds;
    TStableIdTable FNoStableIds;
    // What the stable IDs were built from.
    struct TIdsStamp
    {
        const void *List = nullptr;
        size_t Size = 0;
        size_t Sources = 0;
        quint64 Edits = 0;
        // The ACCTID and kind of every account.
        QString Accounts;
        bool operator==(const TIdsStamp &) const = default;
    };
    TIdsStamp FIdsStamp;
    // Counts the changes of the list and of its amounts and dates.
    quint64 FEdits = 0;
    void BuildStableIds(const TOFXWriterSettings &settings);
    TDuplicateMarks FDuplicates;
    TConversionHistory FHistory;
    bool FUncheckDuplicates = true;
    bool FMarkWhileLoading = true;
    // Records what a successful save wrote into the history.
    void RecordHistory(const std::vector<TWrittenId> &written, const QString &fileName);
    std::vector<TRow> FRows;
    TWidestTexts FWidest;
    int FCheckedCount = 0;
    int FSortColumn = 0;
    TSortDirection FSortDirection = TSortDirection::Ascending;
    TSourceLines FSourceLines;
    bool FKeepSourceLines = true;
    TCSVOptions FCSVOptions;
    TCSVMappingAsk FCSVAsk;
    TSheetMappingAsk FSheetAsk;
    TLoadResult ReadDelimitedText(const QString &fileName);
    // Reads the rows of a detected file or sheet into transactions.
    void ReadDetected(const QString &fileName, TCSVDetection &detection, bool strict, TLoadResult &result);
    bool FMeasureColumns = true;
    TProgressHandler FProgressHandler;
    bool FStopLoading = false;
    int FExpectedItems = 0;
    bool FLoadReplaces = false;
    size_t FLoadStart = 0;
    std::vector<TParsedTransaction *> FSetAside;
    TSourceLines FSourceBefore;
    // What the load in progress makes; null between loads.
    std::unique_ptr<TLoadSession> FLoadSession;
    TDateHelperState FDates = TDateHelperState::StartUp();
    // The order of each file read, with its accounts, in load order.
    struct TFileDates
    {
        QString FileName;
        TFileDateOrder Order;
        std::vector<const TParsedAccount *> Accounts;
    };
    std::vector<TFileDates> FFileDates;
    size_t FFileDatesStart = 0;
    std::unordered_map<const TParsedAccount *, size_t> FFileOfAccount;
    QString FLoadingFileName;
    QList<QStringList> FSpreadsheetRows;
};
