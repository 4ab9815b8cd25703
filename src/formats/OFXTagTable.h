#pragma once

#include "text/TextPool.h"

#include <QtGlobal>

#include <array>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <utility>

// The known tags, keyed by views of the literals, in a fixed open-addressed
// table: a tag read as a view is looked up without becoming a QString, with
// one hash and nearly always one comparison.
template <typename TRow>
class TOFXTagTable
{
public:
    TOFXTagTable(std::initializer_list<std::pair<std::u16string_view, TRow>> entries)
    {
        for (const auto &[name, row] : entries) {
            size_t i = Slot(name);
            while (!FSlots[i].Name.empty())
                i = (i + 1) & Mask;
            FSlots[i] = {name, row};
        }
    }

    const TRow *Find(std::u16string_view name) const
    {
        for (size_t i = Slot(name); !FSlots[i].Name.empty(); i = (i + 1) & Mask) {
            const std::u16string_view slot = FSlots[i].Name;
            if (slot.size() == name.size() && std::memcmp(slot.data(), name.data(), name.size() * sizeof(char16_t)) == 0)
                return &FSlots[i].Row;
        }
        return nullptr;
    }

private:
    static constexpr size_t Size = 256; // a power of two, well above the count of tags
    static constexpr size_t Mask = Size - 1;

    static size_t Slot(std::u16string_view name)
    {
        return size_t((quint64(TTextHash{}(name)) * 0x9E3779B97F4A7C15ull) >> 56) & Mask;
    }

    struct TSlot
    {
        std::u16string_view Name;
        TRow Row;
    };
    std::array<TSlot, Size> FSlots{};
};
