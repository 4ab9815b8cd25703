#include "fidir/fmFiDir.h"

#include "fidir/FindBank.h"
#include "fidir/MyFileSearcher.h"
#include "support/fmFileDialogs.h"

#include <QAbstractTableModel>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

// The rows of the list: indexes into the directory's entries.
class TFiDirModel : public QAbstractTableModel
{
public:
    // Keeps a reference to the dialog's list, not a copy. Reloading that list makes the stored
    // indexes stale, so SetRows has to follow before the view asks for data again.
    explicit TFiDirModel(const TFiDirList &list, QObject *parent) : QAbstractTableModel(parent), FList(list) {}

    void SetRows(QList<qsizetype> rows)
    {
        // The reset also clears the view's selection and current row, so a choice made before a
        // new search does not carry over to whatever row now stands in its place.
        beginResetModel();
        FRows = std::move(rows);
        endResetModel();
    }

    // Goes from the shown row to the entry: with FRows holding 4, 9 and 12, row 1 is entry 9. The
    // row is not checked here, so it must be below rowCount.
    const TFiDirEntry &EntryAt(int row) const { return FList.Entry(FRows.at(row)); }

    // A tree view asks every row for children; answering 0 for a valid parent keeps the list flat.
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : int(FRows.size()); }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : 3; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if ((role != Qt::DisplayRole && role != Qt::ToolTipRole) || !index.isValid() || index.row() >= FRows.size())
            return {};
        const TFiDirEntry &e = EntryAt(index.row());
        switch (index.column()) {
        case 0:
            return e.BankID;
        case 1:
            return e.Description;
        default:
            return e.Supports;
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= FCaptions.size())
            return {};
        return FCaptions.at(section);
    }

    void SetCaption(int section, const QString &caption)
    {
        // The section must be 0 to 2, as it is not checked here. The signal makes a header already
        // on screen redraw its caption.
        FCaptions[section] = caption;
        emit headerDataChanged(Qt::Horizontal, section, section);
    }

private:
    const TFiDirList &FList;
    QList<qsizetype> FRows;
    QStringList FCaptions = {QStringLiteral("Bank ID"), QStringLiteral("Description"), QStringLiteral("Supports")};
};

