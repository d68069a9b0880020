#include "engine/storage/btree/page_index.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "tests/engine/storage/pages/fake_page_store.hpp"
#include "tests/support/errors.hpp"

namespace kes {
namespace {

constexpr TSessionID Session = 0;
constexpr int Full = 10;

class RecordPageIndex : public testing::Test {
protected:
    RecordPageIndex() {
        FIndex.SetMaxRecordsOnPage(Full);
        FIndex.CreateIndex(Session);
    }

    void AddFullPages(TPageNo first, TPageNo last) {
        for (TPageNo pageNo = first; pageNo <= last; ++pageNo) FIndex.AddRecord(Session, pageNo, Full);
    }

    /// A leaf holds six entries, which fill it exactly.
    TFakePageStore FPages{18 + 6 * 6};
    TKESBTreeRecordPageIndex FIndex{FPages};
};

TEST_F(RecordPageIndex, AgreesWithAMapOfCounts) {
    std::mt19937 random(11);
    std::map<TPageNo, int> model;
    for (int step = 1; step <= 3000; ++step) {
        const auto pageNo = static_cast<TPageNo>(random() % 300);
        // As a record manager does: a record goes to the page that has room, or the search is followed by other
        // changes.
        const auto withRoom = step % 3 == 0 ? FIndex.FindPageForNewRecord(Session) : std::nullopt;
        if (withRoom && random() % 2 == 0) {
            FIndex.AddRecord(Session, *withRoom);
            ++model[*withRoom];
        } else if (!model.contains(pageNo) && (step < 1500 || step % 8 == 0)) {
            FIndex.AddRecord(Session, pageNo, model[pageNo] = 1 + pageNo % Full);
        } else if (model.contains(pageNo)) {
            model[pageNo] /= 4;
            FIndex.DeleteRecord(Session, pageNo, model[pageNo]);
            if (model[pageNo] == 0) model.erase(pageNo);
        }
        if (step % 100 != 0) continue;

        FPages.ApplyChanges(Session);
        ASSERT_EQ(FIndex.CheckIntegrity(Session).size(), FPages.Stored.size());
        std::int64_t total = 0;
        std::optional<TPageNo> previous;
        for (const auto& [listed, count] : model) {
            ASSERT_EQ(previous ? FIndex.GetNextRecordPage(Session, *previous) : FIndex.GetFirstRecordPage(Session),
                      listed);
            ASSERT_EQ(FIndex.GetPriorRecordPage(Session, listed), previous);
            ASSERT_EQ(FIndex.GetRecNoByRecord(Session, step, {listed, 0}), total);
            total += count;
            const auto place = FIndex.GetRecordByRecNo(Session, step, total - 1);
            ASSERT_EQ(std::pair(place.PageNo, place.RecNoOnPage), std::pair(listed, count - 1));
            previous = listed;
        }
        EXPECT_EQ(FIndex.GetLastRecordPage(Session), previous);
        FIndex.Validate(Session, total);
        EXPECT_KES_ERROR(20292, FIndex.Validate(Session, total + 1));
        EXPECT_KES_ERROR(20113, FIndex.GetRecordByRecNo(Session, step, total));
    }
}

TEST_F(RecordPageIndex, LooksForRoomOnlyAtItsTwoEnds) {
    EXPECT_EQ(FIndex.FindPageForNewRecord(Session), std::nullopt);
    // The leaves are 1 to 3, 4 to 6 and 7 to 10.
    AddFullPages(1, 10);
    const struct {
        TPageNo withRoom;
        std::optional<TPageNo> found;
    } steps[] = {{5, std::nullopt}, {7, std::nullopt}, {3, std::nullopt}, {2, 2}, {1, 1}, {8, 8}, {10, 10}};
    for (const auto& step : steps) {
        FIndex.DeleteRecord(Session, step.withRoom, Full - 1);
        EXPECT_EQ(FIndex.FindPageForNewRecord(Session), step.found) << step.withRoom;
    }
}

TEST_F(RecordPageIndex, DropsALeafThatEmptiesBesideAFullOne) {
    AddFullPages(1, 9);
    for (const TPageNo pageNo : {1, 2, 3}) FIndex.DeleteRecord(Session, pageNo, 0);
    EXPECT_EQ(FIndex.GetFirstRecordPage(Session), 4);
    EXPECT_EQ(FIndex.CheckIntegrity(Session).size(), 1U);
}

TEST_F(RecordPageIndex, PassesOverEmptyLeavesOfAStoredTree) {
    AddFullPages(1, 16);
    // The leaves lie on pages 1 to 5, and hold three entries each but for the last.
    constexpr std::size_t EntryCountOffset = 14;
    for (const TPageNo leaf : {1, 3, 5})
        FPages.GetPage(Session, leaf, TKESPageType::Index).DataForWriting()[EntryCountOffset] = {};
    EXPECT_EQ(FIndex.GetFirstRecordPage(Session), 4);
    EXPECT_EQ(FIndex.GetNextRecordPage(Session, 6), 10);
    EXPECT_EQ(FIndex.GetPriorRecordPage(Session, 10), 6);
    EXPECT_EQ(FIndex.GetLastRecordPage(Session), 12);
    AddFullPages(7, 7);
    FIndex.Validate(Session, 7 * Full);
    FIndex.CheckIntegrity(Session);
}

TEST_F(RecordPageIndex, RefusesPagesThatAreFullOrNotListed) {
    FIndex.AddRecord(Session, 1, Full - 1);
    FIndex.AddRecord(Session, 1);
    EXPECT_KES_ERROR(20106, FIndex.AddRecord(Session, 1));
    EXPECT_KES_ERROR(20104, FIndex.GetNextRecordPage(Session, 2));
    EXPECT_KES_ERROR(20105, FIndex.GetPriorRecordPage(Session, 2));
    EXPECT_KES_ERROR(20111, FIndex.DeleteRecord(Session, 2, 0));
    EXPECT_KES_ERROR(20114, FIndex.GetRecNoByRecord(Session, 0, {2, 0}));
}

using TCounts = std::vector<std::pair<TPageNo, int>>;

TCounts CountsOf(const TKESBTreeRecordPageIndex& index, TSessionID sessionID = Session) {
    TCounts counts;
    for (const auto& entry : index.Entries(sessionID)) counts.emplace_back(entry.PageNo, entry.Usage);
    return counts;
}

/// An index on a store whose leaves hold six entries, listing the pages 10, 20 and 30, of which only 20 has room.
struct TThreePages {
    explicit TThreePages(std::size_t cacheCapacity = 1000) : Pages(18 + 6 * 6, cacheCapacity) {
        Index.SetMaxRecordsOnPage(Full);
        Index.CreateIndex(Session);
        for (const auto& [pageNo, count] : TCounts{{10, Full}, {20, 1}, {30, Full}})
            Index.AddRecord(Session, pageNo, count);
        Pages.ApplyChanges(Session);
    }

