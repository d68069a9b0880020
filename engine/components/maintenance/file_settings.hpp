#pragma once

#include <string>

#include "engine/foundation/session.hpp"

namespace kes {

/// What is fixed when a database file is created, and only a rebuild can change.
struct TKESFileSettings {
    /// Empty for a file that is not encrypted.
    std::string Password;
    TKESCryptoAlgorithm CryptoAlgorithm = craRijndael_128;
    int PageSize = TKESSessionSettings().PageSize;
    int PageCountInExtent = TKESSessionSettings().PageCountInExtent;
    int MaxConnections = TKESSessionSettings().MaxSessionCount;
};

}  // namespace kes
