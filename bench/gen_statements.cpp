// Writes large synthetic statement files for the benchmarks:
//   gen_statements qif N FILE       several accounts, splits, investment records
//   gen_statements ofx N FILE       one tag per line
//   gen_statements ofx1 N FILE      the whole document on one line
//   gen_statements camt N FILE      a camt.053 statement, pretty-printed as banks write it
//   gen_statements mt940 N FILE     MT940 statements of 1000 lines each, German :86: subfields
//   gen_statements csv N FILE       a bank's delimited-text export: ";", a
//                                   header, D.M.Y dates, decimal commas
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A xorshift generator. Each Gen function starts its own from the same seed, so the same kind and
// count give the same file. The OFX, CSV, camt and MT940 writers draw in the same order, cents and
// then payee, so their record i has the same amount, date and payee.
struct Rng {
    // The state must not be zero: shifts and xors of zero give zero for ever.
    unsigned long long s = 88172645463325252ull;
    unsigned next() { s ^= s << 13; s ^= s >> 7; s ^= s << 17; return unsigned(s); }
};

// Payee p goes with category p in the QIF records, so the two tables must keep the same order. The
// callers draw with a literal 10, which has to follow any change of length.
const char *kPayees[] = {"Grocery Mart", "Shell Oil 1234", "City Water", "ACME Payroll",
                         "Corner Cafe", "Book Shop", "Rent", "Phone Co", "Pharmacy Plus", "Hardware Ltd"};
const char *kCategories[] = {"Food", "Auto:Fuel", "Utilities", "Salary", "Dining", "Books",
                             "Housing", "Phone", "Health", "Home"};

// The sign is written apart from the digits because -5 / 100 is 0 and would lose it: -5 gives
// "-0.05".
void Money(char *buf, size_t n, long long cents)
{
    std::snprintf(buf, n, "%s%lld.%02lld", cents < 0 ? "-" : "", llabs(cents) / 100, llabs(cents) % 100);
}

int GenQif(long long n, FILE *f)
{
    Rng r;
    // Adding 1 after the division makes four accounts enough for any remainder: 10 records are
    // spread as 3, 3, 3 and 1. Very small counts end before the fourth account.
    const long long perAccount = n / 4 + 1;    // four accounts
    long long written = 0;
    int account = 0;
    // The security is declared ahead of the accounts, and its name must match the Y line of the
    // investment records below.
    std::fputs("!Type:Security\nNACME Growth Fund\nSACGF\nTMutual Fund\n^\n", f);
    while (written < n) {
        // Only the fourth account holds investments; its header, its !Type line and its records
        // all follow this flag.
        const bool invest = (account % 4 == 3);
        std::fprintf(f, "!Account\nNAccount %d\nT%s\n^\n!Type:%s\n", account + 1,
                     invest ? "Invst" : "Bank", invest ? "Invst" : "Bank");
        for (long long i = 0; i < perAccount && written < n; ++i, ++written) {
            // Days stop at 28 so that the date exists in every month, February included.
            const int day = int(written % 28) + 1, month = int((written / 28) % 12) + 1;
            const int year = 1990 + int((written / 336) % 35);
            char amt[64];
            // The cast to a signed type must come before the subtraction, or small draws would
            // wrap round to huge values. The range is -1000.00 to 999.99, and zero becomes one
            // cent so that every record has an amount and a sign.
            long long cents = (long long)(r.next() % 200000) - 100000;
            if (cents == 0)
                cents = 1;
            Money(amt, sizeof amt, cents);
            if (invest) {
                char price[64];
                Money(price, sizeof price, 1000 + r.next() % 9000);
                // A Buy carries its total without a sign, so amt + 1 steps over the minus of a
                // negative amount: "-12.34" is written as "12.34".
                std::fprintf(f, "D%d/%d/%d\nNBuy\nYACME Growth Fund\nI%s\nQ%u\nT%s\nO1.00\nMmonthly purchase\n^\n",
                             month, day, year, price, 1 + r.next() % 50, amt + (cents < 0 ? 1 : 0));
                // The loop header still advances i and written, so investment records count
                // towards n as well.
                continue;
            }
            const int p = int(r.next() % 10);
            std::fprintf(f, "D%d/%d/%d\nT%s\nN%lld\nP%s\nMmemo %lld\nL%s\n", month, day, year, amt,
                         1000 + written, kPayees[p], written, kCategories[p]);
            // Every fifth record is split in two. The second part is the remainder, not another
            // half, so the parts add up to the total even for odd cents: -101 gives -50 and -51.
            if (written % 5 == 0) {
                char half[64], rest[64];
                Money(half, sizeof half, cents / 2);
                Money(rest, sizeof rest, cents - cents / 2);
                std::fprintf(f, "S%s\nEfirst part\n$%s\nS%s\n$%s\n", kCategories[p], half,
                             kCategories[(p + 1) % 10], rest);
            }
            std::fputs("^\n", f);
        }
        ++account;
    }
    return 0;
}

