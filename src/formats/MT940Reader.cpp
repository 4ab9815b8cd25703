/*
 * Turns the lines of an MT940 text into accounts and transactions. Parse feeds them one by one to
 * TMT940Read, which gathers the lines of a field until the next tag, a "-" line or an envelope
 * line closes it, and only then acts on the field as a whole. A :61: is held back as pending until
 * its :86: or some other field has been seen, because the memo and payee come from there. Since
 * closing always waits for what follows, Finish must run after the last line. Transactions are
 * delivered only when the reading and Finish both succeeded.
 */
#include "formats/MT940Reader.h"

#include "text/LineSource.h"
#include "model/ParsedAccount.h"
#include "model/ParsedTransaction.h"
#include "model/TextRules.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// ":61:", ":60F:", ":28C:": the tag of a line that starts a field, else empty.
QStringView FieldTag(QStringView line)
{
    if (line.size() < 4 || line.at(0) != u':' || !TextRules::IsAsciiDigit(line.at(1))
        || !TextRules::IsAsciiDigit(line.at(2)))
        return {};
    qsizetype end = 3;
    if (line.at(end).isLetter())
        ++end;
    if (end >= line.size() || line.at(end) != u':')
        return {};
    // The tag comes without its colons: ":60F:C110522" has its second colon at 4 and gives "60F".
    // The result is a view into line.
    return line.sliced(1, end - 1);
}

// "107," and "79,7" and "500" (a bank that leaves the comma out): decimal comma.
bool ReadAmount(QStringView text, double &value)
{
    if (text.isEmpty())
        return false;
    QString t = text.toString();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    bool ok = false;
    value = t.toDouble(&ok);
    return ok && std::isfinite(value);
}

// Needs at least six characters, as sliced does not check; the pattern in ReadStatementLine sees
// to that. An impossible day such as 110231 comes back as an invalid QDate, which the caller
// tests.
QDate ShortDate(QStringView yymmdd)
{
    // Two-digit years: 80 to 99 are the years before 2000, as in the
    // statements of the 1990s still kept in archives.
    const int yy = yymmdd.sliced(0, 2).toInt();
    return QDate(yy >= 80 ? 1900 + yy : 2000 + yy, yymmdd.sliced(2, 2).toInt(), yymmdd.sliced(4, 2).toInt());
}

struct TStatementLine
{
    QDate Value;
    // Stays null when the line gives no entry date; TakePending tells the two cases apart by that.
    QDate Entry;
    // Signed: negative is money out.
    double Amount = 0;
    QString Type;
    QString Reference;
    QString Supplementary;
};