namespace {

// ShowMessage puts this below every message it shows, so the user is told what to do next as well
// as what went wrong.
const char kWayForward[] =
    "Press \"Choose file...\" to open a fidir.txt from another place, for example one copied from a "
    "computer where Quicken or QuickBooks is installed. You can also type the INTU.BID value into the "
    "main window yourself.";

// Returns the widget with its own type, so that it can be created, named and stored in one
// statement.
template <typename W>
W *Named(W *widget, const char *name, const QString &accessibleName)
{
    widget->setObjectName(QLatin1String(name));
    widget->setAccessibleName(accessibleName);
    return widget;
}

// Labels are named by their own text, which a screen reader then reads as
// it is shown (the reason a list is empty, the directory's path).
QLabel *NamedLabel(const QString &text, const char *name)
{
    auto *label = new QLabel(text);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

TfmFiDir::TfmFiDir(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmFiDir"));
    setWindowTitle(QStringLiteral("Bank ID Lookup"));

    edSearch = Named(new QLineEdit, "edSearch", QStringLiteral("Search"));
    edSearch->setPlaceholderText(QStringLiteral("Type here to search..."));
    edSearch->setClearButtonEnabled(true);
    // Lets eventFilter see the box's keys before the box does, which is how Down moves to the
    // list.
    edSearch->installEventFilter(this);
    auto *laSearch = NamedLabel(QStringLiteral("&Search:"), "laSearch");
    laSearch->setBuddy(edSearch);

    FModel = new TFiDirModel(FList, this);
    lvBankIDs = Named(new QTreeView, "lvBankIDs", QStringLiteral("Bank IDs"));
    lvBankIDs->setModel(FModel);
    lvBankIDs->setRootIsDecorated(false);
    lvBankIDs->setItemsExpandable(false);
    lvBankIDs->setUniformRowHeights(true);
    lvBankIDs->setAllColumnsShowFocus(true);
    lvBankIDs->setSelectionMode(QAbstractItemView::SingleSelection);
    lvBankIDs->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvBankIDs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvBankIDs->header()->setStretchLastSection(true);
    lvBankIDs->header()->setSectionsMovable(false);

    laMessage = NamedLabel(QString(), "laMessage");
    laMessage->setWordWrap(true);
    laMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    laMessage->hide();

    laFileName = NamedLabel(QString(), "laFileName");
    laFileName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long path must not widen the dialog; the tooltip holds all of it.
    laFileName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    laNote = NamedLabel(QStringLiteral("Please make sure a bank you choose supports the account type you are "
                                       "converting for"),
                        "laNote");
    laNote->setWordWrap(true);

    btChooseFile = Named(new QPushButton(QStringLiteral("Choose file...")), "btChooseFile",
                         QStringLiteral("Choose file..."));
    // An auto-default button takes over Enter while it has the focus. With that off here and on
    // Close, Enter stays with Select.
    btChooseFile->setAutoDefault(false);
    btSelect = Named(new QPushButton(QStringLiteral("Select")), "btSelect", QStringLiteral("Select"));
    btSelect->setDefault(true);
    btClose = Named(new QPushButton(QStringLiteral("Close")), "btClose", QStringLiteral("Close"));
    btClose->setAutoDefault(false);

    tmSearch = new QTimer(this);
    tmSearch->setObjectName(QStringLiteral("tmSearch"));
    // Fires once per start, and starting it again while it runs begins the wait anew.
    tmSearch->setSingleShot(true);
    tmSearch->setInterval(500);

    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(laSearch);
    searchRow->addWidget(edSearch, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btChooseFile);
    buttons->addWidget(laFileName, 1);
    buttons->addWidget(btSelect);
    buttons->addWidget(btClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(laMessage);
    layout->addWidget(lvBankIDs, 1);
    layout->addWidget(laNote);
    layout->addLayout(buttons);
    resize(760, 520);

    connect(edSearch, &QLineEdit::textEdited, this, &TfmFiDir::edSearchTextEdited);
    connect(tmSearch, &QTimer::timeout, this, &TfmFiDir::tmSearchTimer);
    connect(lvBankIDs, &QAbstractItemView::doubleClicked, this, &TfmFiDir::lvBankIDsDoubleClick);
    // Accepting ends exec, and the caller then reads the selection, so no Bank ID is stored on the
    // way.
    connect(btSelect, &QPushButton::clicked, this, &QDialog::accept);
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btChooseFile, &QPushButton::clicked, this, &TfmFiDir::btChooseFileClick);
}

TfmFiDir::~TfmFiDir() = default;

TfmFiDir *TfmFiDir::Instance(QWidget *parent)
{
    // Owned by the window it was first opened over; made again should
    // that window go.
    static QPointer<TfmFiDir> instance;
    // The QPointer turns null when the dialog is deleted along with its parent, and a new one is
    // then made. Passing the window flags to setParent matters: without them the dialog would lose
    // its window type and be embedded in the new parent. A null parent leaves the present owner in
    // place.
    if (!instance)
        instance = new TfmFiDir(parent);
    else if (parent && instance->parentWidget() != parent)
        instance->setParent(parent, instance->windowFlags());
    return instance;
}

QString TfmFiDir::LookupINTUBID(QWidget *parent)
{
    // Filled when no directory is found; the dialog still opens then, with an empty list, so that
    // the user can choose a file.
    QString message;
    const QString fileName = FiDirFileToUse(QString(), message);
    TfmFiDir *dialog = Instance(parent);
    dialog->PopulateList(fileName, dialog->FSearchString, false);
    // Has to come after PopulateList, which clears the message line when the file changes.
    if (fileName.isEmpty())
        dialog->ShowMessage(message);
    // An empty result means that the dialog was cancelled or that no row was selected.
    return dialog->exec() == QDialog::Accepted ? dialog->SelectedBankID() : QString();
}

QString TfmFiDir::SelectBankID(const QString &filename, QWidget *parent)
{
    // Works like LookupINTUBID, but with the caller's file and no search for one.
    TfmFiDir *dialog = Instance(parent);
    dialog->PopulateList(filename, dialog->FSearchString, false);
    return dialog->exec() == QDialog::Accepted ? dialog->SelectedBankID() : QString();
}

void TfmFiDir::PopulateList(const QString &filename, const QString &filter, bool force)
{
    tmSearch->stop();
    const QString key = TFiDirList::FilterKey(filter);
    // A file that could not be read is tried again: the user may have
    // mended it meanwhile.
    if (filename != FFileName || FReadFailed) {
        FFileName = filename;
        laFileName->setToolTip(QDir::toNativeSeparators(filename));
        laFileName->setAccessibleDescription(laFileName->toolTip());
        ShowFileName();
        ShowMessage(QString());
        FReadFailed = !GetFiDirList();
        force = true;
    }
    if (!force && key == FFilter)
        return;
    FFilter = key;
    FModel->SetRows(FList.Filter(key));
    ++FRebuildCount;
    FitColumns();
}

void TfmFiDir::FitColumns()
{
    if (FModel->rowCount(QModelIndex()) == 0)
        return;
    // A little room after the widest text, so the columns do not run together.
    for (int column = 0; column < FModel->columnCount(QModelIndex()); ++column) {
        lvBankIDs->resizeColumnToContents(column);
        lvBankIDs->setColumnWidth(column, lvBankIDs->columnWidth(column) + 12);
    }
    // The list's own width, less its frame and a scroll bar: its view is
    // resized only when shown.
    const int view = lvBankIDs->width() - 2 * lvBankIDs->frameWidth() - lvBankIDs->verticalScrollBar()->sizeHint().width();
    const int room = view - lvBankIDs->columnWidth(0) - lvBankIDs->columnWidth(2);
    const int least = 12 * fontMetrics().averageCharWidth();
    if (lvBankIDs->columnWidth(1) > room)
        lvBankIDs->setColumnWidth(1, std::max(least, room));
}

void TfmFiDir::ShowFileName()
{
    const QString path = laFileName->toolTip();
    laFileName->setText(laFileName->fontMetrics().elidedText(path, Qt::ElideMiddle, std::max(0, laFileName->width())));
}

void TfmFiDir::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    FitColumns();
    ShowFileName();
}

bool TfmFiDir::GetFiDirList()
{
    // Having no file is not a failed read: the list is emptied and no message is set, which leaves
    // the wording to the caller.
    if (FFileName.isEmpty()) {
        FList.Clear();
        return true;
    }
    QString reason;
    if (FList.Load(FFileName, reason))
        return true;
    // Load has already emptied the list, so the reason appears above a list without rows.
    ShowMessage(FiDirTexts().CannotRead.arg(QDir::toNativeSeparators(FFileName), reason));
    return false;
}

void TfmFiDir::ShowMessage(const QString &message)
{
    // An empty message clears the label and hides it, so it takes no room in the layout.
    laMessage->setText(message.isEmpty() ? QString() : message + QStringLiteral("\n\n") + QLatin1String(kWayForward));
    laMessage->setVisible(!message.isEmpty());
}

QString TfmFiDir::SelectedBankID() const
{
    // The selection is asked for, not the current row, because a row can be current without being
    // selected.
    const QModelIndexList rows = lvBankIDs->selectionModel()->selectedRows();
    return rows.isEmpty() ? QString() : FModel->EntryAt(rows.constFirst().row()).BankID;
}

bool TfmFiDir::eventFilter(QObject *watched, QEvent *event)
{
    // Down in the search box goes on to the list, so that the keyboard
    // reaches the rows without the mouse.
    if (watched == edSearch && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down && FModel->rowCount(QModelIndex()) > 0) {
        lvBankIDs->setFocus();
        // A current row is kept, so going back and forth between box and list does not lose the
        // place; otherwise the first row is taken.
        if (!lvBankIDs->currentIndex().isValid())
            lvBankIDs->setCurrentIndex(FModel->index(0, 0));
        // The key is used up here and does not reach the search box.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfmFiDir::edSearchTextEdited(const QString &text)
{
    if (text == FSearchString)
        return;
    // Kept apart from FFilter, which holds the key last applied; until the timer fires, the two
    // may differ.
    FSearchString = text;
    ActivateRepopulation();
}

// Typing restarts the delay: the rows are rebuilt once, 500 ms after the
// last key.
void TfmFiDir::ActivateRepopulation()
{
    tmSearch->start();
}

void TfmFiDir::tmSearchTimer()
{
    // Passing the file already shown means a search normally only filters; the file is read again
    // if its last read failed.
    PopulateList(FFileName, FSearchString, false);
}

void TfmFiDir::Translate(quint16 key, const QString &value)
{
    switch (key) {
    case 17001:
        setWindowTitle(value);
        break;
    case 17002:
    case 17003:
    case 17004:
        // The three keys follow the column order: 17003 less 17002 is 1, the Description column.
        FModel->SetCaption(key - 17002, value);
        break;
    case 17005:
        btSelect->setText(value);
        // The accessible name was set separately from the text, so it has to be changed with it or
        // a screen reader would go on reading the old caption.
        btSelect->setAccessibleName(value);
        break;
    case 17006:
        btClose->setText(value);
        btClose->setAccessibleName(value);
        break;
    case 17010:
        edSearch->setPlaceholderText(value);
        break;
    default:
        break;
    }
}

void TfmFiDir::lvBankIDsDoubleClick(const QModelIndex &index)
{
    if (index.isValid())
        accept();
}

void TfmFiDir::btChooseFileClick()
{
    TFileDialogRequest request;
    request.Title = QStringLiteral("Choose the Bank ID directory");
    // Starts in the folder of the file now shown, or in the home folder when there is none.
    request.InitialDir = FFileName.isEmpty() ? QDir::homePath() : QFileInfo(FFileName).absolutePath();
    request.FileName = QStringLiteral("fidir.txt");
    request.Filter = QStringLiteral("Bank ID directory|fidir.txt|Text files|*.txt|All files|*.*");
    const QStringList chosen = TFileDialogs::GetOpenFileNames(this, request);
    // Cancelling leaves the file, the rows and the remembered choice as they were.
    if (chosen.isEmpty())
        return;
    const QString fileName = chosen.constFirst();
    // Read again even when it is the file shown: the user may have
    // replaced it.
    FFileName.clear();
    PopulateList(fileName, FSearchString, true);
    // Remembered only after a successful read, since a remembered file is tried before any search
    // and an unreadable one would stand in the way of the installed directory.
    if (!FReadFailed)
        TMyFileSearcher::RememberChosenFile(fileName);
}
