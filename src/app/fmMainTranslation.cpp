#include "app/fmMain.h"

#include "app/HintHelper.h"
#include "app/OutputChecks.h"
#include "app/ParsedTransactionView.h"
#include "app/fmAccountList.h"
#include "app/fmPreview.h"
#include "app/fmTransactionGrid.h"
#include "recognize/FileDateOrder.h"
#include "update/fmSelfUpdate.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include <algorithm>
#include <iterator>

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
    {10704, "mnUncheckDuplicates"},
    {10705, "mnCheckAll"},
    {10706, "mnForgetHistory"},
    {10712, "mnTransactions"},
    {10500, "btCancelLoad"},
    {10550, "ckStandardInvestments"},
    {10551, "tsPreview"},
    {10600, "laINTUBID"},
    {10601, "btSetUSINTUBID"},
    {10602, "btSetCanadaINTUBID"},
    {10900, "laAccounts"},
    {10901, "btSameForAll"},
};

// The window's texts that are not control captions (dialog titles, the
// status line's outcomes), kept for when they show.
const QHash<quint16, QString TfmMain::TTexts::*> &KeptTexts()
{
    using T = TfmMain::TTexts;
    static const QHash<quint16, QString T::*> texts = {
        {10043, &T::OpenTitle},       {10044, &T::SaveTitle},        {10066, &T::AllFiles},
        {10500, &T::Cancel},          {10501, &T::Loading},          {10502, &T::LoadingCount},
        {10503, &T::LoadedOne},       {10504, &T::LoadedMany},       {10505, &T::NoneFound},
        {10506, &T::LoadCancelled},   {10507, &T::NotStatement},     {10508, &T::Saved},
        {10509, &T::NotSaved},        {10510, &T::ReplaceFile},      {10511, &T::StatementFiles},
        {10512, &T::LoadFailed},      {10805, &T::RowsChecked},      {10806, &T::FilesLoaded},
        {10807, &T::NothingChecked},  {10808, &T::NotFound},         {10809, &T::Welcome},
        {10517, &T::LegacyWorkbook},
        {10570, &T::CutShort},        {10571, &T::RowsUnreadable},   {10572, &T::EncodingLoss},
        {10573, &T::ConvertAsUnicode}, {10574, &T::ConvertAnyway},   {10575, &T::OutputIsInput},
        {10576, &T::NotQif},          {10577, &T::NotOfx},           {10578, &T::SplitRemainders},
        {10912, &T::AccountsMerge},   {10913, &T::AccountsMergeQuestion}, {10914, &T::GoBack},
    };
    return texts;
}

// What the status line and the date cells say of a file's date order,
// 10590 on; null for other keys.
QString *DateOrderTextOf(quint16 key)
{
    TFileDateOrderTexts &t = TFileDateOrderTexts::Current();
    QString *const texts[] = {&t.Undecided, &t.Contradicted, &t.Decided, &t.And};
    return key >= 10590 && key < 10590 + std::size(texts) ? texts[key - 10590] : nullptr;
}

// The preview's note or output check's warning of a key, 10552 on; null
// for other keys.
QString *OutputNoteOf(quint16 key)
{
    QString *const notes[] = {&TfmPreview::Texts().MoreLines,        &TfmPreview::Texts().NothingChecked,
                              &TOutputChecks::Texts().BankIDDigits,  &TOutputChecks::Texts().BankIDChecksum,
                              &TOutputChecks::Texts().IntuBidDigits, &TOutputChecks::Texts().AccountCharacters,
                              &TOutputChecks::Texts().AccountLength, &TOutputChecks::Texts().CurrencyUnknown};
    return key >= 10552 && key < 10552 + std::size(notes) ? notes[key - 10552] : nullptr;
}

// An editable box's hint, shown while it is empty and as its tooltip.
void SetEmptyBoxHint(QComboBox *box, const QString &value)
{
    box->lineEdit()->setPlaceholderText(value);
    box->setToolTip(value);
}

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
    // Each step acts only on the keys it knows; Cancel (10500) is both a
    // kept text and a button's caption.
    TranslateKeptText(key, value);
    TranslateBoxHint(key, value);
    TranslateOutputNote(key, value);
    TranslateControls(key, value);
}

void TfmMain::TranslateKeptText(quint16 key, const QString &value)
{
    if (const auto text = KeptTexts().constFind(key); text != KeptTexts().cend())
        Texts().*(*text) = value;
    else if (key == 10063)
        TConversionWorkflow::Texts().CannotSave = value;
    else if (QString *dates = DateOrderTextOf(key))
        *dates = value;
    else if (key >= 10902 && key <= 10911) {
        TAccountListModel::Captions()[key - 10902] = value;
        lvAccounts->Model()->CaptionsChanged();
    }
    else if (key >= 10810 && key <= 10813) {
        TUpdateCheckTexts &update = UpdateCheckTexts();
        QString *const texts[] = {&update.Checking, &update.Unreachable, &update.UpToDate, &update.NotAvailable};
        *texts[key - 10810] = value;
    } else if (key >= 10800 && key <= 10804) {
        TTransactionGrid::TTexts &grid = TTransactionGrid::Texts();
        QString *const menu[] = {&grid.FlipSign, &grid.Check, &grid.Uncheck, &grid.SortAscending, &grid.SortDescending};
        *menu[key - 10800] = value;
    } else {
        TranslateDuplicateText(key, value);
    }
}

void TfmMain::TranslateBoxHint(quint16 key, const QString &value)
{
    switch (key) {
    case 10211: {
        // The box showing the old language's hint shows the new one, and
        // still counts as empty: the old hint must not pass for a file name.
        const bool showsHint = FileBoxShowsHint();
        Texts().FileBoxHint = value;
        if (showsHint)
            edFileName->setText(value);
        break;
    }
    case 10603: SetEmptyBoxHint(edOFXBankID, value); break;
    case 10604: SetEmptyBoxHint(cbBranchID, value); break;
    case 10605:
        // A sentence, not a box's label: no colon is added.
        if (auto *forms = findChild<QLabel *>(QStringLiteral("laPayeeMappingForms")))
            forms->setText(value);
        break;
    default: break;
    }
}

// The warnings on show take the new texts at once.
void TfmMain::TranslateOutputNote(quint16 key, const QString &value)
{
    if (QString *note = OutputNoteOf(key)) {
        *note = value;
        ShowOutputWarnings();
    }
}

void TfmMain::TranslateControls(quint16 key, const QString &value)
{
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
    // The status line speaks the new language too.
    if (FStatusText)
        SetStatus(FStatusText);
    SetHint(QString(), false);
    NameControlsAfterLabels();
    WidenOutputPanelForLabels();
}

// Another language's labels and check boxes may be longer: the output panel
// widens instead of cutting them (it scrolls only vertically); its boxes
// give up width first.
void TfmMain::WidenOutputPanelForLabels()
{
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
