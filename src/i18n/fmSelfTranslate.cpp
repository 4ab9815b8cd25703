/*
 * Lets a user write or correct a language file in a grid and post the saved file to a server. The
 * language boxes decide which two files LoadRows reads; their lines are paired into FRows, the
 * grid row of the same index shows each entry, and GridItemChanged carries an edit back into
 * FRows, from which saving writes. FFilling silences the change handlers while code fills the
 * controls, and FDirty remembers edits so that a reload or a close asks first. The message texts
 * are one set for the process, so SendLanguageFile also works with no dialog open.
 */
#include "i18n/fmSelfTranslate.h"

#include "support/fmFileDialogs.h"
#include "i18n/LanguageFile.h"
#include "i18n/OstrelTranslator.h"
#include "support/Dialogs.h"
#include "support/Storage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHttpMultiPart>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int ColOriginal = 0;
constexpr int ColTranslation = 1;

// Where in FRows a grid row stands; the grid's rows are FRows in order.
constexpr int RowIndexRole = Qt::UserRole + 1;

// A server that answers with a whole web page should not fill the screen.
constexpr qsizetype MaxAnswerShown = 4000;

// The texts are handed over by position and not by name, so a new one must go in at the same place
// here as in TTexts.
TfmSelfTranslate::TTexts EnglishTexts()
{
    return {
        QStringLiteral("Could not save the language file. Please select another location"),
        QStringLiteral("Save the language file"),
        QStringLiteral("Received response:"),
        QStringLiteral("Unable to send the file. Please send it to us by e-mail (support@brinmoor.example)"),
        QStringLiteral("Would you like to send the language file to us to be included on the official release?"),
        QStringLiteral("Load the texts again and lose the changes made since the last load?"),
        QStringLiteral("The translation has changes that are not saved. Close and lose them?"),
    };
}

// The texts of message boxes by their keys; a pass of the translator, or
// SendLanguageFile without an open editor, sets them.
bool ApplyText(quint16 key, const QString &value)
{
    // True means the key belonged to a message box and is dealt with, which lets Translate stop
    // there. The values go into the set shared by the process and so outlast the dialog that
    // received them.
    TfmSelfTranslate::TTexts &t = TfmSelfTranslate::Texts();
    switch (key) {
    case 32011: t.SaveError = value; return true;
    case 32012: t.ResponseHeading = value; return true;
    case 32013: t.SendFailure = value; return true;
    case 32014: t.SendQuestion = value; return true;
    case 32016: t.SaveDialogTitle = value; return true;
    case 32018: t.ReloadQuestion = value; return true;
    case 32019: t.CloseQuestion = value; return true;
    default: return false;
    }
}

QString WithoutShortcut(QString text)
{
    // "&Load" becomes "Load": the mark of a shortcut letter is not to be part of a name read
    // aloud. A doubled "&&" goes as well.
    return text.remove(QLatin1Char('&'));
}

// The grid of the editor: Tab and Shift+Tab go from translation to
// translation (header rows and hidden rows skipped), Enter opens the
// translation for editing and typing starts editing it, so a translator
// never needs the mouse.
class TTranslationGrid : public QTableWidget
{
public:
    using QTableWidget::QTableWidget;

    // Looks from the row beside `from` in steps of 1 or -1 and gives -1 when there is none, so
    // from -1 with step 1 the search begins at row 0. With a header in row 0 and row 2 hidden,
    // going on from row 1 gives row 3.
    int NextEditableRow(int from, int step) const
    {
        for (int row = from + step; row >= 0 && row < rowCount(); row += step) {
            if (isRowHidden(row))
                continue;
            const QTableWidgetItem *it = item(row, ColTranslation);
            if (it && (it->flags() & Qt::ItemIsEditable))
                return row;
        }
        return -1;
    }

