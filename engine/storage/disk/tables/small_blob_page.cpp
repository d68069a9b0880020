#include "engine/storage/disk/tables/small_blob_page.hpp"

#include <algorithm>

namespace kes {

TKESSmallBlobPage::TKESSmallBlobPage(platform::TBytes data) {
    for (int count = platform::Load<std::uint16_t>(data); count > 0; --count) {
        const int offset = EndOffset();
        const std::int64_t room = std::ssize(data) - offset - TKESDiskBLOBHeader::Size;
        if (room < 0) RaiseInvalidBLOB();
        const auto header = TKESDiskBLOBHeader::Load(data.subspan(offset));
        if (header.DataSize < 0 || header.DataSize > room) RaiseInvalidBLOB();
        FEntries.push_back({offset, header});
    }
}

std::optional<TKESSmallBlobPage::TEntry> TKESSmallBlobPage::Find(std::uint16_t itemNo) const {
    const auto found = std::ranges::find(FEntries, itemNo, [](const TEntry& entry) { return entry.Header.ItemNo; });
    return found != FEntries.end() ? std::optional(*found) : std::nullopt;
}

// A page holds a few thousand entries at most, so the search ends far below LargeBLOBItemNo.
std::uint16_t TKESSmallBlobPage::NewItemNo() const {
    auto itemNo = static_cast<std::uint16_t>(BlobCount());
    while (Find(itemNo)) ++itemNo;
    return itemNo;
}

platform::TMutableBytes TKESSmallBlobPage::AddBlob(platform::TMutableBytes data,
                                                   const TKESDiskBLOBHeader& header) const {
    platform::Store<std::uint16_t>(data, 0, static_cast<std::uint16_t>(BlobCount() + 1));
    header.Store(data.subspan(EndOffset()));
    return data.subspan(EndOffset() + TKESDiskBLOBHeader::Size, header.DataSize);
}

void TKESSmallBlobPage::DeleteBlob(platform::TMutableBytes data, const TEntry& entry) const {
    platform::Store<std::uint16_t>(data, 0, static_cast<std::uint16_t>(BlobCount() - 1));
    platform::CopyBytes(data.subspan(entry.Offset + entry.Size()), data.subspan(entry.Offset));
}

}  // namespace kes
