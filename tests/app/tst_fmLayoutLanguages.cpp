// Every shipped language laid out in the main window and its dialogs at
// 1024x768 and at the window's minimum size: no text cut, no control
// reaching outside its parent. Longer languages (Russian, Ukrainian) are
// where a layout that holds in English gives way.

#include "support/fmFileDialogs.h"
#include "app/fmMain.h"
#include "i18n/OstrelTranslator.h"
#include "i18n/fmSelfTranslate.h"
#include "support/fmAbout.h"
#include "support/fmConverterFirstNotice.h"
#include "support/platform/LocaleFacts.h"

#include "TestEnvironment.h"

#include <QtTest>
#include <QtWidgets>

#include <memory>
#include <optional>

namespace {

// Takes out each ampersand that has a character after it, since a mnemonic mark takes no room on
// screen: "Select &All" is measured as "Select All".
QString Plain(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("&(?=.)")));
    return text;
}

// Walks from the widget up to its window and puts each name in front, so the path reads from the
// outside in. Unnamed widgets and Qt's own are left out; the class at the end helps where the
// widget itself has no name.
QString Where(const QWidget *w)
{
    QStringList chain;
    for (const QWidget *p = w; p; p = p->parentWidget())
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_")))
            chain.prepend(p->objectName());
    return chain.join(QLatin1Char('/')) + QStringLiteral(" (%1)").arg(QLatin1String(w->metaObject()->className()));
}

// A scroll area's content may be larger than its view: that is what
// scrolling is for, unless the area does not scroll that way.
bool InsideScrolledContent(const QWidget *w)
{
    // The area itself has to confirm its viewport, because its scroll bars are also children
    // further down and are not content.
    const QWidget *viewport = w->parentWidget();
    auto *area = viewport ? qobject_cast<const QAbstractScrollArea *>(viewport->parentWidget()) : nullptr;
    return area && area->viewport() == viewport;
}

// Faults of one window as it is shown now.
QStringList LayoutFaults(QWidget *window)
{
    QStringList faults;
    // The search covers the whole tree, so controls in nested panels are checked as well as direct
    // children.
    const auto widgets = window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        // Hidden widgets and pages not on top have no layout worth checking. Child windows are
        // left out because their geometry is relative to the screen and not to the parent.
        if (!w->isVisibleTo(window) || w->isWindow() || w->objectName().startsWith(QLatin1String("qt_scrollarea")))
            continue;
        QWidget *parent = w->parentWidget();
        // The geometry is in the parent's coordinates, so it is compared with rect(), which starts
        // at 0,0. Children of a tab bar and widgets without width are exempt.
        if (parent && !InsideScrolledContent(w) && !parent->rect().contains(w->geometry())
            && !qobject_cast<QTabBar *>(parent) && w->width() > 0)
            faults << Where(w) + QStringLiteral(" reaches outside its parent: %1,%2 %3x%4 in %5x%6")
                                     .arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height())
                                     .arg(parent->width()).arg(parent->height());
        // Content may be taller than its view. Its width counts only where the sideways scroll bar
        // is switched off, as nobody could reach the part beyond the edge.
        if (InsideScrolledContent(w)) {
            auto *area = qobject_cast<QAbstractScrollArea *>(parent->parentWidget());
            if (area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff && w->width() > parent->width())
                faults << Where(w) + QStringLiteral(" wider than its view that does not scroll sideways");
        }
        if (auto *label = qobject_cast<QLabel *>(w)) {
            // With rich text the string holds markup, so its measured width would say nothing
            // about the text drawn.
            if (label->text().isEmpty() || label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text()))
                continue;
            // A label that gives way shows its whole text as its tooltip.
            if (label->toolTip() == label->text())
                continue;
            // A wrapped label runs out of height, any other out of width. For the latter only the
            // first line is measured. One pixel too little is tolerated in both cases.
            const QRect room = label->contentsRect();
            if (label->wordWrap()) {
                if (label->heightForWidth(label->width()) > label->height() + 1)
                    faults << Where(w) + QStringLiteral(" cut: \"%1\" needs %2 px of height, has %3")
                                             .arg(Plain(label->text())).arg(label->heightForWidth(label->width()))
                                             .arg(label->height());
            } else if (label->fontMetrics().horizontalAdvance(Plain(label->text()).section(QLatin1Char('\n'), 0, 0))
                       > room.width() + 1) {
                faults << Where(w) + QStringLiteral(" cut: \"%1\" in %2 px").arg(Plain(label->text())).arg(room.width());
            }
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            if (button->text().isEmpty() || qobject_cast<QToolButton *>(w))
                continue;
            // A wrapping check box lays its text out in lines of its own.
            if (button->sizePolicy().hasHeightForWidth()) {
                if (button->heightForWidth(button->width()) > button->height() + 1)
                    faults << Where(w) + QStringLiteral(" cut: \"%1\"").arg(Plain(button->text()));
                // A wrapped box may be narrower than its size hint, so it must not go on to the
                // width test below.
                continue;
            }
            if (button->width() + 1 < button->sizeHint().width())
                faults << Where(w) + QStringLiteral(" cut: \"%1\" needs %2 px, has %3")
                                         .arg(Plain(button->text())).arg(button->sizeHint().width()).arg(button->width());
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            // A combo box may be narrower than its longest entry, so it is held to the minimum
            // hint and not to the full one.
            if (combo->width() + 1 < combo->minimumSizeHint().width())
                faults << Where(w) + QStringLiteral(" narrower than its smallest size: %1 < %2")
                                         .arg(combo->width()).arg(combo->minimumSizeHint().width());
        }
    }
    return faults;
}

