#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/storage/table/record_manager.hpp"

namespace kes {

/// A record that ends with `number`.
inline platform::TByteVector NumberedRecord(int number, int size) {
    platform::TByteVector record(size);
    platform::Store<int>(record, size - sizeof number, number);
    return record;
}

/// Walks the store in both directions, expecting records with these numbers.
inline void ExpectRecords(TKESBaseRecordManager& records, std::vector<int> numbers) {
    EXPECT_EQ(records.RecordCount(), std::ssize(numbers));
    platform::TByteVector record(records.RecordBufferSize());
    for (const bool forward : {true, false}) {
        TKESNavigationInfo info{forward ? grmNext : grmPrior, {}, record, forward, !forward};
        std::vector<int> found;
        for (records.GetRecordBuffer(0, info); info.GetRecordResult == grrOK; records.GetRecordBuffer(0, info)) {
            found.push_back(platform::Load<int>(record, record.size() - sizeof(int)));
        }
        EXPECT_EQ(found, numbers);
        EXPECT_EQ(info.GetRecordResult, forward || numbers.empty() ? grrEOF : grrBOF);
        std::ranges::reverse(numbers);
    }

    // The same forward, a run at a time.
    std::vector<int> found;
    TKESRecordRun run;
    TKESNavigationInfo from{.FirstPosition = true};
    while (records.ReadRun(0, from, run) == grrOK) {
        const TKESRecordsView read = records.View(run, 0, run.Count());
        ASSERT_GT(read.Count(), 0U);
        for (std::size_t i = 0; i < read.Count(); ++i) {
            found.push_back(platform::Load<int>(read.Record(i), record.size() - sizeof(int)));
        }
        from = {.RecordID = read.RecordIDs.back()};
    }
    EXPECT_EQ(found, numbers);
}

}  // namespace kes
