/*
 * Runs the dialog in which a user corrects the detected column mapping of a text file or a
 * workbook sheet. FMapping holds what the user asked for and FDetection what detection made of it.
 * Each change of profile, setting or column role updates FMapping, runs Detect again and ends in
 * Redraw, which refills the boxes and tables from FDetection. FFilling is set while code fills
 * widgets, so that their signals do not come back as user changes. FProfile keeps the loaded
 * profile, and saving writes FMapping over a copy of it.
 */
#include "app/fmCSVMapping.h"

#include "formats/CSVReader.h"
#include "i18n/OstrelTranslator.h"
#include "model/Date.h"
#include "recognize/DateHelper.h"
#include "support/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The roles a column can have: the profile's own key names.
const QStringList &Roles()
{
    // The empty first entry is the "no role" choice. It sits at index 0, which is also where
    // Redraw falls back for a role it does not find.
    static const QStringList roles = {QString(),
                                      QStringLiteral("date"),
                                      QStringLiteral("user-date"),
                                      QStringLiteral("payee"),
                                      QStringLiteral("memo"),
                                      QStringLiteral("amount"),
                                      QStringLiteral("debit"),
                                      QStringLiteral("credit"),
                                      QStringLiteral("sign"),
                                      QStringLiteral("balance"),
                                      QStringLiteral("check-number"),
                                      QStringLiteral("reference"),
                                      QStringLiteral("status"),
                                      QStringLiteral("account"),
                                      QStringLiteral("currency")};
    return roles;
}

// Gives the mapping member that stores a role's column, so RoleChanged can read and write roles in
// a loop. The result is null for the empty role and for "memo", which holds a list of columns
// instead of one name, so callers must test it before use.
QString TCSVMapping::*RoleField(const QString &role)
{
    using M = TCSVMapping;
    static const QHash<QString, QString M::*> fields = {
        {QStringLiteral("date"), &M::Date},           {QStringLiteral("user-date"), &M::UserDate},
        {QStringLiteral("payee"), &M::Payee},         {QStringLiteral("amount"), &M::Amount},
        {QStringLiteral("debit"), &M::Debit},         {QStringLiteral("credit"), &M::Credit},
        {QStringLiteral("sign"), &M::Sign},           {QStringLiteral("balance"), &M::Balance},
        {QStringLiteral("check-number"), &M::CheckNumber}, {QStringLiteral("reference"), &M::Reference},
        {QStringLiteral("status"), &M::Status},       {QStringLiteral("account"), &M::Account},
        {QStringLiteral("currency"), &M::Currency}};
    return fields.value(role, nullptr);
}

// The way back from a detected layout to the role box of column c. A column found under two roles
// shows the one listed first here, and memo is asked last because it is a list. A column without a
// role gives an empty string, the first entry of Roles().
QString RoleOf(const TCSVLayout &l, int c)
{
    const std::pair<int, const char *> roles[] = {
        {l.Date, "date"},         {l.UserDate, "user-date"},      {l.Payee, "payee"},         {l.Amount, "amount"},
        {l.Debit, "debit"},       {l.Credit, "credit"},           {l.Sign, "sign"},           {l.Balance, "balance"},
        {l.CheckNumber, "check-number"}, {l.Reference, "reference"}, {l.Status, "status"}, {l.Account, "account"},
        {l.Currency, "currency"}};
    for (const auto &[column, role] : roles) {
        if (column == c)
            return QLatin1String(role);
    }
    return l.Memo.contains(c) ? QStringLiteral("memo") : QString();
}

// The name under which a mapping refers to column c (from 0). A heading serves only when it is
// filled and occurs once; otherwise the position counted from 1 is used, so a third column with a
// blank or repeated heading becomes "#3". An index past the headings reads as blank and gets a
// number too.
QString ColumnName(const TCSVLayout &l, int c)
{
    const QString h = l.Columns.value(c);
    if (!h.isEmpty() && l.Columns.count(h) == 1)
        return h;
    return QStringLiteral("#%1").arg(c + 1);
}

