#pragma once

#include <cstddef>
#include <limits>
#include <span>
#include <vector>

#include "engine/foundation/bits_array.hpp"
#include "engine/storage/pages/page_manager.hpp"

namespace kes {

/// Pages without a header that never leave the cache, for the indexes of tables that live in the process. They are
/// changed in place, like the records that they index. A new page takes the lowest free number.
class TKESMemoryPageManager : public TKESPageManager {
public:
    static constexpr int MemoryPageSize = 4096;

    TKESMemoryPageManager() : TKESMemoryPageManager(std::numeric_limits<std::size_t>::max()) {}

protected:
    /// For a store that has somewhere else to keep the pages beyond that many.
    explicit TKESMemoryPageManager(std::size_t maxMemoryPageCount);

    /// Raises `errorCode` unless the page exists.
    void CheckAllocated(TPageNo pageNo, int errorCode) const;

private:
    std::vector<TPageNo> InternalAddPages(int count) final;
    void InternalRemovePages(std::vector<TPageNo>& pageNumbers) final;
    void InternalReadPage(TKESPage& page) override;
    void InternalWritePages(std::span<TKESPage* const> pages) override;

    TKESBitsArray FAllocatedPageMap;
};

}  // namespace kes
