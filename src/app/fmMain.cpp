#include "app/fmMain.h"

#include "app/HintHelper.h"
#include "app/OutputChecks.h"
#include "app/ParsedTransactionView.h"
#include "app/StartUpFiles.h"
#include "app/fmAccessibleComboBox.h"
#include "app/fmBalanceEdit.h"
#include "app/fmCurrencyBox.h"
#include "app/fmFileDialogs.h"
#include "app/fmPayeeMappingEditor.h"
#include "app/fmPreview.h"
#include "app/fmRawView.h"
#include "app/fmTransactionGrid.h"
#include "app/fmTransactionModel.h"
#include "app/fmWrapCheckBox.h"
#include "formats/OFXParser.h"
#include "i18n/MyLocaleInfo.h"
#include "i18n/OstrelTranslator.h"
#include "i18n/fmSelfTranslate.h"
#include "model/Date.h"
#include "recognize/DateHelper.h"
#include "support/CurrencyList.h"
#include "support/Dialogs.h"
#include "support/MyApp.h"
#include "support/Storage.h"
#include "support/fmAbout.h"
#include "support/fmConverterFirstNotice.h"
#include "support/platform/Clock.h"
#include "support/platform/KnownFolders.h"
#include "support/platform/LocaleFacts.h"
#include "update/fmSelfUpdate.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QToolTip>
#include <QWheelEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

const QString ProductCode = QStringLiteral("Fenwray");

TfmMain::TIntuBidLookup &IntuBidLookup()
{
    static TfmMain::TIntuBidLookup lookup;
    return lookup;
}

template <typename W>
W *Named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel *Label(const QString &text, const char *name, QWidget *buddy)
{
    QLabel *label = Named(new QLabel(text), name);
    label->setBuddy(buddy);
    return label;
}

QComboBox *EditableBox(const char *name)
{
    QComboBox *box = Named(new QComboBox, name);
    box->setEditable(true);
    // Typed values are not added as items: these boxes keep their lists.
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

// The folder part of a path as the user typed it; empty when there is none.
QString FolderPart(const QString &path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString NamePart(const QString &path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}

bool IsExistingFile(const QString &path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && info.isFile();
}

// Selects the item with this text, or the first item when there is none.
void SelectItemOrFirst(QComboBox *box, const QString &text)
{
    const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    box->setCurrentIndex(index >= 0 ? index : (box->count() > 0 ? 0 : -1));
}

} // namespace

TfmMain::TTexts &TfmMain::Texts()
{
    static TTexts texts;
    return texts;
}

void TfmMain::SetIntuBidLookup(TIntuBidLookup lookup)
{
    IntuBidLookup() = std::move(lookup);
}

TfmMain::TfmMain(const QStringList &args, QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("fmMain"));
    TAccessibleComboBox::Install();
    FModel = new TTransactionModel(FWorkflow, this);
    BuildLayout();
    BuildMenus();
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &TfmMain::FocusChanged);
    FWorkflow.SetProgressHandler([this](int mode, int progress) { LoadingProgress(mode, progress); });
    FormCreate(args);
}

TfmMain::~TfmMain()
{
    if (TOstrelTranslator *translator = ExistingTranslator())
        translator->RemoveForm(this);
    qApp->removeEventFilter(this);
    disconnect(qApp, nullptr, this, nullptr);
    // The views and their model go while the workflow they show still
    // exists; the workflow then releases the transactions.
    delete takeCentralWidget();
    delete FModel;
    FModel = nullptr;
}

// ---- layout

void TfmMain::BuildLayout()
{
    // Room to spare on a 1024x768 screen; RestoreGeometry clamps it to
    // smaller ones.
    resize(960, 640);
    setAcceptDrops(true);

    auto *central = new QWidget;
    auto *outer = new QVBoxLayout(central);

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
    outer->addLayout(top);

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

    // Loading and the outcome of every load and Convert are told here: a
    // label, so a screen reader finds the text.
    laStatus = Named(new QLabel, "laStatus");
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
    pcMain = Named(new QTabWidget, "pcMain");

    auto *transactions = Named(new QWidget, "tsTransactions");
    auto *tl = new QVBoxLayout(transactions);
    lvImport = Named(new TTransactionGrid(FModel), "lvImport");
    connect(lvImport, &QAbstractItemView::doubleClicked, this, &TfmMain::lvImportItemDblClick);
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
    const auto rowsChanged = [this] {
        if (!FPreviewing)
            FPreview->Schedule();
    };
    connect(FModel, &QAbstractItemModel::dataChanged, this, rowsChanged);
    connect(FModel, &QAbstractItemModel::modelReset, this, rowsChanged);
    connect(FModel, &QAbstractItemModel::layoutChanged, this, rowsChanged);
    return pcMain;
}

