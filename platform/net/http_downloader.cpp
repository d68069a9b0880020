#include "platform/net/http_downloader.hpp"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "platform/base/format.hpp"
#include "platform/base/letter_case.hpp"
#include "platform/base/text.hpp"
#include "platform/net/curl_session.hpp"
#include "platform/system/file_replacement.hpp"
#include "platform/system/file_stream.hpp"

namespace platform {
namespace {

constexpr long MaxRedirects = 10;

/// Takes an address as people write it: perhaps without a scheme, perhaps with blanks and accents.
TCurlUrl ParseUrl(std::string_view text) {
    TCurlUrl url(curl_url());
    constexpr unsigned Flags = CURLU_GUESS_SCHEME | CURLU_ALLOW_SPACE | CURLU_URLENCODE;
    if (curl_url_set(url.get(), CURLUPART_URL, std::string(Trim(text)).c_str(), Flags) != CURLUE_OK) {
        throw ENetError("Adresa ke stažení není platná webová adresa. Opravte ji ve skriptu pro zorvan-mkdb.",
                        Format("\"%s\" is not a valid web address", text));
    }
    return url;
}

bool Announces(std::string_view length, std::int64_t received) {
    for (;;) {
        const std::size_t comma = std::min(length.find(','), length.size());
        const std::string_view number = Trim(length.substr(0, comma));
        std::int64_t value = -1;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
        if (number.empty() || error != std::errc() || end != number.data() + number.size() || value != received) {
            return false;
        }
        if (comma == length.size()) return true;
        length.remove_prefix(comma + 1);
    }
}

/// The Content-Length headers of the last answer, of which libcurl believes only one.
class TAnnouncedLengths {
public:
    void Read(std::string_view line) {
        constexpr std::string_view Name = "content-length:";
        if (line.starts_with("HTTP/")) FLengths.clear();
        if (line.size() > Name.size() && SameAsciiText(line.substr(0, Name.size()), Name)) {
            FLengths.emplace_back(Trim(line.substr(Name.size())));
        }
    }

    /// Raises unless each of them is `received`. A header may repeat its number, separated by commas, and a number may
    /// have leading zeros.
    void Check(std::int64_t received) const {
        for (const std::string& length : FLengths) {
            if (!Announces(length, received)) {
                throw ENetError(
                    "Server poslal jiný počet bajtů, než ohlásil, takže soubor nemusí být celý. Zkuste to "
                    "znovu, nebo později.",
                    Format("The server announced %s bytes and sent %d", length, received));
            }
        }
    }

private:
    std::vector<std::string> FLengths;
};

void Download(TCurlSession& session, TStream& target, TTransferMonitor& monitor) {
    session.SetOption(CURLOPT_FOLLOWLOCATION, 1L);
    session.SetOption(CURLOPT_MAXREDIRS, MaxRedirects);
    session.SetOption(CURLOPT_FAILONERROR, 1L);
    TAnnouncedLengths lengths;
    bool bodyBegun = false;
    try {
        session.Perform({
            .OnData =
                [&](TBytes data) {
                    bodyBegun = true;
                    target.WriteBuffer(data);
                },
            .OnTick =
                [&] {
                    const auto size = session.Info<curl_off_t>(CURLINFO_CONTENT_LENGTH_DOWNLOAD_T);
                    monitor.Report(target.Position(), std::max<std::int64_t>(size, 0));
                },
            .OnLineReceived = [&](std::string_view line) { lengths.Read(line); },
        });
    } catch (const ECurlError& error) {
        // libcurl refuses a header of more than 100 KB as if memory had run out.
        if (error.Code() == CURLE_OUT_OF_MEMORY && !bodyBegun) {
            throw ENetError(
                "Server poslal příliš dlouhou hlavičku odpovědi (přes 100 KB), a proto z této adresy nelze "
                "stahovat. Zkontrolujte adresu ke stažení, nebo to zkuste později.",
                "The answer of the server is too long: its headers exceed 100 KB");
        }
        throw;
    }
    // The other statuses that libcurl lets pass (no content, a part, a redirect to nowhere) bring no whole file.
    const auto status = session.Info<long>(CURLINFO_RESPONSE_CODE);
    if (status != 200 && status != 203) {
        throw ENetError("Server na této adrese celý soubor nevydal. Zkontrolujte adresu ke stažení.",
                        Format("The server answered with the status %d", status));
    }
    lengths.Check(target.Position());
    monitor.ReportEnd(target.Position());
}

}  // namespace

void THttpDownloader::Start(std::string url, std::filesystem::path localFile) {
    Run([url = std::move(url), localFile = std::move(localFile), agent = UserAgent,
         timeout = Timeout](TTransferMonitor& monitor) {
        TCurlSession session(timeout);
        session.NewRequest(ParseUrl(url), "http,https");
        session.SetOption(CURLOPT_USERAGENT, agent.c_str());
        TFileReplacement replacement(localFile);
        {
            TFileStream target(FileSystem().Create(replacement.Path()));
            Download(session, target, monitor);
        }
        replacement.Commit();
        return TTransferStatus::Success;
    });
}

}  // namespace platform
