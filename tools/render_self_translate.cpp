// Renders the translation editor to a PNG, so its layout can be looked at
// without a display:
//   render_self_translate [LANGUAGE] [create|edit] [OUT.png] [ROW]
// The window shows in LANGUAGE (default en), creating Dutch from it or
// editing it, on a screen of 1024 x 768.
#include "i18n/MyLocaleInfo.h"
#include "i18n/OstrelTranslator.h"
#include "i18n/fmSelfTranslate.h"
#include "support/platform/KnownFolders.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPainter>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    QApplication app(argc, argv);
    const QString language = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("en");
    const bool edit = argc > 2 && qstrcmp(argv[2], "edit") == 0;
    const QString out = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("self-translate.png");

    SetUserLocaleOverride(QStringLiteral("en_US"));
    TranslatorWithPath(MakeDataFolder(QStringLiteral("Fenwray"), QString(),
                                      dir.filePath(QStringLiteral("config/Brinmoor"))));
    Translator().SetLanguage(language);
    QElapsedTimer clock;
    clock.start();
    TfmSelfTranslate form;
    std::fprintf(stderr, "window made in %lld ms\n", static_cast<long long>(clock.elapsed()));
    if (edit) {
        form.findChild<QRadioButton *>(QStringLiteral("rbEditExistingTranslation"))->setChecked(true);
    } else {
        auto *box = form.findChild<QComboBox *>(QStringLiteral("cbLanguageLocale"));
        box->setCurrentIndex(box->findData(QStringLiteral("nl")));
    }
    auto *grid = form.findChild<QTableWidget *>(QStringLiteral("listTranslation"));
    form.show();
    QApplication::processEvents();
    // Further down, where the help texts run over several lines.
    const int row = argc > 4 ? QByteArray(argv[4]).toInt() : 12;
    grid->setCurrentCell(row, 1);
    grid->scrollToItem(grid->item(row, 1), QAbstractItemView::PositionAtTop);
    QApplication::processEvents();

    // The window on a screen of the smallest size the program supports.
    QImage screen(1024, 768, QImage::Format_RGB32);
    screen.fill(QColor(0x30, 0x40, 0x50));
    QPainter painter(&screen);
    painter.drawPixmap((1024 - form.width()) / 2, (768 - form.height()) / 2, form.grab());
    painter.end();
    if (!screen.save(out)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        return 1;
    }
    std::printf("%s\n", qPrintable(out));
    return 0;
}