// :61: value date YYMMDD, entry date MMDD (optional), mark C, D, RC or RD,
// the currency's third letter (optional), the amount, the type (N, S or F
// and three characters), the customer's reference and "//" the bank's.
// Banks put a space before the type ("D12,35 NRTIKREF+"), pad a short type
// with one ("100722D25,03NOV NONREF") and leave the reference out ("NMSC").
bool ReadStatementLine(const QStringList &lines, TStatementLine &out)
{
    // Groups: 1 value date, 2 entry date, 3 mark, 4 currency letter, 5 amount, 6 type, 7
    // references. "1105220523DR12,35NTRFREF1//B7" gives 110522, 0523, D, R, "12,35", NTRF and
    // "REF1//B7". The short type needs a blank or the end after it, so the letters of a reference
    // are not cut up as a type.
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{6})(\\d{4})?(RC|RD|C|D)([A-Z])?(\\d+(?:,\\d*)?) ?([NSF][A-Z0-9]{3}|[NSF][A-Z0-9]{2}(?= |$))? ?(.*)$"));
    const QString first = lines.value(0).trimmed();
    const QRegularExpressionMatch m = re.match(first);
    if (!m.hasMatch())
        return false;
    out.Value = ShortDate(m.capturedView(1));
    if (!out.Value.isValid())
        return false;
    if (m.hasCaptured(2)) {
        const QStringView mmdd = m.capturedView(2);
        const int month = mmdd.sliced(0, 2).toInt();
        // The entry date has no year, so it starts from that of the value date and moves by one
        // when the months lie more than six apart: value 101231 with entry 0102 is 2 January 2011,
        // value 110102 with entry 1231 is 31 December 2010.
        int year = out.Value.year();
        // Booked on 2 January for value 31 December, or the other way round.
        if (month - out.Value.month() > 6)
            --year;
        else if (out.Value.month() - month > 6)
            ++year;
        out.Entry = QDate(year, month, mmdd.sliced(2, 2).toInt());
        // An entry date that is given but impossible, such as 0231, fails the whole line; it is
        // not taken as left out.
        if (!out.Entry.isValid())
            return false;
    }
    if (!ReadAmount(m.capturedView(5), out.Amount))
        return false;
    const QStringView mark = m.capturedView(3);
    // RC reverses a credit and is money out; RD reverses a debit.
    if (mark == u"D" || mark == u"RC")
        out.Amount = -out.Amount;
    out.Type = m.captured(6).trimmed();
    const QString refs = m.captured(7).trimmed();
    const qsizetype slashes = refs.indexOf(QLatin1StringView("//"));
    const QString customer = (slashes >= 0 ? refs.left(slashes) : refs).trimmed();
    const QString bank = slashes >= 0 ? refs.mid(slashes + 2).trimmed() : QString();
    // The bank's reference wins over the customer's: "REF1//B7" gives B7, "REF1" gives REF1, and
    // "NONREF" alone gives an empty reference.
    out.Reference = !bank.isEmpty() ? bank : customer == QLatin1StringView("NONREF") ? QString() : customer;
    QStringList rest = lines.mid(1);
    for (QString &l : rest)
        l = l.trimmed();
    rest.removeAll(QString());
    out.Supplementary = rest.join(QLatin1Char(' '));
    return true;
}

struct TInformation
{
    QString Payee;
    QString Memo;
    QString PostingText;
};

// German banks structure :86: as a code of three digits and subfields
// "?20" to "?29" (purpose), "?32" and "?33" (name), "?60" to "?63" (more
// purpose), each a fixed-width piece of one text, so lines join without a
// blank: "?25SONSTIGE GRUENDE ENDABRECHN?26UNG NR.". Some Dutch banks use
// ">" for "?". Other :86: texts are free text, a line each.
TInformation ReadInformation(const QStringList &lines)
{
    TInformation info;
    QString joined;
    // Line stores continuation lines untrimmed, so a blank at the start or end of one survives as
    // a word gap in the joined text.
    for (const QString &l : lines)
        joined += l;
    const bool structured = joined.size() >= 4 && TextRules::IsAsciiDigit(joined.at(0))
                            && TextRules::IsAsciiDigit(joined.at(1)) && TextRules::IsAsciiDigit(joined.at(2))
                            && (joined.at(3) == u'?' || joined.at(3) == u'>');
    if (!structured) {
        QStringList parts;
        for (const QString &l : lines) {
            const QString t = l.trimmed();
            if (!t.isEmpty())
                parts << t;
        }
        info.Memo = parts.join(QLatin1Char(' '));
        return info;
    }
    const QChar mark = joined.at(3);
    QString purpose;
    QString name;
    const QStringView all(joined);
    // Starts right behind the first mark and takes one piece per turn:
    // "166?00ENTGELT?20AB?21CD?32NAME" gives posting text ENTGELT, memo ABCD and payee NAME. The
    // last piece sets at to size + 1, which ends the loop; at equal to size is the empty piece
    // after a trailing mark, skipped below.
    for (qsizetype at = 4; at <= all.size();) {
        qsizetype end = all.indexOf(mark, at);
        if (end < 0)
            end = all.size();
        const QStringView f = all.sliced(at, end - at);
        at = end + 1;
        if (f.size() < 2 || !TextRules::IsAsciiDigit(f.at(0)) || !TextRules::IsAsciiDigit(f.at(1)))
            continue;
        // Pieces are appended in the order they come, not by code, and untrimmed; only the outer
        // blanks go at the end. Codes outside the ranges below, such as 10 or 30, are passed over.
        const int code = (f.at(0).unicode() - u'0') * 10 + (f.at(1).unicode() - u'0');
        const QStringView value = f.sliced(2);
        if (code == 0)
            info.PostingText = value.trimmed().toString();
        else if ((code >= 20 && code <= 29) || (code >= 60 && code <= 63))
            purpose += value;
        else if (code == 32 || code == 33)
            name += value;
    }
    info.Payee = name.trimmed();
    info.Memo = purpose.trimmed();
    return info;
}

