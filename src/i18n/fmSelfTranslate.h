#pragma once

#include "i18n/LanguageItems.h"
#include "i18n/Translatable.h"
#include "i18n/TranslationTable.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTableWidgetItem;

// The translation editor: a language to create (based on an existing one)
// or an existing one to edit, every text of the base language beside its
// translation, saved as a language file in the first folder the translator
// searches, and offered to the maker.
class TfmSelfTranslate : public QDialog, public ITranslatable
{
    Q_OBJECT
public:
    // How a language file is sent.
    struct TSendSettings
    {
        // The request is given up after this long without a byte moving.
        int SilenceTimeoutMs = 30000;
    };
    static TSendSettings &SendSettings();
    static void ResetSendSettings();

    // The texts the editor shows in message boxes and dialogs; a
    // translation pass replaces them.
    struct TTexts
    {
        QString SaveError;
        QString SaveDialogTitle;
        QString ResponseHeading;
        QString SendFailure;
        QString SendQuestion;
        QString ReloadQuestion;
        QString CloseQuestion;
    };
    static TTexts &Texts();
    // Back to the English texts.
    static void ResetTexts();

    // The settings key of an address that replaces the product's own
    // upload address (a test server, a mirror).
    static QString UploadAddressKey();

    explicit TfmSelfTranslate(QWidget *parent = nullptr);
    ~TfmSelfTranslate() override;

    // Opens the editor modally: the target language when the user saved,
    // else aLanguage.
    static QString ShowSelfTranslate(const QString &aLanguage, const QString &AppInternalName,
                                     const QString &AppVersion, const QString &aUrlHome,
                                     QWidget *parent = nullptr);
    // Posts the file with the product code, version and language to the
    // product's address + "lib/translate.php" and shows the answer; on any
    // failure says where the file is, so it can be sent another way. True
    // when the server answered.
    static bool SendLanguageFile(const QString &aLanguage, const QString &aFileName,
                                 const QString &AppInternalName, const QString &AppVersion,
                                 const QString &aUrlHome);
    // The address a file is posted to.
    static QString UploadAddress(const QString &aUrlHome);

    QString GetSelectedLanguage(const QComboBox *cb) const;
    void ShowBasedOnControls(bool show);
    QString TargetLanguage() const;
    QString BaseLanguage() const;
    bool Dirty() const { return FDirty; }
    // What the grid holds, edits included.
    const QList<TTranslationRow> &Rows() const { return FRows; }
    // The file saved last (empty before a save).
    QString SavedFileName() const { return FSavedFileName; }

    void Translate(quint16 key, const QString &value) override;
    QString GetTranslateSectionName() const override { return QStringLiteral("TfmSelfTranslate"); }

    // Handlers (public so tests drive them as a click would).
    void btLoadClick();
    void btSaveClick();

    void reject() override;

private:
    void BuildControls();
    void FillLanguageBoxes(const QString &current);
    void LanguageBoxChange();
    void ModeChange();
    void LoadRows();
    void ApplyFilter();
    void SetDirty(bool dirty);
    void GridItemChanged(QTableWidgetItem *item);
    // True when there is nothing to lose or the user agreed to lose it.
    bool MayDiscardEdits(const QString &question);
    bool TrySave(const QString &fileName);
    void UpdateAccessibleNames();

    QRadioButton *rbCreateNewTranslation = nullptr;
    QRadioButton *rbEditExistingTranslation = nullptr;
    QComboBox *cbLanguageLocale = nullptr;
    // Names the new language's box for a screen reader: on Linux a combo box
    // is named by its value unless a label points at it. Never shown.
    QLabel *laLanguageLocale = nullptr;
    QLabel *laBasedOn = nullptr;
    QComboBox *cbExistingLanguageLocale = nullptr;
    QPushButton *btLoad = nullptr;
    QLabel *laStep3 = nullptr;
    QCheckBox *ckUntranslatedOnly = nullptr;
    QTableWidget *listTranslation = nullptr;
    QLabel *laFileName = nullptr;
    QPushButton *btSave = nullptr;

    QList<TLanguageItem> FExistingItems;
    QList<TLanguageItem> FAllItems;
    QList<TTranslationRow> FRows;
    bool FDirty = false;
    bool FFilling = false;
    QString FSavedFileName;
    QString FOriginalTitle;
    QString FTranslationTitle;

public:
    QString UrlHome;
    QString AppName;
    QString AppVer;
};
