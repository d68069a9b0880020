#include <gtest/gtest.h>

#include <memory>

#include "engine/codecs/streams/memory_stream.hpp"
#include "engine/storage/memory/memory_blob_manager.hpp"
#include "engine/storage/temporary/temporary_blob_manager.hpp"
#include "engine/storage/temporary/temporary_page_manager.hpp"
#include "engine/storage/temporary/temporary_record_manager.hpp"
#include "platform/system/available_memory.hpp"
#include "tests/engine/storage/memory/record_scan.hpp"
#include "tests/support/errors.hpp"
#include "tests/support/faulty_file_system.hpp"

namespace kes {
namespace {

using test::TFileOperation;

constexpr TSessionID Session = 0;

/// Each store may keep 20,000 bytes in memory. The parameter forbids temporary files.
class TemporaryStores : public testing::TestWithParam<bool> {
protected:
    TemporaryStores() {
        FFiles.BeforeOperation = [this](TFileOperation operation, const auto&) {
            FCreatedFiles += operation == TFileOperation::Create;
        };
    }

    void ExpectOneFileUnlessForbidden() const { EXPECT_EQ(FCreatedFiles, GetParam() ? 0 : 1); }

    platform::TScopedAvailableMemory FMemory{200000};
    test::TFaultyFileSystem FFiles;
    platform::TScopedFileSystem FFilesInUse{FFiles};
    int FCreatedFiles = 0;
};

TEST_P(TemporaryStores, KeepRecordsBeyondTheirShareOfMemory) {
    for (const int recordSize : {1000, 30000}) {
        FCreatedFiles = 0;
        TKESTemporaryRecordManager records(recordSize, GetParam());
        std::vector<int> numbers;
        for (int number = 0; number < 50; ++number) {
            const TKESPageItemID id = records.AddRecord(Session, NumberedRecord(number, recordSize));
            EXPECT_EQ(records.GetRecNo(Session, id), number + 1);
            numbers.push_back(number);
            ExpectRecords(records, numbers);
        }
        ExpectOneFileUnlessForbidden();
        EXPECT_FALSE(records.DeleteRecord(Session, {0, 0}));
        records.Empty(Session);
        ExpectRecords(records, {});
    }
}

TEST_P(TemporaryStores, KeepPagesBeyondTheirShareOfMemory) {
    TKESTemporaryPageManager pages(GetParam());
    constexpr int PageCount = 30;
    for (int i = 0; i < PageCount; ++i) pages.AddPage(Session, TKESPageType::Index);
    for (int round = 0; round < 3; ++round) {
        for (TPageNo pageNo = 0; pageNo < PageCount; ++pageNo) {
            auto page = pages.GetPage(Session, pageNo, TKESPageType::Index);
            ASSERT_EQ(page.Data().back(), std::byte(round * pageNo));
            page.DataForWriting().back() = std::byte((round + 1) * pageNo);
        }
    }
    ExpectOneFileUnlessForbidden();
    pages.RemovePage(Session, 3);
    EXPECT_KES_ERROR(10396, pages.GetPage(Session, 3, TKESPageType::Index));
}

TEST_P(TemporaryStores, KeepBlobsAndReadVanishedOnesAsEmpty) {
    TKESTemporaryBLOBManager temporary(GetParam());
    TKESMemoryBLOBManager memory;
    for (TKESBaseBLOBManager* blobs : std::initializer_list<TKESBaseBLOBManager*>{&temporary, &memory}) {
        const auto write = [&](int number, int size) {
            TKESStoredBLOB value{number, 2 * size, std::make_unique<TKESMemoryStream>()};
            value.Data->WriteBuffer(NumberedRecord(number, size));
            return blobs->Write(Session, value);
        };
        const auto expectValue = [&](TKESPageItemID location, int number, int size) {
            ASSERT_TRUE(IsBLOBLocation(location));
            const TKESStoredBLOB value = blobs->Read(Session, location);
            EXPECT_EQ(value.NumBlocks, number);
            EXPECT_EQ(value.UncompressedSize, 2 * size);
            EXPECT_TRUE(value.Data->ReadAll() == NumberedRecord(number, size));
        };
        const TKESPageItemID first = write(1, 600000);
        const TKESPageItemID second = write(2, 700000);
        expectValue(first, 1, 600000);
        expectValue(second, 2, 700000);

        blobs->Empty(Session);
        EXPECT_EQ(blobs->Read(Session, second).UncompressedSize, 0);
        expectValue(write(3, 10), 3, 10);
    }
    ExpectOneFileUnlessForbidden();
}

TEST_P(TemporaryStores, LoseNoRecordToAFullDisk) {
    TKESTemporaryRecordManager records(1000, GetParam());
    FFiles.Fail(TFileOperation::Write, 2);
    std::vector<int> stored;
    for (int number = 0; number < 60; ++number) {
        try {
            records.AddRecord(Session, NumberedRecord(number, 1000));
            stored.push_back(number);
        } catch (const platform::EOSError&) {
        }
    }
    EXPECT_EQ(stored.size(), GetParam() ? 60U : 59U);
    ExpectRecords(records, stored);
}

INSTANTIATE_TEST_SUITE_P(Files, TemporaryStores, testing::Bool(),
                         [](const auto& test) { return test.param ? "Forbidden" : "Allowed"; });

}  // namespace
}  // namespace kes
