#include "app/fmFileDialogs.h"
#include "app/fmMain.h"
#include "i18n/LanguageFile.h"
#include "i18n/MyLocaleInfo.h"
#include "i18n/OstrelTranslator.h"
#include "i18n/fmSelfTranslate.h"
#include "support/Dialogs.h"
#include "support/fmConverterFirstNotice.h"

#include <QtNetwork>
#include <QtTest>
#include <QtWidgets>

#include <memory>
#include <optional>

namespace {

// A server on 127.0.0.1 that takes one form post and answers as told:
// a status and body, or nothing at all.
class TFormServer : public QObject
{
public:
    int Status = 200;
    QByteArray Body = "Thanks";
    bool Silent = false;
    QByteArray Request;

    TFormServer()
    {
        FServer.listen(QHostAddress::LocalHost);
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = FServer.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                Request += socket->readAll();
                const qsizetype end = Request.indexOf("\r\n\r\n");
                if (end < 0 || Silent)
                    return;
                const QByteArray head = Request.left(end).toLower();
                const qsizetype at = head.indexOf("content-length:");
                const qsizetype length = at < 0 ? 0 : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
                if (Request.size() < end + 4 + length)
                    return;
                socket->write("HTTP/1.1 " + QByteArray::number(Status) + " X\r\nContent-Length: "
                              + QByteArray::number(Body.size()) + "\r\nConnection: close\r\n\r\n" + Body);
                socket->disconnectFromHost();
            });
        });
    }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/lib/translate.php").arg(FServer.serverPort()); }

private:
    QTcpServer FServer;
};

QTableWidget *Grid(QWidget &w)
{
    return w.findChild<QTableWidget *>(QStringLiteral("listTranslation"));
}

} // namespace

class tst_fmSelfTranslate : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newLanguageStartsAsCopyOfItsBase();
    void editAfterwardsReloadsOnlyOnLoad();
    void savedTranslationIsPickedInTheMenu();
    void failedSaveOffersTheSaveDialog();
    void send_data();
    void send();

private:
    QString Folder(const char *name) const { return FDir->filePath(QLatin1String(name)) + QLatin1Char('/'); }
    static void Select(QComboBox *box, const QString &code) { box->setCurrentIndex(box->findData(code)); }

    std::unique_ptr<QTemporaryDir> FDir;
    std::optional<TScopedMessageBoxHandler> FMessages;
    QStringList FMessageTexts;
    int FAnswer = mbNo; // to the question whether to send
};

void tst_fmSelfTranslate::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", FDir->filePath(QStringLiteral("config")).toLocal8Bit());
    SetUserLocaleOverride(QStringLiteral("en_US"));
    FMessageTexts.clear();
    FAnswer = mbNo;
    FMessages.emplace([this](const QString &text, int buttons, TMsgIcon, const QString &) {
        FMessageTexts << text;
        return (buttons & mbYes) ? FAnswer : DefaultButton(buttons);
    });
    TFileDialogs::SetOpenHandler([](QWidget *, const TFileDialogRequest &) { return QStringList(); });
    TConverterFirstNotice::SetShowHandler([](QDialog *) {});
    // Translations are written to the first search folder.
    QDir().mkpath(Folder("data"));
    TranslatorWithPath(Folder("data"));
}

void tst_fmSelfTranslate::cleanup()
{
    FreeTranslator();
    SetUserLocaleOverride(QString());
    TfmSelfTranslate::SetSaveAsHandler({});
    TfmSelfTranslate::SendSettings() = TfmSelfTranslate::TSendSettings();
    TFileDialogs::Reset();
    TConverterFirstNotice::SetShowHandler({});
    FMessages.reset();
    FDir.reset();
}