// Limits both the leading raw rows in the upper table and the reading for the preview.
constexpr int kShownRows = 200;

} // namespace

// One set of texts shared by the program. Each dialog copies it when constructed, so a change made
// here reaches dialogs opened afterwards, while Translate changes just the dialog's own copy.
TfmCSVMapping::TTexts &TfmCSVMapping::Texts()
{
    static TTexts texts;
    return texts;
}

// Leaves FSheet empty, which is what sends Detect down the text path.
TfmCSVMapping::TfmCSVMapping(const QString &fileName, const QString &text, const TCSVMapping &mapping,
                             const QString &profilesFolder, const QString &currentProfile, QWidget *parent)
    : QDialog(parent), FTexts(Texts()), FFileName(fileName), FText(text), FFolder(profilesFolder)
{
    Build(mapping, currentProfile);
}

TfmCSVMapping::TfmCSVMapping(const QString &fileName, const TXlsxRows &sheet, const TCSVMapping &mapping,
                             const QString &profilesFolder, const QString &currentProfile, QWidget *parent)
    : QDialog(parent), FTexts(Texts()), FFileName(fileName), FSheet(sheet), FFolder(profilesFolder)
{
    Build(mapping, currentProfile);
}

// Works from the stored text or sheet and changes no member. Callers assign the result to
// FDetection themselves and then call Redraw.
TCSVDetection TfmCSVMapping::Detect(const TCSVMapping &mapping) const
{
    return FSheet ? TXlsxSheet::Detect(*FSheet, mapping) : TCSVDetector::DetectText(FText, mapping);
}

