#include "app/ConversionWorkflow.h"

void TConversionWorkflow::ReadSpreadsheet(const QString &fileName, TLoadResult &result)
{
    result.Status = TLoadResult::TStatus::NotAStatement;
    Q_UNUSED(fileName);
}
