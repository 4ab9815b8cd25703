/*
 * Drives the main window as a user would, with typed paths, clicks, keys, dropped files and stored
 * settings, and checks the grid, the status line, the messages and the files written. Before each
 * test init() makes a new TTestEnvironment and replaces the file dialogs with handlers that record
 * the request and give a prepared answer, so a test sets its answer before it triggers a dialog.
 * Tests that need a window at rest go through ShowAndSettle, which lets the first idle moment
 * pass; WindowWithBankFile also loads kBankQif. Controls are found by object name, so a renamed
 * control has to be renamed here too.
 */
#include "app/ConversionWorkflow.h"
#include "app/HintHelper.h"
#include "app/OutputChecks.h"
#include "app/ParsedTransactionView.h"
#include "app/fmCSVMapping.h"
#include "app/fmCurrencyBox.h"
#include "app/fmMain.h"
#include "app/fmPayeeMappingEditor.h"
#include "app/fmPreview.h"
#include "app/fmRawView.h"
#include "app/fmTransactionGrid.h"
#include "model/ParsedTransaction.h"
#include "recognize/DateHelper.h"
#include "support/Dialogs.h"
#include "support/MyApp.h"
#include "support/Storage.h"
#include "support/fmConverterFirstNotice.h"
#include "support/fmFileDialogs.h"
#include "support/platform/Clock.h"
#include "support/platform/KnownFolders.h"
#include "support/platform/LocaleFacts.h"
#include "update/ZipBuilder.h"

#include "TestEnvironment.h"

#include <QtTest>
#include <QtWidgets>

#include <memory>
#include <optional>