int GenOfx(long long n, FILE *f, bool oneLine)
{
    Rng r;
    // Only the document body follows oneLine. The header keeps its line breaks in both forms, as
    // its fields are told apart by line.
    const char *nl = oneLine ? "" : "\r\n";
    std::fprintf(f, "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\n"
                    "CHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n");
    // Value tags such as <CODE> have no closing tag, which the SGML form of OFX allows; the next
    // tag ends the value. The list leaves five elements open, from <OFX> to <BANKTRANLIST>, and
    // the text after the loop closes them in reverse order.
    static const char *head[] = {"<OFX>", "<SIGNONMSGSRSV1>", "<SONRS>", "<STATUS>", "<CODE>0",
                                 "<SEVERITY>INFO", "</STATUS>", "<DTSERVER>20240101120000", "<LANGUAGE>ENG",
                                 "<INTU.BID>3000", "</SONRS>", "</SIGNONMSGSRSV1>", "<BANKMSGSRSV1>",
                                 "<STMTTRNRS>", "<TRNUID>1", "<STATUS>", "<CODE>0", "<SEVERITY>INFO",
                                 "</STATUS>", "<STMTRS>", "<CURDEF>USD", "<BANKACCTFROM>",
                                 "<BANKID>123456789", "<ACCTID>987654321", "<ACCTTYPE>CHECKING",
                                 "</BANKACCTFROM>", "<BANKTRANLIST>", "<DTSTART>19900101", "<DTEND>20240101"};
    for (const char *tag : head)
        std::fprintf(f, "%s%s", tag, nl);
    for (long long i = 0; i < n; ++i) {
        const int day = int(i % 28) + 1, month = int((i / 28) % 12) + 1, year = 1990 + int((i / 336) % 35);
        long long cents = (long long)(r.next() % 200000) - 100000;
        if (cents == 0)
            cents = 1;
        char amt[64];
        Money(amt, sizeof amt, cents);
        const int p = int(r.next() % 10);
        // FITID grows with i, so no two transactions share one. TRNTYPE is taken from the sign of
        // the amount, so the two agree.
        std::fprintf(f, "<STMTTRN>%s<TRNTYPE>%s%s<DTPOSTED>%04d%02d%02d120000[-5:EST]%s<TRNAMT>%s%s"
                        "<FITID>%lld%s<NAME>%s%s<MEMO>memo %lld%s</STMTTRN>%s",
                     nl, cents < 0 ? "DEBIT" : "CREDIT", nl, year, month, day, nl, amt, nl, 100000000 + i, nl,
                     kPayees[p], nl, i, nl, nl);
    }
    std::fprintf(f, "</BANKTRANLIST>%s<LEDGERBAL>%s<BALAMT>1000.00%s<DTASOF>20240101%s</LEDGERBAL>%s"
                    "</STMTRS>%s</STMTTRNRS>%s</BANKMSGSRSV1>%s</OFX>\r\n",
                 nl, nl, nl, nl, nl, nl, nl, nl);
    return 0;
}

// The shape of a European bank's export: a preamble line, a header, day
// first dates, signed amounts with a decimal comma and a running balance,
// payees quoted.
int GenCsv(long long n, FILE *f)
{
    Rng r;
    std::fputs("Umsatzanzeige;Konto 1234567890\r\n\r\n", f);
    std::fputs("Buchungstag;Valuta;Auftraggeber/Empfaenger;Verwendungszweck;Betrag;Saldo;Waehrung\r\n", f);
    // An opening balance of 1,000,000.00, in cents.
    long long balance = 100000000;
    for (long long i = 0; i < n; ++i) {
        const int day = int(i % 28) + 1, month = int((i / 28) % 12) + 1, year = 1990 + int((i / 336) % 35);
        long long cents = (long long)(r.next() % 200000) - 100000;
        if (cents == 0)
            cents = 1;
        // Added before the row is written, so a row's balance already includes its own amount.
        balance += cents;
        char amt[64], bal[64];
        Money(amt, sizeof amt, cents);
        Money(bal, sizeof bal, balance);
        // Money writes a point, which is turned into a comma here. CommaMoney would not do, as it
        // drops the sign this column needs. The fields are separated by semicolons, so the comma
        // does not split them.
        for (char *c = amt; *c; ++c)
            if (*c == '.')
                *c = ',';
        for (char *c = bal; *c; ++c)
            if (*c == '.')
                *c = ',';
        const int p = int(r.next() % 10);
        std::fprintf(f, "%02d.%02d.%04d;%02d.%02d.%04d;\"%s\";Rechnung %lld;%s;%s;EUR\r\n", day, month, year, day, month,
                     year, kPayees[p], i, amt, bal);
    }
    return 0;
}

