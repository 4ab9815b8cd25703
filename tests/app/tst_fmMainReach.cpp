// The main window as the keyboard, a screen reader and the status line
// meet it: the grid's context menu, keys that leave tables and reach the
// pages, combo boxes that tell their value, hints for the focused control,
// a status line that tells the rows as they are in the window's language,
// columns fitted up to a cap, and the start-up and dialog details that
// came with them.

#include "app/ConversionWorkflow.h"
#include "app/HintHelper.h"
#include "app/ParsedTransactionView.h"
#include "support/fmFileDialogs.h"
#include "app/fmMain.h"
#include "app/fmTransactionGrid.h"
#include "i18n/OstrelTranslator.h"
#include "support/Dialogs.h"
#include "support/MyApp.h"
#include "support/Storage.h"
#include "support/fmAbout.h"
#include "support/platform/KnownFolders.h"
#include "update/fmSelfUpdate.h"

#include "TestEnvironment.h"
#include "update/TestServer.h"

#include <QtTest>
#include <QtWidgets>

#include <memory>
#include <optional>

namespace {

using View = TParsedTransactionView;

// Three bank transactions, their dates plainly month first; the split
// amounts order differently as text
// (-104.24 < -507.59 < -6.19) and as numbers.
const QByteArray kSplitsQif = "!Type:Bank\n"
                              "D01/15/2024\nT-110.00\nPFirst\nSFood\n$-104.24\nSHome\n$-5.76\n^\n"
                              "D01/16/2024\nT-510.00\nPSecond\nSFood\n$-507.59\nSHome\n$-2.41\n^\n"
                              "D01/17/2024\nT-10.00\nPThird\nSFood\n$-6.19\nSHome\n$-3.81\n^\n";

// The one memo is long enough to hit the column cap, so loading this file shows whether a wide
// text is held back.
const QByteArray kLongMemoQif = "!Type:Bank\n"
                                "D01/05/2024\nT-1.00\nPShop\nMThis memo runs on and on well past what any column "
                                "should take of a small screen, as some banks write them\n^\n";

// Same transaction as the long-memo file but with a memo of five letters, so any difference in the
// Memo column's width comes from the text alone.
const QByteArray kShortQif = "!Type:Bank\nD01/05/2024\nT-1.00\nPShop\nMShort\n^\n";

// Returns the path back when all the bytes were accepted and an empty string otherwise, so a
// caller can write the file and test the result in one step. An existing file is truncated first.
QString WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() ? path : QString();
}

// Looks a control up by its object name at any depth below the window. The result is null when no
// child has both that name and the type W, and most callers here use it unchecked, so renaming a
// control means updating the string here too.
template <typename W>
W *Find(QWidget &window, const char *name)
{
    return window.findChild<W *>(QLatin1String(name));
}

// Sends the key to whatever holds the focus now, as a real keyboard would. focusWidget() is null
// while no window of the application is active, so a test must have its window active before it
// calls this.
void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

QString NamedFocus()
{
    QWidget *f = QApplication::focusWidget();
    while (f && (f->objectName().isEmpty() || f->objectName().startsWith(QLatin1String("qt_spinbox"))))
        f = f->parentWidget();
    return f ? f->objectName() : QString();
}

} // namespace

// QtTest runs each private slot as a test, feeds it the rows of the slot of the same name ending
// in _data, and calls init() and cleanup() around every row. The helpers are plain private methods
// so that they are not run as tests. File dialogs never open: the handlers set in init() record
// each request and answer from the fields below.
class tst_fmMainReach : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void gridMenuActsOnTheRow_data();
    void gridMenuActsOnTheRow();
    void keysLeaveTablesAndReachThePages();
    void focusShowsTheHintAndDescribesTheControl();
    void comboBoxesTellTheirValue();
    void statusTellsTheCurrentState_data();
    void statusTellsTheCurrentState();
    void columnsFitUpToACapAfreshPerLoad();
    void amountColumnsSortAsNumbers_data();
    void amountColumnsSortAsNumbers();
    void sortArrowGoesWhenSignsChange();
    void firstOpenFolderIsOneThatExists_data();
    void firstOpenFolderIsOneThatExists();
    void maximizedWindowComesBackMaximized();
    void dialogFiltersNameTheirPatternsOnce_data();
    void dialogFiltersNameTheirPatternsOnce();
    void aboutBoxStartsOnOk();
    void updateCheckShowsItWaitsAndAnswersInTheLanguage();

