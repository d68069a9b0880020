#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/storage/btree/record_index.hpp"
#include "engine/storage/disk/tables/disk_table_data.hpp"
#include "engine/storage/disk/tables/small_blob_page.hpp"
#include "engine/storage/local/local_cursor.hpp"
#include "engine/storage/local/local_session.hpp"
#include "engine/storage/table/table_access.hpp"

namespace test {

/// Who claims which page of a database file.
class TPageOwners {
public:
    void Claim(const std::vector<kes::TPageNo>& pages, const std::string& owner) {
        for (const kes::TPageNo pageNo : pages) {
            const auto [claim, isFirst] = FOwners.emplace(pageNo, owner);
            EXPECT_TRUE(isFirst) << "Page " << pageNo << " belongs to " << claim->second << " and to " << owner;
        }
    }

    void ClaimSystemFiles(kes::TKESDiskPageManager& store) {
        using kes::TKESPageType;
        const auto directory = kes::TKESSystemDirectory::LoadDirectory(store);
        const kes::TKESInternalDBDirectAccessFile slots(store.PageFile(), TKESPageType::ActiveSessionList,
                                                        directory.ActiveSessionsPageNo);
        const kes::TKESInternalDBTransactedAccessFile list(store, TKESPageType::TableList, directory.TablesListPageNo);
        Claim({kes::TKESSystemDirectory::StartPageNo}, "the directory");
        Claim(slots.Pages(), "the sessions file");
        Claim(list.Pages(kes::SystemSessionID), "the table list");
    }

    /// Also tests the table's trees, and that its list of record pages is true.
    void ClaimTable(kes::TKESDiskTableData& table, kes::TSessionID sessionID) {
        const kes::TKESReadScope reading(table, sessionID, 20214);
        const std::string of = " of " + table.TableName();
        Claim(table.Files().Pages(sessionID), "the files" + of);

        kes::TKESDiskRecordManager& records = table.DiskRecordManager();
        records.ValidateRecordPageIndex(sessionID);
        Claim(records.RecordPageIndex().CheckIntegrity(sessionID), "the record page index" + of);
        for (const auto& entry : records.RecordPageIndex().Entries(sessionID))
            Claim({entry.PageNo}, "the records" + of);

        if (table.FieldManager().BlobFieldsPresent()) {
            Claim(table.DiskBlobManager().BlobPageIndex().CheckIntegrity(sessionID), "the BLOB page index" + of);
            Claim(table.DiskBlobManager().ValuePages(sessionID), "the BLOBs" + of);
            CheckBlobPageUsage(table, sessionID);
        }
        for (const kes::TKESIndexDef& index : table.IndexManager().IndexDefs()) {
            if (index.Temporary) continue;
            Claim(table.IndexManager().OpenIndex(sessionID, index.ObjectID).CheckIntegrity(sessionID), index.Name + of);
        }
    }

    /// Fails the test for a claimed page that is not among the used ones. Answers how many of those nobody claims.
    int CountUnclaimed(const std::vector<kes::TPageNo>& usedPages) const {
        auto missing = FOwners;
        int unclaimed = 0;
        for (const kes::TPageNo pageNo : usedPages) unclaimed += missing.erase(pageNo) == 0;
        for (const auto& [pageNo, owner] : missing) ADD_FAILURE() << "Page " << pageNo << " of " << owner << " is free";
        return unclaimed;
    }

private:
    /// A shared BLOB page holds at least one value, and the index counts the bytes of them all.
    static void CheckBlobPageUsage(kes::TKESDiskTableData& table, kes::TSessionID sessionID) {
        constexpr int countSize = 2;
        for (const auto& entry : table.DiskBlobManager().BlobPageIndex().Entries(sessionID)) {
            const kes::TKESPageHandle page =
                table.PageManager().GetPage(sessionID, entry.PageNo, kes::TKESPageType::Blob);
            const kes::TKESSmallBlobPage blobs(page.Data());
            EXPECT_GT(blobs.BlobCount(), 0) << "BLOB page " << entry.PageNo;
            EXPECT_EQ(blobs.EndOffset() - countSize, entry.Usage) << "BLOB page " << entry.PageNo;
        }
    }

    std::map<kes::TPageNo, std::string> FOwners;
};

/// Fails the test when a page of the session's database file has two owners, or has one and is free. Answers the number
/// of pages that are in use without an owner: 0, unless some session has changes pending or a kill has leaked some.
inline int CheckPageOwnership(kes::TKESLocalSession& session) {
    kes::TKESDiskPageManager& store = session.DiskDatabaseData()->PageManager();
    TPageOwners owners;
    owners.ClaimSystemFiles(store);
    for (const std::string& name : session.GetTablesList()) {
        kes::TKESLocalCursor cursor(session, name);
        cursor.OpenTable();
        owners.ClaimTable(dynamic_cast<kes::TKESDiskTableData&>(cursor.TableData()), session.SessionID());
    }
    return owners.CountUnclaimed(store.UsedPages());
}

}  // namespace test