// The state of one reading: at most one open field (FTag, FField) and at most one statement line
// waiting for its information (FPending and its companions). Call Line for each line until it
// returns false or Stopped is true, then Finish, and use Out only if neither failed.
class TMT940Read
{
public:
    TMT940Read(const QString &fileName, const TLoadCallback &loadCallback, TAccountOwner *accounts)
        : FOut(fileName, accounts), FLoad(loadCallback)
    {
    }

    TBankStatements &Out() { return FOut; }
    const QString &Error() const { return FError; }
    bool Stopped() const { return FStopped; }

    // One line of the file; false once the reading failed.
    bool Line(QStringView raw, qint64 number)
    {
        const QStringView line = TextRules::Trim(raw);
        if (line.isEmpty())
            return true;
        if (line.startsWith(u'{')) {
            // "{1:F01KNABNL2HAXXX0000000000}{2:I940KNABNL2HXXXXN3020}{4:"
            if (!EndField())
                return false;
            const qsizetype body = line.indexOf(QLatin1StringView("{4:"));
            FInMessage = body >= 0;
            // A field may start on the same line behind "{4:", so the remainder is read as a line
            // of its own under the same number. Each such call is at least three characters
            // shorter, so the recursion ends.
            if (body >= 0 && body + 3 < line.size())
                return Line(line.sliced(body + 3), number);
            return true;
        }
        if (line.startsWith(u'-') && FieldTag(line).isEmpty()) {
            // "-" or "-}" ends a message; a bank's header lines may follow.
            if (!EndField())
                return false;
            FInMessage = false;
            return true;
        }
        const QStringView tag = FieldTag(line);
        if (!tag.isEmpty()) {
            if (!EndField())
                return false;
            FTag = tag.toString();
            FFieldLine = number;
            // Skips the tag and its two colons: for "60F" that is five characters.
            FField = {line.sliced(tag.size() + 2).toString()};
            FInMessage = true;
            return true;
        }
        // A line of an open field; text outside any (a bank's header
        // lines "ABNANL2A" and "940") is no part of the statement.
        if (!FTag.isEmpty())
            FField << raw.toString();
        return true;
    }

    bool Finish()
    {
        // EndField comes first, so that a closing :86: still reaches its statement line;
        // TakePending then adds a :61: that ended the file without one.
        if (!EndField())
            return false;
        TakePending();
        return true;
    }

private:
    bool EndField()
    {
        if (FTag.isEmpty())
            return true;
        // Emptied before the field is acted on, so a second EndField, as from a "-" line followed
        // by an envelope, finds nothing open.
        const QString tag = std::exchange(FTag, QString());
        const QStringList field = std::exchange(FField, {});
        if (tag == QLatin1StringView("61"))
            return StatementLine(field);
        if (tag == QLatin1StringView("86")) {
            // An :86: with no statement line waiting, such as the one after the closing balance
            // that speaks of the whole statement, is dropped.
            if (FPending)
                FPendingInfo = field;
            TakePending();
            return true;
        }
        // Any other field ends the wait for an :86:. The transaction must be added before Opening
        // or Closing below can open another account.
        TakePending();
        if (tag == QLatin1StringView("20"))
            FNewStatement = true;
        else if (tag == QLatin1StringView("25"))
            FAccountText = field.value(0).trimmed();
        else if (tag.startsWith(QLatin1StringView("60")))
            Opening(field.value(0).trimmed());
        else if (tag.startsWith(QLatin1StringView("62")))
            Closing(field.value(0).trimmed());
        return true;
    }

