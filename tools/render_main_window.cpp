// Renders the main window with a statement loaded to a PNG, so the layout
// can be looked at without a display:
//   render_main_window [STATEMENT] [OUT.png] [WIDTHxHEIGHT] [empty]
// Without a statement (or with "-") a small built-in sample is loaded; the
// picture goes to main-window.png in the current folder unless named. The
// window has its default size unless one is given; "empty" loads nothing.
#include "app/fmFileDialogs.h"
#include "app/fmMain.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

const char kSample[] =
    "!Account\nNEveryday Checking\nTBank\n^\n!Type:Bank\n"
    "D03/01/2024\nT-54.20\nN1042\nPGrocery Mart\nMweekly shopping\nLFood\n^\n"
    "D03/03/2024\nT-120.00\nPCity Water\nSUtilities:Water\n$-80.00\nSUtilities:Sewer\n$-40.00\n^\n"
    "D03/15/2024\nT2,450.00\nPACME Payroll\nMsalary March\nLSalary\n^\n"
    "D03/18/2024\nT-9.75\nPCorner Cafe\nLDining\n^\n"
    "!Account\nNTravel Card\nTCCard\n^\n!Type:CCard\n"
    "D03/02/2024\nT-61.30\nPShell Oil 1234\nLAuto:Fuel\n^\n"
    "D03/20/2024\nT-18.99\nPBook Shop\nLBooks\n^\n";

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings of a fresh start, not the user's.
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    QApplication app(argc, argv);

    QString statement = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (statement == QLatin1String("-"))
        statement.clear();
    const QString picture = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("main-window.png");
    const QStringList size = argc > 3 ? QString::fromLocal8Bit(argv[3]).split(QLatin1Char('x')) : QStringList();
    const bool empty = argc > 4 && qstrcmp(argv[4], "empty") == 0;
    if (statement.isEmpty()) {
        statement = dir.filePath(QStringLiteral("sample.qif"));
        QFile f(statement);
        if (!f.open(QIODevice::WriteOnly) || f.write(kSample) != qint64(sizeof kSample - 1)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(statement));
            return 1;
        }
    }
    TFileDialogs::SetOpenHandler([](QWidget *, const TFileDialogRequest &) { return QStringList(); });

    TfmMain window;
    if (size.size() == 2)
        window.resize(size[0].toInt(), size[1].toInt());
    window.show();
    QCoreApplication::processEvents();
    if (!empty) {
        auto *box = window.findChild<QLineEdit *>(QStringLiteral("edFileName"));
        box->setFocus();
        box->setText(statement);
        QTest::keyClick(box, Qt::Key_Return);
    }
    QCoreApplication::processEvents();
    if (!window.grab().save(picture)) {
        std::fprintf(stderr, "cannot save %s\n", qPrintable(picture));
        return 1;
    }
    std::printf("%s\n", qPrintable(picture));
    return 0;
}
