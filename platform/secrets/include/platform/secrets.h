#pragma once
// Passwords of network accounts in the desktop's keyring (the Secret Service, through libsecret),
// under the network-password schema: protocol, server, user and port name a password.
//
// The keyring is asked without ever showing a prompt: a locked keyring counts as no keyring, as
// do a missing session bus, no Secret Service on it, or an answer that takes longer than the
// wait given. That is a result the caller acts on ("stored nowhere"), never an error box. Every
// call returns within about the wait given; after one such failure the others return at once.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace platform::secrets {

struct NetworkKey {
    std::string protocol;  // "smtp", "ftp"
    std::string server;
    std::string user;
    int port = 0;
};

enum class Outcome {
    Done,       // found, stored or removed
    NotFound,   // the keyring has no such password
    NoKeyring,  // no keyring to use; reason() says why
};

struct Lookup {
    Outcome outcome = Outcome::NoKeyring;
    std::string password;
};

class Keyring {
public:
    explicit Keyring(std::chrono::milliseconds wait = std::chrono::seconds(3));
    ~Keyring();
    Keyring(const Keyring&) = delete;
    Keyring& operator=(const Keyring&) = delete;

    // True while the keyring can be used: reached, its default collection there and unlocked.
    bool available();
    // Why it cannot be used, in words ("no keyring service runs in this desktop session"); empty
    // while it can.
    const std::string& reason() const { return reason_; }

    Lookup lookup(const NetworkKey& key);
    // Stores (or replaces) the password; Done or NoKeyring.
    Outcome store(const NetworkKey& key, std::string_view password, std::string_view label);
    // Removes the password; Done, NotFound or NoKeyring.
    Outcome erase(const NetworkKey& key);

private:
    struct Connection;
    bool connect();
    bool unusable(const std::string& why);

    std::chrono::milliseconds wait_;
    std::unique_ptr<Connection> connection_;
    bool tried_ = false;
    std::string reason_;
};

}  // namespace platform::secrets
