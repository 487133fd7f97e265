/*
 * Wraps one libcurl easy handle with the settings the network sessions share. The constructor sets
 * timeouts, certificate checks and callbacks once; after that setUrl picks the target and perform
 * runs the transfer. The caller's abort flag is looked at before a transfer starts and again in
 * the progress callback while it runs. Errors are reported through fail as false plus a text.
 */
#include "curl_handle.h"

#include <cstdlib>
#include <mutex>

namespace platform::net {
namespace {

// call_once makes concurrent first users wait until libcurl's process-wide setup has finished.
void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The colon admits IPv6 literals. Characters such as "/", "@" and "?" are refused because they
// would change how the assembled URL is split.
bool isHostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_' || c == ':';
}

// Claims every byte as handled, since a smaller count makes libcurl fail the transfer. Without a
// write callback libcurl would print received data to stdout.
size_t discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

}  // namespace

bool fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

// Works byte by byte, so UTF-8 "ü" becomes "%C3%BC". A "/" becomes "%2F", so path segments have to
// be encoded one at a time.
std::string percentEncoded(std::string_view text) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        // Bytes from 0x80 up could be negative as plain char and would index before the digits
        // table.
        auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            out += ch;
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

// Keeps a reference to the flag, which must outlive this object. libcurl also holds pointers to
// this object and its error buffer, so it must stay at its address.
CurlHandle::CurlHandle(std::atomic<bool>& abort) : abort_(abort) {
    globalInit();
    curl_ = curl_easy_init();
    if (!curl_) return;
    curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, errorBuffer_);
    // Keeps libcurl from using signals for timeouts, which does not work in threaded programs.
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, kTimeoutSeconds);
    curl_easy_setopt(curl_, CURLOPT_SERVER_RESPONSE_TIMEOUT, kTimeoutSeconds);
    // A transfer that moves nothing for that long has stalled.
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_TIME, kTimeoutSeconds);
    // Certificates are always verified, chain and host name; only the roots may be replaced.
    curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 2L);
    if (const char* ca = std::getenv(kCaFileVariable); ca && *ca) {
        curl_easy_setopt(curl_, CURLOPT_CAINFO, ca);
        // Clears the default certificate directory, which would otherwise still add its roots to
        // those of the file.
        curl_easy_setopt(curl_, CURLOPT_CAPATH, nullptr);
    }
    // libcurl calls the progress function only with this off, and a running transfer notices an
    // abort there.
    curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, &CurlHandle::onProgress);
    curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &discard);
}

CurlHandle::~CurlHandle() {
    if (curl_) curl_easy_cleanup(curl_);
}

bool CurlHandle::setUrl(std::string_view scheme, std::string_view host, int port,
                        std::string_view path, std::string* error) {
    if (host.empty()) return fail(error, "No server given");
    for (char c : host)
        if (!isHostCharacter(c))
            return fail(error, "\"" + std::string(host) + "\" is no server name");
    if (port <= 0 || port > 65535)
        return fail(error, "Port " + std::to_string(port) + " is no port");
    // A colon can only mean IPv6 here, and brackets separate it from the port: "::1" with port 25
    // gives "[::1]:25". The path is appended as it is, so it must arrive encoded.
    const bool ipv6 = host.find(':') != std::string_view::npos;
    std::string url = std::string(scheme) + "://" + (ipv6 ? "[" : "") + std::string(host) +
                      (ipv6 ? "]" : "") + ":" + std::to_string(port) + std::string(path);
    if (curl_easy_setopt(curl_, CURLOPT_URL, url.c_str()) != CURLE_OK)
        return fail(error, "\"" + std::string(host) + "\" is no server name");
    return true;
}

int CurlHandle::onProgress(void* self, curl_off_t, curl_off_t, curl_off_t ultotal,
                           curl_off_t ulnow) {
    auto* handle = static_cast<CurlHandle*>(self);
    // A nonzero result makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK.
    if (handle->abort_) return 1;
    if (handle->progress_ && ulnow > 0)
        handle->progress_(static_cast<uint64_t>(ulnow), static_cast<uint64_t>(ultotal));
    return 0;
}

bool CurlHandle::perform(std::string* error) {
    if (!curl_) return fail(error, "The network library cannot be used");
    // Removes the text of an earlier failure, which could otherwise be reported for this one.
    errorBuffer_[0] = '\0';
    // An abort requested beforehand fails without contacting the server. The flag is not reset
    // here, so further calls fail as well until its owner clears it.
    const CURLcode rc = abort_ ? CURLE_ABORTED_BY_CALLBACK : curl_easy_perform(curl_);
    // The progress function serves one transfer only and must be set again before the next.
    progress_ = nullptr;
    if (rc == CURLE_OK) return true;
    if (rc == CURLE_ABORTED_BY_CALLBACK && abort_) return fail(error, kAbortedText);
    std::string text = errorBuffer_[0] ? errorBuffer_ : curl_easy_strerror(rc);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return fail(error, text);
}

// The last code the server sent, or 0 without a handle or before any answer.
long CurlHandle::responseCode() const {
    long code = 0;
    if (curl_) curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

}  // namespace platform::net
