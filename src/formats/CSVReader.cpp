/*
 * Turns the data rows of a detected layout into transactions and their accounts. ReadRow maps one
 * row to plain values, or marks it skipped or failed with a reason, and touches nothing else. Read
 * and ReadReleasing both lead to the long ReadRows, which makes the objects in one pass, collects
 * balances, currencies and references on the way, and hands the transactions to ViewCallback after
 * the pass. Cells may point into the file's text, so whatever outlives the load is copied first.
 * With strict set, one failed row makes the whole load fail.
 */
#include "formats/CSVReader.h"

#include "model/ParsedAccount.h"
#include "model/ParsedTransaction.h"
#include "recognize/DateHelper.h"
#include "text/TextPool.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <array>
#include <cmath>

namespace {

// Gives the bit of an order in the masks that PlainDateOrders and DateOrdersOf return: "m/d/y" is
// 1, "d/m/y" is 2, "y/m/d" is 4. Other text, "auto" included, gives 0, which matches no mask, so
// the order must be settled before rows are read.
int OrderBit(const QString &order)
{
    return order.startsWith(u'm') ? 1 : order.startsWith(u'd') ? 2 : order.startsWith(u'y') ? 4 : 0;
}

// An unset column (-1) and a row too short for the column both read as an empty cell, so callers
// need no check of their own.
QString Cell(const TCSVRow &row, int column)
{
    return column >= 0 && column < row.Cells.size() ? row.Cells.at(column).trimmed() : QString();
}

// Sets date only when it returns true, and why only when it returns false.
bool ReadDate(const TDateHelperState &state, const QString &cell, const QString &order, TDate &date, QString &why)
{
    // The cell is trimmed: a plain numeric date is split once, for its
    // orders and its parts.
    std::array<QStringView, 3> p;
    const bool plain = cell.size() >= 6 && cell.size() <= 40 && TCSVDetector::PlainNumericDate(cell, p);
    const int orders = plain ? TCSVDetector::PlainDateOrders(p) : TCSVDetector::DateOrdersOf(cell);
    if (cell.isEmpty()) {
        why = QStringLiteral("no date");
        return false;
    }
    // Tested before any conversion, so a cell that does not fit the file's order is refused and
    // not read in another order.
    if (!(orders & OrderBit(order))) {
        why = QStringLiteral("'%1' is no date in the order %2").arg(cell, order.toUpper());
        return false;
    }
    // A plain numeric date with a four-digit year, in an order that fits
    // it, reads one way only: worked out here as the recogniser does
    // (the day at 13:00), without its general path.
    const int bit = OrderBit(order);
    if (plain) {
        const QStringView y = bit == 4 ? p[0] : p[2];
        // A two-digit year leaves the century open, so such a date goes on to ConvertDate.
        if (y.size() == 4) {
            // The parts are runs of digits that fit the order: short numbers.
            const auto number = [](QStringView digits) {
                int v = 0;
                for (const QChar c : digits)
                    v = v * 10 + (c.unicode() - u'0');
                return v;
            };
            const int year = number(y);
            // The month is the middle part except in m/d/y. For "31/12/2023" in d/m/y the bit is
            // 2: year p[2] = 2023, month p[1] = 12, day p[0] = 31.
            const int month = number(bit == 1 ? p[0] : p[1]);
            const int day = number(bit == 1 ? p[1] : bit == 2 ? p[0] : p[2]);
            const double days = double(DateUtil::DaysFromCivil(year, month, day) - DateUtil::kCivilDayOfEpoch);
            // 780 of 1440 minutes is 13:00. Before the epoch the fraction is counted away from
            // zero, so day -2 becomes about -2.54.
            date = days < 0 ? days - 780.0 / 1440.0 : days + 780.0 / 1440.0;
            return true;
        }
    }
    double d = 0;
    // A date of 0 counts as none, because ReadRows uses 0 to mean "not set".
    if (!TDateHelper::ConvertDate(state, cell, d, order, 0) || d == 0) {
        why = QStringLiteral("'%1' is no date").arg(cell);
        return false;
    }
    date = d;
    return true;
}

// A cell's text of its own: cells may be views into the file's text,
// which goes when the load ends.
QString Own(const QString &s)
{
    // Building from pointer and length forces a real copy; copying the QString would go on sharing
    // the file's text.
    return s.isEmpty() ? QString() : QString(s.constData(), s.size());
}

// Case and outer spaces do not matter; an empty or unknown type gives 0.
quint8 AccountTypeCode(const QString &type)
{
    const QString t = type.trimmed().toUpper();
    if (t == u"CHECKING")
        return 1;
    if (t == u"SAVINGS")
        return 8;
    if (t == u"CREDIT CARD" || t == u"CREDITCARD")
        return 2;
    if (t == u"CREDITLINE")
        return 7;
    if (t == u"INVESTMENT")
        return 4;
    return 0;
}

} // namespace

