/*
 * Builds the scrollable panel of target, account and option controls and carries their values to
 * and from the workflow's output settings. The rows are added from top to bottom through a small
 * grid helper, and the signals are connected only after the controls exist. Edits in the connected
 * boxes then meet in one handler, which refreshes the warnings and schedules the preview without
 * storing the values. Showing and taking the settings are two separate passes over the same
 * controls, so a new output option needs a line in both.
 */
#include "app/fmMain.h"

#include "app/OutputChecks.h"
#include "app/fmBalanceEdit.h"
#include "app/fmCurrencyBox.h"
#include "app/fmMainParts.h"
#include "app/fmPreview.h"
#include "app/fmWrapCheckBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace fmmain;

namespace {

// Holds the one lookup shared by all windows, made on first use. It is returned by reference, so
// the same function serves to set it and to read it.
TfmMain::TIntuBidLookup &IntuBidLookup()
{
    static TfmMain::TIntuBidLookup lookup;
    return lookup;
}

// Selects the item with this text, or the first item when there is none.
void SelectItemOrFirst(QComboBox *box, const QString &text)
{
    const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // With items A, B and C, the text C selects index 2 and an unknown text index 0; an empty box
    // gets -1, which is no selection.
    box->setCurrentIndex(index >= 0 ? index : (box->count() > 0 ? 0 : -1));
}

} // namespace

// Call this before the panel is built: AddTargetRows decides then whether the look-up button
// shows, and nothing here revisits that choice.
void TfmMain::SetIntuBidLookup(TIntuBidLookup lookup)
{
    IntuBidLookup() = std::move(lookup);
}

// The output panel's grid as it fills: a label and its box per row, a
// check's warning under the box it is about, shown only then.
class TOutputPanelGrid
{
public:
    explicit TOutputPanelGrid(QGridLayout *grid) : FGrid(grid) {}

    void AddRow(QLabel *label, QWidget *field)
    {
        FGrid->addWidget(label, FRow, 0);
        FGrid->addWidget(field, FRow, 1);
        ++FRow;
    }

    // The layout goes into column 1, leaving the label column of that row empty.
    void AddBesideLabels(QLayout *layout) { FGrid->addLayout(layout, FRow++, 1); }

    void AddWholeRow(QWidget *widget) { FGrid->addWidget(widget, FRow++, 0, 1, 2); }

    // The first of rows rows kept for a part laid out by its own code.
    int TakeRows(int rows)
    {
        // When the account list asks for 3 rows, FRow is 13: it moves on to 16 and 13 is returned,
        // so the list may fill rows 13 to 15 and the encoding follows in row 16.
        FRow += rows;
        return FRow - rows;
    }
    QGridLayout *Layout() const { return FGrid; }

    // The label keeps its row from the start but is hidden, and a hidden widget takes no height in
    // the layout. ShowOutputWarnings fills and shows it later.
    QLabel *AddWarning(const char *name, const char *accessibleName)
    {
        auto *warning = Named(new QLabel, name);
        warning->setWordWrap(true);
        warning->setVisible(false);
        warning->setStyleSheet(QStringLiteral("color: #a03000;"));
        warning->setAccessibleName(QLatin1String(accessibleName));
        FGrid->addWidget(warning, FRow++, 1);
        return warning;
    }

    void Finish()
    {
        // FRow is now one past the last row used, so this empty row takes the spare height and the
        // controls stay together at the top. Column 1 takes the spare width in the same way.
        FGrid->setRowStretch(FRow, 1);
        FGrid->setColumnStretch(1, 1);
    }

private:
    QGridLayout *FGrid;
    int FRow = 0;
};

// The boxes are connected last because the handler reads controls from several groups, and because
// the defaults set while building would otherwise count as changes.
QWidget *TfmMain::BuildOutputPanel()
{
    auto *panel = Named(new QWidget, "pnOutput");
    // The layout installs itself on the panel, which owns it from then on; the grid helper only
    // keeps a pointer and may go when this method ends.
    TOutputPanelGrid grid(new QGridLayout(panel));
    AddTargetRows(grid);
    AddAccountRows(grid);
    AddOptionRows(grid);
    grid.Finish();
    ConnectOutputBoxes();

    sbOutput = Named(new QScrollArea, "sbOutput");
    sbOutput->setWidgetResizable(true);
    // The check boxes wrap their texts, so the panel needs no sideways scrolling.
    sbOutput->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the panel. FitOutputPanelWidth reaches the panel through
    // the area, so it has to come after this call.
    sbOutput->setWidget(panel);
    // The area itself is no Tab stop: Tab goes to its controls.
    sbOutput->setFocusPolicy(Qt::NoFocus);
    sbOutput->setMinimumHeight(fontMetrics().lineSpacing() * 6);
    FitOutputPanelWidth();
    return sbOutput;
}