private:
    // Gives null when the window does not become active, because QVERIFY returns without a value
    // and so cannot stand in a function that returns one. Callers check the pointer with QVERIFY
    // themselves.
    std::unique_ptr<TfmMain> LoadedWindow(const QByteArray &qif, const QString &name = QStringLiteral("bank.qif"));
    void Load(TfmMain &w, const QByteArray &qif, const QString &name);
    QTableView *Grid(TfmMain &w) { return Find<QTableView>(w, "lvImport"); }
    // The row counts as the grid shows it now, so after a sort row 0 is the top row and not the
    // first transaction of the file. The kind is turned into a column number, which keeps the
    // tests free of fixed column positions.
    QString Cell(TfmMain &w, int row, int kind)
    {
        return Grid(w)->model()->index(row, View::ColumnOfKind(kind)).data().toString();
    }
    QString Status(TfmMain &w) { return Find<QLabel>(w, "laStatus")->text(); }

    // Optional so that init() can build a new environment for each data row and cleanup() can end
    // it at a set moment.
    std::optional<TTestEnvironment> FEnv;
    // What the open dialog hands back. It stays empty in the tests here, so a dialog that comes up
    // chooses no file.
    QStringList FOpenAnswer;
    QList<TFileDialogRequest> FOpenRequests;
    // Answers for successive save dialogs, taken from the front. An exhausted queue answers with
    // an empty path.
    QStringList FSaveQueue;
    QList<TFileDialogRequest> FSaveRequests;
};

void tst_fmMainReach::init()
{
    // Comes before the handlers and the test body, since both the files written by Load() and the
    // folders the tests remove lie under this environment's paths.
    FEnv.emplace();
    FOpenAnswer.clear();
    FOpenRequests.clear();
    FSaveQueue.clear();
    FSaveRequests.clear();
    // The handlers capture this and read the fields at the time of the call, so a test may set its
    // answers at any point before the dialog is asked for.
    TFileDialogs::SetOpenHandler([this](QWidget *, const TFileDialogRequest &r) {
        FOpenRequests << r;
        return FOpenAnswer;
    });
    TFileDialogs::SetSaveHandler([this](QWidget *, const TFileDialogRequest &r) {
        FSaveRequests << r;
        return FSaveQueue.isEmpty() ? QString() : FSaveQueue.takeFirst();
    });
}

void tst_fmMainReach::cleanup()
{
    // QtTest calls this after the test body has returned, also when a check failed. The windows
    // are locals of the tests, so they are destroyed before the environment goes.
    FEnv.reset();
}

// Writes the bytes into the environment's folder and opens them through the window's own
// OpenFiles(). It can be called again on the same window to replace the texts shown, as the column
// test does.
void tst_fmMainReach::Load(TfmMain &w, const QByteArray &qif, const QString &name)
{
    const QString path = WriteFile(FEnv->Path(name), qif);
    QVERIFY(!path.isEmpty());
    w.OpenFiles({path});
}

std::unique_ptr<TfmMain> tst_fmMainReach::LoadedWindow(const QByteArray &qif, const QString &name)
{
    auto w = std::make_unique<TfmMain>();
    w->show();
    // Focus and key presses only work in an active window, so being merely visible is not enough
    // here.
    if (!QTest::qWaitForWindowActive(w.get()))
        return nullptr;
    // Lets the window reach its first idle moment, where it asks for a file to open. The request
    // is then dropped, so tests that count open dialogs start from zero.
    QCoreApplication::processEvents();
    FOpenRequests.clear(); // the first idle moment's dialog
    Load(*w, qif, name);
    return w;
}

