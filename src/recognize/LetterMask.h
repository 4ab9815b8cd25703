#pragma once

#include <QString>
#include <QStringView>

// Which of the letters A to Z occur in a text, case-folded. A word can only
// occur in a text whose mask holds all of its letters, which spares most
// of the searches for month and day names in the numeric dates of a file.
inline quint32 LetterMask(QStringView s)
{
    quint32 mask = 0;
    for (QChar c : s) {
        const char16_t f = c.toCaseFolded().unicode();
        if (f >= u'a' && f <= u'z')
            mask |= 1u << (f - u'a');
    }
    return mask;
}

// Whether every letter of a word's mask is in a text's mask.
inline bool MaskHolds(quint32 textMask, quint32 wordMask)
{
    return (wordMask & ~textMask) == 0;
}

inline QString CaseFolded(QStringView s)
{
    QString folded(s.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        folded[i] = s.at(i).toCaseFolded();
    return folded;
}