    // An edit still open in a cell belongs to what is saved.
    void CommitEdit()
    {
        if (state() != EditingState)
            return;
        // commitData writes the editor's text into the cell, which fires itemChanged and so brings
        // FRows up to date before this returns. Closing with NoHint leaves the cursor where it is
        // and opens no other cell.
        if (QWidget *editor = indexWidget(currentIndex())) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }

protected:
    // Qt asks for MoveNext and MovePrevious on Tab and Shift+Tab, also when one of them closes an
    // open editor; that is how the next translation opens for editing straight away. Other cursor
    // moves keep the table's own behaviour.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override
    {
        if (cursorAction == MoveNext || cursorAction == MovePrevious) {
            const int step = cursorAction == MoveNext ? 1 : -1;
            // At either end the focus leaves the grid for the next control.
            const int row = NextEditableRow(currentIndex().isValid() ? currentIndex().row() : -1, step);
            return row < 0 ? QModelIndex() : model()->index(row, ColTranslation);
        }
        return QTableWidget::moveCursor(cursorAction, modifiers);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        const QModelIndex current = currentIndex();
        if (state() != EditingState && current.isValid()) {
            const QModelIndex translation = current.siblingAtColumn(ColTranslation);
            const bool editable = translation.flags() & Qt::ItemIsEditable;
            if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
                // Kept from the dialog, which would take Enter as a button press.
                event->accept();
                if (editable) {
                    setCurrentIndex(translation);
                    edit(translation);
                }
                // Enter ends here on a header row too, where there is nothing to edit, since the
                // dialog must not see it there either.
                return;
            }
            // A letter typed on an original first moves the cursor to the translation; the base
            // class then handles the key for the new current cell and starts the edit there with
            // that letter. Keys with Ctrl or Alt are left out because they are shortcuts, and
            // Escape or Tab fail the test for a printable character.
            if (editable && current.column() != ColTranslation && !event->text().isEmpty()
                && event->text().at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
                setCurrentIndex(translation);
        }
        QTableWidget::keyPressEvent(event);
    }
};

} // namespace

TfmSelfTranslate::TSendSettings &TfmSelfTranslate::SendSettings()
{
    // One set for the whole process, handed out by reference: a change made through it holds for
    // later calls of SendLanguageFile until ResetSendSettings puts the defaults back.
    static TSendSettings settings;
    return settings;
}

void TfmSelfTranslate::ResetSendSettings()
{
    SendSettings() = TSendSettings();
}

TfmSelfTranslate::TTexts &TfmSelfTranslate::Texts()
{
    // Starts in English on the first call. A language file that lacks one of the keys leaves that
    // text as it was, so after a change of language a text of the former one can remain until
    // ResetTexts.
    static TTexts texts = EnglishTexts();
    return texts;
}

void TfmSelfTranslate::ResetTexts()
{
    Texts() = EnglishTexts();
}

QString TfmSelfTranslate::UploadAddressKey()
{
    return QStringLiteral("translationuploadaddress");
}

// The order matters. The boxes can be filled once BuildControls has made them, LoadRows reads the
// languages selected in them, and the translator comes last because it calls back into Translate,
// which writes into the finished controls. It also remembers the dialog, which the destructor
// undoes.
TfmSelfTranslate::TfmSelfTranslate(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSelfTranslate"));
    BuildControls();
    FillLanguageBoxes(Translator().Language());
    LoadRows();
    Translator().Translate(this);
}

TfmSelfTranslate::~TfmSelfTranslate()
{
    // Hiding the dialog commits an open edit; this object cannot take it any more.
    disconnect(listTranslation, nullptr, this, nullptr);
    // Asking through ExistingTranslator keeps a dialog that closes late in the run from creating a
    // translator just to leave its list.
    if (TOstrelTranslator *translator = ExistingTranslator())
        translator->RemoveForm(this);
}

