/*
 * Collects one security at a time from the security list and registers it when its record or the
 * list ends. The four FSecurity strings hold the open record and are cleared after each
 * registration, so nothing carries over to the next.
 */
#include "formats/OFXReadState.h"

#include "model/Security.h"

void TOFXReadState::SecurityListStart(const TTag &)
{
    FInSecurityList = true;
    ClearSecurity();
}

void TOFXReadState::SecurityInfoEnd(const TTag &)
{
    RegisterSecurity();
}

void TOFXReadState::SecurityListEnd(const TTag &)
{
    // Catches a last record without its end tag. After a normal "</SECINFO>" the id is already
    // empty, so nothing is added twice.
    RegisterSecurity();
    FInSecurityList = false;
}

void TOFXReadState::SecurityName(const TTag &tag)
{
    if (FInSecurityList)
        FSecurityName = tag.Value.toString();
}

void TOFXReadState::Ticker(const TTag &tag)
{
    if (FInSecurityList)
        FSecurityTicker = tag.Value.toString();
}

// In the security list UNIQUEID names the security described; in a
// transaction, the security it trades.
void TOFXReadState::UniqueId(const TTag &tag)
{
    if (FInSecurityList)
        FSecurityId = tag.Value.toString();
    FieldValue(tag);
}

void TOFXReadState::UniqueIdType(const TTag &tag)
{
    if (FInSecurityList)
        FSecurityIdType = tag.Value.toString();
    FieldValue(tag);
}

void TOFXReadState::RegisterSecurity()
{
    if (!FSecurityId.isEmpty())
        AddSecurityById(FSecurityId, FSecurityIdType, FSecurityName, FSecurityTicker);
    ClearSecurity();
}

void TOFXReadState::ClearSecurity()
{
    FSecurityId.clear();
    FSecurityIdType.clear();
    FSecurityName.clear();
    FSecurityTicker.clear();
}
