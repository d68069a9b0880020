#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "engine/foundation/cursor.hpp"
#include "engine/storage/table/record_walker.hpp"
#include "engine/storage/table/scan_plan.hpp"
#include "engine/storage/table/table_data.hpp"

namespace kes {

/// Finds the records that pass a cursor's range and filters. Each record that a plan leads to is tested once. The
/// cursor is not moved, and a record that cannot be read raises 10026.
class TKESTableScan {
public:
    /// Returns whether the scan is to go on. The bytes are good during the call only.
    using TVisitor = std::function<bool(TKESPageItemID recordID, platform::TBytes record)>;

    TKESTableScan(TKESTableData& table, TKESCursor& cursor, TKESRecordWalker& walker);

    /// Visits them all, in the cursor's order.
    void ForEach(const TKESScanPlan& plan, TKESBaseExpression* search, const TVisitor& visit);
    std::optional<TKESPageItemID> FindFirst(TKESSearch search);
    bool FindsAny();
    /// The nearest one beyond `from`, which is then in Record. The plan is on the cursor's own index. This alone
    /// heeds DISTINCT: it finds the first record of the nearest other group.
    std::optional<TKESPageItemID> FindNext(const TKESScanPlan& plan, TKESCursorPosition from, bool goForward);

    /// Reads a record into Record and tests it; false too when it is gone.
    bool ReadAccepted(TKESPageItemID recordID);
    platform::TBytes Record() const { return FRecord; }

private:
    bool Step(const TKESScanPlan& plan, TKESCursorPosition& position, bool goForward, int distinctFieldCount = 0);
    std::vector<TKESPageItemID> CandidatesInStorageOrder(const TKESScanPlan& plan);
    void ForEachThroughDetour(const TKESScanPlan& plan, TKESBaseExpression* search, const TVisitor& visit);
    bool IsRecordInRange();
    std::optional<TKESPageItemID> FindNextInStorageOrder(TKESCursorPosition from);
    bool PassesFilters(TKESPageItemID recordID, TKESBaseExpression* search, platform::TBytes record);
    bool PassesFilters(TKESPageItemID recordID, TKESBaseExpression* search) {
        return PassesFilters(recordID, search, FRecord);
    }

    TKESTableData& LTable;
    TKESCursor& LCursor;
    TKESRecordWalker& LWalker;
    TSessionID FSessionID;
    /// The record under test, laid out as the cursor's buffers are.
    platform::TByteVector FRecord;
    platform::TByteVector FCallbackRecord;
};

}  // namespace kes
