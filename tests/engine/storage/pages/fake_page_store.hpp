#pragma once

#include <algorithm>
#include <map>
#include <stdexcept>
#include <vector>

#include "engine/storage/pages/page_manager.hpp"

namespace kes {

/// A store like the database file, with page headers and changes kept per session, whose medium is a map that the test
/// can look at and tamper with.
class TFakePageStore final : public TKESPageManager {
public:
    explicit TFakePageStore(int pageDataSize, std::size_t cacheCapacity = 1000,
                            TKESPageChanges changes = TKESPageChanges::PerSession)
        : TKESPageManager(changes) {
        SetPageSize(TKESDiskPageHeader::Size + pageDataSize, TKESDiskPageHeader::Size, cacheCapacity);
    }

    using TKESPageManager::SetMultiUser;

    /// The allocated pages; one that was never written is empty.
    std::map<TPageNo, platform::TByteVector> Stored;
    int ReadCount = 0;
    bool Failing = false;

private:
    std::vector<TPageNo> InternalAddPages(int count) override {
        std::vector<TPageNo> numbers;
        for (TPageNo pageNo = 0; std::ssize(numbers) < count; ++pageNo) {
            if (Stored.try_emplace(pageNo).second) numbers.push_back(pageNo);
        }
        return numbers;
    }

    void InternalRemovePages(std::vector<TPageNo>& pageNumbers) override {
        for (const TPageNo pageNo : std::exchange(pageNumbers, {})) {
            if (Stored.erase(pageNo) == 0) throw std::runtime_error("The page is free already");
        }
    }

    void InternalReadPage(TKESPage& page) override {
        const auto found = Stored.find(page.PageNo());
        if (Failing || found == Stored.end() || found->second.empty()) throw std::runtime_error("Cannot read");
        std::ranges::copy(found->second, page.PageBuffer().begin());
        ++ReadCount;
    }

    void InternalWritePages(std::span<TKESPage* const> pages) override {
        if (Failing) throw std::runtime_error("Cannot write");
        for (const TKESPage* page : pages)
            Stored[page->PageNo()].assign(page->PageBuffer().begin(), page->PageBuffer().end());
    }

    bool IsCachedPageCurrent(TKESPage& page) override {
        return std::ranges::equal(page.PageBuffer(), Stored[page.PageNo()]);
    }
};

}  // namespace kes
