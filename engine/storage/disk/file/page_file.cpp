#include "engine/storage/disk/file/page_file.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "engine/foundation/exception.hpp"
#include "platform/system/random.hpp"

namespace kes {
namespace {

using platform::TBytes;
using platform::TMutableBytes;

constexpr int CryptoHeaderOffset = TKESDBHeader::Size;
constexpr int LockedBytesOffset = CryptoHeaderOffset + TKESCryptoHeader::Size;
constexpr int PreambleSize = LockedBytesOffset + TKESLockedBytes::Size + LastObjectIDSize;

constexpr std::int32_t HighestPageState = 0x7FFFFFFC;
constexpr int ReadOnlyObjectIDSpread = 10000;

/// The signature found where ours should be, quoted when it is plain text, else as hex, so that noise is not shown.
std::string SignatureText(const std::string& signature) {
    if (std::ranges::all_of(signature, [](char c) { return c >= ' ' && c <= '~'; })) return "'" + signature + "'";
    constexpr std::string_view digits = "0123456789ABCDEF";
    std::string hex = "0x";
    for (const char c : signature) {
        hex += digits[static_cast<unsigned char>(c) >> 4];
        hex += digits[static_cast<unsigned char>(c) & 0xF];
    }
    return hex;
}

}  // namespace

void TKESPageFile::WritePreamble(TKESDatabaseFile& file, const TKESDBHeader& header,
                                 const TKESCryptoHeader& cryptoHeader) {
    std::array<std::byte, PreambleSize> preamble{};
    header.Store(preamble);
    cryptoHeader.Store(TMutableBytes(preamble).subspan(CryptoHeaderOffset));
    platform::Store<std::int16_t>(preamble, LockedBytesOffset, TKESLockedBytes::Size);
    file.WriteBuffer(preamble, 0, 10462);
}

TKESPageFile::TKESPageFile(TKESDatabaseFile file)
    : FDatabaseFile(std::move(file)), FOffsetToDBHeader(FDatabaseFile.FindSignature()) {
    ReadPreamble();
}

// What is read here never changes, so it needs no lock; and where the lock bytes are is not known before.
void TKESPageFile::ReadPreamble() {
    std::array<std::byte, TKESDBHeader::Size> header{};
    FDatabaseFile.ReadBuffer(header, FOffsetToDBHeader, 10464);
    FDBHeader = TKESDBHeader::Load(header);
    if (FDBHeader.Signature != DatabaseSignature) {
        throw EKESException(10470, "Invalid file format. Found signature: %s, expected: '%s'",
                            SignatureText(FDBHeader.Signature), DatabaseSignature);
    }
    if (FDBHeader.HeaderSize < TKESDBHeader::Size || FDBHeader.PageSize < MinPageSize ||
        FDBHeader.PageCountInExtent == 0) {
        RaiseInvalidFormat();
    }

    const std::int64_t offsetToCryptoHeader = FOffsetToDBHeader + FDBHeader.HeaderSize;
    std::array<std::byte, TKESCryptoHeader::Size + sizeof(std::int16_t)> rest{};
    FDatabaseFile.ReadBuffer(rest, offsetToCryptoHeader, 30439);
    FCryptoHeader = TKESCryptoHeader::Load(rest);
    const int lockedByteSize = platform::Load<std::int16_t>(rest, TKESCryptoHeader::Size);
    if (FCryptoHeader.CryptoHeaderSize != TKESCryptoHeader::Size || lockedByteSize <= TKESLockedBytes::DBHeaderByte) {
        RaiseInvalidFormat();
    }

    FOffsetToLockedBytes = offsetToCryptoHeader + TKESCryptoHeader::Size;
    FOffsetToLastObjectID = FOffsetToLockedBytes + lockedByteSize;
    FOffsetToFirstPage = FOffsetToLastObjectID + LastObjectIDSize;
}

TKESByteLock TKESPageFile::LockDBHeader(int errorCode) {
    TKESByteLock lock(FDatabaseFile, FOffsetToLockedBytes + TKESLockedBytes::DBHeaderByte, ShortLockPatience);
    if (!lock) throw EKESException(errorCode, "Database is locked");
    if (!FHeaderStateIsCurrent) {
        FHeaderState = ReadHeaderStateUnlocked();
        FHeaderStateIsCurrent = FIsSoleWriter;
    }
    return lock;
}

TKESDBHeaderState TKESPageFile::ReadHeaderStateUnlocked() {
    std::array<std::byte, TKESDBHeaderState::Size> bytes{};
    FDatabaseFile.ReadBuffer(bytes, FOffsetToDBHeader + TKESDBHeaderState::Offset, 10464);
    return TKESDBHeaderState::Load(bytes);
}

void TKESPageFile::WriteHeaderState(const TKESDBHeaderState& state) {
    std::array<std::byte, TKESDBHeaderState::Size> bytes{};
    state.Store(bytes);
    FHeaderStateIsCurrent = false;
    FDatabaseFile.WriteBuffer(bytes, FOffsetToDBHeader + TKESDBHeaderState::Offset, 10462);
    FHeaderState = state;
    FHeaderStateIsCurrent = FIsSoleWriter;
}

TKESByteLock TKESPageFile::LockTables() {
    TKESByteLock lock(FDatabaseFile, FOffsetToLockedBytes + TKESLockedBytes::TablesByte, ShortLockPatience);
    if (!lock) throw EKESException(20210, "Database tables are locked");
    return lock;
}

std::int32_t TKESPageFile::GetNextObjectID() {
    const TKESByteLock lock(FDatabaseFile, FOffsetToLastObjectID, ShortLockPatience);
    if (!lock) throw EKESException(30401, "Cannot get NextObjectID. File area is Locked.");
    std::array<std::byte, LastObjectIDSize> bytes{};
    FDatabaseFile.ReadBuffer(bytes, FOffsetToLastObjectID, 30400);
    const std::uint32_t next = platform::Load<std::uint32_t>(bytes) + 1;
    if (FDatabaseFile.IsReadOnly()) return static_cast<std::int32_t>(next + platform::Random(ReadOnlyObjectIDSpread));
    platform::Store<std::uint32_t>(bytes, 0, next);
    FDatabaseFile.WriteBuffer(bytes, FOffsetToLastObjectID, 30404);
    return static_cast<std::int32_t>(next);
}

std::int64_t TKESPageFile::PageOffset(TPageNo pageNo) const {
    if (pageNo < 0) throw EKESException(10471, "Invalid PageNo = %d", pageNo);
    return FOffsetToFirstPage + std::int64_t{pageNo} * PageSize();
}

std::int64_t TKESPageFile::StoredPageCount() {
    return std::max<std::int64_t>(FDatabaseFile.Size() - FOffsetToFirstPage, 0) / PageSize();
}

void TKESPageFile::ReadPages(TPageNo first, std::span<const TMutableBytes> pages) {
    const std::size_t pageSize = PageSize();
    std::size_t count = FDatabaseFile.ReadBuffers(pages, PageOffset(first), 20299);
    for (const TMutableBytes buffer : pages) {
        const std::size_t read = std::min(count, buffer.size());
        count -= read;
        for (std::size_t at = read - read % pageSize; at < buffer.size(); at += pageSize) {
            MakeBlankPage(buffer.subspan(at, pageSize));
        }
    }
}

void TKESPageFile::WritePages(TPageNo first, std::span<const TBytes> pages) {
    FDatabaseFile.WriteBuffers(pages, PageOffset(first), 10469);
}

std::int32_t TKESPageFile::ReadPageState(TPageNo pageNo) {
    std::array<std::byte, sizeof(std::int32_t)> bytes{};
    const std::size_t count =
        FDatabaseFile.ReadBuffer(bytes, PageOffset(pageNo) + TKESDiskPageHeader::State.Offset, 20197);
    return count == bytes.size() ? platform::Load<std::int32_t>(bytes) : RemovedPageState;
}

void TKESPageFile::WritePageState(TPageNo pageNo, std::int32_t state) {
    std::array<std::byte, sizeof(std::int32_t)> bytes{};
    platform::Store<std::int32_t>(bytes, 0, state);
    FDatabaseFile.WriteBuffer(bytes, PageOffset(pageNo) + TKESDiskPageHeader::State.Offset, 20198);
}

void MakeBlankPage(TMutableBytes page) {
    std::ranges::fill(page, std::byte{0});
    InitPageHeader(page, TKESPageType::Unknown);
    TKESDiskPageHeader::State.Set(page, RemovedPageState);
}

void AdvancePageState(TMutableBytes page) {
    const std::int32_t state = TKESDiskPageHeader::State.Get(page);
    TKESDiskPageHeader::State.Set(page, state >= HighestPageState ? 0 : state + 1);
}

}  // namespace kes
