/*
 * Drives the bank lookup dialog with key presses, clicks and row selection, and checks the rows
 * shown, the Bank ID returned and what is kept for later. Tests of filtering, layout and names
 * build a dialog of their own and fill it with PopulateList(). Tests of a whole lookup call
 * SelectBankID() or LookupINTUBID(), which block until the dialog closes, so they first queue
 * their actions with WhenOpen(). The fixture is written once; init() and cleanup() renew settings,
 * environment and shared dialog around a test, so that none sees another's search text or chosen
 * file.
 */
#include "fidir/FiDirFixture.h"
#include "fidir/FindBank.h"
#include "fidir/MyFileSearcher.h"
#include "fidir/fmFiDir.h"
#include "support/Dialogs.h"
#include "support/fmFileDialogs.h"

#include "TestEnvironment.h"

#include <QtTest>
#include <QtWidgets>

#include <functional>

namespace {

// Finds a control by type and object name at any depth. A missing one ends the whole run: callers
// use the pointer at once, and QVERIFY cannot leave a function that returns a value.
template <typename W>
W *Find(QWidget *dialog, const char *name)
{
    W *w = dialog->findChild<W *>(QLatin1String(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

QTreeView *List(QWidget *d) { return Find<QTreeView>(d, "lvBankIDs"); }

// The Bank IDs of the rows shown.
QStringList Rows(QWidget *d)
{
    // Read from the view's own model, so the result follows the filter and the order on screen.
    QStringList ids;
    const QAbstractItemModel *m = List(d)->model();
    for (int r = 0; r < m->rowCount(); ++r)
        ids << m->index(r, 0).data().toString();
    return ids;
}

// The row counts shown rows, not lines of the file: in the unfiltered fixture row 1 is 4410, as
// the inactive 3102 is left out.
void SelectRow(QWidget *d, int row)
{
    QTreeView *list = List(d);
    list->setCurrentIndex(list->model()->index(row, 0));
}

// Runs act on the dialog once it is open and modal.
void WhenOpen(std::function<void(TfmFiDir *)> act)
{
    // The timer fires once an event loop runs, and that is the loop of the modal dialog.
    // WhenOpen() must therefore come before the blocking lookup; after it, nobody would be there
    // to close the dialog. The action is copied into the timer, since this function returns before
    // it runs.
    QTimer::singleShot(0, [act] {
        TfmFiDir *d = TfmFiDir::Instance();
        QVERIFY(d->isVisible());
        act(d);
        // A failed check inside leaves the dialog open; close it so the test ends.
        if (d->isVisible())
            d->reject();
    });
}

} // namespace

class tst_fmFiDir : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir FDir;
    QString FFile;
    // Optional so that it can be built anew for each test and destroyed at a chosen moment in
    // cleanup().
    std::optional<TTestEnvironment> FEnv;

private slots:
    void initTestCase()
    {
        FFile = WriteFiDirFixture(FDir.path());
        QVERIFY(!FFile.isEmpty());
    }

    // The searcher's settings are shared by the whole process; without the reset a file chosen in
    // one test would be found by the next.
    void init()
    {
        FEnv.emplace();
        TMyFileSearcher::Settings() = TMyFileSearcher::TSettings{};
    }

    // The shared dialog keeps its search and rows between lookups, so it must not reach the next
    // test. It goes first, while the environment it ran in still exists.
    void cleanup()
    {
        delete TfmFiDir::Instance();
        FEnv.reset();
    }

    // The rows are rebuilt once, after the typing stops; the header lines
    // ("NAME CHASE") and inactive institutions never show.
    void typingFiltersAfterTheDelay()
    {
        TfmFiDir d;
        d.PopulateList(FFile, QString(), false);
        d.show();
        QCOMPARE(Rows(&d), QStringList({"3101", "4410", "5520"}));
        const int built = d.RebuildCount();
        auto *search = Find<QLineEdit>(&d, "edSearch");
        QCOMPARE(search->placeholderText(), QStringLiteral("Type here to search..."));
        search->setFocus();
        QTest::keyClicks(search, QStringLiteral("chase"));
        // Right after five keys nothing has been rebuilt, which shows that the keys only start the
        // delay.
        QCOMPARE(d.RebuildCount(), built);
        QTRY_COMPARE(d.RebuildCount(), built + 1);
        QCOMPARE(Rows(&d), QStringList({"3101", "5520"}));
        // Waits a little longer to catch a late second rebuild; the line above would already be
        // content with the first.
        QTest::qWait(50);
        QCOMPARE(d.RebuildCount(), built + 1);
        // A filter that selects nothing, then back to everything.
        QTest::keyClicks(search, QStringLiteral("zz"));
        QTRY_COMPARE(d.RebuildCount(), built + 2);
        QVERIFY(Rows(&d).isEmpty());
        search->clear();
        // The box ends up empty again, but by way of real key presses. The clearing and both keys
        // together count as one rebuild.
        QTest::keyClick(search, Qt::Key_A);
        QTest::keyClick(search, Qt::Key_Backspace);
        QTRY_COMPARE(d.RebuildCount(), built + 3);
        QCOMPARE(Rows(&d).size(), 3);
    }

    // An empty expected value means the lookup ended without a choice.
    void choosing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("expected");

        QTest::newRow("Select") << "select" << "4410";
        QTest::newRow("Enter") << "enter" << "4410";
        QTest::newRow("double-click") << "double-click" << "4410";
        QTest::newRow("Close") << "close" << "";
        QTest::newRow("Escape") << "escape" << "";
        QTest::newRow("Select without a row") << "select-nothing" << "";
    }

    void choosing()
    {
        QFETCH(QString, how);
        QFETCH(QString, expected);
        WhenOpen([how](TfmFiDir *d) {
            if (how != QLatin1String("select-nothing"))
                SelectRow(d, 1);
            QTreeView *list = List(d);
            list->setFocus();
            if (how == QLatin1String("select") || how == QLatin1String("select-nothing"))
                Find<QPushButton>(d, "btSelect")->click();
            else if (how == QLatin1String("enter"))
                QTest::keyClick(list, Qt::Key_Return);
            else if (how == QLatin1String("escape"))
                QTest::keyClick(list, Qt::Key_Escape);
            else if (how == QLatin1String("close"))
                Find<QPushButton>(d, "btClose")->click();
            else {
                // The view takes a double-click only on the row the first
                // click pressed, as a real double-click does.
                const QPoint at = list->visualRect(list->currentIndex()).center();
                // visualRect() is in viewport coordinates, so the events go to the viewport and
                // not to the list itself.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            }
        });
        QCOMPARE(TfmFiDir::SelectBankID(FFile), expected);
    }

    // One dialog serves the process: the next lookup opens with the same
    // search text and rows, without rebuilding them.
    void secondLookupKeepsSearchAndRows()
    {
        TMyFileSearcher::Settings().ChosenFile = FFile;
        // The first action fills this by reference while its lookup blocks. The second one takes a
        // copy, which is made after that lookup has returned and so holds the final count.
        int built = 0;
        WhenOpen([&built](TfmFiDir *d) {
            auto *search = Find<QLineEdit>(d, "edSearch");
            search->setFocus();
            QTest::keyClicks(search, QStringLiteral("river"));
            // Waits for the delayed filter; closing earlier would leave the old rows for the
            // second lookup.
            QTRY_COMPARE(Rows(d), QStringList({"4410"}));
            built = d->RebuildCount();
            Find<QPushButton>(d, "btClose")->click();
        });
        QCOMPARE(TfmFiDir::LookupINTUBID(), QString());
        WhenOpen([built](TfmFiDir *d) {
            QCOMPARE(Find<QLineEdit>(d, "edSearch")->text(), QStringLiteral("river"));
            QCOMPARE(Rows(d), QStringList({"4410"}));
            QCOMPARE(d->RebuildCount(), built);
            SelectRow(d, 0);
            Find<QPushButton>(d, "btSelect")->click();
        });
        QCOMPARE(TfmFiDir::LookupINTUBID(), QStringLiteral("4410"));
    }

    // Without a directory the dialog says so and offers "Choose file...";
    // the file chosen there is remembered for the next lookups.
    void nothingFoundThenChooseFile()
    {
        QStringList offered;
        // Answers in place of the file dialog, which would otherwise wait for a user, and records
        // the name it was asked to suggest.
        TFileDialogs::SetOpenHandler([&](QWidget *, const TFileDialogRequest &request) {
            offered << request.FileName;
            return QStringList{FFile};
        });
        WhenOpen([](TfmFiDir *d) {
            auto *message = Find<QLabel>(d, "laMessage");
            QVERIFY(message->isVisible());
            QVERIFY(message->text().startsWith(FiDirTexts().NotFound));
            QVERIFY(message->text().contains(QLatin1String("Choose file...")));
            QVERIFY(Rows(d).isEmpty());
            Find<QPushButton>(d, "btChooseFile")->click();
            // Checked without waiting: the click has to load the chosen file before it returns.
            QVERIFY(!message->isVisible());
            QCOMPARE(Rows(d).size(), 3);
            SelectRow(d, 2);
            Find<QPushButton>(d, "btSelect")->click();
        });
        QCOMPARE(TfmFiDir::LookupINTUBID(), QStringLiteral("5520"));
        QCOMPARE(offered, QStringList({"fidir.txt"}));
        QCOMPARE(TMyFileSearcher::Settings().ChosenFile, FFile);
    }

    // A directory file that cannot be read: the dialog names it and the
    // way out stays open; such a file is not remembered.
    void unreadableFileIsNamed()
    {
        // A folder with a file's name cannot be opened for reading by anyone, whereas removed
        // permissions would not stop a run as root.
        const QString folder = FDir.filePath(QStringLiteral("folder-fidir.txt"));
        QVERIFY(QDir().mkpath(folder));
        TFileDialogs::SetOpenHandler([&](QWidget *, const TFileDialogRequest &) { return QStringList{folder}; });
        WhenOpen([folder](TfmFiDir *d) {
            auto *message = Find<QLabel>(d, "laMessage");
            QVERIFY(message->text().contains(FiDirTexts().NotFound));
            Find<QPushButton>(d, "btChooseFile")->click();
            QVERIFY(message->isVisible());
            QVERIFY2(message->text().contains(QDir::toNativeSeparators(folder)), qPrintable(message->text()));
            QVERIFY(Find<QPushButton>(d, "btChooseFile")->isEnabled());
            Find<QPushButton>(d, "btClose")->click();
        });
        QCOMPARE(TfmFiDir::LookupINTUBID(), QString());
        QCOMPARE(TMyFileSearcher::Settings().ChosenFile, QString());
    }

    // A long institution name and a deep folder give way: Supports stays
    // in sight, the cut name shows whole in its tooltip, and the path is
    // shortened with an ellipsis.
    void longNamesAndPathsGiveWay()
    {
        const QString deep = FDir.path() + QStringLiteral("/a-folder-with-a-rather-long-name/and-another-one-below-it");
        QVERIFY(QDir().mkpath(deep));
        const QString name = QStringLiteral("JPMorgan Chase Bank, N.A. - Private Client Services and Investment "
                                            "Accounts for Customers of Former Subsidiaries");
        QFile f(deep + QStringLiteral("/fidir.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("FIDIR\t2\nFIID\t\t\tNAME\t\t\t\tSTATUS\tSUPPORTS\n5520\t\t\t" + name.toUtf8()
                + "\t\t\t\tACTIVE\tWEB-CONNECT\n");
        f.close();
        TfmFiDir d;
        // Small enough that neither the long name nor the deep path fits, so both have to be
        // shortened.
        d.resize(520, 360);
        d.PopulateList(f.fileName(), QString(), false);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTreeView *list = List(&d);
        QHeaderView *header = list->header();
        // At least 40 pixels of the third column must lie inside the view: with a viewport 500
        // wide, Supports may start at 460 at the latest.
        QVERIFY2(header->sectionViewportPosition(2) + 40 <= list->viewport()->width(),
                 qPrintable(QString::number(header->sectionViewportPosition(2))));
        QCOMPARE(list->model()->index(0, 1).data(Qt::ToolTipRole).toString(), name);
        auto *path = Find<QLabel>(&d, "laFileName");
        QVERIFY2(path->text().contains(QChar(0x2026)), qPrintable(path->text()));
        // Measured with the label's own font, since an ellipsis alone does not prove that the
        // shortened text fits.
        QVERIFY(path->fontMetrics().horizontalAdvance(path->text()) <= path->width());
        QCOMPARE(path->toolTip(), QDir::toNativeSeparators(f.fileName()));
    }

    // A screen reader can name every control.
    void controlsHaveAccessibleNames()
    {
        TfmFiDir d;
        d.PopulateList(FFile, QString(), false);
        d.show();
        QCOMPARE(d.windowTitle(), QStringLiteral("Bank ID Lookup"));
        for (QWidget *w : d.findChildren<QWidget *>()) {
            // Looks at the dialog's direct children alone, which leaves out inner parts such as
            // the list's viewport and header.
            if (!w->isVisible() || w->parentWidget() != &d)
                continue;
            // A label is named by its text.
            const auto *label = qobject_cast<QLabel *>(w);
            // A label must have text and no separate accessible name, which would replace that
            // text for a screen reader; other controls must have a name.
            QVERIFY2(label ? w->accessibleName().isEmpty() && !label->text().isEmpty() : !w->accessibleName().isEmpty(),
                     qPrintable(w->objectName()));
        }
        const QAbstractItemModel *m = List(&d)->model();
        QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Bank ID"));
        QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Description"));
        QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Supports"));
    }
};

// Widgets need a full QApplication, so the variant without a GUI would not do here.
QTEST_MAIN(tst_fmFiDir)
#include "tst_fmFiDir.moc"
