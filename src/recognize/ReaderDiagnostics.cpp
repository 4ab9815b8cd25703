/*
 * Turns noted diagnostics into English lines and keeps their list bounded. Note() gets an index
 * from Entry(), which looks for the kind and subject through Find() and appends an entry when
 * there is none, then Again() raises its count. Entries are only appended, so an index a reader
 * holds stays valid.
 */
#include "recognize/ReaderDiagnostics.h"

QString TReaderDiagnostic::Text() const
{
    using K = TKind;
    switch (Kind) {
    case K::TextOutsideTags: return QStringLiteral("text outside any tag passed over");
    case K::UnknownTag:
        return Subject.isEmpty() ? QStringLiteral("other unknown tags passed over")
                                 : QStringLiteral("unknown tag <%1> passed over").arg(Subject);
    case K::UnclosedTransaction:
        return QStringLiteral("transaction without its end tag at the end of the file, read all the same");
    case K::UnknownField:
        return Subject.isEmpty() ? QStringLiteral("other unknown field letters passed over")
                                 : QStringLiteral("unknown field letter \"%1\" passed over").arg(Subject);
    case K::UnclosedRecord: return QStringLiteral("record without its \"^\" at the end of the file, read all the same");
    case K::RowLeftOut:
        return Subject.isEmpty() ? QStringLiteral("other rows left out") : QStringLiteral("rows left out: %1").arg(Subject);
    // The article follows the first letter: "not an OFX file", "not a QIF file".
    case K::NotOfFormat:
        return (Subject.startsWith(u'O') ? QStringLiteral("not an %1 file") : QStringLiteral("not a %1 file")).arg(Subject);
    case K::Truncated: return QStringLiteral("the file ends %1: it is cut short").arg(Subject);
    case K::SplitRemainder:
        return QStringLiteral("split parts do not add up to the total; the difference %1 is a part \"Unassigned\"")
            .arg(Subject);
    case K::UnreadableBalance: return QStringLiteral("ledger balance \"%1\" is no amount, not read").arg(Subject);
    }
    return QString();
}

QString TReaderDiagnostic::Describe() const
{
    QString place = FileName;
    if (Line > 0)
        place += QLatin1Char(':') + QString::number(Line);
    QString text = place + QStringLiteral(": ") + Text();
    if (Count > 1)
        text += QStringLiteral(" (%1 times)").arg(Count);
    return text;
}

qsizetype TReaderDiagnostics::Entry(TReaderDiagnostic::TKind kind, QStringView subject, qint64 line)
{
    qsizetype ofKind = 0;
    qsizetype at = Find(kind, subject, ofKind);
    // With 32 tags listed, a 33rd new one loses its name and opens the nameless entry; a 34th
    // finds that entry and shares it, so a kind holds at most 33.
    if (at < 0 && ofKind >= MaxSubjects) {
        subject = {};
        at = Find(kind, subject, ofKind);
    }
    if (at >= 0)
        return at;
    // The count starts at 0, not the struct's default of 1, because Again() adds the first
    // occurrence; otherwise it would count twice.
    FList.append(TReaderDiagnostic{kind, FFileName, line, subject.toString(), 0});
    return FList.size() - 1;
}

qsizetype TReaderDiagnostics::Find(TReaderDiagnostic::TKind kind, QStringView subject, qsizetype &ofKind) const
{
    // Holds the kind's full number of entries only when the result is -1; on a match it stops at
    // those before it.
    ofKind = 0;
    for (qsizetype i = 0; i < FList.size(); ++i) {
        const TReaderDiagnostic &d = FList.at(i);
        if (d.Kind != kind)
            continue;
        if (d.Subject == subject)
            return i;
        ++ofKind;
    }
    return -1;
}
