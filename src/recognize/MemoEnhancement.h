#pragma once

class TParsedTransaction;

// Card and transfer transactions name the bank's phrase as payee and the
// shop in the memo ("POS PURCHASE" / "SHELL 1234"): puts the shop first,
// and reduces runs of blanks in both. Stores directly, without touching
// the transaction or its mapped payee.
void EnhanceMemo(TParsedTransaction &t);
