// The output panel's list of loaded accounts, driven through the real
// window: what it shows and reads out, an edit remembered across a restart,
// "Same for all", one account loaded, and the warning before Convert when
// two accounts would be merged by the target.
#include "app/fmMain.h"
#include "support/Dialogs.h"
#include "support/Storage.h"
#include "support/fmFileDialogs.h"

#include "TestEnvironment.h"

#include <QtTest>
#include <QtWidgets>

#include <memory>
#include <optional>

namespace {

// A finance program's export of three accounts; none names its number.
const QByteArray kThreeAccounts = "!Account\nNEveryday\nTBank\n^\n"
                                  "!Type:Bank\nD01/15/2024\nT-12.50\nPGrocer\n^\nD01/18/2024\nT-3.00\nPBakery\n^\n"
                                  "!Account\nNRainy Day\nTBank\n^\n"
                                  "!Type:Bank\nD01/16/2024\nT100.00\nPTransfer in\n^\n"
                                  "!Account\nNVisa\nTCCard\n^\n"
                                  "!Type:CCard\nD01/17/2024\nT-40.00\nPFuel\n^\n";

// Positions of the account list's columns. The values go straight to the model as column indexes,
// so their order must follow the model's; listShowsEveryAccountAndReadsOut expects ten columns,
// one for each name here.
enum Column { Source, Kind, Rows, First, Last, AccountID, AccountType, Currency, BankID, BranchID };

// Writes a test's input file and hands the path back, so the call can stand inside an expression.
// The QFile closes as it goes out of scope, so the bytes are on disk before the window opens the
// file.
QString WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A short write counts as a failure too; qFatal ends the whole run, since a test on half a
    // file would say nothing.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Looks a control up by object name and type. It does not return null: a renamed control stops the
// run with its name, which is why callers use the result unchecked.
template <typename W>
W *Find(QWidget &w, const char *name)
{
    W *c = w.findChild<W *>(QLatin1String(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

QTableView *List(QWidget &w)
{
    return Find<QTableView>(w, "lvAccounts");
}

// Reads one column through the model as display text, in row order. With kThreeAccounts, index 0
// is Everyday, 1 is Rainy Day and 2 is Visa.
QStringList ColumnOf(QWidget &w, int column)
{
    QAbstractItemModel *m = List(w)->model();
    QStringList texts;
    for (int r = 0; r < m->rowCount(); ++r)
        texts << m->index(r, column).data().toString();
    return texts;
}

// Stores lines in [accounts] as an earlier run of the window did.
void StoreLines(const QList<QPair<QString, QString>> &lines)
{
    // This window lives only until the function returns, so it is gone before the test opens the
    // one it checks.
    auto w = std::make_unique<TfmMain>();
    for (const auto &[source, recipe] : lines)
        AppStorage().WriteSectionString(QStringLiteral("accounts"), source, recipe);
    AppStorage().Flush();
}

// The line of a source in [accounts]; empty when there is none or it is forgotten.
QString StoredLine(const QString &source)
{
    // An absent source and one stored with an empty line give the same result, so a test can check
    // that a line is forgotten without knowing which of the two happened.
    for (const auto &entry : AppStorage().ReadSection(QStringLiteral("accounts")))
        if (entry.first == source)
            return entry.second;
    return QString();
}

// Sends the key to whatever has the focus, not to a named control, so the tests also prove where
// the focus is. Set the focus before calling it.
void Press(Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget(), key);
}

} // namespace

// Qt Test runs init and cleanup around each test function and around each data row, so every row
// starts with its own environment and its own copy of the three-account file.
class tst_fmMainAccounts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listShowsEveryAccountAndReadsOut();
    void keyboardEditIsRememberedAcrossARestart();
    void listEditsAreRemembered_data();
    void listEditsAreRemembered();
    void sameForAllForgetsTheLoadedAccountsOwnValues();
    void oneAccountKeepsPanelAndListTheSame();
    void convertWarnsBeforeTheTargetMergesTwoAccounts_data();
    void convertWarnsBeforeTheTargetMergesTwoAccounts();

private:
    // A window, shown and settled, with path loaded through the file box.
    std::unique_ptr<TfmMain> WindowWith(const QString &path);

    // Optional so that it can be built in init and torn down in cleanup, instead of living as long
    // as the test object.
    std::optional<TTestEnvironment> FEnv;
    QString FThree;
    // One entry for each time the save box was asked for; its size tells whether a conversion got
    // that far.
    QStringList FSaveRequests;
    // The path the save box answers with. The handler reads it when called, so a test can set it
    // any time before it clicks btSave.
    QString FSaveAnswer;
};

void tst_fmMainAccounts::init()
{
    FEnv.emplace();
    // Needs FEnv, which supplies the folder, so the environment has to be built first.
    FThree = WriteFile(FEnv->Path(QStringLiteral("accounts.qif")), kThreeAccounts);
    FSaveRequests.clear();
    FSaveAnswer.clear();
    // Answers with no file, so an open box asked for by the window neither blocks the test nor
    // loads anything; WindowWith types the path instead.
    TFileDialogs::SetOpenHandler([](QWidget *, const TFileDialogRequest &) { return QStringList(); });
    TFileDialogs::SetSaveHandler([this](QWidget *, const TFileDialogRequest &r) {
        FSaveRequests << r.FileName;
        return FSaveAnswer;
    });
}

// The windows are locals of the test functions, so they are already destroyed when the environment
// goes.
void tst_fmMainAccounts::cleanup()
{
    FEnv.reset();
}

// Returns null when the window does not become active, because QVERIFY cannot be used in a
// function that returns a value. Callers check the pointer before using it. It waits for an active
// window, not just an exposed one, since the tests depend on focus and key presses.
std::unique_ptr<TfmMain> tst_fmMainAccounts::WindowWith(const QString &path)
{
    auto w = std::make_unique<TfmMain>();
    w->show();
    if (!QTest::qWaitForWindowActive(w.get()))
        return nullptr;
    // Lets work queued by showing the window run before the box takes the focus and the typing
    // starts.
    QCoreApplication::processEvents();
    auto *box = Find<QLineEdit>(*w, "edFileName");
    box->setFocus();
    QTest::keyClicks(box, path);
    // Return loads the typed path. Nothing is awaited afterwards: the callers read the list at
    // once and so rely on the load being done within this key press.
    QTest::keyClick(box, Qt::Key_Return);
    return w;
}

void tst_fmMainAccounts::listShowsEveryAccountAndReadsOut()
{
    // Before a load there is nothing to list.
    {
        // A window of its own in an inner scope, destroyed before the one with the file is made.
        auto empty = std::make_unique<TfmMain>();
        empty->show();
        QVERIFY(QTest::qWaitForWindowExposed(empty.get()));
        QVERIFY(!List(*empty)->isVisible());
    }
    auto w = WindowWith(FThree);
    QVERIFY(w);
    QTableView *list = List(*w);
    QVERIFY(list->isVisible());
    QCOMPARE(ColumnOf(*w, Source), QStringList({"Everyday", "Rainy Day", "Visa"}));
    // Everyday has two transactions, of 15 and 18 January, which give its row count and its first
    // and last dates below; the other two accounts have one each.
    QCOMPARE(ColumnOf(*w, Rows), QStringList({"2", "1", "1"}));
    // The expected text is formatted with the same default locale, so the check holds whatever
    // date format the machine uses.
    QCOMPARE(ColumnOf(*w, First).first(), QLocale().toString(QDate(2024, 1, 15), QLocale::ShortFormat));
    QCOMPARE(ColumnOf(*w, Last).first(), QLocale().toString(QDate(2024, 1, 18), QLocale::ShortFormat));
    // The types come from the file's blocks: TBank gives CHECKING and TCCard gives CREDIT CARD.
    QCOMPARE(ColumnOf(*w, AccountType), QStringList({"CHECKING", "CHECKING", "CREDIT CARD"}));
    // The two bank blocks name no number: they are told apart.
    const QStringList numbers = ColumnOf(*w, AccountID);
    // Only the difference is checked, so the way the numbers are made up may change without
    // breaking this test.
    QVERIFY2(numbers[0] != numbers[1], qPrintable(numbers.join(' ')));

    // A screen reader hears the list's label, its size and its cells.
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(list);
    QVERIFY(a && a->tableInterface());
    QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Accounts:"));
    // Three rows and ten columns are the data alone; the header does not count as a row.
    QCOMPARE(a->tableInterface()->rowCount(), 3);
    QCOMPARE(a->tableInterface()->columnCount(), 10);
    QAccessibleInterface *cell = a->tableInterface()->cellAt(1, Source);
    QVERIFY(cell);
    QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("Rainy Day"));
    QCOMPARE(QAccessible::queryAccessibleInterface(Find<QPushButton>(*w, "btSameForAll"))->text(QAccessible::Name),
             QStringLiteral("Same for all"));
}

