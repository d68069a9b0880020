#include <cstring>

#include "platform/net/ftp_uploader.hpp"
#include "platform/net/http_downloader.hpp"
#include "platform/ui/events.hpp"
#include "tests/support/desktop/servers.hpp"
#include "tests/support/desktop/window_test.hpp"
#include "tests/support/files.hpp"

namespace platform {
namespace {

using test::FileContent;

template <class TKind, class TServer>
class TTransferTest : public test::TWindowTest {
protected:
    TTransferTest() {
        Transfer.OnProgress = [this](const TTransferProgress& progress) { Progress = progress; };
        Transfer.OnCompleted = [this, uiThread = std::this_thread::get_id()](const TTransferResult& result) {
            EXPECT_EQ(std::this_thread::get_id(), uiThread);
            EXPECT_FALSE(Transfer.IsBusy());
            Results.push_back(result);
        };
    }

    TTransferResult Outcome() {
        EXPECT_TRUE(test::WaitFor([&] { return !Transfer.IsBusy(); }));
        EXPECT_EQ(Results.size(), 1U);
        return std::exchange(Results, {}).at(0);
    }

    void ExpectFailure(std::string_view words) {
        const TTransferResult result = Outcome();
        EXPECT_EQ(result.Status, TTransferStatus::Failed) << words;
        EXPECT_NE(result.Error.find(words), std::string::npos) << result.Error;
    }

    TServer Server;
    TTemporaryFolder Local;
    std::string Content = test::Noise(300'000);
    TTransferProgress Progress;
    std::vector<TTransferResult> Results;
    TKind Transfer{PostToUiThread};
};

class HttpDownloader : public TTransferTest<THttpDownloader, test::THttpServer> {
protected:
    HttpDownloader() { test::PutFile(Server.Root() / "česká hra.zip", Content); }

    std::string Url = Server.Url("česká hra.zip");
};

TEST_F(HttpDownloader, FetchesAFileAlsoBehindARedirect) {
    for (const std::string& url : {Url, Server.Url("%C4%8Desk%C3%A1%20hra.zip"), Url.substr(std::strlen("http://")),
                                   Server.Url("old?redirect=/%25C4%258Desk%25C3%25A1%2520hra.zip")}) {
        remove(Local / "a.zip");
        Transfer.Start(url, Local / "a.zip");
        EXPECT_EQ(Outcome().Status, TTransferStatus::Success) << url;
        EXPECT_EQ(FileContent(Local / "a.zip"), Content);
        EXPECT_EQ(Progress.BytesDone, std::ssize(Content));
    }
    Transfer.UserAgent = "Zorvan";
    Transfer.Start(Url + "?agent", Local / "agent");
    Outcome();
    EXPECT_EQ(FileContent(Local / "agent"), "Zorvan");
}

TEST_F(HttpDownloader, WritesNothingButACompleteAnswerWithASuccessStatus) {
    const std::pair<std::string, const char*> cases[] = {
        {Server.Url("missing"), "404"},
        {Url + "?status=500", "500"},
        {Url + "?status=206", "206"},
        {Url + "?status=302", "302"},
        {Url + "?cut", "bytes remaining"},
        {Url + "?lengths=300000,150000", "announced 300000 bytes and sent 150000"},
        {Url + "?lengths=150000,300000", "announced 150000 bytes and sent 300000"},
        {Url + "?lengths=400000", "bytes remaining"},
        {Url + "?length=300000%2C%20150000", "announced 300000, 150000 bytes and sent 300000"},
        {Url + "?length=300%2C000", "announced 300,000 bytes"},
        {Url + "?length=0x493E0", "announced 0x493E0 bytes"},
        {Url + "?header=200000", "answer of the server is too long"},
        {Url + "?redirect=file:///etc/passwd", "\"file\" not supported"},
        {Url + "?redirect=ftp://127.0.0.1/a", "\"ftp\" not supported"},
        {"file:///etc/passwd", "\"file\" not supported"},
        {"", "not a valid web address"},
    };
    for (const auto& [url, error] : cases) {
        Transfer.Start(url, Local / "a.zip");
        ExpectFailure(error);
        EXPECT_TRUE(is_empty(Local.Path())) << url;
    }
}

TEST_F(HttpDownloader, ComparesTheAnnouncedLengthsAsNumbers) {
    for (const char* query : {"?length=0300000", "?length=300000%2C%20300000", "?lengths=300000,0300000",
                              "?length=%20300000%20", "?header=50000"}) {
        remove(Local / "a.zip");
        Transfer.Start(Url + query, Local / "a.zip");
        const TTransferResult result = Outcome();
        EXPECT_EQ(result.Status, TTransferStatus::Success) << query << ": " << result.Error;
        EXPECT_EQ(FileContent(Local / "a.zip"), Content) << query;
    }
}

TEST_F(HttpDownloader, TimesOutWhenTheServerStalls) {
    test::PutFile(Server.Root() / "tiny", "a");
    Transfer.Timeout = std::chrono::seconds(1);
    Transfer.Start(Server.Url("tiny?stalled"), Local / "a.zip");
    ExpectFailure("too slow");
}

TEST_F(HttpDownloader, StopsAtOnceAndRaisesNothingLater) {
    Transfer.Start(Url + "?stalled", Local / "a.zip");
    ASSERT_TRUE(test::WaitFor([&] { return Progress.BytesDone > 0; }));
    EXPECT_EQ(Progress.ResourceSize, std::ssize(Content));
    Transfer.Stop();
    ProcessMessages();
    EXPECT_EQ(Outcome().Status, TTransferStatus::Stopped);
    EXPECT_TRUE(is_empty(Local.Path()));
}

class FtpUploader : public TTransferTest<TFtpUploader, test::TFtpServer> {
protected:
    FtpUploader() {
        test::PutFile(Local / "file", Content);
        Transfer.TryCount = 3;
    }

