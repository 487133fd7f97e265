#pragma once
// Mail through SMTP (libcurl): one connection per session, greeted with EHLO, secured with
// STARTTLS when asked, logged in with AUTH, then any number of messages.
//
// With TLS asked for, STARTTLS is required before anything else is said, and the server's
// certificate chain and host name are verified against the trusted roots (net.h); nothing turns
// that off. Without it the session stays plain. Credentials go to the server only: never into an
// address, a message or an error text.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/net.h"

namespace platform::net {

struct SmtpAccount {
    std::string host;
    int port = 25;
    std::string user;  // empty: no login
    std::string password;
    bool requireTls = false;
};

struct Attachment {
    std::filesystem::path file;
    std::string name;  // file name in the mail (UTF-8); the file's own name when empty
    std::string contentType = "application/octet-stream";
};

struct MailMessage {
    std::string from;
    std::string replyTo;
    std::vector<std::string> to;
    std::string subject;  // UTF-8
    std::string body;     // UTF-8 text; lines end in "\n" or "\r\n"
    std::vector<Attachment> attachments;
};

// True for an address that can be handed to the server as it is: one "@", no blanks, control
// characters, brackets, quotes or commas.
bool isPlainAddress(const std::string& address);

// The message as it goes over the wire: headers with an encoded subject, the body as text/plain in
// quoted-printable UTF-8; with attachments a multipart/mixed message whose attachments are base64
// streamed from their files. Its size is known before the first byte is read.
class MimeMessage {
public:
    MimeMessage() = default;
    ~MimeMessage();
    MimeMessage(const MimeMessage&) = delete;
    MimeMessage& operator=(const MimeMessage&) = delete;

    // False with the reason when an address is not plain or an attachment cannot be read.
    bool build(const MailMessage& message, std::string* error);
    uint64_t size() const { return size_; }
    // Copies the next bytes into buffer; 0 at the end. -1 when an attachment changed or failed.
    long read(char* buffer, size_t size);
    // The whole message (tests; attachments are read into memory).
    std::string text();

private:
    struct Segment {
        std::string text;            // literal text, or
        std::filesystem::path file;  // a file in base64 lines
        uint64_t fileSize = 0;
        uint64_t encodedSize = 0;
    };
    static Segment literal(std::string text) {
        Segment s;
        s.text = std::move(text);
        return s;
    }
    bool nextBuffer();

    std::vector<Segment> segments_;
    uint64_t size_ = 0;
    size_t segment_ = 0;
    std::string buffer_;
    size_t bufferAt_ = 0;
    int fd_ = -1;
    uint64_t fileAt_ = 0;
};

class SmtpSession {
public:
    explicit SmtpSession(SmtpAccount account);
    ~SmtpSession();  // says QUIT when still connected
    SmtpSession(const SmtpSession&) = delete;
    SmtpSession& operator=(const SmtpSession&) = delete;

    // Connects, greets, secures and logs in. False with the reason.
    bool connect(std::string* error);
    // Sends one message over the connection (connecting first when needed).
    bool send(const MailMessage& message, const TransferProgress& progress, std::string* error);
    void disconnect();
    // From any thread: the running transfer ends as failed ("aborted").
    void requestAbort() { abort_ = true; }

private:
    struct Handle;
    SmtpAccount account_;
    std::unique_ptr<Handle> handle_;
    std::atomic<bool> abort_{false};
};

}  // namespace platform::net
