/*
 * Checks message boxes and the opening of links without showing a window. Both can be diverted to
 * a handler for the length of a scope, so a test can supply the user's answer or record the
 * target. The rules behind them, which button is the default and which targets may be opened, are
 * also tested directly through tables.
 */
#include "support/Dialogs.h"

#include <QtTest>

class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    void defaultButton_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("expected");
        QTest::newRow("OK") << int(mbOK) << int(mbOK);
        QTest::newRow("Yes No") << int(mbYesNo) << int(mbYes);
        QTest::newRow("OK Cancel") << int(mbOKCancel) << int(mbOK);
        // Cancel wins over Retry, while OK wins over Cancel in the row above.
        QTest::newRow("Retry Cancel") << int(mbRetry | mbCancel) << int(mbCancel);
        // Without any button the answer still has to be a valid one, OK.
        QTest::newRow("none") << int(mbNone) << int(mbOK);
    }

    void defaultButton()
    {
        QFETCH(int, buttons);
        QFETCH(int, expected);
        QCOMPARE(DefaultButton(buttons), expected);
        // With no handler installed here, the box does not wait for anyone and answers with the
        // default button.
        QCOMPARE(ShowMessageBox(QStringLiteral("no handler: stderr"), buttons), expected);
    }

    void handlerAnswers()
    {
        SetMessageCaption(QStringLiteral("Fenwray"));
        QString caption;
        int answer = mbNo;
        // The lambda captures by reference, so changing answer later changes what the next
        // question gets.
        TScopedMessageBoxHandler handler([&](const QString &, int, TMsgIcon, const QString &c) {
            caption = c;
            return answer;
        });
        QVERIFY(!AskYesNo(QStringLiteral("Replace?")));
        QCOMPARE(caption, QStringLiteral("Fenwray"));
        answer = mbYes;
        QVERIFY(AskYesNo(QStringLiteral("Replace?")));
        // A caption passed with the call takes precedence over the general one.
        ShowMessageBox(QStringLiteral("x"), mbOK, TMsgIcon::Error, QStringLiteral("Own caption"));
        QCOMPARE(caption, QStringLiteral("Own caption"));
    }

    void shellOpenGoesToHandler()
    {
        QStringList opened;
        TScopedShellOpenHandler handler([&](const QString &target) { opened << target; });
        ShellOpen(QStringLiteral("https://www.brinmoor.example/fenwray/help"));
        // An empty target must not reach the handler, so the list below holds one entry only.
        ShellOpen(QString());
        QCOMPARE(opened, QStringList{QStringLiteral("https://www.brinmoor.example/fenwray/help")});
    }

    void shellOpenUrl_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QUrl>("expected");
        QTest::newRow("web address") << "https://www.brinmoor.example/a?version=1" << QUrl("https://www.brinmoor.example/a?version=1");
        QTest::newRow("mail") << "mailto:help@brinmoor.example" << QUrl("mailto:help@brinmoor.example");
        // The blank in the name needs QUrl::fromLocalFile, which takes a path and not URL syntax.
        QTest::newRow("absolute file") << "/tmp/out put.qfx" << QUrl::fromLocalFile("/tmp/out put.qfx");
        // Relative names are resolved against the current directory, so the expected value is
        // worked out at run time.
        QTest::newRow("relative file") << "out.qfx" << QUrl::fromLocalFile(QDir::current().absoluteFilePath("out.qfx"));
        QTest::newRow("file URL") << "file:///tmp/a.qfx" << QUrl::fromLocalFile("/tmp/a.qfx");
        // Refusal is reported as an empty QUrl, here and for smb.
        QTest::newRow("other scheme refused") << "javascript:alert(1)" << QUrl();
        QTest::newRow("network share scheme refused") << "smb://host/share" << QUrl();
    }

    void shellOpenUrl()
    {
        QFETCH(QString, target);
        QFETCH(QUrl, expected);
        QCOMPARE(ShellOpenUrl(target), expected);
    }
};

QTEST_GUILESS_MAIN(TestDialogs)
#include "tst_Dialogs.moc"
