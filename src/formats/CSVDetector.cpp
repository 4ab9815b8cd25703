/*
 * Works out how a bank's delimited export is laid out: its separator, header, block of
 * transactions, column roles, date order, decimal marks, signs and rows to skip. DetectText finds
 * the separator and splits the text, DetectRows takes rows already split, and both hand over to
 * TDetect. Its Run goes through the stages in a fixed order, since a later stage reads the layout
 * that an earlier one filled in. What the given mapping sets goes before what is detected. The
 * result holds column positions for the reader, the same choices by name for a profile, the
 * reasons, and the first problem met.
 */
#include "formats/CSVDetector.h"

#include "recognize/AmountHelper.h"
#include "recognize/DateHelper.h"
#include "recognize/WrittenDate.h"

#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <array>

namespace {

// One bit per order, so that a text can fit several: "03/04/2024" gives kMdy | kDmy = 3. The
// orders of many dates are combined with a bitwise and.
constexpr int kMdy = 1, kDmy = 2, kYmd = 4, kAllOrders = 7;
// Column statistics come from this many rows at most; the date order and
// the decimal marks are decided over every row.
constexpr int kSampleRows = 2000;

const char *const kOrderNames[] = {"m/d/y", "d/m/y", "y/m/d"};

QString OrderName(int bit)
{
    // Takes a single bit. Whatever is neither kMdy nor kDmy comes out as "y/m/d", a combination of
    // bits too.
    return QLatin1String(bit == kMdy ? kOrderNames[0] : bit == kDmy ? kOrderNames[1] : kOrderNames[2]);
}

QString OrderShown(int bit)
{
    return OrderName(bit).toUpper();
}

// Goes by the first letter, so "DMY" and "d/m/y" mean the same. 0 for an empty text or "auto",
// which leaves the order to detection.
int OrderBit(const QString &order)
{
    const QString o = order.trimmed().toLower();
    if (o.startsWith(u'm'))
        return kMdy;
    if (o.startsWith(u'd'))
        return kDmy;
    if (o.startsWith(u'y'))
        return kYmd;
    return 0;
}

// ASCII digits alone, unlike QChar::isDigit, which takes the digits of other scripts as well;
// DigitsValue subtracts '0' and relies on this. An empty text is no number.
bool IsDigits(QStringView s)
{
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The value of a run of ASCII digits; the caller has checked that it is one.
int DigitsValue(QStringView s)
{
    // There is no check for overflow here. The callers pass four digits at most, far below the
    // limit of an int.
    int v = 0;
    for (const QChar c : s)
        v = v * 10 + (c.unicode() - u'0');
    return v;
}

// -1 stands for "no usable number". IsDay refuses it as a day or a month, so callers need no check
// of their own.
int PartNumber(QStringView s)
{
    return IsDigits(s) && s.size() <= 4 ? DigitsValue(s) : -1;
}

// The amount of a cell of ASCII digits, at most one decimal mark, thousands
// marks and a leading minus: "-1.234,56". With 15 digits at most, the
// digits are exact as a double and so is the power of ten, so their
// quotient is the nearest double to the text: what the amount recogniser
// reads. False for anything else, which takes the general path.
bool PlainAmount(QStringView t, QChar decimal, double &value)
{
    // Indexed by the count of digits after the mark, which the limit of 15 digits keeps inside the
    // table.
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // A larger number is left to the general path, which decides whether it is an amount at all.
    constexpr double kMaxAmount = 999999999999.99;
    const char16_t mark = decimal.unicode();
    const char16_t thousands = mark == u',' ? u'.' : u',';
    // The digits are gathered as one whole number and scaled once at the end: "-1.234,56" with a
    // decimal comma gives 123456 with two digits past the mark, then 123456 / 100 = 1234.56, then
    // the minus.
    qint64 digits = 0;
    int count = 0, before = 0, after = -1; // after: digits past the mark, -1 before it
    bool negative = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t.at(i).unicode();
        if (c >= u'0' && c <= u'9') {
            if (++count > 15)
                return false;
            digits = digits * 10 + (c - u'0');
            if (after < 0)
                ++before;
            else
                ++after;
        } else if (c == thousands) {
            // A thousands mark is dropped wherever it stands, without a look at the size of the
            // groups; the general path in ReadAmount drops it the same way.
            continue;
        } else if (c == mark && after < 0) {
            // From here on digits count as decimals. A second decimal mark finds after at 0 or
            // more and ends in the refusal below.
            after = 0;
        } else if (c == u'-' && i == 0) {
            negative = true;
        } else {
            return false;
        }
    }
    // ".50" and "12." go to the general path. A number without a mark has after at -1 and passes.
    if (before == 0 || after == 0)
        return false;
    double number = after > 0 ? double(digits) / kPowers[after] : double(digits);
    if (number > kMaxAmount)
        return false;
    // "-0,00" becomes plain 0.0 and not a negative zero. The output is written on success alone,
    // so a refusal leaves the caller's value as it was.
    value = number == 0 ? 0.0 : negative ? -number : number;
    return true;
}

bool IsLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Whether the day exists, which is what tells the date orders apart: 15 cannot be a month, so
// "15/01/2024" has one reading. A part given as -1 fails the first test.
bool IsDay(int day, int month, int year)
{
    // February has 29 here. The year matters for that one day and is checked below, with a
    // two-digit year taken as 20xx: 29 February 24 is tested against 2024 and passes.
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1)
        return false;
    if (month == 2 && day == 29 && year >= 0)
        return IsLeap(year < 100 ? 2000 + year : year);
    return day <= days[month - 1];
}

// A month part: a number 1-12 or an English month name (the split text
// has foreign names made English).
int MonthPart(QStringView s)
{
    // The number is not held to 1-12 here; IsDay does that with the result.
    if (IsDigits(s))
        return PartNumber(s);
    return TDateHelper::LocateMonth(s.toString());
}

// With fourDigits set, two digits are no year. The year-first order asks for this, as a leading
// "24" may just as well be a day. The year is written on success alone.
bool YearPart(QStringView s, bool fourDigits, int &year)
{
    if (!IsDigits(s) || (fourDigits ? s.size() != 4 : (s.size() != 2 && s.size() != 4)))
        return false;
    year = DigitsValue(s);
    return true;
}

QString Trimmed(const QString &s)
{
    return s.trimmed();
}

QString Lower(const QString &s)
{
    return s.trimmed().toLower();
}

// What the cells of one column look like, counted over the sampled rows. Blank cells are left out
// of every count, so NonEmpty is the base for shares such as "half the cells are amounts". A cell
// counted as a date is not counted as an amount.
struct TColumnStats
{
    int NonEmpty = 0;
    int Dates = 0;
    int Amounts = 0;
    // Amounts below zero. They are read before the column's decimal mark is known, so the sign is
    // used here and not the size.
    int Negative = 0;
    int LongIntegers = 0; // account numbers and IDs: 6 or more digits and nothing else
    int CurrencyCodes = 0;
    // Cells equal to one of the mapping's words for debit or credit, in any case.
    int SignValues = 0;
    int TextCells = 0;    // holds letters
    // The total of the trimmed lengths; divided by NonEmpty it is the average that LongestText
    // compares.
    qint64 Length = 0;
    // Stops growing at 1000 texts. Its one use is to tell a column that varies from one that
    // repeats a single text.
    QSet<QString> Distinct;
};

// The shape alone is tested, and "ABC" passes as well. The currency role therefore wants every
// filled cell of the column to look like this.
bool IsCurrencyCode(const QString &s)
{
    return s.size() == 3 && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'A' && c <= u'Z'; });
}

bool HasLetter(const QString &s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.isLetter(); });
}

bool HasDigit(QStringView s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.isDigit(); });
}

// Header keywords of each role, lower case. A cell matches by containing
// one; the earlier a keyword, the better the match.
struct TRoleWords
{
    // The order matters: each step down the list costs two points in WordScore.
    QStringList Words;
    QStringList Not; // a header holding one of these is no match
};

// How well a header names a role; 0 is no match. The word at position i scores 1000 - 2i when the
// header contains it and one more when the header is that word. The step of two keeps an earlier
// word ahead: containing the first word gives 1000, being the second gives 999.
int WordScore(const QString &header, const TRoleWords &role)
{
    const QString h = Lower(header);
    if (h.isEmpty())
        return 0;
    // A header that is one of the words is a match whatever it holds
    // ("Tegenrekeninghouder", though "rekening" names accounts).
    for (qsizetype i = 0; i < role.Words.size(); ++i) {
        if (h == role.Words.at(i))
            return 1000 - int(i) * 2 + 1;
    }
    // This comes after the exact matches and before the partial ones. "Value date" contains "date"
    // but is refused as a booking date because of "value", while "Datum/Tijd", listed as a whole,
    // has already matched despite "tijd".
    for (const QString &n : role.Not) {
        if (h.contains(n))
            return 0;
    }
    for (qsizetype i = 0; i < role.Words.size(); ++i) {
        const QString &w = role.Words.at(i);
        if (h == w)
            return 1000 - int(i) * 2 + 1;
        if (h.contains(w))
            return 1000 - int(i) * 2;
    }
    return 0;
}