QWidget *TfmMain::BuildOutputPanel()
{
    auto *panel = Named(new QWidget, "pnOutput");
    auto *grid = new QGridLayout(panel);
    int row = 0;
    auto addRow = [&](QLabel *label, QWidget *field) {
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    };

    cbTarget = Named(new QComboBox, "cbTarget");
    addRow(Label(QStringLiteral("Target:"), "laTarget", cbTarget), cbTarget);

    // A check's warning sits under the box it is about, shown only then.
    const auto addWarning = [&](const char *name, const char *accessibleName) {
        auto *warning = Named(new QLabel, name);
        warning->setWordWrap(true);
        warning->setVisible(false);
        warning->setStyleSheet(QStringLiteral("color: #a03000;"));
        warning->setAccessibleName(QLatin1String(accessibleName));
        grid->addWidget(warning, row++, 1);
        return warning;
    };

    edINTUBID = EditableBox("edINTUBID");
    edINTUBID->installEventFilter(this);
    addRow(Label(QStringLiteral("INTU.BID:"), "laINTUBID", edINTUBID), edINTUBID);
    auto *bidButtons = new QHBoxLayout;
    btSetUSINTUBID = Named(new QPushButton(QStringLiteral("US")), "btSetUSINTUBID");
    btSetCanadaINTUBID = Named(new QPushButton(QStringLiteral("Canada")), "btSetCanadaINTUBID");
    btLookUpINTUBID = Named(new QPushButton(QStringLiteral("Look up")), "btLookUpINTUBID");
    btLookUpINTUBID->setVisible(bool(IntuBidLookup()));
    connect(btSetUSINTUBID, &QPushButton::clicked, this, &TfmMain::btSetUSINTUBIDClick);
    connect(btSetCanadaINTUBID, &QPushButton::clicked, this, &TfmMain::btSetCanadaINTUBIDClick);
    connect(btLookUpINTUBID, &QPushButton::clicked, this, &TfmMain::btLookUpINTUBIDClick);
    bidButtons->addWidget(btSetUSINTUBID);
    bidButtons->addWidget(btSetCanadaINTUBID);
    bidButtons->addWidget(btLookUpINTUBID);
    bidButtons->addStretch(1);
    grid->addLayout(bidButtons, row++, 1);
    laINTUBIDWarning = addWarning("laINTUBIDWarning", "INTU.BID warning");

    cbOFXAccountType = EditableBox("cbOFXAccountType");
    cbOFXAccountType->addItems(TOutputSettings::AccountTypes());
    addRow(Label(QStringLiteral("Account Type:"), "laOFXAccountType", cbOFXAccountType), cbOFXAccountType);

    edOFXAccountNumber = EditableBox("edOFXAccountNumber");
    addRow(Label(QStringLiteral("Account #:"), "laOFXAccountNumber", edOFXAccountNumber), edOFXAccountNumber);
    laOFXAccountNumberWarning = addWarning("laOFXAccountNumberWarning", "Account number warning");

    edOFXCurrency = Named(new TCurrencyBox, "edOFXCurrency");
    addRow(Label(QStringLiteral("Currency:"), "laOFXCurrency", edOFXCurrency), edOFXCurrency);
    laOFXCurrencyWarning = addWarning("laOFXCurrencyWarning", "Currency warning");

    edOFXBalance = Named(new TBalanceEdit, "edOFXBalance");
    addRow(Label(QStringLiteral("End balance:"), "laOFXBalance", edOFXBalance), edOFXBalance);

    edOFXBankID = EditableBox("edOFXBankID");
    edOFXBankID->lineEdit()->setPlaceholderText(QStringLiteral("Try to enter bank id as 9 digits number (add leading zeros)")); // 10603
    // A hint longer than the box is cut; its tooltip reads in full.
    edOFXBankID->setToolTip(edOFXBankID->lineEdit()->placeholderText());
    addRow(Label(QStringLiteral("Bank ID:"), "laOFXBankID", edOFXBankID), edOFXBankID);
    laOFXBankIDWarning = addWarning("laOFXBankIDWarning", "Bank ID warning");

    cbBranchID = EditableBox("cbBranchID");
    cbBranchID->lineEdit()->setPlaceholderText(QStringLiteral("Leave empty unless your software needs it")); // 10604
    cbBranchID->setToolTip(cbBranchID->lineEdit()->placeholderText());
    addRow(Label(QStringLiteral("Branch ID:"), "laBranchID", cbBranchID), cbBranchID);

    cbOFXEncoding = Named(new QComboBox, "cbOFXEncoding");
    cbOFXEncoding->addItems(TOutputSettings::Encodings());
    addRow(Label(QStringLiteral("Encoding:"), "laOFXEncoding", cbOFXEncoding), cbOFXEncoding);

    ckPayeeMemoDuplicate = Named(new TWrapCheckBox(QStringLiteral("Duplicate Payee as Memo when missing")),
                                 "ckPayeeMemoDuplicate");
    ckPayeeMemoDuplicate->setChecked(true);
    grid->addWidget(ckPayeeMemoDuplicate, row++, 0, 1, 2);
    ckDeterministicReference = Named(new TWrapCheckBox(QStringLiteral("Generate the reference from date, amount, payee, check")),
                                     "ckDeterministicReference");
    grid->addWidget(ckDeterministicReference, row++, 0, 1, 2);
    ckStandardInvestments = Named(new TWrapCheckBox(QStringLiteral("Standard investment records")), // 10550
                                  "ckStandardInvestments");
    grid->addWidget(ckStandardInvestments, row++, 0, 1, 2);
    ckOpenAfterSave = Named(new TWrapCheckBox(QStringLiteral("Open After Save")), "ckOpenAfterSave");
    ckOpenAfterSave->setChecked(true);
    grid->addWidget(ckOpenAfterSave, row++, 0, 1, 2);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);

    for (QComboBox *box : {edINTUBID, edOFXAccountNumber, edOFXBankID, cbBranchID, cbOFXAccountType})
        connect(box, &QComboBox::editTextChanged, this, &TfmMain::OutputChanged);
    for (QComboBox *box : {cbTarget, static_cast<QComboBox *>(edOFXCurrency), cbOFXEncoding})
        connect(box, &QComboBox::currentTextChanged, this, &TfmMain::OutputChanged);
    for (QCheckBox *box : {ckPayeeMemoDuplicate, ckDeterministicReference, ckStandardInvestments})
        connect(box, &QCheckBox::toggled, this, &TfmMain::OutputChanged);
    connect(edOFXBalance, &QDoubleSpinBox::valueChanged, this, &TfmMain::OutputChanged);

    sbOutput = Named(new QScrollArea, "sbOutput");
    sbOutput->setWidgetResizable(true);
    // The check boxes wrap their texts, so the panel needs no sideways scrolling.
    sbOutput->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sbOutput->setWidget(panel);
    // The area itself is no Tab stop: Tab goes to its controls.
    sbOutput->setFocusPolicy(Qt::NoFocus);
    sbOutput->setMinimumHeight(fontMetrics().lineSpacing() * 6);
    FitOutputPanelWidth();
    return sbOutput;
}

