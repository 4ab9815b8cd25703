/*
 * Checks a parsed transaction's setters and the values it derives from them, such as the signed
 * amount, the bare category, the notes, the unit price and the split figures. A transaction can
 * stand alone or belong to an account, and account-level fields are read through that account,
 * with empty defaults when there is none. Security details pass through a global registry: they
 * are registered first and then copied into transactions by name or by ID. As accounts and
 * securities are both kept in global state, cleanup resets the two after each test or data row.
 */
#include "model/ParsedAccount.h"
#include "model/ParsedTransaction.h"
#include "model/Security.h"

#include <QtTest>

#include <functional>

using TChange = std::function<void(TParsedTransaction &)>;
// Makes the function type known to Qt's meta-type system, so a test data column can hold it and
// QFETCH can read it back.
Q_DECLARE_METATYPE(TChange)

class tst_ParsedTransaction : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void amountSetter_data();
    void amountSetter();
    void dateSetsInitiatedDateOnce();
    void rawCategory_data();
    void rawCategory();
    void touchedMark_data();
    void touchedMark();
    void payeeAndMemoSetters();
    void derivedTexts();
    void price_data();
    void price();
    void splitGetters();
    void accountFieldsPassThrough();
    void securitiesByName();
    void securitiesById();
};

void tst_ParsedTransaction::cleanup()
{
    ClearAccountRegistry();
    // securitiesByName relies on this reset: it expects no registry at its start and IDs that
    // count from "1".
    ResetSecurityRegistry();
}

void tst_ParsedTransaction::amountSetter_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("in");
    QTest::addColumn<double>("out");

    // The out side holds a magnitude: -12.50 is stored as in 0 and out 12.50, and Amount() gives
    // back -12.50.
    QTest::newRow("negative goes out unsigned") << -12.50 << 0.0 << 12.50;
    QTest::newRow("positive goes in") << 30.25 << 30.25 << 0.0;
    QTest::newRow("zero clears both") << 0.0 << 0.0 << 0.0;
}

void tst_ParsedTransaction::amountSetter()
{
    QFETCH(double, amount);
    QFETCH(double, in);
    QFETCH(double, out);

    TParsedTransaction t;
    // Both sides start with leftovers, so the test shows that SetAmount also clears the side it
    // does not use.
    t.SetAmountIn(7);
    t.SetAmountOut(9);
    t.SetAmount(amount);
    QCOMPARE(t.AmountIn(), in);
    // QCOMPARE takes 0.0 and -0.0 as equal, so the sign of a zero needs the separate check further
    // down.
    QCOMPARE(t.AmountOut(), out);
    QCOMPARE(t.Amount(), amount);
    // A zero must not come out as "-0" when written.
    QVERIFY(!std::signbit(t.AmountOut()));
}

void tst_ParsedTransaction::dateSetsInitiatedDateOnce()
{
    TParsedTransaction t;
    t.SetDate(45000.5);
    QCOMPARE(t.InitiatedDate(), 45000.5);
    // The initiated date is filled from the first date only; a later change of date must leave it
    // at 45000.5.
    t.SetDate(45010.5);
    QCOMPARE(t.Date(), 45010.5);
    QCOMPARE(t.InitiatedDate(), 45000.5);

    TParsedTransaction ofx;
    // An initiated date given beforehand is kept when the date follows.
    ofx.SetInitiatedDate(44990.0);
    ofx.SetDate(45000.5);
    QCOMPARE(ofx.InitiatedDate(), 44990.0);
}

void tst_ParsedTransaction::rawCategory_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("justCategory");

    QTest::newRow("category and class") << "Food/Trip" << "Food";
    // There is no slash to cut at, so the brackets and the name come back unchanged.
    QTest::newRow("transfer stays whole") << "[Savings]" << "[Savings]";
    // The cut is at the first slash; the colon belongs to the category and stays.
    QTest::newRow("first slash only") << "Auto:Fuel/Trip/Two" << "Auto:Fuel";
    QTest::newRow("class only") << "/Trip" << "";
    QTest::newRow("empty") << "" << "";
}

