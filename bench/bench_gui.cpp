// The main window with a big statement, on the offscreen platform: load and
// show, sort by Amount, Name and Date, Change + / -, Convert. Prints the wall
// and CPU time of each step and the process's peak and current memory after it.
//   bench_gui [COUNT | FILE]     default: 100000 generated bank transactions
#include "app/ParsedTransactionView.h"
#include "app/fmMain.h"
#include "app/fmTransactionGrid.h"
#include "support/Dialogs.h"
#include "support/fmConverterFirstNotice.h"
#include "support/fmFileDialogs.h"
#include "support/platform/Memory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <ctime>

namespace {

// VmHWM and VmRSS of this process, in MB.
void Memory(double &peak, double &now)
{
    peak = now = 0;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray &line : status.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        if (parts[0] == "VmHWM:")
            peak = parts[1].toDouble() / 1024.0;
        else if (parts[0] == "VmRSS:")
            now = parts[1].toDouble() / 1024.0;
    }
}

// The process's CPU seconds, user and system: on a busy machine a step's
// CPU time stays near what it takes on an idle one, where its wall time
// does not.
double CpuSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

void Report(const char *step, QElapsedTimer &clock)
{
    static double cpuBefore = 0;
    double peak = 0, now = 0;
    Memory(peak, now);
    const double cpu = CpuSeconds();
    std::printf("%-22s %9.3f %9.1f %9.1f %9.3f\n", step, clock.nsecsElapsed() / 1e9, peak, now, cpu - cpuBefore);
    std::fflush(stdout);
    cpuBefore = cpu;
    clock.restart();
}

bool WriteBankQif(const QString &path, int count)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    static const char *payees[] = {"Grocery Mart", "Shell Oil 1234", "City Water", "ACME Payroll", "Corner Cafe"};
    QByteArray text = "!Type:Bank\n";
    for (int i = 0; i < count; ++i) {
        const int cents = int((i * 7919L) % 200000) - 100000;
        text += "D" + QByteArray::number(i % 12 + 1) + "/" + QByteArray::number(i % 28 + 1) + "/"
                + QByteArray::number(1990 + i % 35) + "\nT" + (cents < 0 ? "-" : "")
                + QByteArray::number(std::abs(cents) / 100) + "."
                + QByteArray::number(std::abs(cents) % 100).rightJustified(2, '0') + "\nP" + payees[i % 5]
                + "\nMmemo " + QByteArray::number(i) + "\n^\n";
        if (text.size() > (1 << 20)) {
            f.write(text);
            text.clear();
        }
    }
    return f.write(text) == text.size();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    TuneAllocator(TMemoryUse::Reloads);
    QApplication app(argc, argv);

    QString file;
    int count = 100000;
    if (argc > 1 && QFile::exists(QString::fromLocal8Bit(argv[1]))) {
        file = QString::fromLocal8Bit(argv[1]);
    } else {
        if (argc > 1)
            count = std::atoi(argv[1]);
        file = dir.filePath(QStringLiteral("bench.qif"));
        if (!WriteBankQif(file, count)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    const QString output = dir.filePath(QStringLiteral("bench.qfx"));
    TFileDialogs::SetOpenHandler([](QWidget *, const TFileDialogRequest &) { return QStringList(); });
    TFileDialogs::SetSaveHandler([&](QWidget *, const TFileDialogRequest &) { return output; });
    // A fresh settings folder is a first start: its notice would wait for a click.
    TConverterFirstNotice::SetShowHandler([](QDialog *) {});
    SetMessageBoxHandler([](const QString &text, int buttons, TMsgIcon, const QString &) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return DefaultButton(buttons);
    });

    std::printf("%s\n%-22s %9s %9s %9s %9s\n", qPrintable(file), "step", "seconds", "peakMB", "rssMB", "cpu_s");
    QElapsedTimer clock;
    clock.start();
    TfmMain window;
    window.resize(1200, 800);
    window.show();
    QCoreApplication::processEvents();
    Report("start", clock);

    auto *box = window.findChild<QLineEdit *>(QStringLiteral("edFileName"));
    box->setFocus();
    box->setText(file);
    QTest::keyClick(box, Qt::Key_Return);
    QCoreApplication::processEvents();
    window.repaint();
    Report("load and show", clock);
    std::printf("%-22s %9d\n", "rows", window.Workflow().RowCount());

    auto *grid = window.findChild<TTransactionGrid *>(QStringLiteral("lvImport"));
    // Every row selected: the selection follows the rows through the sort.
    grid->selectAll();
    grid->ClickColumn(TParsedTransactionView::ColumnOfKind(TParsedTransactionView::ckAmount));
    window.repaint();
    Report("sort by Amount", clock);
    // Texts compare by the locale's rules, the slowest kind of column.
    grid->ClickColumn(TParsedTransactionView::ColumnOfKind(TParsedTransactionView::ckName));
    window.repaint();
    Report("sort by Name", clock);
    grid->ClickColumn(TParsedTransactionView::ColumnOfKind(TParsedTransactionView::ckDate));
    window.repaint();
    Report("sort by Date", clock);

    window.findChild<QPushButton *>(QStringLiteral("btChangeAmountSign"))->click();
    window.repaint();
    Report("Change + / -", clock);

    window.findChild<QPushButton *>(QStringLiteral("btSave"))->click();
    Report("Convert", clock);
    std::printf("%-22s %9.1f\n", "output MB", QFile(output).size() / 1048576.0);

    window.close();
    return 0;
}
