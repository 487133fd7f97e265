#pragma once
// One libcurl easy handle with the settings every session of the layer shares.

#include <curl/curl.h>

#include <atomic>
#include <string>
#include <string_view>

#include "platform/net.h"

namespace platform::net {

class CurlHandle {
public:
    explicit CurlHandle(std::atomic<bool>& abort);
    ~CurlHandle();
    CurlHandle(const CurlHandle&) = delete;
    CurlHandle& operator=(const CurlHandle&) = delete;

    CURL* get() const { return curl_; }
    bool valid() const { return curl_ != nullptr; }
    // Sets the address of the next transfer; false with the reason for a host that is no host.
    bool setUrl(std::string_view scheme, std::string_view host, int port, std::string_view path,
                std::string* error);
    // Progress of the next transfer (none when empty); cleared after it.
    void setProgress(TransferProgress progress) { progress_ = std::move(progress); }
    // Runs the transfer; false with the server's or the library's reason.
    bool perform(std::string* error);
    // The last reply code of the server (an FTP code such as 550); 0 when none answered.
    long responseCode() const;

private:
    static int onProgress(void* self, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
                          curl_off_t ulnow);

    CURL* curl_ = nullptr;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
    std::atomic<bool>& abort_;
    TransferProgress progress_;
};

// Path segments for an address: "%XX" for everything but unreserved characters.
std::string percentEncoded(std::string_view text);

bool fail(std::string* error, const std::string& message);

}  // namespace platform::net
