// Each source account written with its own output settings: the stored
// form of a recipe, and the program as a user runs it on a QIF file with
// several accounts, with recipes stored by hand and given for one run.
#include "ProgramRun.h"
#include "app/AccountRecipes.h"

#include <QtTest>

using namespace ProgramRun;

namespace {

// A finance program's export of three accounts; none names its number.
const QByteArray kThreeAccounts = "!Account\nNEveryday\nTBank\n^\n"
                                  "!Type:Bank\nD01/15/2024\nT-12.50\nPGrocer\n^\n"
                                  "!Account\nNRainy Day\nTBank\n^\n"
                                  "!Type:Bank\nD01/16/2024\nT100.00\nPTransfer in\n^\n"
                                  "!Account\nNVisa\nTCCard\n^\n"
                                  "!Type:CCard\nD01/17/2024\nT-40.00\nPFuel\n^\n";

// What the tests compare of a written statement. The defaulted comparison lets QCOMPARE check
// whole lists.
struct TStatement
{
    QByteArray AccountID, Type, Currency;
    bool operator==(const TStatement &) const = default;
};

// ACCTID, ACCTTYPE (CC for a card statement) and CURDEF of each statement, in order.
QList<TStatement> Statements(const QByteArray &qfx)
{
    // Bank statements are collected first and card statements after them, wherever they stand in
    // the file; expected lists must follow that order.
    QList<TStatement> list;
    // Returns the text after the first occurrence of the tag in the block, or nothing when the tag
    // is absent.
    const auto value = [](const QByteArray &block, const QByteArray &tag) {
        const qsizetype at = block.indexOf("<" + tag + ">");
        if (at < 0)
            return QByteArray();
        // The 2 stands for the angle brackets: the value of ACCTID, six letters long, starts 8
        // bytes after the tag's beginning.
        const qsizetype start = at + tag.size() + 2;
        // The value runs up to the carriage return, so this relies on one element per line without
        // a closing tag.
        return block.mid(start, block.indexOf('\r', start) - start);
    };
    // The opening bracket is part of the search text, which keeps <STMTRS> from matching inside
    // <CCSTMTRS>.
    for (const QByteArray &wrapper : {QByteArray("<STMTRS>"), QByteArray("<CCSTMTRS>")}) {
        qsizetype at = 0;
        while ((at = qfx.indexOf(wrapper, at)) >= 0) {
            // mid(1) drops the bracket, turning <STMTRS> into </STMTRS>.
            const qsizetype end = qfx.indexOf("</" + wrapper.mid(1), at);
            const QByteArray block = qfx.mid(at, end - at);
            const QByteArray type = wrapper == "<CCSTMTRS>" ? QByteArray("CC") : value(block, "ACCTTYPE");
            list.append({value(block, "ACCTID"), type, value(block, "CURDEF")});
            // Goes on from the closing tag, which the search text does not match, so no block is
            // found twice.
            at = end;
        }
    }
    return list;
}

// A file that cannot be opened reads as empty, so the comparison that follows fails instead of the
// helper.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Apart from storedForm, the tests run the built program as a separate process and judge it by
// exit code, output and files. The two temporary folders last for the whole run; init() renews
// only the input and removes the settings.
class TestAccountRecipes : public QObject
{
    Q_OBJECT

    QTemporaryDir FConfig;
    QTemporaryDir FWork;
    QString FInput;
    QString FIni;

    // The settings folder is always FConfig, so the user's own settings play no part. A crash or
    // timeout yields exit code -1, which none of the tests expects.
    TRun Program(const QStringList &args) const
    {
        return Run(ProgramPath(), args, TerminalEnvironment(FConfig.path()));
    }

private slots:
    // Qt Test calls this before each test function and again before each data row.
    void init()
    {
        FInput = FWork.filePath(QStringLiteral("family.qif"));
        QVERIFY(WriteBytes(FInput, kThreeAccounts));
        FIni = FConfig.filePath(QStringLiteral("Brinmoor/Fenwray.ini"));
        // Recipes stored by one test would otherwise change the numbers, types and currencies the
        // next one expects. It does not matter if the file is absent.
        QFile::remove(FIni);
    }

