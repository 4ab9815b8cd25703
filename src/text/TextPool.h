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
// The table is open-addressed: a look-up reads a few slots and, on a tag
// match, the pooled text's letters.
class TTextPool
{
public:
    // How the texts come.
    enum class TOrder {
        Any,
        // In runs, and in the order they first came (the dates of a sorted
        // statement, where one day's transactions follow each other and the
        // accounts go through the same days): the text given last and the
        // one that first came after it are looked at before the table.
        Runs,
    };

    explicit TTextPool(size_t capacity = 4096, qsizetype maxLength = 64, TOrder order = TOrder::Any)
        : FCapacity(capacity), FMaxLength(maxLength), FRuns(order == TOrder::Runs)
    {
    }

    TTextPool(const TTextPool &) = delete;
    TTextPool &operator=(const TTextPool &) = delete;

    QString Get(QStringView value)
    {
        if (FGaveUp || value.size() > FMaxLength)
            return value.toString();
        const bool full = FTexts.size() >= FCapacity;
        if (full)
            ++FLookupsWhenFull;
        if (FRuns) {
            if (const QString *known = FindNearLast(value)) {
                if (full)
                    ++FFoundWhenFull;
                return *known;
            }
        }
        const quint64 hash = Mixed(value);
        if (const QString *known = Find(value, hash)) {
            if (full)
                ++FFoundWhenFull;
            return *known;
        }
        QString text = value.toString();
        if (!full) {
            FLast = FTexts.size();
            Insert(hash, text);
        } else if (FLookupsWhenFull >= FCapacity && FFoundWhenFull * 4 < FLookupsWhenFull)
            FGaveUp = true;
        return text;
    }

private:
    static std::u16string_view Key(QStringView s) { return {s.utf16(), size_t(s.size())}; }
    // The letters' hash with its bits spread, so that the low ones pick a slot.
    static quint64 Mixed(QStringView s) { return quint64(TTextHash{}(Key(s))) * 0x9E3779B97F4A7C15ull; }
    // Part of the hash kept for each slot; never 0, which marks a free slot.
    static quint32 Tag(quint64 hash) { return quint32(hash >> 32) | 1u; }

    // The text given last, or the one that first came after it.
    const QString *FindNearLast(QStringView value)
    {
        for (size_t i = FLast; i < FTexts.size() && i <= FLast + 1; ++i) {
            if (Key(FTexts[i]) == Key(value)) {
                FLast = i;
                return &FTexts[i];
            }
        }
        return nullptr;
    }

    const QString *Find(QStringView value, quint64 hash)
    {
        if (FSlots.empty())
            return nullptr;
        const size_t mask = FSlots.size() - 1;
        const quint32 tag = Tag(hash);
        for (size_t i = size_t(hash >> 20) & mask;; i = (i + 1) & mask) {
            const TSlot slot = FSlots[i];
            if (slot.Tag == 0)
                return nullptr;
            if (slot.Tag == tag && Key(FTexts[slot.Index]) == Key(value)) {
                FLast = slot.Index;
                return &FTexts[slot.Index];
            }
        }
    }

    void Insert(quint64 hash, const QString &text)
    {
        // At most half the slots in use keeps the runs short.
        if ((FTexts.size() + 1) * 2 > FSlots.size())
            Grow();
        Place(hash, quint32(FTexts.size()));
        FTexts.push_back(text);
    }

    void Place(quint64 hash, quint32 index)
    {
        const size_t mask = FSlots.size() - 1;
        size_t i = size_t(hash >> 20) & mask;
        while (FSlots[i].Tag != 0)
            i = (i + 1) & mask;
        FSlots[i] = {Tag(hash), index};
    }

    void Grow()
    {
        FSlots.assign(FSlots.empty() ? 64 : FSlots.size() * 2, TSlot{});
        for (size_t i = 0; i < FTexts.size(); ++i)
            Place(Mixed(FTexts[i]), quint32(i));
    }

    size_t FCapacity;
    qsizetype FMaxLength;
    size_t FLookupsWhenFull = 0;
    size_t FFoundWhenFull = 0;
    bool FGaveUp = false;
    const bool FRuns;
    // The position of the text given last.
    size_t FLast = 0;
    // A slot holds a part of a text's hash, 0 when the slot is free, and
    // where the text stands in the texts, which are kept in the order they
    // came: a look-up walks a few slots of 8 bytes and reads a text only on
    // a tag match, and the texts take no room for free slots.
    struct TSlot
    {
        quint32 Tag = 0;
        quint32 Index = 0;
    };
    std::vector<TSlot> FSlots;
    std::vector<QString> FTexts;
};
