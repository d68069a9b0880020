#include <iostream>

#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "platform/system/file_stream.hpp"
#include "platform/system/temporary_folder.hpp"

namespace {

void RunExample(const std::filesystem::path& file, platform::TBytes archive) {
    // The example begins.
    kes::TKESEngine engine;
    kes::TKESDatabase database("games", file);
    database.CreateDatabase();
    kes::TKESQuery("games", "CREATE TABLE arcade (Name VARCHAR(25) PRIMARY KEY, Archive BLOB)").ExecSQL();

    kes::TKESTable table("games", "arcade");
    table.Open();
    table.Append();
    table.FieldByName("Name").SetAsString("Pong");
    table.FieldByName("Archive").SetAsBytes(archive);
    table.Post();

    kes::TKESQuery query("games", "SELECT * FROM arcade WHERE Name LIKE :pattern");
    query.ParamByName("pattern").SetValue("P%");
    for (query.Open(); !query.Eof(); query.Next()) {
        std::cout << query.Field(0).AsString() << ": " << query.Field(1).BlobSize() << " bytes\n";
    }
    // The example ends.
}

std::string TextOf(const std::filesystem::path& file) {
    return std::string(platform::CharsOf(platform::ReadFile(file)));
}

TEST(Guide, ExampleRuns) {
    const platform::TTemporaryFolder folder;
    testing::internal::CaptureStdout();
    RunExample(folder / "games.ner", platform::TByteVector(1000));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Pong: 1000 bytes\n");
}

TEST(Guide, ShowsThatExample) {
    const std::filesystem::path root = ZORVAN_SOURCE_DIR;
    const std::string source = TextOf(root / "tests/engine/components/guide_test.cpp");
    const std::size_t begin = source.find('\n', source.find("// The example begins."));
    const std::string example = source.substr(begin, source.find("    // The example ends.") - begin);
    const std::string guide = TextOf(root / "docs/engine.md");
    EXPECT_NE(guide.find("```cpp" + platform::ReplaceAll(example, "\n    ", "\n") + "```"), std::string::npos);
}

}  // namespace