    // The fifth field, 7 in the first row, has no column of its own and is checked through the
    // formatted text.
    void storedForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("accountID");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("bankID");
        QTest::addColumn<QString>("formatted");
        QTest::newRow("every field") << "12345678;SAVINGS;EUR;021000021;7" << "12345678" << "SAVINGS" << "EUR"
                                     << "021000021" << "12345678;SAVINGS;EUR;021000021;7";
        // Blanks count as empty and the currency is put in capitals. Empty fields in front keep
        // their semicolons, because position gives a field its meaning, while those at the end are
        // dropped.
        QTest::newRow("empty fields are the panel's") << "; ;eur" << "" << "" << "EUR" << "" << ";;EUR";
        QTest::newRow("written by hand") << " 55 ; credit card " << "55" << "CREDIT CARD" << "" << ""
                                         << "55;CREDIT CARD";
        QTest::newRow("nothing") << "" << "" << "" << "" << "" << "";
    }

    void storedForm()
    {
        QFETCH(QString, text);
        const TAccountRecipe r = TAccountRecipe::Parse(text);
        QTEST(r.AccountID, "accountID");
        QTEST(r.AccountType, "type");
        QTEST(r.Currency, "currency");
        QTEST(r.BankID, "bankID");
        QTEST(r.Format(), "formatted");
        // Reading back the formatted text must give an equal recipe, even where the text first
        // given was untidy.
        QCOMPARE(TAccountRecipe::Parse(r.Format()), r);
    }

    // Accounts that name no number are kept apart; what they are written
    // with is what --list-accounts says.
    void accountsOfOneFileKeptApart()
    {
        const QString out = FWork.filePath(QStringLiteral("out.qfx"));
        const TRun run = Program({QStringLiteral("--account-number"), QStringLiteral("4444"), FInput, out});
        QCOMPARE(run.ExitCode, 0);
        QCOMPARE(run.Stderr, QByteArray());
        // 4444 is padded to six digits for Everyday. Rainy Day, the second CHECKING account, gets
        // a 2 appended before padding: 44442, then 044442. Visa can keep 004444 because its type
        // differs.
        const QList<TStatement> expected = {{"004444", "CHECKING", "USD"}, {"044442", "CHECKING", "USD"},
                                            {"004444", "CC", "USD"}};
        QCOMPARE(Statements(ReadAll(out)), expected);

        // Passes the number in the form with an equals sign, where the run above used two
        // arguments. The list must show the same numbers as the written file, with the card type
        // spelled out.
        const TRun list = Program({QStringLiteral("--list-accounts"), QStringLiteral("--account-number=4444"), FInput});
        QCOMPARE(list.ExitCode, 0);
        QCOMPARE(QString::fromUtf8(list.Stdout),
                 QStringLiteral("Everyday\tBank\t1\t2024-01-15\t2024-01-15\t004444 CHECKING USD\n"
                                "Rainy Day\tBank\t1\t2024-01-16\t2024-01-16\t044442 CHECKING USD\n"
                                "Visa\tCCard\t1\t2024-01-17\t2024-01-17\t004444 CREDIT CARD USD\n"));
    }

    // A line written by hand in [accounts] is applied headless; --account
    // changes one run and stores nothing; lines of accounts not loaded stay.
    void storedAndOneRunRecipes()
    {
        // The key "rainy day" differs in case from the account's name and must still match. The
        // comment line and the account that is not loaded are there to show that they survive.
        const QByteArray ini = "[main]\ninstalled=45000\nDefaultAccountNumber=4444\n\n[accounts]\n"
                               "; written by hand\n"
                               "rainy day=77778888;SAVINGS;EUR\n"
                               "Old Bank 123=99;;CAD\n";
        QVERIFY(WriteBytes(FIni, ini));
        const QString out = FWork.filePath(QStringLiteral("out.qfx"));
        TRun run = Program({FInput, out});
        QCOMPARE(run.ExitCode, 0);
        // Everyday and Visa have no stored line and take their number from DefaultAccountNumber;
        // Rainy Day takes all three values from its own line.
        QList<TStatement> expected = {{"004444", "CHECKING", "USD"}, {"77778888", "SAVINGS", "EUR"},
                                      {"004444", "CC", "USD"}};
        QCOMPARE(Statements(ReadAll(out)), expected);

        // Options and stored lines combine field by field. Rainy Day gets only a new number and
        // keeps the stored SAVINGS and EUR; the empty type in Visa's option leaves it a card, and
        // 5555 is padded to 005555.
        run = Program({QStringLiteral("--account"), QStringLiteral("Visa=5555;;GBP"), QStringLiteral("--account"),
                       QStringLiteral("Rainy Day=123456"), FInput, out});
        QCOMPARE(run.ExitCode, 0);
        expected = {{"004444", "CHECKING", "USD"}, {"123456", "SAVINGS", "EUR"}, {"005555", "CC", "GBP"}};
        QCOMPARE(Statements(ReadAll(out)), expected);
        // Compared byte for byte, so even reordering or reformatting the settings would fail.
        QCOMPARE(ReadAll(FIni), ini);
    }