void tst_ParsedTransaction::rawCategory()
{
    QFETCH(QString, raw);
    QFETCH(QString, justCategory);

    TParsedTransaction t;
    QVERIFY(!t.HasCategory());
    t.SetRawCategory(raw);
    QCOMPARE(t.RawCategory(), raw);
    QCOMPARE(t.RawJustCategory(), justCategory);
    // Having a category means that one was set, whatever its text: the row with an empty string
    // passes here as well.
    QVERIFY(t.HasCategory());
}

void tst_ParsedTransaction::touchedMark_data()
{
    QTest::addColumn<TChange>("change");
    QTest::addColumn<bool>("touched");

    // The explicit TChange gives the cell the column's type, since a bare lambda has a type of its
    // own. The null memo shows that the call itself counts, not a change of value.
    QTest::newRow("memo") << TChange([](TParsedTransaction &t) { t.SetMemo(QString()); }) << true;
    QTest::newRow("date") << TChange([](TParsedTransaction &t) { t.SetDate(0); }) << true;
    QTest::newRow("balance") << TChange([](TParsedTransaction &t) { t.SetBalance(1); }) << true;
    QTest::newRow("investment field") << TChange([](TParsedTransaction &t) { t.SetQuantity(3); }) << true;
    QTest::newRow("split flag") << TChange([](TParsedTransaction &t) { t.SetSplitPart(false); }) << true;
    QTest::newRow("explicit") << TChange([](TParsedTransaction &t) { t.SetTouched(); }) << true;
    // This setter is an exception: it stores the action without marking the transaction as
    // touched.
    QTest::newRow("raw investment action")
        << TChange([](TParsedTransaction &t) { t.SetRawInvestmentAction("Buy"); }) << false;
    // Split() hands out the list itself, so appending to it goes past the setters and leaves no
    // mark.
    QTest::newRow("split list") << TChange([](TParsedTransaction &t) { t.Split().append(nullptr); }) << false;
}

void tst_ParsedTransaction::touchedMark()
{
    QFETCH(TChange, change);
    QFETCH(bool, touched);

    TParsedTransaction t;
    QVERIFY(!t.isTouched());
    change(t);
    QCOMPARE(t.isTouched(), touched);
}

void tst_ParsedTransaction::payeeAndMemoSetters()
{
    TParsedTransaction t;
    t.SetPayee("ACME");
    QCOMPARE(t.MappedPayee(), QString("ACME"));
    // The mapping is kept apart from the payee, so the original text stays available.
    t.SetMappedPayee("Acme Corp");
    QCOMPARE(t.Payee(), QString("ACME"));
    QCOMPARE(t.MappedPayee(), QString("Acme Corp"));
    // A new payee is its own mapping again; a mapping to the payee's text
    // keeps whether it was null or empty.
    t.SetPayee("Other");
    QCOMPARE(t.MappedPayee(), QString("Other"));
    t.SetPayee(QString(""));
    // Null and empty strings compare equal in Qt, so a setter that skipped equal values would lose
    // the difference. That is why the checks below use isNull() and not QCOMPARE.
    t.SetMappedPayee(QString());
    QVERIFY(t.MappedPayee().isNull());
    QVERIFY(!t.Payee().isNull());

    QVERIFY(!t.HasMemo());
    // As with the category, setting a memo counts even when the text is null.
    t.SetMemo(QString());
    QVERIFY(t.HasMemo());
}

void tst_ParsedTransaction::derivedTexts()
{
    TParsedTransaction t;
    t.SetMemo("rent");
    // The memo serves as the description only as long as there is no payee.
    QCOMPARE(t.Description(), QString("rent"));
    t.SetPayee("Landlord");
    QCOMPARE(t.Description(), QString("Landlord"));

    QCOMPARE(t.Notes(), QString("rent"));
    // The trailing tab is trimmed, and a single space joins memo and reference. Without a memo, no
    // leading space is left over.
    t.SetReference2("R-2\t");
    QCOMPARE(t.Notes(), QString("rent R-2"));
    t.SetMemo(QString());
    QCOMPARE(t.Notes(), QString("R-2"));
}

