#pragma once

#include "app/CommandLine.h"
#include "app/ConversionWorkflow.h"
#include "i18n/Translatable.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>

class QAbstractItemView;
class QAction;
class QWheelEvent;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QModelIndex;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QShortcut;
class QSpinBox;
class QSplitter;
class QTabWidget;
class TAccountList;
class TBalanceEdit;
class TCurrencyBox;
class TPayeeMappingEditor;
class TfmPreview;
class TOutputPanelGrid;
class TRawView;
class TTransactionGrid;
class TTransactionModel;

// The main window: a view over one TConversionWorkflow. The file box and
// Browse on top, the date and selection tools on the left, the grid, the
// raw view and the payee mapping in the centre, the output panel and the
// help panel on the right. Every control carries its name as objectName,
// which the help panel's hint look-up matches.
class TfmMain : public QMainWindow, public ITranslatable
{
    Q_OBJECT
public:
    // request: the program's command line, taken apart. Construction
    // restores the settings and takes the request's profile and file for
    // the file box.
    explicit TfmMain(const TCommandLine &request = TCommandLine(), QWidget *parent = nullptr);
    ~TfmMain() override;

    TConversionWorkflow &Workflow() { return FWorkflow; }
    // This start is the first one for the user (no "installed" date was stored).
    bool FirstTimeRun() const { return FFirstTimeRun; }
    // Set from the end of the start-up until the first idle moment.
    bool FirstTime() const { return FFirstTime; }
    QString ProfilesFolder() const { return FProfilesFolder; }

    // Load one file when its name and extension qualify, then show the rows.
    // False when reading failed with an error (which was shown).
    bool LoadStatementFile(const QString &fileName);
    // Loads every file together, as Browse does with several files chosen:
    // a desktop's "Open with" names all the files the user opened.
    void OpenFiles(const QStringList &files) { LoadChosenFiles(files); }
    // Empty the grid, the transaction list and the raw view's file.
    void ClearListView();
    // Rebuild the rows from the transaction list and fit the columns.
    void UpdateTransactionsView();
    // Map every payee again and refresh the texts.
    void RepopulateItems();
    // Build the grid's columns from the column formatter.
    void PopulateColumnHeader();
    // Fill the help panel: s as it is, or the hint for the control named s.
    void SetHint(const QString &s, bool asIs);

