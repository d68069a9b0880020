#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct TFtpEntry {
    bool operator==(const TFtpEntry&) const = default;

    std::string Name;
    bool IsDirectory = false;
    bool IsLink = false;
};

/// The entries in a server's answer to LIST, in the Unix or the DOS style, without "." and "..".
std::vector<TFtpEntry> ParseFtpListing(std::string_view listing);

}  // namespace platform