// The order matters: the widgets must exist before detection results are drawn, and the first
// profile is loaded before the signals are connected. FCaptions and FReasons are filled in
// creation order and read by index later, so a setting added or moved here needs the same change
// in ApplyTexts and Redraw.
void TfmCSVMapping::Build(const TCSVMapping &mapping, const QString &currentProfile)
{
    setObjectName(QStringLiteral("fmCSVMapping"));
    auto *top = new QVBoxLayout(this);

    auto *profileRow = new QHBoxLayout;
    auto *laProfile = new QLabel(this);
    cbProfiles = new QComboBox(this);
    cbProfiles->setObjectName(QStringLiteral("cbProfiles"));
    cbProfiles->setMinimumWidth(220);
    laProfile->setBuddy(cbProfiles);
    FCaptions << laProfile;
    btSave = new QPushButton(this);
    btSave->setObjectName(QStringLiteral("btSave"));
    btSaveAs = new QPushButton(this);
    btSaveAs->setObjectName(QStringLiteral("btSaveAs"));
    btDelete = new QPushButton(this);
    btDelete->setObjectName(QStringLiteral("btDelete"));
    profileRow->addWidget(laProfile);
    profileRow->addWidget(cbProfiles, 1);
    profileRow->addWidget(btSave);
    profileRow->addWidget(btSaveAs);
    profileRow->addWidget(btDelete);
    top->addLayout(profileRow);

    // Each setting with the reason detection gave for it.
    auto *settings = new QGridLayout;
    // Each setting takes three grid columns: caption, box and reason. With column 1 they land in
    // grid columns 3, 4 and 5, which is why the stretch below goes to 2 and 5, the two reason
    // columns. The box needs its object name before this call, since the reason label's name is
    // built from it.
    const auto addSetting = [&](int row, int column, QWidget *box) {
        auto *caption = new QLabel(this);
        caption->setBuddy(box);
        auto *reason = new QLabel(this);
        reason->setObjectName(box->objectName() + QStringLiteral("Reason"));
        reason->setWordWrap(true);
        QPalette p = reason->palette();
        // The reason is drawn in the disabled text colour so that it reads as a side note, while
        // the label itself stays enabled.
        p.setColor(QPalette::WindowText, p.color(QPalette::Disabled, QPalette::WindowText));
        reason->setPalette(p);
        FCaptions << caption;
        FReasons << reason;
        settings->addWidget(caption, row, column * 3);
        settings->addWidget(box, row, column * 3 + 1);
        settings->addWidget(reason, row, column * 3 + 2);
    };
    cbSeparator = new QComboBox(this);
    cbSeparator->setObjectName(QStringLiteral("cbSeparator"));
    // The words are stored as item data too, because Redraw finds the entry by data and
    // SettingChanged copies the data into the mapping.
    for (const char *s : {",", ";", "tab", "|", "space"})
        cbSeparator->addItem(QString::fromLatin1(s), QString::fromLatin1(s));
    edHeaderLine = new QSpinBox(this);
    edHeaderLine->setObjectName(QStringLiteral("edHeaderLine"));
    // Zero stands for "no header line"; as the minimum it is displayed as the special text set in
    // ApplyTexts.
    edHeaderLine->setRange(0, 999);
    cbDateOrder = new QComboBox(this);
    cbDateOrder->setObjectName(QStringLiteral("cbDateOrder"));
    // The question mark is what the user sees; the mapping gets "auto", which leaves the choice to
    // detection.
    cbDateOrder->addItem(QStringLiteral("?"), QStringLiteral("auto"));
    // Shown in capitals, but the data stays in lower case, the form the mapping uses.
    for (const char *o : {"m/d/y", "d/m/y", "y/m/d"})
        cbDateOrder->addItem(QString::fromLatin1(o).toUpper(), QString::fromLatin1(o));
    cbDecimal = new QComboBox(this);
    cbDecimal->setObjectName(QStringLiteral("cbDecimal"));
    cbDecimal->addItem(QStringLiteral("?"), QStringLiteral("auto"));
    cbDecimal->addItem(QStringLiteral("."), QStringLiteral("."));
    cbDecimal->addItem(QStringLiteral(","), QStringLiteral(","));
    addSetting(0, 0, cbSeparator);
    addSetting(0, 1, edHeaderLine);
    addSetting(1, 0, cbDateOrder);
    addSetting(1, 1, cbDecimal);
    settings->setColumnStretch(2, 1);
    settings->setColumnStretch(5, 1);
    top->addLayout(settings);
    ckReverse = new QCheckBox(this);
    ckReverse->setObjectName(QStringLiteral("ckReverse"));
    top->addWidget(ckReverse);

    laRawRows = new QLabel(this);
    lvRows = new QTableWidget(this);
    lvRows->setObjectName(QStringLiteral("lvRows"));
    lvRows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    laRawRows->setBuddy(lvRows);
    top->addWidget(laRawRows);
    top->addWidget(lvRows, 3);
    laPreview = new QLabel(this);
    lvPreview = new QTableWidget(0, 4, this);
    lvPreview->setObjectName(QStringLiteral("lvPreview"));
    lvPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The memo column takes the spare width.
    lvPreview->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    laPreview->setBuddy(lvPreview);
    top->addWidget(laPreview);
    top->addWidget(lvPreview, 2);
    laSummary = new QLabel(this);
    laSummary->setObjectName(QStringLiteral("laSummary"));
    top->addWidget(laSummary);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    top->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // A sheet's cells are apart already.
    cbSeparator->setEnabled(!FSheet);
    // Detection runs on the caller's mapping first, so there is something to show even if the
    // saved profile chosen below cannot be loaded.
    FDetection = Detect(mapping);
    FMapping = FDetection.Mapping;
    FillProfiles(currentProfile);
    // A saved profile starts from its own text, so a save keeps its comments.
    if (!ProfileName().isEmpty())
        ProfileChosen();

    // Connected after the first fill. FillProfiles selects its entry with FFilling set, so the
    // selection alone would not load a profile; that is why ProfileChosen is called directly
    // above.
    connect(cbProfiles, &QComboBox::currentIndexChanged, this, &TfmCSVMapping::ProfileChosen);
    connect(cbSeparator, &QComboBox::currentIndexChanged, this, &TfmCSVMapping::SettingChanged);
    connect(edHeaderLine, &QSpinBox::valueChanged, this, &TfmCSVMapping::SettingChanged);
    connect(cbDateOrder, &QComboBox::currentIndexChanged, this, &TfmCSVMapping::SettingChanged);
    connect(cbDecimal, &QComboBox::currentIndexChanged, this, &TfmCSVMapping::SettingChanged);
    connect(ckReverse, &QCheckBox::toggled, this, &TfmCSVMapping::SettingChanged);
    connect(btSave, &QPushButton::clicked, this, &TfmCSVMapping::btSaveClick);
    connect(btSaveAs, &QPushButton::clicked, this, &TfmCSVMapping::btSaveAsClick);
    connect(btDelete, &QPushButton::clicked, this, &TfmCSVMapping::btDeleteClick);

    // Puts the current texts on the widgets before the translator runs. It relies on FCaptions
    // being complete and on the profile box having its first entry.
    ApplyTexts();
    Translator().Translate(this);
    resize(980, 700);
    Redraw();
}

