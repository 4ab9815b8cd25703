#include "app/fmMain.h"

#include "app/HintHelper.h"
#include "app/fmMainParts.h"
#include "app/fmPayeeMappingEditor.h"
#include "app/fmPreview.h"
#include "app/fmRawView.h"
#include "app/fmTransactionGrid.h"
#include "app/fmTransactionModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>
#include <vector>

using namespace fmmain;

namespace {

// Page tabs that share a narrow bar fairly: short names stay whole and the
// longest give way first ("Payee Mapping" in Russian is three times the
// others), where a plain bar would cut every name down to a letter or two.
class TFairTabBar : public QTabBar
{
protected:
    QSize tabSizeHint(int index) const override
    {
        const QSize natural = QTabBar::tabSizeHint(index);
        const int room = width();
        if (room <= 0 || elideMode() == Qt::ElideNone)
            return natural;
        std::vector<int> widths;
        for (int i = 0; i < count(); ++i)
            widths.push_back(QTabBar::tabSizeHint(i).width());
        if (std::accumulate(widths.begin(), widths.end(), 0) <= room)
            return natural;
        std::sort(widths.begin(), widths.end());
        int left = room;
        int cap = widths.back();
        for (size_t i = 0; i < widths.size(); ++i) {
            const int share = left / int(widths.size() - i);
            if (widths[i] > share) {
                cap = share;
                break;
            }
            left -= widths[i];
        }
        return QSize(std::min(natural.width(), cap), natural.height());
    }
};

// The status line: a long outcome (a load with notes on its dates) gives
// way with an ellipsis instead of widening the window; the whole text is
// its tooltip, and a screen reader reads it whole.
class TGivingLabel : public QLabel
{
public:
    TGivingLabel() { setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); }
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRect room = contentsRect();
        painter.drawText(room, int(alignment()), fontMetrics().elidedText(text(), Qt::ElideRight, room.width()));
    }
};

class TPageControl : public QTabWidget
{
public:
    TPageControl() { setTabBar(new TFairTabBar); }
};

} // namespace

void TfmMain::BuildLayout()
{
    // Room to spare on a 1024x768 screen; RestoreGeometry clamps it to
    // smaller ones.
    resize(960, 640);
    setAcceptDrops(true);

    auto *central = new QWidget;
    auto *outer = new QVBoxLayout(central);

    outer->addLayout(BuildFileBar());

    auto *body = new QHBoxLayout;
    body->addWidget(BuildLeftPanel());

    auto *split = Named(new QSplitter(Qt::Horizontal), "spMain");
    split->addWidget(BuildCentre());
    auto *right = Named(new QSplitter(Qt::Vertical), "spRight");
    right->addWidget(BuildOutputPanel());
    right->addWidget(BuildHelpPanel());
    right->setStretchFactor(0, 3);
    right->setStretchFactor(1, 1);
    split->addWidget(right);
    // The grid takes the width the window gains; neither side can be
    // dragged out of sight.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    split->setCollapsible(0, false);
    split->setCollapsible(1, false);
    right->setCollapsible(0, false);
    right->setCollapsible(1, false);
    spMain = split;
    body->addWidget(split, 1);
    outer->addLayout(body, 1);
    setCentralWidget(central);

    BuildStatusBar();
}

QHBoxLayout *TfmMain::BuildFileBar()
{
    auto *top = new QHBoxLayout;
    edFileName = Named(new QLineEdit, "edFileName");
    // Files dropped on the box load like files dropped on the window.
    edFileName->setAcceptDrops(false);
    edFileName->installEventFilter(this);
    connect(edFileName, &QLineEdit::returnPressed, this, &TfmMain::edFileNameKeyPress);
    btReadFile = Named(new QPushButton(QStringLiteral("Browse")), "btReadFile");
    connect(btReadFile, &QPushButton::clicked, this, &TfmMain::btReadFileClick);
    top->addWidget(edFileName, 1);
    top->addWidget(btReadFile);
    return top;
}

void TfmMain::BuildStatusBar()
{
    // Loading and the outcome of every load and Convert are told here: a
    // label, so a screen reader finds the text.
    laStatus = Named(new TGivingLabel, "laStatus");
    FProgress = Named(new QProgressBar, "pbLoading");
    FProgress->setRange(0, 0);
    FProgress->setMaximumWidth(200);
    btCancelLoad = Named(new QPushButton(Texts().Cancel), "btCancelLoad");
    // Esc cancels at once; a button's own shortcut would click it only
    // after its pressed look has shown, when the file may be read.
    FEscape = new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &TfmMain::btCancelLoadClick);
    connect(btCancelLoad, &QPushButton::clicked, this, &TfmMain::btCancelLoadClick);
    statusBar()->addWidget(laStatus, 1);
    statusBar()->addPermanentWidget(FProgress);
    statusBar()->addPermanentWidget(btCancelLoad);
    ShowLoadingControls(false);
}

