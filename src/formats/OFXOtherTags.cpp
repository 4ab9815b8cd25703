#include "formats/OFXReadState.h"

#include "formats/OFXTokenizer.h"

#include <QSet>

namespace {

// Names longer than this are no tag of OFX; they are not remembered.
constexpr qsizetype MaxRememberedLength = 64;

// Tags of OFX that hold nothing this reader keeps: sign-on, envelopes,
// status, positions, balances other than the ledger's, the security list's
// details.
const QSet<QStringView> &PassedOverNames()
{
    static const QSet<QStringView> names = {
        u"OFX", u"SIGNONMSGSRSV1", u"SONRS", u"STATUS", u"CODE", u"SEVERITY", u"MESSAGE", u"DTSERVER",
        u"USERKEY", u"TSKEYEXPIRE", u"LANGUAGE", u"DTPROFUP", u"DTACCTUP", u"FI", u"SESSCOOKIE",
        u"ACCESSKEY", u"BANKMSGSRSV1", u"CREDITCARDMSGSRSV1", u"INVSTMTMSGSRSV1", u"SECLISTMSGSRSV1",
        u"SIGNUPMSGSRSV1", u"STMTTRNRS", u"CCSTMTTRNRS", u"INVSTMTTRNRS", u"SECLISTTRNRS", u"TRNUID",
        u"CLTCOOKIE", u"BANKACCTFROM", u"CCACCTFROM", u"INVACCTFROM", u"BROKERID", u"ACCTKEY", u"DESC",
        u"DTSTART", u"DTEND", u"DTAVAIL", u"REFNUM", u"SIC", u"PAYEEID", u"PAYEE", u"ADDR1", u"ADDR2",
        u"ADDR3", u"CITY", u"STATE", u"POSTALCODE", u"COUNTRY", u"PHONE", u"CURRENCY", u"ORIGCURRENCY",
        u"CURSYM", u"CURRATE", u"CORRECTFITID", u"CORRECTACTION", u"SRVRTID", u"EXTDNAME", u"DTASOF",
        u"BALLIST", u"BAL", u"VALUE", u"BALTYPE", u"MKTGINFO", u"INVBAL", u"AVAILCASH", u"MARGINBALANCE",
        u"SHORTBALANCE", u"BUYPOWER", u"INVTRAN", u"INVBANKTRAN", u"SECID",
        u"SUBACCTSEC", u"SUBACCTFUND", u"SUBACCTFROM", u"SUBACCTTO", u"SUBACCT", u"INCOMETYPE",
        u"BUYTYPE", u"SELLTYPE", u"TFERACTION", u"POSTYPE", u"AVGCOSTBASIS", u"INVBUY", u"INVSELL",
        u"ACCRDINT", u"TAXES", u"WITHHOLDING", u"LOAD", u"GAIN", u"STATEWITHHOLDING", u"PENALTY",
        u"TAXEXEMPT", u"OPTACTION", u"SHPERCTRCT", u"RELFITID", u"RELTYPE", u"SECURED", u"NUMERATOR",
        u"DENOMINATOR", u"FRACCASH", u"OLDUNITS", u"NEWUNITS", u"INV401KSOURCE", u"LOANID",
        u"INVPOSLIST", u"INVPOS", u"POSSTOCK", u"POSMF", u"POSOPT", u"POSDEBT", u"POSOTHER",
        u"HELDINACCT", u"MKTVAL", u"DTPRICEASOF", u"UNITSSTREET", u"UNITSUSER", u"REINVDIV", u"REINVCG",
        u"INVOOLIST", u"OO", u"OOBUYSTOCK", u"OOBUYMF", u"OOBUYOPT", u"OOBUYDEBT", u"OOBUYOTHER",
        u"OOSELLSTOCK", u"OOSELLMF", u"OOSELLOPT", u"OOSELLDEBT", u"OOSELLOTHER", u"DTPLACED",
        u"DURATION", u"RESTRICTION", u"LIMITPRICE", u"STOPPRICE", u"SECINFO", u"STOCKINFO", u"MFINFO",
        u"OPTINFO", u"DEBTINFO", u"OTHERINFO", u"FIID", u"RATING", u"STOCKTYPE", u"YIELD",
        u"DTYIELDASOF", u"ASSETCLASS", u"FIASSETCLASS", u"MFTYPE", u"MFASSETCLASS", u"FIMFASSETCLASS",
        u"PORTION", u"FIPORTION", u"PERCENT", u"OPTTYPE", u"STRIKEPRICE", u"DTEXPIRE", u"PARVALUE",
        u"DEBTTYPE", u"DEBTCLASS", u"COUPONRT", u"DTCOUPON", u"COUPONFREQ", u"CALLPRICE", u"YIELDTOCALL",
        u"DTCALL", u"CALLTYPE", u"YIELDTOMAT", u"DTMAT", u"TYPEDESC", u"ACCTINFO", u"CCACCTINFO",
        u"BANKACCTINFO", u"INVACCTINFO", u"SVCSTATUS", u"SUPTXDL", u"XFERSRC", u"XFERDEST",
    };
    return names;
}

} // namespace

const TOFXReadState::TTagRow *TOFXReadState::OtherRowOf(QStringView tag)
{
    // Most tags met here are the end tags of XML leaf elements, met once per
    // transaction: each is classified once per reading.
    const std::u16string_view key(tag.utf16(), size_t(tag.size()));
    const auto seen = FOtherTags.find(key);
    if (seen != FOtherTags.cend())
        return seen->second;
    const QStringView name = OFXTagName(tag);
    const bool remember = name.size() <= MaxRememberedLength && FOtherTags.size() < MaxRememberedTags;
    const TTagRow *row = InvestmentRowOf(tag);
    if (!row && !IsPassedOver(name)) {
        if (!remember) {
            FNotes.Again(UnknownNoteOf(name));
            return nullptr;
        }
        FUnknownRows.push_back(TTagRow{&TOFXReadState::UnknownTag, TScope::Anywhere, int(UnknownNoteOf(name))});
        row = &FUnknownRows.back();
    }
    if (remember)
        FOtherTags.emplace(key, row);
    return row;
}

// "<>" is no tag: text that stands outside any. A name of megabytes is
// named by its start.
qsizetype TOFXReadState::UnknownNoteOf(QStringView name)
{
    using K = TReaderDiagnostic::TKind;
    if (name.isEmpty())
        return FNotes.Entry(K::TextOutsideTags);
    return FNotes.Entry(K::UnknownTag, name.first(qMin(name.size(), MaxRememberedLength)));
}

bool TOFXReadState::IsPassedOver(QStringView name) const
{
    // OFX lets a vendor add tags of its own, named with a period:
    // "<INTU.BID>", "<INTU.USERID>".
    if (name.contains(QLatin1Char('.')) || PassedOverNames().contains(name))
        return true;
    // The end tag of a tag of the table ("</NAME>"), or the start tag of an
    // end tag there ("<SECINFO>").
    const std::u16string start = u"<" + std::u16string(name.utf16(), size_t(name.size())) + u">";
    const std::u16string end = u"</" + start.substr(1);
    return FRows.Find(start) || FRows.Find(end);
}

void TOFXReadState::UnknownTag(const TTag &tag)
{
    FNotes.Again(tag.Field);
}