// The general words "date" and "datum" stand behind the exact terms, so a file with both "Booking
// date" and "Date" gives the first to this role. Value and start dates are excluded and left for
// kUserDate.
const TRoleWords kPostedDate = {{"booking date", "buchungstag", "buchungsdatum", "boekdatum", "posted date", "posting date",
                                 "posted", "completed date", "completed", "booked", "buchung", "date", "datum", "fecha",
                                 "data", "date de valeur", "datum/tijd"},
                                {"value", "valuta", "wertstellung", "started", "transaction date", "transactiedatum",
                                 "zeit", "time", "tijd", "created", "erstellt"}};
// Ends in the general words too. The booking date column is claimed by then, so they can catch a
// second, loosely named date column.
const TRoleWords kUserDate = {{"transaction date", "transactiedatum", "value date", "valutadatum", "valuta",
                               "wertstellung", "date de valeur", "started", "datum", "date"},
                              {"zeit", "time", "tijd"}};
// Debit and credit exclude each other's words, so that a header "Debit/Credit" names neither side
// of a pair. "card" keeps out headers such as "Debit card".
const TRoleWords kDebit = {{"debit amount", "withdrawal", "withdrawals", "paid out", "money out", "debit", "débit",
                            "debet", "soll", "uitgaven", "ausgang", "uscite", "addebiti", "out"},
                           {"credit", "haben", "card"}};
const TRoleWords kCredit = {{"credit amount", "deposit", "deposits", "paid in", "money in", "credit", "crédit", "haben",
                             "inkomsten", "eingang", "entrate", "accrediti"},
                            {"debit", "debet", "soll", "card"}};
// The words for dates are excluded because "value" is a keyword here: "Value date" must not be
// read as an amount. "Fee amount" and "Original amount" also score 0.
const TRoleWords kAmount = {{"amount", "betrag", "bedrag", "montant", "importe", "mutatie", "amt", "umsatz", "value"},
                            {"original", "compensation", "transfer", "fee", "exchange", "zeit", "text", "datum", "date"}};
const TRoleWords kBalance = {{"running balance", "runningbalance", "balance", "saldo", "kontostand", "solde", "stand"},
                             {"before", "vorher"}};
// Descriptions stand behind the words for a party, so they become the payee when no column names
// one. The excluded words keep out account columns such as "Account name".
const TRoleWords kPayee = {{"payee", "merchant name", "merchant", "partner name", "beneficiary", "counterparty",
                            "empfänger", "auftraggeber/empfänger", "tegenrekeninghouder", "naam", "name",
                            "description", "transaction description", "omschrijving", "beschreibung", "desc", "concepto",
                            "libellé", "text"},
                           {"iban", "bic", "account", "konto", "rekening", "blz", "original", "ultimate", "file",
                            "umsatztext"}};
// For the memo any score above 0 will do and several columns may be taken, so the order of these
// words has no effect.
const TRoleWords kMemo = {{"memo", "notes", "note", "verwendungszweck", "mededelingen", "reason", "purpose", "vwz",
                           "buchungstext", "umsatztext", "description 1", "description 2", "description 3",
                           "additional description", "omschrijving", "description", "type"},
                          {"iban", "bic", "account", "konto", "code"}};
const TRoleWords kCheck = {{"checknumber", "check number", "check no", "cheque", "check", "chq"}, {}};
// "end" keeps "End-to-end reference" out: it comes from the payer and is not the bank's number for
// the row.
const TRoleWords kReference = {{"transaction id", "transaction number", "n° de transaction", "transaktionsnummer",
                                "referentie", "référence", "reference", "fitid", "referenz"},
                               {"payment", "zahlung", "sepa", "mandat", "end"}};
const TRoleWords kStatus = {{"status", "state", "stato", "statut", "estado"}, {}};
// The excluded words keep out the other party's account: "Tegenrekening" contains "rekening" but
// also "tegen".
const TRoleWords kAccount = {{"account name", "account number", "account", "kontonummer", "konto", "rekeningnummer",
                              "rekening", "produit"},
                             {"tegen", "partner", "iban", "empf", "auftraggeber", "receiver", "ultimate"}};
const TRoleWords kCurrency = {{"currency", "währung", "waehrung", "valutacode", "monn.", "devise", "ccy", "fx"},
                              {"original", "transfer", "exchange"}};
// Not scored by WordScore. IsIdentifier looks for a header that is one of these words, ends in one
// or starts with one and a space.
const TRoleWords kIdentifier = {{"#", "id", "nummer", "number", "nr", "iban", "bic", "code", "isin", "sort code", "card"},
                                {}};

// Compared with the whole cell in lower case, so an entry must be written in lower case and a
// longer text that contains one is not a match.
const QStringList &PendingWords()
{
    static const QStringList words = {"pending",  "autorizzato", "vorgemerkt", "in behandeling",
                                      "en attente", "pendiente",  "authorized", "authorised"};
    return words;
}

// One detection over one file's rows. FGiven stays as it was asked for, while FOut.Mapping starts
// as a copy of it and is overwritten with what was decided. Columns are held by position from 0,
// and a negative position means the file has no such column.
class TDetect
{
public:
    // The separator is null when the rows came already split; DecideDecimals then falls back to a
    // decimal point.
    TDetect(QList<TCSVRow> rows, const TCSVMapping &given, QChar separator, const TDateHelperState &dates)
        : FGiven(given)
    {
        FOut.Layout.Dates = dates;
        FOut.Rows = std::move(rows);
        FOut.Mapping = given;
        FOut.Layout.Separator = separator;
    }

    // The order is binding: columns need the block and its counts, the decimal marks need the
    // amount columns, and the test for all-positive amounts needs the decimal marks. Without a
    // block or its columns nothing later can run. After that the stages run on even past a
    // problem, because Fail keeps the first one. The result is moved out, so an object is good for
    // one run.
    TCSVDetection Run()
    {
        if (!FindBlock() || !ResolveColumns())
            return std::move(FOut);
        DecideDateOrder();
        DecideDecimals();
        DecideSignsAndSkips();
        CheckRequired();
        return std::move(FOut);
    }

private:
    const TCSVMapping FGiven;
    TCSVDetection FOut;
    // One entry per column, filled by GatherStats at the end of FindBlock. The column tests below
    // index it and must not run before.
    QList<TColumnStats> FStats;
    // The number of columns taken into account, which is the size of FStats and of the layout's
    // column names.
    int FFields = 0;

    TCSVLayout &L() { return FOut.Layout; }
    const TCSVLayout &L() const { return FOut.Layout; }
    const QList<TCSVRow> &Rows() const { return FOut.Rows; }

    // Section and key say which profile entry the text explains; ToProfile puts it there as a
    // comment.
    void Reason(const QString &section, const QString &key, const QString &text)
    {
        FOut.Reasons.append({section, key, text});
    }

    // The first problem stays, because later ones tend to follow from it. Ambiguous belongs to the
    // problem it came with and is not changed by a later call.
    void Fail(const QString &problem, bool ambiguous = false)
    {
        if (FOut.Problem.isEmpty()) {
            FOut.Problem = problem;
            FOut.Ambiguous = ambiguous;
        }
    }

    // An empty value and "auto" both ask for detection. "none" is a decision: the role stays empty
    // and is not searched for.
    static bool IsAuto(const QString &v) { return v.trimmed().isEmpty() || v.trimmed().compare(u"auto", Qt::CaseInsensitive) == 0; }
    static bool IsNone(const QString &v) { return v.trimmed().compare(u"none", Qt::CaseInsensitive) == 0; }

    static bool CellIsDate(const QString &cell) { return TCSVDetector::DateOrdersOf(cell) != 0; }

    // Read without a decimal mark, since the column's mark is decided much later. The cheap tests
    // for length and digits spare the recogniser the long texts.
    static bool CellIsAmount(const QString &cell)
    {
        if (cell.isEmpty() || cell.size() > 40 || !HasDigit(cell))
            return false;
        double v = 0;
        return TCSVDetector::ReadAmount(cell, QChar(), v);
    }

    // A row of the data block: a date and an amount that is no date.
    static bool IsDataRow(const TCSVRow &row)
    {
        bool date = false, amount = false;
        for (const QString &c : row.Cells) {
            const QString t = Trimmed(c);
            // One cell cannot serve as both: a date that could also be read as a number, such as
            // "20240115", counts as the date, and a second date in the row does not pass for the
            // amount.
            if (!date && CellIsDate(t))
                date = true;
            else if (!amount && CellIsAmount(t) && !CellIsDate(t))
                amount = true;
            if (date && amount)
                return true;
        }
        return false;
    }