namespace {

using View = TParsedTransactionView;

// Three bank transactions: a payee in lower case, a leap day and a split.
const QByteArray kBankQif =
    "!Type:Bank\n"
    "D03/05/2023\nT-12.50\nPshell oil\n^\n"
    "D02/29/2024\nT100.00\nPACME Payroll\n^\n"
    "D01/15/2023\nT-1,234.50\nPAmazon Mktplace\nSFood\n$-1,000.00\nSBooks\n$-234.50\n^\n";

// The payee differs from the first one of kBankQif by letter case only, and the date 04/01/2024
// fits both orders. The sort test relies on the first, the status test on the second.
const QByteArray kCardQif = "!Type:CCard\nD04/01/2024\nT-7.00\nPSHELL OIL\n^\n";

// Hands the path back so that it can be used in one expression, or an empty string if the file
// could not be opened or written in full. The file is closed when f goes out of scope, so the
// bytes are there for the caller.
QString WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

// The folder of a path as typed, with its separator.
QString FolderPartOf(const QString &path)
{
    // The slash is kept: /a/b.qif gives /a/. Without a slash lastIndexOf returns -1 and the result
    // is empty.
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// A file that cannot be opened gives the same empty array as an empty file, so a test that expects
// no file has to ask QFileInfo::exists.
QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Searches the whole tree of the window. W has to be the control's class or a base of it; with
// another type the result is null, just as for an unknown name.
template <typename W>
W *Find(QWidget &window, const char *name)
{
    return window.findChild<W *>(QLatin1String(name));
}

// Types into whatever has the focus, as the keyboard does.
void Type(const QString &text)
{
    // The focus is looked up again for each character, because the first key can open a cell
    // editor that takes the focus from the table.
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

// The key goes to the widget that has the focus at the time of the call, so the focus has to be
// set before.
void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

} // namespace

class tst_fmMain : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsWithOutputPanelDefaults();
    void currencyBoxDrawsCodeAndDescription();
    void enterInFileBoxLoadsTypedPath();
    void enterOnMissingPathOpensTheDialog();
    void browseLoadsEveryChosenFileInOrder();
    void readerErrorEndsBrowseWithAMessage();
    void refusedInputEndsBrowseWithTheReason();
    void firstIdleOpensDialogOnlyWithoutAFile();
    void datesBoxRereadsFilesItsDatesLeaveOpen();
    void droppedFilesLoadLikeBrowse();
    void unreadableBankFilesSayWhy();
    void ambiguousWorkbookOpensTheMapping();
    void openedFilesLoadTogether();
    void duplicatesShowInTheGridAndMenu();
    void headerClicksCycleTheSort_data();
    void headerClicksCycleTheSort();
    void changeSignAndDoubleClick();
    void selectAllAndSpaceSetTheChecks();
    void yearBoxGivesTheYearToDatesWithoutOne();
    void payeeMappingAppliesOnLeavingTheTable();
    void convertWritesTheCheckedRows_data();
    void convertWritesTheCheckedRows();
    void convertAsksNothingWithoutCheckedRows();
    void convertReportsUnwritableFile();
    void convertAsksBeforeLosingCharacters_data();
    void convertAsksBeforeLosingCharacters();
    void convertRefusesALoadedStatement();
    void loadingTellsOfCutFilesAndUnreadableRows();
    void keyboardShortcutsOpenAndConvert();
    void intuBidHistoryKeepsTenMostRecent();
    void lookUpButtonTakesTheChosenBid();
    void settingsRoundTrip();
    void outputWarningsShowBesideTheirBoxes();
    void previewFollowsSettingsAndCheckedRows();
    void storedValueMatchingNoItemSelectsFirst_data();
    void storedValueMatchingNoItemSelectsFirst();
    void countryRuleAndStoredOverride_data();
    void countryRuleAndStoredOverride();
    void tooltipsFillTheHelpPanel_data();
    void tooltipsFillTheHelpPanel();
    void columnsHoldTheirLongestText();
    void tabWalksThePanelsInOrder();
    void returnPressesTheFocusedButton();
    void controlsAreNamedAfterTheirLabels();
    void wheelScrollsOneRowPerStep();
    void windowFitsSmallScreens();
    void storedGeometryIsClampedToTheScreen_data();
    void storedGeometryIsClampedToTheScreen();
    void cancelKeepsTheRowsShownBefore_data();
    void cancelKeepsTheRowsShownBefore();
    void statusTellsTheOutcome();
    void saveNeverProposesAnInputFile();
    void replacingAFileIsAskedAboutTheNameWritten_data();
    void replacingAFileIsAskedAboutTheNameWritten();

private:
    std::unique_ptr<TfmMain> NewWindow(const TCommandLine &request = {});
    // Shows the window, lets its first idle moment pass and focuses the file box.
    void ShowAndSettle(TfmMain &w);
    void TypePathAndEnter(TfmMain &w, const QString &path);
    // A settled window with the bank statement typed into the file box and loaded.
    std::unique_ptr<TfmMain> WindowWithBankFile(const QString &name, QString *path);
    QString Cell(TfmMain &w, int row, int kind);
    QStringList Column(TfmMain &w, int kind);
    void ClickHeader(TfmMain &w, int kind);

    // Optional, so that init() can build a new environment and cleanup() can take it down while
    // the test object lives on.
    std::optional<TTestEnvironment> FEnv;

    // Each opening of a dialog adds one entry to these lists: their size tells how often a dialog
    // came up, and an entry what it was asked to show.
    QList<TFileDialogRequest> FOpenRequests;
    QList<TFileDialogRequest> FSaveRequests;
    QStringList FOpenAnswer;     // what the open dialog answers
    QString FSaveAnswer;         // what the save dialog answers
    QStringList FSaveQueue;      // answered first, one per opening
};

void tst_fmMain::init()
{
    FEnv.emplace();
    FOpenRequests.clear();
    FSaveRequests.clear();
    FOpenAnswer.clear();
    FSaveAnswer.clear();
    FSaveQueue.clear();
    // The handlers read the answers when a dialog opens and not now, so a test can change its
    // answer between two openings.
    TFileDialogs::SetOpenHandler([this](QWidget *, const TFileDialogRequest &r) {
        FOpenRequests << r;
        return FOpenAnswer;
    });
    // The queue goes first and is used up one entry per opening; after that FSaveAnswer is given
    // each time. An empty name is what a cancelled dialog returns.
    TFileDialogs::SetSaveHandler([this](QWidget *, const TFileDialogRequest &r) {
        FSaveRequests << r;
        return FSaveQueue.isEmpty() ? FSaveAnswer : FSaveQueue.takeFirst();
    });
}

// The windows are local to the tests and are gone by the time the environment is taken down.
void tst_fmMain::cleanup()
{
    FEnv.reset();
}

// The window is not shown yet, which is enough for tests that only look at its controls. The
// request stands for the parsed command line, and the default one names no file.
std::unique_ptr<TfmMain> tst_fmMain::NewWindow(const TCommandLine &request)
{
    return std::make_unique<TfmMain>(request);
}

void tst_fmMain::ShowAndSettle(TfmMain &w)
{
    w.show();
    // A failed check here leaves this helper only. The test that called it is marked as failed but
    // runs on.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // A window without a file opens the file dialog at its first idle moment. Letting that happen
    // here keeps it from falling into the middle of a test, and the request it leaves is dropped
    // below so that tests count from zero.
    QCoreApplication::processEvents();
    QVERIFY(!w.FirstTime());
    FOpenRequests.clear();
}

void tst_fmMain::TypePathAndEnter(TfmMain &w, const QString &path)
{
    auto *box = Find<QLineEdit>(w, "edFileName");
    // Without the focus the box holds its hint, and the path would be typed into that text.
    box->setFocus();
    QCOMPARE(box->text(), QString()); // the hint went with the focus
    QTest::keyClicks(box, path);
    QTest::keyClick(box, Qt::Key_Return);
}

// The name decides what kind of file the window takes it for; the content is kBankQif in any case.
// The full path goes back through the pointer for tests that compare folders or names.
std::unique_ptr<TfmMain> tst_fmMain::WindowWithBankFile(const QString &name, QString *path)
{
    *path = WriteFile(FEnv->Path(name), kBankQif);
    auto w = NewWindow();
    ShowAndSettle(*w);
    TypePathAndEnter(*w, *path);
    return w;
}

// The row is counted as shown, after any sorting. The kind is one of the View constants, so the
// test does not depend on the order of the columns.
QString tst_fmMain::Cell(TfmMain &w, int row, int kind)
{
    QAbstractItemModel *model = Find<QTableView>(w, "lvImport")->model();
    return model->index(row, View::ColumnOfKind(kind)).data().toString();
}

// The texts run from top to bottom as shown, so the result tells the sort order as well as the
// values.
QStringList tst_fmMain::Column(TfmMain &w, int kind)
{
    QAbstractItemModel *model = Find<QTableView>(w, "lvImport")->model();
    QStringList texts;
    for (int r = 0; r < model->rowCount(); ++r)
        texts << model->index(r, View::ColumnOfKind(kind)).data().toString();
    return texts;
}

void tst_fmMain::ClickHeader(TfmMain &w, int kind)
{
    QHeaderView *header = Find<QTableView>(w, "lvImport")->horizontalHeader();
    const int c = View::ColumnOfKind(kind);
    // Brings the column into view first. The header scrolls along with the grid, and a click on a
    // section out of sight would fall outside the header's viewport.
    Find<QTableView>(w, "lvImport")->scrollTo(Find<QTableView>(w, "lvImport")->model()->index(0, c));
    // The middle of the section is used because a press near its edge would start to resize the
    // column.
    const QPoint at(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// Looks at a window made on empty storage and not yet shown. The year 2024 and the day recorded
// below hold because the clock of the test environment stands at 15 June 2024.
void tst_fmMain::startsWithOutputPanelDefaults()
{
    auto w = NewWindow();
    QCOMPARE(w->windowTitle(), QStringLiteral("Fenwray (%1)").arg(AppVersion()));

    auto *target = Find<QComboBox>(*w, "cbTarget");
    QCOMPARE(target->count(), int(TOutputSettings::Targets().size()));
    QCOMPARE(target->currentIndex(), 0);
    // With as many visible items as entries, the open list shows the targets without a scroll bar.
    QCOMPARE(target->maxVisibleItems(), target->count());
    QCOMPARE(Find<QComboBox>(*w, "edINTUBID")->currentText(), QStringLiteral("3000"));
    auto *type = Find<QComboBox>(*w, "cbOFXAccountType");
    QVERIFY(type->isEditable());
    QCOMPARE(type->currentText(), QStringLiteral("CHECKING"));
    QCOMPARE(type->count(), 5);
    QCOMPARE(type->itemText(2), QStringLiteral("CREDIT CARD"));
    QCOMPARE(Find<QComboBox>(*w, "edOFXAccountNumber")->currentText(), QStringLiteral("10000001"));
    QCOMPARE(Find<QComboBox>(*w, "edOFXCurrency")->currentText(), QStringLiteral("USD"));
    QCOMPARE(Find<QDoubleSpinBox>(*w, "edOFXBalance")->text(), QStringLiteral("0.00"));
    QCOMPARE(Find<QComboBox>(*w, "edOFXBankID")->currentText(), QString());
    QCOMPARE(Find<QComboBox>(*w, "cbBranchID")->currentText(), QString());
    auto *encoding = Find<QComboBox>(*w, "cbOFXEncoding");
    QVERIFY(!encoding->isEditable());
    QCOMPARE(encoding->currentText(), QStringLiteral("Western"));
    QCOMPARE(encoding->count(), 4);
    QVERIFY(Find<QCheckBox>(*w, "ckPayeeMemoDuplicate")->isChecked());
    QVERIFY(!Find<QCheckBox>(*w, "ckDeterministicReference")->isChecked());
    QVERIFY(!Find<QCheckBox>(*w, "ckOpenAfterSave")->isChecked());
    QCOMPARE(Find<QComboBox>(*w, "cbInputDateFormat")->currentText(), QStringLiteral("M/D/Y"));
    auto *year = Find<QSpinBox>(*w, "edYear");
    QCOMPARE(year->value(), 2024);
    QCOMPARE(year->minimum(), 1900);
    // The upper limit lies a hundred years after the year shown at the start.
    QCOMPARE(year->maximum(), 2124);
    QVERIFY(Find<QCheckBox>(*w, "ckSelectAll")->isChecked());
    QCOMPARE(Find<QLineEdit>(*w, "edFileName")->text(), TfmMain::Texts().FileBoxHint);

    auto *grid = Find<QTableView>(*w, "lvImport");
    QCOMPARE(grid->model()->columnCount(), 28); // the formatter's 27 and Dup
    QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Amount"));
    // The role returns horizontal and vertical flags in one number, so the right-align bit is
    // masked out before the comparison. Column 5 is the counterpart without that bit.
    QCOMPARE(grid->model()->headerData(2, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
             int(Qt::AlignRight));
    QCOMPARE(grid->model()->headerData(5, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::AlignRight, 0);

    QCOMPARE(w->menuBar()->actions().size(), 4); // File, Transactions, Language, Help
    // A clean account: the first start is recorded at once.
    QVERIFY(w->FirstTimeRun());
    // The day is stored as a count from 30 December 1899, which gives 45458 for 15 June 2024.
    QCOMPARE(AppStorage().ReadString(QStringLiteral("installed")),
             QString::number(QDate(1899, 12, 30).daysTo(QDate(2024, 6, 15))));
    // A second window on the same storage finds that entry and no longer counts as the first
    // start.
    auto again = NewWindow();
    QVERIFY(!again->FirstTimeRun());
}

void tst_fmMain::currencyBoxDrawsCodeAndDescription()
{
    auto w = NewWindow();
    auto *box = Find<TCurrencyBox>(*w, "edOFXCurrency");
    QCOMPARE(box->count(), 173);
    QStringList codes;
    for (int i = 0; i < box->count(); ++i)
        codes << box->itemText(i);
    // AUD is in the list twice, so a code alone does not identify an entry. The second one is
    // picked below with lastIndexOf.
    QCOMPARE(codes.count(QStringLiteral("AUD")), 2);
    QCOMPARE(TCurrencyBox::DisplayText(QStringLiteral("AUD")), QStringLiteral("AUD - Australia Dollar"));
    // Each entry of the open list reads code - description.
    QStyleOptionViewItem option;
    option.initFrom(box->view());
    auto *delegate = static_cast<QStyledItemDelegate *>(box->view()->itemDelegate());
    const QModelIndex second = box->model()->index(codes.lastIndexOf(QStringLiteral("AUD")), 0);
    QCOMPARE(delegate->displayText(second.data(), QLocale()), QStringLiteral("AUD")); // the item stays a code
    // The item holds only the code, but the width asked for has to leave room for the description
    // drawn after it.
    const QSize wide = delegate->sizeHint(option, second);
    QVERIFY(wide.width() > QFontMetrics(box->font()).horizontalAdvance(QStringLiteral("AUD - Australia")));

    // The box is squeezed to 60 pixels to see that the open list does not shrink with it.
    box->resize(60, box->height());
    box->showPopup();
    QVERIFY(box->view()->width() >= 180);
    box->hidePopup();
}

void tst_fmMain::enterInFileBoxLoadsTypedPath()
{
    QString file;
    auto w = WindowWithBankFile(QStringLiteral("statement.QIF"), &file);

    QCOMPARE(Column(*w, View::ckRowNumber), QStringList({"1", "2", "3"}));
    QCOMPARE(Column(*w, View::ckDate), QStringList({"2023-Mar-05", "2024-Feb-29", "2023-Jan-15"}));
    QCOMPARE(Column(*w, View::ckAmount), QStringList({"-12.50", "100.00", "-1,234.50"}));
    // The deposit column repeats positive amounts and stays blank for the two negative ones.
    QCOMPARE(Column(*w, View::ckDeposit), QStringList({"", "100.00", ""}));
    QCOMPARE(Column(*w, View::ckName), QStringList({"shell oil", "ACME Payroll", "Amazon Mktplace"}));
    // The split parts add up to the row's amount: -1,000.00 and -234.50 make -1,234.50.
    QCOMPARE(Cell(*w, 2, View::ckSplit1), QStringLiteral("-1,000.00"));
    QCOMPARE(Cell(*w, 2, View::ckSplitCategory2), QStringLiteral("Books"));
    auto *grid = Find<QTableView>(*w, "lvImport");
    QAbstractItemModel *model = grid->model();
    // Columns start as wide as their captions and widen to their texts.
    const QFontMetrics metrics(grid->font());
    QVERIFY(grid->columnWidth(View::ColumnOfKind(View::ckName)) > metrics.horizontalAdvance("Amazon Mktplace"));
    const int split6 = View::ColumnOfKind(View::ckSplitCategory6);
    // No row has a sixth split part, so this column still has its starting width, the caption plus
    // 20 pixels.
    QCOMPARE(grid->columnWidth(split6),
             QFontMetrics(grid->horizontalHeader()->font()).horizontalAdvance("Split Category 6") + 20);
    for (int r = 0; r < 3; ++r)
        QCOMPARE(model->index(r, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(Find<TRawView>(*w, "meFileSource")->Lines().first(), QStringLiteral("!Type:Bank"));
    QVERIFY(FOpenRequests.isEmpty());

    // Enter again on the same file starts over instead of adding.
    QTest::keyClick(Find<QLineEdit>(*w, "edFileName"), Qt::Key_Return);
    QCOMPARE(model->rowCount(), 3);
    // A name of another kind is not read; the rows stay and the status says why.
    const QString other = WriteFile(FEnv->Path(QStringLiteral("statement.qif.doc")), kBankQif);
    // setText replaces the old path, where typed keys would be added to it.
    Find<QLineEdit>(*w, "edFileName")->setText(other);
    QTest::keyClick(Find<QLineEdit>(*w, "edFileName"), Qt::Key_Return);
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(Find<QLabel>(*w, "laStatus")->text(), QStringLiteral("statement.qif.doc is not a statement file this program reads"));
    QVERIFY(FEnv->MessageTexts().isEmpty());
}

void tst_fmMain::enterOnMissingPathOpensTheDialog()
{
    auto w = NewWindow();
    ShowAndSettle(*w);
    const QString folder = FEnv->Path() + QLatin1Char('/');
    TypePathAndEnter(*w, folder + QStringLiteral("missing.qif"));
    // ShowAndSettle has dropped the request of the first idle moment, so this one comes from the
    // Enter key alone.
    QCOMPARE(FOpenRequests.size(), 1);
    const TFileDialogRequest r = FOpenRequests.first();
    QCOMPARE(r.Title, QStringLiteral("Select a file with transactions"));
    // Every statement type first.
    QCOMPARE(r.Filter, QStringLiteral("Statements|*.QIF;*.OFX;*.QFX;*.QBO;*.XML;*.TXT;*.STA;*.MT940;*.940;*.CSV;*.TSV;*.XLSX|"
                                      "(camt, MT940)|*.XML;*.STA;*.MT940;*.940;*.TXT|(Excel)|*.XLSX;*.XLS|"
                                      "(Quicken, MSMoney QIF)|*.QIF;*.QMTF|(CSV, TSV, TXT)|*.CSV;*.TSV;*.TXT|All Files (*.*)|*.*"));
    // The name typed is passed on to the dialog, but the folder typed with it is not used.
    QCOMPARE(r.FileName, QStringLiteral("missing.qif"));
    // The first idle moment's dialog already chose the downloads folder.
    QCOMPARE(r.InitialDir, DownloadsFolder());
}

void tst_fmMain::browseLoadsEveryChosenFileInOrder()
{
    const QString bank = WriteFile(FEnv->Path(QStringLiteral("bank.qif")), kBankQif);
    const QString card = WriteFile(FEnv->Path(QStringLiteral("card.qif")), kCardQif);
    const QString ignored = WriteFile(FEnv->Path(QStringLiteral("list.qmtf")), kCardQif);
    auto w = NewWindow();
    ShowAndSettle(*w);

    // The rows keep the order of the answer, with the card's before the bank's. The list.qmtf adds
    // no rows, and the file box and the raw view end up on bank.qif as the last file read.
    FOpenAnswer = {card, ignored, bank};
    Find<QPushButton>(*w, "btReadFile")->click();
    QCOMPARE(Column(*w, View::ckAmount), QStringList({"-7.00", "-12.50", "100.00", "-1,234.50"}));
    QCOMPARE(Find<QLineEdit>(*w, "edFileName")->text(), QDir::toNativeSeparators(bank));
    QCOMPARE(Find<TRawView>(*w, "meFileSource")->Lines().at(1), QStringLiteral("D03/05/2023"));

    // Cancel keeps what is there; the dialog now starts in the folder of the last file.
    FOpenAnswer.clear();
    Find<QPushButton>(*w, "btReadFile")->click();
    QCOMPARE(FOpenRequests.last().InitialDir, QFileInfo(bank).absolutePath());
    QCOMPARE(FOpenRequests.last().FileName, QStringLiteral("bank.qif"));
    QCOMPARE(Find<QTableView>(*w, "lvImport")->model()->rowCount(), 4);
}

void tst_fmMain::readerErrorEndsBrowseWithAMessage()
{
    const QString bank = WriteFile(FEnv->Path(QStringLiteral("bank.qif")), kBankQif);
    const QString card = WriteFile(FEnv->Path(QStringLiteral("card.qif")), kCardQif);
    auto w = NewWindow();
    ShowAndSettle(*w);
    int reports = 0;
    // Stands in for a fault in the middle of a read. It throws while the first of two files is
    // being read, so the second one is never begun.
    w->Workflow().SetProgressHandler([&](int mode, int) {
        if (mode == 1 && ++reports == 6) // inside the second record of the first file
            throw std::runtime_error("disk gone");
    });
    FOpenAnswer = {bank, card};
    Find<QPushButton>(*w, "btReadFile")->click();
    QCOMPARE(FEnv->MessageTexts(), QStringList({"disk gone"}));
    // The box names the file at which the read stopped, and the message is the text of the
    // exception without additions.
    QCOMPARE(Find<QLineEdit>(*w, "edFileName")->text(), QDir::toNativeSeparators(bank));
    QVERIFY(w->isVisible());
    // The window goes on working.
    w->Workflow().SetProgressHandler({});
    // The dialog still answers with both files. Four rows, three and one, show that nothing of the
    // broken read was left behind.
    Find<QPushButton>(*w, "btReadFile")->click();
    QCOMPARE(Find<QTableView>(*w, "lvImport")->model()->rowCount(), 4);
}

void tst_fmMain::refusedInputEndsBrowseWithTheReason()
{
    // A file refused before it is read is said to be so, not shown as a
    // file without transactions.
    const QString bank = WriteFile(FEnv->Path(QStringLiteral("bank.qif")), kBankQif);
    auto w = NewWindow();
    ShowAndSettle(*w);
    // Makes the program believe that next to no memory is left, which the message reports as 1 KB.
    // The override is not tied to the window, so it is taken away again with -1 below.
    SetAvailableMemoryOverride(100);
    FOpenAnswer = {bank};
    Find<QPushButton>(*w, "btReadFile")->click();
    QCOMPARE(FEnv->MessageTexts().size(), 1);
    QVERIFY2(FEnv->MessageTexts().first().startsWith(QDir::toNativeSeparators(bank) + ": too big for the memory there is")
                 && FEnv->MessageTexts().first().endsWith("and 1 KB are available"),
             qPrintable(FEnv->MessageTexts().first()));
    QCOMPARE(Find<QTableView>(*w, "lvImport")->model()->rowCount(), 0);
    // With room for it, the same file loads.
    SetAvailableMemoryOverride(-1);
    Find<QPushButton>(*w, "btReadFile")->click();
    QCOMPARE(Find<QTableView>(*w, "lvImport")->model()->rowCount(), 3);
}

void tst_fmMain::firstIdleOpensDialogOnlyWithoutAFile()
{
    {
        auto w = NewWindow();
        // The flag holds until the event loop has run once, so the dialog does not open from
        // within the constructor.
        QVERIFY(w->FirstTime());
        QCoreApplication::processEvents();
        QVERIFY(!w->FirstTime());
        QCOMPARE(FOpenRequests.size(), 1);
        QCOMPARE(FOpenRequests.first().InitialDir, DownloadsFolder());
    }
    FOpenRequests.clear();
    // A file named on the command line goes into the box, unloaded.
    const QString file = WriteFile(FEnv->Path(QStringLiteral("named.qfx")), kBankQif);
    const TCommandLine request = ParseCommandLine({file});
    QCOMPARE(int(request.Action), int(TCommandLine::TAction::Window));
    auto w = NewWindow(request);
    // The idle moment passes without a dialog because the box already names a file. That the .qfx
    // file holds QIF text goes unnoticed, since it is not read before the user asks for it.
    QCoreApplication::processEvents();
    QVERIFY(FOpenRequests.isEmpty());
    QCOMPARE(Find<QLineEdit>(*w, "edFileName")->text(), file);
    QCOMPARE(Find<QTableView>(*w, "lvImport")->model()->rowCount(), 0);
}

// Goes through three cases: nothing loaded, a file whose own dates settle the order, and a file
// whose dates leave it open. Only in the last one may the box change the dates in the grid.
void tst_fmMain::datesBoxRereadsFilesItsDatesLeaveOpen()
{
    auto empty = NewWindow();
    ShowAndSettle(*empty);
    // Nothing loaded and the hint in the box: nothing to read again, no message.
    Find<QComboBox>(*empty, "cbInputDateFormat")->setCurrentText(QStringLiteral("D/M/Y"));
    QVERIFY(FEnv->MessageTexts().isEmpty());
    Find<QComboBox>(*empty, "cbInputDateFormat")->setCurrentText(QStringLiteral("M/D/Y"));
    empty.reset();

    // Its own dates decide month first (02/29/2024): the box changes nothing,
    // and the date cells say why.
    QString file;
    auto w = WindowWithBankFile(QStringLiteral("bank.qif"), &file);
    Find<QComboBox>(*w, "cbInputDateFormat")->setCurrentText(QStringLiteral("D/M/Y"));
    QCOMPARE(Column(*w, View::ckDate), QStringList({"2023-Mar-05", "2024-Feb-29", "2023-Jan-15"}));
    QCOMPARE(Column(*w, View::ckRowNumber), QStringList({"1", "2", "3"}));
    // The raw text must be there once and not twice: kBankQif has 1 + 4 + 4 + 8 = 17 lines.
    QCOMPARE(Find<TRawView>(*w, "meFileSource")->Lines().size(), 17);
    QAbstractItemModel *model = Find<QTableView>(*w, "lvImport")->model();
    QCOMPARE(model->index(0, View::ColumnOfKind(View::ckDate)).data(Qt::ToolTipRole).toString(),
             QStringLiteral("Dates read as M/D/Y: line 6 (02/29/2024) can be read only that way"));
    QVERIFY(FEnv->MessageTexts().isEmpty());
    w.reset();

    // Its dates decide nothing: the status line says so, and the box reads
    // them again at once, check marks kept.
    const QString open = WriteFile(FEnv->Path(QStringLiteral("open.qif")),
                                   "!Type:Bank\nD03/04/2024\nT-1.00\nPA\n^\nD05/06/2024\nT-2.00\nPB\n^\n");
    w = NewWindow();
    ShowAndSettle(*w);
    TypePathAndEnter(*w, open);
    QCOMPARE(Find<QLabel>(*w, "laStatus")->text(),
             QStringLiteral("Loaded 2 transactions from open.qif; open.qif: no date decides between D/M/Y and M/D/Y; "
                            "read as M/D/Y"));
    model = Find<QTableView>(*w, "lvImport")->model();
    // This mark is set by hand before the file is read again, and has to be found on the same row
    // afterwards.
    model->setData(model->index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
    Find<QComboBox>(*w, "cbInputDateFormat")->setCurrentText(QStringLiteral("D/M/Y"));
    // 03/04 was 4 March and is now 3 April; 05/06 was 6 May and is now 5 June.
    QCOMPARE(Column(*w, View::ckDate), QStringList({"2024-Apr-03", "2024-Jun-05"}));
    QCOMPARE(Find<QLabel>(*w, "laStatus")->text(),
             QStringLiteral("open.qif: no date decides between D/M/Y and M/D/Y; read as D/M/Y"));
    QCOMPARE(w->Workflow().CheckedCount(), 1);
    QVERIFY(!w->Workflow().IsRowChecked(1));
}

// A file of the banks' formats that cannot be read is named in a message
// with where and why.
void tst_fmMain::unreadableBankFilesSayWhy()
{
    const QString xls = WriteFile(FEnv->Path(QStringLiteral("old.xls")), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    const QString sta = WriteFile(FEnv->Path(QStringLiteral("broken.sta")),
                                  ":20:X\r\n:25:1\r\n:61:24130D1,00NTRF\r\n-\r\n");
    auto w = NewWindow();
    ShowAndSettle(*w);
    auto *box = Find<QLineEdit>(*w, "edFileName");
    // Both files go through the same window, so the message about the first must not keep the
    // second from being tried.
    for (const QString &file : {xls, sta}) {
        box->setText(file);
        QTest::keyClick(box, Qt::Key_Return);
    }
    QCOMPARE(FEnv->MessageTexts(),
             (QStringList{"old.xls is an Excel 97-2003 workbook (.xls), which cannot be read: save it as XLSX or CSV "
                          "and load that file",
                          "broken.sta: line 3: :61: statement line \"24130D1,00NTRF\" cannot be read"}));
}

// A workbook whose dates fit two orders opens the mapping dialog on its
// sheet's rows; what it settles loads into the grid.
void tst_fmMain::ambiguousWorkbookOpensTheMapping()
{
    const auto text = [](const char *t) { return "<c t=\"inlineStr\"><is><t>" + QByteArray(t) + "</t></is></c>"; };
    const QByteArray rows = "<row>" + text("Date") + text("Payee") + text("Amount") + "</row><row>" + text("01/02/2024")
                            + text("Shop") + "<c><v>-12.5</v></c></row><row>" + text("03/04/2024") + text("Salary")
                            + "<c><v>1000</v></c></row>";
    // This workbook has no relationships part and its sheet carries no r:id, so the sheet has to
    // be found as xl/worksheets/sheet1.xml without them.
    const QString book = WriteFile(FEnv->Path(QStringLiteral("book.xlsx")),
                                   ZipBuilder::Build({{"xl/workbook.xml", "<workbook><sheets><sheet name=\"A\"/></sheets></workbook>"},
                                                      {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + rows
                                                                                       + "</sheetData></worksheet>"}}));
    auto w = NewWindow();
    ShowAndSettle(*w);
    QString shown;
    // The key click below does not return until the mapping dialog is closed, so only a timer can
    // act on the dialog. It looks every 10 ms and stops itself once the dialog is visible, so that
    // the dialog is accepted once.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, w.get(), [&] {
        auto *dialog = w->findChild<TfmCSVMapping *>();
        if (!dialog || !dialog->isVisible())
            return;
        poll.stop();
        // Row 0 of this table holds the role boxes and row 1 the header, so the first data row is
        // row 2.
        shown = dialog->lvRows->item(2, 0)->text();
        dialog->cbDateOrder->setCurrentIndex(dialog->cbDateOrder->findData(QStringLiteral("d/m/y")));
        dialog->accept();
    });
    poll.start();
    auto *box = Find<QLineEdit>(*w, "edFileName");
    box->setText(book);
    QTest::keyClick(box, Qt::Key_Return);
    // The text stays empty if the dialog never appeared, so this also proves that it was shown.
    QCOMPARE(shown, QStringLiteral("01/02/2024"));
    QCOMPARE(Find<QTableView>(*w, "lvImport")->model()->rowCount(), 2);
    // Read day first, as chosen in the dialog, 01/02/2024 is 1 February.
    QCOMPARE(DateUtil::ToQDate(w->Workflow().Transaction(0)->Date()), QDate(2024, 2, 1));
    QVERIFY(FEnv->MessageTexts().isEmpty());
}

void tst_fmMain::droppedFilesLoadLikeBrowse()
{
    const QString bank = WriteFile(FEnv->Path(QStringLiteral("bank.qif")), kBankQif);
    const QString card = WriteFile(FEnv->Path(QStringLiteral("card.qif")), kCardQif);
    const QString text = WriteFile(FEnv->Path(QStringLiteral("notes.doc")), "hello");
    auto w = NewWindow();
    ShowAndSettle(*w);

    // With nothing but a .doc among the files the window turns the drag down, so no drop could
    // follow.
    QMimeData onlyText;
    onlyText.setUrls({QUrl::fromLocalFile(text)});
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &onlyText, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &refused);
    QVERIFY(!refused.isAccepted());

    QMimeData mime;
    // A file of another kind between two statements does not spoil the drop. It adds no rows, and
    // the two statements keep their order.
    mime.setUrls({QUrl::fromLocalFile(bank), QUrl::fromLocalFile(text), QUrl::fromLocalFile(card)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &drop);
    // Waits for the rows, because the files may be loaded only after the drop event has returned.
    QTRY_COMPARE(Find<QTableView>(*w, "lvImport")->model()->rowCount(), 4);
    QCOMPARE(Column(*w, View::ckAmount).last(), QStringLiteral("-7.00"));
}

// "fenwray --open a.qif b.qif", as a desktop's "Open with" starts it:
// every file loaded, and no file dialog at the first idle moment.
void tst_fmMain::openedFilesLoadTogether()
{
    const QString bank = WriteFile(FEnv->Path(QStringLiteral("bank.qif")), kBankQif);
    const QString card = WriteFile(FEnv->Path(QStringLiteral("card.qif")), kCardQif);
    auto w = NewWindow();
    // Called before the event loop runs, so the files are there when the first idle moment comes
    // and it has no reason to open a dialog.
    w->OpenFiles({bank, card});
    QCoreApplication::processEvents();
    QVERIFY(FOpenRequests.isEmpty());
    QCOMPARE(Find<QTableView>(*w, "lvImport")->model()->rowCount(), 4);
    QCOMPARE(Find<QLineEdit>(*w, "edFileName")->text(), QDir::toNativeSeparators(card));
    QVERIFY(FEnv->MessageTexts().isEmpty());
}

// The second download's copy of a row is marked, unchecked and named in its
// tooltip; the menu checks and unchecks; the status line counts.
void tst_fmMain::duplicatesShowInTheGridAndMenu()
{
    // The two files share the Cafe row exactly. Their Fuel rows have the same amount, but lie two
    // days apart and differ in the payee, which makes them likely twins and not certain ones.
    const QString first = WriteFile(FEnv->Path(QStringLiteral("dec.qif")),
                                    "!Type:Bank\nD12/03/2024\nT-3.20\nPCafe\n^\nD12/04/2024\nT-9.00\nPFuel\n^\n");
    const QString second = WriteFile(FEnv->Path(QStringLiteral("jan.qif")),
                                     "!Type:Bank\nD12/03/2024\nT-3.20\nPCafe\n^\nD12/06/2024\nT-9.00\nPFuel 12\n^\n");
    auto w = NewWindow();
    w->OpenFiles({first, second});
    QCoreApplication::processEvents();
    QAbstractItemModel *model = Find<QTableView>(*w, "lvImport")->model();
    const int dup = model->columnCount() - 1;
    QCOMPARE(model->headerData(dup, Qt::Horizontal).toString(), QStringLiteral("Dup"));
    // Reads two different columns: the check states from the first and the marks from the last.
    auto column = [&](int role) {
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r)
            out << (role == Qt::CheckStateRole ? QString::number(model->index(r, 0).data(role).toInt())
                                                : model->index(r, dup).data(role).toString());
        return out;
    };
    // The first two rows come from dec.qif, the others from jan.qif. Of the certain pair only the
    // later copy has lost its check (0 is unchecked, 2 checked); the likely pair keeps both for
    // the user to decide.
    QCOMPARE(column(Qt::DisplayRole), (QStringList{"=", "?", "=", "?"}));
    QCOMPARE(column(Qt::CheckStateRole), (QStringList{"2", "2", "0", "2"}));
    QCOMPARE(model->index(2, 3).data(Qt::ToolTipRole).toString(), QStringLiteral("also in dec.qif, row 1, 2024-12-03"));
    QVERIFY(model->index(3, 0).data(Qt::BackgroundRole).isValid());
    QVERIFY2(Find<QLabel>(*w, "laStatus")->text().endsWith(QLatin1String("; 1 duplicates unchecked; 1 likely duplicates to check")),
             qPrintable(Find<QLabel>(*w, "laStatus")->text()));

    w->findChild<QAction *>(QStringLiteral("mnCheckAll"))->trigger();
    QCOMPARE(column(Qt::CheckStateRole), (QStringList{"2", "2", "2", "2"}));
    // Only the later copy of the certain pair goes. The earlier copy and the rows marked with a
    // question mark stay checked.
    w->findChild<QAction *>(QStringLiteral("mnUncheckDuplicates"))->trigger();
    QCOMPARE(column(Qt::CheckStateRole), (QStringList{"2", "2", "0", "2"}));
    // Leaving the legacy IDs says what the next conversion may do; taking them says nothing.
    auto *legacy = Find<QCheckBox>(*w, "ckDeterministicReference");
    // The box starts unchecked, so the first click takes the legacy IDs and the second one leaves
    // them.
    legacy->click();
    QVERIFY(FEnv->MessageTexts().isEmpty());
    legacy->click();
    QCOMPARE(FEnv->MessageTexts(), QStringList{TfmMain::Texts().StableIdsNotice});
    // Sorting by the marks brings twins together.
    Find<QTableView>(*w, "lvImport")->horizontalHeader()->sectionClicked(dup);
    QCOMPARE(column(Qt::DisplayRole), (QStringList{"=", "=", "?", "?"}));
}

// The expected order is given as payee names whatever column is clicked, because the names tell
// the four rows apart.
void tst_fmMain::headerClicksCycleTheSort_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("ascending"); // names, ascending
    QTest::addColumn<Qt::SortOrder>("afterTwo");
    // Numbers compare as numbers, not as their texts.
    QTest::newRow("Amount") << int(View::ckAmount)
                            << QStringList({"Amazon Mktplace", "shell oil", "SHELL OIL", "ACME Payroll"})
                            << Qt::DescendingOrder;
    // Texts compare without regard to case: the two Shell rows are equal
    // and keep their order.
    QTest::newRow("Name") << int(View::ckName)
                          << QStringList({"ACME Payroll", "Amazon Mktplace", "shell oil", "SHELL OIL"})
                          << Qt::DescendingOrder;
    // By date the rows are 2023-01-15, 2023-03-05, 2024-02-29 and 2024-04-01, which as texts in
    // the grid's form would sort differently.
    QTest::newRow("Date") << int(View::ckDate)
                          << QStringList({"Amazon Mktplace", "shell oil", "ACME Payroll", "SHELL OIL"})
                          << Qt::DescendingOrder;
}

void tst_fmMain::headerClicksCycleTheSort()
{
    QFETCH(int, kind);
    QFETCH(QStringList, ascending);
    QFETCH(Qt::SortOrder, afterTwo);
    // The account block between the two parts starts a second account, so one file gives the three
    // bank rows and the card row.
    const QString file = WriteFile(FEnv->Path(QStringLiteral("both.qif")),
                                   kBankQif + "!Account\nNVisa\nTCCard\n^\n" + kCardQif.mid(0));
    auto w = NewWindow();
    ShowAndSettle(*w);
    TypePathAndEnter(*w, file);
    QCOMPARE(Column(*w, View::ckName).size(), 4);
    QHeaderView *header = Find<QTableView>(*w, "lvImport")->horizontalHeader();
    // The first column shows ascending before any click, rows in file order.
    QCOMPARE(header->sortIndicatorSection(), 0);

    // Select the second row; the selection follows its transaction.
    auto *grid = Find<QTableView>(*w, "lvImport");
    grid->selectRow(1);
    // The selected row is remembered by its payee, since its row number changes with the sort.
    const QString selectedName = Cell(*w, 1, View::ckName);

    ClickHeader(*w, kind);
    QCOMPARE(Column(*w, View::ckName), ascending);
    QCOMPARE(header->sortIndicatorSection(), View::ColumnOfKind(kind));
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    const QModelIndexList selected = grid->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(Cell(*w, selected.first().row(), View::ckName), selectedName);

    ClickHeader(*w, kind);
    QCOMPARE(header->sortIndicatorOrder(), afterTwo);
    QStringList reversed = Column(*w, View::ckName);
    QCOMPARE(reversed.size(), ascending.size());
    // Equal rows keep their order, so compare with equal rows as one.
    QCOMPARE(reversed.first().toLower(), ascending.last().toLower());
    QCOMPARE(reversed.last().toLower(), ascending.first().toLower());

    // The third click returns to ascending: the cycle has two states and none without sorting.
    ClickHeader(*w, kind);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(Column(*w, View::ckName).first().toLower(), ascending.first().toLower());
}

void tst_fmMain::changeSignAndDoubleClick()
{
    QString file;
    auto w = WindowWithBankFile(QStringLiteral("bank.qif"), &file);
    // Unchecked rows change too.
    auto *grid = Find<QTableView>(*w, "lvImport");
    grid->model()->setData(grid->model()->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);

    auto *change = Find<QPushButton>(*w, "btChangeAmountSign");
    QTest::mouseClick(change, Qt::LeftButton);
    QCOMPARE(Column(*w, View::ckAmount), QStringList({"12.50", "-100.00", "1,234.50"}));
    // The withdrawal column follows the new sign. Only the 100.00 row is negative now, and it is
    // shown there without its minus.
    QCOMPARE(Column(*w, View::ckWithdrawal), QStringList({"", "100.00", ""}));
    QCOMPARE(Cell(*w, 2, View::ckSplit1), QStringLiteral("1,000.00"));
    QTest::mouseClick(change, Qt::LeftButton);
    QCOMPARE(Column(*w, View::ckAmount), QStringList({"-12.50", "100.00", "-1,234.50"}));
    QCOMPARE(Cell(*w, 2, View::ckSplit1), QStringLiteral("-1,000.00"));

    // A double-click reverses one row's amount and leaves its split parts.
    const QRect cell = grid->visualRect(grid->model()->index(2, View::ColumnOfKind(View::ckName)));
    // A plain click comes before the double-click, as it does under a real mouse. The amount
    // changes once and not twice.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QCOMPARE(Column(*w, View::ckAmount), QStringList({"-12.50", "100.00", "1,234.50"}));
    QCOMPARE(Cell(*w, 2, View::ckSplit1), QStringLiteral("-1,000.00"));
}

void tst_fmMain::selectAllAndSpaceSetTheChecks()
{
    QString file;
    auto w = WindowWithBankFile(QStringLiteral("bank.qif"), &file);
    auto *grid = Find<QTableView>(*w, "lvImport");
    QAbstractItemModel *model = grid->model();
    // One character per row in the order shown, x for checked and - for unchecked, so a whole grid
    // compares as one short text.
    auto checks = [&] {
        QString s;
        for (int r = 0; r < model->rowCount(); ++r)
            s += model->index(r, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked ? u'x' : u'-';
        return s;
    };

    auto *all = Find<QCheckBox>(*w, "ckSelectAll");
    QTest::mouseClick(all, Qt::LeftButton);
    QCOMPARE(checks(), QStringLiteral("---"));
    QCOMPARE(w->Workflow().CheckedCount(), 0);
    QTest::keyClick(w.get(), Qt::Key_A, Qt::AltModifier); // "Select &All"
    // The key reaches the check box through its mnemonic, and the grid may follow a little later,
    // hence the wait.
    QTRY_COMPARE(checks(), QStringLiteral("xxx"));

    grid->setFocus();
    // The current cell is not in the check box column, so the space bar has to act on the row and
    // not on the cell.
    grid->setCurrentIndex(model->index(1, 3));
    QTest::keyClick(grid, Qt::Key_Space);
    QCOMPARE(checks(), QStringLiteral("x-x"));
    // With several rows selected, they all take the current row's new state.
    grid->selectionModel()->select(QItemSelection(model->index(0, 0), model->index(2, 0)),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Selecting rows through the selection model leaves row 1 the current one. It goes from
    // unchecked to checked, and the two others, checked already, take that state instead of being
    // toggled.
    QTest::keyClick(grid, Qt::Key_Space);
    QCOMPARE(checks(), QStringLiteral("xxx"));
    // Clicking a check box.
    const QRect first = grid->visualRect(model->index(0, 0));
    // The style is asked where in the cell it draws the check box, so the click hits it under any
    // style. The feature flag tells the style that this cell has one.
    QStyleOptionViewItem option;
    option.initFrom(grid);
    option.rect = first;
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = grid->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, grid);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    QCOMPARE(checks(), QStringLiteral("-xx"));
}

void tst_fmMain::yearBoxGivesTheYearToDatesWithoutOne()
{
    // Two dates lack a year and the third has one of its own. 29 February fits the default year
    // 2024 but not the 2021 typed later.
    const QString file = WriteFile(FEnv->Path(QStringLiteral("years.qif")),
                                   "!Type:Bank\nD3/5\nT-1.00\nPA\n^\nD2/29\nT-2.00\nPB\n^\n"
                                   "D2024-Jan-15\nT-3.00\nPC\n^\n");
    auto w = NewWindow();
    ShowAndSettle(*w);
    TypePathAndEnter(*w, file);
    auto *grid = Find<QTableView>(*w, "lvImport");
    grid->model()->setData(grid->model()->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
    auto *all = Find<QCheckBox>(*w, "ckSelectAll");
    QTest::mouseClick(all, Qt::LeftButton); // off: every row unchecked
    QTest::mouseClick(all, Qt::LeftButton); // on: every row checked
    // Unchecked by hand after both clicks on Select All, so the change of year meets a mixed state
    // that it has to keep.
    grid->model()->setData(grid->model()->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);

    auto *year = Find<QSpinBox>(*w, "edYear");
    year->setFocus();
    year->selectAll();
    // The shorter texts 2, 20 and 202 lie below the box's minimum of 1900, so its value changes
    // with the last digit only.
    QTest::keyClicks(year, QStringLiteral("2021"));
    QCOMPARE(year->value(), 2021);
    // 29 February has no place in 2021: it becomes 28 February. The date
    // written with a year keeps it.
    QCOMPARE(Column(*w, View::ckDate), QStringList({"2021-Mar-05", "2021-Feb-28", "2024-Jan-15"}));
    QCOMPARE(w->Workflow().CheckedCount(), 2);
    QVERIFY(!w->Workflow().IsRowChecked(0));
    QCOMPARE(grid->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QVERIFY(all->isChecked());
    QCOMPARE(w->Workflow().DateSettings().DefaultYear, 2021);

    // The wheel leaves the year alone.
    QWheelEvent wheel(QPointF(5, 5), year->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(year, &wheel);
    QCOMPARE(year->value(), 2021);
}

void tst_fmMain::payeeMappingAppliesOnLeavingTheTable()
{
    QString file;
    auto w = WindowWithBankFile(QStringLiteral("bank.qif"), &file);

    Find<QTabWidget>(*w, "pcMain")->setCurrentIndex(2);
    auto *table = Find<TPayeeMappingEditor>(*w, "PayeeMapping");
    table->setFocus();
    // No editor is open yet: the first character typed into the current cell opens it.
    table->setCurrentCell(0, 0);
    Type(QStringLiteral("*amazon*"));
    Press(Qt::Key_Return);
    // The editor closes once the event loop runs.
    QCoreApplication::processEvents();
    // The arrows move between cells; Tab would leave the table.
    Press(Qt::Key_Right);
    Type(QStringLiteral("Amazon"));
    Press(Qt::Key_Return);
    QCoreApplication::processEvents();
    // Nothing changes while the focus is in the table.
    QCOMPARE(Cell(*w, 2, View::ckName), QStringLiteral("Amazon Mktplace"));
    QCOMPARE(table->rowCount(), 2); // a fresh row for the next entry

    // The table is on another page than the grid. Taking the focus out of the table is what
    // applies the mapping.
    Find<QTabWidget>(*w, "pcMain")->setCurrentIndex(0);
    Find<QTableView>(*w, "lvImport")->setFocus();
    // The pattern is in lower case and the payee has a capital, so letter case does not matter.
    // The whole name is replaced, and a payee that does not match keeps its own.
    QCOMPARE(Cell(*w, 2, View::ckName), QStringLiteral("Amazon"));
    QCOMPARE(Cell(*w, 0, View::ckName), QStringLiteral("shell oil"));
    // A row of the table is kept as one string, the pattern and the new name joined by an equals
    // sign.
    QCOMPARE(w->Workflow().Settings().PayeeMapping, QStringList({"*amazon*=Amazon"}));
}

void tst_fmMain::convertWritesTheCheckedRows_data()
{
    QTest::addColumn<QString>("fileBox");     // statement name, or empty for the hint
    QTest::addColumn<QString>("chosen");      // what the dialog answers
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<bool>("openAfter");

    QTest::newRow("statement name") << "statement.qif" << "statement.qfx" << "statement.qfx" << "statement.qfx"
                                    << "Western" << false;
    // The name proposed comes from the file box; the name written is the chosen one with its
    // extension changed to qfx.
    QTest::newRow("other extension forced") << "statement.qif" << "report.txt" << "statement.qfx"
                                            << "report.qfx" << "Unicode" << true;
    // With only the hint in the box there is no statement name to build on, so a neutral file1.qfx
    // is proposed.
    QTest::newRow("hint in the box") << "" << "file1.qfx" << "file1.qfx" << "file1.qfx" << "Western" << true;
}

void tst_fmMain::convertWritesTheCheckedRows()
{
    QFETCH(QString, fileBox);
    QFETCH(QString, chosen);
    QFETCH(QString, proposed);
    QFETCH(QString, written);
    QFETCH(QString, encoding);
    QFETCH(bool, openAfter);

    QString source;
    auto w = WindowWithBankFile(QStringLiteral("statement.qif"), &source);
    auto *grid = Find<QTableView>(*w, "lvImport");
    // Takes the 100.00 row out of the conversion; its amount is looked for in the file further
    // down and must be missing.
    grid->model()->setData(grid->model()->index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
    if (fileBox.isEmpty()) {
        auto *box = Find<QLineEdit>(*w, "edFileName");
        box->clear();
        grid->setFocus(); // leaving the empty box shows the hint
        QCOMPARE(box->text(), TfmMain::Texts().FileBoxHint);
    }
    Find<QComboBox>(*w, "cbOFXEncoding")->setCurrentText(encoding);
    Find<QCheckBox>(*w, "ckOpenAfterSave")->setChecked(openAfter);
    Find<QComboBox>(*w, "edOFXAccountNumber")->setCurrentText(QStringLiteral("87654321"));
    auto *balance = Find<QDoubleSpinBox>(*w, "edOFXBalance");
    balance->setFocus();
    balance->selectAll();
    QTest::keyClicks(balance, QStringLiteral("1234.5"));

    FSaveAnswer = FEnv->Path(chosen);
    QTest::mouseClick(Find<QPushButton>(*w, "btSave"), Qt::LeftButton);
    QCOMPARE(FSaveRequests.size(), 1);
    QCOMPARE(FSaveRequests.first().FileName, proposed);
    QCOMPARE(FSaveRequests.first().Title, QStringLiteral("Save data to..."));
    QCOMPARE(FSaveRequests.first().DefaultSuffix, QStringLiteral("qfx"));
    if (!fileBox.isEmpty())
        QCOMPARE(FSaveRequests.first().InitialDir, FolderPartOf(source));

    const QString path = FEnv->Path(written);
    const QByteArray bytes = ReadBytes(path);
    QVERIFY(!bytes.isEmpty());
    // The UTF-8 byte order mark belongs at the start of a Unicode file and must not appear in a
    // Western one.
    QCOMPARE(bytes.startsWith("\xEF\xBB\xBF"), encoding == QLatin1String("Unicode"));
    // The unchecked row stays out; the split row goes out as its two parts.
    QCOMPARE(bytes.count("<STMTTRN>"), 3);
    // The line end is part of the search, so the amount has to be the whole value and not the
    // start of a longer one.
    QVERIFY(bytes.contains("<TRNAMT>-12.50\r\n"));
    QVERIFY(!bytes.contains("<TRNAMT>100.00"));
    QVERIFY(bytes.contains("<ACCTID>87654321\r\n"));
    QVERIFY(bytes.contains("<BALAMT>1234.50"));
    // What is opened is the file written, not the name chosen: report.qfx where the dialog
    // answered report.txt.
    QCOMPARE(FEnv->Opened(), openAfter ? QStringList({path}) : QStringList());
    QVERIFY(FEnv->MessageTexts().isEmpty());
    // The separator is the user's again.
    QCOMPARE(LocaleFacts().DecimalSeparator, QLatin1Char('.'));
}

void tst_fmMain::convertAsksNothingWithoutCheckedRows()
{
    const QString source = WriteFile(FEnv->Path(QStringLiteral("statement.qif")), kBankQif);
    auto w = NewWindow();
    ShowAndSettle(*w);
    // Two cases must not open the dialog: no rows at all, as here, and rows of which none is
    // checked, as after the click on Select All below.
    Find<QPushButton>(*w, "btSave")->click(); // nothing loaded
    TypePathAndEnter(*w, source);
    QTest::mouseClick(Find<QCheckBox>(*w, "ckSelectAll"), Qt::LeftButton);
    Find<QPushButton>(*w, "btSave")->click();
    QVERIFY(FSaveRequests.isEmpty());
    QVERIFY(FEnv->MessageTexts().isEmpty());
    // Cancel in the dialog writes nothing.
    QTest::mouseClick(Find<QCheckBox>(*w, "ckSelectAll"), Qt::LeftButton);
    // FSaveAnswer is still empty, which stands for Cancel: the dialog opens once and no file
    // appears.
    Find<QPushButton>(*w, "btSave")->click();
    QCOMPARE(FSaveRequests.size(), 1);
    QVERIFY(QDir(FEnv->Path()).entryList({QStringLiteral("*.qfx")}).isEmpty());
}

void tst_fmMain::convertAsksBeforeLosingCharacters_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QByteArray>("written"); // empty: nothing written
    QTest::newRow("Convert as Unicode") << int(mbYes) << QByteArray("<NAME>\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0");
    // The name has six letters of two bytes each in UTF-8. Western holds none of them, so each
    // letter becomes one question mark.
    QTest::newRow("Convert anyway") << int(mbNo) << QByteArray("<NAME>??????");
    QTest::newRow("Cancel") << int(mbCancel) << QByteArray();
}

void tst_fmMain::convertAsksBeforeLosingCharacters()
{
    QFETCH(int, answer);
    QFETCH(QByteArray, written);
    const QString path = WriteFile(FEnv->Path(QStringLiteral("moscow.qif")),
                                   "!Type:Bank\nD01/15/2024\nT-1.00\nP\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0\n^\n"
                                   "D01/16/2024\nT-2.00\nPCafe\n^\n");
    auto w = NewWindow();
    ShowAndSettle(*w);
    TypePathAndEnter(*w, path);
    QStringList asked;
    // The captions of the buttons are changed only while the question is up, so they have to be
    // read inside a handler and not after the click.
    const TScopedMessageBoxHandler handler([&](const QString &text, int buttons, TMsgIcon, const QString &) {
        asked << text << ButtonLabel(mbYes) << ButtonLabel(mbNo) << QString::number(buttons);
        return answer;
    });
    FSaveAnswer = FEnv->Path(QStringLiteral("out.qfx"));
    Find<QPushButton>(*w, "btSave")->click();
    // The count is 1 because the payee of the second row fits into Western and raises no doubt.
    QCOMPARE(asked, (QStringList{"1 payees and memos contain characters that Western cannot hold: convert as Unicode?",
                                 "Convert as Unicode", "Convert anyway", QString::number(mbYesNoCancel)}));
    QVERIFY(ButtonLabel(mbYes).isEmpty()); // only for that box
    const QByteArray bytes = ReadBytes(FSaveAnswer);
    if (written.isEmpty()) {
        QVERIFY(!QFileInfo::exists(FSaveAnswer));
        return;
    }
    QVERIFY2(bytes.contains("\r\n" + written + "\r\n"), bytes.constData());
    // Agreeing to Unicode also switches the box in the output panel, so the user sees what was
    // used. Converting anyway leaves the choice as it was.
    QCOMPARE(Find<QComboBox>(*w, "cbOFXEncoding")->currentText(),
             answer == mbYes ? QStringLiteral("Unicode") : QStringLiteral("Western"));
}

// Saving over a statement that is loaded would lose it.
void tst_fmMain::convertRefusesALoadedStatement()
{
    const QString path = WriteFile(FEnv->Path(QStringLiteral("card.qfx")),
                                   "<OFX><CCSTMTRS><BANKTRANLIST><STMTTRN><DTPOSTED>20240105<TRNAMT>-5<NAME>Shop"
                                   "</STMTTRN></BANKTRANLIST></CCSTMTRS></OFX>\n");
    const QByteArray before = ReadBytes(path);
    auto w = NewWindow();
    ShowAndSettle(*w);
    TypePathAndEnter(*w, path);
    QCOMPARE(w->Workflow().RowCount(), 1);
    // The dialog answers with the very file that was loaded, which the window has to notice on its
    // own.
    FSaveAnswer = path;
    Find<QPushButton>(*w, "btSave")->click();
    QCOMPARE(FEnv->MessageTexts(),
             QStringList{QDir::toNativeSeparators(path) + QStringLiteral(" is one of the statements loaded; choose another name")});
    // The message alone would not show whether the file had already been opened for writing and
    // emptied, so its bytes are compared too.
    QCOMPARE(ReadBytes(path), before);
}

// A file cut short keeps what it held and says so; a row whose date or
// amount cannot be read is shown unchecked, marked, with why.
void tst_fmMain::loadingTellsOfCutFilesAndUnreadableRows()
{
    const QString path = WriteFile(FEnv->Path(QStringLiteral("cut.qif")),
                                   "!Type:Bank\nD01/15/2024\nT-1.00\nPA\n^\nD13/45/2024\nT-2.00\nPB\n^\nD01/17/2024\nPC");
    auto w = NewWindow();
    ShowAndSettle(*w);
    TypePathAndEnter(*w, path);
    QCOMPARE(FEnv->MessageTexts(), QStringList{"cut.qif is cut short: 2 transactions were read, up to line 11"});
    QCOMPARE(Find<QLabel>(*w, "laStatus")->text(),
             QStringLiteral("Loaded 2 transactions from cut.qif; 1 rows whose date or amount cannot be read are left unchecked"));
    QAbstractItemModel *model = Find<QTableView>(*w, "lvImport")->model();
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(model->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(model->index(1, 3).data(Qt::ToolTipRole).toString(), QStringLiteral("unreadable date \"13/45/2024\""));
    QVERIFY(!model->index(1, 0).data(Qt::DecorationRole).isNull());
    // A row without fault carries neither the mark nor a tooltip, so the two stand for a problem
    // whenever they show.
    QVERIFY(model->index(0, 0).data(Qt::DecorationRole).isNull());
    QVERIFY(model->index(0, 0).data(Qt::ToolTipRole).isNull());
}

void tst_fmMain::convertReportsUnwritableFile()
{
    // Swaps the two separators of the US settings, so that amounts are shown as -1.234,50 while
    // the file has to be written with a dot.
    TLocaleFacts comma = TLocaleFacts::EnglishUS();
    comma.DecimalSeparator = QLatin1Char(',');
    comma.ThousandSeparator = QLatin1Char('.');
    TScopedLocaleFacts facts(comma);
    QString source;
    auto w = WindowWithBankFile(QStringLiteral("statement.qif"), &source);
    Find<QCheckBox>(*w, "ckOpenAfterSave")->setChecked(true);
    // The folder does not exist, so the file cannot be created and the save fails after the dialog
    // was answered.
    FSaveAnswer = FEnv->Path(QStringLiteral("no-such-folder/out.qfx"));
    Find<QPushButton>(*w, "btSave")->click();
    // The fixed text, then the cause.
    QCOMPARE(FEnv->MessageTexts().size(), 1);
    QVERIFY2(FEnv->MessageTexts().first().startsWith("Cannot save to this file\n\nNo such file or directory")
                 && FEnv->MessageTexts().first().contains("no-such-folder"),
             qPrintable(FEnv->MessageTexts().first()));
    // The box to open the file after saving is ticked, but there is no file to open after a
    // failure.
    QVERIFY(FEnv->Opened().isEmpty());
    // The user's comma has to be in place after a failed conversion as well as after the
    // successful one below.
    QCOMPARE(LocaleFacts().DecimalSeparator, QLatin1Char(','));

    // With a comma locale the file still has dots.
    FSaveAnswer = FEnv->Path(QStringLiteral("out.qfx"));
    Find<QPushButton>(*w, "btSave")->click();
    QVERIFY(ReadBytes(FSaveAnswer).contains("<TRNAMT>-1000.00"));
    QCOMPARE(LocaleFacts().DecimalSeparator, QLatin1Char(','));
    QCOMPARE(Cell(*w, 2, View::ckAmount), QStringLiteral("-1.234,50"));
    // The status counts the three rows converted, not the four entries that the split row's two
    // parts make in the file.
    QCOMPARE(Find<QLabel>(*w, "laStatus")->text(), QStringLiteral("Saved 3 transactions to out.qfx"));

    // The failed save's folder was not remembered; the written file's is.
    QCOMPARE(FSaveRequests.at(1).InitialDir, FolderPartOf(source));
    Find<QPushButton>(*w, "btSave")->click();
    QCOMPARE(FSaveRequests.at(2).InitialDir, FEnv->Path());
}

void tst_fmMain::keyboardShortcutsOpenAndConvert()
{
    const QString source = WriteFile(FEnv->Path(QStringLiteral("statement.qif")), kBankQif);
    auto w = NewWindow();
    ShowAndSettle(*w);
    FOpenRequests.clear();
    FOpenAnswer = {source};
    // The keys are sent to the window and not to a control, since the shortcuts hold for the whole
    // window.
    QTest::keyClick(w.get(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(FOpenRequests.size(), 1);
    QCOMPARE(Find<QTableView>(*w, "lvImport")->model()->rowCount(), 3);
    FSaveAnswer = FEnv->Path(QStringLiteral("keys.qfx"));
    QTest::keyClick(w.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(FSaveRequests.size(), 1);
    QVERIFY(QFileInfo::exists(FSaveAnswer));
}

void tst_fmMain::intuBidHistoryKeepsTenMostRecent()
{
    auto w = NewWindow();
    ShowAndSettle(*w);
    auto *bid = Find<QComboBox>(*w, "edINTUBID");
    auto *other = Find<QComboBox>(*w, "edOFXAccountNumber");
    for (int i = 1; i <= 11; ++i) {
        bid->setFocus();
        bid->lineEdit()->selectAll();
        // Typed over the selected old value, with blanks around it that must not reach the
        // history. The value enters the history when the focus moves on to the other box.
        QTest::keyClicks(bid, QStringLiteral(" B%1 ").arg(i));
        other->setFocus();
    }
    // Eleven values go into ten places. The newest stands first, so B1 has dropped out and B2 is
    // the last.
    QCOMPARE(bid->count(), 10);
    QCOMPARE(bid->itemText(0), QStringLiteral("B11"));
    QCOMPARE(bid->itemText(9), QStringLiteral("B2"));
    QCOMPARE(bid->currentText(), QStringLiteral("B11"));

    // Each of the two country buttons sets the bid and the currency together.
    QTest::mouseClick(Find<QPushButton>(*w, "btSetCanadaINTUBID"), Qt::LeftButton);
    QCOMPARE(bid->currentText(), QStringLiteral("2"));
    QCOMPARE(Find<QComboBox>(*w, "edOFXCurrency")->currentIndex(), 4); // the first CAD
    QTest::mouseClick(Find<QPushButton>(*w, "btSetUSINTUBID"), Qt::LeftButton);
    QCOMPARE(bid->currentText(), QStringLiteral("3000"));
    QCOMPARE(Find<QComboBox>(*w, "edOFXCurrency")->currentIndex(), 0);
    QVERIFY(Find<QPushButton>(*w, "btLookUpINTUBID")->isHidden()); // no look-up installed
}

void tst_fmMain::lookUpButtonTakesTheChosenBid()
{
    QString answer = QStringLiteral("6789");
    // Set before the window is made, as the button stays hidden without a look-up. The lambda
    // holds the answer by reference, so clearing it later changes what the next click gets.
    TfmMain::SetIntuBidLookup([&](QWidget *) { return answer; });
    auto w = NewWindow();
    auto *lookUp = Find<QPushButton>(*w, "btLookUpINTUBID");
    QVERIFY(!lookUp->isHidden());
    lookUp->click();
    QCOMPARE(Find<QComboBox>(*w, "edINTUBID")->currentText(), QStringLiteral("6789"));
    answer.clear(); // cancelled: the box keeps its value
    lookUp->click();
    QCOMPARE(Find<QComboBox>(*w, "edINTUBID")->currentText(), QStringLiteral("6789"));
}

// A first window changes its controls, saves, closes and is destroyed; a second one on the same
// storage has to come up with the same values. Size and position are compared too, so they are
// read back after the resize and not assumed.
void tst_fmMain::settingsRoundTrip()
{
    const QString loaded = WriteFile(FEnv->Path(QStringLiteral("bank.qif")), kBankQif);
    QSize size;
    QPoint position;
    {
        auto w = NewWindow();
        ShowAndSettle(*w);
        TypePathAndEnter(*w, loaded);
        Find<QComboBox>(*w, "cbTarget")->setCurrentIndex(2);
        auto *bid = Find<QComboBox>(*w, "edINTUBID");
        bid->setFocus();
        bid->lineEdit()->selectAll();
        QTest::keyClicks(bid, QStringLiteral("12345"));
        Find<QComboBox>(*w, "cbOFXAccountType")->setCurrentText(QStringLiteral("CREDIT CARD"));
        Find<QComboBox>(*w, "edOFXAccountNumber")->setCurrentText(QStringLiteral("555-1"));
        Find<QComboBox>(*w, "edOFXCurrency")->setCurrentIndex(Find<QComboBox>(*w, "edOFXCurrency")->findText("EUR"));
        Find<QComboBox>(*w, "edOFXBankID")->setCurrentText(QStringLiteral("012345678"));
        Find<QComboBox>(*w, "cbBranchID")->setCurrentText(QStringLiteral("77"));
        Find<QComboBox>(*w, "cbOFXEncoding")->setCurrentText(QStringLiteral("Hebrew"));
        Find<QCheckBox>(*w, "ckPayeeMemoDuplicate")->setChecked(false);
        Find<QCheckBox>(*w, "ckDeterministicReference")->setChecked(true);
        Find<QCheckBox>(*w, "ckStandardInvestments")->setChecked(true);
        Find<QCheckBox>(*w, "ckOpenAfterSave")->setChecked(true);
        Find<QComboBox>(*w, "cbInputDateFormat")->setCurrentText(QStringLiteral("Y/M/D"));
        auto *mapping = Find<QTableWidget>(*w, "PayeeMapping");
        mapping->item(0, 0)->setText(QStringLiteral("ACME*"));
        mapping->item(0, 1)->setText(QStringLiteral("Acme"));
        // Within the offscreen screen (800x600), which stored values are held to.
        w->resize(700, 500);
        w->move(40, 30);
        size = w->size();
        position = w->pos();
        FSaveAnswer = FEnv->Path(QStringLiteral("saved.qfx"));
        QTest::mouseClick(Find<QPushButton>(*w, "btSave"), Qt::LeftButton);
        // The block ends after this and destroys the window, so the second one can get its values
        // from the storage only.
        QVERIFY(w->close());
    }
    QCOMPARE(AppStorage().ReadString(QStringLiteral("loadpath")), QDir::toNativeSeparators(loaded));
    // Only the value typed was stored. The 3000 shown at the start was replaced before the focus
    // left the box.
    QCOMPARE(AppStorage().ReadStringList(QStringLiteral("INTUBIDList")), QStringList({"12345"}));

    // Drops the requests of the first window, so that the count further down belongs to the
    // second.
    FOpenRequests.clear();
    auto w = NewWindow();
    QCOMPARE(Find<QComboBox>(*w, "cbTarget")->currentIndex(), 2);
    QCOMPARE(Find<QComboBox>(*w, "edINTUBID")->currentText(), QStringLiteral("12345"));
    QCOMPARE(Find<QComboBox>(*w, "edINTUBID")->count(), 0); // the history is not read back
    QCOMPARE(Find<QComboBox>(*w, "cbOFXAccountType")->currentText(), QStringLiteral("CREDIT CARD"));
    QCOMPARE(Find<QComboBox>(*w, "edOFXAccountNumber")->currentText(), QStringLiteral("555-1"));
    QCOMPARE(Find<QComboBox>(*w, "edOFXCurrency")->currentText(), QStringLiteral("EUR"));
    QCOMPARE(Find<QComboBox>(*w, "edOFXBankID")->currentText(), QStringLiteral("012345678"));
    QCOMPARE(Find<QComboBox>(*w, "cbBranchID")->currentText(), QStringLiteral("77"));
    QCOMPARE(Find<QComboBox>(*w, "cbOFXEncoding")->currentText(), QStringLiteral("Hebrew"));
    QVERIFY(!Find<QCheckBox>(*w, "ckPayeeMemoDuplicate")->isChecked());
    QVERIFY(Find<QCheckBox>(*w, "ckDeterministicReference")->isChecked());
    QVERIFY(Find<QCheckBox>(*w, "ckStandardInvestments")->isChecked());
    QVERIFY(Find<QCheckBox>(*w, "ckOpenAfterSave")->isChecked());
    QCOMPARE(Find<QComboBox>(*w, "cbInputDateFormat")->currentText(), QStringLiteral("Y/M/D"));
    QCOMPARE(w->Workflow().Settings().PayeeMapping, QStringList({"ACME*=Acme"}));
    QCOMPARE(Find<QTableWidget>(*w, "PayeeMapping")->item(0, 1)->text(), QStringLiteral("Acme"));
    QCOMPARE(w->size(), size);
    QCOMPARE(w->pos(), position);
    // The box shows the hint; the dialogs start where the files were.
    QCOMPARE(Find<QLineEdit>(*w, "edFileName")->text(), TfmMain::Texts().FileBoxHint);
    // This window was given no file either, so its first idle moment opens the dialog again, now
    // in the folder of the file loaded before.
    QCoreApplication::processEvents();
    QCOMPARE(FOpenRequests.size(), 1);
    QCOMPARE(FOpenRequests.first().InitialDir, QFileInfo(loaded).absolutePath());

    // Closing with the hint in the box stores the hint, which the next start ignores.
    QVERIFY(w->close());
    QCOMPARE(AppStorage().ReadString(QStringLiteral("loadpath")), TfmMain::Texts().FileBoxHint);
}

void tst_fmMain::storedValueMatchingNoItemSelectsFirst_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("expected");
    QTest::newRow("target") << "qfxversion" << "Quicken 1999" << "cbTarget" << TOutputSettings::Targets().value(0);
    QTest::newRow("encoding") << "encoding" << "Klingon" << "cbOFXEncoding" << "Western";
    QTest::newRow("dates") << "inputdateformat" << "D.M.Y" << "cbInputDateFormat" << "M/D/Y";
    QTest::newRow("currency") << "DefaultCurrency" << "XYZ" << "edOFXCurrency" << "USD";
    // The counterpart to the rows above: gbp matches an entry apart from its letter case and is
    // taken, not replaced by the first one.
    QTest::newRow("currency any case") << "DefaultCurrency" << "gbp" << "edOFXCurrency" << "GBP";
}

void tst_fmMain::storedValueMatchingNoItemSelectsFirst()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, control);
    QFETCH(QString, expected);
    // The storage is opened here because the value has to be in place before the window reads it
    // while being built.
    InitStorages(QStringLiteral("Fenwray"));
    AppStorage().WriteString(key, stored);
    auto w = NewWindow();
    auto *box = w->findChild<QComboBox *>(control);
    QVERIFY(box);
    QCOMPARE(box->currentText(), expected);
}

// Two rows follow the country alone, Canada and any other. The third has stored values that differ
// from the rule for Canada and must win over it.
void tst_fmMain::countryRuleAndStoredOverride_data()
{
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("storedCurrency");
    QTest::addColumn<QString>("storedBid");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("bid");
    QTest::newRow("Canada") << "ca" << "" << "" << "CAD" << "2";
    QTest::newRow("elsewhere") << "de" << "" << "" << "USD" << "3000";
    QTest::newRow("stored wins") << "ca" << "EUR" << "777" << "EUR" << "777";
}

void tst_fmMain::countryRuleAndStoredOverride()
{
    QFETCH(QString, country);
    QFETCH(QString, storedCurrency);
    QFETCH(QString, storedBid);
    QFETCH(QString, currency);
    QFETCH(QString, bid);
    TLocaleFacts facts = TLocaleFacts::EnglishUS();
    facts.CountryCode = country;
    // Has to be in force before the window is made, and keeps the country set until the test ends.
    TScopedLocaleFacts scoped(facts);
    InitStorages(QStringLiteral("Fenwray"));
    // An empty column means that the entry is not there at all. Writing an empty text instead
    // would be another case.
    if (!storedCurrency.isEmpty())
        AppStorage().WriteString(QStringLiteral("DefaultCurrency"), storedCurrency);
    if (!storedBid.isEmpty())
        AppStorage().WriteString(QStringLiteral("INTUBID"), storedBid);
    auto w = NewWindow();
    QCOMPARE(Find<QComboBox>(*w, "edOFXCurrency")->currentText(), currency);
    QCOMPARE(Find<QComboBox>(*w, "edINTUBID")->currentText(), bid);
}

// The part after a slash picks an inner widget of the control, since that is where the mouse is
// and the event arrives. An empty name in the second column stands for the general hint.
void tst_fmMain::tooltipsFillTheHelpPanel_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("hintOf");
    QTest::newRow("currency box") << "edOFXCurrency" << "edOFXCurrency";
    QTest::newRow("label of the account type") << "laOFXAccountType" << "cbOFXAccountType";
    QTest::newRow("inside an editable box") << "edINTUBID/line edit" << "edINTUBID";
    QTest::newRow("grid viewport") << "lvImport/viewport" << "lvImport";
    QTest::newRow("no keyword") << "btReadFile" << "";
}

void tst_fmMain::tooltipsFillTheHelpPanel()
{
    QFETCH(QString, control);
    QFETCH(QString, hintOf);
    auto w = NewWindow();
    auto *help = Find<QLabel>(*w, "laHelpHint");
    // The start-up fills the panel with the general hint.
    QCOMPARE(help->text(), THintHelper::GetHint(QString()).Hint);

    const QString name = control.section(QLatin1Char('/'), 0, 0);
    QWidget *target = w->findChild<QWidget *>(name);
    QVERIFY(target);
    if (control.endsWith(QLatin1String("line edit")))
        target = static_cast<QComboBox *>(target)->lineEdit();
    else if (control.endsWith(QLatin1String("viewport")))
        target = static_cast<QAbstractScrollArea *>(target)->viewport();

    // The panel starts with the general hint, which is also what the row without keyword expects.
    // Another text is put in first, so that row fails if the event changes nothing.
    help->setText(QStringLiteral("before"));
    QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), target->mapToGlobal(QPoint(2, 2)));
    QVERIFY(QApplication::sendEvent(target, &event)); // consumed: no tooltip
    QCOMPARE(help->text(), THintHelper::GetHint(hintOf).Hint);
    QVERIFY(!Find<QPushButton>(*w, "btHint")->isVisible());
}

void tst_fmMain::outputWarningsShowBesideTheirBoxes()
{
    auto w = NewWindow();
    // The window has to be shown, because isVisible() is false for each child of a hidden window
    // and the checks below would mean nothing.
    ShowAndSettle(*w);
    auto *bankWarning = Find<QLabel>(*w, "laOFXBankIDWarning");
    auto *bidWarning = Find<QLabel>(*w, "laINTUBIDWarning");
    QVERIFY(!bankWarning->isVisible());
    QVERIFY(!bidWarning->isVisible());

    auto *bank = Find<QComboBox>(*w, "edOFXBankID");
    bank->setFocus();
    // Nine digits, but not a routing number: weighted 3, 7, 1 they give 36 + 105 + 18 = 159, no
    // multiple of 10. The 122000661 used below gives 21 + 56 + 3 = 80.
    QTest::keyClicks(bank, QStringLiteral("123456789"));
    QVERIFY(bankWarning->isVisible());
    QCOMPARE(bankWarning->text(), TOutputChecks::Texts().BankIDChecksum);
    QVERIFY(!bankWarning->accessibleName().isEmpty());
    // A valid routing number clears it.
    bank->setEditText(QStringLiteral("122000661"));
    QVERIFY(!bankWarning->isVisible());

    // The letter is what raises the warning, as the bid may hold digits only.
    Find<QComboBox>(*w, "edINTUBID")->setEditText(QStringLiteral("3a"));
    QVERIFY(bidWarning->isVisible());
    QCOMPARE(bidWarning->text(), TOutputChecks::Texts().IntuBidDigits);
}

void tst_fmMain::previewFollowsSettingsAndCheckedRows()
{
    QString path;
    auto w = WindowWithBankFile(QStringLiteral("bank.qif"), &path);
    auto *tabs = Find<QTabWidget>(*w, "pcMain");
    auto *preview = Find<QPlainTextEdit>(*w, "mePreview");
    auto *rest = Find<QLabel>(*w, "laPreviewRest");
    QVERIFY(preview);
    tabs->setCurrentWidget(Find<QWidget>(*w, "tsPreview"));
    // The preview may be filled some time after the change that calls for it, so the checks that
    // follow a change wait for the text.
    QTRY_VERIFY(preview->toPlainText().contains(QStringLiteral("<TRNAMT>-12.50")));
    // The text box ends its lines with a line feed alone, where the file written has a carriage
    // return as well.
    QVERIFY(preview->toPlainText().startsWith(QStringLiteral("OFXHEADER:100\n")));
    QVERIFY(preview->toPlainText().endsWith(QStringLiteral("</OFX>")));

    Find<QComboBox>(*w, "edINTUBID")->setEditText(QStringLiteral("4321"));
    QTRY_VERIFY(preview->toPlainText().contains(QStringLiteral("\n<INTU.BID>4321\n")));

    // Unchecking every row leaves Convert nothing to write.
    Find<QCheckBox>(*w, "ckSelectAll")->click();
    QTRY_VERIFY(preview->toPlainText().isEmpty());
    // An empty preview could be taken for a failure, so the label below has to say why there is
    // nothing.
    QCOMPARE(rest->text(), TfmPreview::Texts().NothingChecked);
    Find<QCheckBox>(*w, "ckSelectAll")->click();
    QTRY_VERIFY(preview->toPlainText().contains(QStringLiteral("<TRNAMT>-12.50")));
}

// The members defined after this point belong to the same class and are run like the others, in
// the order in which the class declares them.
QTEST_MAIN(tst_fmMain)
void tst_fmMain::columnsHoldTheirLongestText()
{
    // The widest texts sit in the last rows of a long file, where a fit on
    // the first rows would cut them; "W" is wider than "i" in any font.
    QByteArray qif = "!Type:Bank\n";
    for (int i = 0; i < 1500; ++i)
        qif += "D03/05/2023\nT-1.00\nPiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii\nMshort\nN" + QByteArray::number(i) + "\n^\n";
    qif += "D12/28/2023\nT-14,589,001.25\nPWWWWWWWWWWWWWWWWWWW\nMa memo that is longer than all others\n"
           "SFood and Dining:Restaurants\n$-14,589,000.00\nS\n$-1.25\n^\n";
    const QString path = WriteFile(FEnv->Path(QStringLiteral("long.qif")), qif);
    auto w = NewWindow();
    ShowAndSettle(*w);
    TypePathAndEnter(*w, path);
    auto *grid = Find<QTableView>(*w, "lvImport");
    QAbstractItemModel *model = grid->model();
    QCOMPARE(model->rowCount(), 1501);
    // Sorted, the longest row number lands anywhere.
    ClickHeader(*w, View::ckAmount);
    const QFontMetrics metrics(grid->font());
    // Goes through each column with the texts of all rows, so the memo, split and number columns
    // are held to the same rule as the payee.
    for (int c = 0; c < model->columnCount(); ++c) {
        int widest = 0;
        for (int r = 0; r < model->rowCount(); ++r)
            widest = std::max(widest, metrics.horizontalAdvance(model->index(r, c).data().toString()));
        // The width has to exceed the text and not just equal it, as a cell needs some margin
        // around its text.
        QVERIFY2(grid->columnWidth(c) > widest, qPrintable(model->headerData(c, Qt::Horizontal).toString()));
    }
}

void tst_fmMain::tabWalksThePanelsInOrder()
{
    QString path;
    auto w = WindowWithBankFile(QStringLiteral("bank.qif"), &path);
    QWidget *box = Find<QWidget>(*w, "edFileName");
    box->setFocus();
    // Names of the controls Tab reaches from the file box up to Convert.
    QStringList walked;
    // The limit of 40 steps ends the walk if the focus never reaches Convert; the comparison below
    // then fails instead of the loop running on.
    for (int i = 0; i < 40 && QApplication::focusWidget() != Find<QWidget>(*w, "btSave"); ++i) {
        QWidget *f = QApplication::focusWidget();
        // The focus can sit on an unnamed widget inside a control, so the nearest parent with a
        // name stands for it.
        while (f && f->objectName().isEmpty())
            f = f->parentWidget();
        walked << (f ? f->objectName() : QString());
        Press(Qt::Key_Tab);
    }
    walked << QApplication::focusWidget()->objectName();
    const QStringList expected = {"edFileName", "btReadFile", "cbInputDateFormat", "edYear", "btChangeAmountSign",
                                  "ckSelectAll", "lvImport", "cbTarget", "edINTUBID", "btSetUSINTUBID",
                                  "btSetCanadaINTUBID", "cbOFXAccountType", "edOFXAccountNumber", "edOFXCurrency",
                                  "edOFXBalance", "edOFXBankID", "cbBranchID", "lvAccounts", "btSameForAll", "cbOFXEncoding",
                                  "ckPayeeMemoDuplicate", "ckDeterministicReference", "ckStandardInvestments",
                                  "ckOpenAfterSave", "btSave"};
    // Joined into one text each, so a failure prints the whole order walked and not only the first
    // difference.
    QCOMPARE(walked.join(' '), expected.join(' '));
    // Back again: Shift+Tab from the output panel lands on the grid, and
    // from the grid on the left panel, whatever cell is current.
    Find<QWidget>(*w, "cbTarget")->setFocus();
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("lvImport"));
    // Moves away from the first cell, because inside a table the back tab could be taken as a step
    // to the cell before.
    Press(Qt::Key_Right);
    Press(Qt::Key_Down);
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("ckSelectAll"));
}

void tst_fmMain::returnPressesTheFocusedButton()
{
    QString path;
    auto w = WindowWithBankFile(QStringLiteral("bank.qif"), &path);
    Find<QWidget>(*w, "btChangeAmountSign")->setFocus();
    Press(Qt::Key_Return);
    QCOMPARE(Column(*w, View::ckAmount), QStringList({"12.50", "-100.00", "1,234.50"}));
    // Enter on the keypad is another key than Return and has to press the button as well. The
    // second change brings the old amounts back.
    Press(Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(Column(*w, View::ckAmount), QStringList({"-12.50", "100.00", "-1,234.50"}));
    FSaveAnswer = FEnv->Path(QStringLiteral("out.qfx"));
    Find<QWidget>(*w, "btSave")->setFocus();
    Press(Qt::Key_Return);
    QCOMPARE(FSaveRequests.size(), 1);
    QVERIFY(QFileInfo::exists(FSaveAnswer));
}

void tst_fmMain::controlsAreNamedAfterTheirLabels()
{
    auto w = NewWindow();
    ShowAndSettle(*w);
    // What a screen reader hears for each control: its label's text.
    auto heard = [](QWidget *control) {
        // A control without an accessible interface gives an empty name, which then fails the
        // comparison instead of crashing.
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(control);
        return a ? a->text(QAccessible::Name) : QString();
    };
    int labelled = 0;
    for (QLabel *label : w->findChildren<QLabel *>()) {
        // A label without a buddy names no control and has nothing to compare.
        if (!label->buddy())
            continue;
        ++labelled;
        // The ampersand marks the shortcut letter and is not part of the name a screen reader
        // speaks.
        QCOMPARE(heard(label->buddy()), QString(label->text()).remove(QLatin1Char('&')));
    }
    // Guards the loop above: if labels lost their buddies, it would skip them and pass without
    // having compared anything.
    QCOMPARE(labelled, 12);
    QCOMPARE(heard(Find<QWidget>(*w, "lvImport")), QStringLiteral("Transactions"));
    QCOMPARE(heard(Find<QWidget>(*w, "edFileName")), TfmMain::Texts().FileBoxHint);
    QCOMPARE(heard(Find<QWidget>(*w, "btReadFile")), QStringLiteral("Browse"));
    QCOMPARE(heard(Find<QWidget>(*w, "ckSelectAll")), QStringLiteral("Select All"));
    // Menus carry mnemonics.
    for (QAction *menu : w->menuBar()->actions())
        QVERIFY2(menu->text().contains(QLatin1Char('&')), qPrintable(menu->text()));
    // Here the entries of the first menu are checked one by one; separators have no text to carry
    // a mark.
    for (QAction *item : w->menuBar()->actions().first()->menu()->actions())
        QVERIFY2(item->isSeparator() || item->text().contains(QLatin1Char('&')), qPrintable(item->text()));
}

void tst_fmMain::wheelScrollsOneRowPerStep()
{
    QByteArray qif = "!Type:Bank\n";
    for (int i = 0; i < 200; ++i)
        qif += "D03/05/2023\nT-1.00\nPPayee " + QByteArray::number(i) + "\n^\n";
    const QString path = WriteFile(FEnv->Path(QStringLiteral("long.qif")), qif);
    auto w = NewWindow();
    ShowAndSettle(*w);
    TypePathAndEnter(*w, path);
    auto *grid = Find<QTableView>(*w, "lvImport");
    const QPoint at = grid->viewport()->rect().center();
    // Sends one wheel event to the grid. 120 is one full step of a usual wheel, and a negative
    // value scrolls down.
    auto turn = [&](int delta) {
        QWheelEvent wheel(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &wheel);
    };
    // The range of the scroll bar is set once the rows are laid out. Before that a turn of the
    // wheel would have nowhere to go.
    QTRY_VERIFY(grid->verticalScrollBar()->maximum() > 0);
    turn(-120);
    // rowAt(0) is the row at the upper edge of the view, so 1 means that one row has gone out of
    // sight.
    QCOMPARE(grid->rowAt(0), 1);
    turn(-120);
    turn(-60); // half a step waits for its other half
    QCOMPARE(grid->rowAt(0), 2);
    turn(-60);
    QCOMPARE(grid->rowAt(0), 3);
    // Two steps back in a single event: from row 3 to row 1.
    turn(240);
    QCOMPARE(grid->rowAt(0), 1);
}

void tst_fmMain::windowFitsSmallScreens()
{
    auto w = NewWindow();
    ShowAndSettle(*w);
    // The default size leaves room on a 1024x768 screen; the window can
    // shrink into an 800x600 one, title bar and task bar included.
    QVERIFY(w->width() <= 980 && w->height() <= 680);
    // The layout's own minimum and one set on the window can differ, so the larger value is taken
    // for width and height each.
    const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
    QVERIFY2(least.width() <= 780 && least.height() <= 520, qPrintable(QStringLiteral("%1x%2").arg(least.width()).arg(least.height())));
    // The grid gets most of the width and keeps the width the window gains.
    auto *grid = Find<QWidget>(*w, "pcMain");
    auto *output = Find<QWidget>(*w, "sbOutput");

    QVERIFY(grid->width() > output->width());
    // Remembered before the window grows by 200 pixels; all of that has to go to the grid.
    const int outputWidth = output->width();
    w->resize(w->width() + 200, w->height());
    QCoreApplication::processEvents();
    QCOMPARE(output->width(), outputWidth);
    // Dragging the splitter to the edge leaves the output panel usable.
    auto *split = Find<QSplitter>(*w, "spMain");
    // Asks for a width of 0, which the splitter must not grant: the panel stops at its minimum,
    // itself no less than 200 pixels.
    split->setSizes({split->width(), 0});
    QVERIFY(output->width() >= output->minimumWidth());
    QVERIFY(output->minimumWidth() >= 200);
}

void tst_fmMain::storedGeometryIsClampedToTheScreen_data()
{
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<bool>("placed");
    QTest::addColumn<QRect>("shown");
    const QRect screen(0, 0, 1024, 768);
    QTest::newRow("fits") << QRect(50, 40, 900, 600) << true << QRect(50, 40, 900, 600);
    // The room on this screen is taken as 1016x736, 8 pixels less in width and 32 less in height
    // for the frame around the window.
    QTest::newRow("larger than the screen") << QRect(0, 0, 1400, 900) << true << QRect(0, 0, 1016, 736);
    // The size fits and is kept, only the position moves: 1016 - 900 = 116 and 736 - 600 = 136 are
    // the last places where the window is wholly visible.
    QTest::newRow("hanging off right and bottom") << QRect(600, 500, 900, 600) << true << QRect(116, 136, 900, 600);
    QTest::newRow("left of the screen") << QRect(-3000, 20, 900, 600) << true << QRect(0, 20, 900, 600);
    // Centred within the room left by the frame: (1016 - 900) / 2 = 58 and (736 - 600) / 2 = 68.
    QTest::newRow("no stored position: centred") << QRect(0, 0, 900, 600) << false << QRect(58, 68, 900, 600);
    // The size is raised to the least one given, 640x480, and the position stays since the larger
    // window still fits there.
    QTest::newRow("below the least size") << QRect(10, 10, 100, 100) << true << QRect(10, 10, 640, 480);
    Q_UNUSED(screen);
}

void tst_fmMain::storedGeometryIsClampedToTheScreen()
{
    QFETCH(QRect, stored);
    QFETCH(bool, placed);
    QFETCH(QRect, shown);
    // A plain calculation without a window or a real screen. The last argument asks for centring
    // and is the reverse of the placed column.
    QCOMPARE(TfmMain::ClampToScreen(stored, QRect(0, 0, 1024, 768), QSize(640, 480), !placed), shown);
}

void tst_fmMain::cancelKeepsTheRowsShownBefore_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel button") << false;
    QTest::newRow("Esc") << true;
}

void tst_fmMain::cancelKeepsTheRowsShownBefore()
{
    QFETCH(bool, escape);
    QString bank;
    auto w = WindowWithBankFile(QStringLiteral("bank.qif"), &bank);
    auto *grid = Find<QTableView>(*w, "lvImport");
    // A sort and an unchecked row are set up first, because Cancel has to keep the order and the
    // marks as well as the transactions.
    ClickHeader(*w, View::ckAmount);
    grid->model()->setData(grid->model()->index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
    const QStringList amounts = Column(*w, View::ckAmount);

    QByteArray qif = "!Type:Bank\n";
    for (int i = 0; i < 3000; ++i)
        qif += "D03/05/2023\nT-1.00\nPPayee\n^\n";
    const QString big = WriteFile(FEnv->Path(QStringLiteral("big.qif")), qif);
    // Pressed while the file is read: the window is locked but for Cancel.
    bool lockedWhileLoading = false;
    // The timer fires once the load lets events through, so this runs in the middle of the key
    // click below. It has to be set up beforehand, as that click returns only when the load has
    // ended.
    QTimer::singleShot(0, w.get(), [&] {
        lockedWhileLoading = !Find<QWidget>(*w, "lvImport")->isEnabled() && !Find<QWidget>(*w, "btSave")->isEnabled()
                             && Find<QWidget>(*w, "btCancelLoad")->isVisible()
                             && Find<QLabel>(*w, "laStatus")->text().startsWith(QLatin1String("Loading big.qif"));
        if (escape)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            Find<QPushButton>(*w, "btCancelLoad")->click();
    });
    auto *box = Find<QLineEdit>(*w, "edFileName");
    box->setText(big);
    QTest::keyClick(box, Qt::Key_Return);

    // Fired after the load, the timer would have found the grid enabled again, so this also proves
    // that the cancel came while the file was being read.
    QVERIFY(lockedWhileLoading);
    QCOMPARE(Column(*w, View::ckAmount), amounts);
    QCOMPARE(grid->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(w->Workflow().TransactionCount(), 3);
    // The name typed stays for another try.
    QCOMPARE(box->text(), big);
    // The raw view still shows the bank file, line for line, and nothing of the one given up.
    QCOMPARE(Find<TRawView>(*w, "meFileSource")->Lines().size(), kBankQif.count('\n'));
    QCOMPARE(Find<QLabel>(*w, "laStatus")->text(), TfmMain::Texts().LoadCancelled);
    QVERIFY(grid->isEnabled());
    QVERIFY(!Find<QWidget>(*w, "btCancelLoad")->isVisible());
    // The file loads when let be.
    QTest::keyClick(box, Qt::Key_Return);
    // The path is still in the box, so Enter is enough for another try, and the 3000 new rows
    // replace the three old ones.
    QCOMPARE(w->Workflow().TransactionCount(), 3000);
    QCOMPARE(Find<QLabel>(*w, "laStatus")->text(),
             QStringLiteral("Loaded 3,000 transactions from big.qif; big.qif: no date decides between D/M/Y and M/D/Y; "
                            "read as M/D/Y"));
}

void tst_fmMain::statusTellsTheOutcome()
{
    const QString bank = WriteFile(FEnv->Path(QStringLiteral("bank.qif")), kBankQif);
    const QString card = WriteFile(FEnv->Path(QStringLiteral("card.qif")), kCardQif);
    const QString notes = WriteFile(FEnv->Path(QStringLiteral("notes.qif")), "just some notes\n");
    auto w = NewWindow();
    ShowAndSettle(*w);
    auto *status = Find<QLabel>(*w, "laStatus");
    FOpenAnswer = {bank, card};
    Find<QPushButton>(*w, "btReadFile")->click();
    // The card's one date reads either way; the bank file's decide.
    QCOMPARE(status->text(), QStringLiteral("Loaded 4 transactions from 2 files; card.qif: no date decides between "
                                            "D/M/Y and M/D/Y; read as M/D/Y"));
    FOpenAnswer = {notes};
    Find<QPushButton>(*w, "btReadFile")->click();
    // The name promises QIF but the content does not hold it. The load replaces the four rows
    // shown before, so the grid ends up empty.
    QCOMPARE(status->text(), QStringLiteral("notes.qif is not a QIF file"));
    QCOMPARE(Find<QTableView>(*w, "lvImport")->model()->rowCount(), 0);
    // One transaction is not "1 transactions".
    const QString one = WriteFile(FEnv->Path(QStringLiteral("one.qif")),
                                  "!Type:Bank\nD01/20/2024\nT-5.00\nPShop\n^\n");
    FOpenAnswer = {one};
    Find<QPushButton>(*w, "btReadFile")->click();
    // The 20 in 01/20/2024 cannot be a month, so the status has no remark about the date order
    // here.
    QCOMPARE(status->text(), QStringLiteral("Loaded 1 transaction from one.qif"));
    FSaveAnswer = FEnv->Path(QStringLiteral("one.qfx"));
    Find<QPushButton>(*w, "btSave")->click();
    QCOMPARE(status->text(), QStringLiteral("Saved 1 transaction to one.qfx"));
}

void tst_fmMain::saveNeverProposesAnInputFile()
{
    // The arguments are the folder to save in, the file named in the box and the files loaded.
    // Only the extension changes here, as bank.qfx is not among the files loaded.
    QCOMPARE(TfmMain::ProposedOutputName(FEnv->Path(), FEnv->Path("bank.qif"), {FEnv->Path("bank.qif")}),
             QStringLiteral("bank.qfx"));
    // The name would be that of the input, so a number is added before the extension. It counts on
    // while the result is still an input, which is how a-2.qfx comes about below.
    QCOMPARE(TfmMain::ProposedOutputName(FEnv->Path(), FEnv->Path("bank.qfx"), {FEnv->Path("bank.qfx")}),
             QStringLiteral("bank-1.qfx"));
    // Two inputs in the way, in any letter case.
    QCOMPARE(TfmMain::ProposedOutputName(FEnv->Path(), FEnv->Path("a.qbo"),
                                         {FEnv->Path("A.QFX"), FEnv->Path("a-1.qfx")}),
             QStringLiteral("a-2.qfx"));
    // Another folder's file of that name is no input.
    QCOMPARE(TfmMain::ProposedOutputName(FEnv->Path("out"), FEnv->Path("bank.qfx"), {FEnv->Path("bank.qfx")}),
             QStringLiteral("bank.qfx"));
}

void tst_fmMain::replacingAFileIsAskedAboutTheNameWritten_data()
{
    QTest::addColumn<QString>("answer");   // the name the dialog returns
    QTest::addColumn<int>("reply");        // the answer to the question
    QTest::addColumn<bool>("replaced");
    // The name out1.txt does not exist, but the extension is changed to qfx and out1.qfx does, so
    // the question has to come all the same.
    QTest::newRow("other extension, yes") << "out1.txt" << int(mbYes) << true;
    QTest::newRow("other extension, no") << "out1.txt" << int(mbNo) << false;
    QTest::newRow("same name, no") << "out1.qfx" << int(mbNo) << false;
}

void tst_fmMain::replacingAFileIsAskedAboutTheNameWritten()
{
    QFETCH(QString, answer);
    QFETCH(int, reply);
    QFETCH(bool, replaced);
    // No conversion would write this content, so comparing with it later tells whether the file
    // was replaced.
    const QString existing = WriteFile(FEnv->Path(QStringLiteral("out1.qfx")), "old");
    QString bank;
    auto w = WindowWithBankFile(QStringLiteral("bank.qif"), &bank);
    // "No" brings the dialog back, where the user cancels.
    FSaveQueue = {FEnv->Path(answer), QString()};
    FEnv->AnswerMessages(reply);
    Find<QPushButton>(*w, "btSave")->click();
    // The dialog is told not to ask by itself, because it knows only the name chosen and not the
    // one written. The window asks instead, and just once.
    QVERIFY(!FSaveRequests.first().ConfirmOverwrite);
    QCOMPARE(FEnv->MessageTexts().size(), 1);
    QVERIFY(FEnv->MessageTexts().first().contains(QDir::toNativeSeparators(existing)));
    QCOMPARE(ReadBytes(existing) != "old", replaced);
    QCOMPARE(FSaveRequests.size(), replaced ? 1 : 2);
    if (!replaced) {
        // The second opening proposes the name that would have been written, out1.qfx, even where
        // out1.txt had been chosen.
        QCOMPARE(FSaveRequests.last().FileName, QStringLiteral("out1.qfx"));
        QCOMPARE(Find<QLabel>(*w, "laStatus")->text(), QStringLiteral("Nothing was saved"));
    }
}

#include "tst_fmMain.moc"
