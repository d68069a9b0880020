#include "engine/storage/disk/tables/disk_blob_manager.hpp"

#include <memory>

#include "engine/codecs/streams/temporary_stream.hpp"
#include "engine/foundation/record_buffer.hpp"
#include "engine/storage/disk/tables/large_blob.hpp"
#include "engine/storage/disk/tables/small_blob_page.hpp"
#include "engine/storage/table/table_data.hpp"

namespace kes {
namespace {

/// Older files mark large values with this number, which a small value may have too.
constexpr std::uint16_t AmbiguousItemNo = 255;

}  // namespace

TKESStoredBLOB TKESDiskBlobManager::Read(TSessionID sessionID, TKESPageItemID location) {
    auto data = std::make_unique<TKESTemporaryStream>(LTableData.DisableTempFiles());
    TKESDiskBLOBHeader header;
    if (IsLarge(sessionID, location)) {
        const TKESLargeBlob blob(LPageManager, sessionID, location.PageNo);
        header = blob.Header();
        blob.CopyTo(*data);
    } else {
        header = ReadSmall(sessionID, location, *data);
    }
    if (header.UncompressedSize < 0) RaiseInvalidBLOB();
    return {header.NumBlocks, header.UncompressedSize, std::move(data)};
}

std::int64_t TKESDiskBlobManager::SizeOf(TSessionID sessionID, TKESPageItemID location) {
    // A small value lies on the one page that has to be read for its header anyway.
    if (!IsLarge(sessionID, location)) return Read(sessionID, location).UncompressedSize;
    const std::int64_t size = TKESLargeBlob(LPageManager, sessionID, location.PageNo).Header().UncompressedSize;
    if (size < 0) RaiseInvalidBLOB();
    return size;
}

TKESPageItemID TKESDiskBlobManager::Write(TSessionID sessionID, const TKESStoredBLOB& value) {
    const TKESDiskBLOBHeader header{
        .NumBlocks = value.NumBlocks, .DataSize = value.Data->Size(), .UncompressedSize = value.UncompressedSize};
    value.Data->SetPosition(0);
    if (TKESSmallBlobPage::IsSmall(header.DataSize, LPageManager.PageDataSize())) {
        return WriteSmall(sessionID, header, *value.Data);
    }
    return {TKESLargeBlob::Write(LPageManager, sessionID, header, *value.Data), LargeBLOBItemNo};
}

void TKESDiskBlobManager::Delete(TSessionID sessionID, TKESPageItemID location) {
    if (!IsLarge(sessionID, location)) return DeleteSmall(sessionID, location);
    RemovePages(sessionID, TKESLargeBlob(LPageManager, sessionID, location.PageNo).Pages());
}

void TKESDiskBlobManager::Empty(TSessionID sessionID) {
    RemovePages(sessionID, ValuePages(sessionID));
    FBlobPageIndex.EmptyIndex(sessionID);
}

std::vector<TPageNo> TKESDiskBlobManager::ValuePages(TSessionID sessionID) const {
    const TKESBaseFieldManager& fields = LTableData.FieldManager();
    platform::TByteVector record(fields.MemoryRecordSize());
    TKESNavigationInfo step{.GetRecordMode = grmNext, .RecordBuffer = record, .FirstPosition = true};
    const auto nextRecord = [&] {
        LTableData.RecordManager().GetRecordBuffer(sessionID, step);
        return step.GetRecordResult == grrOK;
    };

    std::vector<TPageNo> pageNumbers;
    while (nextRecord()) {
        for (const int fieldNo : fields.BLOBFieldNumbers()) {
            const TKESFieldDef& field = fields.FieldDefs()[fieldNo];
            const auto location = TKESPageItemID::Load(field.DataIn(record));
            if (IsFieldNull(field, record) || !IsBLOBLocation(location) || !IsLarge(sessionID, location)) continue;
            const TKESLargeBlob blob(LPageManager, sessionID, location.PageNo);
            pageNumbers.insert(pageNumbers.end(), blob.Pages().begin(), blob.Pages().end());
        }
    }
    for (const auto& entry : FBlobPageIndex.Entries(sessionID)) pageNumbers.push_back(entry.PageNo);
    return pageNumbers;
}

void TKESDiskBlobManager::RemovePages(TSessionID sessionID, std::span<const TPageNo> pageNumbers) {
    for (const TPageNo pageNo : pageNumbers) {
        if (!LPageManager.IsPageOf(sessionID, pageNo, TKESPageType::Blob)) RaiseInvalidBLOB();
        LPageManager.RemovePage(sessionID, pageNo);
    }
}

bool TKESDiskBlobManager::IsLarge(TSessionID sessionID, TKESPageItemID location) const {
    return location.PageItemNo == LargeBLOBItemNo ||
           (location.PageItemNo == AmbiguousItemNo && !FBlobPageIndex.Contains(sessionID, location.PageNo));
}

TKESDiskBLOBHeader TKESDiskBlobManager::ReadSmall(TSessionID sessionID, TKESPageItemID location,
                                                  platform::TStream& target) {
    const TKESPageHandle page = GetBlobPage(LPageManager, sessionID, location.PageNo);
    const auto entry = TKESSmallBlobPage(page.Data()).Find(location.PageItemNo);
    if (!entry) return {};
    target.WriteBuffer(entry->StoredBytes(page.Data()));
    return entry->Header;
}

TKESPageItemID TKESDiskBlobManager::WriteSmall(TSessionID sessionID, TKESDiskBLOBHeader header,
                                               platform::TStream& source) {
    const int size = TKESDiskBLOBHeader::Size + static_cast<int>(header.DataSize);
    const auto pageWithRoom = FBlobPageIndex.FindPageForNewBlob(sessionID, size);
    TKESPageHandle page = pageWithRoom ? GetBlobPage(LPageManager, sessionID, *pageWithRoom)
                                       : LPageManager.AddPage(sessionID, TKESPageType::Blob);
    const TKESSmallBlobPage directory(page.Data());
    if (directory.EndOffset() + size > LPageManager.PageDataSize()) {
        throw EKESException(20290,
                            "Cannot add blob. Page is full: BlobCount=%d, BlobOffset=%d, BlobSize=%d, PageDataSize=%d, "
                            "SizeInBlobPageIndex=%d",
                            directory.BlobCount(), directory.EndOffset(), size, LPageManager.PageDataSize(),
                            FBlobPageIndex.GetBlobPageAllocatedSpace(sessionID, page.PageNo()).value_or(-1));
    }
    header.ItemNo = directory.NewItemNo();
    source.ReadBuffer(directory.AddBlob(page.DataForWriting(), header));
    FBlobPageIndex.AddBlob(sessionID, page.PageNo(), size);
    return {page.PageNo(), header.ItemNo};
}

void TKESDiskBlobManager::DeleteSmall(TSessionID sessionID, TKESPageItemID location) {
    TKESPageHandle page = GetBlobPage(LPageManager, sessionID, location.PageNo);
    const TKESSmallBlobPage directory(page.Data());
    const auto entry = directory.Find(location.PageItemNo);
    if (!entry) throw EKESException(20171, "Cannot find blob field");
    directory.DeleteBlob(page.DataForWriting(), *entry);
    if (directory.BlobCount() == 1) LPageManager.RemovePage(sessionID, location.PageNo);
    FBlobPageIndex.DeleteBlob(sessionID, location.PageNo, entry->Size());
}

}  // namespace kes