    // Tells a transaction with an unreadable amount from a footer: the first has a date, and
    // FindBlock keeps it.
    static bool HasDateCell(const TCSVRow &row)
    {
        return std::any_of(row.Cells.begin(), row.Cells.end(), [](const QString &c) { return CellIsDate(Trimmed(c)); });
    }

    // n is overwritten even when the text is no number, so callers must go by the result and not
    // by n.
    static bool ParseCount(const QString &value, int &n)
    {
        bool ok = false;
        n = value.trimmed().toInt(&ok);
        return ok && n >= 0;
    }

    // Finds the header and the rows from first up to but not including end, then names the columns
    // and gathers their counts. The options count lines of the file while the search uses row
    // positions. The two differ where blank lines left no row, so each option is compared with a
    // row's Line and not with its index.
    bool FindBlock()
    {
        const auto &rows = Rows();
        if (rows.isEmpty()) {
            Fail(QStringLiteral("the file holds no rows"));
            return false;
        }
        // -1 means the option was not given, which switches on the matching search below.
        int skipStart = -1, skipEnd = -1, headerLine = -1;
        bool noHeader = IsNone(FGiven.HeaderLine);
        if (!IsAuto(FGiven.SkipStart) && !ParseCount(FGiven.SkipStart, skipStart))
            return Fail(QStringLiteral("skip-start '%1' is no count").arg(FGiven.SkipStart)), false;
        if (!IsAuto(FGiven.SkipEnd) && !ParseCount(FGiven.SkipEnd, skipEnd))
            return Fail(QStringLiteral("skip-end '%1' is no count").arg(FGiven.SkipEnd)), false;
        if (!noHeader && !IsAuto(FGiven.HeaderLine) && (!ParseCount(FGiven.HeaderLine, headerLine) || headerLine < 1))
            return Fail(QStringLiteral("header-line '%1' is no line number").arg(FGiven.HeaderLine)), false;

        int first = 0;
        int end = int(rows.size());
        if (headerLine > 0) {
            // Looks for the first row at or after the asked line. If that row lies further down,
            // the line itself has no row, and the test below reports it.
            int h = -1;
            for (int i = 0; i < rows.size() && h < 0; ++i) {
                if (rows[i].Line >= headerLine)
                    h = i;
            }
            if (h < 0 || rows[h].Line != headerLine)
                return Fail(QStringLiteral("header-line %1 is blank or past the end of the file").arg(headerLine)), false;
            L().Header = h;
            first = h + 1;
        } else if (skipStart >= 0) {
            while (first < end && rows[first].Line <= skipStart)
                ++first;
            // What follows the skipped lines is a header unless it already reads as a transaction.
            if (!noHeader && IsAuto(FGiven.HeaderLine) && first < end && !IsDataRow(rows[first])) {
                L().Header = first;
                ++first;
            } else if (!noHeader && !IsAuto(FGiven.HeaderLine)) {
                L().Header = first++;
            }
        }
        if (skipEnd >= 0) {
            // The last skip-end lines of the file, counted as lines.
            const int lastLine = rows.last().Line;
            while (end > first && rows[end - 1].Line > lastLine - skipEnd)
                --end;
        }
        const bool asIs = FGiven.ParseAsIs;
        // The search for the first transaction runs when neither the header nor the start was
        // given. Rows to be parsed as they are skip it.
        if (!asIs && headerLine < 0 && skipStart < 0) {
            int d = first;
            while (d < end && !IsDataRow(rows[d]))
                ++d;
            if (d == end) {
                Fail(QStringLiteral("no row holds both a date and an amount"));
                return false;
            }
            // The header is the row just before the data, when it names
            // columns rather than holding values.
            if (!noHeader && d > first && !IsDataRow(rows[d - 1]) && rows[d - 1].Cells.size() >= 2
                && rows[d - 1].Cells.size() * 2 >= rows[d].Cells.size()) {
                // The test on the number of cells keeps a title above the data from passing as a
                // header: for a transaction of 8 cells the row before it needs at least 4.
                L().Header = d - 1;
            }
            first = d;
        }
        // The footer: rows after the last transaction that hold no date
        // ("Total;;987,50"). A dated row whose amount cannot be read is
        // a transaction that fails, not a footer.
        if (!asIs && skipEnd < 0) {
            // Goes up from the end and stops at the first row with a date, so rows without one in
            // the middle of the data stay.
            while (end > first && !IsDataRow(rows[end - 1]) && !HasDateCell(rows[end - 1]))
                --end;
        }
        // Rows parsed as they are get a header by this one test: the first row does not read as a
        // transaction.
        if (asIs && first < end && L().Header < 0 && !noHeader && IsAuto(FGiven.HeaderLine) && !IsDataRow(rows[first]))
            L().Header = first++;
        L().FirstData = first;
        L().EndData = end;
        // Everything from here on relies on at least one data row.
        if (first >= end) {
            Fail(QStringLiteral("the file has no data rows"));
            return false;
        }
        // Columns: as many as the data rows have most often, or the header.
        QHash<int, int> counts;
        // Short and overlong rows are outvoted, so one broken line does not set the width.
        for (int i = first; i < end && i < first + kSampleRows; ++i)
            ++counts[int(rows[i].Cells.size())];
        int best = 0;
        // A tie goes to the larger width. The hash has no fixed order, so without that rule the
        // result could change from run to run.
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.value() > counts.value(best) || (it.value() == counts.value(best) && it.key() > best))
                best = it.key();
        }
        // A header wider than the rows keeps its extra names; the counts of those columns stay at
        // zero.
        FFields = std::max<int>(best, L().Header >= 0 ? int(rows[L().Header].Cells.size()) : 0);
        for (int c = 0; c < FFields; ++c) {
            QString name;
            if (L().Header >= 0 && c < rows[L().Header].Cells.size())
                name = Trimmed(rows[L().Header].Cells[c]);
            // Names outlive the rows (in a profile): their own copy.
            L().Columns << QString(name.constData(), name.size());
        }
        // The first row that is kept, the header or else the first transaction. The skipped lines
        // are counted up to it.
        const int preamble = L().Header >= 0 ? L().Header : first;
        if (L().Header >= 0) {
            // From here on the findings go back into the mapping as line numbers, so a profile
            // made from it states the block outright.
            FOut.Mapping.HeaderLine = QString::number(rows[L().Header].Line);
            Reason(QStringLiteral("file"), QStringLiteral("header-line"),
                   QStringLiteral("line %1 names the columns").arg(rows[L().Header].Line));
        } else {
            FOut.Mapping.HeaderLine = QStringLiteral("none");
            Reason(QStringLiteral("file"), QStringLiteral("header-line"),
                   QStringLiteral("the line before the first transaction holds values, not names"));
        }
        const int skipLines = preamble > 0 ? rows[preamble].Line - 1 : (rows[0].Line - 1);
        FOut.Mapping.SkipStart = QString::number(std::max(0, skipLines));
        Reason(QStringLiteral("file"), QStringLiteral("skip-start"),
               QStringLiteral("%1 line(s) before %2").arg(skipLines).arg(L().Header >= 0 ? QStringLiteral("the header") : QStringLiteral("the first transaction")));
        const int footerLines = end < rows.size() ? rows.last().Line - rows[end - 1].Line : 0;
        FOut.Mapping.SkipEnd = QString::number(footerLines);
        Reason(QStringLiteral("file"), QStringLiteral("skip-end"),
               footerLines ? QStringLiteral("%1 line(s) after the last transaction").arg(footerLines)
                           : QStringLiteral("the last line is a transaction"));
        // Must come last: it reads FFields, FirstData and EndData, which are set just above.
        GatherStats();
        return true;
    }

    // One pass over at most kSampleRows rows. The column tests that follow read these counts and
    // not the cells, which keeps them cheap on a big file.
    void GatherStats()
    {
        FStats = QList<TColumnStats>(FFields);
        const auto &rows = Rows();
        const QStringList debit = Lowered(FGiven.SignDebitValues);
        const QStringList credit = Lowered(FGiven.SignCreditValues);
        for (int i = L().FirstData; i < L().EndData && i < L().FirstData + kSampleRows; ++i) {
            const QStringList &cells = rows[i].Cells;
            // Cells that a short row lacks are not counted, and cells beyond FFields are ignored.
            for (int c = 0; c < FFields && c < cells.size(); ++c) {
                const QString t = Trimmed(cells[c]);
                if (t.isEmpty())
                    continue;
                TColumnStats &s = FStats[c];
                ++s.NonEmpty;
                s.Length += t.size();
                if (s.Distinct.size() < 1000)
                    s.Distinct.insert(t);
                if (HasLetter(t))
                    ++s.TextCells;
                if (IsCurrencyCode(t))
                    ++s.CurrencyCodes;
                if (const QString lower = t.toLower(); debit.contains(lower) || credit.contains(lower))
                    ++s.SignValues;
                // Independent of the date test below: "20240115" counts both as a long integer and
                // as a date.
                if (IsDigits(t) && t.size() >= 6)
                    ++s.LongIntegers;
                // The date test goes first because a run of eight digits can be either. As a date
                // it also keeps its column from being a number column.
                if (CellIsDate(t)) {
                    ++s.Dates;
                } else if (CellIsAmount(t)) {
                    ++s.Amounts;
                    double v = 0;
                    TCSVDetector::ReadAmount(t, QChar(), v);
                    if (v < 0)
                        ++s.Negative;
                }
            }
        }
    }

    static QStringList Lowered(const QStringList &list)
    {
        QStringList out;
        for (const QString &s : list)
            out << Lower(s);
        return out;
    }

    // Eight filled cells in ten must be dates, so a few broken cells do not disqualify the column:
    // 8 of 10 pass, 7 of 10 do not.
    bool IsDateColumn(int c) const
    {
        const TColumnStats &s = FStats[c];
        return s.NonEmpty > 0 && s.Dates * 10 >= s.NonEmpty * 8;
    }

    // Half the filled cells must be amounts. A single date rules the column out, since its other
    // cells may be dates that only look like numbers.
    bool IsNumberColumn(int c) const
    {
        const TColumnStats &s = FStats[c];
        return s.Amounts > 0 && s.Amounts * 2 >= s.NonEmpty && s.Dates == 0;
    }

    // An amount column, or one that is always empty, which a debit or
    // credit column of a file with only the other kind is.
    bool IsNumberOrEmptyColumn(int c) const { return FStats[c].NonEmpty == 0 || IsNumberColumn(c); }

    // Keeps account numbers and IDs from being taken for money. More than half the filled cells
    // being long runs of digits is enough; otherwise the header decides, as "Konto-Nr" does by
    // ending in "nr".
    bool IsIdentifier(int c) const
    {
        const TColumnStats &s = FStats[c];
        if (s.LongIntegers * 2 > s.NonEmpty)
            return true;
        const QString h = Lower(L().Columns[c]);
        if (h.isEmpty())
            return false;
        for (const QString &w : kIdentifier.Words) {
            if (h == w || h.endsWith(w) || h.startsWith(w + QLatin1Char(' ')))
                return true;
        }
        return false;
    }

    // Columns that already have a role. The searches pass over them, so the order in which the
    // roles are resolved says who gets a column that fits two. Columns named by the profile are
    // added without this test.
    QSet<int> FTaken;

    // The best column for a role by its header; -1 when none names it.
    int ByHeader(const TRoleWords &role, const std::function<bool(int)> &fits) const
    {
        int best = -1, bestScore = 0;
        for (int c = 0; c < FFields; ++c) {
            if (FTaken.contains(c) || !fits(c))
                continue;
            // A later column must score strictly higher, so the leftmost wins a tie. A column that
            // scores 0 is not taken at all.
            const int score = WordScore(L().Columns[c], role);
            if (score > bestScore) {
                best = c;
                bestScore = score;
            }
        }
        return best;
    }

    // Column given by the profile: its position, -1 for none; false when
    // the file lacks it.
    bool Given(const QString &value, const QString &key, int &column)
    {
        // "none" is a valid answer and no failure: the role is settled as empty.
        if (IsNone(value)) {
            column = -1;
            return true;
        }
        column = TCSVDetector::ColumnIndex(value, L().Columns);
        if (column < 0 || column >= std::max<int>(FFields, 1) + 64) {
            // The message lists the columns so that the profile can be corrected from it; unnamed
            // ones appear as "#3", a form ColumnIndex accepts.
            QStringList shown;
            for (int c = 0; c < L().Columns.size(); ++c)
                shown << (L().Columns[c].isEmpty() ? QStringLiteral("#%1").arg(c + 1) : L().Columns[c]);
            Fail(QStringLiteral("the profile's %1 column '%2' is not in the file (its columns: %3)")
                     .arg(key, value, shown.join(QStringLiteral(", "))));
            column = -1;
            return false;
        }
        FTaken.insert(column);
        return true;
    }

    // The name under which ColumnIndex finds the same column again. With two columns called
    // "Date", the first and the fourth, the names are "#1" and "#4", because the text alone would
    // lead to the first one both times.
    QString NameOf(int c) const
    {
        if (c < 0)
            return QStringLiteral("none");
        const QString &h = L().Columns.value(c);
        // A header text names a column only when no other column has it.
        if (!h.isEmpty()) {
            int same = 0;
            for (const QString &o : L().Columns)
                same += o.compare(h, Qt::CaseInsensitive) == 0;
            if (same == 1)
                return h;
        }
        return QStringLiteral("#%1").arg(c + 1);
    }

    // Settles one role. A value from the profile goes to Given, and detection is not tried even
    // when that column is missing, so a wrong profile shows up as a problem and not as a guess. A
    // detected column is claimed at once, before the next role searches.
    void Role(const QString &value, const QString &key, int &column, const std::function<int()> &detect,
              const QString &why)
    {
        if (!IsAuto(value)) {
            Given(value, key, column);
            return;
        }
        column = detect();
        if (column >= 0) {
            FTaken.insert(column);
            Reason(QStringLiteral("columns"), key, why.arg(NameOf(column)));
        }
    }

    // Gives the roles their columns, in order of precedence. Without a header the searches by name
    // are skipped and just the roles with a test on the cells can be filled. The stage stops as
    // soon as a named column is missing.
    bool ResolveColumns()
    {
        auto &l = L();
        const bool header = l.Header >= 0;
        // Date columns first: their cells are no amounts.
        Role(FGiven.Date, QStringLiteral("date"), l.Date, [&] {
            // If no header names a booking date, the first free column of dates is taken, in files
            // with a header as well.
            int c = header ? ByHeader(kPostedDate, [&](int i) { return IsDateColumn(i); }) : -1;
            for (int i = 0; c < 0 && i < FFields; ++i) {
                if (!FTaken.contains(i) && IsDateColumn(i))
                    c = i;
            }
            return c;
        }, header ? QStringLiteral("'%1': the booking date column") : QStringLiteral("%1: the first column of dates"));
        Role(FGiven.UserDate, QStringLiteral("user-date"), l.UserDate, [&] {
            // With a header a second date must be named as one. The fallback to the next column of
            // dates is for files without a header.
            int c = header ? ByHeader(kUserDate, [&](int i) { return IsDateColumn(i); }) : -1;
            for (int i = 0; c < 0 && !header && i < FFields; ++i) {
                if (!FTaken.contains(i) && IsDateColumn(i))
                    c = i;
            }
            return c;
        }, QStringLiteral("%1: a second column of dates"));
        if (!FOut.Problem.isEmpty())
            return false;
        // Identifier-like roles before the amounts, so an account number is
        // not taken for money.
        Role(FGiven.Status, QStringLiteral("status"), l.Status, [&] {
            // A state is a word, so a column without letters is passed over.
            return header ? ByHeader(kStatus, [&](int i) { return FStats[i].TextCells > 0; }) : -1;
        }, QStringLiteral("'%1' holds the rows' states"));
        Role(FGiven.CheckNumber, QStringLiteral("check-number"), l.CheckNumber, [&] {
            // Any content will do, as few rows have a check number and the column may be blank
            // throughout the sample.
            return header ? ByHeader(kCheck, [](int) { return true; }) : -1;
        }, QStringLiteral("'%1' holds check numbers"));
        Role(FGiven.Reference, QStringLiteral("reference"), l.Reference, [&] {
            return header ? ByHeader(kReference, [&](int i) { return FStats[i].NonEmpty > 0; }) : -1;
        }, QStringLiteral("'%1' holds the bank's transaction IDs"));
        Role(FGiven.Currency, QStringLiteral("currency"), l.Currency, [&] {
            return header ? ByHeader(kCurrency, [&](int i) { return FStats[i].NonEmpty > 0 && FStats[i].CurrencyCodes == FStats[i].NonEmpty; }) : -1;
        }, QStringLiteral("'%1' holds currency codes"));
        Role(FGiven.Account, QStringLiteral("account"), l.Account, [&] {
            return header ? ByHeader(kAccount, [&](int i) { return FStats[i].NonEmpty > 0 && FStats[i].Amounts < FStats[i].NonEmpty + 1; }) : -1;
        }, QStringLiteral("'%1' names the account of each row"));
        if (!FOut.Problem.isEmpty())
            return false;
        // Comes after the columns above are claimed and before balance and payee, so the amounts
        // have the first pick of the columns of money.
        ResolveAmounts();
        if (!FOut.Problem.isEmpty())
            return false;
        Role(FGiven.Balance, QStringLiteral("balance"), l.Balance, [&] {
            return header ? ByHeader(kBalance, [&](int i) { return IsNumberColumn(i) || NextIsUnnamedNumber(i); }) : -1;
        }, QStringLiteral("'%1' holds the running balance"));
        // The header "Saldo" may stand over the currency with the figures in the unnamed column to
        // its right. The role then moves one column on, and both stay claimed so that neither is
        // taken for something else.
        if (l.Balance >= 0 && IsAuto(FGiven.Balance) && !IsNumberColumn(l.Balance) && NextIsUnnamedNumber(l.Balance)) {
            FTaken.insert(l.Balance + 1);
            l.Balance += 1;
        }
        Role(FGiven.Payee, QStringLiteral("payee"), l.Payee, [&] {
            int c = header ? ByHeader(kPayee, [&](int i) { return FStats[i].TextCells > 0; }) : -1;
            // With no column named as payee, the one with the longest texts is the best remaining
            // guess.
            if (c < 0)
                c = LongestText();
            return c;
        }, header ? QStringLiteral("'%1' names the payee") : QStringLiteral("%1: the longest texts"));
        if (IsAuto(FGiven.Memo)) {
            if (header) {
                // Takes each free text column whose header scores at all, in file order. Running
                // after the payee leaves a shared header such as "Description" to that role if it
                // won it.
                for (int c = 0; c < FFields; ++c) {
                    if (!FTaken.contains(c) && FStats[c].TextCells > 0 && WordScore(l.Columns[c], kMemo) > 0) {
                        l.Memo << c;
                        FTaken.insert(c);
                    }
                }
            }
            if (!l.Memo.isEmpty()) {
                QStringList names;
                for (int c : l.Memo)
                    names << NameOf(c);
                Reason(QStringLiteral("columns"), QStringLiteral("memo"), QStringLiteral("texts that describe the transaction"));
            }
        } else if (!IsNone(FGiven.Memo)) {
            for (const QString &name : TCSVProfile::SplitList(FGiven.Memo)) {
                int c = -1;
                if (Given(name, QStringLiteral("memo"), c))
                    l.Memo << c;
            }
        }
        if (!FOut.Problem.isEmpty())
            return false;
        // The resolved names.
        auto &m = FOut.Mapping;
        // The resolved names replace "auto" in the mapping, with "none" for a role that has no
        // column, so a profile made from it need not search again.
        m.Date = NameOf(l.Date);
        m.UserDate = NameOf(l.UserDate);
        m.Payee = NameOf(l.Payee);
        QStringList memo;
        for (int c : l.Memo)
            memo << NameOf(c);
        m.Memo = memo.isEmpty() ? QStringLiteral("none") : TCSVProfile::JoinList(memo);
        m.CheckNumber = NameOf(l.CheckNumber);
        m.Reference = NameOf(l.Reference);
        m.Amount = NameOf(l.Amount);
        m.Debit = NameOf(l.Debit);
        m.Credit = NameOf(l.Credit);
        m.Sign = NameOf(l.Sign);
        m.Balance = NameOf(l.Balance);
        m.Currency = NameOf(l.Currency);
        m.Account = NameOf(l.Account);
        m.Status = NameOf(l.Status);
        // The header identifies files of this kind later. A list the mapping already had is kept.
        if (header && m.MatchHeader.isEmpty()) {
            for (const QString &h : l.Columns)
                m.MatchHeader << h;
        }
        return true;
    }

    // "Mutatie" over the currency, the amount in the unnamed column after it.
    bool NextIsUnnamedNumber(int c) const
    {
        // Four things must hold for the column on the right: it exists, has no name, holds numbers
        // and is free. At least half the filled cells of the named column must be currency codes.
        return c + 1 < FFields && L().Columns[c + 1].isEmpty() && IsNumberColumn(c + 1) && !FTaken.contains(c + 1)
               && FStats[c].CurrencyCodes * 2 >= FStats[c].NonEmpty;
    }

    // The payee of last resort: the free column with the highest average length, the leftmost on a
    // tie, -1 if none qualifies.
    int LongestText() const
    {
        int best = -1;
        double bestLength = 0;
        for (int c = 0; c < FFields; ++c) {
            const TColumnStats &s = FStats[c];
            // At least half the filled cells must hold letters, and there must be two different
            // texts. A column repeating one text, such as the holder's own name, says nothing
            // about the other party.
            if (FTaken.contains(c) || s.TextCells * 2 < s.NonEmpty || s.NonEmpty == 0 || s.Distinct.size() < 2)
                continue;
            const double length = double(s.Length) / s.NonEmpty;
            if (length > bestLength) {
                best = c;
                bestLength = length;
            }
        }
        return best;
    }

    // Every filled cell must be one of the words for debit or credit. A single other text means
    // that the column has another purpose.
    bool IsSignColumn(int c) const
    {
        const TColumnStats &s = FStats[c];
        return s.NonEmpty > 0 && s.SignValues == s.NonEmpty && s.Amounts == 0;
    }

    // A file writes money either as a pair of columns, out and in, or as one amount column,
    // perhaps with a second one that gives the direction. The pair is tried first, and the single
    // column is searched for when there is none. Columns given by name are settled before either
    // search.
    void ResolveAmounts()
    {
        auto &l = L();
        const bool header = l.Header >= 0;
        const bool amountAuto = IsAuto(FGiven.Amount), debitAuto = IsAuto(FGiven.Debit), creditAuto = IsAuto(FGiven.Credit);
        if (!debitAuto)
            Given(FGiven.Debit, QStringLiteral("debit"), l.Debit);
        if (!creditAuto)
            Given(FGiven.Credit, QStringLiteral("credit"), l.Credit);
        if (!amountAuto)
            Given(FGiven.Amount, QStringLiteral("amount"), l.Amount);
        if (!FOut.Problem.isEmpty())
            return;
        // One named side is enough to make the file a pair, since an export may have just the one
        // kind.
        const bool pairGiven = l.Debit >= 0 || l.Credit >= 0;
        if (amountAuto && !pairGiven && header && debitAuto && creditAuto) {
            // An empty column is accepted because the side without a booking in this file is blank
            // throughout.
            const auto money = [&](int i) { return IsNumberOrEmptyColumn(i) && !IsIdentifier(i); };
            const int debit = ByHeader(kDebit, money);
            // The debit column is not claimed yet, so it is excluded by hand. If either side is
            // missing, neither is used and the search for a single amount goes on.
            const int credit = debit >= 0 ? ByHeader(kCredit, [&](int i) { return i != debit && money(i); }) : -1;
            if (debit >= 0 && credit >= 0) {
                l.Debit = debit;
                l.Credit = credit;
                FTaken << debit << credit;
                Reason(QStringLiteral("columns"), QStringLiteral("debit"),
                       QStringLiteral("'%1' is money out").arg(NameOf(debit)));
                Reason(QStringLiteral("columns"), QStringLiteral("credit"),
                       QStringLiteral("'%1' is money in").arg(NameOf(credit)));
            }
        }
        if (l.Debit >= 0 || l.Credit >= 0) {
            if (IsAuto(FGiven.DebitIs) || FGiven.DebitIs.isEmpty()) {
                FOut.Mapping.DebitIs = QStringLiteral("unsigned");
            }
            // Money out written "-12.50" in the debit column reads as money out too.
            if (l.Debit >= 0 && FStats[l.Debit].Negative > 0 && FOut.Mapping.DebitIs == u"unsigned") {
                // One negative cell in the sample is enough, and this also replaces an "unsigned"
                // that the mapping gave.
                FOut.Mapping.DebitIs = QStringLiteral("negative");
                Reason(QStringLiteral("amounts"), QStringLiteral("debit-is"),
                       QStringLiteral("the debit column writes money out with a minus"));
            }
            l.DebitIs = FOut.Mapping.DebitIs;
            // The two columns give the direction themselves, so neither an amount column nor a
            // sign column is searched for.
            return;
        }
        if (amountAuto) {
            const auto money = [&](int i) { return (IsNumberColumn(i) && !IsIdentifier(i)) || NextIsUnnamedNumber(i); };
            int c = header ? ByHeader(kAmount, money) : -1;
            QString why = QStringLiteral("'%1' holds the amounts");
            // The header fits a column of currency codes, and the figures stand one to the right.
            if (c >= 0 && !IsNumberColumn(c) && NextIsUnnamedNumber(c)) {
                ++c;
                why = QStringLiteral("%1: the amounts, right of the column that names their currency");
            }
            if (c < 0) {
                // No name says it: the column of money with a minus in it.
                int best = -1, bestNegative = -1;
                for (int i = 0; i < FFields; ++i) {
                    if (FTaken.contains(i) || !IsNumberColumn(i) || IsIdentifier(i))
                        continue;
                    // A running balance can be negative as well, and would win below if its header
                    // did not give it away.
                    if (header && WordScore(l.Columns[i], kBalance) > 0)
                        continue;
                    // bestNegative starts at -1, so the first column of money is taken even with
                    // no minus in it. After that more negatives win: with 0, 40 and 12 in three
                    // columns, the second is chosen.
                    if (FStats[i].Negative > bestNegative) {
                        best = i;
                        bestNegative = FStats[i].Negative;
                    }
                }
                c = best;
                why = bestNegative > 0 ? QStringLiteral("%1: the column of amounts with a sign")
                                       : QStringLiteral("%1: the first column of amounts");
            }
            l.Amount = c;
            if (c >= 0) {
                FTaken.insert(c);
                Reason(QStringLiteral("columns"), QStringLiteral("amount"), why.arg(NameOf(c)));
            }
        }
        // No amount column was found. CheckRequired reports that at the end, together with the
        // list of columns.
        if (l.Amount < 0)
            return;
        if (IsAuto(FGiven.Sign)) {
            // A minus in the amounts already gives the direction, so the search for a sign column
            // is for files without one.
            if (FStats[l.Amount].Negative == 0) {
                for (int i = 0; i < FFields; ++i) {
                    if (!FTaken.contains(i) && IsSignColumn(i)) {
                        l.Sign = i;
                        FTaken.insert(i);
                        Reason(QStringLiteral("columns"), QStringLiteral("sign"),
                               QStringLiteral("'%1' says debit or credit").arg(NameOf(i)));
                        break;
                    }
                }
            }
        } else {
            Given(FGiven.Sign, QStringLiteral("sign"), l.Sign);
        }
    }

    // The date order over every date of both date columns.
    void DecideDateOrder()
    {
        auto &l = L();
        // A given order is taken as it is, without a look at the dates.
        const int given = OrderBit(FGiven.DateOrder);
        if (given) {
            l.DateOrder = OrderName(given);
            FOut.Mapping.DateOrder = l.DateOrder;
            return;
        }
        if (l.Date < 0)
            return;
        // Starts with every order possible. Each date then removes the orders that cannot read it:
        // "03/04/2024" leaves two, and one "15/04/2024" later leaves day first alone.
        int fits = kAllOrders;
        int dated = 0;
        // Dates that only the day-first or only the month-first order reads.
        int notMdy = 0, notDmy = 0;
        // The dates of a file come in runs (a day's rows, a value date
        // that is the booking date): a text like the one before has its orders.
        QStringView last;
        // Starts at 0 to match the empty text in last, so blank cells at the top give "no date"
        // without a call.
        int lastOrders = 0;
        for (int i = l.FirstData; i < l.EndData; ++i) {
            const QStringList &cells = Rows()[i].Cells;
            for (int c : {l.Date, l.UserDate}) {
                if (c < 0)
                    continue;
                // A view into the cell and not a copy; last points into the rows too, which do not
                // change during this loop.
                const QStringView t = c < cells.size() ? QStringView(cells[c]).trimmed() : QStringView();
                if (t != last) {
                    last = t;
                    lastOrders = TCSVDetector::DateOrdersOf(t);
                }
                const int orders = lastOrders;
                if (!orders)
                    continue;
                ++dated;
                // The set must not become empty: after "13/01/2024" has settled on day first,
                // "01/13/2024" is left out instead of wiping out the answer.
                if ((fits & orders) == 0)
                    continue; // a date no order reads the column's way: the row fails later
                // Counted for the explanation: how many dates ruled out month first, and how many
                // ruled out day first.
                notMdy += !(orders & kMdy);
                notDmy += !(orders & kDmy);
                fits &= orders;
            }
        }
        // Counts the orders still possible by adding up the three bits.
        const auto count = [](int bits) { return (bits & 1) + ((bits >> 1) & 1) + ((bits >> 2) & 1); };
        if (count(fits) == 1) {
            l.DateOrder = OrderName(fits);
            FOut.Mapping.DateOrder = l.DateOrder;
            QString why;
            if (fits == kYmd)
                why = QStringLiteral("Y/M/D: %1 dates start with the year").arg(dated);
            else if (fits == kDmy)
                why = QStringLiteral("D/M/Y: %1 dates have a day above 12").arg(notMdy);
            else
                why = QStringLiteral("M/D/Y: %1 dates have a day above 12 in the middle").arg(notDmy);
            Reason(QStringLiteral("columns"), QStringLiteral("date-order"), why);
            return;
        }
        if (fits == kAllOrders || count(fits) == 0) {
            // Month names, or nothing to go by: any order reads them alike.
            if (fits == kAllOrders && dated > 0) {
                // Every date fits all orders, so the choice changes nothing, but the reader needs
                // some order set.
                l.DateOrder = QStringLiteral("d/m/y");
                FOut.Mapping.DateOrder = l.DateOrder;
                Reason(QStringLiteral("columns"), QStringLiteral("date-order"), QStringLiteral("the dates name their months"));
                return;
            }
        }
        // Here more than one order is left, as when no day in the file is above 12. A guess would
        // swap days and months without a sign, so the run fails as ambiguous and names the
        // candidates.
        QStringList both;
        for (int b : {kDmy, kMdy, kYmd}) {
            if (fits & b)
                both << OrderShown(b);
        }
        // Stays "auto", so that a profile made from this does not fix an order that was not
        // decided.
        FOut.Mapping.DateOrder = QStringLiteral("auto");
        Fail(QStringLiteral("dates fit both %1; pass --date-order or use a profile").arg(both.join(QStringLiteral(" and "))), true);
    }

    // The decimal mark of each amount column over all its cells: a comma
    // or point followed by other than three digits is the decimal mark, so
    // a lone "1,234" is settled by the column's "12,50".
    void DecideDecimals()
    {
        auto &l = L();
        // Anything but a literal comma or point gives a null mark, which means the columns are
        // examined.
        const QChar given = FGiven.Decimal == u"," ? QLatin1Char(',') : FGiven.Decimal == u"." ? QLatin1Char('.') : QChar();
        QStringList reasons;
        for (int c : {l.Amount, l.Debit, l.Credit, l.Balance}) {
            if (c < 0)
                continue;
            if (!given.isNull()) {
                l.Decimal.insert(c, given);
                continue;
            }
            int comma = 0, point = 0;
            for (int i = l.FirstData; i < l.EndData; ++i) {
                const QStringList &cells = Rows()[i].Cells;
                const QStringView t = c < cells.size() ? QStringView(cells[c]).trimmed() : QStringView();
                qsizetype last = -1;
                // Searches from the right, because the decimal mark comes after any thousands
                // marks.
                for (qsizetype k = t.size() - 1; k >= 0; --k) {
                    if (t.at(k) == u'.' || t.at(k) == u',') {
                        last = k;
                        break;
                    }
                }
                if (last < 0)
                    continue;
                // Stops at the first character that is no digit, so a currency after the number
                // does not count: "12,50 EUR" has two.
                qsizetype digits = 0;
                while (last + 1 + digits < t.size() && t.at(last + 1 + digits).isDigit())
                    ++digits;
                // "1.234,56": the other mark before the last one is a thousands mark.
                const QChar other = t.at(last) == u'.' ? QLatin1Char(',') : QLatin1Char('.');
                // "12,50" and "1.234,56" vote for the comma by their two digits, and "1.234,567"
                // by the point further left. "1,234" has three digits and no other mark; it could
                // be either and gives no vote.
                if (digits != 3 || t.left(last).contains(other))
                    (t.at(last) == u',' ? comma : point)++;
            }
            // Stays null when the column has votes for both marks. Nothing is stored for it then,
            // and ReadAmount, given a null mark, leaves each cell to the recogniser.
            QChar mark;
            if (comma > 0 && point == 0) {
                mark = QLatin1Char(',');
                reasons << QStringLiteral("%1: %2 amounts with a decimal comma").arg(NameOf(c)).arg(comma);
            } else if (point > 0 && comma == 0) {
                mark = QLatin1Char('.');
                reasons << QStringLiteral("%1: %2 amounts with a decimal point").arg(NameOf(c)).arg(point);
            } else if (comma == 0 && point == 0) {
                // A file separated by semicolons most likely keeps the comma for decimals.
                mark = L().Separator == QLatin1Char(';') ? QLatin1Char(',') : QLatin1Char('.');
                reasons << QStringLiteral("%1: no amount shows its decimal mark; '%2' as in files of this separator").arg(NameOf(c), QString(mark));
            }
            if (!mark.isNull())
                l.Decimal.insert(c, mark);
        }
        if (!given.isNull()) {
            FOut.Mapping.Decimal = QString(given);
        } else {
            // The mapping has room for one mark. If the columns have different ones it says
            // "auto", while the layout keeps the mark of each column.
            const QList<QChar> marks = l.Decimal.values();
            const bool same = !marks.isEmpty() && std::all_of(marks.begin(), marks.end(), [&](QChar m) { return m == marks.first(); });
            FOut.Mapping.Decimal = same ? QString(marks.first()) : QStringLiteral("auto");
            if (!reasons.isEmpty())
                Reason(QStringLiteral("amounts"), QStringLiteral("decimal"), reasons.join(QStringLiteral("; ")));
        }
    }

    void DecideSignsAndSkips()
    {
        auto &l = L();
        // Kept in lower case, so a cell must be lowered as well before it is looked up.
        l.SignDebitValues = Lowered(FGiven.SignDebitValues);
        l.SignCreditValues = Lowered(FGiven.SignCreditValues);
        // For a pair of columns ResolveAmounts has already set this.
        if (l.Debit < 0 && l.Credit < 0)
            l.DebitIs = FOut.Mapping.DebitIs;
        // Card exports write charges as positive amounts: every amount
        // positive, and nothing else to give them a sign.
        if (IsAuto(FGiven.Reverse)) {
            bool reverse = false;
            // Asked just for a single amount column without a sign column; otherwise the direction
            // is already known.
            if (l.Amount >= 0 && l.Sign < 0) {
                int positive = 0, negative = 0;
                const QChar mark = l.Decimal.value(l.Amount);
                for (int i = l.FirstData; i < l.EndData; ++i) {
                    double v = 0;
                    const QStringList &cells = Rows()[i].Cells;
                    // Goes over every data row and not the sample, since one negative amount
                    // further down changes the answer. Cells that cannot be read count for neither
                    // side.
                    if (l.Amount < cells.size() && TCSVDetector::ReadAmount(cells[l.Amount], mark, v)) {
                        positive += v > 0;
                        negative += v < 0;
                    }
                }
                // Zeros count on neither side, so a file of nothing but zeros is not reversed.
                reverse = negative == 0 && positive > 0;
                if (reverse)
                    Reason(QStringLiteral("amounts"), QStringLiteral("reverse"),
                           QStringLiteral("all %1 amounts are positive: a card export that writes charges positive").arg(positive));
            }
            l.Reverse = reverse;
            FOut.Mapping.Reverse = reverse ? QStringLiteral("true") : QStringLiteral("false");
        } else {
            // Any word but "true" means false.
            l.Reverse = Lower(FGiven.Reverse) == u"true";
        }
        // Skip rules.
        QStringList skips = FGiven.SkipIf;
        // Rules from the mapping replace this search entirely. Without them, the states that mean
        // "not booked yet" are looked up in the file itself.
        if (skips.isEmpty() && l.Status >= 0) {
            QSet<QString> pending;
            for (int i = l.FirstData; i < l.EndData; ++i) {
                const QString t = Trimmed(Rows()[i].Cells.value(l.Status));
                if (PendingWords().contains(t.toLower()))
                    pending.insert(t);
            }
            for (const QString &p : pending) {
                // Written as a rule text and parsed below like a given one, so detected and given
                // rules take the same path and both fit into a profile. The state keeps the
                // spelling of the file.
                skips << QStringLiteral("%1 = %2").arg(NameOf(l.Status), p);
                Reason(QStringLiteral("rows"), skips.size() == 1 ? QStringLiteral("skip-if") : QStringLiteral("skip-if.%1").arg(skips.size()),
                       QStringLiteral("rows of state %1 are not booked yet").arg(p));
            }
        }
        FOut.Mapping.SkipIf = skips;
        for (const QString &rule : skips) {
            const qsizetype eq = rule.indexOf(QLatin1Char('='));
            const qsizetype tilde = rule.indexOf(QLatin1Char('~'));
            // The operator that comes first splits the rule, and the other may be part of the
            // value: "Text ~ a=b" is a pattern, "Text = a~b" a plain value.
            const bool pattern = tilde >= 0 && (eq < 0 || tilde < eq);
            const qsizetype at = pattern ? tilde : eq;
            // Covers both a rule without an operator and one that starts with it and so names no
            // column.
            if (at <= 0) {
                Fail(QStringLiteral("skip-if '%1' is neither COLUMN = VALUE nor COLUMN ~ REGEX").arg(rule));
                return;
            }
            TCSVLayout::TSkip skip;
            skip.Text = rule;
            skip.IsPattern = pattern;
            skip.Value = rule.mid(at + 1).trimmed();
            if (pattern) {
                // Compiled once here, so a bad expression is reported together with its rule and
                // not while rows are being read.
                skip.Pattern = QRegularExpression(skip.Value, QRegularExpression::CaseInsensitiveOption);
                if (!skip.Pattern.isValid()) {
                    Fail(QStringLiteral("skip-if '%1': %2").arg(rule, skip.Pattern.errorString()));
                    return;
                }
            }
            // Given also claims the column, which has no effect any more: the roles have been
            // settled by now.
            if (!Given(rule.left(at).trimmed(), QStringLiteral("skip-if"), skip.Column))
                return;
            l.Skips << skip;
        }
    }

    // Runs last, so a more precise problem found earlier is the one that stays. The names listed
    // are those a profile can use.
    void CheckRequired()
    {
        auto &l = L();
        QStringList shown;
        for (int c = 0; c < l.Columns.size(); ++c)
            shown << NameOf(c);
        if (l.Date < 0)
            Fail(QStringLiteral("no column of dates found (columns: %1); use a profile").arg(shown.join(QStringLiteral(", "))));
        else if (l.Amount < 0 && l.Debit < 0 && l.Credit < 0)
            Fail(QStringLiteral("no column of amounts found (columns: %1); use a profile").arg(shown.join(QStringLiteral(", "))));
    }
};