// The day moves with each record, the month after 28 and the year after 336, and the dates start
// again after 11,760. Record 1000 falls on 21 December 1992: 1000 % 28 is 20, 1000 / 28 % 12 is 11
// and 1000 / 336 is 2. The QIF, OFX and CSV writers hold the same formula inline, so a change here
// must be made there too.
void Day(long long i, int &year, int &month, int &day)
{
    day = int(i % 28) + 1;
    month = int((i / 28) % 12) + 1;
    year = 1990 + int((i / 336) % 35);
}

int GenCamt(long long n, FILE *f)
{
    Rng r;
    std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.08\">\n <BkToCstmrStmt>\n"
               "  <GrpHdr>\n   <MsgId>BENCH</MsgId>\n   <CreDtTm>2024-01-01T12:00:00</CreDtTm>\n  </GrpHdr>\n"
               "  <Stmt>\n   <Id>1</Id>\n   <Acct>\n    <Id>\n     <IBAN>DE89370400440532013000</IBAN>\n    </Id>\n"
               "    <Ccy>EUR</Ccy>\n   </Acct>\n",
               f);
    // The balance starts at zero and adds up the entries, so the closing balance written at the
    // end is exactly their sum.
    long long balance = 0;
    for (long long i = 0; i < n; ++i) {
        int year, month, day;
        Day(i, year, month, day);
        long long cents = (long long)(r.next() % 200000) - 100000;
        if (cents == 0)
            cents = 1;
        balance += cents;
        char amt[64];
        // camt amounts carry no sign; CdtDbtInd gives the direction, here and for the closing
        // balance.
        Money(amt, sizeof amt, llabs(cents));
        const int p = int(r.next() % 10);
        // One flag sets the indicator, the family code and the party element, so they cannot
        // disagree. For a debit the other party is the creditor, for a credit the debtor.
        const bool debit = cents < 0;
        std::fprintf(f,
                     "   <Ntry>\n    <NtryRef>%lld</NtryRef>\n    <Amt Ccy=\"EUR\">%s</Amt>\n"
                     "    <CdtDbtInd>%s</CdtDbtInd>\n    <Sts>\n     <Cd>BOOK</Cd>\n    </Sts>\n"
                     "    <BookgDt>\n     <Dt>%04d-%02d-%02d</Dt>\n    </BookgDt>\n"
                     "    <ValDt>\n     <Dt>%04d-%02d-%02d</Dt>\n    </ValDt>\n"
                     "    <AcctSvcrRef>REF%lld</AcctSvcrRef>\n"
                     "    <BkTxCd>\n     <Domn>\n      <Cd>PMNT</Cd>\n      <Fmly>\n       <Cd>%s</Cd>\n"
                     "       <SubFmlyCd>ESCT</SubFmlyCd>\n      </Fmly>\n     </Domn>\n    </BkTxCd>\n"
                     "    <NtryDtls>\n     <TxDtls>\n      <RltdPties>\n       <%s>\n        <Pty>\n"
                     "         <Nm>%s</Nm>\n        </Pty>\n       </%s>\n      </RltdPties>\n"
                     "      <RmtInf>\n       <Ustrd>memo %lld</Ustrd>\n      </RmtInf>\n     </TxDtls>\n"
                     "    </NtryDtls>\n   </Ntry>\n",
                     i, amt, debit ? "DBIT" : "CRDT", year, month, day, year, month, day, 100000000 + i,
                     debit ? "ICDT" : "RCDT", debit ? "Cdtr" : "Dbtr", kPayees[p], debit ? "Cdtr" : "Dbtr", i);
    }
    char bal[64];
    Money(bal, sizeof bal, llabs(balance));
    std::fprintf(f,
                 "   <Bal>\n    <Tp>\n     <CdOrPrtry>\n      <Cd>CLBD</Cd>\n     </CdOrPrtry>\n    </Tp>\n"
                 "    <Amt Ccy=\"EUR\">%s</Amt>\n    <CdtDbtInd>%s</CdtDbtInd>\n"
                 "    <Dt>\n     <Dt>2024-01-01</Dt>\n    </Dt>\n   </Bal>\n  </Stmt>\n </BkToCstmrStmt>\n</Document>\n",
                 bal, balance < 0 ? "DBIT" : "CRDT");
    return 0;
}