void TfmSelfTranslate::BuildControls()
{
    FOriginalTitle = QStringLiteral("Original");
    FTranslationTitle = QStringLiteral("Translation");
    // Qt shows its mark for unsaved changes at the place of "[*]" when SetDirty sets the window as
    // modified; a title without it has no place for the mark, so Translate appends it again.
    setWindowTitle(QStringLiteral("Translate yourself! (Thank you in advance!)[*]"));
    setMinimumSize(591, 421);
    resize(800, 560);

    rbCreateNewTranslation = new QRadioButton(QStringLiteral("Create New Translation"), this);
    rbCreateNewTranslation->setObjectName(QStringLiteral("rbCreateNewTranslation"));
    rbCreateNewTranslation->setChecked(true);
    rbEditExistingTranslation = new QRadioButton(QStringLiteral("Edit Existing Translation"), this);
    rbEditExistingTranslation->setObjectName(QStringLiteral("rbEditExistingTranslation"));

    cbLanguageLocale = new QComboBox(this);
    cbLanguageLocale->setObjectName(QStringLiteral("cbLanguageLocale"));
    // The box takes its width from the minimum length below and not from its longest caption, so a
    // long language name does not force the dialog wider.
    cbLanguageLocale->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbLanguageLocale->setMinimumContentsLength(24);
    cbLanguageLocale->setMaxVisibleItems(20);
    // The new translation's language has a label of its own, which names
    // the box for a screen reader too.
    laLanguageLocale = new QLabel(QStringLiteral("New language:"), this);
    laLanguageLocale->setObjectName(QStringLiteral("laLanguageLocale"));
    laLanguageLocale->setBuddy(cbLanguageLocale);
    laBasedOn = new QLabel(QStringLiteral("Based on:"), this);
    laBasedOn->setObjectName(QStringLiteral("laBasedOn"));
    cbExistingLanguageLocale = new QComboBox(this);
    cbExistingLanguageLocale->setObjectName(QStringLiteral("cbExistingLanguageLocale"));
    cbExistingLanguageLocale->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbExistingLanguageLocale->setMinimumContentsLength(24);
    laBasedOn->setBuddy(cbExistingLanguageLocale);
    btLoad = new QPushButton(QStringLiteral("Load"), this);
    btLoad->setObjectName(QStringLiteral("btLoad"));

    laStep3 = new QLabel(QStringLiteral("Translation:"), this);
    laStep3->setObjectName(QStringLiteral("laStep3"));
    ckUntranslatedOnly = new QCheckBox(QStringLiteral("Show untranslated only"), this);
    ckUntranslatedOnly->setObjectName(QStringLiteral("ckUntranslatedOnly"));

    auto *grid = new TTranslationGrid(0, 2, this);
    // The member has the plain table type, but the object is a TTranslationGrid. LoadRows and
    // btSaveClick cast it back without a check, so no other kind of table may be put here.
    listTranslation = grid;
    listTranslation->setObjectName(QStringLiteral("listTranslation"));
    laStep3->setBuddy(listTranslation);
    listTranslation->setHorizontalHeaderLabels({FOriginalTitle, FTranslationTitle});
    listTranslation->verticalHeader()->hide();
    listTranslation->setSelectionMode(QAbstractItemView::SingleSelection);
    listTranslation->setSelectionBehavior(QAbstractItemView::SelectItems);
    listTranslation->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
                                     | QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked);
    listTranslation->setWordWrap(true);
    // With this on, Tab reaches moveCursor of the grid instead of leaving the table at once.
    listTranslation->setTabKeyNavigation(true);
    // Both columns share the width, so long texts are readable on both sides.
    listTranslation->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    listTranslation->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    laFileName = new QLabel(this);
    laFileName->setObjectName(QStringLiteral("laFileName"));
    laFileName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The label's text is a whole path; with its width hint ignored it is cut off in a narrow
    // window instead of widening it.
    laFileName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    btSave = new QPushButton(QStringLiteral("Save"), this);
    btSave->setObjectName(QStringLiteral("btSave"));
    btSave->setToolTip(QKeySequence(QKeySequence::Save).toString(QKeySequence::NativeText));

    // Enter belongs to the grid's cells, not to a default button.
    for (QPushButton *b : {btLoad, btSave}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto *modes = new QHBoxLayout;
    modes->addWidget(rbCreateNewTranslation);
    modes->addSpacing(16);
    modes->addWidget(rbEditExistingTranslation);
    modes->addStretch(1);

    auto *languages = new QHBoxLayout;
    languages->addWidget(laLanguageLocale);
    languages->addWidget(cbLanguageLocale, 1);
    languages->addWidget(laBasedOn);
    languages->addWidget(cbExistingLanguageLocale, 1);
    languages->addWidget(btLoad);

    auto *step3 = new QHBoxLayout;
    step3->addWidget(laStep3);
    step3->addStretch(1);
    step3->addWidget(ckUntranslatedOnly);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(laFileName, 1);
    bottom->addWidget(btSave);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(modes);
    layout->addLayout(languages);
    layout->addLayout(step3);
    layout->addWidget(listTranslation, 1);
    layout->addLayout(bottom);

    setTabOrder(rbCreateNewTranslation, rbEditExistingTranslation);
    setTabOrder(rbEditExistingTranslation, cbLanguageLocale);
    setTabOrder(cbLanguageLocale, cbExistingLanguageLocale);
    setTabOrder(cbExistingLanguageLocale, btLoad);
    setTabOrder(btLoad, ckUntranslatedOnly);
    setTabOrder(ckUntranslatedOnly, listTranslation);
    setTabOrder(listTranslation, btSave);

    // The two radio buttons share a parent and so exclude each other: checking either one toggles
    // this one. One connection therefore covers both directions, and ModeChange runs once for each
    // switch.
    connect(rbCreateNewTranslation, &QRadioButton::toggled, this, &TfmSelfTranslate::ModeChange);
    connect(cbLanguageLocale, &QComboBox::currentIndexChanged, this, &TfmSelfTranslate::LanguageBoxChange);
    connect(cbExistingLanguageLocale, &QComboBox::currentIndexChanged, this, &TfmSelfTranslate::LanguageBoxChange);
    connect(btLoad, &QPushButton::clicked, this, &TfmSelfTranslate::btLoadClick);
    connect(btSave, &QPushButton::clicked, this, &TfmSelfTranslate::btSaveClick);
    connect(ckUntranslatedOnly, &QCheckBox::toggled, this, &TfmSelfTranslate::ApplyFilter);
    connect(listTranslation, &QTableWidget::itemChanged, this, &TfmSelfTranslate::GridItemChanged);
    // A click on an original puts the cursor on its translation.
    connect(listTranslation->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                // Setting the current cell fires this signal again, this time with the
                // translation's column, where the first test fails and the chain ends. Header rows
                // are not editable and so keep the cursor where it is.
                if (current.isValid() && current.column() == ColOriginal
                    && (current.siblingAtColumn(ColTranslation).flags() & Qt::ItemIsEditable))
                    listTranslation->setCurrentIndex(current.siblingAtColumn(ColTranslation));
            });
    auto *save = new QShortcut(QKeySequence::Save, this);
    connect(save, &QShortcut::activated, this, [this] {
        // The shortcut belongs to the dialog and knows nothing of the button's state, so it has to
        // ask whether saving is possible.
        if (btSave->isEnabled())
            btSaveClick();
    });
    UpdateAccessibleNames();
}