QString TCSVReadResult::Summary() const
{
    // The C locale writes the numbers the same way whatever the system's settings. Parts that are
    // zero are left out, as in "120 lines: 115 transactions, 3 preamble".
    const QLocale c = QLocale::c();
    QString s = QStringLiteral("%1 lines: %2 transactions").arg(c.toString(Lines), c.toString(Transactions));
    if (Preamble)
        s += QStringLiteral(", %1 preamble").arg(c.toString(Preamble));
    if (Footer)
        s += QStringLiteral(", %1 footer").arg(c.toString(Footer));
    if (Skipped)
        s += QStringLiteral(", %1 skipped").arg(c.toString(Skipped));
    if (!Failed.isEmpty())
        s += QStringLiteral(", %1 failed").arg(c.toString(Failed.size()));
    return s;
}

// Works in a fixed order: skip rules, date, amount, then the texts and the balance. The first two
// outcomes that end a row early are a skip and a failure; a row that reaches the end keeps the
// Kind it started with.
TCSVRowValues TCSVReader::ReadRow(const TCSVLayout &l, const TCSVRow &row)
{
    TCSVRowValues v;
    // The rules come first, so a rule can leave out a row that would otherwise fail on its date or
    // amount.
    for (const TCSVLayout::TSkip &skip : l.Skips) {
        const QString cell = Cell(row, skip.Column);
        const bool hit = skip.IsPattern ? skip.Pattern.match(cell).hasMatch()
                                        : cell.compare(skip.Value, Qt::CaseInsensitive) == 0;
        if (hit) {
            v.Kind = TCSVRowValues::TKind::Skipped;
            v.Reason = QStringLiteral("skip-if %1").arg(skip.Text);
            return v;
        }
    }
    const auto fail = [&](const QString &why) {
        v.Kind = TCSVRowValues::TKind::Failed;
        v.Reason = why;
        return v;
    };
    // A row that leaves its date or money empty holds no transaction (a
    // notice, a fund conversion without an amount): left out, not failed.
    const auto skip = [&](const QString &why) {
        v.Kind = TCSVRowValues::TKind::Skipped;
        v.Reason = why;
        return v;
    };
    const QString dateCell = Cell(row, l.Date);
    if (dateCell.isEmpty())
        return skip(QStringLiteral("no date"));
    QString why;
    if (!ReadDate(l.Dates, dateCell, l.DateOrder, v.Date, why))
        return fail(why);
    // The second date is optional: when it cannot be read, UserDate stays unset and the row still
    // counts. The same text as the main date is not parsed again.
    if (const QString userCell = l.UserDate >= 0 ? Cell(row, l.UserDate) : QString(); !userCell.isEmpty()) {
        TDate user = 0;
        if (userCell == dateCell)
            v.UserDate = v.Date;
        else if (ReadDate(l.Dates, userCell, l.DateOrder, user, why))
            v.UserDate = user;
    }
    // Returns false only for a cell that has text but no readable number. An empty cell returns
    // true with empty set and value untouched, so the caller decides what a missing amount means.
    const auto amountOf = [&](int column, double &value, bool &empty) {
        const QString cell = Cell(row, column);
        empty = cell.isEmpty();
        if (empty)
            return true;
        if (!TCSVDetector::ReadAmount(cell, l.Decimal.value(column), value)) {
            why = QStringLiteral("'%1' is no amount").arg(cell);
            return false;
        }
        return true;
    };
    // A debit or credit column takes precedence; the Amount column is read only when neither is
    // set.
    if (l.Debit >= 0 || l.Credit >= 0) {
        double debit = 0, credit = 0;
        bool noDebit = true, noCredit = true;
        if ((l.Debit >= 0 && !amountOf(l.Debit, debit, noDebit)) || (l.Credit >= 0 && !amountOf(l.Credit, credit, noCredit)))
            return fail(why);
        if (noDebit && noCredit)
            return skip(QStringLiteral("no amount"));
        // With 50 in the debit cell and no credit, "unsigned" gives 0 - 50 = -50. With -50 there,
        // "negative" gives -50 + 0 = -50. "as-is" adds the two cells with the signs they have.
        if (l.DebitIs == u"as-is")
            v.Amount = debit + credit;
        else if (l.DebitIs == u"negative")
            v.Amount = debit + std::fabs(credit);
        else
            v.Amount = std::fabs(credit) - std::fabs(debit);
    } else {
        bool empty = true;
        if (!amountOf(l.Amount, v.Amount, empty))
            return fail(why);
        if (empty)
            return skip(QStringLiteral("no amount"));
        if (l.Sign >= 0) {
            // The cell is put in lower case before the lookup, so both value lists must hold
            // lower-case words.
            const QString sign = Cell(row, l.Sign).toLower();
            if (l.SignDebitValues.contains(sign))
                v.Amount = -std::fabs(v.Amount);
            else if (l.SignCreditValues.contains(sign))
                v.Amount = std::fabs(v.Amount);
            else
                return fail(QStringLiteral("'%1' says neither debit nor credit").arg(Cell(row, l.Sign)));
        }
    }
    // Comes last, so it turns the finished amount whichever columns it came from. Subtracting from
    // 0.0 keeps a zero from becoming negative zero.
    if (l.Reverse)
        v.Amount = 0.0 - v.Amount;
    v.Payee = Cell(row, l.Payee);
    // Most files have one memo column: its cell is the memo as it stands.
    for (int c : l.Memo) {
        const QString m = Cell(row, c);
        if (m.isEmpty())
            continue;
        // Empty cells add no space: "Card", "" and "Oslo" give "Card Oslo".
        if (v.Memo.isEmpty())
            v.Memo = m;
        else
            v.Memo += QLatin1Char(' ') + m;
    }
    v.CheckNumber = Cell(row, l.CheckNumber);
    v.Reference = Cell(row, l.Reference);
    v.Account = Cell(row, l.Account);
    // Upper case makes "eur" and "EUR" one currency when ReadRows counts them.
    v.Currency = Cell(row, l.Currency).toUpper();
    if (l.Balance >= 0) {
        bool empty = true;
        double b = 0;
        // An unreadable balance does not fail the row. HasBalance tells a balance of zero from
        // none.
        if (amountOf(l.Balance, b, empty) && !empty) {
            v.HasBalance = true;
            v.Balance = b;
        }
    }
    return v;
}