    // Texts of this window that are not control captions; the translation
    // replaces them.
    struct TTexts
    {
        QString FileBoxHint = QStringLiteral("Type a file name here or browse and load...");
        QString OpenTitle = QStringLiteral("Select a file with transactions");
        QString SaveTitle = QStringLiteral("Save data to...");
        QString AllFiles = QStringLiteral("All Files");
        // Loading, and the status line's outcome of every load and Convert;
        // the numbers are their translation keys.
        QString Cancel = QStringLiteral("Cancel");                                            // 10500
        QString Loading = QStringLiteral("Loading %1...");                                    // 10501
        // Counted texts hold a form per plural category of the language.
        QString LoadingCount = QStringLiteral("Loading %1: %2 transaction|Loading %1: %2 transactions"); // 10502
        QString LoadedOne = QStringLiteral("Loaded %1 transaction from %2|Loaded %1 transactions from %2"); // 10503
        QString LoadedMany =
            QStringLiteral("Loaded %1 transaction from %2 files|Loaded %1 transactions from %2 files"); // 10504
        QString NoneFound = QStringLiteral("No transactions found in %1");                    // 10505
        QString LoadCancelled = QStringLiteral("Loading cancelled; the transactions shown before are kept"); // 10506
        QString NotStatement = QStringLiteral("%1 is not a statement file this program reads"); // 10507
        QString Saved = QStringLiteral("Saved %1 transaction to %2|Saved %1 transactions to %2"); // 10508
        QString NotSaved = QStringLiteral("Nothing was saved");                               // 10509
        QString ReplaceFile = QStringLiteral("%1 already exists.\nDo you want to replace it?"); // 10510
        QString StatementFiles = QStringLiteral("Statements");                                // 10511
        QString LoadFailed = QStringLiteral("Loading %1 failed");                             // 10512
        // The state after edits, and what to do when nothing is loaded.
        QString RowsChecked = QStringLiteral("%1 of %2 row checked|%1 of %2 rows checked");   // 10805
        QString FilesLoaded = QStringLiteral("loaded %1 file|loaded %1 files");               // 10806
        QString NothingChecked = QStringLiteral("No rows are checked: check the rows to convert"); // 10807
        QString NotFound = QStringLiteral("%1 was not found");                                // 10808
        QString Welcome = QStringLiteral(
            "Open a statement file: browse for it, type its path in the box above or drop it on the window"); // 10809
        // What the readers found wrong in a file, and the question before
        // a conversion that would lose characters.
        QString CutShort = QStringLiteral("%1 is cut short: %2 transactions were read, up to line %3"); // 10570
        QString RowsUnreadable = QStringLiteral("%1 rows whose date or amount cannot be read are left unchecked"); // 10571
        QString EncodingLoss = QStringLiteral("%1 payees and memos contain characters that %2 cannot hold: convert as Unicode?"); // 10572
        QString ConvertAsUnicode = QStringLiteral("Convert as Unicode");                      // 10573
        QString ConvertAnyway = QStringLiteral("Convert anyway");                             // 10574
        QString OutputIsInput = QStringLiteral("%1 is one of the statements loaded; choose another name"); // 10575
        QString NotQif = QStringLiteral("%1 is not a QIF file");                              // 10576
        QString NotOfx = QStringLiteral("%1 is not an OFX file");                             // 10577
        QString SplitRemainders = QStringLiteral("the split parts of %1 transactions do not add up to their total; the difference is a part \"Unassigned\""); // 10578
        QString LegacyWorkbook = QStringLiteral("%1 is an Excel 97-2003 workbook (.xls), which cannot be read: "
                                                "save it as XLSX or CSV and load that file"); // 10517
        // The duplicate marks.
        QString DuplicatesUnchecked = QStringLiteral("%1 duplicates unchecked");              // 10707
        QString LikelyDuplicates = QStringLiteral("%1 likely duplicates to check");           // 10708
        QString ConvertedBeforeUnchecked = QStringLiteral("%1 converted before, unchecked"); // 10709
        QString StableIdsNotice = QStringLiteral(
            "Transaction IDs are now stable. The first conversion after this change may import rows again that "
            "were imported before under the old IDs.");                                      // 10711
        // Two loaded accounts the target would take for one, before Convert.
        QString AccountsMerge = QStringLiteral("%1 and %2 are both written as %3 %4: the target program will merge them into one account"); // 10912
        QString AccountsMergeQuestion = QStringLiteral("Give one of them its own account number in the list of accounts, or convert anyway?"); // 10913
        QString GoBack = QStringLiteral("Go back");                                          // 10914
    };
    static TTexts &Texts();

    // Its texts come from the section "TfmMain" of the language file, one
    // text per key; after a pass the grid's columns take the new captions.
    void Translate(quint16 key, const QString &value) override;
    QString GetTranslateSectionName() const override { return QStringLiteral("TfmMain"); }
    void PostTranslate() override;

    // The institution look-up behind "Look up": given the window, the
    // INTU.BID chosen, or empty. The button shows only when one is installed.
    using TIntuBidLookup = std::function<QString(QWidget *parent)>;
    static void SetIntuBidLookup(TIntuBidLookup lookup);

    // Screen readers name the boxes after their labels; run again when
    // the labels' texts change (a new language).
    void NameControlsAfterLabels();
    // The window's rectangle for a stored one on a screen's available
    // area: no larger than the area (less a frame), wholly on it, and
    // centred when no position was stored.
    // The save dialog's proposed name in folder: the file box's name with
    // .qfx, never one of the input files.
    static QString ProposedOutputName(const QString &folder, const QString &fileBoxText, const QStringList &inputs);
    static QRect ClampToScreen(const QRect &stored, const QRect &available, const QSize &minimum, bool centre);

protected:
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void BuildLayout();
    // The file box and Browse.
    QHBoxLayout *BuildFileBar();
    // The status line, with the loading progress and Cancel.
    void BuildStatusBar();
    QWidget *BuildLeftPanel();
    QWidget *BuildCentre();
    QWidget *BuildOutputPanel();
    void AddTargetRows(TOutputPanelGrid &grid);
    void AddAccountRows(TOutputPanelGrid &grid);
    void AddOptionRows(TOutputPanelGrid &grid);
    void ConnectOutputBoxes();
    QWidget *BuildHelpPanel();
    void FitOutputPanelWidth();
    void BuildMenus();
    // The Transactions menu: the duplicate marks and the conversion history.
    void BuildDuplicateMenu();
    void mnUncheckDuplicatesClick();
    void mnCheckAllClick();
    void mnForgetHistoryClick();
    // The status line's note on duplicates and rows converted before;
    // empty when there are none.
    QString DuplicateStatus() const;
    // Switching from the legacy IDs to the stable ones says what the next
    // conversion may do.
    void ckDeterministicReferenceToggled(bool legacy);
    // Texts of the duplicate marks, menu and notice; true for their keys.
    static bool TranslateDuplicateText(quint16 key, const QString &value);
    // The steps of Translate, each acting on its own keys: texts kept for
    // dialogs and the status line, the hints in empty boxes, the output
    // panel's warnings, and the captions of controls, menus and tabs.
    void TranslateKeptText(quint16 key, const QString &value);
    void TranslateBoxHint(quint16 key, const QString &value);
    void TranslateOutputNote(quint16 key, const QString &value);
    void TranslateControls(quint16 key, const QString &value);
    // Sets the text of the control, menu item or tab page of that name.
    void SetControlText(const char *name, const QString &value);
    void WidenOutputPanelForLabels();