// The separator: the candidate under which the longest run of lines has
// the same number of fields (two at least).
QChar FindSeparator(QStringView sample, QChar quote, int &runLength)
{
    QChar best;
    int bestRun = 0, bestFields = 0;
    // The candidates are in order of preference, since a full tie keeps the earlier one. On equal
    // runs more fields win: lines like "12,50;Shop;EUR" have two fields by comma and three by
    // semicolon, and the semicolon is chosen.
    for (QChar sep : {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t'), QLatin1Char('|')}) {
        const QList<TCSVRow> rows = TCSVTokenizer::Split(sample, sep, quote);
        int run = 0, fields = 0, longest = 0, longestFields = 0;
        for (const TCSVRow &r : rows) {
            const int n = int(r.Cells.size());
            // The run must be unbroken. Title lines before the table have another number of fields
            // and start the count anew.
            if (n == fields && n >= 2) {
                ++run;
            } else {
                fields = n;
                run = n >= 2 ? 1 : 0;
            }
            if (run > longest || (run == longest && fields > longestFields)) {
                longest = run;
                longestFields = fields;
            }
        }
        if (longest > bestRun || (longest == bestRun && longestFields > bestFields)) {
            best = sep;
            bestRun = longest;
            bestFields = longestFields;
        }
    }
    // The caller needs the run as well as the separator: when every line has one field, the comma
    // can come back with a run of 0.
    runLength = bestRun;
    return best;
}

} // namespace

