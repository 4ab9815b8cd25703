#pragma once

#include <QString>
#include <QStringView>

#include <string_view>
#include <unordered_map>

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
        const bool full = FTexts.size() >= FCapacity;
        if (full)
            ++FLookupsWhenFull;
        const auto known = FTexts.find(Key(value));
        if (known != FTexts.cend()) {
            if (full)
                ++FFoundWhenFull;
            return known->second;
        }
        QString text = value.toString();
        // Keyed by a view into the pooled text itself, which never changes:
        // a transaction that edits its copy detaches from it.
        if (!full)
            FTexts.emplace(Key(text), text);
        else if (FLookupsWhenFull >= FCapacity && FFoundWhenFull * 4 < FLookupsWhenFull)
            FGaveUp = true;
        return text;
    }

private:
    static std::u16string_view Key(QStringView s) { return {s.utf16(), size_t(s.size())}; }

    size_t FCapacity;
    qsizetype FMaxLength;
    size_t FLookupsWhenFull = 0;
    size_t FFoundWhenFull = 0;
    bool FGaveUp = false;
    std::unordered_map<std::u16string_view, QString, TTextHash> FTexts;
};
