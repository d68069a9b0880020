#include "platform/archive/archive.hpp"

#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "platform/base/format.hpp"
#include "platform/base/text.hpp"
#include "platform/system/temporary_folder.hpp"
#include "tests/support/desktop/child_process.hpp"
#include "tests/support/desktop/sample_files.hpp"
#include "tests/support/failure_text.hpp"
#include "tests/support/faulty_file_system.hpp"
#include "tests/support/files.hpp"

namespace platform {
namespace {

using test::FileContent;
using test::FilesBelow;
using test::PutFile;
using TNames = std::vector<std::string>;

class Archive : public testing::Test {
protected:
    Archive() { create_directory(Folder / "in"); }

    void ExtractZip() { ExtractArchive(TArchiveFormat::Zip, Path, Target); }

    TTemporaryFolder Folder;
    std::filesystem::path Path = Folder / "in/archive.bin";
    std::filesystem::path Target = Folder / "out/game";
    std::string Content = test::Noise(200'000);
};

TEST_F(Archive, ExtractsAZipWithItsFolders) {
    test::MakeZipArchive(Path, {{"žluťoučký kůň 🎮.swf", Content}, {"a/b/empty", ""}, {"c\\d.txt", "d"}, {"e/", ""}});
    ExtractZip();
    EXPECT_EQ(FilesBelow(Target), (TNames{"a/b/empty", "c/d.txt", "žluťoučký kůň 🎮.swf"}));
    EXPECT_EQ(FileContent(Target / "žluťoučký kůň 🎮.swf"), Content);
    EXPECT_TRUE(is_directory(Target / "e"));
}

TEST_F(Archive, ReadsZipNamesInTheCzechDosCodePage) {
    test::MakeZipArchive(Path, {{"k__ m___.swf", "x"}});
    PutFile(Path, ReplaceAll(FileContent(Path), "k__ m___", "k\x85\xE5 m\xA1\x9F\xEC"));
    ExtractZip();
    EXPECT_EQ(FilesBelow(Target), TNames{"kůň míčý.swf"});
}

TEST_F(Archive, RefusesAnEntryThatLeadsOutOfTheFolderOrHasAControlCharacterBeforeWritingAny) {
    for (const std::string name :
         {"../x", "a/../../x", "..\\x", "a\\..\\b", "/tmp/x", "\\x", "C:\\x", "a\nb.swf", "a\tb/c", "a\x7F"}) {
        test::MakeZipArchive(Path, {{"good", "1"}, {name, "2"}});
        EXPECT_RAISES_WITH("is refused", ExtractZip()) << name;
    }
    EXPECT_FALSE(exists(Folder / "out"));
}

TEST_F(Archive, RefusesTwoEntriesOfOneNameBeforeWritingAny) {
    const struct {
        const char* first;
        const char* second;
        const char* named;
    } twins[] = {{"a.swf", "a.swf", "a.swf"},
                 {"d/a.png", "d\\a.png", "d/a.png"},
                 {"d/./a.png", "d/a.png", "d/a.png"},
                 {"x", "x/", "x"},
                 {"x/", "x", "x"}};
    for (const auto& twin : twins) {
        test::MakeZipArchive(Path, {{"good", "1"}, {twin.first, "2"}, {twin.second, "3"}});
        EXPECT_RAISES_WITH(Format("is refused: it holds \"%s\" twice", twin.named), ExtractZip()) << twin.first;
    }
    EXPECT_FALSE(exists(Folder / "out"));

    test::MakeZipArchive(Path, {{"e/", ""}, {"e/", ""}, {"A.png", "1"}, {"a.png", "2"}});
    ExtractZip();
    EXPECT_EQ(FilesBelow(Target), (TNames{"A.png", "a.png"}));
}

TEST_F(Archive, RefusesALink) {
    std::filesystem::create_symlink("archive.bin", Folder / "in/link");
    for (const auto& [format, type] : {std::pair(TArchiveFormat::Zip, "-tzip"), {TArchiveFormat::SevenZip, "-t7z"}}) {
        remove(Path);
        test::RunCommand({"7z", "a", type, "-snl", Path, "link"}, Folder / "in");
        EXPECT_RAISES_WITH("is refused", ExtractArchive(format, Path, Target)) << type;
    }
}

TEST_F(Archive, FailsOnADamagedZip) {
    test::MakeZipArchive(Path, {{"first", Content}, {"second", "2"}});
    const std::string whole = FileContent(Path);
    std::string flipped = whole;
    flipped[1000] ^= 1;
    for (const std::string& damaged : {flipped, whole.substr(0, 1000), whole.substr(0, whole.size() - 30),
                                       std::string("<html>Not found</html>"), std::string()}) {
        PutFile(Path, damaged);
        EXPECT_RAISES_WITH("damaged", ExtractZip()) << damaged.size();
    }
}

TEST_F(Archive, ExtractsOneEntryFromAmongOthers) {
    test::MakeSevenZipArchive(Path, {{"before", "1"}, {"wanted", Content}, {"after", "3"}}, "heslo");
    ExtractArchiveEntry(TArchiveFormat::SevenZip, Path, "wanted", Folder / "result", {"heslo"});
    EXPECT_EQ(FileContent(Folder / "result"), Content);
    EXPECT_EQ(FilesBelow(Folder.Path()), (TNames{"in/archive.bin", "result"}));
}

/// The fault of the EArchiveError that `extract` raises; Other when it raises none.
TArchiveFault FaultOf(const std::function<void()>& extract) {
    try {
        extract();
    } catch (const EArchiveError& error) {
        return error.Fault();
    }
    ADD_FAILURE() << "Nothing was raised";
    return TArchiveFault::Other;
}

TEST_F(Archive, ExtractsAnEntryOnlyUnderThePasswordAndWithinItsBoundBeforeWritingAny) {
    const auto extract = [&](std::int64_t bound) {
        ExtractArchiveEntry(TArchiveFormat::SevenZip, Path, "wanted", Folder / "result",
                            {.Password = "heslo", .MaxEntrySize = bound});
    };
    test::MakeSevenZipArchive(Path, {{"wanted", Content}}, "");
    EXPECT_EQ(FaultOf([&] { extract(std::ssize(Content)); }), TArchiveFault::NotEncrypted);
    test::MakeSevenZipArchive(Path, {{"other", "1"}}, "heslo");
    PutFile(Folder / "in/wanted", Content);
    test::RunCommand({"7z", "a", "-t7z", Path, "wanted"}, Folder / "in");
    EXPECT_EQ(FaultOf([&] { extract(std::ssize(Content)); }), TArchiveFault::NotEncrypted);
    test::MakeSevenZipArchive(Path, {{"wanted", Content}}, "heslo");
    EXPECT_EQ(FaultOf([&] { extract(std::ssize(Content) - 1); }), TArchiveFault::TooLarge);
    EXPECT_FALSE(exists(Folder / "result"));
    extract(std::ssize(Content));
    EXPECT_EQ(FileContent(Folder / "result"), Content);
}

TEST_F(Archive, OpensA7zWithEncryptedNamesOnlyWithThePassword) {
    PutFile(Folder / "in/tajné", Content);
    test::RunCommand({"7z", "a", "-t7z", "-mhe=on", "-pheslo", Path, "tajné"}, Folder / "in");
    EXPECT_RAISES_WITH("the password is wrong", ExtractArchive(TArchiveFormat::SevenZip, Path, Target, {"jiné"}));
    ExtractArchive(TArchiveFormat::SevenZip, Path, Target, {"heslo"});
    EXPECT_EQ(FileContent(Target / "tajné"), Content);
}

TEST_F(Archive, WritesA7zThatTheCommandOpensOnlyWithThePassword) {
    PutFile(Folder / "source", Content);
    std::pair<std::int64_t, std::int64_t> lastReport;
    const auto onProgress = [&, caller = std::this_thread::get_id()](std::int64_t done, std::int64_t total) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        lastReport = {done, total};
    };
    SaveSevenZipArchive(Path, "gmdbs.ner", Folder / "source", 5, {"heslo", onProgress});

