#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/storage/disk/tables/blob_header.hpp"

namespace kes {

/// The directory of a page that small BLOB values share. The page's data is a count of 2 bytes and then that many
/// entries without gaps, each a TKESDiskBLOBHeader and the stored bytes.
class TKESSmallBlobPage {
public:
    struct TEntry {
        int Size() const { return TKESDiskBLOBHeader::Size + static_cast<int>(Header.DataSize); }
        platform::TBytes StoredBytes(platform::TBytes data) const {
            return data.subspan(Offset + TKESDiskBLOBHeader::Size, Header.DataSize);
        }

        int Offset;
        TKESDiskBLOBHeader Header;
    };

    /// Whether a value of that stored size belongs on a shared page.
    static bool IsSmall(std::int64_t dataSize, int pageDataSize) {
        return CountSize + TKESDiskBLOBHeader::Size + dataSize < pageDataSize;
    }

    /// Raises 20248 when an entry reaches beyond the page.
    explicit TKESSmallBlobPage(platform::TBytes data);

    int BlobCount() const { return static_cast<int>(FEntries.size()); }
    /// Where the next entry would start.
    int EndOffset() const { return FEntries.empty() ? CountSize : FEntries.back().Offset + FEntries.back().Size(); }
    std::optional<TEntry> Find(std::uint16_t itemNo) const;
    std::uint16_t NewItemNo() const;

    // These change the page that the object was made from, and leave the object out of date.

    /// Appends an entry, which must fit, and returns the place for its stored bytes.
    platform::TMutableBytes AddBlob(platform::TMutableBytes data, const TKESDiskBLOBHeader& header) const;
    void DeleteBlob(platform::TMutableBytes data, const TEntry& entry) const;

private:
    static constexpr int CountSize = 2;

    std::vector<TEntry> FEntries;
};

}  // namespace kes
