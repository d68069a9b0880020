#include "engine/storage/pages/page_cache.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace kes {
namespace {

constexpr std::int8_t OrdinaryList = 0;
constexpr std::int8_t BlobList = 1;
constexpr std::size_t BlobRoom = 256 * TKESPageCache::SmallestPageCost;

}  // namespace

void TKESPageCache::SetCapacity(std::size_t capacity, int pageSize) {
    FLists[OrdinaryList].Capacity = capacity;
    FLists[BlobList].Capacity =
        std::min(capacity, BlobRoom / std::max(static_cast<std::size_t>(pageSize), SmallestPageCost));
}

TKESPage& TKESPageCache::Insert(std::unique_ptr<TKESPage> page, TKESPageType type) noexcept {
    TKESPage& inserted = FPages.Insert(std::move(page));
    inserted.FRecencyList = type == TKESPageType::Blob ? BlobList : OrdinaryList;
    ++FLists[inserted.FRecencyList].Count;
    Append(inserted);
    return inserted;
}

std::unique_ptr<TKESPage> TKESPageCache::Extract(TPageNo pageNo) {
    auto page = FPages.Extract(pageNo);
    if (page) {
        Unlink(*page);
        --FLists[page->FRecencyList].Count;
    }
    return page;
}

TKESPage* TKESPageCache::FindPageToEvict() const {
    for (const TRecencyList& list : FLists) {
        if (list.Count <= list.Capacity) continue;
        for (TKESPage* page = list.Oldest; page; page = page->LNewer) {
            if (page->FUseCount == 0) return page;
        }
    }
    return nullptr;
}

}  // namespace kes