// The first reason with this key, whatever its section, or an empty text when there is none.
QString TCSVDetection::ReasonOf(const QString &key) const
{
    for (const TReason &r : Reasons) {
        if (r.Key == key)
            return r.Text;
    }
    return QString();
}

TCSVProfile TCSVDetection::ToProfile() const
{
    TCSVProfile profile = TCSVProfile::FromText(QStringLiteral("[profile]\n"));
    // The mapping must be written before the reasons, because the loop below asks whether a key
    // exists to attach its text to.
    Mapping.WriteTo(profile);
    if (!Encoding.isEmpty()) {
        profile.SetValue(QStringLiteral("file"), QStringLiteral("encoding"), Encoding);
        profile.CommentKey(QStringLiteral("file"), QStringLiteral("encoding"), EncodingReason);
    }
    for (const TReason &r : Reasons) {
        // A reason whose key is not in the profile is still kept, as a comment of its own in the
        // section.
        if (profile.Has(r.Section, r.Key))
            profile.CommentKey(r.Section, r.Key, r.Text);
        else
            profile.AddComment(r.Section, r.Key + QStringLiteral(": ") + r.Text);
    }
    return profile;
}

// The form nearly every export writes; the general path of the
// recogniser's splitter gives the same parts.
bool TCSVDetector::PlainNumericDate(QStringView t, std::array<QStringView, 3> &parts)
{
    // Cuts the text at its separators while checking it in the same pass. The parts are views into
    // t and last as long as its text does. On failure some of them may already be written, so they
    // are good on true alone.
    int part = 0;
    qsizetype from = 0;
    QChar separator;
    for (qsizetype i = 0; i <= t.size(); ++i) {
        // The loop goes one step past the end, where a null character closes the last part as a
        // separator would.
        const QChar c = i < t.size() ? t.at(i) : QChar();
        if (i < t.size() && c >= u'0' && c <= u'9')
            continue;
        // Refuses an empty part, as in "1//2024", and a fourth part before it could be written
        // past the array.
        if (i == from || part > 2)
            return false;
        parts[size_t(part++)] = t.mid(from, i - from);
        from = i + 1;
        if (i == t.size())
            break;
        if (c != u'.' && c != u'-' && c != u'/')
            return false;
        // Both separators must be the same: "1.2/2024" is not this form.
        if (!separator.isNull() && c != separator)
            return false;
        separator = c;
    }
    return part == 3;
}