void tst_fmMainReach::gridMenuActsOnTheRow_data()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<int>("action"); // place in the menu, separators left out
    // Three ways to open the menu times four actions give twelve rows, each on a freshly loaded
    // window.
    for (const char *opener : {"Menu key", "Shift+F10", "right click"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, flip sign").arg(opener))) << opener << 0;
        QTest::newRow(qPrintable(QStringLiteral("%1, uncheck").arg(opener))) << opener << 1;
        QTest::newRow(qPrintable(QStringLiteral("%1, sort ascending").arg(opener))) << opener << 2;
        QTest::newRow(qPrintable(QStringLiteral("%1, sort descending").arg(opener))) << opener << 3;
    }
}

void tst_fmMainReach::gridMenuActsOnTheRow()
{
    QFETCH(QString, opener);
    QFETCH(int, action);
    auto w = LoadedWindow(kSplitsQif);
    QVERIFY(w);
    QTableView *grid = Grid(*w);
    grid->setFocus();
    // The second row, in the Amount column.
    const QModelIndex cell = grid->model()->index(1, View::ColumnOfKind(View::ckAmount));
    // The current cell carries both facts the menu needs: its row for flipping and unchecking, its
    // column for sorting.
    grid->selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (opener == QLatin1String("Menu key")) {
        Press(Qt::Key_Menu);
    } else if (opener == QLatin1String("Shift+F10")) {
        Press(Qt::Key_F10, Qt::ShiftModifier);
    } else {
        // Takes away the selection while the current index stays, so the right click has to work
        // on a row that is not selected.
        grid->clearSelection();
        // visualRect() is in viewport coordinates, which is why the event goes to the viewport and
        // not to the grid itself.
        QContextMenuEvent click(QContextMenuEvent::Mouse, grid->visualRect(cell).center());
        QApplication::sendEvent(grid->viewport(), &click);
    }
    // The test carries on with the menu open, so the menu has to be shown without blocking; with a
    // nested event loop the key press above would not return.
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QList<QAction *> actions;
    // Separators are left out so that the positions 0 to 3 in the test data match the actions
    // whatever the grouping.
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            actions << a;
    QCOMPARE(actions.size(), 4);
    // trigger() runs the action but leaves the popup open, hence the explicit close().
    actions.at(action)->trigger();
    menu->close();

    switch (action) {
    // Only the second row may change: -110.00 above it must keep its sign.
    case 0:
        QCOMPARE(Cell(*w, 1, View::ckAmount), QStringLiteral("510.00"));
        QCOMPARE(Cell(*w, 0, View::ckAmount), QStringLiteral("-110.00"));
        break;
    case 1:
        QVERIFY(!w->Workflow().IsRowChecked(1));
        QCOMPARE(w->Workflow().CheckedCount(), 2);
        QCOMPARE(Status(*w), QStringLiteral("2 of 3 rows checked \u00B7 loaded 1 file"));
        break;
    // As numbers, -510.00 is the least of -110.00, -510.00 and -10.00, so ascending puts it on top
    // and descending puts -10.00 there.
    case 2:
        QCOMPARE(Cell(*w, 0, View::ckAmount), QStringLiteral("-510.00"));
        QCOMPARE(grid->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
        break;
    case 3:
        QCOMPARE(Cell(*w, 0, View::ckAmount), QStringLiteral("-10.00"));
        QCOMPARE(grid->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        break;
    }
    // The sort must use the column the menu was opened in, whichever way it was opened.
    if (action >= 2)
        QCOMPARE(grid->horizontalHeader()->sortIndicatorSection(), View::ColumnOfKind(View::ckAmount));
}

void tst_fmMainReach::keysLeaveTablesAndReachThePages()
{
    auto w = LoadedWindow(kSplitsQif);
    QVERIFY(w);
    auto *pages = Find<QTabWidget>(*w, "pcMain");
    // From the grid the page keys turn the pages.
    Grid(*w)->setFocus();
    // Page 0 is showing after a load, so one Ctrl+PageDown must land on page 1 and not scroll the
    // grid.
    Press(Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(pages->currentIndex(), 1);
    pages->setCurrentIndex(2);
    auto *mapping = Find<QTableWidget>(*w, "PayeeMapping");
    mapping->setFocus();
    mapping->setCurrentCell(0, 0);
    // Opening the editor moves the focus to a child of the table. That is the harder case for Tab,
    // since an item view normally uses it there to go on to the next cell.
    mapping->edit(mapping->currentIndex());
    // Tab leaves the mapping table, from a cell being edited too.
    QVERIFY(mapping->isAncestorOf(QApplication::focusWidget())); // the cell's editor
    Press(Qt::Key_Tab);
    // Both halves are needed: isAncestorOf() is false for the table itself, so it alone would
    // accept focus that fell back from the editor to the table.
    QVERIFY(!mapping->isAncestorOf(QApplication::focusWidget()) && QApplication::focusWidget() != mapping);
    mapping->setFocus();
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(!mapping->isAncestorOf(QApplication::focusWidget()) && QApplication::focusWidget() != mapping);
    mapping->setFocus();
    // Ctrl+Tab must turn the page from 2 to 3 and not count as the plain Tab tested above.
    Press(Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(pages->currentIndex(), 3);
    // After Convert the page tabs are the next stop, and the arrows turn them.
    pages->setCurrentIndex(0);
    Find<QWidget>(*w, "btSave")->setFocus();
    Press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), pages->tabBar());
    Press(Qt::Key_Right);
    QCOMPARE(pages->currentIndex(), 1);
}

void tst_fmMainReach::focusShowsTheHintAndDescribesTheControl()
{
    auto w = LoadedWindow(kSplitsQif);
    QVERIFY(w);
    // An empty name yields the general hint. Comparing against it catches a control that has no
    // hint of its own and merely falls back.
    const QString general = THintHelper::GetHint(QString()).Hint;
    for (const char *name : {"cbTarget", "edOFXCurrency", "cbOFXEncoding", "edOFXBankID"}) {
        const QString hint = THintHelper::GetHint(QLatin1String(name)).Hint;
        QVERIFY2(!hint.isEmpty() && hint != general, name);
        // Parks the focus elsewhere first, so each control really gains it and the label cannot
        // still hold the right text from the step before.
        Find<QWidget>(*w, "edFileName")->setFocus();
        QWidget *control = Find<QWidget>(*w, name);
        control->setFocus(Qt::TabFocusReason);
        QCOMPARE(Find<QLabel>(*w, "laHelpHint")->text(), hint);
        const QString description = QAccessible::queryAccessibleInterface(control)->text(QAccessible::Description);
        // Only the start is compared, which leaves room for further text after the hint.
        QVERIFY2(description.startsWith(hint), qPrintable(description));
    }
}

void tst_fmMainReach::comboBoxesTellTheirValue()
{
    auto w = LoadedWindow(kSplitsQif);
    QVERIFY(w);
    int boxes = 0;
    for (QComboBox *box : w->findChildren<QComboBox *>()) {
        // Boxes on tab pages that are not showing are hidden by the tab widget and so are skipped
        // here.
        if (!box->isVisibleTo(w.get()))
            continue;
        ++boxes;
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(box);
        QCOMPARE(a->role(), QAccessible::ComboBox);
        QCOMPARE(a->text(QAccessible::Value), box->currentText());
        // As a stock combo box: the list as a child, its current item selected.
        QAccessibleInterface *list = a->child(0);
        QVERIFY2(list && list->object() == box->view(), qPrintable(box->objectName()));
        QCOMPARE(a->indexOfChild(list), 0);
        // A box with no choice has index -1, and then there is no item whose selection could be
        // compared.
        if (box->currentIndex() >= 0) {
            QAccessibleTableInterface *table = list->tableInterface();
            QVERIFY2(table, qPrintable(box->objectName()));
            const QList<QAccessibleInterface *> selected = table->selectedCells();
            QVERIFY2(selected.size() == 1, qPrintable(box->objectName()));
            QCOMPARE(selected.first()->text(QAccessible::Name), box->itemText(box->currentIndex()));
        }
        // An editable box has its line edit as the second child, after the list at index 0.
        if (box->isEditable())
            QCOMPARE(a->child(1)->object(), box->lineEdit());
    }
    // Keeps the loop from passing without having looked at much: a layout that hides the boxes
    // would otherwise check nothing.
    QVERIFY(boxes >= 8);
    // The value follows a new choice.
    auto *dates = Find<QComboBox>(*w, "cbInputDateFormat");
    // The popup is never opened here, so the list's selection has to follow the box by itself.
    dates->setCurrentIndex(1);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(dates)->child(0);
    QCOMPARE(list->tableInterface()->selectedCells().first()->text(QAccessible::Name), dates->itemText(1));
}

// An empty step means the status is read straight after loading. The counts of 3 also try the
// plural rules: Russian, Polish and Ukrainian use a separate form for 2 to 4, as in "3 операции".
void tst_fmMainReach::statusTellsTheCurrentState_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("status");
    const QString all = QStringLiteral("3 of 3 rows checked \u00B7 loaded 1 file");
    QTest::newRow("after loading") << "en" << "" << "Loaded 3 transactions from bank.qif";
    QTest::newRow("after sorting") << "en" << "sort" << all;
    QTest::newRow("after flipping one sign") << "en" << "double click" << all;
    QTest::newRow("after Change + / -") << "en" << "change signs" << all;
    QTest::newRow("after unchecking a row") << "en" << "space" << "2 of 3 rows checked \u00B7 loaded 1 file";
    QTest::newRow("after unchecking all") << "en" << "select all" << "0 of 3 rows checked \u00B7 loaded 1 file";
    QTest::newRow("Convert with no row checked") << "en" << "convert none" << "No rows are checked: check the rows to convert";
    QTest::newRow("overwrite answered No, then cancelled") << "en" << "overwrite no" << "Nothing was saved";
    // The text here only names the case. The test body replaces it, because the real message holds
    // the full path and that is known only once the environment exists.
    QTest::newRow("mistyped path") << "en" << "mistyped" << "nosuch.qif was not found";
    QTest::newRow("language switched after loading") << "en" << "to Russian" << "Загружено 3 операции из bank.qif";
    QTest::newRow("Russian rows checked") << "ru" << "space" << "Отмечено 2 из 3 строк \u00B7 загружен 1 файл";
    QTest::newRow("Polish counts") << "pl" << "" << "Wczytano 3 transakcje z bank.qif";
    QTest::newRow("Ukrainian counts") << "uk" << "" << "Завантажено 3 операції з bank.qif";
    QTest::newRow("German counts") << "de" << "" << "3 Buchungen aus bank.qif geladen";
}

void tst_fmMainReach::statusTellsTheCurrentState()
{
    QFETCH(QString, language);
    QFETCH(QString, step);
    QFETCH(QString, status);
    // Set before the window is built, so the window starts in that language; the "to Russian" step
    // covers a switch while a message is already showing.
    Translator().SetLanguage(language);
    auto w = LoadedWindow(kSplitsQif);
    QVERIFY(w);
    QTableView *grid = Grid(*w);
    grid->setFocus();
    // Makes the first row current, so Space has a definite row to uncheck.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    if (step == QLatin1String("sort")) {
        qobject_cast<TTransactionGrid *>(grid)->ClickColumn(View::ColumnOfKind(View::ckName));
    } else if (step == QLatin1String("double click")) {
        const QRect cell = grid->visualRect(grid->model()->index(0, View::ColumnOfKind(View::ckName)));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        // Proves that the double click did flip the sign, from -110.00 to 110.00; without this the
        // status could be checked after a click that did nothing.
        QCOMPARE(Cell(*w, 0, View::ckAmount), QStringLiteral("110.00"));
    } else if (step == QLatin1String("change signs")) {
        Find<QPushButton>(*w, "btChangeAmountSign")->click();
    } else if (step == QLatin1String("space")) {
        Press(Qt::Key_Space);
    } else if (step == QLatin1String("select all")) {
        Find<QCheckBox>(*w, "ckSelectAll")->click();
    } else if (step == QLatin1String("convert none")) {
        // All rows are checked after a load, so one click on the box unchecks them all. Convert
        // must then stop before any save dialog is asked for.
        Find<QCheckBox>(*w, "ckSelectAll")->click();
        Find<QPushButton>(*w, "btSave")->click();
        QVERIFY(FSaveRequests.isEmpty());
    } else if (step == QLatin1String("overwrite no")) {
        const QString existing = WriteFile(FEnv->Path(QStringLiteral("out.qfx")), "old");
        // The first answer names a file that exists, No to overwriting it brings the dialog back,
        // and the empty second answer cancels. That makes the two requests counted below.
        FSaveQueue = {existing, QString()};
        FEnv->AnswerMessages(mbNo);
        Find<QPushButton>(*w, "btSave")->click();
        QCOMPARE(FSaveRequests.size(), 2);
    } else if (step == QLatin1String("mistyped")) {
        auto *box = Find<QLineEdit>(*w, "edFileName");
        box->setFocus();
        box->setText(FEnv->Path(QStringLiteral("nosuch.qif")));
        QTest::keyClick(box, Qt::Key_Return);
        // A path that is not found leads to one open dialog. It chooses nothing, and the message
        // must still stand afterwards.
        QCOMPARE(FOpenRequests.size(), 1);
        status = FEnv->Path(QStringLiteral("nosuch.qif")) + QStringLiteral(" was not found");
    } else if (step == QLatin1String("to Russian")) {
        Translator().SetLanguage(QStringLiteral("ru"));
    }
    QCOMPARE(Status(*w), status);
}

