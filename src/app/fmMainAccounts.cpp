/*
 * Fills the account list from the output panel's boxes and the recipes stored by each account's
 * Source, and carries edits back to both. ShowAccounts rebuilds the rows and runs again after each
 * change, whether it came from a load, the panel, a list cell or the button. FSyncingAccounts is
 * up while code writes to the panel, so that PanelAccountChanged does not take those writes for
 * the user's. AskAboutAccountMerges stands apart: btSaveClick calls it before a file name is
 * chosen.
 */
#include "app/fmMain.h"

#include "app/fmAccountList.h"
#include "app/fmCurrencyBox.h"
#include "app/fmPreview.h"
#include "support/Dialogs.h"
#include "support/Storage.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

// The loaded accounts, each with the recipe remembered for its source over
// the panel's values. With one account loaded the panel and the list show
// the same values: an edit of either goes to the other.

namespace {

// Gives the recipe member behind a list column as a pointer to member, so one statement can read
// or write any of them. AccountEdited checks for nullptr, but the loop in PanelAccountChanged does
// not: each column from AccountID up to ColumnCount needs a case here.
QString TAccountRecipe::*RecipeField(int column)
{
    switch (column) {
    case TAccountListModel::AccountID: return &TAccountRecipe::AccountID;
    case TAccountListModel::AccountType: return &TAccountRecipe::AccountType;
    case TAccountListModel::Currency: return &TAccountRecipe::Currency;
    case TAccountListModel::BankID: return &TAccountRecipe::BankID;
    case TAccountListModel::BranchID: return &TAccountRecipe::BranchID;
    default: return nullptr;
    }
}

} // namespace

// The values are trimmed, so a box holding only spaces counts as empty.
TAccountRecipe TfmMain::PanelRecipe() const
{
    TAccountRecipe r;
    r.AccountID = edOFXAccountNumber->currentText().trimmed();
    r.AccountType = cbOFXAccountType->currentText().trimmed();
    r.Currency = edOFXCurrency->currentText().trimmed();
    r.BankID = edOFXBankID->currentText().trimmed();
    r.BranchID = cbBranchID->currentText().trimmed();
    return r;
}

void TfmMain::ShowAccounts()
{
    if (!lvAccounts)
        return;
    // The panel's account values as they stand are the defaults the
    // recipes fill in; the settings take them only at Convert.
    TOutputSettings &o = FWorkflow.Settings().Output;
    // A copy, not a reference: o is the live settings, overwritten below for PrepareAccounts to
    // read and then put back whole. A return added in between would leave the panel's values in
    // the settings before Convert.
    const TOutputSettings kept = o;
    o.AccountNumber = edOFXAccountNumber->currentText();
    o.AccountType = cbOFXAccountType->currentText();
    o.Currency = edOFXCurrency->currentText();
    o.BankID = edOFXBankID->currentText();
    o.BranchID = cbBranchID->currentText();
    lvAccounts->Model()->SetAccounts(FWorkflow.PrepareAccounts());
    o = kept;
    const bool any = lvAccounts->Model()->rowCount() > 0;
    laAccounts->setVisible(any);
    lvAccounts->setVisible(any);
    btSameForAll->setVisible(any);
}

void TfmMain::ShowLoadedAccounts()
{
    ShowAccounts();
    // One account loaded: the panel shows what its recipe holds.
    if (lvAccounts->Model()->rowCount() != 1)
        return;
    // The source comes from the list's first row, so the list has to be filled before this.
    const TAccountRecipe stored = FWorkflow.AccountRecipes().Stored(lvAccounts->Model()->At(0).Source);
    if (stored.IsEmpty())
        return;
    // Without the flag, a change signal reaching PanelAccountChanged halfway would store old panel
    // values. With "111" and EUR stored and USD in the panel, setting the number first would write
    // USD over EUR.
    FSyncingAccounts = true;
    if (!stored.AccountID.isEmpty())
        edOFXAccountNumber->setCurrentText(stored.AccountID);
    if (!stored.AccountType.isEmpty())
        cbOFXAccountType->setCurrentText(stored.AccountType);
    // findText gives -1 for a currency the box does not list; max makes that 0, the first entry.
    if (!stored.Currency.isEmpty())
        edOFXCurrency->setCurrentIndex(std::max(0, edOFXCurrency->findText(stored.Currency)));
    if (!stored.BankID.isEmpty())
        edOFXBankID->setCurrentText(stored.BankID);
    if (!stored.BranchID.isEmpty())
        cbBranchID->setCurrentText(stored.BranchID);
    FSyncingAccounts = false;
    // The panel's values are the defaults of the rows, and they have just changed.
    ShowAccounts();
}

void TfmMain::PanelAccountChanged()
{
    if (FSyncingAccounts || !lvAccounts)
        return;
    // One account loaded: the values its recipe holds follow the panel;
    // those it leaves empty follow the panel anyway.
    if (lvAccounts->Model()->rowCount() == 1) {
        const QString source = lvAccounts->Model()->At(0).Source;
        TAccountRecipes &recipes = FWorkflow.AccountRecipes();
        const TAccountRecipe stored = recipes.Stored(source);
        const TAccountRecipe panel = PanelRecipe();
        TAccountRecipe next = stored;
        for (int column = TAccountListModel::AccountID; column < TAccountListModel::ColumnCount; ++column) {
            QString TAccountRecipe::*field = RecipeField(column);
            // Only fields the recipe already holds are replaced. If it holds just the number "111"
            // and the panel says "222" and EUR, next holds "222" and still no currency. A box that
            // was emptied empties its field, which from then on follows the panel.
            if (!(stored.*field).isEmpty())
                next.*field = panel.*field;
        }
        // An unchanged recipe is not written to storage again.
        if (!(next == stored))
            recipes.Remember(AppStorage(), source, next);
    }
    ShowAccounts();
}

