#include "i18n/fmSelfTranslate.h"

#include "i18n/MyLocaleInfo.h"
#include "i18n/OstrelTranslator.h"
#include "support/Dialogs.h"

#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHttpMultiPart>
#include <QLabel>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QShortcut>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

TfmSelfTranslate::TSaveAsHandler &SaveAsHandler()
{
    static TfmSelfTranslate::TSaveAsHandler handler;
    return handler;
}

QString AskSaveAs(QWidget *parent, const QString &title, const QString &proposed)
{
    if (SaveAsHandler())
        return SaveAsHandler()(parent, title, proposed);
    return QFileDialog::getSaveFileName(parent, title, proposed, QStringLiteral("(*.lng)"));
}

// Language box entries: caption and code, sorted by caption, one per caption.
void FillBox(QComboBox *box, const QList<TMyLocaleInfo> &entries, const QString &select)
{
    QList<TMyLocaleInfo> sorted = entries;
    std::sort(sorted.begin(), sorted.end(),
              [](const TMyLocaleInfo &a, const TMyLocaleInfo &b) { return a.Caption < b.Caption; });
    const QSignalBlocker block(box);
    box->clear();
    for (const TMyLocaleInfo &info : sorted)
        box->addItem(info.Caption, info.CountryLanguage);
    const int index = box->findData(select.toLower());
    box->setCurrentIndex(index >= 0 ? index : (box->count() ? 0 : -1));
}

} // namespace

TfmSelfTranslate::TTexts &TfmSelfTranslate::Texts()
{
    static TTexts texts;
    return texts;
}

TfmSelfTranslate::TSendSettings &TfmSelfTranslate::SendSettings()
{
    static TSendSettings settings;
    return settings;
}

void TfmSelfTranslate::SetSaveAsHandler(TSaveAsHandler handler)
{
    SaveAsHandler() = std::move(handler);
}

TfmSelfTranslate::TfmSelfTranslate(const QString &appName, const QString &appVersion, const QString &urlHome,
                                   QWidget *parent)
    : QDialog(parent), FAppName(appName), FAppVersion(appVersion), FUrlHome(urlHome)
{
    setObjectName(QStringLiteral("fmSelfTranslate"));
    setWindowTitle(QStringLiteral("Translate yourself! (Thank you in advance!)"));
    auto *layout = new QVBoxLayout(this);

    auto *modes = new QHBoxLayout;
    rbCreateNewTranslation = new QRadioButton(QStringLiteral("Create New Translation"));
    rbCreateNewTranslation->setObjectName(QStringLiteral("rbCreateNewTranslation"));
    rbEditExistingTranslation = new QRadioButton(QStringLiteral("Edit Existing Translation"));
    rbEditExistingTranslation->setObjectName(QStringLiteral("rbEditExistingTranslation"));
    modes->addWidget(rbCreateNewTranslation);
    modes->addWidget(rbEditExistingTranslation);
    modes->addStretch(1);
    layout->addLayout(modes);

    auto *languages = new QHBoxLayout;
    cbLanguageLocale = new QComboBox;
    cbLanguageLocale->setObjectName(QStringLiteral("cbLanguageLocale"));
    cbLanguageLocale->setAccessibleName(QStringLiteral("New language"));
    laBasedOn = new QLabel(QStringLiteral("Based on:"));
    laBasedOn->setObjectName(QStringLiteral("laBasedOn"));
    cbExistingLanguageLocale = new QComboBox;
    cbExistingLanguageLocale->setObjectName(QStringLiteral("cbExistingLanguageLocale"));
    cbExistingLanguageLocale->setAccessibleName(QStringLiteral("Existing language"));
    laBasedOn->setBuddy(cbExistingLanguageLocale);
    btLoad = new QPushButton(QStringLiteral("Load"));
    btLoad->setObjectName(QStringLiteral("btLoad"));
    btLoad->setAutoDefault(false);
    languages->addWidget(cbLanguageLocale, 1);
    languages->addWidget(laBasedOn);
    languages->addWidget(cbExistingLanguageLocale, 1);
    languages->addWidget(btLoad);
    layout->addLayout(languages);

    laStep3 = new QLabel(QStringLiteral("Translation:"));
    laStep3->setObjectName(QStringLiteral("laStep3"));
    layout->addWidget(laStep3);
    listTranslation = new QTableWidget(0, 2);
    listTranslation->setObjectName(QStringLiteral("listTranslation"));
    listTranslation->setAccessibleName(QStringLiteral("Translation"));
    listTranslation->setHorizontalHeaderLabels({QStringLiteral("Original"), QStringLiteral("Translation")});
    listTranslation->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    listTranslation->verticalHeader()->setVisible(false);
    listTranslation->setWordWrap(false);
    listTranslation->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
                                     | QAbstractItemView::DoubleClicked);
    laStep3->setBuddy(listTranslation);
    layout->addWidget(listTranslation, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btSave = new QPushButton(QStringLiteral("Save"));
    btSave->setObjectName(QStringLiteral("btSave"));
    btSave->setAutoDefault(false);
    bottom->addWidget(btSave);
    layout->addLayout(bottom);
    new QShortcut(QKeySequence::Save, this, this, &TfmSelfTranslate::btSaveClick);

    connect(btLoad, &QPushButton::clicked, this, &TfmSelfTranslate::btLoadClick);
    connect(btSave, &QPushButton::clicked, this, &TfmSelfTranslate::btSaveClick);
    connect(rbCreateNewTranslation, &QRadioButton::toggled, this, [this](bool on) {
        ShowBasedOnControls(on);
        SelectionChanged();
    });
    connect(cbLanguageLocale, &QComboBox::currentIndexChanged, this, &TfmSelfTranslate::SelectionChanged);
    connect(cbExistingLanguageLocale, &QComboBox::currentIndexChanged, this, &TfmSelfTranslate::SelectionChanged);
    connect(listTranslation, &QTableWidget::itemChanged, this, [this] {
        if (!FLoading)
            FDirty = true;
    });

    {
        const QSignalBlocker block(rbCreateNewTranslation);
        rbCreateNewTranslation->setChecked(true);
    }
    resize(591, 421);
    FillLanguageBoxes();
    btLoadClick();
    Translator().Translate(this);
}