void tst_ParsedTransaction::price_data()
{
    QTest::addColumn<double>("stored");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("commission");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("price");

    // (100 - 5) / 3 = 31.666..., rounded to 31.6667. The commission is taken off before dividing.
    QTest::newRow("worked out, four decimals") << 0.0 << -100.0 << 5.0 << 3.0 << 31.6667;
    QTest::newRow("signs ignored") << 0.0 << 100.0 << -5.0 << -3.0 << 31.6667;
    QTest::newRow("stored wins") << 12.5 << -100.0 << 5.0 << 3.0 << 12.5;
    // Without a quantity the price is 0, which avoids a division by zero.
    QTest::newRow("no quantity") << 0.0 << -100.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("no amount") << 0.0 << 0.0 << 0.0 << 3.0 << 0.0;
    // 3.00025 lies halfway between 3.0002 and 3.0003 and goes to the even last digit, 2.
    QTest::newRow("tie goes to even") << 0.0 << 3.00025 << 0.0 << 1.0 << 3.0002;
}

void tst_ParsedTransaction::price()
{
    QFETCH(double, stored);
    QFETCH(double, amount);
    QFETCH(double, commission);
    QFETCH(double, quantity);
    QFETCH(double, price);

    TParsedTransaction t;
    // A stored price of 0 means that none is known, and only then is one worked out from the other
    // fields.
    t.SetPrice(stored);
    t.SetAmount(amount);
    t.SetCommission(commission);
    t.SetQuantity(quantity);
    QCOMPARE(t.Price(), price);
}

void tst_ParsedTransaction::splitGetters()
{
    TParsedAccount *account = new TParsedAccount("s.qif");
    auto *parent = new TParsedTransaction(account);
    parent->SetAmount(-50);
    parent->SetSplitParent(true);
    auto *food = new TParsedTransaction(account);
    food->SetSplitPart(true);
    food->SetSplitAmount(-30);
    food->SetRawCategory("Food/Trip");
    // The part is listed twice over: the account owns it, while the parent's split list merely
    // points to it.
    parent->Split() << food;

    // A split parent reports 0 as its own split amount although its amount is -50; the figures sit
    // in its parts.
    QCOMPARE(parent->SplitAmount(), 0.0);
    QCOMPARE(food->SplitAmount(), -30.0);
    QCOMPARE(parent->GetSplitAmounts(0), -30.0);
    QCOMPARE(parent->GetSplitCategory(0), QString("Food/Trip"));
    // An index outside the list, past the end or negative, gives 0 or an empty category and no
    // failure.
    QCOMPARE(parent->GetSplitAmounts(1), 0.0);
    QCOMPARE(parent->GetSplitAmounts(-1), 0.0);
    QCOMPARE(parent->GetSplitCategory(1), QString());

    TParsedTransaction plain;
    plain.SetAmount(12);
    // A transaction that is neither parent nor part uses its whole amount.
    QCOMPARE(plain.SplitAmount(), 12.0);

    // The split list does not own its parts: they stay in the account.
    delete parent;
    QCOMPARE(account->Transactions(), QList<TParsedTransaction *>{food});
}

void tst_ParsedTransaction::accountFieldsPassThrough()
{
    // Without an account the getters must not reach for one; they return empty text and type 0.
    TParsedTransaction loose;
    QCOMPARE(loose.AccountName(), QString());
    QCOMPARE(loose.AccountID(), QString());
    QCOMPARE(loose.AccountType(), quint8(0));

    auto *account = new TParsedAccount("a.ofx");
    account->SetAccountName("Checking");
    account->SetAccountRawType("Bank");
    account->SetBankID("021000021");
    account->SetCurrency("USD");
    account->SetAccountID("123");
    account->SetSubAccountID("77");
    account->SetAccountType(1);
    auto *t = new TParsedTransaction(account);
    QCOMPARE(t->Account(), account);
    QCOMPARE(t->AccountName(), QString("Checking"));
    QCOMPARE(t->AccountRawType(), QString("Bank"));
    QCOMPARE(t->BankID(), QString("021000021"));
    QCOMPARE(t->Currency(), QString("USD"));
    // The joined form comes from the account, so account and transaction report the same ID.
    QCOMPARE(t->AccountID(), QString("123-77"));
    QCOMPARE(t->AccountType(), quint8(1));
    QCOMPARE(t->ParentAccountID(), QString());
    QCOMPARE(t->ParentAccountName(), QString());
}