void tst_fmMainAccounts::keyboardEditIsRememberedAcrossARestart()
{
    {
        auto w = WindowWith(FThree);
        QVERIFY(w);
        // Tab reaches the list from the box before it; F2 edits the current value.
        Find<QWidget>(*w, "cbBranchID")->setFocus();
        // Tab moves on from the control that has the focus, so this checks the window's tab order
        // as well as the list.
        Press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), List(*w));
        // F2 works on the current cell, so the cell is chosen first: Rainy Day's account number.
        List(*w)->setCurrentIndex(List(*w)->model()->index(1, AccountID));
        Press(Qt::Key_F2);
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(qobject_cast<QLineEdit *>(editor));
        // Selects the old number so that the typed digits replace it instead of joining it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("4455667"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the editor hands its value over after the key
        QCOMPARE(ColumnOf(*w, AccountID)[1], QStringLiteral("4455667"));
        // The account number is the first field of the stored line. The later fields are unset and
        // leave no trailing semicolons, so the line is the number alone.
        QCOMPARE(StoredLine(QStringLiteral("Rainy Day")), QStringLiteral("4455667"));
        // Enter edits too.
        List(*w)->setFocus();
        List(*w)->setCurrentIndex(List(*w)->model()->index(2, BankID));
        Press(Qt::Key_Return);
        QVERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
        // Leaves the editor without entering anything; this part is only about Enter opening it.
        Press(Qt::Key_Escape);
    }
    AppStorage().Flush();
    // A restart reads the stored recipes before the file is loaded again.
    auto again = WindowWith(FThree);
    QVERIFY(again);
    // The file still names no number, so this value can only come from the stored line.
    QCOMPARE(ColumnOf(*again, AccountID)[1], QStringLiteral("4455667"));
}

