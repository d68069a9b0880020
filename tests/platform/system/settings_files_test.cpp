#include <gtest/gtest.h>

#include "platform/system/folders.hpp"
#include "platform/system/ini_file.hpp"
#include "platform/system/registry.hpp"
#include "tests/support/files.hpp"
#include "tests/support/new_user.hpp"

namespace platform {
namespace {

TEST(IniFile, ReadsNamesInAnyCaseAndValuesAsTheyStand) {
    const TTemporaryFolder folder;
    test::PutFile(folder / "a.ini",
                  "\xEF\xBB\xBF[Hra]\r\nNázev= a=b \r\n;Skrytý=1\r\nRuční = text \r\nPrázdný=\r\n[Jiná]\r\nCizí=1");
    const TIniFile file(folder / "a.ini");
    EXPECT_EQ(file.Find("HRA", "NÁZEV"), " a=b ");
    EXPECT_EQ(file.Find("Hra", "Ruční"), "text");
    EXPECT_EQ(file.Find("Hra", "Prázdný"), "");
    EXPECT_EQ(file.Find("Jiná", "Cizí"), "1");
    EXPECT_EQ(file.Find("Hra", "Skrytý"), std::nullopt);
    EXPECT_EQ(file.Find("Hra", "Cizí"), std::nullopt);
}

TEST(IniFile, ChangesOnlyWhatIsWrittenAndOnlyOneLineOfIt) {
    const TTemporaryFolder folder;
    test::PutFile(folder / "a.ini", "; note\n[A]\nx=1\n\n[B]\ny=2\n");
    TIniFile file(folder / "a.ini");
    file.WriteString("a", "X", "first\r\ny=injected");
    file.WriteString("A", "z", "3");
    file.WriteString("C", "w", "4\n[A]");
    file.Save();
    EXPECT_EQ(test::FileContent(folder / "a.ini"), "; note\n[A]\nX=first\nz=3\n\n[B]\ny=2\n[C]\nw=4\n");
}

TEST(Registry, KeepsValuesAmongTheUsersSettings) {
    const test::TNewUser user;
    TRegistryKey key("Software\\Zorvan");
    key.WriteString("Game Dir", "hry");
    EXPECT_EQ(TRegistryKey("Software\\Zorvan").ReadString("Game Dir"), "");
    key.Save();
    EXPECT_EQ(TRegistryKey("Software\\Zorvan").ReadString("Game Dir"), "hry");
    EXPECT_EQ(TRegistryKey("Software").ReadString("Game Dir"), "");
    EXPECT_EQ(test::FilesBelow(user.Home()), std::vector<std::string>{".config/Zorvan/registry.ini"});
}

TEST(Folders, TakeTheDataFolderFromTheFirstVariableThatIsSet) {
    const test::TNewUser user;
    const test::TScopedVariable empty("XDG_DATA_HOME", "");
    EXPECT_EQ(CommonDataFolder(), user.Home() / ".local/share");
    const test::TScopedVariable desktop("XDG_DATA_HOME", "/data");
    EXPECT_EQ(CommonDataFolder(), "/data");
    const test::TScopedVariable ours("ZORVAN_COMMON_DATA", "/srv");
    EXPECT_EQ(CommonDataFolder(), "/srv");
}

}  // namespace
}  // namespace platform
