#pragma once

#include <cstdint>
#include <vector>

#include "engine/storage/pages/page.hpp"

namespace kes {

/// Spares a multi-user database the read that asks whether a cached page is still current.
///
/// Each table has a stamp, which it replaces whenever it finds that somebody else has changed it. A page of the table
/// that was found current gets that stamp. While the table is locked against writers and its stamp is known to be
/// valid, pages that carry it are taken on trust.
class TKESDiskTablePagesCacheManager {
public:
    /// Stands for "trust nothing", and is the stamp of a page that has just been read.
    static constexpr std::uint64_t NoStamp = 0;

    /// One that no page carries.
    std::uint64_t NewStamp() { return ++FLastStamp; }

    /// Until the matching EndWorkWithTable, the record, BLOB and index pages asked for are of the table with that
    /// stamp.
    void BeginWorkWithTable(std::uint64_t stamp) { FWorkStamps.push_back(stamp); }
    void EndWorkWithTable() noexcept { FWorkStamps.pop_back(); }

    bool IsTrusted(const TKESPage& page) const { return page.Stamp() != NoStamp && page.Stamp() == WorkStamp(); }

    /// The page has just been read, or compared with the file.
    void NoteCurrent(TKESPage& page) const {
        const TKESPageType type = TKESDiskPageHeader::PageType.Get(page.PageBuffer());
        if (type == TKESPageType::Record || type == TKESPageType::Blob || type == TKESPageType::Index) {
            page.SetStamp(WorkStamp());
        }
    }

private:
    std::uint64_t WorkStamp() const { return FWorkStamps.empty() ? NoStamp : FWorkStamps.back(); }

    std::uint64_t FLastStamp = NoStamp;
    /// Innermost last: a filter on one table may read another.
    std::vector<std::uint64_t> FWorkStamps;
};

}  // namespace kes
