#pragma once

#include <array>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include <curl/curl.h>

#include "platform/base/bytes.hpp"
#include "platform/net/net_error.hpp"

namespace platform {

/// A request has failed in libcurl.
class ECurlError : public ENetError {
public:
    /// `message` is libcurl's, and follows the explanation of the code.
    ECurlError(CURLcode code, const std::string& message)
        : ENetError(CurlFailureExplanation(code), message), FCode(code) {}

    CURLcode Code() const { return FCode; }

private:
    CURLcode FCode;
};

/// Deletes one of libcurl's objects with the function that it has for that.
template <auto Free>
struct TCurlDeleter {
    void operator()(auto* object) const { Free(object); }
};

using TCurlUrl = std::unique_ptr<CURLU, TCurlDeleter<curl_url_cleanup>>;

/// The callbacks of one request. An exception from any of them ends the request and passes on.
struct TCurlEvents {
    /// Takes the next piece of what the server sends.
    std::function<void(TBytes)> OnData;
    /// Fills the buffer with what is to be sent next and returns how much that is; 0 at the end.
    std::function<std::size_t(TMutableBytes)> OnNeedData;
    /// Called often while the request runs, and at least once a second.
    std::function<void()> OnTick;
    /// A line of the protocol, as it was sent or received.
    std::function<void(std::string_view)> OnLineSent;
    std::function<void(std::string_view)> OnLineReceived;
};

/// A libcurl handle, with the connection that it keeps open between requests. For one thread at a time.
class TCurlSession {
public:
    /// A request fails when the server keeps silent for `timeout`.
    explicit TCurlSession(std::chrono::seconds timeout);
    /// Says goodbye to the server without waiting for its answer.
    ~TCurlSession() { StopListening(); }

    /// Forgets the options of the last request.
    void NewRequest(TCurlUrl url, const char* protocols);

    template <class TValue>
    void SetOption(CURLoption option, TValue value) {
        Check(curl_easy_setopt(FEasy.get(), option, value));
    }

    /// Runs the request to its end, or raises ECurlError.
    void Perform(const TCurlEvents& events);

    template <class TValue>
    TValue Info(CURLINFO info) const {
        TValue value{};
        curl_easy_getinfo(FEasy.get(), info, &value);
        return value;
    }

private:
    void Check(CURLcode code) const;
    /// libcurl waits for the server's last words when it gives up a request or a connection, be the server ever so
    /// dead. After this it reads the end of the connection instead.
    void StopListening() const;
    /// Runs a callback under libcurl, where no exception may pass; false when it has failed.
    bool Guard(const std::function<void()>& callback);

    static std::size_t Write(char* data, std::size_t size, std::size_t count, TCurlSession* self);
    static std::size_t Read(char* data, std::size_t size, std::size_t count, TCurlSession* self);
    static int Tick(TCurlSession* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    static int Trace(CURL* handle, curl_infotype kind, char* data, std::size_t size, TCurlSession* self);
    static int SocketOpened(TCurlSession* self, curl_socket_t socket, curlsocktype purpose);
    static int CloseSocket(TCurlSession* self, curl_socket_t socket);

    std::chrono::seconds FTimeout;
    TCurlUrl FUrl;
    std::array<char, CURL_ERROR_SIZE> FErrorText{};
    const TCurlEvents* LEvents = nullptr;
    std::exception_ptr FFailure;
    std::set<curl_socket_t> FSockets;
    std::unique_ptr<CURLM, TCurlDeleter<curl_multi_cleanup>> FMulti;
    std::unique_ptr<CURL, TCurlDeleter<curl_easy_cleanup>> FEasy;
};

}  // namespace platform