// The names are copies of the visible texts and go stale when those change, so this must run after
// each change of a label or of the mode. When an existing translation is edited, "Based on:" is
// hidden, and the text of the radio button names the box in its place.
void TfmSelfTranslate::UpdateAccessibleNames()
{
    const bool create = rbCreateNewTranslation->isChecked();
    cbLanguageLocale->setAccessibleName(WithoutShortcut(laLanguageLocale->text()));
    cbExistingLanguageLocale->setAccessibleName(
        WithoutShortcut(create ? laBasedOn->text() : rbEditExistingTranslation->text()));
    listTranslation->setAccessibleName(WithoutShortcut(laStep3->text()));
    laFileName->setAccessibleName(laFileName->text());
}

// Each box is filled in the order of its list, because IndexOfLanguage gives an index into the
// list that is used as an index into the box; -1 leaves the box without a selection. Entries are
// added without clearing the boxes, so this is meant to run once. FFilling keeps the selections
// from loading rows before both boxes are set.
void TfmSelfTranslate::FillLanguageBoxes(const QString &current)
{
    FFilling = true;
    TOstrelTranslator &translator = Translator();
    FAllItems = LanguageBoxItems();
    FExistingItems.clear();
    for (const TLanguageItem &item : std::as_const(FAllItems)) {
        if (translator.IsTranslationAvailable(item.Language))
            FExistingItems.append(item);
    }
    for (const TLanguageItem &item : std::as_const(FExistingItems))
        cbExistingLanguageLocale->addItem(item.Caption, item.Language);
    for (const TLanguageItem &item : std::as_const(FAllItems))
        cbLanguageLocale->addItem(item.Caption, item.Language);
    cbExistingLanguageLocale->setCurrentIndex(int(IndexOfLanguage(FExistingItems, current)));
    cbLanguageLocale->setCurrentIndex(int(IndexOfLanguage(FAllItems, translator.GetDefaultLanguage())));
    FFilling = false;
}