void tst_ParsedTransaction::securitiesByName()
{
    TParsedTransaction t;
    // Lower case and the outer blanks are deliberate: the lookup by name has to find "Acme Fund"
    // all the same.
    t.SetSecurityName(" acme fund ");
    t.PopulateSecurityByName(); // no registry yet: nothing
    QCOMPARE(t.SecurityID(), QString());

    AddSecurityByName("Acme Fund", "ACMF", QString());
    // The same name again adds no second entry, so "Other" gets ID "2" and the registry holds two.
    AddSecurityByName("Acme Fund", QString(), QString());
    AddSecurityByName("Other", QString(), "Stock");
    QCOMPARE(SecurityRegistry()->size(), 2);
    const TSecurity *acme = FindSecurityByName("ACME FUND");
    QVERIFY(acme);
    QCOMPARE(acme->ID, QString("1"));
    QCOMPARE(acme->TypeID, QString());
    QCOMPARE(acme->Ticker, QString("ACMF")); // an empty symbol keeps the ticker
    QCOMPARE(FindSecurityByName("Other")->ID, QString("2"));

    t.PopulateSecurityByName();
    QCOMPARE(t.SecurityID(), QString("1"));
    QCOMPARE(t.Ticker(), QString("ACMF"));
    QCOMPARE(t.SecurityType(), QString());

    TParsedTransaction unnamed;
    unnamed.SetSecurityID("9");
    unnamed.SetSecurityType("CUSIP");
    // With a registry present, an empty name clears the ID and type that were set, unlike the
    // earlier call without a registry.
    unnamed.PopulateSecurityByName();
    QCOMPARE(unnamed.SecurityID(), QString());
    QCOMPARE(unnamed.SecurityType(), QString());
}

void tst_ParsedTransaction::securitiesById()
{
    // The type is put in upper case for the key, so "cusip" here and "Cusip" in a transaction both
    // lead to CUSIP:123456789.
    AddSecurityById("123456789", "cusip", "Acme Corp", "ACME");
    // An empty type is registered as INTERNAL, so the next call with that type updates this entry
    // and adds no new one.
    AddSecurityById("X1", QString(), "Internal One", QString());
    // Registering again replaces name and ticker, also with an empty ticker.
    AddSecurityById("X1", "INTERNAL", "Internal One B", QString());
    QCOMPARE(SecurityRegistry()->size(), 2);
    QCOMPARE(SecurityRegistry()->at(0).Key, QString("CUSIP:123456789"));
    QCOMPARE(SecurityRegistry()->at(1).Security->TypeID, QString("INTERNAL"));

    auto *account = new TParsedAccount("i.ofx");
    auto *t = new TParsedTransaction(account);
    t->SetSecurityID("123456789");
    t->SetSecurityType("Cusip");
    auto *unknown = new TParsedTransaction(account);
    // This ID is not registered; filling in the securities must leave the name set by hand as it
    // is.
    unknown->SetSecurityID("555");
    unknown->SetSecurityType("CUSIP");
    unknown->SetSecurityName("kept");
    account->PopulateSecurities();
    QCOMPARE(t->SecurityName(), QString("Acme Corp"));
    QCOMPARE(t->Ticker(), QString("ACME"));
    QCOMPARE(unknown->SecurityName(), QString("kept"));
    QCOMPARE(FindSecurityById("internal", "X1")->Name, QString("Internal One B"));
}

QTEST_GUILESS_MAIN(tst_ParsedTransaction)
#include "tst_ParsedTransaction.moc"
