#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/foundation/page_item_id.hpp"
#include "engine/foundation/schema/index_defs.hpp"
#include "engine/foundation/session_id.hpp"
#include "engine/storage/btree/record_index.hpp"
#include "platform/base/bytes.hpp"

namespace kes {

class TKESTableData;

/// A table's indexes: makes and drops them, opens them on demand and keeps them in step with the records.
///
/// A temporary index lies in a page store of its own and follows the changes of its own session only. When the table
/// has changed in any other way, it is built again the next time it is opened.
class TKESBaseIndexManager {
public:
    /// Reads nothing.
    TKESBaseIndexManager(TKESTableData& tableData, TKESIndexDefs indexDefs);

    const TKESIndexDefs& IndexDefs() const { return FIndexDefs; }
    /// Goes back to earlier definitions after a change of them has failed.
    void SetIndexDefs(TKESIndexDefs indexDefs);
    void RenameField(std::string_view fieldName, std::string_view newFieldName);

    /// The index, up to date. It lives until it is dropped or discarded. Raises 20018 for an unknown id.
    TKESBTreeRecordIndex& OpenIndex(TSessionID sessionID, TObjectID indexID);

    /// Gives every index of a new table its root.
    void CreateIndexesByIndexDefs(TSessionID sessionID);
    /// Builds an index under a new object id, which it returns. A failure leaves no definition behind.
    TObjectID CreateIndex(TSessionID sessionID, TKESIndexDef indexDef);
    TObjectID CreateTemporaryIndex(TSessionID sessionID, const TKESOrder& order);
    void DropIndex(TSessionID sessionID, TObjectID indexID);
    void DropAllIndexes(TSessionID sessionID);
    void EmptyAllIndexes(TSessionID sessionID);

    /// Forgets the pages of the temporary indexes without walking them.
    void DiscardTemporaryIndexes();
    /// The same for all indexes of a table whose pages cannot be taken back after a change has failed half way.
    void DiscardAllIndexes();

    /// Each follows the one change that the record manager has just made. A table in the process cannot take that
    /// back, so there they do not fail: the indexes are discarded, and the next use builds them again or raises.
    void InsertRecord(TSessionID sessionID, TKESPageItemID recordID, platform::TBytes record);
    void UpdateRecord(TSessionID sessionID, TKESPageItemID recordID, platform::TBytes oldRecord,
                      platform::TBytes newRecord);
    void DeleteRecord(TSessionID sessionID, TKESPageItemID recordID, platform::TBytes record);

private:
    struct TOpenIndex {
        TObjectID IndexID = InvalidObjectID;
        std::unique_ptr<TKESBTreeRecordIndex> Index;
        /// For a temporary index: the record manager's ChangeCount at which it was complete.
        std::uint64_t ChangeCount = 0;
    };

    void DropTemporaryIndexes();
    TKESIndexDef& DefOf(TObjectID indexID);
    TOpenIndex& Open(const TKESIndexDef& indexDef);
    void CloseIndex(TObjectID indexID);
    TKESPageManager& GetPageManager(const TKESIndexDef& indexDef);
    void Build(TSessionID sessionID, TKESIndexDef& indexDef);
    void Discard(TKESIndexDef& indexDef);
    bool IsDiscarded(const TKESIndexDef& indexDef) const;
    template <class TChange>
    void FollowChange(TSessionID sessionID, TChange change);

    TKESTableData& LTableData;
    TKESIndexDefs FIndexDefs;
    std::unique_ptr<TKESPageManager> FTemporaryPageManager;
    std::vector<TOpenIndex> FOpenIndexes;
};

}  // namespace kes
