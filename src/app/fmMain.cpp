#include "app/fmMain.h"

#include "app/FileNames.h"
#include "app/StartUpFiles.h"
#include "app/fmAccessibleComboBox.h"
#include "app/fmCurrencyBox.h"
#include "app/fmMainParts.h"
#include "app/fmPayeeMappingEditor.h"
#include "app/fmRawView.h"
#include "app/fmTransactionGrid.h"
#include "app/fmTransactionModel.h"
#include "i18n/OstrelTranslator.h"
#include "support/CurrencyList.h"
#include "support/MyApp.h"
#include "support/Storage.h"
#include "support/fmConverterFirstNotice.h"
#include "support/platform/Clock.h"
#include "support/platform/KnownFolders.h"
#include "support/platform/LocaleFacts.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include <limits>

using namespace fmmain;

TfmMain::TTexts &TfmMain::Texts()
{
    static TTexts texts;
    return texts;
}

TfmMain::TfmMain(const TCommandLine &request, QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("fmMain"));
    TAccessibleComboBox::Install();
    FModel = new TTransactionModel(FWorkflow, this);
    BuildLayout();
    BuildMenus();
    BuildDuplicateMenu();
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &TfmMain::FocusChanged);
    FWorkflow.SetProgressHandler([this](int mode, int progress) { LoadingProgress(mode, progress); });
    FormCreate(request);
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

void TfmMain::FormCreate(const TCommandLine &request)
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
    if (RecordFirstStart(AppStorage())) {
        FFirstTimeRun = true;
        QCoreApplication::processEvents();
    }
    RestoreSettings();
    StartYearBox();
    TranslateAtStart();
    FProfilesFolder = MakeMakerFolders();
    FWorkflow.SetHistoryFolder(HistoryFolder());
    ForgetMissingProfile();
    WatchDelimitedText();
    edFileNameExit();

    TakeRequest(request);
    NameControlsAfterLabels();
    OrderTabChain();
    RestoreGeometry();
    sbOutput->verticalScrollBar()->setValue(0);
    SetHint(QString(), false);
    // An empty window says how to begin.
    if (FWorkflow.RowCount() == 0)
        ShowState();
    QCoreApplication::processEvents();
    FFirstTime = true;
    QTimer::singleShot(0, this, &TfmMain::ApplicationEvents1Idle);
}

void TfmMain::RestoreSettings()
{
    TStorage &store = AppStorage();
    const QString language = store.ReadString(QStringLiteral("language"), Translator().Language());
    if (language != Translator().Language())
        Translator().SetLanguage(language);

    TMainSettings &settings = FWorkflow.Settings();
    settings.Read(store, LocaleFacts().CountryCode);
    // Stored recipes apply in the window as on the command line.
    FWorkflow.AccountRecipes().Read(store);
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
    cbTarget->addItems(TOutputSettings::Targets());
    if (cbTarget->count() < 10)
        cbTarget->setMaxVisibleItems(cbTarget->count());
    ShowOutputSettings();
}

void TfmMain::StartYearBox()
{
    const int year = Clock::Now().date().year();
    edYear->setRange(1900, year + 100);
    FWorkflow.SetDateOrder(cbInputDateFormat->currentText());
    if (edYear->value() == year)
        edYearChange(year);
    else
        edYear->setValue(year);
    connect(edYear, &QSpinBox::valueChanged, this, &TfmMain::edYearChange);
    connect(cbInputDateFormat, &QComboBox::currentIndexChanged, this, &TfmMain::cbInputDateFormatChange);
}

void TfmMain::TranslateAtStart()
{
    TheApp().InitStorage(&AppStorage(), &CompanyStorage());
    TheApp().SetLanguage(Translator().Language());

    // Language files of the user's own come first; translating ends with
    // the grid's columns.
    TranslatorWithPath(MakeDataFolder(ProductCode, QString(), CompanyStorage().StorageFolder())).Translate(this);

    pcMain->setCurrentIndex(1);
    pcMain->setCurrentIndex(0);
    pcSource->setCurrentIndex(0);
}

void TfmMain::ForgetMissingProfile()
{
    // A profile whose file is gone is no longer offered.
    QString &profile = FWorkflow.Settings().CurrentProfile;
    if (!profile.isEmpty() && !QFileInfo::exists(FProfilesFolder + profile + QStringLiteral(".csvmap")))
        profile.clear();
}

void TfmMain::TakeRequest(const TCommandLine &request)
{
    if (!request.Profile.isEmpty())
        FWorkflow.Settings().CurrentProfile = request.Profile;
    // --open loads its files once the window stands; a plain start only
    // puts a named file into the box.
    if (request.Action == TCommandLine::TAction::Open)
        return;
    const QString fileBox = TConversionWorkflow::FileBoxText(request);
    if (!fileBox.isEmpty()) {
        edFileNameEnter();
        edFileName->setText(fileBox);
    }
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
    // A window closed maximized comes back maximized, over the stored
    // normal size it returns to.
    if (store.ReadBoolean(QStringLiteral("Maximized"), false))
        setWindowState(windowState() | Qt::WindowMaximized);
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
    // The help panel follows the keyboard as it follows the mouse.
    if (now && now->window() == this && !FLoading) {
        for (QWidget *w = now; w && w != this; w = w->parentWidget()) {
            const QString n = w->objectName();
            if (!n.isEmpty() && !n.startsWith(QLatin1String("qt_"))) {
                SetHint(n, false);
                break;
            }
        }
    }
    const bool wasInBid = old && (old == edINTUBID || edINTUBID->isAncestorOf(old));
    const bool isInBid = now && (now == edINTUBID || edINTUBID->isAncestorOf(now));
    if (wasInBid && !isInBid)
        edINTUBIDExit();
}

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
        // The grid's cells show their whole text themselves.
        if (watched == lvImport->viewport())
            return false;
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
    // The output panel starts at its natural width, but at most a third
    // of the room, so on a small screen the grid and its page tabs keep
    // most of it.
    centralWidget()->layout()->activate();
    const int total = spMain->width() - spMain->handleWidth();
    const int natural = sbOutput->widget()->sizeHint().width() + sbOutput->verticalScrollBar()->sizeHint().width()
                        + 2 * sbOutput->frameWidth();
    const int right = std::max(sbOutput->minimumWidth(), std::min(natural, total / 3));
    spMain->setSizes({total - right, right});
}
