#include "platform/net/ftp_uploader.hpp"

#include "platform/base/text.hpp"
#include "platform/net/ftp_request.hpp"
#include "platform/system/file_stream.hpp"

namespace platform {
namespace {

/// Gives a server that could not even be sent a byte the time to come back.
constexpr std::chrono::milliseconds PauseAfterFruitlessTry{200};

/// A failure that another try may get past.
class EConnectionBroken : public ENetError {
public:
    explicit EConnectionBroken(const ENetError& cause) : ENetError(cause) {}
};

/// The responses by which a server says that the control or the data connection is gone.
bool ReportsBrokenConnection(std::string_view response) {
    return response.starts_with("421") || response.starts_with("425") || response.starts_with("426");
}

bool IsBrokenConnection(CURLcode code, bool hasBrokenBefore) {
    // A server that was never reached is a wrong address; one that was may be on its way back.
    if (code == CURLE_COULDNT_CONNECT) return hasBrokenBefore;
    return code == CURLE_SEND_ERROR || code == CURLE_RECV_ERROR || code == CURLE_GOT_NOTHING ||
           code == CURLE_PARTIAL_FILE;
}

/// The sending of one file.
struct TUpload {
    TTransferStatus operator()(TTransferMonitor& monitor) const {
        TFileStream source(LocalFile);
        for (int attempt = 1;; ++attempt) {
            try {
                Send(source, monitor, attempt > 1);
                return attempt == 1 ? TTransferStatus::Success : TTransferStatus::CompletedWithErrors;
            } catch (const EConnectionBroken&) {
                if (attempt >= TryCount) throw;
            }
            if (source.Position() == 0) monitor.Pause(PauseAfterFruitlessTry);
        }
    }

    void Send(TStream& source, TTransferMonitor& monitor, bool hasBrokenBefore) const {
        const std::int64_t size = source.Size();
        source.SetPosition(0);
        NewFtpRequest(*Session, Account, RemotePath);
        Session->SetOption(CURLOPT_UPLOAD, 1L);
        Session->SetOption(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
        std::string response;
        try {
            Session->Perform({
                .OnNeedData = [&](TMutableBytes buffer) { return source.Read(buffer); },
                .OnTick = [&] { monitor.Report(source.Position(), size); },
                .OnLineReceived = [&](std::string_view line) { response = Trim(line); },
            });
        } catch (const ECurlError& error) {
            if (ReportsBrokenConnection(response)) throw EConnectionBroken(FtpRefusal(response));
            if (IsFtpRefusal(response)) throw FtpRefusal(response);
            if (IsBrokenConnection(error.Code(), hasBrokenBefore)) throw EConnectionBroken(error);
            throw;
        }
        monitor.ReportEnd(size);
    }

    std::shared_ptr<TCurlSession> Session;
    TFtpAccount Account;
    std::string RemotePath;
    std::filesystem::path LocalFile;
    int TryCount;
};

}  // namespace

void TFtpUploader::Start(TFtpAccount account, std::string remotePath, std::filesystem::path localFile) {
    if (!FSession) FSession = std::make_shared<TCurlSession>(Timeout);
    Run(TUpload{FSession, std::move(account), std::move(remotePath), std::move(localFile), TryCount});
}

}  // namespace platform
