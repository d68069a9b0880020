#include <gtest/gtest.h>

#include <map>
#include <random>

#include "engine/storage/memory/memory_page_manager.hpp"
#include "engine/storage/memory/memory_record_manager.hpp"
#include "tests/engine/storage/memory/record_scan.hpp"
#include "tests/support/errors.hpp"

namespace kes {
namespace {

constexpr TSessionID Session = 0;

TEST(MemoryRecords, AgreeWithAMapOfSlots) {
    constexpr int RecordSize = 3000;
    TKESMemoryRecordManager records(RecordSize);
    std::map<TPageNo, int> model;
    std::mt19937 random(5);
    for (int step = 0; step < 1200; ++step) {
        const TPageNo endSlot = model.empty() ? 0 : model.rbegin()->first + 1;
        const TKESPageItemID id{static_cast<TPageNo>(random() % (endSlot + 2)) - 1, 0};
        if (random() % 10 < (step % 600 < 200 ? 7U : 1U)) {
            ASSERT_EQ(records.AddRecord(Session, NumberedRecord(step, RecordSize)).PageNo, endSlot);
            model[endSlot] = step;
        } else if (random() % 4 == 0) {
            ASSERT_EQ(records.UpdateRecord(Session, NumberedRecord(step, RecordSize), id), model.contains(id.PageNo));
            if (model.contains(id.PageNo)) model[id.PageNo] = step;
        } else {
            ASSERT_EQ(records.DeleteRecord(Session, id), model.erase(id.PageNo) == 1);
        }

        std::vector<int> numbers;
        for (const auto& [slot, number] : model) {
            numbers.push_back(number);
            ASSERT_EQ(records.GetRecNo(Session, {slot, 0}), std::ssize(numbers));
            ASSERT_EQ(records.GetRecordIDByRecNo(Session, std::ssize(numbers)).PageNo, slot);
        }
        if (step % 20 == 0) ExpectRecords(records, numbers);
    }

    const std::uint64_t changeCount = records.ChangeCount();
    records.Empty(Session);
    EXPECT_GT(records.ChangeCount(), changeCount);
    ExpectRecords(records, {});
    EXPECT_EQ(records.AddRecord(Session, NumberedRecord(0, RecordSize)).PageNo, 0);
}

TEST(MemoryRecords, AnswerFromTheEndsAndFromADeletedRecord) {
    TKESMemoryRecordManager records(4);
    for (int number = 0; number < 3; ++number) records.AddRecord(Session, NumberedRecord(number, 4));
    records.DeleteRecord(Session, {1, 0});
    const struct {
        TKESNavigationInfo request;
        TKESGetRecordResult result;
        TPageNo slot;
    } cases[] = {{{.GetRecordMode = grmCurrent, .FirstPosition = true}, grrError, -1},
                 {{.GetRecordMode = grmPrior, .FirstPosition = true}, grrBOF, -1},
                 {{.GetRecordMode = grmCurrent, .LastPosition = true}, grrError, -1},
                 {{.GetRecordMode = grmNext, .LastPosition = true}, grrEOF, -1},
                 {{grmCurrent, {1, 0}}, grrError, 1},
                 {{grmNext, {1, 0}}, grrOK, 2},
                 {{grmPrior, {1, 0}}, grrOK, 0},
                 {{grmPrior, {900, 0}}, grrOK, 2}};
    for (auto [info, result, slot] : cases) {
        records.GetRecordBuffer(Session, info);
        EXPECT_EQ(std::pair(info.GetRecordResult, info.RecordID.PageNo), std::pair(result, slot));
    }
}

TEST(MemoryPages, ChangeInPlaceAndReuseTheLowestNumber) {
    TKESMemoryPageManager pages;
    for (auto& page : pages.AddPages(Session, TKESPageType::Index, 4)) page.DataForWriting().back() = std::byte{7};
    pages.RemovePage(Session, 2);
    pages.RemovePage(Session, 1);
    pages.CancelChanges(Session);
    EXPECT_EQ(pages.GetPage(SystemSessionID, 3, TKESPageType::Index).Data()[4095], std::byte{7});
    EXPECT_KES_ERROR(10392, pages.GetPage(Session, 1, TKESPageType::Index));

    const auto reused = pages.AddPage(Session, TKESPageType::Index);
    EXPECT_EQ(reused.PageNo(), 1);
    EXPECT_EQ(reused.Data().back(), std::byte{0});
}

}  // namespace
}  // namespace kes
