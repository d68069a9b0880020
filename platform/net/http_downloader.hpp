#pragma once

#include <filesystem>
#include <string>

#include "platform/net/transfer.hpp"

namespace platform {

/// Fetches a file over http or https, and nothing else, also after a redirect. Certificates are checked.
class THttpDownloader : public TTransfer {
public:
    using TTransfer::TTransfer;

    /// Starts the download; every failure, a bad address included, comes through OnCompleted. `localFile` is written
    /// only by a complete answer with a success status. A download is tried once, so it never ends CompletedWithErrors.
    void Start(std::string url, std::filesystem::path localFile);

    std::string UserAgent;
};

}  // namespace platform
