#include "engine/storage/disk/system/direct_file.hpp"

#include <algorithm>
#include <array>

#include "engine/foundation/exception.hpp"
#include "engine/storage/disk/system/internal_file_header.hpp"

namespace kes {
namespace {

using platform::TByteRange;

/// The page header and, for a first page, the file header.
using TPageStart = std::array<std::byte, TKESDiskPageHeader::Size + TKESInternalFileHeader::Size>;

TPageStart ReadPageStart(TKESPageFile& file, TPageNo pageNo, TKESPageType expectedType) {
    TPageStart start{};
    file.DatabaseFile().ReadBuffer(start, file.PageOffset(pageNo), 10474);
    const TKESPageType type = TKESDiskPageHeader::PageType.Get(start);
    if (type != expectedType) {
        throw EKESException(20155, "Invalid PageType found: %d but expecting: %d", type, expectedType);
    }
    return start;
}

}  // namespace

TPageNo TKESInternalDBDirectAccessFile::CreateFile(TKESDiskPageManager& pageManager, TKESPageType pageType,
                                                   std::int32_t size) {
    const TKESInternalFileHeader header{.StoredSize = size};
    auto pages = pageManager.AddPages(SystemSessionID, pageType, header.PageCount(pageManager.PageDataSize()));
    header.Store(pages.front().DataForWriting());
    for (std::size_t i = 1; i < pages.size(); ++i) {
        TKESDiskPageHeader::NextPageNo.Set(pages[i - 1].HeaderForWriting(), pages[i].PageNo());
    }
    return pages.front().PageNo();
}

TKESInternalDBDirectAccessFile::TKESInternalDBDirectAccessFile(TKESPageFile& file, TKESPageType pageType,
                                                               TPageNo startPageNo)
    : LFile(file), FFilePages{startPageNo} {
    TPageStart start = ReadPageStart(file, startPageNo, pageType);
    auto header = TKESInternalFileHeader::Load(platform::TBytes(start).subspan(TKESDiskPageHeader::Size));
    if (header.StoredSize < 0) RaiseInvalidFormat();
    if (TKESDiskPageHeader::NextPageNo.Get(start) == InvalidPageNo) {
        header.StoredSize = std::min(header.StoredSize, file.PageDataSize() - TKESInternalFileHeader::Size);
    }
    const int pageCount = header.PageCount(file.PageDataSize());
    if (pageCount > 1 && pageCount > file.StoredPageCount()) RaiseInvalidFormat();

    FFileSize = header.StoredSize;
    while (std::ssize(FFilePages) < pageCount) {
        FFilePages.push_back(TKESDiskPageHeader::NextPageNo.Get(start));
        start = ReadPageStart(file, FFilePages.back(), pageType);
    }
}

TByteRange TKESInternalDBDirectAccessFile::Locate(int position, int count) const {
    if (position < 0 || position >= FFileSize) {
        throw EKESException(20159, "Seek position bigger then file size. FileSize=%d. Position=%d", FFileSize,
                            position);
    }
    const std::int64_t chainOffset = std::int64_t{position} + TKESInternalFileHeader::Size;
    const std::int64_t dataOffset = chainOffset % LFile.PageDataSize();
    return {LFile.PageOffset(FFilePages[chainOffset / LFile.PageDataSize()]) + TKESDiskPageHeader::Size + dataOffset,
            std::min<std::int64_t>(count, LFile.PageDataSize() - dataOffset)};
}

template <class TVisit>
bool TKESInternalDBDirectAccessFile::ForEachPiece(int position, int count, TVisit visit) const {
    for (const int end = position + count; position < end;) {
        const TByteRange piece = Locate(position, end - position);
        if (!visit(piece, position)) return false;
        position += static_cast<int>(piece.Count);
    }
    return true;
}

void TKESInternalDBDirectAccessFile::ReadBuffer(platform::TMutableBytes buffer, int position) const {
    ForEachPiece(position, static_cast<int>(buffer.size()), [&](TByteRange piece, int at) {
        LFile.DatabaseFile().ReadBuffer(buffer.subspan(at - position, piece.Count), piece.Offset, 10474);
        return true;
    });
}

void TKESInternalDBDirectAccessFile::WriteBuffer(platform::TBytes buffer, int position) const {
    if (position + std::ssize(buffer) > FFileSize) {
        throw EKESException(20158, "Cannot write after end of file. FileSize=%d. Position=%d, Count=%d", FFileSize,
                            position, buffer.size());
    }
    ForEachPiece(position, static_cast<int>(buffer.size()), [&](TByteRange piece, int at) {
        LFile.DatabaseFile().WriteBuffer(buffer.subspan(at - position, piece.Count), piece.Offset, 10475);
        return true;
    });
}

bool TKESInternalDBDirectAccessFile::LockAllBytes() const {
    std::vector<TByteRange> taken;
    const bool gotAll = ForEachPiece(0, FFileSize, [&](TByteRange piece, int /*at*/) {
        if (!LFile.DatabaseFile().LockByte(piece)) return false;
        taken.push_back(piece);
        return true;
    });
    if (gotAll) return true;
    for (const TByteRange piece : taken) LFile.DatabaseFile().UnlockByte(piece);
    return false;
}

bool TKESInternalDBDirectAccessFile::IsRegionLocked(int position, int count) const {
    return !ForEachPiece(position, count,
                         [&](TByteRange piece, int /*at*/) { return !LFile.DatabaseFile().FindLock(piece); });
}

std::vector<int> TKESInternalDBDirectAccessFile::LockedBytes(int position, int count) const {
    std::vector<int> positions;
    ForEachPiece(position, count, [&](TByteRange piece, int at) {
        // The system names any one lock within a range, so both sides of it have to be searched again.
        for (std::vector<TByteRange> unsearched{piece}; !unsearched.empty();) {
            const TByteRange range = unsearched.back();
            unsearched.pop_back();
            const auto lock = range.Count > 0 ? LFile.DatabaseFile().FindLock(range) : std::nullopt;
            if (!lock) continue;
            for (std::int64_t offset = lock->Offset; offset < lock->End(); ++offset) {
                positions.push_back(at + static_cast<int>(offset - piece.Offset));
            }
            unsearched.push_back({range.Offset, lock->Offset - range.Offset});
            unsearched.push_back({lock->End(), range.End() - lock->End()});
        }
        return true;
    });
    return positions;
}

}  // namespace kes
