#pragma once

#include <string>

namespace platform {

struct TFtpAccount {
    /// A host name or an address, and nothing more.
    std::string Server;
    int Port = 21;
    std::string UserName;
    std::string Password;
};

}  // namespace platform
