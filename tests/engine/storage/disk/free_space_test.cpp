#include <functional>
#include <random>
#include <set>

#include "tests/engine/storage/disk/database_file_fixture.hpp"

namespace kes {
namespace {

class FreeSpace : public TDatabaseFileTest {
protected:
    struct TNewStore {
        explicit TNewStore(const TKESSessionSettings& settings, bool opensFile = false)
            : Manager(opensFile ? TKESDiskPageManager::OpenDatabase(settings)
                                : TKESDiskPageManager::CreateAndOpenDatabase(settings)) {}
        TKESDiskPageManager Manager;
    };

    void Create() { Store = &Owner.emplace(Settings).Manager; }

    std::vector<TPageNo> Take(int count) {
        std::vector<TPageNo> numbers;
        for (const TKESPageHandle& page : Store->AddPages(0, TKESPageType::Blob, count))
            numbers.push_back(page.PageNo());
        Store->ApplyChanges(0);
        return numbers;
    }

    void Free(const std::vector<TPageNo>& numbers) {
        for (const TPageNo pageNo : numbers) Store->RemovePage(0, pageNo);
        Store->ApplyChanges(0);
    }

    TPageNo TotalPageCount() const { return IntegerAt(30); }
    TPageNo LastUsedPageNo() const { return IntegerAt(34); }

