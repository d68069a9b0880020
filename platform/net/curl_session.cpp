#include "platform/net/curl_session.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <utility>

#include "platform/base/scope.hpp"

namespace platform {
namespace {

constexpr int TickMilliseconds = 10;

}  // namespace

TCurlSession::TCurlSession(std::chrono::seconds timeout) : FTimeout(timeout) {
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    Check(initialised);
    FMulti.reset(curl_multi_init());
    FEasy.reset(curl_easy_init());
    if (!FMulti || !FEasy) Check(CURLE_FAILED_INIT);
}

void TCurlSession::NewRequest(TCurlUrl url, const char* protocols) {
    curl_easy_reset(FEasy.get());
    FUrl = std::move(url);
    FErrorText.front() = '\0';
    SetOption(CURLOPT_CURLU, FUrl.get());
    SetOption(CURLOPT_PROTOCOLS_STR, protocols);
    SetOption(CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    SetOption(CURLOPT_ERRORBUFFER, FErrorText.data());
    SetOption(CURLOPT_NOSIGNAL, 1L);

    const long seconds = FTimeout.count();
    SetOption(CURLOPT_CONNECTTIMEOUT, seconds);
    SetOption(CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds);
    SetOption(CURLOPT_LOW_SPEED_TIME, seconds);
    SetOption(CURLOPT_LOW_SPEED_LIMIT, 1L);

    SetOption(CURLOPT_WRITEFUNCTION, &Write);
    SetOption(CURLOPT_WRITEDATA, this);
    SetOption(CURLOPT_READFUNCTION, &Read);
    SetOption(CURLOPT_READDATA, this);
    SetOption(CURLOPT_XFERINFOFUNCTION, &Tick);
    SetOption(CURLOPT_XFERINFODATA, this);
    SetOption(CURLOPT_NOPROGRESS, 0L);
    SetOption(CURLOPT_DEBUGFUNCTION, &Trace);
    SetOption(CURLOPT_DEBUGDATA, this);
    SetOption(CURLOPT_VERBOSE, 1L);
    SetOption(CURLOPT_SOCKOPTFUNCTION, &SocketOpened);
    SetOption(CURLOPT_SOCKOPTDATA, this);
    SetOption(CURLOPT_CLOSESOCKETFUNCTION, &CloseSocket);
    SetOption(CURLOPT_CLOSESOCKETDATA, this);
}

// Not curl_easy_perform, which now and then sleeps for a second before a passive transfer.
void TCurlSession::Perform(const TCurlEvents& events) {
    const TScopedValue eventsInUse(LEvents, &events);
    FFailure = nullptr;
    curl_multi_add_handle(FMulti.get(), FEasy.get());
    const TScopeExit remove([this] { curl_multi_remove_handle(FMulti.get(), FEasy.get()); });

    for (;;) {
        int running = 0;
        if (const CURLMcode code = curl_multi_perform(FMulti.get(), &running)) {
            throw ENetError(CurlFailureExplanation(CURLE_FAILED_INIT), curl_multi_strerror(code));
        }
        if (FFailure) std::rethrow_exception(FFailure);
        if (running == 0) break;
        curl_multi_poll(FMulti.get(), nullptr, 0, TickMilliseconds, nullptr);
    }
    int queued = 0;
    const CURLMsg* outcome = curl_multi_info_read(FMulti.get(), &queued);
    Check(outcome ? outcome->data.result : CURLE_FAILED_INIT);
}

void TCurlSession::Check(CURLcode code) const {
    if (code != CURLE_OK) throw ECurlError(code, FErrorText.front() ? FErrorText.data() : curl_easy_strerror(code));
}

void TCurlSession::StopListening() const {
    for (const curl_socket_t socket : FSockets) shutdown(socket, SHUT_RD);
}

bool TCurlSession::Guard(const std::function<void()>& callback) {
    try {
        callback();
        return true;
    } catch (const std::exception&) {
        FFailure = std::current_exception();
        StopListening();
        return false;
    }
}

std::size_t TCurlSession::Write(char* data, std::size_t size, std::size_t count, TCurlSession* self) {
    const TBytes bytes = std::as_bytes(std::span(data, size * count));
    const auto& onData = self->LEvents->OnData;
    return !onData || self->Guard([&] { onData(bytes); }) ? bytes.size() : CURL_WRITEFUNC_ERROR;
}

std::size_t TCurlSession::Read(char* data, std::size_t size, std::size_t count, TCurlSession* self) {
    std::size_t filled = CURL_READFUNC_ABORT;
    self->Guard([&] { filled = self->LEvents->OnNeedData(std::as_writable_bytes(std::span(data, size * count))); });
    return filled;
}

int TCurlSession::Tick(TCurlSession* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return !self->LEvents || !self->LEvents->OnTick || self->Guard(self->LEvents->OnTick) ? 0 : 1;
}

int TCurlSession::Trace(CURL*, curl_infotype kind, char* data, std::size_t size, TCurlSession* self) {
    // A connection also speaks while it is being closed, outside any request.
    if (!self->LEvents || (kind != CURLINFO_HEADER_OUT && kind != CURLINFO_HEADER_IN)) return 0;
    const auto& onLine = kind == CURLINFO_HEADER_OUT ? self->LEvents->OnLineSent : self->LEvents->OnLineReceived;
    if (onLine) self->Guard([&] { onLine({data, size}); });
    return 0;
}

int TCurlSession::SocketOpened(TCurlSession* self, curl_socket_t socket, curlsocktype purpose) {
    // A socket that a server has connected to is closed without telling us.
    if (purpose == CURLSOCKTYPE_IPCXN) self->FSockets.insert(socket);
    return CURL_SOCKOPT_OK;
}

int TCurlSession::CloseSocket(TCurlSession* self, curl_socket_t socket) {
    self->FSockets.erase(socket);
    return close(socket);
}

}  // namespace platform
