#include "platform/net/net_error.hpp"

#include <algorithm>
#include <array>

#include "platform/base/text.hpp"

namespace platform {
namespace {

constexpr std::string_view DetailLabel = "\n\nPodrobnosti: ";

constexpr std::string_view LoginRefused =
    "Server odmítl přihlášení: uživatelské jméno nebo heslo není správné. Opravte je v katalogu Zorvan v okně "
    "Nastavení FTP (nabídka FTP) a zkuste to znovu.";
constexpr std::string_view ConnectionBroken =
    "Spojení se serverem se přerušilo. Zkontrolujte připojení k internetu a zkuste to znovu.";

struct TReplyExplanation {
    std::string_view Code;
    std::string_view Text;
};

/// By the first digits of the reply; the longest prefix that matches wins, so "530" goes before "5".
constexpr std::array ReplyExplanations = {
    TReplyExplanation{"530", LoginRefused},
    TReplyExplanation{"332", LoginRefused},
    TReplyExplanation{"421", ConnectionBroken},
    TReplyExplanation{"425", ConnectionBroken},
    TReplyExplanation{"426", ConnectionBroken},
    TReplyExplanation{"452", "Na serveru došlo místo. Uvolněte na něm místo a zkuste to znovu."},
    TReplyExplanation{"552", "Na serveru došlo místo. Uvolněte na něm místo a zkuste to znovu."},
    TReplyExplanation{"550",
                      "Server odmítl přístup: adresář nebo soubor na něm není, nebo do něj nesmíte. Zkontrolujte cestu "
                      "v poli Adresář v okně Nastavení FTP katalogu Zorvan."},
    TReplyExplanation{"553",
                      "Server odmítl soubor uložit pod tímto názvem. Zkontrolujte, že do adresáře na serveru smíte "
                      "zapisovat, nebo soubor přejmenujte."},
    TReplyExplanation{"4", "Server teď požadavek nepřijal. Zkuste to za chvíli znovu."},
    TReplyExplanation{"5", "Server požadavek odmítl. Zkontrolujte nastavení FTP a zkuste to znovu."},
};

struct TCurlExplanation {
    CURLcode Code;
    std::string_view Text;
};

constexpr std::array CurlExplanations = {
    TCurlExplanation{CURLE_COULDNT_CONNECT,
                     "Se serverem se nelze spojit: na své adrese neodpovídá. Zkontrolujte název serveru a to, že "
                     "server běží, a zkuste to znovu."},
    TCurlExplanation{CURLE_COULDNT_RESOLVE_HOST,
                     "Server tohoto názvu nelze najít. Zkontrolujte název serveru a připojení k internetu."},
    TCurlExplanation{CURLE_COULDNT_RESOLVE_PROXY,
                     "Proxy server nelze najít. Zkontrolujte nastavení proxy a připojení k internetu."},
    TCurlExplanation{CURLE_OPERATION_TIMEDOUT, "Server přestal odpovídat. Zkuste to později znovu."},
    TCurlExplanation{CURLE_LOGIN_DENIED, LoginRefused},
    TCurlExplanation{CURLE_REMOTE_ACCESS_DENIED,
                     "Server odmítl přístup k adresáři nebo souboru. Zkontrolujte cestu v okně Nastavení FTP."},
    TCurlExplanation{CURLE_HTTP_RETURNED_ERROR,
                     "Server soubor na této adrese nevydal. Zkontrolujte adresu ke stažení, nebo to zkuste později."},
    TCurlExplanation{CURLE_TOO_MANY_REDIRECTS,
                     "Server přesměrovává stále dál a soubor nevydal. Zkontrolujte adresu ke stažení."},
    TCurlExplanation{CURLE_UNSUPPORTED_PROTOCOL,
                     "Adresa nevede na webový ani FTP server. Zadejte adresu, která začíná http:// nebo https://."},
    TCurlExplanation{CURLE_SEND_ERROR, ConnectionBroken},
    TCurlExplanation{CURLE_RECV_ERROR, ConnectionBroken},
    TCurlExplanation{CURLE_GOT_NOTHING, ConnectionBroken},
    TCurlExplanation{CURLE_PARTIAL_FILE, ConnectionBroken},
    TCurlExplanation{CURLE_FTP_WEIRD_SERVER_REPLY,
                     "Server na adrese neodpovídá jako FTP server. Zkontrolujte název serveru."},
    TCurlExplanation{CURLE_FTP_ACCEPT_FAILED,
                     "Server se pro přenos nepřipojil zpět. Zapněte v okně Nastavení FTP pasivní režim."},
    TCurlExplanation{CURLE_FTP_ACCEPT_TIMEOUT,
                     "Server se pro přenos nepřipojil zpět. Zapněte v okně Nastavení FTP pasivní režim."},
};

}  // namespace

ENetError::ENetError(std::string_view explanation, std::string_view detail)
    : EException(std::string(explanation) + std::string(DetailLabel) + std::string(detail)), FDetail(detail) {}

ENetError FtpRefusal(std::string_view response) {
    response = Trim(response);
    const TReplyExplanation* best = nullptr;
    for (const TReplyExplanation& reply : ReplyExplanations) {
        if (response.starts_with(reply.Code) && (!best || reply.Code.size() > best->Code.size())) best = &reply;
    }
    return {best ? best->Text : "Server odpověděl, jak nečekáme. Zkuste to znovu.", response};
}

std::string_view CurlFailureExplanation(CURLcode code) {
    const auto found =
        std::ranges::find_if(CurlExplanations, [code](const TCurlExplanation& entry) { return entry.Code == code; });
    return found != CurlExplanations.end()
               ? found->Text
               : "Přenos se serverem se nezdařil. Zkontrolujte připojení a zkuste to znovu.";
}

}  // namespace platform