TfmCSVMapping::~TfmCSVMapping() = default;

// Maps a key to a field by position: 14001 is the first entry and 14006, at index 5, is the
// separator caption. The order of this array must therefore match the numbers beside the fields in
// TTexts. Keys outside the range are ignored. The widgets change when ApplyTexts runs, not here.
void TfmCSVMapping::Translate(quint16 key, const QString &value)
{
    QString *const fields[] = {&FTexts.Caption, &FTexts.Profile,  &FTexts.Save,        &FTexts.SaveAs,
                               &FTexts.Delete,  &FTexts.Separator, &FTexts.HeaderLine, &FTexts.DateOrder,
                               &FTexts.Decimal, &FTexts.Reverse,  &FTexts.RawRows,     &FTexts.Preview,
                               &FTexts.ProfileName, &FTexts.DeleteAsk, &FTexts.Date,   &FTexts.Payee,
                               &FTexts.Memo,    &FTexts.Amount,   &FTexts.None,        &FTexts.CannotSave,
                               &FTexts.Automatic};
    if (key >= 14001 && key < 14001 + std::size(fields))
        *fields[key - 14001] = value;
}

// Copies FTexts to the widgets and can be run again after each translation. The caption indexes
// follow the order in which Build added the labels.
void TfmCSVMapping::ApplyTexts()
{
    setWindowTitle(FTexts.Caption + QStringLiteral(" - ") + QFileInfo(FFileName).fileName());
    FCaptions[0]->setText(FTexts.Profile);
    FCaptions[1]->setText(FTexts.Separator);
    FCaptions[2]->setText(FTexts.HeaderLine);
    FCaptions[3]->setText(FTexts.DateOrder);
    FCaptions[4]->setText(FTexts.Decimal);
    btSave->setText(FTexts.Save);
    btSaveAs->setText(FTexts.SaveAs);
    btDelete->setText(FTexts.Delete);
    ckReverse->setText(FTexts.Reverse);
    laRawRows->setText(FTexts.RawRows);
    laPreview->setText(FTexts.Preview);
    edHeaderLine->setSpecialValueText(FTexts.None);
    lvPreview->setHorizontalHeaderLabels({FTexts.Date, FTexts.Payee, FTexts.Memo, FTexts.Amount});
    // Accessible names must not carry the shortcut mark or the colon: "S&eparator:" becomes
    // "Separator".
    const auto visible = [](QString s) { return s.remove(QLatin1Char('&')).remove(QLatin1Char(':')).trimmed(); };
    cbProfiles->setAccessibleName(visible(FTexts.Profile));
    cbSeparator->setAccessibleName(visible(FTexts.Separator));
    edHeaderLine->setAccessibleName(visible(FTexts.HeaderLine));
    cbDateOrder->setAccessibleName(visible(FTexts.DateOrder));
    cbDecimal->setAccessibleName(visible(FTexts.Decimal));
    lvRows->setAccessibleName(FTexts.RawRows);
    lvPreview->setAccessibleName(FTexts.Preview);
    // Only the shown text of the first entry is replaced. Its data stays empty, so ProfileName
    // still recognises it in any language.
    if (cbProfiles->count() > 0)
        cbProfiles->setItemText(0, QStringLiteral("[%1]").arg(FTexts.Automatic));
}