void tst_fmSelfTranslate::newLanguageStartsAsCopyOfItsBase()
{
    TfmSelfTranslate editor(QStringLiteral("Fenwray"), QStringLiteral("1.0"), QString());
    Select(editor.findChild<QComboBox *>(QStringLiteral("cbLanguageLocale")), QStringLiteral("nl"));
    Select(editor.findChild<QComboBox *>(QStringLiteral("cbExistingLanguageLocale")), QStringLiteral("en"));
    QCOMPARE(editor.TargetLanguage(), QStringLiteral("nl"));
    QCOMPARE(editor.BaseLanguage(), QStringLiteral("en"));

    const QStringList english = Translator().GetLanguageFile(QStringLiteral("en"));
    QTableWidget *grid = Grid(editor);
    QCOMPARE(grid->rowCount(), english.size() - english.count(QString()));
    QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("[credits]"));
    QVERIFY(!(grid->item(0, 1)->flags() & Qt::ItemIsEditable));
    for (int r = 0; r < grid->rowCount(); ++r)
        QCOMPARE(grid->item(r, 1)->text(), grid->item(r, 0)->text());
    QVERIFY(grid->item(4, 1)->flags() & Qt::ItemIsEditable); // 10003=Browse, after [credits], its two lines and [TfmMain]
    QCOMPARE(grid->item(4, 0)->text(), QStringLiteral("Browse"));
}

void tst_fmSelfTranslate::editAfterwardsReloadsOnlyOnLoad()
{
    TfmSelfTranslate editor(QStringLiteral("Fenwray"), QStringLiteral("1.0"), QString());
    editor.findChild<QRadioButton *>(QStringLiteral("rbEditExistingTranslation"))->setChecked(true);
    auto *existing = editor.findChild<QComboBox *>(QStringLiteral("cbExistingLanguageLocale"));
    Select(existing, QStringLiteral("de"));
    QCOMPARE(Grid(editor)->item(4, 0)->text(), QStringLiteral("Browse")); // English beside the language edited
    QCOMPARE(Grid(editor)->item(4, 1)->text(), QStringLiteral("Durchsuchen"));

    Grid(editor)->item(4, 1)->setText(QStringLiteral("Suchen"));
    QVERIFY(editor.IsDirty());
    Select(existing, QStringLiteral("fr"));
    QCOMPARE(Grid(editor)->item(4, 1)->text(), QStringLiteral("Suchen"));
    editor.findChild<QPushButton *>(QStringLiteral("btLoad"))->click();
    QCOMPARE(Grid(editor)->item(4, 1)->text(), QStringLiteral("Parcourir"));
    QVERIFY(!editor.IsDirty());
}

