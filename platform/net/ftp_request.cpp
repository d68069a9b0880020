#include "platform/net/ftp_request.hpp"

#include "platform/base/format.hpp"
#include "platform/base/text.hpp"

namespace platform {
namespace {

/// The path of a URL begins at the user's home folder, unless its first slash is encoded.
std::string UrlPath(std::string_view path) {
    if (path.empty()) return "/";
    return path == "/" ? "/%2F/" : "/%2F" + PercentEncode(path.substr(1), "/");
}

TCurlUrl FtpUrl(const TFtpAccount& account, std::string_view path) {
    TCurlUrl url(curl_url());
    const auto set = [&](CURLUPart part, const std::string& text) {
        return curl_url_set(url.get(), part, text.c_str(), 0) == CURLUE_OK;
    };
    const std::string server(Trim(account.Server));
    if (server.empty() || !set(CURLUPART_SCHEME, "ftp") || !set(CURLUPART_HOST, server) ||
        !set(CURLUPART_PORT, std::to_string(account.Port)) || !set(CURLUPART_PATH, UrlPath(path))) {
        throw ENetError(
            "Název FTP serveru chybí nebo není platný. Zadejte v okně Nastavení FTP jen název serveru, bez "
            "ftp:// a bez cesty.",
            Format("\"%s\" is not a valid name of an FTP server", server));
    }
    return url;
}

}  // namespace

void CheckFtpText(std::string_view text, std::string_view what) {
    if (HasControlCharacter(text)) {
        throw ENetError("Údaj pro FTP obsahuje neviditelný řídicí znak, který nelze serveru poslat. Napište ho znovu.",
                        Format("The FTP %s contains a control character", what));
    }
}

void NewFtpRequest(TCurlSession& session, const TFtpAccount& account, std::string_view path) {
    CheckFtpText(account.Server, "server name");
    CheckFtpText(account.UserName, "user name");
    CheckFtpText(account.Password, "password");
    CheckFtpText(path, "path");
    session.NewRequest(FtpUrl(account, path), "ftp");
    session.SetOption(CURLOPT_USERNAME, account.UserName.c_str());
    session.SetOption(CURLOPT_PASSWORD, account.Password.c_str());
    session.SetOption(CURLOPT_PROXY, "");
    // The data connection goes to the server that we logged in to, whatever address a passive reply names: a hostile
    // server could send our files anywhere, or have us probe the local network.
    session.SetOption(CURLOPT_FTP_SKIP_PASV_IP, 1L);
    // Paths go to the server whole. Otherwise libcurl would change the folder behind our back.
    session.SetOption(CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
}

}  // namespace platform
