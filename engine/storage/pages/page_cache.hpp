#pragma once

#include <array>
#include <cstddef>
#include <memory>

#include "engine/storage/pages/page.hpp"
#include "engine/storage/pages/page_map.hpp"

namespace kes {

/// The pages that all sessions share, with the order in which they were last used.
///
/// BLOB pages are mostly read once, and by the thousand. They compete only with each other, for a small part of the
/// room, so that reading a large value does not push out the records and the indexes.
class TKESPageCache {
public:
    /// Pages smaller than this take as much of the room as one of this size, so that the room in bytes bounds the
    /// memory that small pages take with what they cost besides their bytes.
    static constexpr std::size_t SmallestPageCost = 4096;

    /// Room for `capacity` pages of `pageSize` besides those of BLOBs, which have room of their own for 1 MiB of pages.
    /// Before the first page comes in.
    void SetCapacity(std::size_t capacity, int pageSize);

    /// The room for pages other than those of BLOBs.
    std::size_t Capacity() const { return FLists.front().Capacity; }
    TKESPage* Find(TPageNo pageNo) const { return FPages.Find(pageNo); }

    /// Takes the page in as the one used last. The cache must not hold a page of that number.
    TKESPage& Insert(std::unique_ptr<TKESPage> page, TKESPageType type) noexcept;
    /// Null when the cache does not hold the page.
    std::unique_ptr<TKESPage> Extract(TPageNo pageNo);

    /// Makes a page of the cache the one used last. While there is plenty of room the order decides nothing, and
    /// keeping it would cost more than finding the page did.
    void UpdateLRU(TKESPage& page) {
        const TRecencyList& list = FLists[page.FRecencyList];
        if (list.Count < list.Capacity - list.Capacity / 4) return;
        Unlink(page);
        Append(page);
    }

    /// While the cache holds more than it should: the unused page that was used longest ago. Otherwise null.
    TKESPage* FindPageToEvict() const;

private:
    struct TRecencyList {
        std::size_t Capacity = 0;
        std::size_t Count = 0;
        TKESPage* Oldest = nullptr;
        TKESPage* Newest = nullptr;
    };

    void Append(TKESPage& page) {
        TRecencyList& list = FLists[page.FRecencyList];
        page.LOlder = list.Newest;
        page.LNewer = nullptr;
        (list.Newest ? list.Newest->LNewer : list.Oldest) = &page;
        list.Newest = &page;
    }

    void Unlink(TKESPage& page) {
        TRecencyList& list = FLists[page.FRecencyList];
        (page.LOlder ? page.LOlder->LNewer : list.Oldest) = page.LNewer;
        (page.LNewer ? page.LNewer->LOlder : list.Newest) = page.LOlder;
    }

    TKESPageMap FPages;
    std::array<TRecencyList, 2> FLists;
};

}  // namespace kes