void tst_fmMainReach::columnsFitUpToACapAfreshPerLoad()
{
    auto w = LoadedWindow(kLongMemoQif);
    QVERIFY(w);
    auto *grid = qobject_cast<TTransactionGrid *>(Grid(*w));
    const int memo = View::ColumnOfKind(View::ckMemo);
    const int cap = grid->ColumnCap();
    QVERIFY2(grid->columnWidth(memo) <= cap, qPrintable(QString::number(grid->columnWidth(memo))));
    // A lower bound as well as an upper one: the long memo has to fill a good part of the cap, or
    // the check after the short file would prove nothing.
    QVERIFY(grid->columnWidth(memo) > cap / 2);
    // The cut memo shows whole as the cell's tooltip.
    const QModelIndex cell = grid->model()->index(0, memo);
    // The Memo column may lie outside the visible part, where a tooltip event at its centre would
    // miss the viewport.
    grid->scrollTo(cell);
    QHelpEvent tip(QEvent::ToolTip, grid->visualRect(cell).center(), grid->viewport()->mapToGlobal(grid->visualRect(cell).center()));
    QApplication::sendEvent(grid->viewport(), &tip);
    QTRY_COMPARE(QToolTip::text(), cell.data().toString());
    QToolTip::hideText();
    // The next, short file gets columns for its own texts.
    Load(*w, kShortQif, QStringLiteral("short.qif"));
    // Below half the cap, where the long memo was above it, so the width must have been worked out
    // anew and not kept from the first file.
    QVERIFY2(grid->columnWidth(memo) < cap / 2, qPrintable(QString::number(grid->columnWidth(memo))));
}

