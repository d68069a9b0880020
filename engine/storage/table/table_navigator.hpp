#pragma once

#include <cstdint>
#include <optional>

#include "engine/foundation/cursor.hpp"
#include "engine/storage/table/record_bitmap.hpp"
#include "engine/storage/table/record_walker.hpp"
#include "engine/storage/table/scan_plan.hpp"
#include "engine/storage/table/table_data.hpp"
#include "engine/storage/table/table_scan.hpp"

namespace kes {

/// Moves one cursor through its table, as TKESCursor describes it. The caller is inside a read or a change of the
/// table.
///
/// A restricted cursor tests records as it meets them, for as long as that will do. Once it is asked to count them, or
/// finds them faster through an index that gives another order, it lists them all in a bitmap and moves by that until
/// the table or the restrictions change.
class TKESTableNavigator {
public:
    /// The cursor knows its fields already.
    TKESTableNavigator(TKESTableData& table, TKESCursor& cursor);

    TKESGetRecordResult GetRecordBuffer(TKESGetRecordMode mode);
    TKESGetRecordResult GetNextRecords(std::size_t count, TKESRecordsView& records);
    bool Locate(TKESBaseExpression& search);
    bool HasVisibleRecord() { return FScan.FindsAny(); }
    bool FindKey(const TKESKeyCondition& key);
    std::int64_t GetRecordCount();
    std::int64_t GetRecNo();
    void SetRecNo(std::int64_t recNo);
    int CompareRecordsOrder(TKESPageItemID recordID1, TKESPageItemID recordID2);
    void DisableRecordBitmap();

    /// Where the cursor is to stand once its current record is deleted.
    TKESCursorPosition PositionAfterDelete();

    // The cursor's own changes keep its bitmap alive, unless they may bear on other records too. Each of the three
    // calls that report one follows a BeforeChange.

    /// What the bitmap said of the record that is about to change.
    struct TBitmapEntry {
        bool IsBitmapCurrent = false;
        /// 0 for a record that is not visible.
        std::int64_t RecNo = 0;
    };

    TBitmapEntry BeforeChange(std::optional<TKESPageItemID> recordID);
    void RecordInserted(TBitmapEntry before, TKESPageItemID recordID);
    void RecordUpdated(TBitmapEntry before, TKESPageItemID recordID, platform::TBytes oldRecord);
    void RecordDeleted(TBitmapEntry before);

private:
    /// Where a record stands among the visible ones.
    struct TRank {
        /// Its number, or else that of the nearest visible record before it.
        std::int64_t RecNo = 0;
        bool IsVisible = false;
    };

    TKESBaseRecordManager& Records() const { return LTable.RecordManager(); }
    const TKESBTreeRecordIndex& Index() const;
    bool IsIndexApplied() const { return LCursor.IndexID() != InvalidObjectID; }
    bool IsViewRestricted() const { return LCursor.Restrictions().IsViewRestricted(); }
    bool IsBitmapCurrent() const { return FBitmap.IsCurrent(Records().ChangeCount()); }

    TKESGetRecordResult ReadCurrent(platform::TMutableBytes record);
    TKESGetRecordResult Move(bool goForward, TKESCursorPosition& position, platform::TMutableBytes record);
    TKESGetRecordResult MoveRestricted(bool goForward, TKESCursorPosition& position, platform::TMutableBytes record);
    TKESGetRecordResult MoveInBitmap(bool goForward, TKESCursorPosition& position, platform::TMutableBytes record);

    bool FollowForeignDelete();
    void RefreshPlan(TKESCursorPosition from);
    void RefreshRecordBitmap();
    void BuildRecordBitmap(const TKESScanPlan& plan);
    void ShowRecord(TKESPageItemID recordID);
    TRank RankOf(TKESPageItemID recordID);
    int CompareWithStored(TKESPageItemID recordID, platform::TBytes record, TKESPageItemID storedID);
    bool DependsOnRecordOnly() const;

    TKESTableData& LTable;
    TKESCursor& LCursor;
    TSessionID FSessionID;
    TKESRecordWalker FWalker;
    TKESTableScan FScan;

    /// The plan of the pass in progress, and the ChangeCount for which it was made.
    std::optional<TKESScanPlan> FPlan;
    std::uint64_t FPlanChangeCount = 0;
    TKESRecordBitmap FBitmap;
    /// The number of the record that the bitmap gave last, which is nearly always the one asked about next.
    std::int64_t FLastRecNo = 0;

    platform::TByteVector FRecord;
    platform::TByteVector FOtherRecord;
};

}  // namespace kes