void TfmMain::FitOutputPanelWidth()
{
    // The panel's controls at their least width, and boxes of about twenty
    // characters, stay in view however far the splitter is dragged.
    QWidget *panel = sbOutput->widget();
    auto *grid = static_cast<QGridLayout *>(panel->layout());
    int labelWidth = 0;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (QLayoutItem *item = grid->itemAtPosition(r, 0); item && item->widget() && grid->itemAtPosition(r, 1) != item)
            labelWidth = std::max(labelWidth, item->widget()->sizeHint().width());
    const QMargins margins = grid->contentsMargins();
    const int usable = labelWidth + grid->horizontalSpacing() + fontMetrics().averageCharWidth() * 20
                       + margins.left() + margins.right();
    sbOutput->setMinimumWidth(std::max(usable, panel->minimumSizeHint().width())
                              + sbOutput->verticalScrollBar()->sizeHint().width() + 2 * sbOutput->frameWidth());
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

void TfmMain::BuildMenus()
{
    // The Language and Help menus join the bar with the translations and
    // the about box.
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnFile"));
    mnLoad = file->addAction(QStringLiteral("&Load..."), this, &TfmMain::btReadFileClick);
    mnLoad->setObjectName(QStringLiteral("mnLoad"));
    mnLoad->setShortcut(QKeySequence::Open);
    mnSave = file->addAction(QStringLiteral("&Convert..."), this, &TfmMain::btSaveClick);
    mnSave->setObjectName(QStringLiteral("mnSave"));
    mnSave->setShortcut(QKeySequence::Save);
    OpenMappingFolder1 = file->addAction(QStringLiteral("Open &Mapping Folder"), this, &TfmMain::OpenMappingFolder1Click);
    OpenMappingFolder1->setObjectName(QStringLiteral("OpenMappingFolder1"));
    file->addSeparator();
    mnExit = file->addAction(QStringLiteral("E&xit"), this, &QWidget::close);
    mnExit->setObjectName(QStringLiteral("mnExit"));
    mnExit->setShortcut(QKeySequence::Quit);

    // The languages are listed anew at each opening: a language file saved
    // in the meantime shows up.
    mnLanguage = menuBar()->addMenu(QStringLiteral("&Language"));
    mnLanguage->setObjectName(QStringLiteral("mnLanguage"));
    connect(mnLanguage, &QMenu::aboutToShow, this, &TfmMain::mnLanguageClick);
    // The translation items stay at the top; the languages follow them.
    mnLanguage->addAction(QStringLiteral("&Add/Edit Translation..."), this, &TfmMain::mnAddEditTranslationClick)
        ->setObjectName(QStringLiteral("mnAddEditTranslation"));
    mnLanguage->addAction(QStringLiteral("&Submit selected translation"), this, &TfmMain::Submitselectedtranslation1Click)
        ->setObjectName(QStringLiteral("Submitselectedtranslation1"));
    mnLanguage->addSeparator();

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnHelp"));
    QAction *onlineHelp = help->addAction(QStringLiteral("&Online Help"), this, &TfmMain::mnOnlineHelpClick);
    onlineHelp->setObjectName(QStringLiteral("mnOnlineHelp"));
    onlineHelp->setShortcut(QKeySequence::HelpContents);
    QAction *checkUpdates = help->addAction(QStringLiteral("Check for &updates..."), this,
                                            [this] { RunUpdateCheck(this, false); });
    checkUpdates->setObjectName(QStringLiteral("mnCheckForUpdates"));
    QAction *about = help->addAction(QStringLiteral("&About"), this, &TfmMain::mnAboutClick);
    about->setObjectName(QStringLiteral("mnAbout"));
}

// ---- translation

namespace {

// Controls whose text a key sets, by object name. A key may set several
// (10038 is the Help menu and the help panel's button).
struct TTextTarget
{
    quint16 Key;
    const char *Name;
};

const TTextTarget TextTargets[] = {
    {10003, "btReadFile"},
    {10011, "ckSelectAll"},
    {10015, "tsTransactions"},
    {10016, "tsSource"},
    {10029, "mnFile"},
    {10030, "mnLoad"},
    {10031, "mnSave"},
    {10032, "mnExit"},
    {10036, "mnLanguage"},
    {10037, "mnAddEditTranslation"},
    {10038, "mnHelp"},
    {10038, "btHint"},
    {10039, "mnAbout"},
    {10040, "mnOnlineHelp"},
    {10046, "mnCheckForUpdates"},
    {10048, "Submitselectedtranslation1"},
    {10070, "laOFXAccountType"},
    {10071, "laOFXBankID"},
    {10084, "ckOpenAfterSave"},
    {10101, "tsRawView"},
    {10205, "btChangeAmountSign"},
    {10210, "laOFXAccountNumber"},
    {10411, "tsPayeeMapping"},
    {10412, "laTarget"},
    {10413, "btLookUpINTUBID"},
    {10420, "laBranchID"},
    {10422, "laInputDateFormat"},
    {10423, "laYear"},
    {10432, "laOFXBalance"},
    {10433, "laOFXCurrency"},
    {10434, "ckPayeeMemoDuplicate"},
    {10435, "ckDeterministicReference"},
    {10436, "btSave"},
    {10437, "OpenMappingFolder1"},
    {10438, "laOFXEncoding"},
    {10550, "ckStandardInvestments"},
    {10551, "tsPreview"},
    {10600, "laINTUBID"},
    {10601, "btSetUSINTUBID"},
    {10602, "btSetCanadaINTUBID"},
};

// Labels of boxes end with a colon whether or not the language file's text
// has one ("Target", "Account #:").
QString LabelText(const QString &value)
{
    if (value.endsWith(QLatin1Char(':')) || value.endsWith(QChar(0xFF1A)))
        return value;
    return value + QLatin1Char(':');
}

// Menu titles and items keep a keyboard shortcut when the text brings none.
QString MenuTitle(const QString &value)
{
    return value.contains(QLatin1Char('&')) ? value : QLatin1Char('&') + value;
}

} // namespace

void TfmMain::Translate(quint16 key, const QString &value)
{
    // Texts held outside the window: the grid's captions and the hints.
    TParsedTransactionView::Translate(key, value);
    THintHelper::SetHintText(key, value);
    if (value.isEmpty())
        return;
    switch (key) {
    case 10043:
        Texts().OpenTitle = value;
        return;
    case 10044:
        Texts().SaveTitle = value;
        return;
    case 10063:
        TConversionWorkflow::Texts().CannotSave = value;
        return;
    case 10066:
        Texts().AllFiles = value;
        return;
    case 10500: Texts().Cancel = value; btCancelLoad->setText(value); return;
    case 10501: Texts().Loading = value; return;
    case 10502: Texts().LoadingCount = value; return;
    case 10503: Texts().LoadedOne = value; return;
    case 10504: Texts().LoadedMany = value; return;
    case 10505: Texts().NoneFound = value; return;
    case 10506: Texts().LoadCancelled = value; return;
    case 10507: Texts().NotStatement = value; return;
    case 10508: Texts().Saved = value; return;
    case 10509: Texts().NotSaved = value; return;
    case 10510: Texts().ReplaceFile = value; return;
    case 10511: Texts().StatementFiles = value; return;
    case 10512: Texts().LoadFailed = value; return;
    case 10513: Texts().LoadedOneSingle = value; return;
    case 10514: Texts().LoadedManySingle = value; return;
    case 10515: Texts().SavedSingle = value; return;
    case 10516: Texts().LoadingCountSingle = value; return;
    case 10211: {
        // The box showing the old language's hint shows the new one, and
        // still counts as empty: the old hint must not pass for a file name.
        const bool showsHint = FileBoxShowsHint();
        Texts().FileBoxHint = value;
        if (showsHint)
            edFileName->setText(value);
        return;
    }
    case 10603:
        edOFXBankID->lineEdit()->setPlaceholderText(value);
        edOFXBankID->setToolTip(value);
        return;
    case 10604:
        cbBranchID->lineEdit()->setPlaceholderText(value);
        cbBranchID->setToolTip(value);
        return;
    case 10605:
        // A sentence, not a box's label: no colon is added.
        if (auto *forms = findChild<QLabel *>(QStringLiteral("laPayeeMappingForms")))
            forms->setText(value);
        return;
    default:
        break;
    }
    // The preview's notes and the output checks' warnings, 10552 on.
    QString *const notes[] = {&TfmPreview::Texts().MoreLines,        &TfmPreview::Texts().NothingChecked,
                              &TOutputChecks::Texts().BankIDDigits,  &TOutputChecks::Texts().BankIDChecksum,
                              &TOutputChecks::Texts().IntuBidDigits, &TOutputChecks::Texts().AccountCharacters,
                              &TOutputChecks::Texts().AccountLength, &TOutputChecks::Texts().CurrencyUnknown};
    if (key >= 10552 && key < 10552 + std::size(notes)) {
        *notes[key - 10552] = value;
        ShowOutputWarnings();
        return;
    }
    for (const TTextTarget &target : TextTargets) {
        if (target.Key == key)
            SetControlText(target.Name, value);
    }
}

void TfmMain::SetControlText(const char *name, const QString &value)
{
    QObject *object = findChild<QObject *>(QLatin1String(name));
    if (auto *label = qobject_cast<QLabel *>(object)) {
        label->setText(LabelText(value));
    } else if (auto *button = qobject_cast<QAbstractButton *>(object)) {
        button->setText(value);
    } else if (auto *menu = qobject_cast<QMenu *>(object)) {
        menu->setTitle(MenuTitle(value));
    } else if (auto *action = qobject_cast<QAction *>(object)) {
        action->setText(MenuTitle(value));
    } else if (auto *page = qobject_cast<QWidget *>(object)) {
        // A tab's page sits in the tab widget's stack.
        QWidget *stack = page->parentWidget();
        if (auto *tabs = qobject_cast<QTabWidget *>(stack ? stack->parentWidget() : nullptr))
            tabs->setTabText(tabs->indexOf(page), value);
    }
}

void TfmMain::PostTranslate()
{
    PopulateColumnHeader();
    SetHint(QString(), false);
    NameControlsAfterLabels();
    // Another language's labels and check boxes may be longer: the output
    // panel widens instead of cutting them (it scrolls only vertically);
    // its boxes give up width first.
    QWidget *panel = sbOutput->widget();
    auto *grid = panel ? qobject_cast<QGridLayout *>(panel->layout()) : nullptr;
    if (!grid)
        return;
    int labels = 0;
    int wholeRows = 0;
    for (int i = 0; i < grid->count(); ++i) {
        int row, column, rowSpan, columnSpan;
        grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        QWidget *w = grid->itemAt(i)->widget();
        if (!w)
            continue;
        if (qobject_cast<QLabel *>(w) && column == 0)
            labels = std::max(labels, w->sizeHint().width());
        else if (columnSpan > 1)
            wholeRows = std::max(wholeRows, w->sizeHint().width());
    }
    const QMargins m = grid->contentsMargins();
    const int boxes = 12 * fontMetrics().averageCharWidth();
    const int needed = std::max(labels + grid->horizontalSpacing() + boxes, wholeRows) + m.left() + m.right()
                       + sbOutput->verticalScrollBar()->sizeHint().width() + 4;
    sbOutput->setMinimumWidth(std::max(sbOutput->minimumWidth(), needed));
}

void TfmMain::mnLanguageClick()
{
    qDeleteAll(FLanguageItems);
    FLanguageItems.clear();
    TOstrelTranslator &translator = Translator();
    QList<TMyLocaleInfo> languages;
    QSet<QString> captions;
    for (const QString &locale : AvailableLocales()) {
        bool withCountry = true;
        QString code = LocaleFileCode(locale, true);
        if (!translator.IsTranslationAvailable(code)) {
            withCountry = false;
            code = LocaleFileCode(locale, false);
            if (!translator.IsTranslationAvailable(code))
                continue;
        }
        const TMyLocaleInfo info = GetMyLocaleInfo(locale, withCountry);
        if (captions.contains(info.Caption))
            continue;
        captions.insert(info.Caption);
        languages << info;
    }
    std::sort(languages.begin(), languages.end(),
              [](const TMyLocaleInfo &a, const TMyLocaleInfo &b) { return a.Caption < b.Caption; });
    for (const TMyLocaleInfo &info : languages) {
        auto *item = new QAction(info.Caption, mnLanguage);
        item->setObjectName(QStringLiteral("mnLanguage_") + info.CountryLanguage);
        item->setData(info.CountryLanguage);
        item->setCheckable(true);
        item->setChecked(info.CountryLanguage.compare(translator.Language(), Qt::CaseInsensitive) == 0);
        const QString code = info.CountryLanguage;
        connect(item, &QAction::triggered, this, [this, code] { LanguagePick(code); });
        mnLanguage->addAction(item);
        FLanguageItems << item;
    }
    // Only a language from a file (the user's own) can be sent.
    if (auto *submit = findChild<QAction *>(QStringLiteral("Submitselectedtranslation1")))
        submit->setEnabled(translator.GetTranslationType(translator.Language()) == tlftFile);
}

void TfmMain::mnAddEditTranslationClick()
{
    const QString language =
        TfmSelfTranslate::ShowSelfTranslate(Translator().Language(), ProductCode, AppVersion(), TheApp().ProductURL(), this);
    // Shown at once, but not kept as the language of the next start.
    if (!language.isEmpty() && language != Translator().Language()) {
        Translator().SetLanguage(language);
        TheApp().SetLanguage(language);
    }
}

void TfmMain::Submitselectedtranslation1Click()
{
    TOstrelTranslator &translator = Translator();
    TfmSelfTranslate::SendLanguageFile(translator.Language(), translator.GetFileName(), ProductCode, AppVersion(),
                                       TheApp().ProductURL());
}

void TfmMain::LanguagePick(const QString &code)
{
    if (code == Translator().Language())
        return;
    Translator().SetLanguage(code);
    TheApp().SetLanguage(code);
    AppStorage().WriteString(QStringLiteral("language"), code);
}

void TfmMain::mnOnlineHelpClick()
{
    const QString address = HelpAddress();
    if (!address.isEmpty())
        ShellOpen(address);
}

void TfmMain::mnAboutClick()
{
    TfmAbout::ShowForm(ProductCode, AppVersion(), TheApp().ProductURL(), this);
}

// ---- creation, close

void TfmMain::FormCreate(const QStringList &args)
{
    FFirstTime = false;
    FFirstTimeRun = false;

    // The title only: an application display name would be appended to
    // every window's title, message boxes included ("Fenwray - Fenwray (1.0.0.0)").
    setWindowTitle(TheApp().Caption());

    // The workflow remembered the locale's decimal separator when it was made.
    edOFXCurrency->addItems(TCurrencyList::BoxCodes());
    edOFXCurrency->setCurrentIndex(0);

    SetTranslatorAppName(ProductCode);

    ClearListView();
    InitStorages(ProductCode);
    TStorage &store = AppStorage();

    if (RecordFirstStart(store)) {
        FFirstTimeRun = true;
        QCoreApplication::processEvents();
    }

    const QString language = store.ReadString(QStringLiteral("language"), Translator().Language());
    if (language != Translator().Language())
        Translator().SetLanguage(language);

    TMainSettings &settings = FWorkflow.Settings();
    settings.Read(store, LocaleFacts().CountryCode);
    if (IsExistingFile(settings.LoadPath)) {
        FOpenInitialDir = QFileInfo(settings.LoadPath).absolutePath();
        FOpenFileName = QFileInfo(settings.LoadPath).fileName();
    }
    if (IsExistingFile(settings.SavePath)) {
        FSaveInitialDir = QFileInfo(settings.SavePath).absolutePath();
        FSaveFileName = settings.SavePath;
    }
    PayeeMapping->SetLines(settings.PayeeMapping);
    FAppliedPayeeMapping = settings.PayeeMapping;
    TOFXParser::SetSwitchPayeeDescription(false);
    TOFXParser::SetOFXVersion();
    cbTarget->addItems(TOutputSettings::Targets());
    if (cbTarget->count() < 10)
        cbTarget->setMaxVisibleItems(cbTarget->count());
    ShowOutputSettings();

    const int year = Clock::Now().date().year();
    edYear->setRange(1900, year + 100);
    TDateHelper::SetDefaultYear(year);
    if (edYear->value() == year)
        edYearChange(year);
    else
        edYear->setValue(year);
    connect(edYear, &QSpinBox::valueChanged, this, &TfmMain::edYearChange);
    connect(cbInputDateFormat, &QComboBox::currentIndexChanged, this, &TfmMain::cbInputDateFormatChange);

    TheApp().InitStorage(&AppStorage(), &CompanyStorage());
    TheApp().SetLanguage(Translator().Language());

    // Language files of the user's own come first; translating ends with
    // the grid's columns.
    TranslatorWithPath(MakeDataFolder(ProductCode, QString(), CompanyStorage().StorageFolder())).Translate(this);

    pcMain->setCurrentIndex(1);
    pcMain->setCurrentIndex(0);
    pcSource->setCurrentIndex(0);

    FProfilesFolder = MakeMakerFolders();
    // A profile whose file is gone is no longer offered.
    if (!settings.CurrentProfile.isEmpty()
        && !QFileInfo::exists(FProfilesFolder + settings.CurrentProfile + QStringLiteral(".csvmap")))
        settings.CurrentProfile.clear();

    edFileNameExit();

    const TConversionWorkflow::TCommandLine command = FWorkflow.LoadFromCommandLine(args, FProfilesFolder);
    if (!command.Profile.isEmpty())
        settings.CurrentProfile = command.Profile;
    if (!command.FileBoxText.isEmpty()) {
        edFileNameEnter();
        edFileName->setText(command.FileBoxText);
    }
    if (command.Converted) {
        ShowRows();
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    NameControlsAfterLabels();
    OrderTabChain();
    RestoreGeometry();
    sbOutput->verticalScrollBar()->setValue(0);
    SetHint(QString(), false);
    QCoreApplication::processEvents();
    FFirstTime = true;
    QTimer::singleShot(0, this, &TfmMain::ApplicationEvents1Idle);
}

void TfmMain::RestoreGeometry()
{
    TStorage &store = AppStorage();
    const int unset = std::numeric_limits<int>::min();
    const int top = store.ReadInteger(QStringLiteral("formtop"), unset);
    const int left = store.ReadInteger(QStringLiteral("formleft"), unset);
    const int width = store.ReadInteger(QStringLiteral("formwidth"), this->width());
    const int height = store.ReadInteger(QStringLiteral("formheight"), this->height());
    const bool placed = top != unset && left != unset;
    QScreen *screen = placed ? QGuiApplication::screenAt(QPoint(left + width / 2, top + height / 2)) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect frame = ClampToScreen(QRect(placed ? left : 0, placed ? top : 0, width, height),
                                      screen ? screen->availableGeometry() : QRect(), minimumSizeHint(), !placed);
    resize(frame.size());
    move(frame.topLeft());
}

QRect TfmMain::ClampToScreen(const QRect &stored, const QRect &available, const QSize &minimum, bool centre)
{
    if (!available.isValid())
        return stored;
    // Room for the title bar and borders the window manager adds: the
    // stored size is the client area, the stored position the frame's.
    const QSize decoration(8, 32);
    QSize size = stored.size().boundedTo(available.size() - decoration).expandedTo(minimum);
    size = size.expandedTo(QSize(200, 150));
    QPoint at = stored.topLeft();
    if (centre)
        at = available.topLeft() + QPoint((available.width() - size.width() - decoration.width()) / 2,
                                          (available.height() - size.height() - decoration.height()) / 2);
    at.setX(std::max(available.left(), std::min(at.x(), available.right() + 1 - size.width() - decoration.width())));
    at.setY(std::max(available.top(), std::min(at.y(), available.bottom() + 1 - size.height() - decoration.height())));
    return QRect(at, size);
}

void TfmMain::closeEvent(QCloseEvent *event)
{
    // A close request that arrives while a file loads stops the reader;
    // the window closes once the reader has let go.
    if (FLoading) {
        FCloseAfterLoad = true;
        FWorkflow.StopLoading();
        event->ignore();
        return;
    }
    FormCloseQuery();
    event->accept();
}

void TfmMain::FormCloseQuery()
{
    TMainSettings &settings = FWorkflow.Settings();
    TakeOutputSettings();
    settings.InputDateFormat = cbInputDateFormat->currentText();
    // The hint text is stored too; the next start finds no such file.
    settings.LoadPath = edFileName->text();
    settings.SavePath = FSaveFileName;
    settings.PayeeMapping = PayeeMapping->Lines();

    TStorage &store = AppStorage();
    TStorageBatch batch(store);
    settings.Write(store);
    // Maximised, the normal size is Qt's normal geometry, but that is the
    // client area: its position lies the title bar's height below the
    // frame's, and writing it would move the window down at every start.
    const bool normal = !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
    const QRect frame = normal ? geometry() : normalGeometry();
    const QPoint position = normal ? pos() : frame.topLeft() - FFrameOffset;
    store.WriteInteger(QStringLiteral("formtop"), position.y());
    store.WriteInteger(QStringLiteral("formleft"), position.x());
    store.WriteInteger(QStringLiteral("formwidth"), frame.width());
    store.WriteInteger(QStringLiteral("formheight"), frame.height());
    store.WriteBoolean(QStringLiteral("Maximized"), isMaximized());
}

// ---- output panel

void TfmMain::ShowOutputSettings()
{
    const TMainSettings &settings = FWorkflow.Settings();
    const TOutputSettings &o = settings.Output;
    SelectItemOrFirst(cbInputDateFormat, settings.InputDateFormat);
    SelectItemOrFirst(cbOFXEncoding, o.Encoding);
    cbOFXAccountType->setCurrentText(o.AccountType);
    edOFXBankID->setCurrentText(o.BankID);
    edOFXAccountNumber->setCurrentText(o.AccountNumber);
    cbBranchID->setCurrentText(o.BranchID);
    ckPayeeMemoDuplicate->setChecked(o.PayeeMemoDuplicate);
    SelectItemOrFirst(edOFXCurrency, o.Currency.toUpper());
    ckDeterministicReference->setChecked(o.DeterministicReference);
    ckStandardInvestments->setChecked(o.StandardInvestments);
    edINTUBID->clear();
    edINTUBID->addItems(o.IntuBidHistory);
    edINTUBID->setCurrentText(o.IntuBid);
    SelectItemOrFirst(cbTarget, o.Target);
    ckOpenAfterSave->setChecked(o.OpenAfterSave);
    edOFXBalance->setValue(o.Balance);
}

void TfmMain::TakeOutputSettings()
{
    TOutputSettings &o = FWorkflow.Settings().Output;
    o.Target = cbTarget->currentText();
    o.IntuBid = edINTUBID->currentText();
    o.AccountType = cbOFXAccountType->currentText();
    o.AccountNumber = edOFXAccountNumber->currentText();
    o.Currency = edOFXCurrency->currentText();
    edOFXBalance->interpretText();
    o.Balance = edOFXBalance->value();
    o.BankID = edOFXBankID->currentText();
    o.BranchID = cbBranchID->currentText();
    o.Encoding = cbOFXEncoding->currentText();
    o.PayeeMemoDuplicate = ckPayeeMemoDuplicate->isChecked();
    o.DeterministicReference = ckDeterministicReference->isChecked();
    o.StandardInvestments = ckStandardInvestments->isChecked();
    o.OpenAfterSave = ckOpenAfterSave->isChecked();
}

void TfmMain::ShowOutputWarnings()
{
    // The boxes the checks read, without taking the others (the end
    // balance may be half typed).
    TOutputSettings o = FWorkflow.Settings().Output;
    o.IntuBid = edINTUBID->currentText();
    o.AccountNumber = edOFXAccountNumber->currentText();
    o.Currency = edOFXCurrency->currentText();
    o.BankID = edOFXBankID->currentText();
    QStringList texts[4];
    for (const TOutputWarning &w : TOutputChecks::Check(o))
        texts[w.Field] << w.Text;
    const std::pair<TOutputWarning::TField, QLabel *> labels[] = {
        {TOutputWarning::BankID, laOFXBankIDWarning},
        {TOutputWarning::IntuBid, laINTUBIDWarning},
        {TOutputWarning::AccountNumber, laOFXAccountNumberWarning},
        {TOutputWarning::Currency, laOFXCurrencyWarning},
    };
    for (const auto &[field, label] : labels) {
        label->setText(texts[field].join(QLatin1Char('\n')));
        label->setVisible(!texts[field].isEmpty());
    }
}

void TfmMain::OutputChanged()
{
    ShowOutputWarnings();
    FPreview->Schedule();
}

void TfmMain::btSetUSINTUBIDClick()
{
    edOFXCurrency->setCurrentIndex(edOFXCurrency->findText(QStringLiteral("USD")));
    edINTUBID->setCurrentText(QStringLiteral("3000"));
}

void TfmMain::btSetCanadaINTUBIDClick()
{
    edOFXCurrency->setCurrentIndex(edOFXCurrency->findText(QStringLiteral("CAD")));
    edINTUBID->setCurrentText(QStringLiteral("2"));
}

void TfmMain::btLookUpINTUBIDClick()
{
    if (!IntuBidLookup())
        return;
    const QString bid = IntuBidLookup()(this);
    if (!bid.isEmpty())
        edINTUBID->setCurrentText(bid);
}

void TfmMain::edINTUBIDExit()
{
    TOutputSettings &o = FWorkflow.Settings().Output;
    o.IntuBid = edINTUBID->currentText();
    o.IntuBidHistory.clear();
    for (int i = 0; i < edINTUBID->count(); ++i)
        o.IntuBidHistory << edINTUBID->itemText(i);
    o.RememberIntuBid();
    const QSignalBlocker block(edINTUBID);
    edINTUBID->clear();
    edINTUBID->addItems(o.IntuBidHistory);
    edINTUBID->setCurrentText(o.IntuBid);
}

void TfmMain::OpenMappingFolder1Click()
{
    ShellOpen(FProfilesFolder);
}

// ---- loading

bool TfmMain::FileBoxShowsHint() const
{
    return edFileName->text().trimmed() == Texts().FileBoxHint;
}

void TfmMain::edFileNameEnter()
{
    if (edFileName->text() == Texts().FileBoxHint)
        edFileName->clear();
    QFont font = edFileName->font();
    font.setItalic(false);
    edFileName->setFont(font);
    edFileName->setPalette(QPalette());
}

void TfmMain::edFileNameExit()
{
    if (!edFileName->text().isEmpty())
        return;
    QFont font = edFileName->font();
    font.setItalic(true);
    edFileName->setFont(font);
    QPalette palette = edFileName->palette();
    palette.setColor(QPalette::Text, palette.color(QPalette::Disabled, QPalette::Text));
    edFileName->setPalette(palette);
    edFileName->setText(Texts().FileBoxHint);
}

void TfmMain::edFileNameKeyPress()
{
    const QString name = edFileName->text();
    if (!IsExistingFile(name)) {
        btReadFileClick();
        return;
    }
    // Another kind of file leaves the rows as they are, and says so.
    if (!TConversionWorkflow::IsAcceptedExtension(name)) {
        SetStatus(Texts().NotStatement.arg(QFileInfo(name).fileName()));
        return;
    }
    LoadFiles({name}, true);
}

void TfmMain::btReadFileClick()
{
    if (FLoading)
        return;
    TFileDialogRequest request;
    request.Title = Texts().OpenTitle;
    // Every statement type first, then the QIF and all-files entries.
    request.Filter = Texts().StatementFiles + QStringLiteral("|*.QIF;*.OFX;*.QFX;*.QBO|")
                     + QStringLiteral("(Quicken, MSMoney QIF)|*.QIF;*.QMTF|%1 (*.*)|*.*").arg(Texts().AllFiles);
    const QString text = edFileName->text().trimmed();
    if (text != Texts().FileBoxHint) {
        if (FOpenInitialDir.isEmpty()) {
            const QString folder = FolderPart(text);
            FOpenInitialDir = (!folder.isEmpty() && QDir(folder).exists()) ? folder : DownloadsFolder();
        }
        FOpenFileName = NamePart(text);
    } else if (FOpenInitialDir.isEmpty()) {
        FOpenInitialDir = DownloadsFolder();
    }
    request.InitialDir = FOpenInitialDir;
    request.FileName = FOpenFileName;
    const QStringList files = TFileDialogs::GetOpenFileNames(this, request);
    if (files.isEmpty())
        return;
    LoadChosenFiles(files);
}

void TfmMain::LoadChosenFiles(const QStringList &files)
{
    LoadFiles(files, true);
}

bool TfmMain::LoadStatementFile(const QString &fileName)
{
    if (!IsExistingFile(fileName) || !TConversionWorkflow::IsAcceptedExtension(fileName))
        return true;
    return LoadFiles({fileName}, false);
}

bool TfmMain::LoadFiles(const QStringList &files, bool replace)
{
    if (FLoading)
        return false;
    const QString boxBefore = edFileName->text();
    const bool hintBefore = FileBoxShowsHint();
    const qsizetype loadedBefore = FLoadedFiles.size();
    QPointer<QWidget> focusBefore = QApplication::focusWidget();
    FLoading = true;
    ShowLoadingControls(true);
    FWorkflow.BeginLoad(replace);
    const int before = FWorkflow.TransactionCount();
    QStringList read;
    QString error;
    for (const QString &file : files) {
        const QString name = QDir::toNativeSeparators(file);
        edFileNameEnter();
        edFileName->setText(name);
        FOpenInitialDir = QFileInfo(file).absolutePath();
        FOpenFileName = QFileInfo(file).fileName();
        if (!IsExistingFile(name) || !TConversionWorkflow::IsAcceptedExtension(name))
            continue;
        FLoadingName = QFileInfo(file).fileName();
        SetStatus(Texts().Loading.arg(FLoadingName));
        FProgress->setRange(0, 0);
        FProgress->setAccessibleName(laStatus->text());
        // The status is painted before the file is read.
        QCoreApplication::processEvents();
        if (FWorkflow.LoadingStopped())
            break;
        // An error that escapes a reader (memory running out on a huge
        // file) ends this command with a message instead of the program;
        // the transactions read before it stay.
        try {
            FWorkflow.LoadFile(name);
        } catch (const std::exception &e) {
            error = QString::fromLocal8Bit(e.what());
        } catch (...) {
            error = QStringLiteral("Unknown error");
        }
        if (!error.isEmpty() || FWorkflow.LoadingStopped())
            break;
        read << FLoadingName;
        FLoadedFiles << QFileInfo(file).absoluteFilePath();
    }
    const bool cancelled = error.isEmpty() && FWorkflow.LoadingStopped();
    const int count = FWorkflow.TransactionCount() - before;
    FWorkflow.EndLoad(!cancelled);
    FLoading = false;
    ShowLoadingControls(false);
    if (focusBefore && focusBefore->isEnabled())
        focusBefore->setFocus();
    if (cancelled) {
        // The rows never changed; the file box names what they show.
        edFileName->setText(boxBefore);
        if (hintBefore && QApplication::focusWidget() != edFileName) {
            edFileName->clear();
            edFileNameExit();
        }
        FLoadedFiles.resize(loadedBefore);
        SetStatus(Texts().LoadCancelled);
    } else {
        if (replace)
            FLoadedFiles = FLoadedFiles.mid(FLoadedFiles.size() - read.size());
        ShowSource();
        ShowRows();
        if (!error.isEmpty())
            SetStatus(Texts().LoadFailed.arg(FLoadingName));
        else if (!read.isEmpty() && count == 0)
            SetStatus(Texts().NoneFound.arg(read.join(QStringLiteral(", "))));
        else if (read.size() == 1 && count == 1)
            SetStatus(Texts().LoadedOneSingle.arg(read.constFirst()));
        else if (read.size() == 1)
            SetStatus(Texts().LoadedOne.arg(GroupedCount(count), read.constFirst()));
        else if (!read.isEmpty() && count == 1)
            SetStatus(Texts().LoadedManySingle.arg(GroupedCount(int(read.size()))));
        else if (!read.isEmpty())
            SetStatus(Texts().LoadedMany.arg(GroupedCount(count), GroupedCount(int(read.size()))));
    }
    if (!error.isEmpty())
        ShowMessageBox(error, mbOK, TMsgIcon::Error);
    if (FCloseAfterLoad)
        QTimer::singleShot(0, this, &QWidget::close);
    return error.isEmpty() && !cancelled;
}

void TfmMain::ShowLoadingControls(bool loading)
{
    // While a file loads, input reaches only Cancel: nothing may change
    // the list under the reader.
    FProgress->setVisible(loading);
    btCancelLoad->setVisible(loading);
    FEscape->setEnabled(loading);
    centralWidget()->setEnabled(!loading);
    menuBar()->setEnabled(!loading);
    for (QAction *action : findChildren<QAction *>()) {
        if (loading && action->isEnabled()) {
            action->setEnabled(false);
            FActionsOff << action;
        }
    }
    if (!loading) {
        for (const QPointer<QAction> &action : std::as_const(FActionsOff))
            if (action)
                action->setEnabled(true);
        FActionsOff.clear();
    } else {
        btCancelLoad->setFocus();
    }
}

void TfmMain::btCancelLoadClick()
{
    if (FLoading)
        FWorkflow.StopLoading();
}

void TfmMain::SetStatus(const QString &text)
{
    laStatus->setText(text);
}

QString TfmMain::GroupedCount(int n)
{
    QString digits = QString::number(std::abs(n));
    const QChar separator = LocaleFacts().ThousandSeparator;
    if (!separator.isNull())
        for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
            digits.insert(at, separator);
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

void TfmMain::LoadingProgress(int mode, int progress)
{
    // Readers report every line; a few times a second the window shows how
    // far it got, repaints and hears Cancel, so a big file does not look
    // like a hang. The first look comes early, after a thousand reports.
    if (mode == 0) {
        FLoadClock.start();
        FLoadReports = 0;
        return;
    }
    if (mode != 1 || !FLoading)
        return;
    ++FLoadReports;
    if ((FLoadReports & 1023) != 0 || !FLoadClock.isValid() || (FLoadReports != 1024 && FLoadClock.elapsed() < 100))
        return;
    const int expected = FWorkflow.ExpectedItems();
    if (expected > 0) {
        FProgress->setRange(0, 100);
        FProgress->setValue(int(std::min<qint64>(99, qint64(progress) * 100 / expected)));
    }
    SetStatus(progress == 1 ? Texts().LoadingCountSingle.arg(FLoadingName)
                            : Texts().LoadingCount.arg(FLoadingName, GroupedCount(progress)));
    QCoreApplication::processEvents();
    FLoadClock.restart();
}

void TfmMain::ClearListView()
{
    FLoadedFiles.clear();
    FWorkflow.ClearListView();
    FWorkflow.ClearSourceLines();
    FModel->RowsRebuilt();
    meFileSource->Clear();
}

void TfmMain::cbInputDateFormatChange()
{
    // Only a file that is there is read again: with no file loaded, the
    // selector has nothing to reload, and the box may hold its hint text.
    const QString name = edFileName->text();
    if (!IsExistingFile(name))
        return;
    LoadFiles({name}, true);
}

void TfmMain::ApplicationEvents1Idle()
{
    if (!FFirstTime)
        return;
    FFirstTime = false;
    if (FFirstTimeRun)
        TConverterFirstNotice::Show(this);
    if (edFileName->text().isEmpty() || FileBoxShowsHint())
        btReadFileClick();
}

void TfmMain::ShowSource()
{
    meFileSource->SetLines(FWorkflow.SourceLines());
}

void TfmMain::ShowRows()
{
    FModel->RowsRebuilt();
    lvImport->ShowSortIndicator();
    lvImport->FitColumns();
}

// ---- grid

void TfmMain::PopulateColumnHeader()
{
    FModel->PopulateColumnHeader();
    lvImport->SetCaptionWidths();
    lvImport->ShowSortIndicator();
    if (FModel->rowCount() > 0) {
        RepopulateItems();
        lvImport->FitColumns();
    }
}

void TfmMain::UpdateTransactionsView()
{
    FWorkflow.UpdateTransactionsView();
    ShowRows();
}

void TfmMain::RepopulateItems()
{
    FWorkflow.Settings().PayeeMapping = PayeeMapping->Lines();
    FAppliedPayeeMapping = FWorkflow.Settings().PayeeMapping;
    FWorkflow.RepopulateItems();
    FModel->TextsChanged();
}

void TfmMain::lvImportItemDblClick(const QModelIndex &index)
{
    if (!index.isValid() || !FWorkflow.RowTransaction(index.row()))
        return;
    FWorkflow.NegateAmount(index.row());
    FModel->RowChanged(index.row());
}

void TfmMain::btChangeAmountSignClick()
{
    FWorkflow.ChangeAmountSign();
    FModel->TextsChanged();
}

void TfmMain::ckSelectAllClick()
{
    FWorkflow.SetAllChecked(ckSelectAll->isChecked());
    FModel->ChecksChanged();
}

void TfmMain::edYearChange(int year)
{
    FWorkflow.SetYear(year);
    ShowRows();
}

void TfmMain::PayeeMappingExit()
{
    RepopulateItems();
}

void TfmMain::ApplyPayeeMappingIfChanged()
{
    if (PayeeMapping->Lines() != FAppliedPayeeMapping)
        RepopulateItems();
}

void TfmMain::FocusChanged(QWidget *old, QWidget *now)
{
    // Opening a drop-down list moves the focus into the list for a moment;
    // that is not leaving the box.
    if (QApplication::activePopupWidget())
        return;
    if (old && (old == PayeeMapping || PayeeMapping->isAncestorOf(old)) && now != PayeeMapping
        && !(now && PayeeMapping->isAncestorOf(now)))
        PayeeMappingExit();
    if (old == edFileName && now != edFileName)
        edFileNameExit();
    if (now == edFileName && old != edFileName)
        edFileNameEnter();
    const bool wasInBid = old && (old == edINTUBID || edINTUBID->isAncestorOf(old));
    const bool isInBid = now && (now == edINTUBID || edINTUBID->isAncestorOf(now));
    if (wasInBid && !isInBid)
        edINTUBIDExit();
}

void TfmMain::SetHint(const QString &s, bool asIs)
{
    if (asIs) {
        laHelpHint->setText(s);
        FHintURL.clear();
        btHint->setVisible(false);
        return;
    }
    const THintPackage package = THintHelper::GetHint(s, TheApp().Name());
    if (package.Hint.isEmpty())
        return;
    laHelpHint->setText(package.Hint);
    FHintURL = package.ButtonURL;
    btHint->setVisible(!FHintURL.isEmpty());
}

void TfmMain::btHintClick()
{
    if (!FHintURL.isEmpty())
        ShellOpen(FHintURL);
}

// ---- conversion

void TfmMain::btSaveClick()
{
    if (FLoading)
        return;
    ApplyPayeeMappingIfChanged();
    if (FWorkflow.CheckedCount() == 0)
        return;
    const QString boxText = FileBoxShowsHint() ? QString() : edFileName->text().trimmed();
    const QString folder = FSaveInitialDir.isEmpty() ? FolderPart(boxText) : FSaveInitialDir;
    TFileDialogRequest request;
    request.Title = Texts().SaveTitle;
    request.InitialDir = folder;
    request.FileName = ProposedOutputName(folder, boxText, FLoadedFiles);
    request.Filter = QStringLiteral("(*.qfx)|*.qfx");
    request.DefaultSuffix = QStringLiteral("qfx");
    // The name is changed to .qfx after the dialog, so the question about
    // replacing a file is asked here, about the name that will be written.
    request.ConfirmOverwrite = false;
    const QString chosen = TFileDialogs::GetSaveFileName(this, request);
    if (chosen.isEmpty())
        return;
    const QString fileName = TConversionWorkflow::ForceQfxExtension(chosen);
    if (QFileInfo::exists(fileName) && !AskYesNo(Texts().ReplaceFile.arg(QDir::toNativeSeparators(fileName))))
        return;

    TakeOutputSettings();
    FWorkflow.ApplyOutputSettings();
    const TSaveResult saved = FWorkflow.SaveOFXFile(fileName);
    FWorkflow.RestoreDecimalSeparator();
    if (!saved)
        ShowMessageBox(TConversionWorkflow::Texts().CannotSave, mbOK, TMsgIcon::Error);
    else if (ckOpenAfterSave->isChecked())
        ShellOpen(fileName);
    // The writer may have cleaned check numbers.
    FModel->TextsChanged();
    // The next dialog starts where a file was written, not where writing failed.
    if (saved) {
        FSaveFileName = fileName;
        FSaveInitialDir = QFileInfo(fileName).absolutePath();
        const QString name = QFileInfo(fileName).fileName();
        SetStatus(saved.Transactions == 1 ? Texts().SavedSingle.arg(name)
                                          : Texts().Saved.arg(GroupedCount(saved.Transactions), name));
    } else {
        SetStatus(Texts().NotSaved);
    }
}

QString TfmMain::ProposedOutputName(const QString &folder, const QString &fileBoxText, const QStringList &inputs)
{
    // A .qfx statement would be offered as its own output: the name gets a
    // number until it names none of the files loaded.
    const QString proposed = TConversionWorkflow::ProposedSaveName(fileBoxText);
    const QString stem = QFileInfo(proposed).completeBaseName();
    const QDir dir(folder);
    auto isInput = [&](const QString &name) {
        const QString path = QFileInfo(dir.filePath(name)).absoluteFilePath();
        return std::any_of(inputs.begin(), inputs.end(),
                           [&](const QString &in) { return QString::compare(in, path, Qt::CaseInsensitive) == 0; });
    };
    QString name = proposed;
    for (int n = 1; isInput(name); ++n)
        name = stem + QLatin1Char('-') + QString::number(n) + QStringLiteral(".qfx");
    return name;
}

// ---- events

bool TfmMain::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ToolTip: {
        // Tooltips are replaced by the help panel: the control under the
        // mouse names the hint. A control with a text of its own (a hint
        // longer than its box) shows it as well.
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || widget->window() != this)
            break;
        QString name;
        QWidget *tipOwner = nullptr;
        for (QWidget *w = widget; w && w != this; w = w->parentWidget()) {
            if (!tipOwner && !w->toolTip().isEmpty())
                tipOwner = w;
            const QString n = w->objectName();
            if (!n.isEmpty() && !n.startsWith(QLatin1String("qt_"))) {
                name = n;
                break;
            }
        }
        SetHint(name, false);
        if (tipOwner)
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), tipOwner->toolTip(), tipOwner);
        return true;
    }
    case QEvent::KeyPress: {
        // Return presses the focused button, as Space does.
        auto *button = qobject_cast<QPushButton *>(watched);
        const auto *key = static_cast<QKeyEvent *>(event);
        if (button && button->window() == this && button->isEnabled()
            && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            button->click();
            return true;
        }
        break;
    }
    case QEvent::Wheel:
        if (watched == edYear)
            return true;
        if (watched == lvImport->viewport())
            return WheelByRows(lvImport, static_cast<QWheelEvent *>(event));
        if (watched == meFileSource->viewport())
            return WheelByRows(meFileSource, static_cast<QWheelEvent *>(event));
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TfmMain::WheelByRows(QAbstractItemView *view, QWheelEvent *event)
{
    // One row per wheel step, not the desktop's three: the grid and the raw
    // view are read line by line. Sideways and modified turns go their
    // usual way; fine-grained wheels add up to whole steps.
    const QPoint delta = event->angleDelta();
    if (delta.y() == 0 || delta.x() != 0 || event->modifiers() != Qt::NoModifier)
        return false;
    FWheelRest += delta.y();
    const int steps = FWheelRest / QWheelEvent::DefaultDeltasPerStep;
    FWheelRest -= steps * QWheelEvent::DefaultDeltasPerStep;
    QScrollBar *bar = view->verticalScrollBar();
    const int row = view->verticalScrollMode() == QAbstractItemView::ScrollPerItem ? 1 : std::max(1, view->sizeHintForRow(0));
    bar->setValue(bar->value() - steps * row);
    event->accept();
    return true;
}