QString TfmSelfTranslate::GetSelectedLanguage(const QComboBox *cb) const
{
    // An empty code stands for "no language chosen": the callers then load no lines for it, and
    // Save is switched off when it is the target.
    return cb->currentIndex() < 0 ? QString() : cb->currentData().toString();
}

void TfmSelfTranslate::ShowBasedOnControls(bool show)
{
    laBasedOn->setVisible(show);
    laLanguageLocale->setVisible(show);
    cbLanguageLocale->setVisible(show);
}

// The box of existing languages has two roles. With "de" as the new language and "fr" in that box,
// creating gives target "de" on base "fr"; editing gives target "fr", with English as its base.
QString TfmSelfTranslate::TargetLanguage() const
{
    return GetSelectedLanguage(rbCreateNewTranslation->isChecked() ? cbLanguageLocale : cbExistingLanguageLocale);
}

QString TfmSelfTranslate::BaseLanguage() const
{
    // A language edited beside itself shows nothing to translate from: the
    // language the program is written in stands beside it instead.
    if (rbEditExistingTranslation->isChecked())
        return QStringLiteral("en");
    return GetSelectedLanguage(cbExistingLanguageLocale);
}

void TfmSelfTranslate::ModeChange()
{
    ShowBasedOnControls(rbCreateNewTranslation->isChecked());
    UpdateAccessibleNames();
    LanguageBoxChange();
}

void TfmSelfTranslate::LanguageBoxChange()
{
    // After an edit only Load reloads, so a slip in a box loses nothing.
    if (!FFilling && !FDirty)
        LoadRows();
    else
        btSave->setEnabled(!FRows.isEmpty() && !TargetLanguage().isEmpty());
}

void TfmSelfTranslate::btLoadClick()
{
    // Without edits MayDiscardEdits agrees at once and no question appears, so Load then simply
    // reads the files again.
    if (!MayDiscardEdits(Texts().ReloadQuestion))
        return;
    LoadRows();
    // LoadRows leaves FDirty alone. Clearing it here also lets a change in the language boxes load
    // rows by itself again.
    SetDirty(false);
}

// Reads both languages, builds FRows from them and fills the grid with one row for each entry of
// FRows, at the same index. The edits held in FRows are lost, so callers have to settle that
// first. A target that has no translation yet contributes no lines.
void TfmSelfTranslate::LoadRows()
{
    TOstrelTranslator &translator = Translator();
    const QString base = BaseLanguage();
    const QString target = TargetLanguage();
    const QStringList baseLines =
        !base.isEmpty() && translator.IsTranslationAvailable(base) ? translator.GetLanguageFile(base) : QStringList();
    const QStringList targetLines = !target.isEmpty() && translator.IsTranslationAvailable(target)
                                        ? translator.GetLanguageFile(target)
                                        : QStringList();
    FRows = TTranslationTable::Load(baseLines, targetLines);

    // Putting items into the table fires itemChanged, which GridItemChanged would otherwise take
    // for edits by the user.
    FFilling = true;
    listTranslation->clearSpans();
    listTranslation->setRowCount(0);
    listTranslation->setRowCount(int(FRows.size()));
    QFont headerFont = listTranslation->font();
    headerFont.setBold(true);
    for (int i = 0; i < FRows.size(); ++i) {
        const TTranslationRow &row = FRows.at(i);
        if (row.Header) {
            auto *item = new QTableWidgetItem(row.Name);
            // Enabled and nothing more: a header can be neither selected nor edited, and
            // NextEditableRow passes over a row whose translation cell lacks the editable flag.
            // The second cell gets the same flags for that reason, though the span hides it.
            item->setFlags(Qt::ItemIsEnabled);
            item->setFont(headerFont);
            item->setData(RowIndexRole, i);
            listTranslation->setItem(i, ColOriginal, item);
            auto *rest = new QTableWidgetItem;
            rest->setFlags(Qt::ItemIsEnabled);
            listTranslation->setItem(i, ColTranslation, rest);
            listTranslation->setSpan(i, 0, 1, 2);
            continue;
        }
        auto *original = new QTableWidgetItem(row.Original);
        original->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // The key has no column of its own, so the tooltip is where a translator can see it.
        original->setToolTip(row.Name);
        original->setData(RowIndexRole, i);
        auto *translation = new QTableWidgetItem(row.Text);
        translation->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        translation->setData(RowIndexRole, i);
        listTranslation->setItem(i, ColOriginal, original);
        listTranslation->setItem(i, ColTranslation, translation);
    }
    FFilling = false;
    ApplyFilter();
    // This has to follow ApplyFilter, since hidden rows are skipped: with the filter on, the
    // cursor lands on the first untranslated text. When no row is left to edit, the result is -1
    // and no cell is made current.
    const int first = static_cast<TTranslationGrid *>(listTranslation)->NextEditableRow(-1, 1);
    if (first >= 0)
        listTranslation->setCurrentCell(first, ColTranslation);
    btSave->setEnabled(!FRows.isEmpty() && !target.isEmpty());
    const QString folder = translator.GetPathToWrite();
    laFileName->setText(target.isEmpty() ? QString() : QDir::toNativeSeparators(folder + target + QStringLiteral(".lng")));
    laFileName->setAccessibleName(laFileName->text());
}

