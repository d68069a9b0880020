#include "engine/storage/pages/page_manager.hpp"

#include <gtest/gtest.h>

#include "platform/system/available_memory.hpp"
#include "tests/engine/storage/pages/fake_page_store.hpp"
#include "tests/support/bytes.hpp"
#include "tests/support/errors.hpp"

namespace kes {
namespace {

constexpr TSessionID Alice = 0;
constexpr TSessionID Bob = 5;
constexpr int DataSize = 88;
constexpr TKESPageType Record = TKESPageType::Record;

int Read(TFakePageStore& store, TSessionID session, TPageNo pageNo) {
    return static_cast<int>(store.GetPage(session, pageNo, TKESPageType::Any).Data()[0]);
}

void Write(TFakePageStore& store, TSessionID session, TPageNo pageNo, int value) {
    store.GetPage(session, pageNo, Record).DataForWriting()[0] = static_cast<std::byte>(value);
}

void AddStoredPages(TFakePageStore& store, int count, TKESPageType type = Record) {
    store.AddPages(SystemSessionID, type, count);
    store.ApplyChanges(SystemSessionID);
}

TEST(PageManager, GivesANewPageItsHeaderAndZeroedData) {
    TFakePageStore store(DataSize);
    auto page = store.AddPage(Alice, TKESPageType::Index);
    EXPECT_LT(static_cast<std::uint32_t>(TKESDiskPageHeader::State.Get(page.Header())), 0x3FFFFFFFU);
    TKESDiskPageHeader::State.Set(page.HeaderForWriting(), 0);
    const auto header = test::FromHex(
        "4b455350"
        "00000000"
        "0c00"
        "ffffffff"
        "00000000"
        "00000000"
        "ffffffff"
        "ffffffff0000"
        "0000000000000000");
    EXPECT_EQ(test::ToHex(page.Header()), test::ToHex(header));
    EXPECT_EQ(test::ToHex(page.Data()), std::string(2 * DataSize, '0'));
}

TEST(PageManager, KeepsChangesToTheirSessionUntilTheyAreApplied) {
    for (const std::size_t capacity : {0, 1000}) {
        TFakePageStore store(DataSize, capacity);
        AddStoredPages(store, 2);
        Write(store, Alice, 0, 7);
        store.RemovePage(Alice, 1);
        EXPECT_EQ(Read(store, Alice, 0), 7);
        EXPECT_EQ(Read(store, Alice, 1), 0);
        EXPECT_EQ(Read(store, Bob, 0), 0);
        EXPECT_FALSE(store.HasChanges(Bob));
        EXPECT_TRUE(store.HasChanges(Alice));

        store.ApplyChanges(Alice);
        EXPECT_EQ(Read(store, Bob, 0), 7);
        EXPECT_THROW(Read(store, Bob, 1), std::runtime_error);
        EXPECT_FALSE(store.HasChanges(Alice));
    }
}

TEST(PageManager, CancelsChangesAdditionsAndRemovals) {
    TFakePageStore store(DataSize);
    AddStoredPages(store, 2);
    const auto before = store.Stored;
    Write(store, Alice, 0, 7);
    store.RemovePage(Alice, 1);
    store.AddPage(Alice, Record);
    store.CancelChanges(Alice);
    store.ApplyChanges(Alice);
    EXPECT_EQ(store.Stored, before);
    EXPECT_EQ(Read(store, Alice, 0), 0);
}

TEST(PageManager, CanRepeatOrCancelAnApplyThatFailed) {
    for (const bool repeat : {true, false}) {
        TFakePageStore store(DataSize);
        AddStoredPages(store, 2);
        Write(store, Alice, 0, 7);
        store.RemovePage(Alice, 1);
        store.Failing = true;
        EXPECT_THROW(store.ApplyChanges(Alice), std::runtime_error);
        store.Failing = false;
        repeat ? store.ApplyChanges(Alice) : store.CancelChanges(Alice);
        EXPECT_EQ(Read(store, Bob, 0), repeat ? 7 : 0);
        EXPECT_EQ(store.Stored.contains(1), !repeat);
    }
}

TEST(PageManager, RefusesWhatWouldPullAPageFromUnderItsUser) {
    TFakePageStore store(DataSize);
    AddStoredPages(store, 1);
    EXPECT_KES_ERROR(20186, store.GetPage(InvalidSessionID, 0, Record));

    auto page = store.GetPage(Alice, 0, Record);
    EXPECT_EQ(store.GetPage(Alice, 0, Record).Data().data(), page.Data().data());
    EXPECT_KES_ERROR(20090, store.GetPage(Bob, 0, Record));
    EXPECT_KES_ERROR(20152, store.ApplyChanges(Alice));
    page.DataForWriting();
    EXPECT_KES_ERROR(20086, store.ApplyChanges(Alice));
    EXPECT_KES_ERROR(20088, store.CancelChanges(Alice));

    const auto storedVersion = store.GetPage(Bob, 0, Record);
    { const auto released = std::move(page); }
    Write(store, Alice, 0, 7);
    store.ApplyChanges(Alice);
    EXPECT_EQ(storedVersion.Data()[0], std::byte{0});
    EXPECT_EQ(Read(store, Bob, 0), 7);
}

TEST(PageManager, NeverServesAPageThatFailedItsReadOrItsTypeTest) {
    TFakePageStore store(DataSize, 0);
    AddStoredPages(store, 1);
    for (int attempt = 0; attempt < 2; ++attempt) EXPECT_KES_ERROR(20153, store.GetPage(Alice, 0, TKESPageType::Index));
    store.Failing = true;
    for (int attempt = 0; attempt < 2; ++attempt) EXPECT_THROW(Read(store, Alice, 0), std::runtime_error);
}

TEST(PageManager, RereadsAPageThatAnotherProcessRewrote) {
    TFakePageStore store(DataSize);
    store.SetMultiUser(true);
    AddStoredPages(store, 1);
    EXPECT_EQ(Read(store, Alice, 0), 0);
    EXPECT_EQ(store.ReadCount, 0);

    store.Stored[0][TKESDiskPageHeader::Size] = std::byte{9};
    store.Failing = true;
    EXPECT_THROW(Read(store, Alice, 0), std::runtime_error);
    store.Failing = false;
    EXPECT_EQ(Read(store, Alice, 0), 9);
}

TEST(PageCache, EvictsTheUnusedPageThatWasUsedLongestAgo) {
    TFakePageStore store(DataSize, 3);
    AddStoredPages(store, 5);
    const auto readsFor = [&](std::initializer_list<TPageNo> pages) {
        store.ReadCount = 0;
        for (const TPageNo pageNo : pages) Read(store, Alice, pageNo);
        return store.ReadCount;
    };
    const auto held = store.GetPage(Alice, 2, Record);
    EXPECT_EQ(readsFor({4, 3}), 0);
    EXPECT_EQ(readsFor({0}), 1);
    EXPECT_EQ(readsFor({2, 3, 0}), 0);
    EXPECT_EQ(readsFor({4}), 1);
}

TEST(PageCache, LetsBlobPagesPushOutOnlyEachOtherFromAMegabyteOfRoom) {
    const struct {
        int pageSize;
        int blobPlaces;
    } cases[] = {{128, 256}, {4096, 256}, {16384, 64}, {65535, 16}};
    for (const auto& c : cases) {
        TFakePageStore store(c.pageSize - TKESDiskPageHeader::Size, 1000);
        AddStoredPages(store, 10);
        AddStoredPages(store, 300, TKESPageType::Blob);
        for (TPageNo pageNo = 309; pageNo >= 0; --pageNo) Read(store, Alice, pageNo);
        EXPECT_EQ(store.ReadCount, 300 - c.blobPlaces) << c.pageSize;
    }
}

TEST(PageCache, SizesItselfInBytesByTheFreeMemory) {
    const struct {
        std::uint64_t freeBytes;
        int pageSize;
        std::size_t pages;
    } cases[] = {{65535, 4096, 0},         {6553599, 4096, 99},  {1ULL << 40, 4096, 32768}, {6553599, 512, 99},
                 {1ULL << 40, 128, 32768}, {6553599, 16384, 24}, {1ULL << 40, 65535, 2048}};
    for (const auto& c : cases) {
        const platform::TScopedAvailableMemory memory(c.freeBytes);
        EXPECT_EQ(TKESPageManager::DefaultCacheCapacity(c.pageSize), c.pages) << c.freeBytes << " " << c.pageSize;
    }
}

}  // namespace
}  // namespace kes
