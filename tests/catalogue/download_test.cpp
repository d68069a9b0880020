#include "catalogue/download_form.hpp"
#include "catalogue/game_table.hpp"
#include "platform/system/file.hpp"
#include "suite/product_folder.hpp"
#include "tests/catalogue/catalogue_test.hpp"
#include "tests/support/czech_message.hpp"
#include "tests/support/desktop/servers.hpp"
#include "tests/support/faulty_file_system.hpp"
#include "tests/support/files.hpp"

namespace zorvan {
namespace {

TEST(ByteSize, HasAtMostTwoDecimalsAndChangesUnitAboveEachPower) {
    const struct {
        std::int64_t count;
        const char* text;
    } cases[] = {{0, " bytů"},     {1024, "1024 bytů"},  {1025, "1 KB"},         {1152, "1,13 KB"},
                 {1536, "1,5 KB"}, {1 << 20, "1024 KB"}, {5'000'000, "4,77 MB"}, {std::int64_t{3} << 40, "3072 GB"}};
    for (const auto& c : cases) EXPECT_EQ(FormatByteSize(c.count), c.text);
}

class Download : public TCatalogueTest {
protected:
    Download() { test::PutFile(Server.Root() / "hra.zip", Archive); }

    /// Downloads Bludiště from that address. It keeps its archive, but does not count as stored without a description.
    void Run(const std::string& url) {
        Sql("UPDATE [A-D] SET Popis = NULL, File = '" + url + "'");
        Dm.tab.Refresh();
        LetRun("Zorvan - DownLoader");
        test::Click(Form, "btn_download");
        EXPECT_FALSE(Dm.tab.IsEditing());
        EXPECT_FALSE(exists(TGameFolder("bludiste").DownloadFolder()));
    }

    static TTexts StoredArchive() { return Sql("SELECT zip_name, zip_size, swf FROM [A-D] WHERE Název = 'Bludiště'"); }

    test::THttpServer Server;
    std::string Archive = test::Noise(300'000);
};

TEST_F(Download, StoresTheArchiveWithItsNameAndSize) {
    Run(Server.Url("hra.zip"));
    EXPECT_EQ(TakeMessages(), TTexts{"Archiv byl nahrán do databáze."});
    EXPECT_EQ(StoredArchive(),
              TTexts{"bludiste.zip|292,97 KB|" + platform::ToUtf8(platform::AnsiOf(platform::BytesOf(Archive)))});
}

TEST_F(Download, AFailedTransferLeavesTheRecordAsItWasAndSaysWhyInCzech) {
    const TTexts before = StoredArchive();
    const struct {
        std::string url;
        const char* cause;
    } cases[] = {
        {Server.Url("hra.zip?cut"), "Spojení se serverem se přerušilo."},
        {Server.Url("hra.zip?lengths=300000,150000"), "Server poslal jiný počet bajtů, než ohlásil"},
        {Server.Url("hra.zip?status=404"), "Server soubor na této adrese nevydal."},
        {Server.Url("hra.zip?header=200000"), "Server poslal příliš dlouhou hlavičku odpovědi (přes 100 KB)"},
        {"http://127.0.0.1:1/hra.zip", "Se serverem se nelze spojit"},
        {"file:///etc/passwd", "Adresa nevede na webový ani FTP server."},
        {"", "Adresa ke stažení není platná webová adresa."},
    };
    for (const auto& c : cases) {
        Run(c.url);
        const TTexts messages = TakeMessages();
        ASSERT_EQ(messages.size(), 1U) << c.url;
        EXPECT_TRUE(messages[0].starts_with(DownloadFailure(c.url, "") + c.cause)) << messages[0];
        EXPECT_TRUE(test::IsCzechWithCause(messages[0], c.cause));
        EXPECT_EQ(MessageCaption, "Chyba stahování");
        EXPECT_EQ(StoredArchive(), before) << c.url;
    }
}

TEST_F(Download, RemovesWhatKilledDownloadsLeftAndNothingElse) {
    const std::filesystem::path folder = ProductFolder() / "download";
    const std::vector<std::filesystem::path> abandoned = {folder / "hra/hra.zip.0123ABCD.tmp",
                                                          folder / "pexeso/pexeso.zip.FFFFFFFF.tmp"};
    const std::vector<std::filesystem::path> others = {
        folder / "hra/hra.zip.0123abcd.tmp", folder / "hra/jiny.zip.0123ABCD.tmp", folder / "hra/hra.zip",
        folder / "hra.zip.0123ABCD.tmp", folder / "dalsi/dalsi.zip.00000001.tmp"};
    for (const auto& path : abandoned) test::PutFile(path, "cut");
    for (const auto& path : others) test::PutFile(path, "other");
    // Another catalogue is downloading that one.
    const auto beingWritten = platform::FileSystem().Create(folder / "dalsi/dalsi.zip.00000001.tmp");

    Run(Server.Url("hra.zip"));
    EXPECT_EQ(TakeMessages(), TTexts{"Archiv byl nahrán do databáze."});
    for (const auto& path : abandoned) EXPECT_FALSE(exists(path)) << path;
    for (const auto& path : others) EXPECT_TRUE(exists(path)) << path;
}

TEST_F(Download, AFullDiskIsReportedInPlaceOfSuccess) {
    const TTexts before = StoredArchive();
    Dm.db.Close();
    test::TFaultyFileSystem files;
    SelectTable("E-H");
    SelectTable("A-D");
    files.Fail(test::TFileOperation::Grow, 1, true);
    Run(Server.Url("hra.zip"));
    Dm.db.Close();

    const TTexts messages = TakeMessages();
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_TRUE(test::IsCzechWithCause(messages[0], "došlo místo"));
    EXPECT_NE(messages[0].find("Podrobnosti: Cannot Truncate File"), std::string::npos) << messages[0];
    EXPECT_EQ(StoredArchive(), before);
}

TEST_F(Download, ATableWithoutAddressesOpensNoWindow) {
    Sql("ALTER TABLE [E-H] DROP COLUMN File");
    Sql("UPDATE [E-H] SET zip_name = NULL");
    SelectTable("E-H");
    test::Click(Form, "btn_download");
    const TTexts messages = TakeMessages();
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_TRUE(test::IsCzechWithCause(messages[0], "chybí sloupec \"File\""));
    EXPECT_FALSE(Dm.tab.IsEditing());
}

TEST_F(Download, AFolderNameThatIsAPathIsRefused) {
    Sql("UPDATE [A-D] SET Folder = '../database', zip_name = NULL");
    Dm.tab.Refresh();
    Choose("Stáhnout");
    EXPECT_EQ(TakeMessages().size(), 1U);
    EXPECT_TRUE(exists(DatabaseFolder() / GamesDatabaseName));
}

}  // namespace
}  // namespace zorvan
