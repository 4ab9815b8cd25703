/*
 * Offers the commands for duplicate transactions in a menu and words their counts for the status
 * line. The menu handlers change the workflow first and then tell FModel what to refresh, check
 * marks or texts.
 */
#include "app/fmMain.h"

#include "app/fmTransactionGrid.h"
#include "app/fmTransactionModel.h"
#include "support/Dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

namespace {

// Returns a reference, so a caller can replace a text as well as read it. The index is not checked
// and must be 0 to 3.
QString &MenuText(int which)
{
    static QString texts[] = {QStringLiteral("&Transactions"), QStringLiteral("&Uncheck duplicates"),
                              QStringLiteral("Check &all"), QStringLiteral("&Forget conversion history of these accounts")};
    return texts[which];
}

// In the order of the texts in MenuText, since BuildDuplicateMenu uses one index for both.
const char *const kMenuNames[] = {"mnTransactions", "mnUncheckDuplicates", "mnCheckAll", "mnForgetHistory"};

} // namespace

void TfmMain::BuildDuplicateMenu()
{
    QMenu *menu = new QMenu(MenuText(0), this);
    menu->setObjectName(QLatin1String(kMenuNames[0]));
    // After the File menu.
    const QList<QAction *> bar = menuBar()->actions();
    // Inserting before the second entry puts the menu after the first; with fewer than two
    // entries, nullptr appends it.
    menuBar()->insertMenu(bar.size() > 1 ? bar.at(1) : nullptr, menu);
    menu->addAction(MenuText(1), this, &TfmMain::mnUncheckDuplicatesClick)->setObjectName(QLatin1String(kMenuNames[1]));
    menu->addAction(MenuText(2), this, &TfmMain::mnCheckAllClick)->setObjectName(QLatin1String(kMenuNames[2]));
    menu->addSeparator();
    menu->addAction(MenuText(3), this, &TfmMain::mnForgetHistoryClick)->setObjectName(QLatin1String(kMenuNames[3]));
    // Clicked, not toggled: restoring the settings is no switch.
    connect(ckDeterministicReference, &QCheckBox::clicked, this, &TfmMain::ckDeterministicReferenceToggled);
}

void TfmMain::mnUncheckDuplicatesClick()
{
    FWorkflow.UncheckDuplicates();
    FModel->ChecksChanged();
}

void TfmMain::mnCheckAllClick()
{
    FWorkflow.SetAllChecked(true);
    FModel->ChecksChanged();
}

void TfmMain::mnForgetHistoryClick()
{
    FWorkflow.ForgetHistoryOfLoadedAccounts();
    FModel->TextsChanged();
    // The counts are taken when the function runs, not when it is handed over.
    SetStatus([this] { return DuplicateStatus(); });
}

// Counts of zero are left out: three duplicates and one converted before give two parts joined by
// "; ", and no counts at all give an empty string.
QString TfmMain::DuplicateStatus() const
{
    const TDuplicateCounts counts = FWorkflow.DuplicateCounts();
    QStringList parts;
    if (counts.Duplicates() > 0)
        parts << Texts().DuplicatesUnchecked.arg(counts.Duplicates());
    if (counts.Likely > 0)
        parts << Texts().LikelyDuplicates.arg(counts.Likely);
    if (counts.ConvertedBefore > 0)
        parts << Texts().ConvertedBeforeUnchecked.arg(counts.ConvertedBefore);
    return parts.join(QStringLiteral("; "));
}

void TfmMain::ckDeterministicReferenceToggled(bool legacy)
{
    // The notice comes when the box is unticked, not when it is ticked.
    if (!legacy)
        ShowMessageBox(Texts().StableIdsNotice, mbOK, TMsgIcon::Information);
}

// Returns false for a key that is not one of these, so the caller can tell it was not handled.
// Only the stored text changes here; nothing is redrawn.
bool TfmMain::TranslateDuplicateText(quint16 key, const QString &value)
{
    TConversionWorkflow::TTexts &flow = TConversionWorkflow::Texts();
    switch (key) {
    case 10700: TTransactionModel::DuplicateCaption() = value; return true;
    case 10701: flow.AlsoIn = value; return true;
    case 10702: flow.ConvertedBefore = value; return true;
    case 10703: flow.RenamedId = value; return true;
    case 10707: Texts().DuplicatesUnchecked = value; return true;
    case 10708: Texts().LikelyDuplicates = value; return true;
    case 10709: Texts().ConvertedBeforeUnchecked = value; return true;
    case 10711: Texts().StableIdsNotice = value; return true;
    default: break;
    }
    return false;
}
