// Renders the CSV mapping dialog with a file loaded to a PNG, so its layout
// can be looked at without a display:
//   render_csv_mapping [--language=CODE] [--size=WxH] FILE.csv [OUT.png]
// The dialog gets the size it opens with unless --size names one; the
// picture goes to csv-mapping.png in the current folder unless named.
#include "app/fmCSVMapping.h"
#include "formats/CSVText.h"
#include "i18n/OstrelTranslator.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    QApplication app(argc, argv);
    QString language;
    QStringList size;
    QStringList positional;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QLatin1String("--language=")))
            language = arg.mid(11);
        else if (arg.startsWith(QLatin1String("--size=")))
            size = arg.mid(7).split(QLatin1Char('x'));
        else
            positional << arg;
    }
    if (positional.isEmpty()) {
        std::fprintf(stderr, "usage: render_csv_mapping [--language=CODE] [--size=WxH] FILE.csv [OUT.png]\n");
        return 2;
    }
    QFile f(positional[0]);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(positional[0]));
        return 1;
    }
    if (!language.isEmpty())
        Translator().SetLanguage(language);
    const QString picture = positional.value(1, QStringLiteral("csv-mapping.png"));
    TfmCSVMapping dialog(positional[0], TCSVText::Decode(f.readAll()).Text, TCSVMapping(), dir.path() + QLatin1Char('/'),
                         QString());
    if (size.size() == 2)
        dialog.resize(size[0].toInt(), size[1].toInt());
    dialog.show();
    QCoreApplication::processEvents();
    if (!dialog.grab().save(picture)) {
        std::fprintf(stderr, "cannot save %s\n", qPrintable(picture));
        return 1;
    }
    std::printf("%s %dx%d (smallest %dx%d)\n", qPrintable(picture), dialog.width(), dialog.height(),
                dialog.minimumSizeHint().width(), dialog.minimumSizeHint().height());
    return 0;
}
