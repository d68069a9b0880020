#include "engine/storage/disk/system/transacted_file.hpp"

#include <algorithm>

#include "engine/codecs/compression/buffer_compression.hpp"
#include "engine/foundation/exception.hpp"

namespace kes {
namespace {

using platform::TBytes;
using platform::TByteVector;

TPageNo NextPageNo(const TKESPageHandle& page) {
    return TKESDiskPageHeader::NextPageNo.Get(page.Header());
}

[[noreturn]] void RaiseShortFile(std::int64_t wanted, std::int64_t found) {
    throw EKESException(30388, "Cannot Read internal file. Bytes expected=%d. Bytes found=%d", wanted, found);
}

[[noreturn]] void RaiseDamaged() {
    throw EKESException(20189, "Table file decompression error. Possible table corruption");
}

/// Memory that runs out here is no damage: the sizes are checked before anything is allocated for them.
TByteVector Decompress(const TKESInternalFileHeader& header, TBytes stored) {
    if (!CanDecompressTo(header.CompressionAlgorithm, std::ssize(stored), header.DecompressedSize)) RaiseDamaged();
    auto content = DecompressBuffer(header.CompressionAlgorithm, stored, header.DecompressedSize);
    if (!content || std::ssize(*content) != header.DecompressedSize) RaiseDamaged();
    return std::move(*content);
}

}  // namespace

TPageNo TKESInternalDBTransactedAccessFile::CreateFile(TKESDiskPageManager& pageManager, TSessionID sessionID,
                                                       TKESPageType pageType) {
    TKESPageHandle page = pageManager.AddPage(sessionID, pageType);
    TKESInternalFileHeader().Store(page.DataForWriting());
    return page.PageNo();
}

TByteVector TKESInternalDBTransactedAccessFile::ReadFile(TSessionID sessionID) const {
    TKESPageHandle page = FirstPage(sessionID);
    const auto header = TKESInternalFileHeader::Load(page.Data());
    if (PageCount(page) == 0) RaiseShortFile(header.StoredSize, 0);

    const std::size_t size = header.StoredSize;
    TByteVector stored;
    for (TBytes data = page.Data().subspan(TKESInternalFileHeader::Size);; data = page.Data()) {
        stored.insert(stored.end(), data.begin(), data.begin() + std::min(data.size(), size - stored.size()));
        if (stored.size() == size) break;
        if (NextPageNo(page) == InvalidPageNo) RaiseShortFile(header.StoredSize, std::ssize(stored));
        page = GetPage(sessionID, NextPageNo(page));
    }
    if (header.CompressionAlgorithm != acaNone) return Decompress(header, stored);
    if (header.DecompressedSize != header.StoredSize) RaiseShortFile(header.DecompressedSize, header.StoredSize);
    return stored;
}

void TKESInternalDBTransactedAccessFile::WriteFile(TSessionID sessionID, TBytes content,
                                                   TKESCompressionAlgorithm algorithm,
                                                   std::uint8_t compressionMode) const {
    const auto size = static_cast<std::int32_t>(content.size());
    if (algorithm == acaNone) return WriteChain(sessionID, {size, size, acaNone}, content);
    const auto stored = CompressBuffer(algorithm, compressionMode, content);
    if (!stored) throw EKESException(20187, "Table file compression error");
    WriteChain(sessionID, {static_cast<std::int32_t>(stored->size()), size, algorithm}, *stored);
}

void TKESInternalDBTransactedAccessFile::InitFileHeader(TSessionID sessionID) const {
    TKESInternalFileHeader().Store(FirstPage(sessionID).DataForWriting());
}

std::vector<TPageNo> TKESInternalDBTransactedAccessFile::Pages(TSessionID sessionID) const {
    TKESPageHandle page = FirstPage(sessionID);
    std::vector<TPageNo> pageNumbers{FStartPageNo};
    for (int index = 1, count = PageCount(page); index < count; ++index) {
        page = GetNextPage(sessionID, page, index);
        pageNumbers.push_back(page.PageNo());
    }
    return pageNumbers;
}

TKESPageHandle TKESInternalDBTransactedAccessFile::GetNextPage(TSessionID sessionID, const TKESPageHandle& page,
                                                               int index) const {
    if (NextPageNo(page) == InvalidPageNo) {
        throw EKESException(
            20300, "Error getting %d-th table file page. Probably database is corrupted and needs repair.", index);
    }
    return GetPage(sessionID, NextPageNo(page));
}

/// The length of the chain by its header, which bounds every walk; 0 when the size cannot be true.
int TKESInternalDBTransactedAccessFile::PageCount(const TKESPageHandle& firstPage) const {
    const auto header = TKESInternalFileHeader::Load(firstPage.Data());
    if (header.StoredSize < 0) return 0;
    const int count = header.PageCount(LPageManager.PageDataSize());
    return count == 1 || count <= LPageManager.PageFile().StoredPageCount() ? count : 0;
}

void TKESInternalDBTransactedAccessFile::WriteChain(TSessionID sessionID, const TKESInternalFileHeader& header,
                                                    TBytes stored) const {
    TKESPageHandle page = FirstPage(sessionID);
    const int oldCount = PageCount(page);
    const int newCount = header.PageCount(LPageManager.PageDataSize());
    if (newCount < oldCount) {
        const std::vector<TPageNo> chain = Pages(sessionID);
        for (const TPageNo pageNo : std::span(chain).subspan(newCount)) LPageManager.RemovePage(sessionID, pageNo);
    }

    header.Store(page.DataForWriting());
    for (int index = 1;; ++index) {
        const auto data = page.DataForWriting().subspan(index == 1 ? TKESInternalFileHeader::Size : 0);
        const TBytes piece = stored.first(std::min(stored.size(), data.size()));
        platform::CopyBytes(piece, data);
        stored = stored.subspan(piece.size());
        if (index == newCount) break;

        TKESPageHandle next =
            index < oldCount ? GetNextPage(sessionID, page, index) : LPageManager.AddPage(sessionID, FPageTypeID);
        TKESDiskPageHeader::NextPageNo.Set(page.HeaderForWriting(), next.PageNo());
        page = std::move(next);
    }
    TKESDiskPageHeader::NextPageNo.Set(page.HeaderForWriting(), InvalidPageNo);
}

}  // namespace kes