// Tries the three parts in each order and keeps the orders that give an existing day: "15/01/2024"
// fits day first, "03/04/2024" day first and month first.
int TCSVDetector::PlainDateOrders(const std::array<QStringView, 3> &plain)
{
    // Each part is a run of digits: its number when it has four at most.
    std::array<int, 3> n;
    for (size_t i = 0; i < 3; ++i)
        n[i] = plain[i].size() <= 4 ? DigitsValue(plain[i]) : -1;
    // The length tells where a year can stand. "24-01-15" does not start with four digits, so it
    // is not read year first; as 24 January 2015 it fits day first.
    const qsizetype first = plain[0].size(), last = plain[2].size();
    int orders = 0;
    if (last == 2 || last == 4) {
        if (IsDay(n[1], n[0], n[2]))
            orders |= kMdy;
        if (IsDay(n[0], n[1], n[2]))
            orders |= kDmy;
    }
    if (first == 4 && IsDay(n[2], n[1], n[0]))
        orders |= kYmd;
    return orders;
}

// The orders in which a text is an existing date, as bits, and 0 when it is no date. Plain numeric
// dates take the quick way, eight digits are read as year, month and day, and the rest goes to the
// recogniser's splitter.
int TCSVDetector::DateOrdersOf(QStringView cell)
{
    const QStringView t = cell.trimmed();
    // "1/1/24" has six characters and is the shortest numeric form accepted.
    if (t.size() < 6 || t.size() > 40 || !HasDigit(t))
        return 0;
    if (std::array<QStringView, 3> plain; TCSVDetector::PlainNumericDate(t, plain))
        return PlainDateOrders(plain);
    std::array<QString, 3> parts;
    // "20240115"
    if (t.size() == 8 && IsDigits(t)) {
        // The range of years keeps most other eight-digit numbers out: "12345678" would be the
        // year 1234.
        const int y = DigitsValue(t.left(4)), m = DigitsValue(t.mid(4, 2)), d = DigitsValue(t.mid(6, 2));
        return y >= 1900 && y < 2200 && IsDay(d, m, y) ? kYmd : 0;
    }
    // Any other bare number is an ID or an amount.
    if (IsDigits(t))
        return 0;
    TWrittenDate written;
    // A day and month alone ("10.10") is no date here: it is too like an amount.
    if (!SplitWrittenDate(t.toString(), 0, true, written)) {
        // The plain "1/15/2024" form is not cut by the general path.
        const QList<QStringView> p = t.split(QLatin1Char('/'));
        if (p.size() != 3)
            return 0;
        parts = {p[0].toString(), p[1].toString(), p[2].toString()};
    } else {
        for (int i = 0; i < 3; ++i)
            parts[i] = written.Parts[i].toString();
    }
    int orders = 0;
    // Set by YearPart inside each condition below before IsDay reads it, so the order of the terms
    // matters.
    int y = 0;
    // m/d/y
    if (YearPart(parts[2], false, y) && IsDay(PartNumber(parts[1]), MonthPart(parts[0]), y))
        orders |= kMdy;
    if (YearPart(parts[2], false, y) && IsDay(PartNumber(parts[0]), MonthPart(parts[1]), y))
        orders |= kDmy;
    if (YearPart(parts[0], true, y) && IsDay(PartNumber(parts[2]), MonthPart(parts[1]), y))
        orders |= kYmd;
    // A written month name leaves no doubt: every order reads it alike.
    if (orders && (!IsDigits(parts[0]) || !IsDigits(parts[1])))
        return kAllOrders;
    return orders;
}

