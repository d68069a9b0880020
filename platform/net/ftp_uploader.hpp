#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/net/ftp_account.hpp"
#include "platform/net/transfer.hpp"

namespace platform {

class TCurlSession;

/// Sends files to an FTP server, in binary and passive mode, over one connection for as long as that lasts.
class TFtpUploader : public TTransfer {
public:
    using TTransfer::TTransfer;

    /// Starts sending `localFile` to the absolute path `remotePath`; every failure comes through OnCompleted.
    void Start(TFtpAccount account, std::string remotePath, std::filesystem::path localFile);

    /// Logs out, after the transfer if one is running.
    void CloseConnection() { FSession.reset(); }

    /// How often a file is tried when the connection breaks. A refusal by the server and a time-out are final.
    int TryCount = 1;

private:
    /// Shared with the running transfer.
    std::shared_ptr<TCurlSession> FSession;
};

}  // namespace platform