// Rebuilds the list from the folder and selects a name without loading it; callers that need the
// profile applied call ProfileChosen afterwards. With no folder set, the automatic entry is the
// only one.
void TfmCSVMapping::FillProfiles(const QString &select)
{
    FFilling = true;
    cbProfiles->clear();
    cbProfiles->addItem(QStringLiteral("[%1]").arg(FTexts.Automatic), QString());
    if (!FFolder.isEmpty()) {
        for (const QFileInfo &info : QDir(FFolder).entryInfoList({QStringLiteral("*.csvmap")}, QDir::Files, QDir::Name))
            cbProfiles->addItem(info.completeBaseName(), info.completeBaseName());
    }
    // A name that is not in the list gives -1, which is raised to 0, the automatic entry.
    const int at = select.isEmpty() ? 0 : cbProfiles->findData(select);
    cbProfiles->setCurrentIndex(std::max(at, 0));
    FFilling = false;
    // The automatic entry has no file behind it, so it cannot be deleted.
    btDelete->setEnabled(cbProfiles->currentIndex() > 0);
}

// Reads the item's data, not its text, because the text of the first entry is translated and
// bracketed.
QString TfmCSVMapping::ProfileName() const
{
    return cbProfiles->currentData().toString();
}

// Replaces the current mapping, including changes not yet saved, with the chosen profile or with
// fresh detection.
void TfmCSVMapping::ProfileChosen()
{
    if (FFilling)
        return;
    const QString name = ProfileName();
    btDelete->setEnabled(!name.isEmpty());
    if (name.isEmpty()) {
        // An empty profile here keeps the comments of the one shown before out of a later save.
        FProfile = TCSVProfile();
        FDetection = Detect(TCSVMapping());
        FMapping = FDetection.Mapping;
    } else {
        // Loaded into a local first: when loading fails, the mapping, the detection and FProfile
        // stay as they were.
        TCSVProfile profile;
        if (!TCSVProfile::Load(FFolder + name + QStringLiteral(".csvmap"), profile))
            return;
        FProfile = profile;
        // FMapping keeps the profile's own words instead of the detected ones, so a value stored
        // as "auto" is still "auto" if the profile is saved without touching a setting. The
        // automatic branch above takes over the detected values instead.
        FMapping = TCSVMapping::FromProfile(profile);
        FDetection = Detect(FMapping);
    }
    Redraw();
}

// One handler for all the setting boxes. It copies every box into the mapping, so changing one
// also fixes the others at the values they show.
void TfmCSVMapping::SettingChanged()
{
    if (FFilling)
        return;
    // For a sheet the separator box is disabled and its entry means nothing, so the mapping's
    // value is left alone.
    if (!FSheet)
        FMapping.Separator = cbSeparator->currentData().toString();
    const int header = edHeaderLine->value();
    if (header == 0) {
        // Rows to skip depend on where the header is, so they go back to "auto" when the line
        // number changes: from "3" to 5 gives "5" and a new search. When the number is the same, a
        // SkipStart set by the profile survives changes to the other boxes.
        FMapping.HeaderLine = QStringLiteral("none");
    } else if (QString::number(header) != FMapping.HeaderLine) {
        FMapping.HeaderLine = QString::number(header);
        FMapping.SkipStart = QStringLiteral("auto");
    }
    FMapping.DateOrder = cbDateOrder->currentData().toString();
    FMapping.Decimal = cbDecimal->currentData().toString();
    FMapping.Reverse = ckReverse->isChecked() ? QStringLiteral("true") : QStringLiteral("false");
    FDetection = Detect(FMapping);
    Redraw();
}

