#pragma once

#include "text/LineSource.h"

#include <QString>

// A text handed to a reader a line at a time: every piece ends after a line
// feed, so a view kept from one line is long gone by the time the reader is
// a few lines further on.
class TLinePieces : public TTextPieces
{
public:
    explicit TLinePieces(QString text) : FText(std::move(text)) {}

    bool Next(QString &piece) override
    {
        if (FPos >= FText.size())
            return false;
        const qsizetype feed = FText.indexOf(QLatin1Char('\n'), FPos);
        const qsizetype end = feed < 0 ? FText.size() : feed + 1;
        // A copy, so that a piece that went is really gone.
        piece = FText.mid(FPos, end - FPos);
        FPos = end;
        return true;
    }

    void Rewind() override { FPos = 0; }

private:
    const QString FText;
    qsizetype FPos = 0;
};
