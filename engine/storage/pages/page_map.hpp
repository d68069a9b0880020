#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/storage/pages/page.hpp"

namespace kes {

/// Owns pages and finds them by number. Page numbers are dense, so their low bits are the hash; the chains run through
/// the pages themselves, so that moving a page from one map to another allocates nothing.
class TKESPageMap {
public:
    TKESPageMap() : FBuckets(InitialBucketCount) {}
    TKESPageMap(const TKESPageMap&) = delete;
    TKESPageMap& operator=(const TKESPageMap&) = delete;
    ~TKESPageMap() { Clear(); }

    std::size_t Count() const { return FCount; }

    TKESPage* Find(TPageNo pageNo) const {
        TKESPage* page = FBuckets[BucketOf(pageNo)].get();
        while (page && page->FPageNo != pageNo) page = page->FNextInBucket.get();
        return page;
    }

    /// The map must not hold a page of that number. Never fails.
    TKESPage& Insert(std::unique_ptr<TKESPage> page) noexcept;
    /// Null when the map does not hold the page.
    std::unique_ptr<TKESPage> Extract(TPageNo pageNo);
    void Clear();

    /// All pages, by ascending number.
    std::vector<TKESPage*> SortedPages() const;

private:
    static constexpr std::size_t InitialBucketCount = 16;

    std::size_t BucketOf(TPageNo pageNo) const { return static_cast<std::size_t>(pageNo) & (FBuckets.size() - 1); }
    void Link(std::unique_ptr<TKESPage> page) noexcept;
    void Grow() noexcept;

    std::vector<std::unique_ptr<TKESPage>> FBuckets;
    std::size_t FCount = 0;
};

}  // namespace kes