// Reads a cell as an amount. With a null mark the recogniser works out the mark by itself; with a
// known one the cell is read quickly if it is plain, and otherwise brought into a form with a
// decimal point and without thousands marks.
bool TCSVDetector::ReadAmount(QStringView cell, QChar decimal, double &value)
{
    value = 0;
    const QStringView t = cell.trimmed();
    if (t.isEmpty() || !HasDigit(t))
        return false;
    if (decimal.isNull())
        return TryStrToAmount(t, value);
    if (PlainAmount(t, decimal, value))
        return true;
    // Thousands marks go: "1.234,56", "11'373.94", "1 234,56".
    const QChar thousands = decimal == u',' ? QLatin1Char('.') : QLatin1Char(',');
    // Cells of up to 64 characters need no memory from the heap, which counts when every row of a
    // big file is read.
    QVarLengthArray<QChar, 64> n;
    n.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        // Blanks and apostrophes go only between two digits. The space in "1 234,56" is dropped
        // and gives "1234.56", the one in "12,50 EUR" stays for the recogniser.
        const bool between = i > 0 && i + 1 < t.size() && t.at(i - 1).isDigit() && t.at(i + 1).isDigit();
        if (c == thousands || ((c == u'\'' || c == QChar(0x2019) || c == QChar(0xA0) || c == QChar(0x202F) || c == u' ') && between))
            continue;
        n.append(c == decimal ? QLatin1Char('.') : c);
    }
    return TryStrToAmount(QStringView(n.constData(), n.size()), value);
}

