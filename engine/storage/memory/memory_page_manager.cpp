#include "engine/storage/memory/memory_page_manager.hpp"

#include <utility>

#include "engine/foundation/exception.hpp"

namespace kes {
namespace {

[[noreturn]] void RaiseNotAllocated(int errorCode) {
    throw EKESException(errorCode, "Page allocation not released");
}

}  // namespace

TKESMemoryPageManager::TKESMemoryPageManager(std::size_t maxMemoryPageCount)
    : TKESPageManager(TKESPageChanges::InPlace) {
    SetPageSize(MemoryPageSize, 0, maxMemoryPageCount);
}

void TKESMemoryPageManager::CheckAllocated(TPageNo pageNo, int errorCode) const {
    if (pageNo < 0 || pageNo >= FAllocatedPageMap.Size() || !FAllocatedPageMap.GetBit(pageNo))
        RaiseNotAllocated(errorCode);
}

std::vector<TPageNo> TKESMemoryPageManager::InternalAddPages(int count) {
    std::vector<TPageNo> numbers(count);
    for (TPageNo& pageNo : numbers) {
        pageNo = static_cast<TPageNo>(FAllocatedPageMap.FindBit(false).value_or(FAllocatedPageMap.Size()));
        if (pageNo == FAllocatedPageMap.Size()) FAllocatedPageMap.SetSize(pageNo + 1);
        FAllocatedPageMap.SetBit(pageNo, true);
    }
    return numbers;
}

void TKESMemoryPageManager::InternalRemovePages(std::vector<TPageNo>& pageNumbers) {
    for (const TPageNo pageNo : std::exchange(pageNumbers, {})) FAllocatedPageMap.SetBit(pageNo, false);
}

// Every page that exists is in the cache and stays there.
void TKESMemoryPageManager::InternalReadPage(TKESPage& /*page*/) {
    RaiseNotAllocated(10392);
}

void TKESMemoryPageManager::InternalWritePages(std::span<TKESPage* const> /*pages*/) {
    RaiseNotAllocated(10393);
}

}  // namespace kes