TfmSelfTranslate::~TfmSelfTranslate()
{
    if (TOstrelTranslator *translator = ExistingTranslator())
        translator->RemoveForm(this);
}

void TfmSelfTranslate::FillLanguageBoxes()
{
    TOstrelTranslator &translator = Translator();
    QList<TMyLocaleInfo> existing;
    QList<TMyLocaleInfo> all;
    QSet<QString> existingCaptions;
    QSet<QString> allCaptions;
    for (const bool withCountry : {false, true}) {
        for (const QString &locale : AvailableLocales()) {
            const QString code = LocaleFileCode(locale, withCountry);
            const bool available = translator.IsTranslationAvailable(code);
            const TMyLocaleInfo info = GetMyLocaleInfo(locale, withCountry);
            if (available && !existingCaptions.contains(info.Caption)) {
                existingCaptions.insert(info.Caption);
                existing << info;
            }
            if (!allCaptions.contains(info.Caption)) {
                allCaptions.insert(info.Caption);
                all << info;
            }
        }
    }
    FillBox(cbExistingLanguageLocale, existing, translator.Language());
    FillBox(cbLanguageLocale, all, translator.GetDefaultLanguage());
}

QString TfmSelfTranslate::GetSelectedLanguage(const QComboBox *cb)
{
    return cb->currentIndex() < 0 ? QString() : cb->currentData().toString();
}

QString TfmSelfTranslate::TargetLanguage() const
{
    return GetSelectedLanguage(rbCreateNewTranslation->isChecked() ? cbLanguageLocale : cbExistingLanguageLocale);
}

QString TfmSelfTranslate::BaseLanguage() const
{
    // Editing a translation beside itself would show the same text twice:
    // there the original column shows the program's own English.
    if (rbEditExistingTranslation->isChecked())
        return QStringLiteral("en");
    return GetSelectedLanguage(cbExistingLanguageLocale);
}

void TfmSelfTranslate::ShowBasedOnControls(bool show)
{
    laBasedOn->setVisible(show);
    cbLanguageLocale->setVisible(show);
}

void TfmSelfTranslate::SelectionChanged()
{
    // After an edit only Load reloads: a slip of the list must not throw
    // the translator's work away.
    if (!FDirty)
        btLoadClick();
}

void TfmSelfTranslate::btLoadClick()
{
    TOstrelTranslator &translator = Translator();
    const QString base = BaseLanguage();
    const QString target = TargetLanguage();
    const QStringList baseLines = !base.isEmpty() && translator.IsTranslationAvailable(base)
                                      ? translator.GetLanguageFile(base)
                                      : QStringList();
    const QStringList targetLines = !target.isEmpty() && translator.IsTranslationAvailable(target)
                                        ? translator.GetLanguageFile(target)
                                        : QStringList();
    FRows = TTranslationDocument::Load(baseLines, targetLines);

    FLoading = true;
    listTranslation->setRowCount(int(FRows.size()));
    for (int r = 0; r < FRows.size(); ++r) {
        const TTranslationRow &row = FRows.at(r);
        auto *original = new QTableWidgetItem(row.Original);
        original->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        auto *text = new QTableWidgetItem(row.Text);
        if (row.IsHeader) {
            text->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            QFont bold = text->font();
            bold.setBold(true);
            original->setFont(bold);
            text->setFont(bold);
        }
        listTranslation->setItem(r, 0, original);
        listTranslation->setItem(r, 1, text);
    }
    FLoading = false;
    // Loading is explicit: the edits are gone, so are the questions about them.
    if (sender() == btLoad)
        FDirty = false;
}

QList<TTranslationRow> TfmSelfTranslate::Rows() const
{
    QList<TTranslationRow> rows = FRows;
    for (int r = 0; r < rows.size() && r < listTranslation->rowCount(); ++r) {
        if (!rows[r].IsHeader)
            rows[r].Text = listTranslation->item(r, 1)->text();
    }
    return rows;
}

