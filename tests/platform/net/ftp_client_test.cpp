#include "platform/net/ftp_client.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "tests/support/desktop/servers.hpp"
#include "tests/support/failure_text.hpp"
#include "tests/support/files.hpp"

namespace platform {
namespace {

using TEntries = std::vector<TFtpEntry>;

class FtpClient : public testing::Test {
protected:
    FtpClient() {
        Client.OnSendCommand = Client.OnReceiveResponse = [this](const std::string& line) { Log.push_back(line); };
    }

    long LinesWith(std::string_view words) const {
        return std::ranges::count_if(Log, [&](const std::string& line) { return line.find(words) != line.npos; });
    }

    test::TFtpServer Server;
    std::vector<std::string> Log;
    TFtpClient Client;
};

TEST_F(FtpClient, ChangesMakesAndListsFoldersInOneSession) {
    test::PutFile(Server.Root() / "www/české hry/a b.swf", "");
    for (const bool passive : {true, false}) {
        Log.clear();
        Client.Open(Server.Account(), {.PassiveMode = passive, .AsciiMode = passive});
        EXPECT_EQ(Client.CurrentDir(), "/home");
        Client.ChangeCurrentDir("/");
        EXPECT_EQ(Client.DirectoryListing(), (TEntries{{"home", true}, {"www", true}}));
        Client.ChangeCurrentDir("www/české hry");
        if (passive) Client.MakeDir("nová");
        EXPECT_EQ(Client.DirectoryListing(), (TEntries{{"a b.swf"}, {"nová", true}}));
        Client.Close();

        EXPECT_FALSE(Client.Active());
        EXPECT_EQ(LinesWith("USER webmaster"), 1);
        EXPECT_EQ(LinesWith(passive ? "EPSV" : "EPRT"), 2);
        EXPECT_EQ(LinesWith("TYPE I"), passive ? 0 : 1);
        EXPECT_EQ(LinesWith("QUIT"), 1);
        EXPECT_EQ(LinesWith("PASS ****"), 1);
        EXPECT_EQ(LinesWith(Server.Account().Password), 0);
    }
}

TEST_F(FtpClient, RaisesTheServersRefusalAndKeepsTheSession) {
    Client.Open(Server.Account());
    EXPECT_RAISES_WITH("550", Client.ChangeCurrentDir("missing"));
    EXPECT_RAISES_WITH("550", Client.MakeDir("/home"));
    EXPECT_EQ(Client.CurrentDir(), "/home");
    Client.MakeDir("new");
    EXPECT_TRUE(is_directory(Server.Root() / "home/new"));
    EXPECT_EQ(LinesWith("USER"), 1);
}

TEST_F(FtpClient, IsNotActiveAfterAFailedLogin) {
    const struct {
        std::string TFtpAccount::*Field;
        const char* Value;
        const char* Error;
    } cases[] = {
        {&TFtpAccount::Password, "wrong", "530"},
        {&TFtpAccount::Password, "x\r\nMKD /evil", "control character"},
        {&TFtpAccount::UserName, "x\nMKD /evil", "control character"},
        {&TFtpAccount::Server, "", "not a valid name"},
        {&TFtpAccount::Server, "user@127.0.0.1/path", "not a valid name"},
        {&TFtpAccount::Server, "127.0.0.2", "connect"},
    };
    for (const auto& c : cases) {
        TFtpAccount account = Server.Account();
        account.*c.Field = c.Value;
        EXPECT_RAISES_WITH(c.Error, Client.Open(account)) << c.Value;
        EXPECT_FALSE(Client.Active());
    }
}

TEST_F(FtpClient, SendsNoCommandHiddenInAPath) {
    Client.Open(Server.Account());
    EXPECT_RAISES_WITH("control character", Client.MakeDir("a\r\nMKD /evil"));
    EXPECT_RAISES_WITH("control character", Client.ChangeCurrentDir("/\nMKD /evil"));
    EXPECT_EQ(LinesWith("MKD"), 0);
}

TEST(FtpListing, UnderstandsTheUsualServers) {
    EXPECT_EQ(ParseFtpListing("total 12\r\n"
                              "drwxr-xr-x   2 web  web   4096 Mar 27 21:15 ..\r\n"
                              "drwxr-xr-x   2 1000 1000  4096 Mar  7 21:15 moje hry\r\n"
                              "-rw-r--r--   1 web          12 Dec 31  2019 12 May 1 x\r\n"
                              "lrwxrwxrwx   1 web  web      3 Jan  1 00:00 www -> /var/www\r\n"
                              "03-27-24  09:15PM       <DIR>          staré hry\r\n"
                              "03-27-24  09:15PM                 1234 a.swf\r\n"),
              (TEntries{{"moje hry", true}, {"12 May 1 x"}, {"www", false, true}, {"staré hry", true}, {"a.swf"}}));
}

}  // namespace
}  // namespace platform