void TfmMain::AddTargetRows(TOutputPanelGrid &grid)
{
    cbTarget = Named(new QComboBox, "cbTarget");
    grid.AddRow(Label(QStringLiteral("Target:"), "laTarget", cbTarget), cbTarget);

    edINTUBID = EditableBox("edINTUBID");
    edINTUBID->installEventFilter(this);
    grid.AddRow(Label(QStringLiteral("INTU.BID:"), "laINTUBID", edINTUBID), edINTUBID);
    auto *bidButtons = new QHBoxLayout;
    btSetUSINTUBID = Named(new QPushButton(QStringLiteral("US")), "btSetUSINTUBID");
    btSetCanadaINTUBID = Named(new QPushButton(QStringLiteral("Canada")), "btSetCanadaINTUBID");
    btLookUpINTUBID = Named(new QPushButton(QStringLiteral("Look up")), "btLookUpINTUBID");
    // The button is always created and connected, and merely hidden when no lookup was set, so
    // other code can use the pointer without a check.
    btLookUpINTUBID->setVisible(bool(IntuBidLookup()));
    connect(btSetUSINTUBID, &QPushButton::clicked, this, &TfmMain::btSetUSINTUBIDClick);
    connect(btSetCanadaINTUBID, &QPushButton::clicked, this, &TfmMain::btSetCanadaINTUBIDClick);
    connect(btLookUpINTUBID, &QPushButton::clicked, this, &TfmMain::btLookUpINTUBIDClick);
    bidButtons->addWidget(btSetUSINTUBID);
    bidButtons->addWidget(btSetCanadaINTUBID);
    bidButtons->addWidget(btLookUpINTUBID);
    bidButtons->addStretch(1);
    grid.AddBesideLabels(bidButtons);
    laINTUBIDWarning = grid.AddWarning("laINTUBIDWarning", "INTU.BID warning");
}

void TfmMain::AddAccountRows(TOutputPanelGrid &grid)
{
    cbOFXAccountType = EditableBox("cbOFXAccountType");
    cbOFXAccountType->addItems(TOutputSettings::AccountTypes());
    grid.AddRow(Label(QStringLiteral("Account Type:"), "laOFXAccountType", cbOFXAccountType), cbOFXAccountType);

    edOFXAccountNumber = EditableBox("edOFXAccountNumber");
    grid.AddRow(Label(QStringLiteral("Account #:"), "laOFXAccountNumber", edOFXAccountNumber), edOFXAccountNumber);
    laOFXAccountNumberWarning = grid.AddWarning("laOFXAccountNumberWarning", "Account number warning");

    edOFXCurrency = Named(new TCurrencyBox, "edOFXCurrency");
    grid.AddRow(Label(QStringLiteral("Currency:"), "laOFXCurrency", edOFXCurrency), edOFXCurrency);
    laOFXCurrencyWarning = grid.AddWarning("laOFXCurrencyWarning", "Currency warning");

    edOFXBalance = Named(new TBalanceEdit, "edOFXBalance");
    grid.AddRow(Label(QStringLiteral("End balance:"), "laOFXBalance", edOFXBalance), edOFXBalance);

    edOFXBankID = EditableBox("edOFXBankID");
    // A combo box has a line edit only while it is editable, so this box must stay editable for
    // the hint to be set.
    edOFXBankID->lineEdit()->setPlaceholderText(QStringLiteral("Try to enter bank id as 9 digits number (add leading zeros)")); // 10603
    // A hint longer than the box is cut; its tooltip reads in full.
    edOFXBankID->setToolTip(edOFXBankID->lineEdit()->placeholderText());
    grid.AddRow(Label(QStringLiteral("Bank ID:"), "laOFXBankID", edOFXBankID), edOFXBankID);
    laOFXBankIDWarning = grid.AddWarning("laOFXBankIDWarning", "Bank ID warning");

    cbBranchID = EditableBox("cbBranchID");
    cbBranchID->lineEdit()->setPlaceholderText(QStringLiteral("Leave empty unless your software needs it")); // 10604
    cbBranchID->setToolTip(cbBranchID->lineEdit()->placeholderText());
    grid.AddRow(Label(QStringLiteral("Branch ID:"), "laBranchID", cbBranchID), cbBranchID);
    // TakeRows moves the helper past the list's rows before the encoding row is added; the number
    // must match the rows AddAccountList fills, or the two would overlap.
    AddAccountList(grid.Layout(), grid.TakeRows(3));

    cbOFXEncoding = Named(new QComboBox, "cbOFXEncoding");
    cbOFXEncoding->addItems(TOutputSettings::Encodings());
    grid.AddRow(Label(QStringLiteral("Encoding:"), "laOFXEncoding", cbOFXEncoding), cbOFXEncoding);
}