// Each row edits one field of Rainy Day. The stored line holds account number, type, currency,
// bank ID and branch ID, split by semicolons; unset fields before the value stay as empty places
// and those after it are dropped. A currency alone is therefore ";;EUR". The values must differ
// from what Everyday shows, or the check on the other accounts fails.
void tst_fmMainAccounts::listEditsAreRemembered_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stored");

    QTest::newRow("type") << int(AccountType) << "SAVINGS"
                          << ";SAVINGS";
    QTest::newRow("currency") << int(Currency) << "EUR"
                              << ";;EUR";
    QTest::newRow("bank ID") << int(BankID) << "021000021"
                             << ";;;021000021";
    QTest::newRow("branch ID") << int(BranchID) << "77"
                               << ";;;;77";
}

void tst_fmMainAccounts::listEditsAreRemembered()
{
    QFETCH(int, column);
    QFETCH(QString, value);
    QFETCH(QString, stored);
    {
        auto w = WindowWith(FThree);
        QVERIFY(w);
        QTableView *list = List(*w);
        // Type and currency are chosen from lists.
        const QModelIndex at = list->model()->index(1, column);
        list->setFocus();
        list->setCurrentIndex(at);
        // Opens the editor directly, without a key; the focus moves to it, which is how the next
        // line finds it.
        list->edit(at);
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(editor);
        // Both branches check the column, so a type or currency cell that turned into a plain text
        // box would fail here.
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            QVERIFY(column == AccountType || column == Currency);
            QVERIFY(box->findText(value) >= 0);
            box->setCurrentIndex(box->findText(value));
        } else {
            QVERIFY(column != AccountType && column != Currency);
            qobject_cast<QLineEdit *>(editor)->setText(value);
        }
        // Return commits the editor's value; the events after it let the model and the storage
        // receive it.
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(StoredLine(QStringLiteral("Rainy Day")), stored);
        QCOMPARE(ColumnOf(*w, column)[1], value);
        // The other accounts keep the panel's values.
        QVERIFY(ColumnOf(*w, column)[0] != value);
    }
    AppStorage().Flush();
    auto again = WindowWith(FThree);
    QVERIFY(again);
    QCOMPARE(ColumnOf(*again, column)[1], value);
}