// Gives a column a new role, or none when role is empty. The column is known to the mapping by
// name, so it must be named from the layout now on show, before detection runs again.
void TfmCSVMapping::RoleChanged(int column, const QString &role)
{
    if (FFilling)
        return;
    const QString name = ColumnName(FDetection.Layout, column);
    // The column loses the role it had; the role leaves the column that had it.
    for (const QString &r : Roles()) {
        // Names are compared without regard to case, since a profile may spell a heading
        // differently from the file. The empty role and memo have no field and drop out here.
        if (QString TCSVMapping::*field = RoleField(r); field && (FMapping.*field).compare(name, Qt::CaseInsensitive) == 0)
            FMapping.*field = QStringLiteral("none");
    }
    // "none" and "auto" are words, not column names, so the list starts empty for them. The column
    // is then taken out and put back only if memo is the new role; unlike the others, this role
    // can belong to several columns.
    QStringList memo = FMapping.Memo == u"none" || FMapping.Memo == u"auto" ? QStringList() : TCSVProfile::SplitList(FMapping.Memo);
    memo.removeAll(name);
    if (role == u"memo") {
        memo << name;
    } else if (QString TCSVMapping::*field = RoleField(role)) {
        // Overwriting the field is what takes the role from its former column. A single amount and
        // a debit/credit pair exclude each other: choosing debit for a column "Out" clears Amount
        // but keeps Credit, so the second half of the pair can be set next.
        FMapping.*field = name;
        if (role == u"amount")
            FMapping.Debit = FMapping.Credit = QStringLiteral("none");
        if (role == u"debit" || role == u"credit")
            FMapping.Amount = QStringLiteral("none");
    }
    // An empty list is written as "none", the same word the single-column roles use.
    FMapping.Memo = memo.isEmpty() ? QStringLiteral("none") : TCSVProfile::JoinList(memo);
    FDetection = Detect(FMapping);
    Redraw();
}

// Gives the problem text when detection failed. Otherwise it reads all rows, not just those on
// show, and hands the counts to TCSVReadResult so that its own wording is used.
QString TfmCSVMapping::Summary() const
{
    if (!FDetection.Ok())
        return FDetection.Problem;
    int failed = 0, skipped = 0, transactions = 0;
    for (const TCSVRowValues &v : TCSVReader::ReadRows(FDetection)) {
        failed += v.Kind == TCSVRowValues::TKind::Failed;
        skipped += v.Kind == TCSVRowValues::TKind::Skipped;
        transactions += v.Kind == TCSVRowValues::TKind::Transaction;
    }
    TCSVReadResult r;
    // The line number of the last row, not the number of rows.
    r.Lines = FDetection.Rows.isEmpty() ? 0 : FDetection.Rows.last().Line;
    r.Transactions = transactions;
    // FirstData is an index from 0, so it equals the number of rows before the data. The footer is
    // what remains from EndData on: 50 rows with EndData 48 give 2.
    r.Preamble = FDetection.Layout.FirstData;
    r.Footer = int(FDetection.Rows.size()) - FDetection.Layout.EndData;
    r.Skipped = skipped;
    // The result takes failures as a list, so blank entries are added to bring it to the right
    // length.
    for (int i = 0; i < failed; ++i)
        r.Failed.append(TCSVReadResult::TFailure());
    return r.Summary();
}

