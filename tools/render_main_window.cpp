// Renders the main window with a statement loaded to a PNG, so the layout
// can be looked at without a display:
//   render_main_window [--language=CODE] [--dialogs] [--size=WxH] [--empty] [STATEMENT] [OUT.png]
// Without a statement (or with "-") a small built-in sample is loaded; the
// picture goes to main-window.png in the current folder unless named.
// --language shows the window in that language (de, pl, en-ca, ...);
// --dialogs also renders the first-run notice and the about box beside the
// picture (OUT-notice.png, OUT-about.png); --size gives the window that size
// instead of its default one; --empty loads nothing.
#include "app/fmMain.h"
#include "support/fmFileDialogs.h"
#include "i18n/OstrelTranslator.h"
#include "support/MyApp.h"
#include "support/fmAbout.h"
#include "support/fmConverterFirstNotice.h"
#include "support/platform/AppPaths.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QIcon>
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

    QString language;
    bool dialogs = false;
    QStringList size;
    bool empty = false;
    QStringList positional;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QLatin1String("--language=")))
            language = arg.mid(11);
        else if (arg == QLatin1String("--dialogs"))
            dialogs = true;
        else if (arg.startsWith(QLatin1String("--size=")))
            size = arg.mid(7).split(QLatin1Char('x'));
        else if (arg == QLatin1String("--empty"))
            empty = true;
        else
            positional << arg;
    }
    QString statement = positional.value(0);
    if (statement == QLatin1String("-"))
        statement.clear();
    const QString picture = positional.value(1, QStringLiteral("main-window.png"));
    const QString stem = picture.endsWith(QLatin1String(".png")) ? picture.chopped(4) : picture;
    if (statement.isEmpty()) {
        statement = dir.filePath(QStringLiteral("sample.qif"));
        QFile f(statement);
        if (!f.open(QIODevice::WriteOnly) || f.write(kSample) != qint64(sizeof kSample - 1)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(statement));
            return 1;
        }
    }
    TFileDialogs::SetOpenHandler([](QWidget *, const TFileDialogRequest &) { return QStringList(); });
    // A fresh start is a first run: its notice is drawn, not waited for.
    TConverterFirstNotice::SetShowHandler([&](QDialog *notice) {
        if (dialogs) {
            notice->show();
            QCoreApplication::processEvents();
            notice->grab().save(stem + QStringLiteral("-notice.png"));
        }
    });
    if (!language.isEmpty())
        Translator().SetLanguage(language);
    // The program builds its icon in; here it comes from the data folder.
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128})
        icon.addFile(FindAppDataFile(QStringLiteral("icons/fenwray-%1.png").arg(size)));
    QApplication::setWindowIcon(icon);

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
    if (dialogs) {
        TfmAbout about(TheApp().Name(), AppVersion(), TheApp().ProductURL(), &window);
        about.show();
        QCoreApplication::processEvents();
        about.grab().save(stem + QStringLiteral("-about.png"));
    }
    return 0;
}