void TfmMain::AddOptionRows(TOutputPanelGrid &grid)
{
    ckPayeeMemoDuplicate = Named(new TWrapCheckBox(QStringLiteral("Duplicate Payee as Memo when missing")),
                                 "ckPayeeMemoDuplicate");
    // This default holds until ShowOutputSettings replaces it with the stored choice.
    ckPayeeMemoDuplicate->setChecked(true);
    grid.AddWholeRow(ckPayeeMemoDuplicate);
    ckDeterministicReference = Named(new TWrapCheckBox(QStringLiteral("Legacy transaction IDs (as before this version)")),
                                     "ckDeterministicReference");
    grid.AddWholeRow(ckDeterministicReference);
    ckStandardInvestments = Named(new TWrapCheckBox(QStringLiteral("Standard investment records")), // 10550
                                  "ckStandardInvestments");
    grid.AddWholeRow(ckStandardInvestments);
    ckOpenAfterSave = Named(new TWrapCheckBox(QStringLiteral("Open After Save")), "ckOpenAfterSave");
    ckOpenAfterSave->setChecked(true);
    grid.AddWholeRow(ckOpenAfterSave);
}

void TfmMain::ConnectOutputBoxes()
{
    // These boxes accept free text, so the signal for edited text is used and typing counts as a
    // change, not just picking from the list.
    for (QComboBox *box : {edINTUBID, edOFXAccountNumber, edOFXBankID, cbBranchID, cbOFXAccountType})
        connect(box, &QComboBox::editTextChanged, this, &TfmMain::OutputChanged);
    // The cast gives the braced list a single element type; without it the currency box's own
    // class would keep the loop from compiling.
    for (QComboBox *box : {cbTarget, static_cast<QComboBox *>(edOFXCurrency), cbOFXEncoding})
        connect(box, &QComboBox::currentTextChanged, this, &TfmMain::OutputChanged);
    // ckOpenAfterSave is left out, so toggling it neither repeats the checks nor schedules a
    // preview; TakeOutputSettings still reads it.
    for (QCheckBox *box : {ckPayeeMemoDuplicate, ckDeterministicReference, ckStandardInvestments})
        connect(box, &QCheckBox::toggled, this, &TfmMain::OutputChanged);
    connect(edOFXBalance, &QDoubleSpinBox::valueChanged, this, &TfmMain::OutputChanged);
}

void TfmMain::FitOutputPanelWidth()
{
    // The panel's controls at their least width, and boxes of about twenty
    // characters, stay in view however far the splitter is dragged.
    QWidget *panel = sbOutput->widget();
    // The cast relies on BuildOutputPanel having given the panel a QGridLayout.
    auto *grid = static_cast<QGridLayout *>(panel->layout());
    int labelWidth = 0;
    // Finds the widest label. A check box across both columns is the same item at columns 0 and 1
    // and is skipped, as its long text would otherwise count as a label; empty cells and nested
    // layouts are skipped too.
    for (int r = 0; r < grid->rowCount(); ++r)
        if (QLayoutItem *item = grid->itemAtPosition(r, 0); item && item->widget() && grid->itemAtPosition(r, 1) != item)
            labelWidth = std::max(labelWidth, item->widget()->sizeHint().width());
    const QMargins margins = grid->contentsMargins();
    // For example, a label of 90, spacing of 6, characters of 7 and margins of 9 on both sides
    // give 90 + 6 + 140 + 18 = 254. If the panel's own minimum is 230, 254 wins, and a scroll bar
    // of 16 and a frame of 1 make it 272.
    const int usable = labelWidth + grid->horizontalSpacing() + fontMetrics().averageCharWidth() * 20
                       + margins.left() + margins.right();
    sbOutput->setMinimumWidth(std::max(usable, panel->minimumSizeHint().width())
                              + sbOutput->verticalScrollBar()->sizeHint().width() + 2 * sbOutput->frameWidth());
}