// Draws everything from FDetection and must run after each change to it. FFilling stays set to the
// end, because setting the boxes would otherwise call SettingChanged and start another detection.
void TfmCSVMapping::Redraw()
{
    FFilling = true;
    const TCSVDetection &d = FDetection;
    const TCSVLayout &l = d.Layout;
    // This is the detection's mapping, not FMapping, so the boxes show what was found where the
    // request said "auto".
    const TCSVMapping &m = d.Mapping;
    cbSeparator->setCurrentIndex(std::max(0, cbSeparator->findData(m.Separator)));
    bool ok = false;
    // A header line that is not a number, such as "none", fails to convert and is shown as 0.
    const int header = m.HeaderLine.toInt(&ok);
    edHeaderLine->setValue(ok ? header : 0);
    cbDateOrder->setCurrentIndex(std::max(0, cbDateOrder->findData(l.DateOrder.isEmpty() ? QStringLiteral("auto") : l.DateOrder)));
    cbDecimal->setCurrentIndex(std::max(0, cbDecimal->findData(m.Decimal)));
    ckReverse->setChecked(l.Reverse);
    FReasons[0]->setText(d.ReasonOf(QStringLiteral("separator")));
    FReasons[1]->setText(d.ReasonOf(QStringLiteral("header-line")));
    // When the date order is ambiguous, the problem takes the place of the reason, right beside
    // the box that settles it.
    FReasons[2]->setText(d.Ambiguous ? d.Problem : d.ReasonOf(QStringLiteral("date-order")));
    FReasons[3]->setText(d.ReasonOf(QStringLiteral("decimal")));
    ckReverse->setToolTip(d.ReasonOf(QStringLiteral("reverse")));

    // The file's rows: the first ones and the last few, with a role box
    // over every column.
    QList<int> shown;
    for (int i = 0; i < d.Rows.size() && i < kShownRows; ++i)
        shown << i;
    // Adds up to 20 rows from the end without repeating any: 1000 rows add indexes 980 to 999,
    // while 210 rows add 200 to 209, since the start is never below the limit.
    for (int i = std::max<int>(kShownRows, int(d.Rows.size()) - 20); i < d.Rows.size(); ++i)
        shown << i;
    // Rows may have more cells than there are headings; the widest shown row decides, so no cell
    // falls outside the table.
    int columns = int(l.Columns.size());
    for (int i : shown)
        columns = std::max(columns, int(d.Rows[i].Cells.size()));
    lvRows->clear();
    // One extra column at the right holds the reasons and one extra row at the top holds the role
    // boxes. Row k of the shown list is therefore table row k + 1.
    lvRows->setColumnCount(columns + 1);
    lvRows->setRowCount(int(shown.size()) + 1);
    QStringList labels;
    for (int c = 0; c < columns; ++c)
        labels << ColumnName(l, c);
    labels << QString();
    lvRows->setHorizontalHeaderLabels(labels);
    QStringList lines{QString()};
    for (int c = 0; c < columns; ++c) {
        auto *box = new QComboBox(lvRows);
        box->addItems(Roles());
        // The role is set before the signal is connected, so filling the box does not count as a
        // choice by the user.
        box->setCurrentIndex(std::max(0, int(Roles().indexOf(RoleOf(l, c)))));
        box->setAccessibleName(ColumnName(l, c));
        connect(box, &QComboBox::currentTextChanged, this, [this, c](const QString &role) { RoleChanged(c, role); });
        lvRows->setCellWidget(0, c, box);
    }
    const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
    for (qsizetype k = 0; k < shown.size(); ++k) {
        const int i = shown[k];
        const TCSVRow &row = d.Rows[i];
        lines << QString::number(row.Line);
        // The data block runs from FirstData up to but not including EndData; rows outside it are
        // preamble or footer and are not read as transactions.
        const bool inBlock = i >= l.FirstData && i < l.EndData;
        TCSVRowValues v;
        if (inBlock && d.Ok()) {
            v = TCSVReader::ReadRow(l, row);
        }
        for (int c = 0; c < row.Cells.size(); ++c) {
            auto *item = new QTableWidgetItem(row.Cells[c]);
            QFont font = item->font();
            if (i == l.Header)
                font.setBold(true);
            if (!inBlock)
                item->setForeground(grey);
            else if (v.Kind == TCSVRowValues::TKind::Skipped)
                font.setStrikeOut(true);
            else if (v.Kind == TCSVRowValues::TKind::Failed)
                item->setForeground(Qt::red);
            item->setFont(font);
            lvRows->setItem(int(k) + 1, c, item);
        }
        // Rows that gave no transaction explain themselves in the extra column.
        if (inBlock && v.Kind != TCSVRowValues::TKind::Transaction) {
            auto *why = new QTableWidgetItem(v.Reason);
            why->setForeground(v.Kind == TCSVRowValues::TKind::Failed ? QBrush(Qt::red) : QBrush(grey));
            lvRows->setItem(int(k) + 1, columns, why);
        }
    }
    lvRows->setVerticalHeaderLabels(lines);
    lvRows->resizeColumnsToContents();
    // Widths are held between 110 and 260, so a role box fits over narrow cells and one long text
    // does not push the rest away: 90 becomes 110 and 400 becomes 260.
    for (int c = 0; c < columns; ++c)
        lvRows->setColumnWidth(c, std::min(std::max(lvRows->columnWidth(c), 110), 260));

    // The first transactions as the grid shows them.
    lvPreview->setRowCount(0);
    if (d.Ok()) {
        // Counts preview rows separately, because skipped and failed rows take no place in the
        // table.
        int r = 0;
        for (const TCSVRowValues &v : TCSVReader::ReadRows(d, kShownRows)) {
            if (v.Kind != TCSVRowValues::TKind::Transaction)
                continue;
            lvPreview->insertRow(r);
            lvPreview->setItem(r, 0, new QTableWidgetItem(DateUtil::ToQDate(v.Date).toString(Qt::ISODate)));
            lvPreview->setItem(r, 1, new QTableWidgetItem(v.Payee));
            lvPreview->setItem(r, 2, new QTableWidgetItem(v.Memo));
            auto *amount = new QTableWidgetItem(QString::number(v.Amount, 'f', 2));
            amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            lvPreview->setItem(r, 3, amount);
            ++r;
        }
    }
    lvPreview->setColumnWidth(1, 240);
    laSummary->setText(Summary());
    // A mapping that cannot read the file is not taken.
    if (auto *buttons = findChild<QDialogButtonBox *>(QStringLiteral("buttons")))
        buttons->button(QDialogButtonBox::Ok)->setEnabled(d.Ok());
    FFilling = false;
}

