/*
 * Sends mails one after another over a kept SMTP connection. connect() builds the handle and logs
 * in, and send() calls it when that has not succeeded yet. Each message is composed by a
 * MimeMessage and streamed through readMessage() while libcurl transfers it, so attachments need
 * not fit in memory.
 */
#include "platform/mail.h"

#include "curl_handle.h"

namespace platform::net {

struct SmtpSession::Handle {
    explicit Handle(std::atomic<bool>& abort) : curl(abort) {}
    CurlHandle curl;
    // A handle alone does not prove a login: connect() leaves one behind when setUrl() refuses the
    // host.
    bool connected = false;
};

namespace {

size_t readMessage(char* buffer, size_t size, size_t count, void* message) {
    const long n = static_cast<MimeMessage*>(message)->read(buffer, size * count);
    // Aborting makes the transfer fail when an attachment can no longer be read; returning 0 would
    // end the mail early as if it were complete.
    return n < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(n);
}

}  // namespace

SmtpSession::SmtpSession(SmtpAccount account) : account_(std::move(account)) {}

SmtpSession::~SmtpSession() {
    disconnect();
}

bool SmtpSession::connect(std::string* error) {
    handle_ = std::make_unique<Handle>(abort_);
    CURL* curl = handle_->curl.get();
    if (!handle_->curl.valid()) return fail(error, "The network library cannot be used");
    if (!handle_->curl.setUrl("smtp", account_.host, account_.port, "", error)) return false;
    // CURLUSESSL_ALL fails the connection if the server offers no TLS, so the login is not sent in
    // the clear; CURLUSESSL_NONE does not try TLS at all.
    curl_easy_setopt(curl, CURLOPT_USE_SSL,
                     static_cast<long>(account_.requireTls ? CURLUSESSL_ALL : CURLUSESSL_NONE));
    if (!account_.user.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, account_.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, account_.password.c_str());
    }
    // Greeting, EHLO, STARTTLS and AUTH are the connection's set-up; a NOOP then proves that
    // the server takes commands. The connection stays open for the messages.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "NOOP");
    if (!handle_->curl.perform(error)) {
        handle_.reset();
        return false;
    }
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, nullptr);
    handle_->connected = true;
    return true;
}

bool SmtpSession::send(const MailMessage& message, const TransferProgress& progress,
                       std::string* error) {
    if ((!handle_ || !handle_->connected) && !connect(error)) return false;
    MimeMessage mime;
    // Building comes before the transfer, so a bad address or missing attachment is reported
    // without starting a mail on the server. It also proves that the addresses hold no angle
    // brackets of their own.
    if (!mime.build(message, error)) return false;
    CURL* curl = handle_->curl.get();
    const std::string from = "<" + message.from + ">";
    curl_slist* recipients = nullptr;
    for (const std::string& to : message.to)
        recipients = curl_slist_append(recipients, ("<" + to + ">").c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &readMessage);
    curl_easy_setopt(curl, CURLOPT_READDATA, &mime);
    // The exact length, known before any attachment is read; read() must deliver just as many
    // bytes.
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(mime.size()));
    handle_->curl.setProgress(progress);
    const bool ok = handle_->curl.perform(error);
    // The list and the message end with this call while the handle lives on, so both pointers are
    // taken out before the list is freed.
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, nullptr);
    curl_easy_setopt(curl, CURLOPT_READDATA, nullptr);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
    curl_slist_free_all(recipients);
    return ok;
}

void SmtpSession::disconnect() {
    handle_.reset();  // says QUIT on an open connection
}

}  // namespace platform::net