void tst_fmMainReach::amountColumnsSortAsNumbers_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("ascending");
    // As text these would read -104.24 < -507.59 < -6.19 and -110 < -620 < -630.
    QTest::newRow("split") << int(View::ckSplit1) << QStringList({"-507.59", "-104.24", "-6.19"});
    // The balance adds up in file order: -110, then -110 - 510 = -620, then -620 - 10 = -630. The
    // last transaction therefore comes first in ascending order.
    QTest::newRow("running balance") << int(View::ckBalance) << QStringList({"-630.00", "-620.00", "-110.00"});
}

void tst_fmMainReach::amountColumnsSortAsNumbers()
{
    QFETCH(int, kind);
    QFETCH(QStringList, ascending);
    auto w = LoadedWindow(kSplitsQif);
    QVERIFY(w);
    auto *grid = qobject_cast<TTransactionGrid *>(Grid(*w));
    QStringList order;
    grid->SortColumn(View::ColumnOfKind(kind), true);
    // Reads the cells from the top down after the sort, so the list is the order the user sees.
    for (int r = 0; r < 3; ++r)
        order << Cell(*w, r, kind);
    QCOMPARE(order, ascending);
}

void tst_fmMainReach::sortArrowGoesWhenSignsChange()
{
    auto w = LoadedWindow(kSplitsQif);
    QVERIFY(w);
    auto *grid = qobject_cast<TTransactionGrid *>(Grid(*w));
    QHeaderView *header = grid->horizontalHeader();
    // Ascending puts -510.00 on top. Changing the signs makes the rows read 510.00, 110.00, 10.00,
    // which is no longer ascending, so an arrow left in the header would be wrong.
    grid->SortColumn(View::ColumnOfKind(View::ckAmount), true);
    Find<QPushButton>(*w, "btChangeAmountSign")->click();
    // The rows keep their places, so the header claims no order for them.
    QCOMPARE(header->sortIndicatorSection(), -1);
    QCOMPARE(Cell(*w, 0, View::ckAmount), QStringLiteral("510.00"));
    // A sort by names still holds.
    grid->SortColumn(View::ColumnOfKind(View::ckName), true);
    // A changed amount does not touch the order of the names, so here the arrow has to stay.
    grid->FlipSign(0);
    QCOMPARE(header->sortIndicatorSection(), View::ColumnOfKind(View::ckName));
}