    std::optional<TNewStore> Owner;
    TKESDiskPageManager* Store = nullptr;
};

TEST_F(FreeSpace, GrowsReusesAndShrinksInSteps) {
    Create();
    EXPECT_EQ(Take(1), std::vector{2});
    EXPECT_EQ(TotalPageCount(), 6);
    EXPECT_EQ(HexAt(OffsetOf(0, 40), 1) + HexAt(OffsetOf(1, 40), 1), "0701");

    EXPECT_EQ(Take(7).back(), 9);
    EXPECT_EQ(TotalPageCount(), 14);
    EXPECT_EQ(HexAt(OffsetOf(1, 40), 1), "07") << "the first extent is full, the second has room";

    Free({5, 3});
    EXPECT_EQ(HexAt(OffsetOf(1, 40), 1), "05");
    EXPECT_EQ(IntegerAt(OffsetOf(3, 4)), RemovedPageState);
    EXPECT_EQ(Take(3), (std::vector{3, 5, 10}));

    // Steps of 8 up to 94 pages, then of a tenth: 103, 113.
    Take(93);
    EXPECT_EQ(LastUsedPageNo(), 103);
    EXPECT_EQ(TotalPageCount(), 113);
    Free({103});
    EXPECT_EQ(TotalPageCount(), 113);
    Free({102});
    EXPECT_EQ(TotalPageCount(), 102);
    Free({100, 101});
    Store->TruncateDatabase();
    EXPECT_EQ(TotalPageCount(), 100);
    EXPECT_EQ(FileSize(), OffsetOf(100));
}

TEST_F(FreeSpace, RefusesToFreeWhatIsNotInUse) {
    Create();
    Take(2);
    EXPECT_KES_ERROR(30434, Store->RemovePage(0, 1));
    EXPECT_KES_ERROR(30434, Store->GetPage(0, 0, TKESPageType::Any));
    EXPECT_KES_ERROR(30427, Free({2, 4}));
    EXPECT_EQ(Store->UsedPages(), (std::vector{2, 3}));
    EXPECT_KES_ERROR(30430, Free({6}));
    EXPECT_EQ(FileSize(), OffsetOf(6));
}

TEST_F(FreeSpace, DamagedMapsAndCountsGiveErrors) {
    const struct {
        std::int64_t Offset;
        const char* Bytes;
        int Code;
    } cases[] = {{OffsetOf(1, 8), "0a00", 30423}, {OffsetOf(0, 8), "0000", 30423}, {OffsetOf(0, 8), "6300", 30382},
                 {34, "ffffffff", 30425},         {34, "06000000", 20237},         {30, "00000040", 30423}};
    for (const auto& c : cases) {
        Create();
        Take(1);
        Owner.reset();
        Patch(c.Offset, c.Bytes);
        EXPECT_KES_ERROR(c.Code, TKESDiskPageManager::OpenDatabase(Settings).AddPage(0, TKESPageType::Blob))
            << c.Offset;
        EXPECT_EQ(FileSize(), OffsetOf(6));
    }
}

// The maps are neither enciphered nor checked, so only the page itself can tell that a page which they call free is in
// use. A page that was removed, or never written, is free; any other is not handed out. Nor does a release or a
// truncate that believes the maps lower LastUsedPageNo below such a page, behind which pages are taken unread.
TEST_F(FreeSpace, HandsOutNoPageThatItsOwnBytesShowInUse) {
    const std::function<void()> nothing = [] {};
    const struct {
        const char* What;
        std::int64_t Offset;
        std::string Bytes;
        std::function<void()> Then;
        const char* RebuiltMap;
        TPageNo TakenAfterRepair;
    } cases[] = {
        {"the first page, which a database gives its directory, is called free", OffsetOf(0, 40), "2b", nothing, "2f",
         4},
        {"a page of data is called free", OffsetOf(0, 40), "27", nothing, "2f", 4},
        {"a free page says that it is in use", OffsetOf(4, 4), "00000000", nothing, "3f", 6},
        {"the last page is called free, and a release passes it", OffsetOf(0, 40), "0f", [&] { Free({3}); }, "27", 3},
        {"the same, with two pages freed", OffsetOf(0, 40), "0f",
         [&] {
             Free({3, 2});
         },
         "23", 2},
        {"the same, and a truncate", OffsetOf(0, 40), "0f", [&] { Store->TruncateDatabase(); }, "2f", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Create();
        Take(4);
        Free({4});
        ASSERT_EQ(HexAt(OffsetOf(0, 40), 1), "2f");
        Owner.reset();
        Patch(c.Offset, c.Bytes);
        Store = &Owner.emplace(Settings, true).Manager;
        c.Then();
        EXPECT_EQ(LastUsedPageNo(), 5);
        std::string expected = test::FileContent(Settings.DatabaseFileName);
        expected[42] = 1;

        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_KES_ERROR(30426, Store->AddPages(0, TKESPageType::Blob, 4));
            Store->CancelChanges(0);
            EXPECT_TRUE(test::FileContent(Settings.DatabaseFileName) == expected)
                << "the file is marked, and that is all";
        }
        Owner.reset();
        Store = &Owner.emplace(Settings, true).Manager;
        EXPECT_TRUE(Store->RepairNeeded());

        // As the repair has it: only it changes a file that needs repair.
        Store->SetRepairing(true);
        Store->RebuildSpaceMaps();
        EXPECT_EQ(HexAt(OffsetOf(0, 40), 1), c.RebuiltMap);
        EXPECT_EQ(Take(1).front(), c.TakenAfterRepair);
        Owner.reset();
    }
}

// With 128-byte pages a PFS page covers 704 pages, so a few thousand pages cross many map pages, in every position that
// the extent size can give them.
TEST_F(FreeSpace, AgreesWithAModelAcrossManyMapPages) {
    Settings.PageSize = 128;
    for (const int extent : {1, 2, 3, 5, 7, 8}) {
        SCOPED_TRACE(extent);
        Settings.PageCountInExtent = extent;
        Create();
        const TKESMapGeometry geometry(88, extent);
        std::mt19937 random(extent);
        std::set<TPageNo> used;
        for (int round = 0; round < 50; ++round) {
            const int peak = std::max(TotalPageCount(), 100);
            if (used.size() < 500 || random() % 5 < 2) {
                for (const TPageNo pageNo : Take(1 + random() % 900)) {
                    ASSERT_FALSE(geometry.IsSystemPage(pageNo));
                    ASSERT_TRUE(used.insert(pageNo).second);
                }
                ASSERT_LE(TotalPageCount(), std::max<double>(peak, used.size() * 1.12 + 20))
                    << "grew though it had room";
            } else {
                // Mostly from the end, so that the file shrinks.
                std::vector<TPageNo> numbers;
                for (int count = random() % 500; count > 0; --count) {
                    const auto page =
                        random() % 8 ? std::prev(used.end()) : used.lower_bound(random() % *used.rbegin());
                    numbers.push_back(used.extract(page).value());
                }
                Free(numbers);
            }
            ASSERT_EQ(LastUsedPageNo(), *used.rbegin());
            ASSERT_EQ(FileSize(), OffsetOf(TotalPageCount()));
        }
        EXPECT_EQ(Store->UsedPages(), std::vector(used.begin(), used.end()));
    }
}

TEST_F(FreeSpace, GrowsAgainAfterShrinkingToAnySizeNearAMapPage) {
    Settings.PageSize = 128;
    // The second EAM page is page 705, behind a PFS page; with extents of 3 it is page 1056, far from one.
    for (const auto& [extent, mapPage] : {std::pair(2, 705), {3, 1056}}) {
        Settings.PageCountInExtent = extent;
        for (int start = mapPage + 10; start < mapPage + 80; ++start) {
            Create();
            Take(start);
            Store->TruncateDatabase();
            std::vector<TPageNo> tail = Store->UsedPages();
            std::erase_if(tail, [&](TPageNo pageNo) { return pageNo < mapPage - 10; });
            Free(tail);
            ASSERT_TRUE(std::ranges::is_permutation(Take(std::ssize(tail)), tail)) << start;
        }
    }
}

}  // namespace
}  // namespace kes