void tst_fmSelfTranslate::savedTranslationIsPickedInTheMenu()
{
    TfmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    const QString dataFolder = Translator().GetPathToWrite();

    {
        TfmSelfTranslate editor(QStringLiteral("Fenwray"), QStringLiteral("1.0"), QString(), &window);
        Select(editor.findChild<QComboBox *>(QStringLiteral("cbLanguageLocale")), QStringLiteral("nl"));
        Select(editor.findChild<QComboBox *>(QStringLiteral("cbExistingLanguageLocale")), QStringLiteral("en"));
        QTableWidget *grid = Grid(editor);
        grid->item(4, 1)->setText(QStringLiteral("Bladeren"));
        QCOMPARE(grid->item(4, 1)->text(), QStringLiteral("Bladeren"));
        editor.findChild<QPushButton *>(QStringLiteral("btSave"))->click();
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        QCOMPARE(FMessageTexts, QStringList{TfmSelfTranslate::Texts().SendQuestion});
    }
    QFile saved(dataFolder + QStringLiteral("nl.lng"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF[credits]\n"));
    QVERIFY(bytes.contains("\n10003=Bladeren\n"));

    auto *menu = window.findChild<QMenu *>(QStringLiteral("mnLanguage"));
    emit menu->aboutToShow();
    QAction *dutch = nullptr;
    for (QAction *a : menu->actions())
        if (a->data().toString() == QLatin1String("nl"))
            dutch = a;
    QVERIFY(dutch);
    QVERIFY(!window.findChild<QAction *>(QStringLiteral("Submitselectedtranslation1"))->isEnabled());
    dutch->trigger();
    QCOMPARE(window.findChild<QPushButton *>(QStringLiteral("btReadFile"))->text(), QStringLiteral("Bladeren"));
    emit menu->aboutToShow();
    QVERIFY(window.findChild<QAction *>(QStringLiteral("Submitselectedtranslation1"))->isEnabled());
}

void tst_fmSelfTranslate::failedSaveOffersTheSaveDialog()
{
    // The first search folder is a file: nothing can be written there.
    QFile blocker(FDir->filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TranslatorWithPath(blocker.fileName());
    QStringList asked;
    QStringList answers{FDir->filePath(QStringLiteral("blocker/again.lng")), FDir->filePath(QStringLiteral("mine.lng"))};
    TfmSelfTranslate::SetSaveAsHandler([&](QWidget *, const QString &title, const QString &proposed) {
        asked << title + QStringLiteral(": ") + QFileInfo(proposed).fileName();
        return answers.isEmpty() ? QString() : answers.takeFirst();
    });
    TfmSelfTranslate editor(QStringLiteral("Fenwray"), QStringLiteral("1.0"), QString());
    Select(editor.findChild<QComboBox *>(QStringLiteral("cbLanguageLocale")), QStringLiteral("nl"));
    editor.btSaveClick();
    QCOMPARE(asked, (QStringList{"Save the language file: nl.lng", "Save the language file: again.lng"}));
    QCOMPARE(FMessageTexts.size(), 3); // two failures, then the send question
    QVERIFY(FMessageTexts.at(0).startsWith(TfmSelfTranslate::Texts().SaveError));
    QVERIFY(QFileInfo::exists(FDir->filePath(QStringLiteral("mine.lng"))));
    QCOMPARE(editor.result(), int(QDialog::Accepted));

    // Cancelling the dialog saves nothing and leaves the editor open.
    TfmSelfTranslate again(QStringLiteral("Fenwray"), QStringLiteral("1.0"), QString());
    again.btSaveClick();
    QCOMPARE(again.result(), int(QDialog::Rejected));
}

void tst_fmSelfTranslate::send_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("message");
    QTest::newRow("answered") << "200" << true << "Received response:\nThanks <b>a lot</b>";
    QTest::newRow("server error") << "500" << false << "failed";
    QTest::newRow("connection refused") << "refused" << false << "failed";
    QTest::newRow("silent server") << "silent" << false << "failed";
}

void tst_fmSelfTranslate::send()
{
    QFETCH(QString, mode);
    QFETCH(bool, sent);
    QFETCH(QString, message);

    const QString file = Folder("data") + QStringLiteral("nl.lng");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("\xEF\xBB\xBF[TfmMain]\n10003=Bladeren\n") > 0);
    f.close();
    TFormServer server;
    server.Body = "Thanks <b>a lot</b>";
    server.Status = mode == QLatin1String("500") ? 500 : 200;
    server.Silent = mode == QLatin1String("silent");
    TfmSelfTranslate::SendSettings().SilenceMs = 500;
    if (mode == QLatin1String("refused")) {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        TfmSelfTranslate::SendSettings().Url = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
    } else {
        TfmSelfTranslate::SendSettings().Url = server.Url();
    }

    QCOMPARE(TfmSelfTranslate::SendLanguageFile(QStringLiteral("nl"), file, QStringLiteral("Fenwray"),
                                                QStringLiteral("1.0.0.0-Shop"), QStringLiteral("https://x.example/")),
             sent);
    QCOMPARE(FMessageTexts.size(), 1);
    if (sent)
        QCOMPARE(FMessageTexts.first(), message);
    else
        QCOMPARE(FMessageTexts.first(), TfmSelfTranslate::Texts().SendFailed + QStringLiteral("\n\n") + file);
    if (mode == QLatin1String("refused"))
        return;
    const QByteArray &r = server.Request;
    QVERIFY2(r.startsWith("POST /lib/translate.php "), r.left(60).constData());
    QVERIFY(r.contains("multipart/form-data; boundary="));
    QVERIFY(r.contains("name=\"type\"\r\n\r\nFenwray\r\n"));
    QVERIFY(r.contains("name=\"version\"\r\n\r\n1.0.0.0-Shop\r\n"));
    QVERIFY(r.contains("name=\"language\"\r\n\r\nnl\r\n"));
    QVERIFY(r.contains("name=\"file\"; filename=\"nl.lng\""));
    QVERIFY(r.contains("\xEF\xBB\xBF[TfmMain]\n10003=Bladeren\n"));
}

QTEST_MAIN(tst_fmSelfTranslate)
#include "tst_fmSelfTranslate.moc"
