// The mapping dialog: a role box or setting changed redraws the preview and
// the summary at once, and saving a hand-edited profile keeps its comments
// and unknown keys; a workbook's sheet is shown by its rows.
#include "app/fmCSVMapping.h"
#include "formats/CSVProfile.h"

#include "TestEnvironment.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <optional>

namespace {

const QString kAmbiguous = QStringLiteral("Date,Description,Amount\n01/02/2024,Shop,-12.50\n03/04/2024,Salary,1000.00\n");

} // namespace

class TestfmCSVMapping : public QObject
{
    Q_OBJECT

    std::optional<TTestEnvironment> FEnv;

private slots:
    void init() { FEnv.emplace(); }
    void cleanup() { FEnv.reset(); }

    void changesRedrawThePreview()
    {
        TfmCSVMapping dialog(QStringLiteral("statement.csv"), kAmbiguous, TCSVMapping(), FEnv->Path() + QLatin1Char('/'),
                             QString());
        // Two orders fit: nothing to preview until one is chosen.
        QCOMPARE(dialog.lvPreview->rowCount(), 0);
        QCOMPARE(dialog.laSummary->text(), QStringLiteral("dates fit both D/M/Y and M/D/Y; pass --date-order or use a profile"));
        auto *ok = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        QVERIFY(!ok->isEnabled());
        dialog.cbDateOrder->setCurrentIndex(dialog.cbDateOrder->findData(QStringLiteral("d/m/y")));
        QCOMPARE(dialog.lvPreview->rowCount(), 2);
        QVERIFY(ok->isEnabled());
        QCOMPARE(dialog.lvPreview->item(0, 0)->text(), QStringLiteral("2024-02-01"));
        QCOMPARE(dialog.lvPreview->item(1, 3)->text(), QStringLiteral("1000.00"));
        QCOMPARE(dialog.laSummary->text(), QStringLiteral("3 lines: 2 transactions, 1 preamble"));
        // The role box over "Description" makes it the memo: the payee goes.
        auto *box = qobject_cast<QComboBox *>(dialog.lvRows->cellWidget(0, 1));
        QVERIFY(box);
        QCOMPARE(box->currentText(), QStringLiteral("payee"));
        box->setCurrentText(QStringLiteral("memo"));
        QCOMPARE(dialog.lvPreview->item(0, 1)->text(), QString());
        QCOMPARE(dialog.lvPreview->item(0, 2)->text(), QStringLiteral("Shop"));
        QCOMPARE(dialog.Mapping().Payee, QStringLiteral("none"));
        QCOMPARE(dialog.Mapping().Memo, QStringLiteral("Description"));
    }

    // A sheet is shown by its own rows, numbered as in the sheet, with no
    // separator to choose; its number cells read under a decimal comma.
    void sheetShowsItsRows()
    {
        TXlsxRows sheet;
        sheet.Rows = {{"Datum", "Text", "Betrag"}, {"01/02/2024", "Shop", "-12.5"}, {"03/04/2024", "Salary", "1.000,00"}};
        sheet.RowNumbers = {2, 3, 5};
        sheet.Kinds = {"ttt", "ttn", "ttt"};
        TfmCSVMapping dialog(QStringLiteral("book.xlsx"), sheet, TCSVMapping(), FEnv->Path() + QLatin1Char('/'),
                             QString());
        QVERIFY(!dialog.cbSeparator->isEnabled());
        QCOMPARE(dialog.lvRows->item(2, 0)->text(), QStringLiteral("01/02/2024"));
        QCOMPARE(dialog.lvRows->verticalHeaderItem(3)->text(), QStringLiteral("5"));
        QCOMPARE(dialog.lvPreview->rowCount(), 0);
        dialog.cbDateOrder->setCurrentIndex(dialog.cbDateOrder->findData(QStringLiteral("d/m/y")));
        QCOMPARE(dialog.lvPreview->rowCount(), 2);
        QCOMPARE(dialog.lvPreview->item(0, 0)->text(), QStringLiteral("2024-02-01"));
        QCOMPARE(dialog.lvPreview->item(0, 3)->text(), QStringLiteral("-12.50"));
        QCOMPARE(dialog.lvPreview->item(1, 3)->text(), QStringLiteral("1000.00"));
        QCOMPARE(dialog.Mapping().Separator, QStringLiteral("auto"));
    }

    void savingKeepsHandEdits()
    {
        const QString folder = FEnv->Path(QStringLiteral("CSV Mappings")) + QLatin1Char('/');
        QDir().mkpath(folder);
        QFile f(folder + QStringLiteral("Bank.csvmap"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("# written by hand\n[profile]\nversion = 1\nfavourite = yes\n; keep me\n[columns]\ndate = Date\n");
        f.close();
        TfmCSVMapping dialog(QStringLiteral("statement.csv"), kAmbiguous, TCSVMapping(), folder, QStringLiteral("Bank"));
        QCOMPARE(dialog.cbProfiles->currentText(), QStringLiteral("Bank"));
        QCOMPARE(dialog.cbProfiles->itemText(0), QStringLiteral("[automatic]"));
        dialog.cbDateOrder->setCurrentIndex(dialog.cbDateOrder->findData(QStringLiteral("m/d/y")));
        QTest::mouseClick(dialog.btSave, Qt::LeftButton);
        TCSVProfile saved;
        QVERIFY(TCSVProfile::Load(folder + QStringLiteral("Bank.csvmap"), saved));
        const QString text = saved.ToText();
        for (const char *kept : {"# written by hand", "favourite = yes", "; keep me", "date = Date", "date-order = m/d/y"})
            QVERIFY2(text.contains(QLatin1String(kept)), kept);
        // Delete asks, and the default answer of the pinned dialogs is yes.
        QTest::mouseClick(dialog.btDelete, Qt::LeftButton);
        QVERIFY(!QFile::exists(folder + QStringLiteral("Bank.csvmap")));
        QCOMPARE(dialog.cbProfiles->count(), 1);
    }
};

QTEST_MAIN(TestfmCSVMapping)
#include "tst_fmCSVMapping.moc"
