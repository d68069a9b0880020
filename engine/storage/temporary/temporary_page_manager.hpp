#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "engine/storage/memory/memory_page_manager.hpp"
#include "platform/system/file.hpp"

namespace kes {

/// The pages of temporary indexes and of the indexes of temporary tables. When they outgrow their share of the memory,
/// those used longest ago go to a temporary file, where page n lies at n times the page size.
class TKESTemporaryPageManager final : public TKESMemoryPageManager {
public:
    explicit TKESTemporaryPageManager(bool disableTempFiles);

private:
    void InternalReadPage(TKESPage& page) override;
    void InternalWritePages(std::span<TKESPage* const> pages) override;

    std::int64_t OffsetOf(const TKESPage& page) const { return std::int64_t{page.PageNo()} * PageSize(); }

    std::unique_ptr<platform::TFile> FTempPageFile;
};

}  // namespace kes