    // ":60F:C110522EUR3236,28": the statement's currency; a new account
    // when the account or the currency changed.
    void Opening(const QString &text)
    {
        // In "C110522EUR3236,28" the mark is at 0, the date at 1 to 6, the currency at 7 to 9 and
        // the amount from 10. A shorter text gives an empty currency, which EnsureAccount takes as
        // matching the current account.
        const QString currency = text.mid(7, 3);
        FCurrency = currency;
        EnsureAccount();
    }

    void Closing(const QString &text)
    {
        EnsureAccount();
        double value = 0;
        // The length test keeps sliced within the text. "D110522EUR12,50" sets -12.5; an amount
        // that cannot be read leaves the balance as it was and is no error.
        if (text.size() > 10 && ReadAmount(QStringView(text).sliced(10), value))
            FOut.Current()->SetBalance(text.startsWith(u'D') ? -value : value);
    }

    // Keeps the current account if number, bank and currency all match, else opens a new one. Only
    // the current account is compared, so statements for A, B and A again call OpenStatement three
    // times.
    void EnsureAccount()
    {
        TParsedAccount *current = FOut.Current();
        QString id = FAccountText;
        QString bank;
        // "20070000/0123456601": a German bank code and account number.
        static const QRegularExpression codeAndNumber(QStringLiteral("^(\\d{8})/(\\d+)$"));
        const QRegularExpressionMatch m = codeAndNumber.match(id);
        if (m.hasMatch()) {
            bank = m.captured(1);
            id = m.captured(2);
        }
        // Compares the split parts, because those are what was stored: "20070000/0123456601" is
        // kept as bank 20070000 and number 0123456601, with its leading zero. Other forms stay
        // whole, with an empty bank.
        if (current && current->AccountID() == id && current->BankID() == bank
            && (current->Currency() == FCurrency || FCurrency.isEmpty())) {
            FNewStatement = false;
            return;
        }
        TParsedAccount *account = FOut.OpenStatement();
        account->SetAccountID(id);
        account->SetBankID(bank);
        account->SetCurrency(FCurrency);
        FNewStatement = false;
    }

    bool StatementLine(const QStringList &field)
    {
        TakePending();
        TStatementLine line;
        if (!ReadStatementLine(field, line)) {
            // Reports the line where the field began; by now the reading has already moved on to
            // the line that closed it.
            FError = FOut.Failure(FFieldLine,
                                  QStringLiteral(":61: statement line \"%1\" cannot be read").arg(field.value(0).trimmed()));
            return false;
        }
        // A statement without an opening balance, as in MT942, has opened no account by its first
        // :61:, so that is done here from the :25: seen last.
        if (!FOut.Current() || FNewStatement)
            EnsureAccount();
        FPending = true;
        FPendingLine = line;
        // TakePending leaves the old information in place; without this a line with no :86: would
        // get the payee and memo of the one before.
        FPendingInfo.clear();
        return true;
    }

    // The statement line before, with the :86: that followed it, if any.
    void TakePending()
    {
        if (!FPending)
            return;
        FPending = false;
        const TStatementLine &l = FPendingLine;
        TParsedTransaction *t = FOut.NewTransaction();
        const TDate value = TBankStatements::DayOf(l.Value);
        // With both dates the entry date is the transaction's date and the value date its settle
        // date; with the value date alone, that is the date and no settle date is set.
        if (l.Entry.isValid()) {
            t->SetDate(TBankStatements::DayOf(l.Entry));
            t->SetSettleDate(value);
        } else {
            t->SetDate(value);
        }
        t->SetAmount(l.Amount);
        FOut.SetReference(t, l.Reference);
        if (!l.Type.isEmpty())
            t->SetTransType(FOut.Shared(l.Type));
        const TInformation info = ReadInformation(FPendingInfo);
        if (!info.Payee.isEmpty())
            t->SetPayee(info.Payee);
        // The memo is the purpose from :86:, else the lines that followed the :61: line, else the
        // bank's posting text.
        QString memo = !info.Memo.isEmpty() ? info.Memo : l.Supplementary;
        if (memo.isEmpty())
            memo = info.PostingText;
        if (!memo.isEmpty())
            t->SetMemo(memo);
        // Only noted here; Parse looks at it before taking the next line.
        if (FLoad && !FLoad(1, FOut.Count()))
            FStopped = true;
    }