// Own values win over the panel's until the button is pressed; then the lines of the loaded
// accounts go and the list falls back to the panel.
void tst_fmMainAccounts::sameForAllForgetsTheLoadedAccountsOwnValues()
{
    // Everyday has its own number, type and currency, Visa only a currency, and Elsewhere is not
    // in the file.
    StoreLines({{"Everyday", "111222;SAVINGS;EUR"}, {"Visa", ";;GBP"}, {"Elsewhere", "999888"}});
    auto w = WindowWith(FThree);
    QVERIFY(w);
    QCOMPARE(ColumnOf(*w, AccountID)[0], QStringLiteral("111222"));
    // Rainy Day has no line, so its USD comes from the panel, between two currencies of the
    // accounts' own.
    QCOMPARE(ColumnOf(*w, Currency), QStringList({"EUR", "USD", "GBP"}));
    Find<QComboBox>(*w, "edOFXCurrency")->setCurrentText(QStringLiteral("CAD"));
    Find<QPushButton>(*w, "btSameForAll")->click();
    QCOMPARE(ColumnOf(*w, Currency), QStringList({"CAD", "CAD", "CAD"}));
    // Everyday's stored SAVINGS is gone, yet the card account keeps its type: the button does not
    // force one type on all.
    QCOMPARE(ColumnOf(*w, AccountType), QStringList({"CHECKING", "CHECKING", "CREDIT CARD"}));
    QCOMPARE(ColumnOf(*w, AccountID)[0], Find<QComboBox>(*w, "edOFXAccountNumber")->currentText());
    QCOMPARE(StoredLine(QStringLiteral("Everyday")), QString());
    QCOMPARE(StoredLine(QStringLiteral("Visa")), QString());
    // An account not loaded keeps its line.
    QCOMPARE(StoredLine(QStringLiteral("Elsewhere")), QStringLiteral("999888"));
}

