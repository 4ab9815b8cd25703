#pragma once

#include "app/XlsxSheet.h"
#include "formats/CSVDetector.h"
#include "i18n/Translatable.h"

#include <QDialog>
#include <QString>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

// How a delimited-text file maps onto transactions, shown and changed
// before it loads: every detected setting with its reason, the file's rows
// with a role box over every column (preamble and footer rows greyed,
// skipped rows struck through, rows that fail in red with the reason), the
// first 200 transactions as the grid will show them, redrawn on every
// change, and a summary line. Profiles are saved, saved under a new name
// and deleted in the profiles folder; the profile box is cbProfiles.
class TfmCSVMapping : public QDialog, public ITranslatable
{
    Q_OBJECT
public:
    // Texts with their English defaults; keys 14001 to 14021 of [TfmCSVMapping].
    struct TTexts
    {
        QString Caption = QStringLiteral("CSV Mapping");                 // 14001
        QString Profile = QStringLiteral("&Profile:");                   // 14002
        QString Save = QStringLiteral("&Save");                          // 14003
        QString SaveAs = QStringLiteral("Save &as...");                  // 14004
        QString Delete = QStringLiteral("&Delete");                      // 14005
        QString Separator = QStringLiteral("S&eparator:");               // 14006
        QString HeaderLine = QStringLiteral("&Header line:");            // 14007
        QString DateOrder = QStringLiteral("Date &order:");              // 14008
        QString Decimal = QStringLiteral("Decimal &mark:");              // 14009
        QString Reverse = QStringLiteral("&Reverse signs (card exports that write charges as positive amounts)"); // 14010
        QString RawRows = QStringLiteral("Rows of the file");            // 14011
        QString Preview = QStringLiteral("Transactions as the grid will show them"); // 14012
        QString ProfileName = QStringLiteral("Profile name:");           // 14013
        QString DeleteAsk = QStringLiteral("Delete the profile %s?");    // 14014
        QString Date = QStringLiteral("Date");                           // 14015
        QString Payee = QStringLiteral("Payee");                         // 14016
        QString Memo = QStringLiteral("Memo");                           // 14017
        QString Amount = QStringLiteral("Amount");                       // 14018
        QString None = QStringLiteral("none");                           // 14019
        QString CannotSave = QStringLiteral("Cannot save the profile: %s"); // 14020
        QString Automatic = QStringLiteral("automatic");                 // 14021
    };
    static TTexts &Texts();

    // text: the decoded file; mapping: what to start from (detection fills
    // in every "auto"); profilesFolder ends with a separator.
    TfmCSVMapping(const QString &fileName, const QString &text, const TCSVMapping &mapping,
                  const QString &profilesFolder, const QString &currentProfile, QWidget *parent = nullptr);
    // The same for a workbook's sheet: its rows as they are, no separator.
    TfmCSVMapping(const QString &fileName, const TXlsxRows &sheet, const TCSVMapping &mapping,
                  const QString &profilesFolder, const QString &currentProfile, QWidget *parent = nullptr);
    ~TfmCSVMapping() override;

    void Translate(quint16 key, const QString &value) override;
    QString GetTranslateSectionName() const override { return QStringLiteral("TfmCSVMapping"); }
    void PostTranslate() override { ApplyTexts(); }

    // The mapping as the dialog shows it.
    const TCSVMapping &Mapping() const { return FMapping; }
    const TCSVDetection &Detection() const { return FDetection; }
    // The profile box's choice; empty for "[automatic]".
    QString ProfileName() const;
    QString Summary() const;

    QComboBox *cbProfiles = nullptr;
    QPushButton *btSave = nullptr;
    QPushButton *btSaveAs = nullptr;
    QPushButton *btDelete = nullptr;
    QComboBox *cbSeparator = nullptr;
    QSpinBox *edHeaderLine = nullptr;
    QComboBox *cbDateOrder = nullptr;
    QComboBox *cbDecimal = nullptr;
    QCheckBox *ckReverse = nullptr;
    QTableWidget *lvRows = nullptr;
    QTableWidget *lvPreview = nullptr;
    QLabel *laSummary = nullptr;

private:
    void Build(const TCSVMapping &mapping, const QString &currentProfile);
    TCSVDetection Detect(const TCSVMapping &mapping) const;
    void ApplyTexts();
    void FillProfiles(const QString &select);
    void ProfileChosen();
    void SettingChanged();
    void RoleChanged(int column, const QString &role);
    void Redraw();
    void SaveTo(const QString &name);
    void btSaveClick();
    void btSaveAsClick();
    void btDeleteClick();

    TTexts FTexts;
    QString FFileName;
    QString FText;
    std::optional<TXlsxRows> FSheet;
    QString FFolder;
    TCSVMapping FMapping;
    TCSVProfile FProfile; // the profile as read, so a save keeps its comments
    TCSVDetection FDetection;
    QList<QLabel *> FReasons;
    QList<QLabel *> FCaptions;
    QLabel *laRawRows = nullptr;
    QLabel *laPreview = nullptr;
    bool FFilling = false;
};
