#pragma once

#include <string>
#include <string_view>

#include <curl/curl.h>

#include "platform/base/exception.hpp"

namespace platform {

/// A server cannot be reached or has refused, or an address or a name cannot be sent to one. The message is a Czech
/// sentence that says what has happened and what to do, followed by the detail: the words of the server or of libcurl.
class ENetError : public EException {
public:
    ENetError(std::string_view explanation, std::string_view detail);

    /// The words of the server or of libcurl alone, as they came.
    const std::string& Detail() const { return FDetail; }

private:
    std::string FDetail;
};

/// The refusal of an FTP server, explained by the code of its `response`.
ENetError FtpRefusal(std::string_view response);

/// What a failure of libcurl means to the user, in Czech.
std::string_view CurlFailureExplanation(CURLcode code);

}  // namespace platform