    // Language and Help menus.
    void mnLanguageClick();
    void LanguagePick(const QString &code);
    void mnAddEditTranslationClick();
    void Submitselectedtranslation1Click();
    void mnOnlineHelpClick();
    void mnAboutClick();

    void OrderTabChain();
    void FormCreate(const TCommandLine &request);
    // The steps of the start, in their order.
    void RestoreSettings();
    void StartYearBox();
    void TranslateAtStart();
    void ForgetMissingProfile();
    // Delimited-text files: the mapping dialog when a file needs one, and
    // the profile of the profile box for every load.
    void WatchDelimitedText();
    void ApplyCSVProfile();
    void TakeRequest(const TCommandLine &request);
    void FormCloseQuery();
    void RestoreGeometry();

    // Loading.
    void btReadFileClick();
    void LoadChosenFiles(const QStringList &files);
    void edFileNameEnter();
    void edFileNameExit();
    void edFileNameKeyPress();
    void cbInputDateFormatChange();
    void ApplicationEvents1Idle();
    bool FileBoxShowsHint() const;
    void ShowRows();
    void ShowSource();
    void LoadingProgress(int mode, int progress);
    // Loads files with the window locked but for Cancel. replace: the rows
    // shown give way to the files' transactions, else these are added.
    // When cancelled, the rows shown before stay. False when loading
    // stopped (cancelled, or a reader failed with an error, which is shown).
    bool LoadFiles(const QStringList &files, bool replace);
    // Reads the files that qualify into the workflow, naming each in read,
    // until one fails or loading is stopped; answers a reader's error.
    QString ReadFiles(const QStringList &files, QStringList &read);
    // Before a conversion that would write "?" for characters the encoding
    // lacks: false when the user cancels; Convert as Unicode switches the
    // encoding.
    bool AskAboutEncodingLoss();
    // What the load in progress found: warnings of files cut short, and
    // the rows whose date or amount could not be read.
    QStringList FReadWarnings;
    QStringList FRefused;
    int FUnreadableRows = 0;
    int FSplitRemainders = 0;
    // The files of the last load whose own dates did not settle their order.
    QStringList FDateWarnings;
    // The status line after a load that was not cancelled.
    void ShowLoadOutcome(const QStringList &read, int count, const QString &error);
    void ShowLoadingControls(bool loading);
    void btCancelLoadClick();
    // The status line shows text() now and again after a language switch.
    void SetStatus(std::function<QString()> text);
    // What the rows are now: "9 of 12 rows checked · loaded 2 files", or
    // what to do while nothing is loaded.
    void ShowState();
    // The form of a counted text for n in the window's language.
    static QString Counted(const QString &forms, qint64 n);
    bool WheelByRows(QAbstractItemView *view, QWheelEvent *event);
    // 1234567 as "1,234,567", with the locale's thousands separator.
    static QString GroupedCount(int n);

    // Grid and editing.
    void lvImportItemDblClick(const QModelIndex &index);
    void btChangeAmountSignClick();
    void ckSelectAllClick();
    void edYearChange(int year);
    void PayeeMappingExit();
    void ApplyPayeeMappingIfChanged();
    void btHintClick();
    void FocusChanged(QWidget *old, QWidget *now);

    // Conversion and the output panel.
    void btSaveClick();
    void btSetUSINTUBIDClick();
    void btSetCanadaINTUBIDClick();
    void btLookUpINTUBIDClick();
    void edINTUBIDExit();
    void ShowOutputSettings();
    void TakeOutputSettings();
    // The checks of the output panel's values, each beside its box.
    void ShowOutputWarnings();
    // Output settings, checks or rows changed: the preview follows.
    void OutputChanged();
    void OpenMappingFolder1Click();