QWidget *TfmMain::BuildLeftPanel()
{
    auto *panel = Named(new QWidget, "pnLeft");
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);

    cbInputDateFormat = Named(new QComboBox, "cbInputDateFormat");
    cbInputDateFormat->addItems(TMainSettings::InputDateFormats());
    layout->addWidget(Label(QStringLiteral("Dates:"), "laInputDateFormat", cbInputDateFormat));
    layout->addWidget(cbInputDateFormat);

    edYear = Named(new QSpinBox, "edYear");
    edYear->setRange(1900, 1900);
    // The wheel would change every loaded date in passing.
    edYear->installEventFilter(this);
    layout->addWidget(Label(QStringLiteral("Set year if missing:"), "laYear", edYear));
    layout->addWidget(edYear);

    btChangeAmountSign = Named(new QPushButton(QStringLiteral("Change + / -")), "btChangeAmountSign");
    connect(btChangeAmountSign, &QPushButton::clicked, this, &TfmMain::btChangeAmountSignClick);
    layout->addSpacing(12);
    layout->addWidget(btChangeAmountSign);

    ckSelectAll = Named(new QCheckBox(QStringLiteral("Select &All")), "ckSelectAll");
    ckSelectAll->setChecked(true);
    connect(ckSelectAll, &QCheckBox::clicked, this, &TfmMain::ckSelectAllClick);
    layout->addWidget(ckSelectAll);
    layout->addStretch(1);
    return panel;
}

QWidget *TfmMain::BuildCentre()
{
    pcMain = Named(new TPageControl, "pcMain");

    auto *transactions = Named(new QWidget, "tsTransactions");
    auto *tl = new QVBoxLayout(transactions);
    lvImport = Named(new TTransactionGrid(FModel), "lvImport");
    connect(lvImport, &QAbstractItemView::doubleClicked, this, &TfmMain::lvImportItemDblClick);
    // After an edit the status line tells the rows as they are now.
    connect(lvImport, &TTransactionGrid::RowsEdited, this, &TfmMain::ShowState);
    connect(FModel, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                if (roles.contains(Qt::CheckStateRole) && !FLoading)
                    ShowState();
            });
    tl->addWidget(lvImport, 1);
    auto *convertRow = new QHBoxLayout;
    btSave = Named(new QPushButton(QStringLiteral("Convert")), "btSave");
    btSave->setDefault(false);
    connect(btSave, &QPushButton::clicked, this, &TfmMain::btSaveClick);
    convertRow->addStretch(1);
    convertRow->addWidget(btSave);
    tl->addLayout(convertRow);
    pcMain->addTab(transactions, QStringLiteral("Transactions"));

    auto *source = Named(new QWidget, "tsSource");
    auto *sl = new QVBoxLayout(source);
    pcSource = Named(new QTabWidget, "pcSource");
    meFileSource = Named(new TRawView, "meFileSource");
    auto *rawPage = Named(new QWidget, "tsRawView");
    auto *rl = new QVBoxLayout(rawPage);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(meFileSource);
    pcSource->addTab(rawPage, QStringLiteral("Raw View"));
    sl->addWidget(pcSource);
    pcMain->addTab(source, QStringLiteral("Source"));

    auto *mapping = Named(new QWidget, "tsPayeeMapping");
    auto *ml = new QVBoxLayout(mapping);
    PayeeMapping = Named(new TPayeeMappingEditor, "PayeeMapping");
    ml->addWidget(PayeeMapping, 1);
    auto *forms = Named(new QLabel(QStringLiteral("Supported forms for \"original\": Payee, Payee*, *Payee, *Payee*")),
                        "laPayeeMappingForms");
    // Wrapped, so the page does not hold the window wider than a small screen.
    forms->setWordWrap(true);
    ml->addWidget(forms);
    pcMain->addTab(mapping, QStringLiteral("Payee Mapping"));

    FPreview = new TfmPreview([this](int maxLines, qsizetype &moreLines) {
        TakeOutputSettings();
        const QStringList lines = FWorkflow.PreviewDocument(maxLines, moreLines);
        // The writer may have cleaned check numbers; that is no change to preview.
        FPreviewing = true;
        FModel->TextsChanged();
        FPreviewing = false;
        return lines;
    });
    pcMain->addTab(FPreview, QStringLiteral("Preview")); // 10551
    // Ctrl+PgDn and Ctrl+PgUp turn the pages wherever the focus is, as
    // Ctrl+Tab does.
    const auto turn = [this](int by) {
        pcMain->setCurrentIndex((pcMain->currentIndex() + by + pcMain->count()) % pcMain->count());
    };
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), this, [turn] { turn(1); });
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), this, [turn] { turn(-1); });
    // Long page names give way with an ellipsis: a scrolling tab bar would
    // hide a page, and its scroll buttons would be stops of the Tab order.
    for (QTabWidget *pages : {pcMain, pcSource}) {
        pages->setElideMode(Qt::ElideRight);
        pages->setUsesScrollButtons(false);
    }
    const auto rowsChanged = [this] {
        if (!FPreviewing)
            FPreview->Schedule();
    };
    connect(FModel, &QAbstractItemModel::dataChanged, this, rowsChanged);
    connect(FModel, &QAbstractItemModel::modelReset, this, rowsChanged);
    connect(FModel, &QAbstractItemModel::layoutChanged, this, rowsChanged);
    return pcMain;
}