void tst_fmMainReach::firstOpenFolderIsOneThatExists_data()
{
    QTest::addColumn<bool>("downloads");
    QTest::addColumn<bool>("documents");
    QTest::addColumn<QString>("expected"); // "downloads", "documents" or "home"
    QTest::newRow("download folder") << true << true << "downloads";
    QTest::newRow("no download folder") << false << true << "documents";
    QTest::newRow("neither") << false << false << "home";
}

void tst_fmMainReach::firstOpenFolderIsOneThatExists()
{
    QFETCH(bool, downloads);
    QFETCH(bool, documents);
    QFETCH(QString, expected);
    // The folders are removed before the window is built, since it picks its first folder on its
    // own soon after it is shown.
    if (!downloads)
        QVERIFY(QDir(FEnv->Path(QStringLiteral("downloads"))).removeRecursively());
    if (!documents)
        QVERIFY(QDir(FEnv->Path(QStringLiteral("documents"))).removeRecursively());
    // LoadedWindow() is not used because it discards the very request this test looks at, and
    // would load a file as well.
    auto w = std::make_unique<TfmMain>();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QTRY_COMPARE(FOpenRequests.size(), 1);
    const QString dir = FOpenRequests.first().InitialDir;
    if (expected == QLatin1String("home"))
        QCOMPARE(QDir(dir).absolutePath(), QDir(UserProfileFolder().isEmpty() ? QDir::homePath() : UserProfileFolder()).absolutePath());
    else
        QCOMPARE(QDir(dir).absolutePath(), QDir(FEnv->Path(expected)).absolutePath());
    // An empty window says how to begin.
    QCOMPARE(Status(*w), TfmMain::Texts().Welcome);
}