    EXPECT_EQ(lastReport, std::pair(std::ssize(Content), std::ssize(Content)));
    EXPECT_EQ(test::ExtractWithSevenZip(Path, "heslo"), Content);
    EXPECT_ANY_THROW(test::ExtractWithSevenZip(Path, "jiné"));
    EXPECT_NE(test::RunCommand({"7z", "l", Path}).find(" gmdbs.ner\n"), std::string::npos);
}

TEST_F(Archive, KeepsTheOlderArchiveWhenWritingFailsOrIsStopped) {
    PutFile(Folder / "source", Content);
    PutFile(Path, "older");
    const TArchiveOptions stop{.OnProgress = [](std::int64_t, std::int64_t) { throw EAbort(); }};
    EXPECT_THROW(SaveSevenZipArchive(Path, "a", Folder / "source", 5, stop), EAbort);

    test::TFaultyFileSystem fileSystem;
    fileSystem.Fail(test::TFileOperation::Write, 2);
    EXPECT_RAISES_WITH("No space left", SaveSevenZipArchive(Path, "a", Folder / "source", 5));

    EXPECT_EQ(FileContent(Path), "older");
    EXPECT_EQ(FilesBelow(Folder / "in"), TNames{"archive.bin"});
}

}  // namespace
}  // namespace platform