// A header's fate is known after the last row of its section, so it is decided when the next
// header comes up, and for the last section after the loop. With the filter on, take header A with
// one finished text and header B with one untranslated: at B, sectionShown is still false and A is
// hidden; after the loop it is true and B stays. With the filter off no row is hidden, not even
// the header of an empty section.
void TfmSelfTranslate::ApplyFilter()
{
    const bool only = ckUntranslatedOnly->isChecked();
    // A header stays when a row of its section does.
    int header = -1;
    bool sectionShown = false;
    for (int i = 0; i < FRows.size(); ++i) {
        const TTranslationRow &row = FRows.at(i);
        if (row.Header) {
            if (header >= 0)
                listTranslation->setRowHidden(header, only && !sectionShown);
            header = i;
            sectionShown = false;
            continue;
        }
        const bool shown = !only || row.Untranslated();
        listTranslation->setRowHidden(i, !shown);
        sectionShown = sectionShown || shown;
    }
    if (header >= 0)
        listTranslation->setRowHidden(header, only && !sectionShown);
}

void TfmSelfTranslate::GridItemChanged(QTableWidgetItem *item)
{
    // The original's cells fire this signal too when they change, and they have no place in what
    // is saved.
    if (FFilling || item->column() != ColTranslation)
        return;
    const int i = item->data(RowIndexRole).toInt();
    if (i < 0 || i >= FRows.size() || FRows.at(i).Header)
        return;
    // Texts are one line each in a language file.
    QString text = item->text();
    // Pasted text can hold line breaks, and a second line would be read back as an entry of its
    // own. "Open\nfile" is stored as "Open file".
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    text = text.trimmed();
    // Loaded texts are trimmed as well, so adding blanks at the end of a text does not count as an
    // edit and does not set the dirty mark.
    if (text == FRows.at(i).Text)
        return;
    // The filter is not run again here: a row that has just been translated stays in view until
    // the box is toggled or the rows are loaded anew.
    FRows[i].Text = text;
    SetDirty(true);
}

void TfmSelfTranslate::SetDirty(bool dirty)
{
    FDirty = dirty;
    setWindowModified(dirty);
}

bool TfmSelfTranslate::MayDiscardEdits(const QString &question)
{
    // The order of the two tests keeps the question away when there is nothing to lose.
    return !FDirty || ShowMessageBox(question, mbYesNo, TMsgIcon::Question) == mbYes;
}

// Gives false after showing the file's name and the reason, so the caller can offer another place.
// With no rows it gives false without a message, since another location would not help.
bool TfmSelfTranslate::TrySave(const QString &fileName)
{
    QString error;
    if (TTranslationTable::Save(fileName, FRows, &error))
        return true;
    if (!FRows.isEmpty())
        ShowMessageBox(Texts().SaveError + QStringLiteral("\n\n") + QDir::toNativeSeparators(fileName)
                           + QStringLiteral("\n") + error,
                       mbOK, TMsgIcon::Error);
    return false;
}