// Turns the resource names into the codes SetLanguage takes: LNG_EN_CA loses its first four
// characters and becomes en-ca.
QStringList ShippedLanguages()
{
    // The built-in files are named LNG_DE, LNG_EN_CA, ...
    (void)Translator();
    QStringList codes;
    for (const QString &f : QDir(QStringLiteral(":/lng")).entryList())
        if (f.startsWith(QLatin1String("LNG_")))
            codes << f.mid(4).toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
    return codes;
}

} // namespace

class tst_fmLayoutLanguages : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void mainWindowHoldsItsLayout_data();
    void mainWindowHoldsItsLayout();
    void dialogsHoldTheirLayout_data();
    void dialogsHoldTheirLayout();

private:
    void LanguageRows(bool sizes);
    std::optional<TTestEnvironment> FEnv;
};

// Both handlers stand in for dialogs that would wait for a user: the file dialog answers with no
// file, and the notice is not shown.
void tst_fmLayoutLanguages::init()
{
    FEnv.emplace();
    TFileDialogs::SetOpenHandler([](QWidget *, const TFileDialogRequest &) { return QStringList(); });
    TConverterFirstNotice::SetShowHandler([](QDialog *) {});
}

// The translator outlives the windows, so the language has to be set back or it would carry over
// into the next row.
void tst_fmLayoutLanguages::cleanup()
{
    Translator().SetLanguage(QStringLiteral("en"));
    FEnv.reset();
}

// Serves both tests. With sizes each language gets a second row at the smallest size; the dialog
// test asks for one row and does not fetch that column.
void tst_fmLayoutLanguages::LanguageRows(bool sizes)
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("smallest");
    const QStringList codes = ShippedLanguages();
    // An empty resource folder would give no rows at all, so the number of languages is checked
    // first.
    QVERIFY(codes.size() >= 10);
    for (const QString &code : codes) {
        QTest::newRow(qPrintable(code + QStringLiteral(" 1024x768"))) << code << false;
        if (sizes)
            QTest::newRow(qPrintable(code + QStringLiteral(" smallest"))) << code << true;
    }
}

void tst_fmLayoutLanguages::mainWindowHoldsItsLayout_data()
{
    LanguageRows(true);
}

void tst_fmLayoutLanguages::mainWindowHoldsItsLayout()
{
    QFETCH(QString, language);
    QFETCH(bool, smallest);
    Translator().SetLanguage(language);
    TfmMain w;
    // The room a 1024x768 screen leaves inside a window manager's frame.
    w.resize(smallest ? w.minimumSizeHint() : QSize(1016, 736));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The layout is checked with rows in the grid, not only on an empty window.
    w.OpenFiles({QStringLiteral(FENWRAY_TEST_DATA "/app/bank-and-card-with-split.qif")});
    QCoreApplication::processEvents();
    // A layout can refuse to become as small as asked. A language that needs more room than
    // 1016x736 fails here.
    QVERIFY2(w.width() <= 1016 && w.height() <= 736, qPrintable(QStringLiteral("%1x%2").arg(w.width()).arg(w.height())));
    const QStringList faults = LayoutFaults(&w);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    // Every page's name is on the tab bar, none scrolled away.
    auto *pages = w.findChild<QTabWidget *>(QStringLiteral("pcMain"));
    for (int i = 0; i < pages->count(); ++i)
        QVERIFY2(pages->tabBar()->rect().contains(pages->tabBar()->tabRect(i)), qPrintable(pages->tabText(i)));
}

void tst_fmLayoutLanguages::dialogsHoldTheirLayout_data()
{
    LanguageRows(false);
}

void tst_fmLayoutLanguages::dialogsHoldTheirLayout()
{
    QFETCH(QString, language);
    Translator().SetLanguage(language);
    TfmMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    // Declared after the window and so destroyed before it: each dialog leaves its parent before
    // the window deletes its remaining children.
    std::vector<std::unique_ptr<QWidget>> dialogs;
    dialogs.emplace_back(new TfmAbout(QStringLiteral("Fenwray"), QStringLiteral("1.0.0.0"),
                                      QStringLiteral("https://www.brinmoor.example/fenwray/"), &w));
    dialogs.emplace_back(TConverterFirstNotice::Build(&w));
    dialogs.emplace_back(new TfmSelfTranslate(&w));
    for (const auto &dialog : dialogs) {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QCoreApplication::processEvents();
        QVERIFY2(dialog->width() <= 1016 && dialog->height() <= 736, qPrintable(Where(dialog.get())));
        const QStringList faults = LayoutFaults(dialog.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        dialog->hide();
    }
}

QTEST_MAIN(tst_fmLayoutLanguages)
#include "tst_fmLayoutLanguages.moc"
