#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/ftp_account.hpp"
#include "platform/net/ftp_listing.hpp"
#include "platform/net/net_error.hpp"

namespace platform {

class TCurlSession;

struct TFtpOptions {
    bool PassiveMode = true;
    /// The transfer type; otherwise binary.
    bool AsciiMode = false;
    /// A call fails when the server keeps silent for so long.
    std::chrono::seconds Timeout{30};
};

/// A session with an FTP server. Each call blocks until the server has answered, and raises ENetError with the server's
/// words when it refuses; the session then stays as it was. A text with a control character is refused before it is
/// sent. A connection that the server has dropped is made again.
class TFtpClient {
public:
    TFtpClient();
    /// Logs out, without events.
    ~TFtpClient();

    /// Connects and logs in, in place of any earlier session. After a failure the client is not active.
    void Open(const TFtpAccount& account, const TFtpOptions& options = {});
    /// Logs out, if it is logged in. A server that has gone away is no error.
    void Close();
    bool Active() const { return FSession != nullptr; }

    /// An absolute path.
    const std::string& CurrentDir() const { return FCurrentDir; }
    void ChangeCurrentDir(std::string_view path);
    void MakeDir(std::string_view path);
    /// The entries of the current folder, in the server's order.
    std::vector<TFtpEntry> DirectoryListing();

    /// Each command sent, trimmed, with stars in place of the password.
    std::function<void(const std::string& command)> OnSendCommand;
    /// Each line of each response.
    std::function<void(const std::string& line)> OnReceiveResponse;

private:
    std::string AbsolutePath(std::string_view path) const;
    void NewRequest(std::string_view path = {});
    /// Returns the data that the server has sent.
    std::string Perform();
    void Execute(const std::string& command);

    TFtpAccount FAccount;
    TFtpOptions FOptions;
    std::unique_ptr<TCurlSession> FSession;
    std::string FCurrentDir;
    std::string FLastResponse;
};

}  // namespace platform