void TfmSelfTranslate::btSaveClick()
{
    // Ctrl+S can arrive while a cell is still open, and its text is not in FRows until the edit is
    // committed.
    static_cast<TTranslationGrid *>(listTranslation)->CommitEdit();
    const QString target = TargetLanguage();
    if (target.isEmpty())
        return;
    const QString folder = Translator().GetPathToWrite();
    QString fileName = folder + target + QStringLiteral(".lng");
    // Without a folder to write to no attempt is made, and the user is asked for a place straight
    // away.
    bool done = !folder.isEmpty() && TrySave(fileName);
    // Goes round until a file is written or the user cancels. A cancel returns to the open dialog
    // with the edits still marked as unsaved. The name chosen last is the suggestion of the next
    // round, so a failed save does not send the user back to the first folder.
    while (!done) {
        TFileDialogRequest request;
        request.Title = Texts().SaveDialogTitle;
        request.InitialDir = QFileInfo(fileName).absolutePath();
        request.FileName = QFileInfo(fileName).fileName();
        request.Filter = QStringLiteral("*.lng|*.lng");
        request.DefaultSuffix = QStringLiteral("lng");
        const QString chosen = TFileDialogs::GetSaveFileName(this, request);
        if (chosen.isEmpty())
            return;
        fileName = chosen;
        done = TrySave(fileName);
    }
    FSavedFileName = fileName;
    SetDirty(false);
    if (QFileInfo::exists(fileName)
        && ShowMessageBox(Texts().SendQuestion, mbYesNo, TMsgIcon::Question) == mbYes)
        SendLanguageFile(target, fileName, AppName, AppVer, UrlHome);
    // The dialog ends as accepted once the file is saved, whether or not it was sent and whatever
    // the server answered.
    accept();
}

// Escape and the window's close box both come here (QDialog's close
// handler rejects and stays open when the dialog is still shown).
void TfmSelfTranslate::reject()
{
    if (MayDiscardEdits(Texts().CloseQuestion)) {
        // The user has agreed to lose the edits, so another call of this method would not ask a
        // second time.
        SetDirty(false);
        QDialog::reject();
    }
}

void TfmSelfTranslate::Translate(quint16 key, const QString &value)
{
    // Message texts are tried first. They have no control to update, so the headings and
    // accessible names below need no refresh for them.
    if (ApplyText(key, value))
        return;
    switch (key) {
    case 32001: setWindowTitle(value + QStringLiteral("[*]")); break;
    case 32002: rbCreateNewTranslation->setText(value); break;
    case 32003: rbEditExistingTranslation->setText(value); break;
    case 32005: laStep3->setText(value); break;
    case 32007: btLoad->setText(value); break;
    case 32008: FOriginalTitle = value; break;
    case 32009: FTranslationTitle = value; break;
    case 32010: btSave->setText(value); break;
    case 32015: laBasedOn->setText(value); break;
    case 32017: ckUntranslatedOnly->setText(value); break;
    case 32020: laLanguageLocale->setText(value); break;
    default: return;
    }
    // The headings are set as a pair from the two members, so a pass that brings just one of the
    // titles keeps the other.
    listTranslation->setHorizontalHeaderLabels({FOriginalTitle, FTranslationTitle});
    UpdateAccessibleNames();
}

QString TfmSelfTranslate::ShowSelfTranslate(const QString &aLanguage, const QString &AppInternalName,
                                            const QString &AppVersion, const QString &aUrlHome, QWidget *parent)
{
    TfmSelfTranslate form(parent ? parent : QApplication::activeWindow());
    // btSaveClick hands these three on to SendLanguageFile, so they have to be set before exec.
    form.AppName = AppInternalName;
    form.AppVer = AppVersion;
    form.UrlHome = aUrlHome;
    TOstrelTranslator &translator = Translator();
    // When the program already runs in the language of the user's locale, such as "fr-ca" for
    // fr_CA, the dialog opens for editing. Checking this button unchecks the other, whose signal
    // runs ModeChange and loads the rows again before they are shown.
    if (translator.Language().compare(translator.GetDefaultLanguage(), Qt::CaseInsensitive) == 0)
        form.rbEditExistingTranslation->setChecked(true);
    if (form.exec() == QDialog::Accepted)
        return form.TargetLanguage();
    // A dialog that was cancelled leaves the caller with the language it came with.
    return aLanguage;
}

