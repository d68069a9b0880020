#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "engine/storage/disk/disk_database_data.hpp"
#include "platform/system/temporary_folder.hpp"
#include "tests/support/bytes.hpp"
#include "tests/support/errors.hpp"
#include "tests/support/fake_clock.hpp"
#include "tests/support/files.hpp"

namespace kes {

/// A place for a database file, and access to its bytes. Waiting for a lock takes no time.
class TDatabaseFileTest : public testing::Test {
protected:
    static constexpr int FirstPageOffset = 380;

    std::int64_t OffsetOf(TPageNo pageNo, int offsetInPage = 0) const {
        return FirstPageOffset + std::int64_t{pageNo} * Settings.PageSize + offsetInPage;
    }
    std::int64_t FileSize() const { return std::filesystem::file_size(Settings.DatabaseFileName); }

    platform::TByteVector BytesAt(std::int64_t offset, std::size_t count) const {
        platform::TByteVector bytes(count);
        std::ifstream file(Settings.DatabaseFileName, std::ios::binary);
        file.seekg(offset).read(reinterpret_cast<char*>(bytes.data()), std::ssize(bytes));
        return bytes;
    }
    std::string HexAt(std::int64_t offset, std::size_t count) const { return test::ToHex(BytesAt(offset, count)); }
    std::int32_t IntegerAt(std::int64_t offset) const { return platform::Load<std::int32_t>(BytesAt(offset, 4)); }

    void Patch(std::int64_t offset, std::string_view hex) const {
        const platform::TByteVector bytes = test::FromHex(hex);
        std::fstream file(Settings.DatabaseFileName, std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(offset).write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes));
    }

    test::TFakeClock Clock;
    platform::TTemporaryFolder Folder;
    TKESSessionSettings Settings{.DatabaseFileName = Folder / "test.ner"};
};

/// The hexadecimal digits without the blanks that group them.
inline std::string Hex(std::string_view digits) {
    return test::ToHex(test::FromHex(digits));
}

}  // namespace kes
