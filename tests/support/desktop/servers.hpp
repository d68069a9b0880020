#pragma once

#include <filesystem>
#include <string>

#include "platform/net/ftp_account.hpp"
#include "platform/system/temporary_folder.hpp"
#include "tests/support/desktop/child_process.hpp"
#include "tests/support/new_user.hpp"

namespace test {

/// A real FTP server on the loopback interface, to which $ZORVAN_FTP_PORT points while it lives. A session starts in
/// the folder /home. Words in the name of an uploaded file make it misbehave:
///
///     refused      the file is refused with 553
///     cut-once     the connection is cut after the first bytes, at the first try
///     cut-always   the same at every try
///     stalled      the server stops answering for good after the first bytes
class TFtpServer {
public:
    TFtpServer();

    /// The folder that is "/" on the server.
    const std::filesystem::path& Root() const { return FRoot.Path(); }
    const platform::TFtpAccount& Account() const { return FAccount; }

private:
    platform::TTemporaryFolder FRoot;
    platform::TFtpAccount FAccount{.Server = "127.0.0.1", .UserName = "webmaster", .Password = "tajne heslo:@/%"};
    TChildProcess FProcess;
    TScopedVariable FPort;
};

/// A real HTTP server on the loopback interface. A query after the name of a file makes it misbehave:
///
///     ?status=N      the file comes with that status
///     ?redirect=URL  302 to the URL
///     ?cut           the connection is closed after half of the file
///     ?lengths=N,M   a Content-Length header for each number, in place of the true one
///     ?length=TEXT   one Content-Length header with that text, in place of the true one
///     ?header=N      one more header, of N bytes
///     ?stalled       nothing follows the first half
///     ?agent         the content is the client's User-Agent
class THttpServer {
public:
    THttpServer();

    /// The folder whose files it serves.
    const std::filesystem::path& Root() const { return FRoot.Path(); }
    std::string Url(const std::string& name) const { return "http://127.0.0.1:" + FPort + "/" + name; }

private:
    platform::TTemporaryFolder FRoot;
    TChildProcess FProcess;
    std::string FPort;
    TScopedVariable FNoProxy{"no_proxy", "127.0.0.1"};
};

}  // namespace test
