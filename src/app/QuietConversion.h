#pragma once

struct TCommandLine;

// The conversion run from the command line without a window:
//   fenwray [OPTION]... [profile] statement.qif [more.qif ...] out.qfx
// Reads the stored output settings, lets the options change them for this
// run and never writes them back. Failures are lines on stderr; success is
// one line when stderr is a terminal or --verbose was given, which also
// names what the readers passed over in each input. The result is
// the exit status: 0 written (or a profile with nothing to convert), 1 when
// an input failed, no input held a transaction or the output could not be
// written; then nothing is written.
int RunQuietConversion(const TCommandLine &commandLine);

// fenwray --list-accounts INPUT...: one line per account of the inputs,
// "SOURCE<TAB>KIND<TAB>ROWS<TAB>FIRST<TAB>LAST<TAB>ACCTID TYPE CURRENCY" as
// a conversion with the same options would write them. 0, or 1 when an
// input cannot be read.
int RunListAccounts(const TCommandLine &commandLine);