// Amounts with a decimal comma, as MT940 writes them.
void CommaMoney(char *buf, size_t n, long long cents)
{
    // Drops the sign: -1234 gives "12,34". Callers must write the D or C mark from the same
    // number.
    std::snprintf(buf, n, "%lld,%02lld", llabs(cents) / 100, llabs(cents) % 100);
}

int GenMt940(long long n, FILE *f)
{
    Rng r;
    long long balance = 0;
    // The inner loop advances i, so this one has no step of its own. A count of 2500 gives
    // statements 1, 2 and 3 with 1000, 1000 and 500 entries; a count of 0 writes nothing.
    for (long long i = 0; i < n;) {
        char bal[64];
        // The balance carries over from one statement to the next, so each opening balance equals
        // the closing balance before it.
        CommaMoney(bal, sizeof bal, balance);
        std::fprintf(f, ":20:STARTUMS\r\n:25:37040044/0532013000\r\n:28C:%lld/1\r\n:60F:%c240101EUR%s\r\n",
                     i / 1000 + 1, balance < 0 ? 'D' : 'C', bal);
        for (int k = 0; k < 1000 && i < n; ++k, ++i) {
            int year, month, day;
            Day(i, year, month, day);
            long long cents = (long long)(r.next() % 200000) - 100000;
            if (cents == 0)
                cents = 1;
            balance += cents;
            char amt[64];
            CommaMoney(amt, sizeof amt, cents);
            const int p = int(r.next() % 10);
            // The :61: line runs its fields together: value date as YYMMDD, entry date as MMDD,
            // mark, amount. A debit of 12.34 on 3 February 1991 begins "9102030203D12,34". The
            // fixed widths matter, since nothing separates the dates.
            std::fprintf(f,
                         ":61:%02d%02d%02d%02d%02d%c%sNTRFNONREF//%lld\r\n"
                         ":86:166?00SEPA-UEBERWEISUNG?109310?20EREF+%lld?21SVWZ+memo %lld\r\n"
                         "?30COBADEFFXXX?31DE89370400440532013000?32%s\r\n",
                         year % 100, month, day, month, day, cents < 0 ? 'D' : 'C', amt, 100000000 + i, i, i,
                         kPayees[p]);
        }
        CommaMoney(bal, sizeof bal, balance);
        std::fprintf(f, ":62F:%c240101EUR%s\r\n-\r\n", balance < 0 ? 'D' : 'C', bal);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: gen_statements qif|ofx|ofx1|csv|camt|mt940 COUNT FILE\n");
        return 2;
    }
    // A count that is not a number reads as 0, which leaves only the fixed opening and closing
    // parts of a format.
    const long long n = std::atoll(argv[2]);
    // Binary mode keeps the line ends as each format writes them, "\n" or "\r\n", on every
    // platform.
    FILE *f = std::fopen(argv[3], "wb");
    if (!f) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    // The stream uses this buffer until fclose, so it must live that long; being static also keeps
    // a megabyte off the stack. setvbuf has to come before the first write.
    static char buf[1 << 20];
    std::setvbuf(f, buf, _IOFBF, sizeof buf);
    // Stays 2 when no kind matches. The output file has been created or emptied by then.
    int rc = 2;
    if (!std::strcmp(argv[1], "qif"))
        rc = GenQif(n, f);
    else if (!std::strcmp(argv[1], "ofx"))
        rc = GenOfx(n, f, false);
    else if (!std::strcmp(argv[1], "ofx1"))
        rc = GenOfx(n, f, true);
    else if (!std::strcmp(argv[1], "camt"))
        rc = GenCamt(n, f);
    else if (!std::strcmp(argv[1], "mt940"))
        rc = GenMt940(n, f);
    else if (!std::strcmp(argv[1], "csv"))
        rc = GenCsv(n, f);
    std::fclose(f);
    return rc;
}
