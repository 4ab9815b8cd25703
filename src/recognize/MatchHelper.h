#pragma once

#include <QString>
#include <QStringList>

// Tests whether a statement text is, starts with or contains one of a list
// of keywords, ignoring case, blanks and the punctuation that banks scatter
// around their texts ("POS Purchase - 1234", "PMT*ACME").
class TMatchHelper
{
public:
    // MatchesAsString is a comma text of keywords ("JAN","FEB"); ExtraValue,
    // when not empty, is one more keyword. HasToBeExact: the normalised text
    // must equal a keyword. Otherwise HastoStartWith: the keyword must stand
    // at the start of the normalised text; else anywhere in it.
    static bool Match(const QString &s, const QString &MatchesAsString, bool HasToBeExact,
                      bool HastoStartWith, const QString &ExtraValue = QString());

    // Match over a text NormalizeText gave and a list Keywords gave (or
    // keywords in the same form), for callers that test one text often.
    static bool MatchNormalized(const QString &normalized, const QStringList &keywords, bool HasToBeExact,
                                bool HastoStartWith);
    // The text as Match compares it: without the listed punctuation and
    // blanks, "payment s" kept apart from "payments", in upper case.
    static QString NormalizeText(const QString &s);

    // The keyword list of a comma text, as Match compares it.
    static QStringList Keywords(const QString &MatchesAsString);
};
