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
// The table is open-addressed and holds the texts in its slots: a look-up
// reads one slot and, on a hash match, the pooled text's letters.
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
    // A slot without a text is free.
    struct TSlot
    {
        quint32 Hash = 0;
        QString Text;
    };

    static std::u16string_view Key(QStringView s) { return {s.utf16(), size_t(s.size())}; }
    // The letters' hash with its bits spread, so that the low ones pick a slot.
    static quint64 Mixed(QStringView s) { return quint64(TTextHash{}(Key(s))) * 0x9E3779B97F4A7C15ull; }
    static quint32 Tag(quint64 hash) { return quint32(hash >> 32); }

    const QString *Find(QStringView value, quint64 hash) const
    {
        if (FSlots.empty())
            return nullptr;
        const size_t mask = FSlots.size() - 1;
        for (size_t i = size_t(hash >> 20) & mask;; i = (i + 1) & mask) {
            const TSlot &slot = FSlots[i];
            if (slot.Text.isNull())
                return nullptr;
            if (slot.Hash == Tag(hash) && Key(slot.Text) == Key(value))
                return &slot.Text;
        }
    }

    void Insert(quint64 hash, const QString &text)
    {
        // At most half the slots in use keeps the runs short.
        if ((FCount + 1) * 2 > FSlots.size())
            Grow();
        ++FCount;
        Place(hash, text);
    }

    void Place(quint64 hash, QString text)
    {
        const size_t mask = FSlots.size() - 1;
        size_t i = size_t(hash >> 20) & mask;
        while (!FSlots[i].Text.isNull())
            i = (i + 1) & mask;
        FSlots[i] = {Tag(hash), std::move(text)};
    }

    void Grow()
    {
        std::vector<TSlot> old(FSlots.empty() ? 64 : FSlots.size() * 2);
        old.swap(FSlots);
        for (TSlot &slot : old) {
            if (slot.Text.isNull())
                continue;
            const quint64 hash = Mixed(slot.Text);
            Place(hash, std::move(slot.Text));
        }
    }

    size_t FCapacity;
    qsizetype FMaxLength;
    size_t FLookupsWhenFull = 0;
    size_t FFoundWhenFull = 0;
    bool FGaveUp = false;
    size_t FCount = 0;
    std::vector<TSlot> FSlots;
};