void TfmSelfTranslate::btSaveClick()
{
    const QString language = TargetLanguage();
    QString fileName = Translator().GetPathToWrite() + language + QStringLiteral(".lng");
    const QList<TTranslationRow> rows = Rows();
    QString error;
    bool done = !language.isEmpty() && TTranslationDocument::Save(rows, fileName, &error);
    if (!done && !rows.isEmpty())
        ShowMessageBox(Texts().SaveError + QStringLiteral("\n\n") + error, mbOK, TMsgIcon::Error);
    while (!done) {
        fileName = AskSaveAs(this, Texts().SaveTitle, fileName);
        if (fileName.isEmpty())
            return;
        done = TTranslationDocument::Save(rows, fileName, &error);
        if (!done && !rows.isEmpty())
            ShowMessageBox(Texts().SaveError + QStringLiteral("\n\n") + error, mbOK, TMsgIcon::Error);
    }
    FDirty = false;
    setResult(QDialog::Accepted);
    if (QFileInfo::exists(fileName) && ShowMessageBox(Texts().SendQuestion, mbYesNo, TMsgIcon::Question) == mbYes)
        SendLanguageFile(language, fileName, FAppName, FAppVersion, FUrlHome);
    accept();
}

void TfmSelfTranslate::Translate(quint16 key, const QString &value)
{
    if (value.isEmpty())
        return;
    switch (key) {
    case 32001: setWindowTitle(value); break;
    case 32002: rbCreateNewTranslation->setText(value); break;
    case 32003: rbEditExistingTranslation->setText(value); break;
    case 32005: laStep3->setText(value.endsWith(QLatin1Char(':')) ? value : value + QLatin1Char(':')); break;
    case 32007: btLoad->setText(value); break;
    case 32008: listTranslation->horizontalHeaderItem(0)->setText(value); break;
    case 32009: listTranslation->horizontalHeaderItem(1)->setText(value); break;
    case 32010: btSave->setText(value); break;
    case 32011: Texts().SaveError = value; break;
    case 32012: Texts().ResponseHeading = value; break;
    case 32013: Texts().SendFailed = value; break;
    case 32014: Texts().SendQuestion = value; break;
    default: break;
    }
}

QString TfmSelfTranslate::ShowSelfTranslate(const QString &aLanguage, const QString &appInternalName,
                                            const QString &appVersion, const QString &urlHome, QWidget *parent)
{
    TfmSelfTranslate editor(appInternalName, appVersion, urlHome, parent);
    // A user whose own language is already the one shown most likely wants to improve it.
    if (Translator().Language().compare(Translator().GetDefaultLanguage(), Qt::CaseInsensitive) == 0)
        editor.rbEditExistingTranslation->setChecked(true);
    if (editor.exec() == QDialog::Accepted)
        return editor.TargetLanguage();
    return aLanguage;
}

bool TfmSelfTranslate::SendLanguageFile(const QString &aLanguage, const QString &aFileName,
                                        const QString &appInternalName, const QString &appVersion,
                                        const QString &urlHome)
{
    const TSendSettings &settings = SendSettings();
    const QString url = settings.Url.isEmpty() ? urlHome + QStringLiteral("lib/translate.php") : settings.Url;
    // The file stays where it was saved; the message names it, so it can
    // be sent another way.
    auto failed = [&] {
        ShowMessageBox(Texts().SendFailed + QStringLiteral("\n\n") + QFileInfo(aFileName).absoluteFilePath(), mbOK,
                       TMsgIcon::Information);
        return false;
    };
    auto *file = new QFile(aFileName);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        return failed();
    }

    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    auto field = [form](const char *name, const QString &value) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"").arg(QLatin1String(name)));
        part.setBody(value.toUtf8());
        form->append(part);
    };
    field("type", appInternalName);
    field("version", appVersion);
    field("language", aLanguage);
    QHttpPart filePart;
    filePart.setHeader(QNetworkRequest::ContentTypeHeader, QMimeDatabase().mimeTypeForFile(aFileName).name());
    filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(QFileInfo(aFileName).fileName()));
    filePart.setBodyDevice(file);
    file->setParent(form);
    form->append(filePart);

    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.post(QNetworkRequest(QUrl(url)), form);
    form->setParent(reply);
    QEventLoop loop;
    QTimer silence;
    silence.setSingleShot(true);
    silence.start(settings.SilenceMs);
    // The time-out counts silence, not the whole exchange: a slow but
    // moving upload is not cut off.
    QObject::connect(reply, &QNetworkReply::uploadProgress, &silence, [&] { silence.start(settings.SilenceMs); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &silence, [&] { silence.start(settings.SilenceMs); });
    QObject::connect(&silence, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();

    const bool ok = reply->error() == QNetworkReply::NoError;
    const QByteArray answer = reply->readAll();
    reply->deleteLater();
    if (!ok)
        return failed();
    // Shown as it came, as plain text (message boxes never render markup).
    ShowMessageBox(Texts().ResponseHeading + QLatin1Char('\n') + QString::fromUtf8(answer), mbOK,
                   TMsgIcon::Information);
    return true;
}