// Once the boxes are connected, a setter that changes a value also runs OutputChanged, so the
// handler can see a mix of old and new values until the last box is set.
void TfmMain::ShowOutputSettings()
{
    const TMainSettings &settings = FWorkflow.Settings();
    const TOutputSettings &o = settings.Output;
    SelectItemOrFirst(cbInputDateFormat, settings.InputDateFormat);
    SelectItemOrFirst(cbOFXEncoding, OutputEncodingName(o.Encoding));
    cbOFXAccountType->setCurrentText(o.AccountType);
    edOFXBankID->setCurrentText(o.BankID);
    edOFXAccountNumber->setCurrentText(o.AccountNumber);
    cbBranchID->setCurrentText(o.BranchID);
    ckPayeeMemoDuplicate->setChecked(o.PayeeMemoDuplicate);
    // The search is case-sensitive, so a stored "cad" is raised to "CAD" to be found; a currency
    // not in the list falls back to the first item.
    SelectItemOrFirst(edOFXCurrency, o.Currency.toUpper());
    ckDeterministicReference->setChecked(o.DeterministicReference);
    ckStandardInvestments->setChecked(o.StandardInvestments);
    // Emptied first, since addItems appends and would repeat the history at each call. The text is
    // set after the items because filling an empty box selects its first item.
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
    // Turns text still being typed into a value first; otherwise value() could return the amount
    // from before the edit.
    edOFXBalance->interpretText();
    o.Balance = edOFXBalance->value();
    o.BankID = edOFXBankID->currentText();
    o.BranchID = cbBranchID->currentText();
    // A name that matches no known encoding is taken as Western.
    o.Encoding = OutputEncodingNamed(cbOFXEncoding->currentText()).value_or(TOutputEncoding::Western);
    o.PayeeMemoDuplicate = ckPayeeMemoDuplicate->isChecked();
    o.DeterministicReference = ckDeterministicReference->isChecked();
    o.StandardInvestments = ckStandardInvestments->isChecked();
    o.OpenAfterSave = ckOpenAfterSave->isChecked();
}

// Works on a copy of the settings, so running the checks stores nothing.
void TfmMain::ShowOutputWarnings()
{
    // The boxes the checks read, without taking the others (the end
    // balance may be half typed).
    TOutputSettings o = FWorkflow.Settings().Output;
    o.IntuBid = edINTUBID->currentText();
    o.AccountNumber = edOFXAccountNumber->currentText();
    o.Currency = edOFXCurrency->currentText();
    o.BankID = edOFXBankID->currentText();
    // Indexed by the warning's field, so the field values must stay within 0 to 3. A new field
    // needs a larger array here and a label in the table below.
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
        // Two warnings on the same field appear as two lines in one label; with none the text is
        // empty and the label is hidden, which closes the gap.
        label->setText(texts[field].join(QLatin1Char('\n')));
        label->setVisible(!texts[field].isEmpty());
    }
}

// FPreview is used without a check, so it must be set before a connected box first changes.
void TfmMain::OutputChanged()
{
    ShowOutputWarnings();
    PanelAccountChanged();
    FPreview->Schedule();
}

void TfmMain::btSetUSINTUBIDClick()
{
    // A currency that is not in the list gives index -1 and leaves the box without a selection,
    // unlike SelectItemOrFirst.
    edOFXCurrency->setCurrentIndex(edOFXCurrency->findText(DefaultCurrency()));
    edINTUBID->setCurrentText(QStringLiteral("3000"));
}

void TfmMain::btSetCanadaINTUBIDClick()
{
    edOFXCurrency->setCurrentIndex(edOFXCurrency->findText(QStringLiteral("CAD")));
    edINTUBID->setCurrentText(QStringLiteral("2"));
}

void TfmMain::btLookUpINTUBIDClick()
{
    // Calling an empty lookup would fail, so the click is ignored when none is set.
    if (!IntuBidLookup())
        return;
    const QString bid = IntuBidLookup()(this);
    // An empty answer keeps the identifier already in the box.
    if (!bid.isEmpty())
        edINTUBID->setCurrentText(bid);
}

// Takes the typed identifier into the settings, lets RememberIntuBid update the history and fills
// the box again from the result.
void TfmMain::edINTUBIDExit()
{
    TOutputSettings &o = FWorkflow.Settings().Output;
    o.IntuBid = edINTUBID->currentText();
    o.IntuBidHistory.clear();
    // The history is read back from the box's own items, so the box, not the earlier settings,
    // decides what is kept.
    for (int i = 0; i < edINTUBID->count(); ++i)
        o.IntuBidHistory << edINTUBID->itemText(i);
    o.RememberIntuBid();
    // Without the blocker, clearing and refilling would send the empty text and the first item
    // through OutputChanged before the real text is back.
    const QSignalBlocker block(edINTUBID);
    edINTUBID->clear();
    edINTUBID->addItems(o.IntuBidHistory);
    edINTUBID->setCurrentText(o.IntuBid);
}
