#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <numeric>
#include <random>

#include "engine/storage/pages/page_header.hpp"
#include "tests/engine/storage/test_database.hpp"
#include "tests/support/errors.hpp"
#include "tests/support/file_layout.hpp"

namespace kes {
namespace {

using namespace test::file_layout;
constexpr int PageSize = 512;
constexpr int RowCount = 400;
/// The key of the index on one integer: its NULL byte and its value.
constexpr int KeySize = 5;

std::string ReadBytes(const std::filesystem::path& fileName) {
    std::ifstream file(fileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

std::int32_t IntegerAt(const std::string& bytes, std::size_t offset) {
    std::int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

/// A table of RowCount rows whose keys come in another order than their records, walked along its primary key.
class DamagedIndexWalk : public testing::Test {
protected:
    DamagedIndexWalk() {
        const auto session = FDatabase.Connect();
        TKESLocalCursor cursor(*session, "t");
        TKESTableDefs defs;
        defs.FieldDefs.AddField("id", aftInteger);
        AddPrimaryKey(defs, {{"id"}});
        cursor.CreateTable(defs);
        cursor.OpenTable();
        std::vector<int> ids(RowCount);
        std::iota(ids.begin(), ids.end(), 1);
        std::ranges::shuffle(ids, std::mt19937(7));
        for (const int id : ids) EXPECT_EQ(Insert(cursor, {Number(id)}), TKESRecordError::None);
    }

    /// The leaves of the primary key from the first to the last, found by their key size and their neighbours.
    std::vector<int> LeavesOfTheKey() const {
        const std::string file = ReadBytes(FDatabase.Settings.DatabaseFileName);
        std::map<int, int> rightOf;
        int first = -1;
        for (int pageNo = 0; FirstPageOffset + (pageNo + 1) * PageSize <= file.size(); ++pageNo) {
            const std::size_t page = FirstPageOffset + static_cast<std::size_t>(pageNo) * PageSize;
            const auto header = std::as_bytes(std::span(file).subspan(page, TKESDiskPageHeader::Size));
            const std::size_t data = page + TKESDiskPageHeader::Size;
            if (TKESDiskPageHeader::PageType.Get(header) != TKESPageType::Index ||
                TKESDiskPageHeader::State.Get(header) == RemovedPageState || file[data + 1] != 1 ||
                file[data + 12] != KeySize) {
                continue;
            }
            if (IntegerAt(file, data + 2) == -1) first = pageNo;
            rightOf[pageNo] = IntegerAt(file, data + 6);
        }
        std::vector<int> leaves;
        for (int pageNo = first; pageNo != -1 && leaves.size() <= rightOf.size(); pageNo = rightOf.at(pageNo)) {
            leaves.push_back(pageNo);
        }
        return leaves;
    }

    /// Gives the page another type, as damage that the page's own checks see.
    void Damage(int pageNo) const {
        std::fstream file(FDatabase.Settings.DatabaseFileName, std::ios::binary | std::ios::in | std::ios::out);
        const char recordType[] = {static_cast<char>(TKESPageType::Record), 0};
        file.seekp(FirstPageOffset + std::streamoff{pageNo} * PageSize + 8).write(recordType, 2);
    }

    TTestDatabase FDatabase{TTestStorage::PlainFile, PageSize};
};

// A step along the index that fails is never taken for the end of the walk: batch by batch or record by record, the
// walk in either direction gives the error of the damaged page, wherever in the index it lies.
TEST_F(DamagedIndexWalk, GivesTheErrorOfTheDamagedPageAndNeverFewerRecords) {
    const std::vector<int> leaves = LeavesOfTheKey();
    ASSERT_GE(leaves.size(), 4U);
    const struct {
        const char* What;
        std::function<void(TKESLocalCursor&)> Walk;
    } walks[] = {{"in batches",
                  [](TKESLocalCursor& cursor) {
                      cursor.InternalFirst();
                      TKESRecordsView records;
                      while (cursor.GetNextRecords(50, records) == grrOK && records.Count() > 0) {
                      }
                  }},
                 {"forward",
                  [](TKESLocalCursor& cursor) {
                      for (cursor.InternalFirst(); cursor.GetRecordBuffer(grmNext) == grrOK;) {
                      }
                  }},
                 {"backward", [](TKESLocalCursor& cursor) {
                      for (cursor.InternalLast(); cursor.GetRecordBuffer(grmPrior) == grrOK;) {
                      }
                  }}};
    for (const int leaf : {leaves.front(), leaves[leaves.size() / 2], leaves.back()}) {
        const std::string sound = ReadBytes(FDatabase.Settings.DatabaseFileName);
        Damage(leaf);
        for (const auto& walk : walks) {
            SCOPED_TRACE(testing::Message() << "leaf " << leaf << ", " << walk.What);
            const auto session = FDatabase.Connect();
            const auto cursor = OpenCursor(*session);
            cursor->SetIndexName("pk");
            EXPECT_KES_ERROR(20153, walk.Walk(*cursor));
        }
        std::ofstream(FDatabase.Settings.DatabaseFileName, std::ios::binary) << sound;
    }
}

}  // namespace
}  // namespace kes
