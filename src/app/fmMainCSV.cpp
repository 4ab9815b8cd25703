/*
 * Links the workflow's reading of delimited text and sheets to the mapping dialog and the saved
 * profiles. The dialog callbacks write CurrentProfile when accepted, and ApplyCSVProfile reads it
 * to load the profile's file.
 */
#include "app/fmMain.h"

#include "app/fmCSVMapping.h"

#include <QFileInfo>

void TfmMain::WatchDelimitedText()
{
    FWorkflow.SetCSVMappingAsk([this](const QString &fileName, const QString &text, TCSVMapping &mapping) {
        TfmCSVMapping dialog(fileName, text, mapping, FProfilesFolder, FWorkflow.Settings().CurrentProfile, this);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        mapping = dialog.Mapping();
        // The profile chosen or saved in the dialog reads the next files too.
        FWorkflow.Settings().CurrentProfile = dialog.ProfileName();
        return true;
    });
    // Cancelling returns false and leaves both the mapping and the current profile as they were.
    FWorkflow.SetSheetMappingAsk([this](const QString &fileName, const TXlsxRows &sheet, TCSVMapping &mapping) {
        TfmCSVMapping dialog(fileName, sheet, mapping, FProfilesFolder, FWorkflow.Settings().CurrentProfile, this);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        mapping = dialog.Mapping();
        FWorkflow.Settings().CurrentProfile = dialog.ProfileName();
        return true;
    });
}

void TfmMain::ApplyCSVProfile()
{
    TConversionWorkflow::TCSVOptions options;
    options.ProfilesFolder = FProfilesFolder;
    const QString &name = FWorkflow.Settings().CurrentProfile;
    const QString path = FProfilesFolder + name + QStringLiteral(".csvmap");
    // An empty name or a missing file is no error: the options go on without a profile. A file
    // that fails to load, or loads with a problem, still sets HasProfile and passes the reason in
    // ProfileError.
    if (!name.isEmpty() && QFileInfo::exists(path)) {
        options.HasProfile = true;
        QString error;
        if (!TCSVProfile::Load(path, options.Profile, &error))
            options.ProfileError = error;
        else
            options.ProfileError = options.Profile.Problem();
    }
    FWorkflow.SetCSVOptions(options);
}