void tst_fmMainReach::maximizedWindowComesBackMaximized()
{
    {
        auto w = std::make_unique<TfmMain>();
        w->showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // Closing is what has to store the state. The block then destroys this window before the
        // next one reads the setting.
        w->close();
    }
    QVERIFY(AppStorage().ReadBoolean(QStringLiteral("Maximized")));
    auto again = std::make_unique<TfmMain>();
    // Plain show(), so a maximized state can come only from the stored setting.
    again->show();
    QVERIFY(QTest::qWaitForWindowExposed(again.get()));
    QVERIFY(again->windowState() & Qt::WindowMaximized);
}

// Each filter is a description and a pattern split by a bar. The result lists the pattern in both
// cases, a pattern already in the description is not repeated, "*.*" becomes "*", and other words
// in brackets are kept.
void tst_fmMainReach::dialogFiltersNameTheirPatternsOnce_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("shown");
    QTest::newRow("save dialog") << "QFX|*.qfx" << "QFX (*.qfx *.QFX)";
    QTest::newRow("description naming its pattern") << "(*.qfx)|*.qfx" << "(*.qfx *.QFX)";
    QTest::newRow("all files") << "All Files (*.*)|*.*" << "All Files (*)";
    QTest::newRow("words in brackets stay") << "(Quicken QIF)|*.QIF" << "(Quicken QIF) (*.QIF *.qif)";
}

