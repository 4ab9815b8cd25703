/*
 * Handles the controls around the transaction grid and the help hint. Changes to the rows go
 * through FWorkflow first, and the model, grid or status line is refreshed after.
 */
#include "app/fmMain.h"

#include "app/HintHelper.h"
#include "app/fmPayeeMappingEditor.h"
#include "app/fmTransactionGrid.h"
#include "app/fmTransactionModel.h"
#include "support/Dialogs.h"
#include "support/MyApp.h"

#include <QCheckBox>
#include <QLabel>
#include <QModelIndex>
#include <QPushButton>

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
    // The mapping has to be in the settings before the workflow rebuilds the rows. The copy kept
    // beside it lets ApplyPayeeMappingIfChanged see whether the editor has moved on since.
    FWorkflow.Settings().PayeeMapping = PayeeMapping->Lines();
    FAppliedPayeeMapping = FWorkflow.Settings().PayeeMapping;
    FWorkflow.RepopulateItems();
    FModel->TextsChanged();
}

void TfmMain::lvImportItemDblClick(const QModelIndex &index)
{
    if (!index.isValid() || !FWorkflow.RowTransaction(index.row()))
        return;
    lvImport->FlipSign(index.row());
}

void TfmMain::btChangeAmountSignClick()
{
    FWorkflow.ChangeAmountSign();
    FModel->TextsChanged();
    lvImport->SignsChanged();
    ShowState();
}

void TfmMain::ckSelectAllClick()
{
    FWorkflow.SetAllChecked(ckSelectAll->isChecked());
    FModel->ChecksChanged();
    ShowState();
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

// btSaveClick calls this first, so mapping lines not yet applied still reach the file.
void TfmMain::ApplyPayeeMappingIfChanged()
{
    if (PayeeMapping->Lines() != FAppliedPayeeMapping)
        RepopulateItems();
}

void TfmMain::SetHint(const QString &s, bool asIs)
{
    // Text given as it is has no link, so the one from the last hint is dropped with its button.
    if (asIs) {
        laHelpHint->setText(s);
        FHintURL.clear();
        btHint->setVisible(false);
        return;
    }
    const THintPackage package = THintHelper::GetHint(s, TheApp().Name());
    // A name without a hint leaves the previous hint and its button standing.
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