    TBankStatements FOut;
    const TLoadCallback &FLoad;
    QString FError;
    QString FTag;
    QStringList FField;
    qint64 FFieldLine = 0;
    bool FInMessage = false;
    bool FNewStatement = true;
    QString FAccountText;
    QString FCurrency;
    bool FPending = false;
    TStatementLine FPendingLine;
    QStringList FPendingInfo;
    bool FStopped = false;
};

// Shared by the three entry points, which differ only in where the lines come from. The load
// callback gets 0 at the start, 1 per transaction and 2 at the end, the last even after a failure.
TBankReadResult Parse(TLineSource &&lines, const QString &fileName, const TLoadCallback &loadCallback,
                      const TImportItemCallback &viewCallback, TAccountOwner *accounts)
{
    if (loadCallback)
        loadCallback(0, 0);
    TBankReadResult result;
    {
        // Lives in a block of its own, so the reader and its state are gone before the closing
        // callback runs.
        TMT940Read read(fileName, loadCallback, accounts);
        QStringView line;
        qint64 number = 0;
        bool ok = true;
        while (ok && !read.Stopped() && lines.Next(line))
            ok = read.Line(line, ++number);
        // A stop asked for by the callback leaves ok true, so Finish and Deliver still run on what
        // was read up to then; a failure skips both.
        if (ok)
            ok = read.Finish();
        if (!ok)
            result.Error = read.Error();
        else
            result.Transactions = read.Out().Deliver(loadCallback, viewCallback);
    }
    if (loadCallback)
        loadCallback(2, 0);
    return result;
}

} // namespace

TBankReadResult TMT940Reader::ParseStrings(const QStringList &lines, const QString &fileName,
                                           const TLoadCallback &loadCallback, const TImportItemCallback &viewCallback,
                                          TAccountOwner *accounts)
{
    // The lines are views into the caller's list, which holds because the whole reading is over
    // when Parse returns.
    return Parse(TLineSource(lines), fileName, loadCallback, viewCallback, accounts);
}

TBankReadResult TMT940Reader::ParseText(const QString &text, const QString &fileName,
                                        const TLoadCallback &loadCallback, const TImportItemCallback &viewCallback,
                                          TAccountOwner *accounts)
{
    return Parse(TLineSource(text), fileName, loadCallback, viewCallback, accounts);
}

TBankReadResult TMT940Reader::ParsePieces(TTextPieces &pieces, const QString &fileName,
                                          const TLoadCallback &loadCallback, const TImportItemCallback &viewCallback,
                                          TAccountOwner *accounts)
{
    return Parse(TLineSource(pieces), fileName, loadCallback, viewCallback, accounts);
}

bool TMT940Reader::IsMT940(QStringView head)
{
    TLineSource lines(head);
    QStringView line;
    // Looks at 40 lines at most, blank ones included. Lines without a tag are passed over, but the
    // first tag decides: a text that opens with :25: is turned down even if a :20: follows.
    for (int n = 0; n < 40 && lines.Next(line); ++n) {
        const QStringView t = TextRules::Trim(line);
        if (t.startsWith(QLatin1StringView("{1:")))
            return true;
        const QStringView tag = FieldTag(t);
        if (!tag.isEmpty())
            return tag == u"20";
    }
    return false;
}