QWidget *TfmMain::BuildHelpPanel()
{
    auto *panel = Named(new QWidget, "pnHelp");
    auto *layout = new QVBoxLayout(panel);
    laHelpHint = Named(new QLabel, "laHelpHint");
    laHelpHint->setWordWrap(true);
    laHelpHint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(laHelpHint, 1);
    btHint = Named(new QPushButton(QStringLiteral("Help")), "btHint");
    btHint->setVisible(false);
    connect(btHint, &QPushButton::clicked, this, &TfmMain::btHintClick);
    layout->addWidget(btHint, 0, Qt::AlignRight);
    // Room for the longest hints without scrolling.
    panel->setMinimumHeight(laHelpHint->fontMetrics().lineSpacing() * 5 + btHint->sizeHint().height()
                            + layout->contentsMargins().top() + layout->contentsMargins().bottom());
    return panel;
}

void TfmMain::NameControlsAfterLabels()
{
    auto visible = [](const QString &text) {
        QString plain = text;
        plain.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
        return plain;
    };
    for (QLabel *label : findChildren<QLabel *>()) {
        QWidget *buddy = label->buddy();
        if (!buddy)
            continue;
        buddy->setAccessibleName(visible(label->text()));
        // The edit inside an editable combo box takes the focus, and a
        // screen reader announces it on its own: it carries the label too.
        if (auto *combo = qobject_cast<QComboBox *>(buddy); combo && combo->lineEdit())
            combo->lineEdit()->setAccessibleName(visible(label->text()));
    }
    // Controls without a label of their own take the text that stands for
    // them: the file box its hint, the views their page's tab.
    edFileName->setAccessibleName(Texts().FileBoxHint);
    lvImport->setAccessibleName(visible(pcMain->tabText(pcMain->indexOf(lvImport->parentWidget()))));
    meFileSource->setAccessibleName(visible(pcSource->tabText(0)));
    PayeeMapping->setAccessibleName(visible(pcMain->tabText(pcMain->indexOf(PayeeMapping->parentWidget()))));
    // A screen reader reads the help panel's hint of a control as its
    // description; the general hint is no description of any one control.
    const QString general = THintHelper::GetHint(QString()).Hint;
    for (QWidget *w : findChildren<QWidget *>()) {
        const QString name = w->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        const QString hint = THintHelper::GetHint(name).Hint;
        if (!hint.isEmpty() && hint != general)
            w->setAccessibleDescription(hint);
    }
    // The boxes' own hints, shown while they are empty, come after.
    for (QComboBox *box : {edOFXBankID, cbBranchID}) {
        const QString hint = box->accessibleDescription();
        box->setAccessibleDescription(hint.isEmpty() ? box->toolTip() : hint + QLatin1Char('\n') + box->toolTip());
    }
}

void TfmMain::OrderTabChain()
{
    // File box, Browse, the left panel, the grid, the output panel, Convert,
    // then the page tabs. The output panel's controls keep the order they
    // were added in, so one added later takes its place without being
    // listed here; only simple widgets are moved, since moving a box with
    // an edit inside splits the pair.
    // The page control itself is no stop: its tab bar is one, after Convert.
    // The page control hands its focus policy to its tab bar, its focus
    // proxy, and Qt would treat the bar as standing before the pages: the
    // bar becomes a control of its own.
    pcMain->setFocusProxy(nullptr);
    pcMain->setFocusPolicy(Qt::NoFocus);
    pcMain->tabBar()->setFocusPolicy(Qt::TabFocus);
    setTabOrder(ckSelectAll, lvImport);
    QWidget *panel = sbOutput->widget();
    QWidget *last = nullptr;
    for (QWidget *w = panel->nextInFocusChain(); w != panel; w = w->nextInFocusChain())
        if (panel->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus))
            last = w;
    if (last) {
        setTabOrder(last, btSave);
        setTabOrder(btSave, pcMain->tabBar());
    }
}