// With a single account the panel and the list are two views of one recipe, so an edit in either
// has to reach the other and the stored line.
void tst_fmMainAccounts::oneAccountKeepsPanelAndListTheSame()
{
    // This file has no account block, so the account goes by the file's name; StoreLines uses the
    // same "bank.qif" as its source.
    const QString path = WriteFile(FEnv->Path(QStringLiteral("bank.qif")), "!Type:Bank\nD01/15/2024\nT-12.50\nPGrocer\n^\n");
    StoreLines({{"bank.qif", "777888;SAVINGS"}});
    auto w = WindowWith(path);
    QVERIFY(w);
    // The remembered values show in the panel as in the list.
    auto *number = Find<QComboBox>(*w, "edOFXAccountNumber");
    QCOMPARE(number->currentText(), QStringLiteral("777888"));
    QCOMPARE(Find<QComboBox>(*w, "cbOFXAccountType")->currentText(), QStringLiteral("SAVINGS"));
    QCOMPARE(ColumnOf(*w, AccountID), QStringList({"777888"}));
    // The panel's number edits the account's recipe...
    number->setCurrentText(QStringLiteral("123123"));
    // Only the first field changes: "777888;SAVINGS" becomes "123123;SAVINGS".
    QCOMPARE(ColumnOf(*w, AccountID), QStringList({"123123"}));
    QCOMPARE(StoredLine(QStringLiteral("bank.qif")), QStringLiteral("123123;SAVINGS"));
    // ... and the list's currency the panel's box.
    List(*w)->model()->setData(List(*w)->model()->index(0, Currency), QStringLiteral("EUR"));
    QCOMPARE(Find<QComboBox>(*w, "edOFXCurrency")->currentText(), QStringLiteral("EUR"));
    QCOMPARE(StoredLine(QStringLiteral("bank.qif")), QStringLiteral("123123;SAVINGS;EUR"));
}

void tst_fmMainAccounts::convertWarnsBeforeTheTargetMergesTwoAccounts_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("go back") << int(mbCancel);
    QTest::newRow("convert anyway") << int(mbOK);
}

// Converts twice with the same window: first with the accounts apart, then with two of them
// sharing type and number. The data rows give the two answers to the question.
void tst_fmMainAccounts::convertWarnsBeforeTheTargetMergesTwoAccounts()
{
    QFETCH(int, answer);
    auto w = WindowWith(FThree);
    QVERIFY(w);
    QStringList asked;
    // Each question adds four strings: its text, the two button labels as they read at that
    // moment, and the button set. The lambda holds asked and answer by reference; both are
    // declared earlier and outlive it.
    const TScopedMessageBoxHandler handler([&](const QString &text, int buttons, TMsgIcon, const QString &) {
        asked << text << ButtonLabel(mbOK) << ButtonLabel(mbCancel) << QString::number(buttons);
        return answer;
    });
    FSaveAnswer = FEnv->Path(QStringLiteral("out.qfx"));
    // Kept apart: no question.
    Find<QPushButton>(*w, "btSave")->click();
    QCOMPARE(asked, QStringList());
    QCOMPARE(FSaveRequests.size(), 1);
    // Proves the first conversion wrote the file and clears it away, so the existence check at the
    // end speaks for the second one alone.
    QVERIFY(QFile::remove(FSaveAnswer));

    const QString everyday = ColumnOf(*w, AccountID)[0];
    // Rainy Day takes Everyday's number. Both are CHECKING already, so the target can no longer
    // tell them apart.
    List(*w)->model()->setData(List(*w)->model()->index(1, AccountID), everyday);
    Find<QPushButton>(*w, "btSave")->click();
    // Four strings mean exactly one question.
    QCOMPARE(asked.size(), 4);
    QVERIFY2(asked[0].contains(QStringLiteral("Everyday and Rainy Day are both written as CHECKING ") + everyday),
             qPrintable(asked[0]));
    QCOMPARE(asked.mid(1), QStringList({"Convert anyway", "Go back", QString::number(mbOKCancel)}));
    // The first conversion made one request. Going back leaves it at one, so the question comes
    // before the save box; converting anyway makes it two.
    QCOMPARE(FSaveRequests.size(), answer == mbOK ? 2 : 1);
    QCOMPARE(QFileInfo::exists(FSaveAnswer), answer == mbOK);
    if (answer == mbCancel)
        QCOMPARE(QApplication::focusWidget(), List(*w));
}

QTEST_MAIN(tst_fmMainAccounts)
#include "tst_fmMainAccounts.moc"