void TfmMain::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // Where the client area sits inside the frame, for writing a maximised
    // window's normal position as a frame position.
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        FFrameOffset = geometry().topLeft() - frameGeometry().topLeft();
}

void TfmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (FSplitPlaced)
        return;
    FSplitPlaced = true;
    FitOutputPanelWidth();
    // The output panel starts at its natural width, but at most two fifths
    // of the room, so on a small screen the grid keeps most of it.
    centralWidget()->layout()->activate();
    const int total = spMain->width() - spMain->handleWidth();
    const int natural = sbOutput->widget()->sizeHint().width() + sbOutput->verticalScrollBar()->sizeHint().width()
                        + 2 * sbOutput->frameWidth();
    const int right = std::max(sbOutput->minimumWidth(), std::min(natural, total * 2 / 5));
    spMain->setSizes({total - right, right});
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
    edOFXBankID->setAccessibleDescription(edOFXBankID->toolTip());
    cbBranchID->setAccessibleDescription(cbBranchID->toolTip());
}

void TfmMain::OrderTabChain()
{
    // File box, Browse, the left panel, the grid, the output panel, Convert,
    // then the page tabs. The output panel's controls keep the order they
    // were added in, so one added later takes its place without being
    // listed here; only simple widgets are moved, since moving a box with
    // an edit inside splits the pair.
    // The page control itself is no stop: its tab bar is one, after Convert.
    pcMain->setFocusPolicy(Qt::NoFocus);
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

namespace {

QStringList DroppedStatementFiles(const QMimeData *mime)
{
    QStringList files;
    if (!mime || !mime->hasUrls())
        return files;
    for (const QUrl &url : mime->urls()) {
        const QString path = url.toLocalFile();
        if (IsExistingFile(path) && TConversionWorkflow::IsAcceptedExtension(path))
            files << path;
    }
    return files;
}

} // namespace

void TfmMain::dragEnterEvent(QDragEnterEvent *event)
{
    if (!FLoading && !DroppedStatementFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TfmMain::dropEvent(QDropEvent *event)
{
    const QStringList files = DroppedStatementFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    // Deferred, so the source application is not kept waiting while we load.
    QTimer::singleShot(0, this, [this, files] { LoadChosenFiles(files); });
}
