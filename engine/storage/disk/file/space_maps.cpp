#include "engine/storage/disk/file/space_maps.hpp"

#include <algorithm>
#include <bit>
#include <utility>

#include "platform/base/scope.hpp"

namespace kes {

TKESMapPage::TKESMapPage(platform::TByteVector bytes)
    : FBytes(std::move(bytes)), FStored(FBytes), FEntryBits(Type() == TKESPageType::EAM ? 2 : 1) {}

unsigned TKESMapPage::Entry(std::int64_t index) const {
    const std::int64_t bit = index * FEntryBits;
    return (std::to_integer<unsigned>(FBytes[TKESDiskPageHeader::Size + bit / 8]) >> bit % 8) % (1U << FEntryBits);
}

void TKESMapPage::SetEntry(std::int64_t index, unsigned value) {
    const unsigned difference = Entry(index) ^ value;
    if (difference == 0) return;
    const std::size_t bit = index * FEntryBits;
    Data()[bit / 8] ^= static_cast<std::byte>(difference << bit % 8);
    FSearchStart = std::min(FSearchStart, bit / 8);
    FIsChanged = true;
    AdvancePageState(FBytes);
}

std::optional<std::int64_t> TKESMapPage::FindOpenEntry() {
    const platform::TBytes data = Data();
    const unsigned highestBits = FEntryBits == 2 ? 0xAA : 0xFF;
    for (; FSearchStart < data.size(); ++FSearchStart) {
        if (const unsigned open = ~std::to_integer<unsigned>(data[FSearchStart]) & highestBits) {
            return (FSearchStart * 8 + std::countr_zero(open)) / FEntryBits;
        }
    }
    return std::nullopt;
}

// A write that fails may have changed the page all the same, so it counts as written.
void TKESMapPage::Write(TKESPageFile& file, TPageNo pageNo) {
    if (!FIsChanged) return;
    const platform::TBytes page = FBytes;
    FIsWritten = true;
    file.WritePages(pageNo, {&page, 1});
    FIsChanged = false;
}

void MarkFileDamaged(TKESPageFile& file) noexcept {
    platform::Quietly([&] {
        TKESDBHeaderState marked = file.HeaderState();
        marked.WriteChangesState = TKESDBHeaderState::Writing;
        file.WriteHeaderState(marked);
    });
}

void TKESMapPage::WriteBack(TKESPageFile& file, TPageNo pageNo) const {
    const platform::TBytes page = FStored;
    file.WritePages(pageNo, {&page, 1});
}

void TKESMapPage::KeepWritten() {
    if (!FIsWritten) return;
    std::ranges::copy(FBytes, FStored.begin());
    FIsWritten = false;
}

TKESMapPage& TKESSpaceMaps::Page(std::int64_t pageNo, TKESPageType type, int errorCode) {
    auto found = FPages.find(pageNo);
    if (found == FPages.end()) {
        platform::TByteVector bytes(LFile.PageSize());
        LFile.ReadPages(static_cast<TPageNo>(pageNo), bytes);
        found = FPages.try_emplace(pageNo, std::move(bytes)).first;
    }
    CheckPageType(found->second.Type(), type, errorCode);
    return found->second;
}

// The file has no such page yet, or none that counts: what it had goes unread.
void TKESSpaceMaps::CreatePage(std::int64_t pageNo, TKESPageType type) {
    platform::TByteVector bytes(LFile.PageSize());
    InitPageHeader(bytes, type);
    TKESMapPage page(std::move(bytes));
    page.SetEntry(0, 1);
    FPages.insert_or_assign(pageNo, std::move(page));
}

void TKESSpaceMaps::WriteChanged(TKESPageType type, TPageNo firstPageNo) {
    for (auto& [pageNo, page] : FPages) {
        if (pageNo < firstPageNo || page.Type() != type) continue;
        if (!page.IsChanged()) continue;
        if (!page.IsWritten()) FWritten.push_back(pageNo);
        page.Write(LFile, static_cast<TPageNo>(pageNo));
    }
}

void TKESSpaceMaps::ReserveWrites() {
    FWritten.reserve(FWritten.size() + FPages.size());
}

void TKESSpaceMaps::WriteBack(TPageNo pageCount) {
    for (auto pageNo = FWritten.rbegin(); pageNo != FWritten.rend(); ++pageNo) {
        const auto page = FPages.find(*pageNo);
        if (*pageNo < pageCount && page != FPages.end()) page->second.WriteBack(LFile, static_cast<TPageNo>(*pageNo));
    }
    FWritten.clear();
    Forget();
}

void TKESSpaceMaps::KeepWritten() {
    for (const std::int64_t pageNo : FWritten) {
        if (const auto page = FPages.find(pageNo); page != FPages.end()) page->second.KeepWritten();
    }
    FWritten.clear();
}

}  // namespace kes
