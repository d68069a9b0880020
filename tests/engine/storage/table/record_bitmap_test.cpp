#include "engine/storage/table/record_bitmap.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace kes {
namespace {

TEST(RecordBitmap, AgreesWithAListWhileItsBlocksFillAndEmpty) {
    std::mt19937 random(1);
    TKESRecordBitmap bitmap;
    std::vector<TKESPageItemID> list;
    const auto expectSame = [&] {
        ASSERT_EQ(bitmap.GetRecordCount(), std::ssize(list));
        for (int i = 0; i < std::ssize(list); ++i) ASSERT_EQ(bitmap.GetRecordIDByRecNo(i + 1), list[i]) << i;
    };

    for (TPageNo pageNo = 0; pageNo < 3 * 8000; ++pageNo) {
        const auto place = static_cast<int>(random() % (list.size() + 1));
        bitmap.ShowRecord(place + 1, {pageNo, 0});
        list.insert(list.begin() + place, {pageNo, 0});
        if (pageNo % 8000 != 7999) continue;

        expectSame();
        // Whole blocks go: at the beginning, then in the middle, then at the end.
        const int first = pageNo / 8000 * (static_cast<int>(list.size()) - 5000) / 2;
        for (int i = 0; i < 5000; ++i) bitmap.HideRecord(first + 1);
        list.erase(list.begin() + first, list.begin() + first + 5000);
        expectSame();
    }
    bitmap.Clear();
    EXPECT_EQ(bitmap.GetRecordCount(), 0);
}

}  // namespace
}  // namespace kes
