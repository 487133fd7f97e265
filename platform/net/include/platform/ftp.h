#pragma once
// File transfer through FTP (libcurl): one control connection per session, logged in, changed to
// a folder, then name listings and uploads. Plain FTP, as the peers of the suite speak it; the
// credentials go to the server only, never into an address or an error text.

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net.h"

namespace platform::net {

struct FtpAccount {
    std::string host;
    int port = 21;
    std::string user;  // empty: anonymous
    std::string password;
    std::string folder;  // "" (the login folder) or an absolute folder such as "/in/data/"
};

class FtpSession {
public:
    explicit FtpSession(FtpAccount account);
    ~FtpSession();  // says QUIT when still connected
    FtpSession(const FtpSession&) = delete;
    FtpSession& operator=(const FtpSession&) = delete;

    // Connects, logs in and changes to the folder. False with the reason.
    bool connect(std::string* error);
    // The server's listing (NLST) for one name in the folder: the matching names, one per entry.
    // nullopt with the reason when the listing fails (the server knows no such name, for one).
    std::optional<std::vector<std::string>> listNames(std::string_view name, std::string* error);
    // Stores the file under remoteName in the folder. It goes up under a name of its own
    // (partName) and is renamed to remoteName only once it arrived whole, so that no partial file
    // ever stands under remoteName, where a partner would take it for the delivery. After a failed
    // or aborted transfer the partial file is removed again; when that fails too (the server went
    // away), *leftover says which file stayed on the server and why.
    bool upload(const std::filesystem::path& file, std::string_view remoteName,
                const TransferProgress& progress, std::string* error,
                std::string* leftover = nullptr);
    // The name a file goes up under until it is complete.
    static std::string partName(std::string_view remoteName);
    void quit();
    // From any thread: the running transfer ends as failed (kAbortedText).
    void requestAbort() { abort_ = true; }

private:
    // Sends the commands (RNFR, RNTO, DELE) in the folder, one after the other.
    bool commands(const std::vector<std::string>& lines, std::string* error);

    struct Handle;
    FtpAccount account_;
    std::unique_ptr<Handle> handle_;
    std::atomic<bool> abort_{false};
};

}  // namespace platform::net
