#pragma once

#include <string_view>

#include "platform/net/curl_session.hpp"
#include "platform/net/ftp_account.hpp"

namespace platform {

/// Raises ENetError when `text` holds a control character: a line break would start a command of its own. The message
/// calls the text `what` and does not repeat it, since it may be a password.
void CheckFtpText(std::string_view text, std::string_view what);

/// Whether the last line of a response says that the command has failed.
inline bool IsFtpRefusal(std::string_view response) {
    return response.starts_with('4') || response.starts_with('5');
}

/// Begins a request for the absolute `path` on the account's server; with an empty path it only logs in.
void NewFtpRequest(TCurlSession& session, const TFtpAccount& account, std::string_view path);

}  // namespace platform