void TfmMain::AccountEdited(int row, int column, const QString &value)
{
    QString TAccountRecipe::*field = RecipeField(column);
    if (!field)
        return;
    const QString source = lvAccounts->Model()->At(row).Source;
    TAccountRecipes &recipes = FWorkflow.AccountRecipes();
    TAccountRecipe recipe = recipes.Stored(source);
    // An empty value is stored too: it clears the field, and the account takes the panel's value
    // again.
    recipe.*field = value;
    recipes.Remember(AppStorage(), source, recipe);
    // With several accounts the panel holds defaults they share, so one account's edit must not
    // reach it. An emptied cell leaves the panel alone, as the panel's value is what the cell
    // falls back to.
    if (lvAccounts->Model()->rowCount() == 1 && !value.isEmpty()) {
        FSyncingAccounts = true;
        switch (column) {
        case TAccountListModel::AccountID: edOFXAccountNumber->setCurrentText(value); break;
        case TAccountListModel::AccountType: cbOFXAccountType->setCurrentText(value); break;
        case TAccountListModel::Currency:
            edOFXCurrency->setCurrentIndex(std::max(0, edOFXCurrency->findText(value)));
            break;
        case TAccountListModel::BankID: edOFXBankID->setCurrentText(value); break;
        case TAccountListModel::BranchID: cbBranchID->setCurrentText(value); break;
        default: break;
        }
        FSyncingAccounts = false;
    }
    ShowAccounts();
    FPreview->Schedule();
}

void TfmMain::btSameForAllClick()
{
    // Every loaded account forgets its own values and takes the panel's; the
    // lines of accounts not loaded stay. Accounts of one file that name no
    // number are still told apart.
    TAccountRecipes &recipes = FWorkflow.AccountRecipes();
    // An empty recipe is what makes an account follow the panel in every field. The list is
    // refilled only after the loop, so its rows still name the right sources here.
    for (int row = 0; row < lvAccounts->Model()->rowCount(); ++row)
        recipes.Remember(AppStorage(), lvAccounts->Model()->At(row).Source, TAccountRecipe());
    ShowAccounts();
    FPreview->Schedule();
}

// Returns true when the conversion may go on. The accounts are prepared from the settings, not the
// panel, so TakeOutputSettings has to run first, as it does in btSaveClick.
bool TfmMain::AskAboutAccountMerges()
{
    const std::vector<TAccountOutput> outputs = FWorkflow.PrepareAccounts();
    const QList<QPair<int, int>> pairs = AccountMergePairs(outputs);
    if (pairs.isEmpty())
        return true;
    QStringList lines;
    // Each pair holds two indices into outputs, so both must come from the same PrepareAccounts
    // call.
    for (const auto &[i, j] : pairs) {
        const TAccountOutput &a = outputs[size_t(i)];
        const TAccountOutput &b = outputs[size_t(j)];
        lines << Texts().AccountsMerge.arg(a.Source, b.Source, a.AccountType, a.AccountID);
    }
    lines << QString() << Texts().AccountsMergeQuestion;
    // Needs a name: a temporary would be gone before the message box opens, and its button labels
    // with it.
    const TScopedButtonLabels labels({{mbOK, Texts().ConvertAnyway}, {mbCancel, Texts().GoBack}});
    if (ShowMessageBox(lines.join(QLatin1Char('\n')), mbOKCancel, TMsgIcon::Warning) == mbOK)
        return true;
    lvAccounts->setFocus();
    return false;
}

// Takes three grid rows starting at row: with row 7 the label is in 7, the list in 8 and the
// button in 9. The caller has to leave them free.
void TfmMain::AddAccountList(QGridLayout *grid, int row)
{
    lvAccounts = new TAccountList;
    lvAccounts->setObjectName(QStringLiteral("lvAccounts"));
    lvAccounts->Model()->OnEdit = [this](int r, int column, const QString &value) { AccountEdited(r, column, value); };
    laAccounts = new QLabel(QStringLiteral("Accounts:")); // 10900
    laAccounts->setObjectName(QStringLiteral("laAccounts"));
    laAccounts->setBuddy(lvAccounts);
    btSameForAll = new QPushButton(QStringLiteral("Same for all")); // 10901
    btSameForAll->setObjectName(QStringLiteral("btSameForAll"));
    connect(btSameForAll, &QPushButton::clicked, this, &TfmMain::btSameForAllClick);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btSameForAll);
    buttons->addStretch(1);
    grid->addWidget(laAccounts, row, 0, 1, 2);
    grid->addWidget(lvAccounts, row + 1, 0, 1, 2);
    grid->addLayout(buttons, row + 2, 0, 1, 2);
    // The casts give the braced list one element type, which the loop needs. Hidden explicitly,
    // the three stay hidden when the window is shown, until ShowAccounts finds an account.
    for (QWidget *w : {static_cast<QWidget *>(laAccounts), static_cast<QWidget *>(lvAccounts),
                       static_cast<QWidget *>(btSameForAll)})
        w->setVisible(false);
}