// The position from 0 of a column given as "#3", which is 2, or by its header in any case. The
// first header that matches wins, and -1 means not found. The form with # goes first, so a header
// text "#1" cannot be reached by name if it stands elsewhere.
int TCSVDetector::ColumnIndex(const QString &name, const QStringList &header)
{
    const QString n = name.trimmed();
    if (n.startsWith(QLatin1Char('#')) && n.size() > 1 && IsDigits(QStringView(n).mid(1)))
        return n.mid(1).toInt() - 1;
    for (int c = 0; c < header.size(); ++c) {
        if (header[c].trimmed().compare(n, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

// Rows that are already split have no separator to report, hence the null one.
TCSVDetection TCSVDetector::DetectRows(QList<TCSVRow> rows, const TCSVMapping &given, const TDateHelperState &dates)
{
    return TDetect(std::move(rows), given, QChar(), dates).Run();
}

TCSVDetection TCSVDetector::DetectRows(const QList<QStringList> &rows, const TCSVMapping &given,
                                       const TDateHelperState &dates)
{
    QList<TCSVRow> list;
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList &cells = rows[i];
        if (std::all_of(cells.begin(), cells.end(), [](const QString &c) { return c.trimmed().isEmpty(); }))
            continue;
        list.append({cells, i + 1});
    }
    return DetectRows(std::move(list), given, dates);
}

TCSVDetection TCSVDetector::DetectText(const QString &text, const TCSVMapping &given, const TDateHelperState &dates)
{
    const QString q = given.Quote.trimmed().toLower();
    // "none" turns quoting off, and any other value but a single quote means the double quote.
    const QChar quote = q == u"none" ? QChar() : q == u"'" ? QLatin1Char('\'') : QLatin1Char('"');
    // A null character means that the mapping names no separator and the text has to show it.
    QChar sep = TCSVMapping::SeparatorChar(given.Separator);
    int run = 0;
    QString why;
    if (sep.isNull()) {
        // The separator is judged on the first part of a big file.
        QStringView sample(text);
        if (sample.size() > 256 * 1024) {
            // Cut back to the last whole line, as a line broken in the middle would have a
            // different number of fields.
            sample = sample.left(256 * 1024);
            const qsizetype cut = sample.lastIndexOf(QLatin1Char('\n'));
            if (cut > 0)
                sample = sample.left(cut);
        }
        sep = FindSeparator(sample, quote, run);
        // A header and one row at least.
        if (sep.isNull() || run < 2) {
            // Returned without rows or layout, but with the mapping as it was given.
            TCSVDetection d;
            d.Mapping = given;
            d.Problem = QStringLiteral("this is not delimited text: no separator gives two or more fields per line");
            return d;
        }
        why = QStringLiteral("%1 lines in a row have the same number of fields").arg(run);
    }
    // A big file's cells are views into its text, which the detection keeps.
    TCSVDetection d = TDetect(TCSVTokenizer::Split(text, sep, quote, true), given, sep, dates).Run();
    // QString shares its buffer between copies, so the views in the cells still point at the same
    // characters after the caller's string is gone.
    d.Text = text;
    d.Layout.Quote = quote;
    d.Mapping.Separator = TCSVMapping::SeparatorName(sep);
    // Empty when the separator was given, as there is then nothing to explain. It goes in front
    // because this was decided before anything else.
    if (!why.isEmpty())
        d.Reasons.prepend({QStringLiteral("file"), QStringLiteral("separator"), why});
    return d;
}
