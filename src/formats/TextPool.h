#pragma once

#include <QString>
#include <QStringView>

#include <string_view>
#include <utility>
#include <vector>

// A hash of short UTF-16 texts (tags, payees) for the readers' tables: a
// plain multiplicative hash spreads them well and costs a few instructions a
// letter. Transparent, so that a table keyed by owned texts is searched with
// a view.
struct TTextHash
{
    using is_transparent = void;
    size_t operator()(std::u16string_view s) const
    {
        size_t h = s.size();
        for (const char16_t c : s)
            h = h * 131 + c;
        return h;
    }
};

// Payees, categories, dates and transaction types come back again and
// again in a statement: a reader asks the pool for the text of a field, and
// every transaction with the same text shares one copy of it instead of
// holding its own. Long texts are not pooled, and the pool stops taking new
// texts once it is full; a full pool that finds fewer than one text in four
// stops looking, so a column of unique texts (memos, numbers) costs a
// bounded table and a bounded number of look-ups.
//
// The table is open-addressed: a look-up reads the tags of a few slots and,
// on a tag match, the pooled text's letters.
class TTextPool
{
public:
    explicit TTextPool(size_t capacity = 4096, qsizetype maxLength = 64)
        : FCapacity(capacity), FMaxLength(maxLength)
    {
    }

    TTextPool(const TTextPool &) = delete;
    TTextPool &operator=(const TTextPool &) = delete;

    QString Get(QStringView value)
    {
        if (FGaveUp || value.size() > FMaxLength)
            return value.toString();
        const bool full = FCount >= FCapacity;
        if (full)
            ++FLookupsWhenFull;
        const quint64 hash = Mixed(value);
        if (const QString *known = Find(value, hash)) {
            if (full)
                ++FFoundWhenFull;
            return *known;
        }
        QString text = value.toString();
        if (!full)
            Insert(hash, text);
        else if (FLookupsWhenFull >= FCapacity && FFoundWhenFull * 4 < FLookupsWhenFull)
            FGaveUp = true;
        return text;
    }

private:
    static std::u16string_view Key(QStringView s) { return {s.utf16(), size_t(s.size())}; }
    // The letters' hash with its bits spread, so that the low ones pick a slot.
    static quint64 Mixed(QStringView s) { return quint64(TTextHash{}(Key(s))) * 0x9E3779B97F4A7C15ull; }
    // Part of the hash kept for each slot; never 0, which marks a free slot.
    static quint32 Tag(quint64 hash) { return quint32(hash >> 32) | 1u; }

    const QString *Find(QStringView value, quint64 hash) const
    {
        if (FTags.empty())
            return nullptr;
        const size_t mask = FTags.size() - 1;
        const quint32 tag = Tag(hash);
        for (size_t i = size_t(hash >> 20) & mask;; i = (i + 1) & mask) {
            const quint32 slotTag = FTags[i];
            if (slotTag == 0)
                return nullptr;
            if (slotTag == tag && Key(FTexts[i]) == Key(value))
                return &FTexts[i];
        }
    }

    void Insert(quint64 hash, const QString &text)
    {
        // At most half the slots in use keeps the runs short.
        if ((FCount + 1) * 2 > FTags.size())
            Grow();
        ++FCount;
        Place(hash, text);
    }

    void Place(quint64 hash, QString text)
    {
        const size_t mask = FTags.size() - 1;
        size_t i = size_t(hash >> 20) & mask;
        while (FTags[i] != 0)
            i = (i + 1) & mask;
        FTags[i] = Tag(hash);
        FTexts[i] = std::move(text);
    }

    void Grow()
    {
        const size_t size = FTags.empty() ? 64 : FTags.size() * 2;
        std::vector<quint32> oldTags(size);
        std::vector<QString> oldTexts(size);
        oldTags.swap(FTags);
        oldTexts.swap(FTexts);
        for (size_t i = 0; i < oldTags.size(); ++i) {
            if (oldTags[i] == 0)
                continue;
            // The hash before the move: the order of a call's arguments is
            // not fixed.
            const quint64 hash = Mixed(oldTexts[i]);
            Place(hash, std::move(oldTexts[i]));
        }
    }

    size_t FCapacity;
    qsizetype FMaxLength;
    size_t FLookupsWhenFull = 0;
    size_t FFoundWhenFull = 0;
    bool FGaveUp = false;
    size_t FCount = 0;
    // The slots: a tag per slot in a table of its own, so that a look-up
    // walks a few bytes and reads a text's letters only on a tag match.
    std::vector<quint32> FTags;
    std::vector<QString> FTexts;
};
