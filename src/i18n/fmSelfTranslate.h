#pragma once

#include "i18n/Translatable.h"
#include "i18n/TranslationDocument.h"

#include <QDialog>
#include <QString>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

// The translation editor: start a language from an existing one or edit a
// translation, every text of the base language beside its translation;
// saves into the data folder and offers to send the file to the maker.
class TfmSelfTranslate : public QDialog, public ITranslatable
{
    Q_OBJECT
public:
    TfmSelfTranslate(const QString &appName, const QString &appVersion, const QString &urlHome,
                     QWidget *parent = nullptr);
    ~TfmSelfTranslate() override;

    // Opens the editor modally; the language saved, else aLanguage.
    static QString ShowSelfTranslate(const QString &aLanguage, const QString &appInternalName,
                                     const QString &appVersion, const QString &urlHome, QWidget *parent = nullptr);
    // Posts the file to urlHome + "lib/translate.php" and shows the answer
    // (as plain text) or why it failed; true when the server answered.
    static bool SendLanguageFile(const QString &aLanguage, const QString &aFileName, const QString &appInternalName,
                                 const QString &appVersion, const QString &urlHome);

    void Translate(quint16 key, const QString &value) override;
    QString GetTranslateSectionName() const override { return QStringLiteral("TfmSelfTranslate"); }

    // Texts of messages; the translation replaces them.
    struct TTexts
    {
        QString SaveError = QStringLiteral("Could not save the language file. Please select another location");
        QString SaveTitle = QStringLiteral("Save the language file");
        QString ResponseHeading = QStringLiteral("Received response:");
        QString SendFailed =
            QStringLiteral("Unable to send the file.\nPlease send it to us by e-mail (support@brinmoor.example)");
        QString SendQuestion =
            QStringLiteral("Would you like to send the language file to us to be included on the official release?");
    };
    static TTexts &Texts();

    // How sending behaves: the address (empty: urlHome + "lib/translate.php")
    // and how long the server may stay silent.
    struct TSendSettings
    {
        QString Url;
        int SilenceMs = 30000;
    };
    static TSendSettings &SendSettings();

    // The save dialog after a failed save: a file name, or empty to give
    // up. Tests answer it.
    using TSaveAsHandler = std::function<QString(QWidget *parent, const QString &title, const QString &proposed)>;
    static void SetSaveAsHandler(TSaveAsHandler handler);

    // The language saved: the new one when creating, else the one edited.
    QString TargetLanguage() const;
    // The language of the original column: the selected existing one when
    // creating, English when editing.
    QString BaseLanguage() const;
    bool IsDirty() const { return FDirty; }
    QList<TTranslationRow> Rows() const;

    void btLoadClick();
    void btSaveClick();
    void ShowBasedOnControls(bool show);

private:
    void FillLanguageBoxes();
    static QString GetSelectedLanguage(const QComboBox *cb);
    void SelectionChanged();

    QString FAppName;
    QString FAppVersion;
    QString FUrlHome;
    bool FDirty = false;
    bool FLoading = false;
    QList<TTranslationRow> FRows;

    QRadioButton *rbCreateNewTranslation = nullptr;
    QRadioButton *rbEditExistingTranslation = nullptr;
    QComboBox *cbLanguageLocale = nullptr;
    QLabel *laBasedOn = nullptr;
    QComboBox *cbExistingLanguageLocale = nullptr;
    QPushButton *btLoad = nullptr;
    QLabel *laStep3 = nullptr;
    QTableWidget *listTranslation = nullptr;
    QPushButton *btSave = nullptr;
};
