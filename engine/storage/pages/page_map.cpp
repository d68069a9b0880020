#include "engine/storage/pages/page_map.hpp"

#include <algorithm>
#include <cassert>
#include <new>
#include <utility>

namespace kes {

TKESPage& TKESPageMap::Insert(std::unique_ptr<TKESPage> page) noexcept {
    assert(!Find(page->FPageNo));
    if (FCount >= FBuckets.size()) Grow();
    TKESPage& inserted = *page;
    Link(std::move(page));
    ++FCount;
    return inserted;
}

std::unique_ptr<TKESPage> TKESPageMap::Extract(TPageNo pageNo) {
    std::unique_ptr<TKESPage>* link = &FBuckets[BucketOf(pageNo)];
    while (*link && (*link)->FPageNo != pageNo) link = &(*link)->FNextInBucket;
    if (!*link) return nullptr;
    auto page = std::move(*link);
    *link = std::move(page->FNextInBucket);
    --FCount;
    return page;
}

void TKESPageMap::Clear() {
    for (auto& bucket : FBuckets) {
        while (bucket) bucket = std::move(bucket->FNextInBucket);
    }
    // Or every small change after a large one would have to look through the large one's buckets.
    FBuckets.resize(InitialBucketCount);
    FCount = 0;
}

std::vector<TKESPage*> TKESPageMap::SortedPages() const {
    std::vector<TKESPage*> pages;
    pages.reserve(FCount);
    for (const auto& bucket : FBuckets) {
        for (TKESPage* page = bucket.get(); page; page = page->FNextInBucket.get()) pages.push_back(page);
    }
    std::ranges::sort(pages, {}, &TKESPage::PageNo);
    return pages;
}

void TKESPageMap::Link(std::unique_ptr<TKESPage> page) noexcept {
    auto& bucket = FBuckets[BucketOf(page->FPageNo)];
    page->FNextInBucket = std::move(bucket);
    bucket = std::move(page);
}

// Longer chains only cost time, so a map that cannot have more buckets keeps the ones it has. That keeps Insert from
// failing, and a commit that is in the file from failing as it hands its pages to the cache.
void TKESPageMap::Grow() noexcept {
    decltype(FBuckets) newBuckets;
    try {
        newBuckets.resize(2 * FBuckets.size());
    } catch (const std::bad_alloc&) {
        return;
    }
    auto oldBuckets = std::exchange(FBuckets, std::move(newBuckets));
    for (auto& bucket : oldBuckets) {
        while (auto page = std::move(bucket)) {
            bucket = std::move(page->FNextInBucket);
            Link(std::move(page));
        }
    }
}

}  // namespace kes
