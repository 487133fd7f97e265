#pragma once
// Real servers for tests, on free ports of 127.0.0.1, stopped with the object: SMTP (aiosmtpd:
// plain, STARTTLS required, with a login), FTP (pyftpdlib: anonymous or one user), a test
// certificate authority, and a private keyring (a D-Bus session bus of its own running
// gnome-keyring's Secret Service, unlocked, in a private home folder).

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "testing/child.h"

namespace test_servers {

using namespace std::chrono_literals;

// A self-signed certificate for 127.0.0.1 and localhost that is its own authority: name its
// file in TESSA_CA_FILE to trust it. Made with openssl into the folder.
struct Certificate {
    std::filesystem::path certificate;
    std::filesystem::path key;
};
std::optional<Certificate> makeCertificate(const std::filesystem::path& folder,
                                           const std::string& name);

// The test program's authorities, made once and removed at its end: `trusted` for servers that
// tests trust (TrustedRoots), `other` for a certificate that nobody trusts.
struct Authorities {
    std::optional<Certificate> trusted;
    std::optional<Certificate> other;
};
const Authorities& authorities();

// While it lives, TLS connections of this process trust only the roots in `file`
// (TESSA_CA_FILE, which the net layer reads).
class TrustedRoots {
public:
    explicit TrustedRoots(const std::filesystem::path& file);
    ~TrustedRoots();
    TrustedRoots(const TrustedRoots&) = delete;
    TrustedRoots& operator=(const TrustedRoots&) = delete;
};

// A message as the SMTP server received it, read by Python's own mail parser.
struct ReceivedMail {
    std::string mailFrom;                 // envelope
    std::vector<std::string> recipients;  // envelope
    std::string from, replyTo, to;
    std::string subject;  // decoded
    std::string contentType;
    std::string body;  // decoded text part
    std::vector<std::string> attachments;
    std::vector<std::string> attachmentTypes;
    std::filesystem::path folder;  // the attachments' files
    std::string raw;               // as it came over the wire
    bool tls = false;
    std::string login;  // the user that logged in; empty when none
};

struct SmtpOptions {
    std::optional<Certificate> tls;  // STARTTLS required
    std::string user;                // a login required (with tls: only after STARTTLS)
    std::string password;
};

class SmtpServer {
public:
    SmtpServer(const std::filesystem::path& folder, const SmtpOptions& options = {});
    bool ready() const { return port_ > 0; }
    int port() const { return port_; }
    // The messages received so far, in order.
    std::vector<ReceivedMail> mails() const;
    // Waits until `count` messages have arrived; the messages then.
    std::vector<ReceivedMail> waitForMails(size_t count, std::chrono::milliseconds timeout = 10s);
    // Sends a sentinel message of its own and waits for it: the messages that came before it.
    // Proves that nothing else arrived, not even late.
    std::vector<ReceivedMail> mailsBeforeSentinel();

private:
    std::filesystem::path folder_;
    std::unique_ptr<testing_support::Child> child_;
    int port_ = 0;
};

struct FtpOptions {
    std::string user;  // empty: anonymous
    std::string password;
    int throttleBytesPerSecond = 0;  // uploads slowed down to this rate
    // An upload's connections are closed once this many of its bytes arrived (0: never), as when
    // the server or the line goes down midway.
    uint64_t dropUploadAfterBytes = 0;
};

class FtpServer {
public:
    FtpServer(const std::filesystem::path& root, const FtpOptions& options = {});
    bool ready() const { return port_ > 0; }
    int port() const { return port_; }
    const std::filesystem::path& root() const { return root_; }
    // Ends the server at once (SIGKILL), as a machine that goes away.
    void kill();

private:
    std::filesystem::path root_;
    std::unique_ptr<testing_support::Child> child_;
    int port_ = 0;
};

// A session bus of its own; with a keyring, gnome-keyring-daemon serves the Secret Service on it,
// its login keyring created and unlocked in a private home folder. Programs reach it through
// environment(); the bus has no service activation, so nothing else starts on it.
class PrivateKeyring {
public:
    enum class Kind { Keyring, BusOnly };
    explicit PrivateKeyring(const std::filesystem::path& folder, Kind kind = Kind::Keyring);
    ~PrivateKeyring();
    bool ready() const { return ready_; }
    // "DBUS_SESSION_BUS_ADDRESS=..." for a child process.
    std::vector<std::string> environment() const;
    std::string busAddress() const;
    // Locks the login keyring (the Secret Service then asks for its password: a prompt).
    bool lock();
    // Stops (true) or continues (false) the keyring daemon: a service that does not answer.
    bool pause(bool paused);
    // The keyring's files (to show that a secret is not stored in the clear elsewhere).
    std::filesystem::path dataFolder() const { return folder_ / "home/.local/share/keyrings"; }

private:
    std::string call(const std::vector<std::string>& arguments) const;

    std::filesystem::path folder_;
    // The bus listens on an abstract socket of a name of its own and the keyring keeps its
    // sockets in a short folder below /tmp: socket paths below a deep $TMPDIR would be too long.
    std::string busName_;
    std::filesystem::path runtime_;
    std::unique_ptr<testing_support::Child> bus_;
    std::unique_ptr<testing_support::Child> keyring_;
    bool ready_ = false;
};

// The environment entry of a bus that cannot be reached: no keyring at all.
std::string unreachableBus();

}  // namespace test_servers
