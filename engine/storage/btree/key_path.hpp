#pragma once

#include <array>
#include <cassert>

#include "engine/foundation/page_item_id.hpp"

namespace kes {

/// A position in a B-tree: the page and the entry on every level from the root down to a leaf. It is good until the
/// tree changes. A path lives on the stack, and copying it costs only the levels in use.
class TKESKeyPath {
public:
    struct TItem {
        TPageNo PageNo;
        int EntryNo;
        int EntryCount;
    };

    static constexpr int MaxLevels = 32;

    TKESKeyPath() noexcept : FCount(0) {}
    TKESKeyPath(const TKESKeyPath& other) noexcept { *this = other; }
    TKESKeyPath& operator=(const TKESKeyPath& other) noexcept {
        FCount = other.FCount;
        for (int level = 0; level < FCount; ++level) FItems[level] = other.FItems[level];
        return *this;
    }

    int Count() const { return FCount; }
    const TItem& operator[](int level) const { return FItems[level]; }
    const TItem& Leaf() const { return FItems[FCount - 1]; }
    TItem& Leaf() { return FItems[FCount - 1]; }

    void Clear() { FCount = 0; }
    void AddItem(const TItem& item) {
        assert(FCount < MaxLevels);
        FItems[FCount++] = item;
    }
    void DeleteLastItem() { --FCount; }

    /// -1, 0 or 1 as this position lies before, at or after the other. Raises 20051 or 20052 for positions that are
    /// not of the same tree.
    int Compare(const TKESKeyPath& other) const;

    /// About which part of the tree's entries lies before this position: from 0 up to, but without, 1.
    double GetApproxRecNoInPercents() const;

private:
    int FCount;
    std::array<TItem, MaxLevels> FItems;
};

}  // namespace kes