    // Two files whose accounts would be written as one: a warning naming
    // both, and the file is written all the same.
    void mergedAccountsWarned()
    {
        // Neither file has an !Account block, so the warning calls the accounts by their file
        // names. Unlike accounts within one file, these two both get 004444.
        const QString second = FWork.filePath(QStringLiteral("other.qif"));
        QVERIFY(WriteBytes(second, "!Type:Bank\nD02/13/2024\nT-5.00\nPBakery\n^\n"));
        const QString single = FWork.filePath(QStringLiteral("single.qif"));
        QVERIFY(WriteBytes(single, "!Type:Bank\nD02/14/2024\nT-6.00\nPButcher\n^\n"));
        const QString out = FWork.filePath(QStringLiteral("out.qfx"));
        const TRun run = Program({QStringLiteral("--account-number=4444"), second, single, out});
        QCOMPARE(run.ExitCode, 0);
        QCOMPARE(QString::fromUtf8(run.Stderr),
                 QStringLiteral("fenwray: warning: accounts 'other.qif' and 'single.qif' are both written as CHECKING "
                                "004444: the target program will merge them (give one its own number with --account "
                                "'single.qif=NUMBER')\n"));
        QVERIFY(QFileInfo::exists(out));
    }

    // A CSV account column names accounts by words: they get numbers of
    // their own as accounts without a number do.
    void accountsNamedByWords()
    {
        // No number is given or stored here, so numbering starts from the built-in 10000001; the
        // second account has a 2 appended, giving 100000012.
        const QString csv = FWork.filePath(QStringLiteral("two.csv"));
        QVERIFY(WriteBytes(csv, "Date,Description,Amount,Account\n2024-01-15,Grocer,-12.50,Checking\n"
                                "2024-01-16,Transfer,100.00,Savings\n"));
        const TRun list = Program({QStringLiteral("--list-accounts"), csv});
        QCOMPARE(list.ExitCode, 0);
        QCOMPARE(list.Stderr, QByteArray());
        // Skipping empty parts drops the piece after the final line break, so the size is the
        // number of accounts.
        const QStringList lines = QString::fromUtf8(list.Stdout).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        // The leading tab makes sure the whole last column is compared, not just the end of a
        // longer number.
        QVERIFY2(lines.at(0).endsWith(QLatin1String("\t10000001 CHECKING USD")), qPrintable(lines.at(0)));
        QVERIFY2(lines.at(1).endsWith(QLatin1String("\t100000012 CHECKING USD")), qPrintable(lines.at(1)));
    }

    // Each row breaks one rule and is otherwise well formed: the last one leaves the type empty,
    // which is allowed, so that only the currency is at fault.
    void badAccountOption_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("no source") << "=123" << "fenwray: --account: '=123' is not SOURCE=ACCTID[;TYPE[;CURRENCY]]\n";
        QTest::newRow("nothing given") << "Visa=" << "fenwray: --account: 'Visa=' gives the account nothing\n";
        QTest::newRow("type") << "Visa=1;GOLD"
                              << "fenwray: --account: 'GOLD' is not one of: CHECKING, SAVINGS, CREDIT CARD, "
                                 "CREDITLINE, INVESTMENT\n";
        QTest::newRow("currency") << "Visa=1;;XYZ"
                                  << "fenwray: --account: 'XYZ' is not a currency code of the list (USD, EUR, CAD, ...)\n";
    }

    void badAccountOption()
    {
        QFETCH(QString, value);
        QFETCH(QString, message);
        // No other test writes a file of this name, so its absence at the end shows that this run
        // wrote nothing.
        const QString out = FWork.filePath(QStringLiteral("untouched.qfx"));
        const TRun run = Program({QStringLiteral("--account"), value, FInput, out});
        // A bad option ends with 2, whereas the merge warning above still ends with 0.
        QCOMPARE(run.ExitCode, 2);
        QCOMPARE(QString::fromUtf8(run.Stderr), message);
        QVERIFY(!QFileInfo::exists(out));
    }
};

// Needs no display, but does create the application object that ProgramPath asks for its folder.
QTEST_GUILESS_MAIN(TestAccountRecipes)
#include "tst_AccountRecipes.moc"
