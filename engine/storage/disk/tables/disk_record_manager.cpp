#include "engine/storage/disk/tables/disk_record_manager.hpp"

#include "engine/foundation/exception.hpp"
#include "engine/storage/disk/disk_database_data.hpp"
#include "platform/base/scope.hpp"

namespace kes {

using platform::TBytes;

TKESDiskRecordManager::TKESDiskRecordManager(TKESDiskDatabaseData& databaseData,
                                             const TKESBaseFieldManager& fieldManager, TObjectID tableID)
    : TKESBaseRecordManager(fieldManager.MemoryRecordSize()),
      LDatabaseData(databaseData),
      LPageManager(databaseData.PageManager()),
      LFieldManager(fieldManager),
      FTableID(tableID),
      FLayout(LPageManager.PageDataSize(), fieldManager.DiskRecordSize()),
      FRecordPageIndex(LPageManager) {
    FRecordPageIndex.SetMaxRecordsOnPage(FLayout.MaxRecordsOnPage());
}

void TKESDiskRecordManager::Empty(TSessionID sessionID) {
    for (const auto& entry : FRecordPageIndex.Entries(sessionID)) {
        if (LPageManager.IsPageOf(sessionID, entry.PageNo, TKESPageType::Record, FTableID)) {
            LPageManager.RemovePage(sessionID, entry.PageNo);
        }
    }
    FRecordPageIndex.EmptyIndex(sessionID);
    SetCounters(0, 0);
}

TKESPageItemID TKESDiskRecordManager::AddRecord(TSessionID sessionID, TBytes record) {
    const auto pageWithRoom = FRecordPageIndex.FindPageForNewRecord(sessionID);
    TKESPageHandle page = pageWithRoom ? GetPageWithRoom(sessionID, *pageWithRoom)
                                       : LPageManager.AddPage(sessionID, TKESPageType::Record);
    if (!pageWithRoom) TKESDiskPageHeader::ObjectID.Set(page.HeaderForWriting(), FTableID);
    const auto slot = FLayout.FindFreeSlot(page.Data());
    if (!slot) throw EKESException(20141, "Cannot add record to page. Page is full");

    const platform::TMutableBytes data = page.DataForWriting();
    LFieldManager.MemRecordBufferToDiskRecordBuffer(record, FLayout.SlotForWriting(data, *slot));
    TKESSmallRecordPage::SetOccupied(data, *slot, true);
    CountChange(1);
    FRecordPageIndex.AddRecord(sessionID, page.PageNo());
    return {page.PageNo(), static_cast<std::uint16_t>(*slot)};
}

bool TKESDiskRecordManager::UpdateRecord(TSessionID sessionID, TBytes record, TKESPageItemID recordID) {
    TKESPageHandle page = GetRecordPage(sessionID, recordID.PageNo);
    if (!FLayout.IsOccupied(page.Data(), recordID.PageItemNo)) return false;
    LFieldManager.MemRecordBufferToDiskRecordBuffer(record,
                                                    FLayout.SlotForWriting(page.DataForWriting(), recordID.PageItemNo));
    CountChange(0);
    return true;
}

bool TKESDiskRecordManager::DeleteRecord(TSessionID sessionID, TKESPageItemID recordID) {
    TKESPageHandle page = GetRecordPage(sessionID, recordID.PageNo);
    if (!FLayout.IsOccupied(page.Data(), recordID.PageItemNo)) return false;
    TKESSmallRecordPage::SetOccupied(page.DataForWriting(), recordID.PageItemNo, false);
    CountChange(-1);
    const int remaining = FLayout.RecordCount(page.Data());
    if (remaining == 0) LPageManager.RemovePage(sessionID, recordID.PageNo);
    FRecordPageIndex.DeleteRecord(sessionID, recordID.PageNo, remaining);
    return true;
}

bool TKESDiskRecordManager::ReadRecord(TSessionID sessionID, TKESPageItemID recordID, platform::TMutableBytes record) {
    const auto page = FindRecordPage(sessionID, recordID.PageNo);
    if (!page || !FLayout.IsOccupied(page->Data(), recordID.PageItemNo)) return false;
    if (!record.empty()) {
        LFieldManager.DiskRecordBufferToMemRecordBuffer(FLayout.Slot(page->Data(), recordID.PageItemNo), record);
    }
    return true;
}

void TKESDiskRecordManager::GetRecordBuffer(TSessionID sessionID, TKESNavigationInfo& info) {
    const bool isAtAnEnd = info.FirstPosition || info.LastPosition;
    if (RecordCount() == 0) {
        info.GetRecordResult = grrEOF;
    } else if (info.GetRecordMode == grmCurrent) {
        info.GetRecordResult = !isAtAnEnd && ReadRecord(sessionID, info.RecordID, info.RecordBuffer) ? grrOK : grrError;
    } else if (!isAtAnEnd) {
        info.GetRecordResult = MoveToNeighbour(sessionID, info);
    } else if (info.FirstPosition == (info.GetRecordMode == grmNext)) {
        info.GetRecordResult = MoveToEnd(sessionID, info);
    } else {
        info.GetRecordResult = info.FirstPosition ? grrBOF : grrEOF;
    }
}

void TKESDiskRecordManager::ExtendRun(TSessionID sessionID, TKESRecordRun& run) {
    const TKESPageItemID first = run.RecordID(0);
    const auto page = FindRecordPage(sessionID, first.PageNo);
    if (!page) return;
    FLayout.ForEachSlotAfter(page->Data(), first.PageItemNo, [&](int slot) {
        run.Keep({page->PageNo(), static_cast<std::uint16_t>(slot)});
    });
    const std::size_t count = run.Count() - 1;
    const platform::TMutableBytes records = run.RecordsForWriting(1, count);
    // Records in adjacent slots that need no conversion come over in one copy.
    if (LFieldManager.IsDiskFormMemoryForm() &&
        static_cast<std::size_t>(run.RecordID(count).PageItemNo - first.PageItemNo) == count) {
        platform::CopyBytes(page->Data().subspan(FLayout.SlotOffset(first.PageItemNo + 1), records.size()), records);
        return;
    }
    const std::size_t size = RecordBufferSize();
    for (std::size_t i = 1; i <= count; ++i) {
        LFieldManager.DiskRecordBufferToMemRecordBuffer(FLayout.Slot(page->Data(), run.RecordID(i).PageItemNo),
                                                        records.subspan((i - 1) * size, size));
    }
}

/// To the first record going forward, to the last going back.
TKESGetRecordResult TKESDiskRecordManager::MoveToEnd(TSessionID sessionID, TKESNavigationInfo& info) {
    const auto pageNo = info.GetRecordMode == grmNext ? FRecordPageIndex.GetFirstRecordPage(sessionID)
                                                      : FRecordPageIndex.GetLastRecordPage(sessionID);
    if (pageNo && info.GetRecordMode == grmNext) ReadAheadFrom(sessionID, *pageNo);
    const auto page = FindRecordPage(sessionID, pageNo.value_or(InvalidPageNo));
    return page ? MoveOntoPage(*page, info) : grrError;
}

TKESGetRecordResult TKESDiskRecordManager::MoveToNeighbour(TSessionID sessionID, TKESNavigationInfo& info) {
    const bool forward = info.GetRecordMode == grmNext;
    const auto [pageNo, fromSlot] = info.RecordID;
    const auto page = FindRecordPage(sessionID, pageNo);
    if (page) {
        const auto slot =
            forward ? FLayout.FindNextSlot(page->Data(), fromSlot) : FLayout.FindPriorSlot(page->Data(), fromSlot);
        if (slot) return MoveToSlot(*page, *slot, info);
    }

    // A page that a transaction has emptied has left the index, and looks valid until the commit.
    if (!FRecordPageIndex.Contains(sessionID, pageNo)) return forward ? grrEOF : MoveToEnd(sessionID, info);
    if (!page) return grrError;
    const auto neighbour = forward ? FRecordPageIndex.GetNextRecordPage(sessionID, pageNo)
                                   : FRecordPageIndex.GetPriorRecordPage(sessionID, pageNo);
    if (!neighbour) return forward ? grrEOF : grrBOF;
    // Only a damaged index turns back, and a scan would then never end.
    if (forward ? *neighbour <= pageNo : *neighbour >= pageNo) return grrError;
    if (forward) ReadAheadFrom(sessionID, *neighbour);
    return MoveOntoPage(GetRecordPage(sessionID, *neighbour), info);
}

/// To the page's first record going forward, to its last going back.
TKESGetRecordResult TKESDiskRecordManager::MoveOntoPage(const TKESPageHandle& page, TKESNavigationInfo& info) const {
    if (info.GetRecordMode == grmNext) {
        if (const auto slot = FLayout.FindNextSlot(page.Data(), -1)) return MoveToSlot(page, *slot, info);
        throw EKESException(20143, "Record not found. PageNo=%d, PageRecordCount=%d", page.PageNo(), 0);
    }
    if (const auto slot = FLayout.FindPriorSlot(page.Data(), FLayout.MaxRecordsOnPage())) {
        return MoveToSlot(page, *slot, info);
    }
    throw EKESException(20144, "Record not found");
}

TKESGetRecordResult TKESDiskRecordManager::MoveToSlot(const TKESPageHandle& page, int slot,
                                                      TKESNavigationInfo& info) const {
    if (!info.RecordBuffer.empty()) {
        LFieldManager.DiskRecordBufferToMemRecordBuffer(FLayout.Slot(page.Data(), slot), info.RecordBuffer);
    }
    info.RecordID = {page.PageNo(), static_cast<std::uint16_t>(slot)};
    info.FirstPosition = false;
    info.LastPosition = false;
    return grrOK;
}

void TKESDiskRecordManager::ReadAheadFrom(TSessionID sessionID, TPageNo pageNo) {
    if (LPageManager.HoldsPage(sessionID, pageNo)) return;
    std::vector<TPageNo> pages;
    try {
        pages = FRecordPageIndex.GetRecordPagesWithin(sessionID, pageNo, LPageManager.ReadAheadSpan());
    } catch (const EKESException&) {
        return;  // the walk meets a damaged index itself
    }
    LPageManager.ReadAhead(sessionID, pages, TKESPageType::Record, FTableID);
}

std::int64_t TKESDiskRecordManager::GetRecNo(TSessionID sessionID, TKESPageItemID recordID) {
    const std::int64_t before = FRecordPageIndex.GetRecNoByRecord(sessionID, OutdatedAt(), {recordID.PageNo, 0});
    return before + FLayout.GetRecNoOnPage(GetRecordPage(sessionID, recordID.PageNo).Data(), recordID.PageItemNo) + 1;
}

TKESPageItemID TKESDiskRecordManager::GetRecordIDByRecNo(TSessionID sessionID, std::int64_t recNo) {
    const auto place = FRecordPageIndex.GetRecordByRecNo(sessionID, OutdatedAt(), recNo - 1);
    const auto slot = FLayout.FindSlotByRecNo(GetRecordPage(sessionID, place.PageNo).Data(), place.RecNoOnPage);
    if (!slot) throw EKESException(20146, "Record not found");
    return {place.PageNo, static_cast<std::uint16_t>(*slot)};
}

void TKESDiskRecordManager::ValidateRecordPageIndex(TSessionID sessionID) {
    FRecordPageIndex.CheckIntegrity(sessionID);
    FRecordPageIndex.Validate(sessionID, RecordCount());
    // A commit that was cut short may have written the index and the count, and not the record pages.
    for (const auto& entry : FRecordPageIndex.Entries(sessionID)) {
        const int count = FLayout.RecordCount(GetRecordPage(sessionID, entry.PageNo).Data());
        if (count != entry.Usage) {
            throw EKESException(20143, "Record not found. PageNo=%d, PageRecordCount=%d", entry.PageNo, count);
        }
    }
}

std::vector<TPageNo> TKESDiskRecordManager::RebuildRecordPageIndex(TSessionID sessionID) {
    std::vector<TPageNo> unreadable;
    const auto countRecords = [&](TPageNo pageNo) {
        try {
            const TKESPageHandle page = LPageManager.GetPage(sessionID, pageNo, TKESPageType::Any);
            return IsOwnRecordPage(page) ? FLayout.RecordCount(page.Data()) : 0;
        } catch (const EKESException& error) {
            if (IsOutOfMemory(error)) throw;
            // The header of a page is never enciphered, so it tells whose a page is whose data is damaged.
            bool isOwn = false;
            platform::Quietly(
                [&] { isOwn = LPageManager.IsPageOf(sessionID, pageNo, TKESPageType::Record, FTableID); });
            if (isOwn) unreadable.push_back(pageNo);
            return 0;
        }
    };
    FRecordPageIndex.CreateIndex(sessionID);
    std::int64_t total = 0;
    for (const TPageNo pageNo : LPageManager.UsedPages()) {
        const int count = countRecords(pageNo);
        if (count > 0) FRecordPageIndex.AddRecord(sessionID, pageNo, count);
        total += count;
    }
    SetCounters(TableState(), total);
    Outdate();
    return unreadable;
}

TKESPageHandle TKESDiskRecordManager::GetPageWithRoom(TSessionID sessionID, TPageNo pageNo) {
    TKESPageHandle page = LPageManager.GetCheckedPage(sessionID, pageNo, TKESPageType::Record);
    if (TKESDiskPageHeader::ObjectID.Get(page.Header()) == FTableID || TakesAnyPage()) return page;
    MarkFileDamaged(LPageManager.PageFile());
    RaiseForeignPage(pageNo);
}

void TKESDiskRecordManager::RaiseForeignPage(TPageNo pageNo) {
    throw EKESException(20303, "Page %d holds records of another table. Possible data corruption", pageNo);
}

std::optional<TKESPageHandle> TKESDiskRecordManager::FindRecordPage(TSessionID sessionID, TPageNo pageNo) {
    if (!LPageManager.IsOrdinaryPage(pageNo)) return std::nullopt;
    TKESPageHandle page = LPageManager.GetPage(sessionID, pageNo, TKESPageType::Any);
    if (IsOwnRecordPage(page) || TakesAnyPage()) return page;
    return std::nullopt;
}

bool TKESDiskRecordManager::IsOwnRecordPage(const TKESPageHandle& page) const {
    return TKESDiskPageHeader::PageType.Get(page.Header()) == TKESPageType::Record &&
           TKESDiskPageHeader::ObjectID.Get(page.Header()) == FTableID;
}

bool TKESDiskRecordManager::TakesAnyPage() const {
    return LDatabaseData.FormatVersion() < OldestUsableFormatVersion;
}

}  // namespace kes
