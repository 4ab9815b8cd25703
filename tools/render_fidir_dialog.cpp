// Renders the Bank ID Lookup dialog to a PNG at 1024x768, so its layout can
// be looked at without a display:
//   render_fidir_dialog [FIDIR.TXT|--none] [OUT.png] [SEARCH]
// Without a directory file a small built-in one is shown; "--none" shows
// the dialog as it opens when no directory is found.
#include "fidir/FindBank.h"
#include "fidir/fmFiDir.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <cstdio>

namespace {

const char kSample[] =
    "FIDIR\t3\tVersion 2024\n"
    "FIID\tOFXURL\tORG\tNAME\tFID\tBROKERID\tCOUNTRY\tSTATUS\tSERVICES\tNOTES\tTYPE\tSUPPORTS\n"
    "3101\t\tCHASE\tChase Bank\t10898\t\tUSA\tACTIVE\t&WEB-CONNECT\n"
    "4410\t\tRCU\tRiver Credit Union\t4410\t\tUSA\tACTIVE\t&WEB-CONNECT\n"
    "5520\t\tJPM\tJPMorgan Chase Bank, N.A. - Private Client Services and Investment Accounts\t5520\t\tUSA\tACTIVE\n"
    "6630\t\tNBC\tNorthern Bank of Canada\t6630\t\tCAN\tACTIVE\t&WEB-CONNECT\n"
    "7740\t\tOLD\tOld Savings and Loan\t7740\t\tUSA\tINACTIVE\n";

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString picture = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("fidir-dialog.png");
    const QString search = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    const bool none = file == QLatin1String("--none");
    if (file.isEmpty()) {
        file = dir.filePath(QStringLiteral("fidir.txt"));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(kSample) != qint64(sizeof kSample - 1)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }

    TfmFiDir dialog;
    dialog.resize(1024, 768);
    dialog.PopulateList(none ? QString() : file, search, false);
    if (none)
        dialog.ShowMessage(FiDirTexts().NotFound);
    dialog.findChild<QLineEdit *>(QStringLiteral("edSearch"))->setText(search);
    dialog.show();
    QCoreApplication::processEvents();
    auto *list = dialog.findChild<QTreeView *>(QStringLiteral("lvBankIDs"));
    if (list->model()->rowCount() > 1)
        list->setCurrentIndex(list->model()->index(1, 0));
    QCoreApplication::processEvents();
    if (!dialog.grab().save(picture)) {
        std::fprintf(stderr, "cannot save %s\n", qPrintable(picture));
        return 1;
    }
    std::printf("%s\n", qPrintable(picture));
    return 0;
}