// A negative limit reads all data rows. The limit counts rows of the file, and skipped and failed
// ones are in the list too.
QList<TCSVRowValues> TCSVReader::ReadRows(const TCSVDetection &d, int limit)
{
    QList<TCSVRowValues> out;
    const int end = limit < 0 ? d.Layout.EndData : std::min(d.Layout.EndData, d.Layout.FirstData + limit);
    for (int i = d.Layout.FirstData; i < end; ++i)
        out.append(ReadRow(d.Layout, d.Rows[i]));
    return out;
}

TCSVReadResult TCSVReader::Read(const TCSVDetection &d, const QString &fileName, bool strict,
                                const TLoadCallback &LoadCallback, const TImportItemCallback &ViewCallback,
                                const TCSVMapping *accountSettings, TAccountOwner *owner)
{
    // No rows are released, so the detection can be read again.
    return ReadRows(d, nullptr, fileName, strict, LoadCallback, ViewCallback, accountSettings, owner);
}

TCSVReadResult TCSVReader::ReadReleasing(TCSVDetection &d, const QString &fileName, bool strict,
                                         const TLoadCallback &LoadCallback, const TImportItemCallback &ViewCallback,
                                         TAccountOwner *owner)
{
    // The detection is passed both as the source and as the rows to empty. Afterwards the cells of
    // the rows read are gone, so it cannot be read a second time.
    return ReadRows(d, &d.Rows, fileName, strict, LoadCallback, ViewCallback, nullptr, owner);
}