    // The list of loaded accounts, rows row to row + 2 of the output panel's grid.
    void AddAccountList(QGridLayout *grid, int row);
    // The panel's account values, as a recipe.
    TAccountRecipe PanelRecipe() const;
    // The list shows what each loaded account will be written with.
    void ShowAccounts();
    // After a load: with one account, the panel shows its remembered values.
    void ShowLoadedAccounts();
    // A panel box changed: with one account loaded, the values its recipe
    // holds follow the panel.
    void PanelAccountChanged();
    // An edit in the list is remembered at once for the account's source.
    void AccountEdited(int row, int column, const QString &value);
    void btSameForAllClick();
    // Before Convert: two accounts the target would merge; false to go back.
    bool AskAboutAccountMerges();

    TConversionWorkflow FWorkflow;
    TTransactionModel *FModel = nullptr;

    bool FFirstTime = false;
    bool FFirstTimeRun = false;
    QString FProfilesFolder;
    QStringList FAppliedPayeeMapping;

    // What the open and save dialogs start with.
    QString FOpenInitialDir;
    QString FOpenFileName;
    QString FSaveInitialDir;
    QString FSaveFileName;

    // Top bar.
    QLineEdit *edFileName = nullptr;
    QPushButton *btReadFile = nullptr;
    // Left panel.
    QComboBox *cbInputDateFormat = nullptr;
    QSpinBox *edYear = nullptr;
    QPushButton *btChangeAmountSign = nullptr;
    QCheckBox *ckSelectAll = nullptr;
    // Centre.
    QTabWidget *pcMain = nullptr;
    TTransactionGrid *lvImport = nullptr;
    QPushButton *btSave = nullptr;
    QTabWidget *pcSource = nullptr;
    TRawView *meFileSource = nullptr;
    TPayeeMappingEditor *PayeeMapping = nullptr;
    TfmPreview *FPreview = nullptr;
    bool FPreviewing = false;
    // Output panel.
    QScrollArea *sbOutput = nullptr;
    QComboBox *cbTarget = nullptr;
    QComboBox *edINTUBID = nullptr;
    QPushButton *btSetUSINTUBID = nullptr;
    QPushButton *btSetCanadaINTUBID = nullptr;
    QPushButton *btLookUpINTUBID = nullptr;
    QComboBox *cbOFXAccountType = nullptr;
    QComboBox *edOFXAccountNumber = nullptr;
    TCurrencyBox *edOFXCurrency = nullptr;
    TBalanceEdit *edOFXBalance = nullptr;
    QComboBox *edOFXBankID = nullptr;
    QComboBox *cbBranchID = nullptr;
    QComboBox *cbOFXEncoding = nullptr;
    QCheckBox *ckPayeeMemoDuplicate = nullptr;
    QCheckBox *ckDeterministicReference = nullptr;
    QCheckBox *ckStandardInvestments = nullptr;
    QLabel *laINTUBIDWarning = nullptr;
    QLabel *laOFXAccountNumberWarning = nullptr;
    QLabel *laOFXCurrencyWarning = nullptr;
    QLabel *laOFXBankIDWarning = nullptr;
    QCheckBox *ckOpenAfterSave = nullptr;
    QLabel *laAccounts = nullptr;
    TAccountList *lvAccounts = nullptr;
    QPushButton *btSameForAll = nullptr;
    bool FSyncingAccounts = false;
    // Help panel.
    QLabel *laHelpHint = nullptr;
    QPushButton *btHint = nullptr;
    QString FHintURL;
    // Menu.
    QAction *mnLoad = nullptr;
    QAction *mnSave = nullptr;
    QAction *OpenMappingFolder1 = nullptr;
    QAction *mnExit = nullptr;
    QMenu *mnLanguage = nullptr;
    QList<QAction *> FLanguageItems; // made at the last opening of the Language menu
    // Loading progress and the status line.
    QSplitter *spMain = nullptr;
    bool FSplitPlaced = false;
    QPoint FFrameOffset;
    int FWheelRest = 0;
    QLabel *laStatus = nullptr;
    std::function<QString()> FStatusText;
    QPushButton *btCancelLoad = nullptr;
    QShortcut *FEscape = nullptr;
    QProgressBar *FProgress = nullptr;
    bool FLoading = false;
    bool FCancelRequested = false;
    bool FCloseAfterLoad = false;
    QStringList FLoadedFiles;
    QList<QPointer<QAction>> FActionsOff;
    QString FLoadingName;
    QElapsedTimer FLoadClock;
    unsigned FLoadReports = 0;
};
