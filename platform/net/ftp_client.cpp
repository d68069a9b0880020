#include "platform/net/ftp_client.hpp"

#include "platform/base/format.hpp"
#include "platform/base/scope.hpp"
#include "platform/base/text.hpp"
#include "platform/net/ftp_request.hpp"

namespace platform {

TFtpClient::TFtpClient() = default;
TFtpClient::~TFtpClient() = default;

void TFtpClient::Open(const TFtpAccount& account, const TFtpOptions& options) {
    FAccount = account;
    FOptions = options;
    FSession = std::make_unique<TCurlSession>(options.Timeout);
    const TScopeFail drop([this] { FSession.reset(); });
    Execute(options.AsciiMode ? "TYPE A" : "TYPE I");
    const char* home = FSession->Info<const char*>(CURLINFO_FTP_ENTRY_PATH);
    FCurrentDir = home && *home == '/' ? home : "/";
}

void TFtpClient::Close() {
    if (!Active()) return;
    const TScopeExit drop([this] { FSession.reset(); });
    // An empty request that may not keep its connection: the one way to have QUIT and its answer reported.
    NewRequest();
    FSession->SetOption(CURLOPT_NOBODY, 1L);
    FSession->SetOption(CURLOPT_FORBID_REUSE, 1L);
    try {
        Perform();
    } catch (const ENetError&) {
        // The session is over either way.
    }
}

void TFtpClient::ChangeCurrentDir(std::string_view path) {
    std::string target = AbsolutePath(path);
    Execute("CWD " + target);
    FCurrentDir = std::move(target);
}

void TFtpClient::MakeDir(std::string_view path) {
    Execute("MKD " + AbsolutePath(path));
}

std::vector<TFtpEntry> TFtpClient::DirectoryListing() {
    NewRequest(AbsolutePath(""));
    return ParseFtpListing(Perform());
}

// Only absolute paths are sent, because a connection that is made again starts in the home folder.
std::string TFtpClient::AbsolutePath(std::string_view path) const {
    if (path.starts_with('/')) return std::string(path);
    return Format(FCurrentDir.ends_with('/') ? "%s%s" : "%s/%s", FCurrentDir, path);
}

void TFtpClient::NewRequest(std::string_view path) {
    if (!Active())
        throw ENetError("Nejste připojen k FTP serveru. Nejprve se přihlaste.", "Not connected to an FTP server");
    NewFtpRequest(*FSession, FAccount, path);
    if (!FOptions.PassiveMode) FSession->SetOption(CURLOPT_FTPPORT, "-");
}

std::string TFtpClient::Perform() {
    std::string data;
    FLastResponse.clear();
    const TCurlEvents events{
        .OnData = [&](TBytes bytes) { data += CharsOf(bytes); },
        .OnLineSent =
            [this](std::string_view line) {
                if (OnSendCommand) OnSendCommand(line.starts_with("PASS") ? "PASS ****" : std::string(Trim(line)));
            },
        .OnLineReceived =
            [this](std::string_view line) {
                FLastResponse = Trim(line);
                if (OnReceiveResponse) OnReceiveResponse(FLastResponse);
            },
    };
    try {
        FSession->Perform(events);
    } catch (const ECurlError&) {
        if (IsFtpRefusal(FLastResponse)) throw FtpRefusal(FLastResponse);
        throw;
    }
    return data;
}

void TFtpClient::Execute(const std::string& command) {
    CheckFtpText(command, "path");
    NewRequest();
    // With the star libcurl leaves the answer to us; a refusal that it saw itself would cost the connection.
    const std::unique_ptr<curl_slist, TCurlDeleter<curl_slist_free_all>> commands(
        curl_slist_append(nullptr, ("*" + command).c_str()));
    FSession->SetOption(CURLOPT_QUOTE, commands.get());
    FSession->SetOption(CURLOPT_NOBODY, 1L);
    Perform();
    if (IsFtpRefusal(FLastResponse)) throw FtpRefusal(FLastResponse);
}

}  // namespace platform