TCSVReadResult TCSVReader::ReadRows(const TCSVDetection &d, QList<TCSVRow> *release, const QString &fileName,
                                    bool strict, const TLoadCallback &LoadCallback,
                                    const TImportItemCallback &ViewCallback, const TCSVMapping *accountSettings,
                                    TAccountOwner *owner)
{
    TCSVReadResult result;
    const TCSVLayout &l = d.Layout;
    // This is the line number of the last row, which can differ from the number of rows.
    result.Lines = d.Rows.isEmpty() ? 0 : d.Rows.last().Line;
    result.Preamble = l.FirstData;
    // With 100 rows, FirstData 3 and EndData 98, the preamble is 3 and the footer 100 - 98 = 2.
    result.Footer = int(d.Rows.size()) - l.EndData;
    // Returns before either callback is called.
    if (!d.Ok()) {
        result.Problem = d.Problem;
        return result;
    }
    if (LoadCallback)
        LoadCallback(0, 0);
    // One pass: transactions are made as rows are read but handed over only
    // at the end, so a load that fails leaves nothing behind. The file's
    // date order is its own.
    const QString shortName = QFileInfo(fileName).fileName();
    // Only the account's type, number, bank ID and currency are taken from these settings; the
    // columns come from the layout.
    const TCSVMapping &settings = accountSettings ? *accountSettings : d.Mapping;
    // Keyed by the text of the account cell; without an account column the key is empty and the
    // whole file goes to one account.
    QHash<QString, TParsedAccount *> accounts;
    QHash<TParsedAccount *, QHash<QString, int>> currencies;
    // The ledger balance is the balance of the newest row: of rows of one
    // date, the first when the file lists the newest first, else the last.
    struct TNewest
    {
        TDate Date = 0;
        double First = 0; // balance of the first row of that date
        double Last = 0;  // and of the last
    };
    QHash<TParsedAccount *, TNewest> newest;
    TDate firstDate = 0, lastDate = 0;
    std::vector<TParsedTransaction *> made;
    made.reserve(size_t(l.EndData - l.FirstData));
    QSet<QString> references;
    // Payees and memos come back again and again: the transactions share
    // one copy of each text (the pools' own, as the cells point into the
    // file's text, which goes when the load ends).
    TTextPool payees, memos;
    bool uniqueReferences = l.Reference >= 0;
    for (int i = l.FirstData; i < l.EndData; ++i) {
        const TCSVRowValues v = ReadRow(l, d.Rows[i]);
        const int line = d.Rows[i].Line;
        // A row read is let go at once: its memory makes the transactions.
        if (release)
            (*release)[i].Cells = QStringList();
        if (v.Kind == TCSVRowValues::TKind::Failed) {
            result.Failed.append({line, v.Reason});
            continue;
        }
        if (v.Kind == TCSVRowValues::TKind::Skipped) {
            ++result.Skipped;
            continue;
        }
        if (!result.Failed.isEmpty() && strict)
            continue; // the load fails; the rest is only checked
        if (firstDate == 0)
            firstDate = v.Date;
        lastDate = v.Date;
        auto known = accounts.find(v.Account);
        // The lookup may use a view, but the stored key must own its text.
        if (known == accounts.end())
            known = accounts.insert(Own(v.Account), nullptr);
        // A reference into the hash, so the new account is stored through it; it holds until the
        // next insert, which comes in a later turn of the loop at the earliest.
        TParsedAccount *&account = known.value();
        if (!account) {
            account = new TParsedAccount(shortName, owner);
            account->SetAccountType(AccountTypeCode(settings.AccountType));
            if (!settings.AccountType.isEmpty())
                account->SetAccountRawType(settings.AccountType);
            account->SetAccountName(Own(v.Account));
            // The profile's number wins over the text of the account cell.
            account->SetAccountID(!settings.AccountNumber.isEmpty() ? settings.AccountNumber : Own(v.Account));
            account->SetBankID(settings.BankId);
            account->SetCurrency(settings.AccountCurrency.toUpper());
        }
        auto *T = new TParsedTransaction(account);
        T->SetDate(v.Date);
        if (v.UserDate != 0)
            T->SetInitiatedDate(v.UserDate);
        // The amount goes to one side and is never negative there: -12.5 becomes 12.5 out and 0
        // in. Adding 0.0 turns a negative zero into a plain one.
        if (v.Amount >= 0) {
            T->SetAmountIn(v.Amount + 0.0);
            T->SetAmountOut(0);
        } else {
            T->SetAmountOut(0.0 - v.Amount);
            T->SetAmountIn(0);
        }
        if (!v.Payee.isEmpty())
            T->SetPayee(payees.Get(v.Payee));
        if (!v.Memo.isEmpty())
            T->SetMemo(memos.Get(v.Memo));
        if (!v.CheckNumber.isEmpty())
            T->SetCheckNum(Own(v.CheckNumber));
        // The reference is the bank's ID only where no two rows share one.
        if (uniqueReferences) {
            // An empty reference ends the uniqueness just as a repeated one does, across all
            // accounts of the file.
            if (v.Reference.isEmpty() || references.contains(v.Reference)) {
                uniqueReferences = false;
                references = QSet<QString>();
            } else {
                references.insert(v.Reference);
                T->SetReference(Own(v.Reference));
            }
        }
        if (!v.Currency.isEmpty()) {
            QHash<QString, int> &seen = currencies[account];
            auto it = seen.find(v.Currency);
            if (it == seen.end())
                seen.insert(Own(v.Currency), 1);
            else
                ++it.value();
        }
        if (v.HasBalance) {
            auto it = newest.find(account);
            // A later date starts afresh; a further row of the same date changes only Last, and
            // rows of older dates are ignored.
            if (it == newest.end() || v.Date > it->Date)
                newest.insert(account, {v.Date, v.Balance, v.Balance});
            else if (v.Date == it->Date)
                it->Last = v.Balance;
        }
        made.push_back(T);
        // Reports after every 1024 transactions. When the callback returns false the reading
        // stops, but what was made so far is still handed over below.
        if (LoadCallback && (made.size() & 0x3FF) == 0 && !LoadCallback(1, int(made.size())))
            break;
    }
    if (strict && !result.Failed.isEmpty()) {
        // Transactions go before the accounts, as each was made with a pointer to its account.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            delete *it;
        for (TParsedAccount *account : std::as_const(accounts))
            delete account;
        QStringList lines;
        for (const auto &f : result.Failed.mid(0, 5))
            lines << QStringLiteral("line %1: %2").arg(f.Line).arg(f.Reason);
        // With 7 failures, five are quoted, followed by "and 2 more".
        if (result.Failed.size() > 5)
            lines << QStringLiteral("and %1 more").arg(result.Failed.size() - 5);
        result.Problem = QStringLiteral("%1 row(s) cannot be read (%2); a skip-if rule of the profile may leave them out")
                             .arg(result.Failed.size())
                             .arg(lines.join(QStringLiteral("; ")));
        if (LoadCallback)
            LoadCallback(2, 0);
        return result;
    }
    // Transactions made before the repeat already carry a reference; they are emptied, so that
    // either every transaction has one or none has.
    if (!uniqueReferences && l.Reference >= 0) {
        for (TParsedTransaction *T : made)
            T->SetReference(QString());
    }
    // Newest first, balances 100 and 80 on May 2 and then 50 on May 1 give First = 100, the right
    // one. In the opposite order 100 comes last and Last is taken. Equal dates count as oldest
    // first.
    const bool newestFirst = firstDate > lastDate;
    int count = 0;
    for (TParsedTransaction *T : made) {
        // Called without a test, so ViewCallback must be set, while LoadCallback may be empty.
        // This function deletes no transaction from here on.
        ViewCallback(T);
        ++count;
    }
    // Balance and a counted currency are set only now, so ViewCallback cannot see them on the
    // account yet.
    for (TParsedAccount *account : std::as_const(accounts)) {
        if (newest.contains(account)) {
            const TNewest &n = newest[account];
            const double balance = newestFirst ? n.First : n.Last;
            account->SetBalance(balance);
            account->SetRawBalance(QString::number(balance, 'f', 2));
        }
        // The account's currency: the one most rows name, unless the profile names it.
        if (account->Currency().isEmpty() && currencies.contains(account)) {
            const QHash<QString, int> &seen = currencies[account];
            QString best;
            for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
                // QHash has no fixed order, so a tie goes to the name that sorts first: EUR and
                // USD with 3 rows each give EUR.
                if (best.isEmpty() || it.value() > seen.value(best) || (it.value() == seen.value(best) && it.key() < best))
                    best = it.key();
            }
            account->SetCurrency(best);
        }
    }
    result.Transactions = count;
    if (LoadCallback)
        LoadCallback(2, 0);
    return result;
}