// An address in the settings wins over the one made from the home page. An empty result means
// there is nowhere to send to, which SendLanguageFile treats as a failure.
QString TfmSelfTranslate::UploadAddress(const QString &aUrlHome)
{
    const QString configured = AppStorage().ReadString(UploadAddressKey()).trimmed();
    if (!configured.isEmpty())
        return configured;
    if (aUrlHome.isEmpty())
        return QString();
    QString home = aUrlHome;
    if (!home.endsWith(QLatin1Char('/')))
        home += QLatin1Char('/');
    return home + QStringLiteral("lib/translate.php");
}

bool TfmSelfTranslate::SendLanguageFile(const QString &aLanguage, const QString &aFileName,
                                        const QString &AppInternalName, const QString &AppVersion,
                                        const QString &aUrlHome)
{
    // Without an open editor the message texts still follow the language.
    if (TOstrelTranslator *translator = ExistingTranslator()) {
        // This reads the language file again, so the texts are current. Lines without a usable key
        // come as key 0, which ApplyText ignores.
        for (const QString &line : translator->GetTranslateStrings(QStringLiteral("TfmSelfTranslate"))) {
            const TLanguageFile::TEntry entry = TLanguageFile::Entry(line);
            ApplyText(entry.Key, entry.Value);
        }
    }
    const QFileInfo info(aFileName);
    const auto failed = [&info] {
        // The message names the folder and the file, because the text above asks the user to send
        // it by hand.
        ShowMessageBox(Texts().SendFailure + QStringLiteral("\n\n")
                           + QDir::toNativeSeparators(info.absolutePath()) + QStringLiteral("\n") + info.fileName(),
                       mbOK, TMsgIcon::Information);
        return false;
    };

    const QUrl url(UploadAddress(aUrlHome));
    // Without a scheme there is no protocol to post with. An empty address ends here too, as an
    // empty QUrl is not valid.
    if (!url.isValid() || url.scheme().isEmpty())
        return failed();
    // The file has to stay open until the upload is over, since setBodyDevice does not copy it but
    // reads from it while sending. Until it gets a parent further down, it must be deleted by hand
    // on the way out.
    auto *file = new QFile(aFileName);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        return failed();
    }

    auto multi = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    const auto addField = [&multi](const char *name, const QString &value) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"").arg(QLatin1String(name)));
        part.setBody(value.toUtf8());
        multi->append(part);
    };
    addField("type", AppInternalName);
    addField("version", AppVersion);
    addField("language", aLanguage);
    QHttpPart filePart;
    QString quotedName = info.fileName();
    // A quote inside the name would end the quoted value of the header too early: my"file.lng is
    // announced as my_file.lng.
    quotedName.replace(QLatin1Char('"'), QLatin1Char('_'));
    filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(quotedName));
    filePart.setHeader(QNetworkRequest::ContentTypeHeader,
                       QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension).name());
    filePart.setBodyDevice(file);
    file->setParent(multi.get());
    multi->append(filePart);

    QNetworkRequest request(url);
    // A connection that stays silent this long is aborted. The reply then finishes with an error,
    // so the wait below comes to an end.
    request.setTransferTimeout(SendSettings().SilenceTimeoutMs);
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.post(request, multi.get());
    // The request body must live as long as the reply that sends it. From here the reply owns the
    // parts and, through them, the file, so deleting the reply frees all three.
    multi.release()->setParent(reply);

    // The user waits for the answer, as for a dialog; the window does not
    // take clicks meanwhile but keeps painting.
    const bool busyCursor = qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
    if (busyCursor)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished will not send its signal again, and the loop would then
    // wait for good.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (busyCursor)
        QApplication::restoreOverrideCursor();

    // Declared after the manager, the reply is destroyed before it on each return below. An HTTP
    // error status such as 404 counts as an error here as well, not just a lost connection.
    const std::unique_ptr<QNetworkReply> owned(reply);
    if (reply->error() != QNetworkReply::NoError)
        return failed();
    // The read counts bytes, the limit UTF-16 units. A unit takes at most three bytes in UTF-8, so
    // 16000 bytes give at least 5333 units before trimming, enough to fill the 4000 shown and to
    // tell that the answer went on.
    QString answer = QString::fromUtf8(reply->read(MaxAnswerShown * 4)).trimmed();
    if (answer.size() > MaxAnswerShown)
        answer = answer.left(MaxAnswerShown) + QStringLiteral("...");
    ShowMessageBox(Texts().ResponseHeading + QLatin1Char('\n') + answer, mbOK, TMsgIcon::Information);
    return true;
}
