#include "engine/storage/temporary/temporary_page_manager.hpp"

#include "engine/foundation/exception.hpp"
#include "engine/storage/temporary/spilling.hpp"

namespace kes {

TKESTemporaryPageManager::TKESTemporaryPageManager(bool disableTempFiles)
    : TKESMemoryPageManager(MaxItemsInMemory(MemoryPageSize, disableTempFiles)) {}

void TKESTemporaryPageManager::InternalReadPage(TKESPage& page) {
    CheckAllocated(page.PageNo(), 10396);
    if (!FTempPageFile || FTempPageFile->ReadAt(OffsetOf(page), page.PageBuffer()) < page.PageBuffer().size()) {
        throw EKESException(30482, "Invalid pointer");
    }
}

void TKESTemporaryPageManager::InternalWritePages(std::span<TKESPage* const> pages) {
    for (const TKESPage* page : pages) {
        CheckAllocated(page->PageNo(), 10397);
        ProvideSpillFile(FTempPageFile).WriteAt(OffsetOf(*page), page->PageBuffer());
    }
}

}  // namespace kes