void tst_fmMainReach::dialogFiltersNameTheirPatternsOnce()
{
    QFETCH(QString, filter);
    QFETCH(QString, shown);
    QCOMPARE(TFileDialogs::ToQtFilter(filter), shown);
}

void tst_fmMainReach::aboutBoxStartsOnOk()
{
    TfmAbout box(QStringLiteral("Fenwray"), QStringLiteral("1.0.0.0"), QStringLiteral("https://www.brinmoor.example/fenwray/"));
    box.show();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    // The starting focus matters because Enter acts on the focused button.
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("OKButton"));
    // Enter closes the box instead of opening the web site.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(!box.isVisible());
    // Opened() would hold the web address had Enter gone to the link.
    QVERIFY(FEnv->Opened().isEmpty());
}

void tst_fmMainReach::updateCheckShowsItWaitsAndAnswersInTheLanguage()
{
    TTestServer server;
    QVERIFY(server.Listen());
    // A 404 makes the check fail in a known way, so the test covers the error message without any
    // outside server.
    server.Routes.insert(QStringLiteral("/fenwray.inf"), TRoute{404, ""});
    TheApp().SetVersion(QStringLiteral("3.0.9.0"));
    Translator().SetLanguage(QStringLiteral("ru"));
    auto w = LoadedWindow(kSplitsQif);
    QVERIFY(w);
    // Has to be stored before the action is triggered, so that the check asks the local test
    // server.
    AppStorage().WriteString(QStringLiteral("UpdateVersionURL"), server.Url(QStringLiteral("/fenwray.inf")).toString());
    QAction *check = Find<QAction>(*w, "mnCheckForUpdates");
    // Kept so the end of the test can show that the waiting text gives way to the earlier status.
    const QString before = Status(*w);
    // Must return before the reply arrives: the three checks that follow look at the waiting
    // state, and no events are processed in between.
    check->trigger();
    // Until the server answers: a busy cursor, a word in the status line,
    // and no second check.
    QVERIFY(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor);
    QCOMPARE(Status(*w), QStringLiteral("Проверка обновлений..."));
    QVERIFY(!check->isEnabled());
    // Runs the event loop until the error message has come up, which is when the reply is handled
    // and the waiting state ends.
    QTRY_COMPARE(FEnv->MessageTexts().size(), 1);
    QVERIFY2(FEnv->MessageTexts().first().startsWith(QStringLiteral("Не удалось проверить обновления")),
             qPrintable(FEnv->MessageTexts().first()));
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(check->isEnabled());
    QCOMPARE(Status(*w), before);
}

// Supplies a main() that creates the application object and runs the class. The moc file is
// included below because a Q_OBJECT class defined in a .cpp file needs its generated code in the
// same unit.
QTEST_MAIN(tst_fmMainReach)
#include "tst_fmMainReach.moc"