// Writes the mapping into a copy of the loaded profile, which carries its comments along. FProfile
// takes over that copy only after the file is written; on failure the user sees the error and the
// profile list stays as it was.
void TfmCSVMapping::SaveTo(const QString &name)
{
    FMapping.Name = name;
    TCSVProfile profile = FProfile;
    FMapping.WriteTo(profile);
    QString error;
    QDir().mkpath(FFolder);
    if (!profile.Save(FFolder + name + QStringLiteral(".csvmap"), &error)) {
        ShowMessageBox(QString(FTexts.CannotSave).replace(QLatin1String("%s"), error), mbOK, TMsgIcon::Error);
        return;
    }
    FProfile = profile;
    // Reads the folder again so that a new name appears and is selected. Nothing is reloaded, as
    // FMapping and FProfile already hold what was saved.
    FillProfiles(name);
}

// The automatic entry has no name to save under, so it asks for one.
void TfmCSVMapping::btSaveClick()
{
    const QString name = ProfileName();
    if (name.isEmpty())
        btSaveAsClick();
    else
        SaveTo(name);
}

void TfmCSVMapping::btSaveAsClick()
{
    bool ok = false;
    // Suggests the data file's name without its last extension: "bank.csv" offers "bank".
    const QString name = QInputDialog::getText(this, FTexts.Caption, FTexts.ProfileName, QLineEdit::Normal,
                                               QFileInfo(FFileName).completeBaseName(), &ok)
                             .trimmed();
    // A name is a file name in the profiles folder.
    if (!ok || name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return;
    SaveTo(name);
}

void TfmCSVMapping::btDeleteClick()
{
    const QString name = ProfileName();
    if (name.isEmpty() || !AskYesNo(QString(FTexts.DeleteAsk).replace(QLatin1String("%s"), name)))
        return;
    QFile::remove(FFolder + name + QStringLiteral(".csvmap"));
    // The list goes back to the automatic entry with signals held off, so ProfileChosen has to be
    // called to drop the deleted profile's mapping and detect afresh.
    FillProfiles(QString());
    ProfileChosen();
}