    void Start(const std::string& remotePath) { Transfer.Start(Server.Account(), remotePath, Local / "file"); }
};

TEST_F(FtpUploader, StoresAFileUnderExactlyItsName) {
    for (const std::string name : {"žluťoučký kůň.swf", "a%20b#c?d;type=a", "home/x"}) {
        Start("/" + name);
        EXPECT_EQ(Outcome().Status, TTransferStatus::Success);
        EXPECT_EQ(FileContent(Server.Root() / name), Content);
    }
}

TEST_F(FtpUploader, TriesAgainAfterABrokenConnection) {
    Start("/cut-once");
    EXPECT_EQ(Outcome().Status, TTransferStatus::CompletedWithErrors);
    EXPECT_EQ(FileContent(Server.Root() / "cut-once"), Content);

    Start("/cut-always");
    EXPECT_EQ(Outcome().Status, TTransferStatus::Failed);
}

TEST_F(FtpUploader, TakesARefusalAndATimeOutAsFinal) {
    Transfer.TryCount = 1'000'000;
    Start("/refused");
    ExpectFailure("553 This name is not allowed.");
    Start("/missing/a");
    ExpectFailure("550");
    Start("/a\r\nMKD b");
    ExpectFailure("control character");

    Transfer.CloseConnection();
    Transfer.Timeout = std::chrono::seconds(1);
    test::PutFile(Local / "file", "a");
    Start("/stalled");
    EXPECT_EQ(Outcome().Status, TTransferStatus::Failed);
}

TEST(TransferProgress, IsShownInKilobytesAndMinutes) {
    const TTransferProgressText text({1536, 5'000'000'000, 1'024'000, 30, 6000});
    EXPECT_EQ(text.Proceed, "1,50 of 4\u00A0882\u00A0812,50 Kb proceed");
    EXPECT_EQ(text.Speed, "speed 1\u00A0000,00 Kb/sec");
    EXPECT_EQ(text.Time, "elapsed 0,50 min, remains 100,00 min");
}

}  // namespace
}  // namespace platform