    TFakePageStore Pages;
    TKESBTreeRecordPageIndex Index{Pages};
};

TEST(RecordPageIndexRoom, IsFoundAgainAfterTheSessionHasChangedTheIndex) {
    const struct {
        const char* change;
        std::function<void(TThreePages&)> make;
        TCounts counts;
    } cases[] = {
        {"a page listed before it",
         [](TThreePages& store) { store.Index.AddRecord(Session, 15, 1); },
         {{5, Full}, {10, Full}, {15, 1}, {20, 2}, {30, Full}}},
        {"a page taken off before it",
         [](TThreePages& store) { store.Index.DeleteRecord(Session, 10, 0); },
         {{5, Full}, {20, 2}, {30, Full}}},
        {"the session's changes cancelled",
         [](TThreePages& store) { store.Pages.CancelChanges(Session); },
         {{10, Full}, {20, 2}, {30, Full}}},
    };
    for (const auto& c : cases) {
        TThreePages store;
        store.Index.AddRecord(Session, 5, Full);
        ASSERT_EQ(store.Index.FindPageForNewRecord(Session), 20);
        c.make(store);
        store.Index.AddRecord(Session, 20);
        EXPECT_EQ(CountsOf(store.Index), c.counts) << c.change;
    }
}

// The room is where one session found it: another's changes not yet applied may list other pages in that place.
TEST(RecordPageIndexRoom, IsTheFindingSessionsOwn) {
    constexpr TSessionID Other = 1;
    TThreePages store;
    store.Index.AddRecord(Other, 15, 1);
    ASSERT_EQ(store.Index.FindPageForNewRecord(Session), 20);
    store.Index.AddRecord(Other, 20);
    EXPECT_EQ(CountsOf(store.Index, Other), (TCounts{{10, Full}, {15, 1}, {20, 2}, {30, Full}}));
    EXPECT_EQ(CountsOf(store.Index), (TCounts{{10, Full}, {20, 1}, {30, Full}}));
}

TEST(RecordPageIndexRoom, IsFoundAgainWhenItsLeafIsReadAnew) {
    // What another opener of the store makes of the leaf: page 15 is listed before 20.
    TThreePages other;
    other.Index.AddRecord(Session, 15, 1);
    other.Pages.ApplyChanges(Session);
    const platform::TByteVector changedLeaf = other.Pages.Stored.at(other.Index.RootPageNo());

    const struct {
        const char* reason;
        std::size_t cacheCapacity;
        std::function<void(TThreePages&, TPageNo)> readAnew;
    } cases[] = {
        {"found changed in the cache", 1000,
         [](TThreePages& store, TPageNo) { EXPECT_TRUE(store.Index.Contains(Session, 10)); }},
        {"pushed out of the cache", 1,
         [](TThreePages& store, TPageNo spare) { store.Pages.GetPage(Session, spare, TKESPageType::Any); }},
    };
    for (const auto& c : cases) {
        TThreePages store(c.cacheCapacity);
        store.Pages.SetMultiUser(true);
        const TPageNo spare = store.Pages.AddPage(Session, TKESPageType::Record).PageNo();
        store.Pages.ApplyChanges(Session);
        ASSERT_EQ(store.Index.FindPageForNewRecord(Session), 20);
        ASSERT_EQ(store.Index.RootPageNo(), other.Index.RootPageNo());
        store.Pages.Stored[store.Index.RootPageNo()] = changedLeaf;
        c.readAnew(store, spare);
        store.Index.AddRecord(Session, 20);
        EXPECT_EQ(CountsOf(store.Index), (TCounts{{10, Full}, {15, 1}, {20, 2}, {30, Full}})) << c.reason;
    }
}

TEST(BlobPageIndex, CountsTheBytesInUse) {
    TFakePageStore pages(4056);
    TKESBTreeBlobPageIndex index(pages);
    index.CreateIndex(Session);
    index.AddBlob(Session, 8, 3000);
    index.AddBlob(Session, 8, 1000);
    EXPECT_EQ(index.FindPageForNewBlob(Session, 53), 8);
    EXPECT_EQ(index.FindPageForNewBlob(Session, 54), std::nullopt);
    index.DeleteBlob(Session, 8, 3000);
    EXPECT_EQ(index.GetBlobPageAllocatedSpace(Session, 8), 1000);
    EXPECT_KES_ERROR(20112, index.DeleteBlob(Session, 8, 1001));
    index.DeleteBlob(Session, 8, 1000);
    EXPECT_FALSE(index.Contains(Session, 8));
}

}  // namespace
}  // namespace kes
