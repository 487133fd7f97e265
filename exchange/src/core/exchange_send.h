#pragma once
// Send: the checks before anything happens, then zip, report, SMTP and (for FTP recipients) FTP,
// the mail to the recipient and the confirmation to the sender. The work runs in one call that a
// worker thread makes; it reports status and progress through callbacks and ends with what the
// window is to show.

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/mail_account.h"

namespace exchange {

enum class MessageKind { Warning, Error, Information };

struct Message {
    std::string text;
    std::string title;
    MessageKind kind = MessageKind::Error;
    bool operator==(const Message&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Message& m) {
        return out << m.title << ": " << m.text << " (" << int(m.kind) << ")";
    }
};

// Boxes of the mail account settings that a failure marks (painted light red).
enum SettingsBox : unsigned {
    kBoxAddress = 1,
    kBoxCompany = 2,
    kBoxName = 4,
    kBoxPort = 8,
    kBoxServer = 16,
    kBoxUser = 32,
    kBoxPassword = 64,
};

// The checks before the Send: the recipient's and the sender's address, company, name and port.
struct SendCheck {
    bool ok = true;
    Message message;
    bool markRecipient = false;  // the recipient box turns light red
    unsigned settingsBoxes = 0;  // the settings window opens with these boxes light red
};
SendCheck checkSend(const std::string& recipientRecord, const MailAccount& account);

struct SendInput {
    std::filesystem::path exchangeFolder;  // empty when argument 1 named no folder
    std::filesystem::path zip;             // empty when there is none to make
    std::vector<std::string> listedFiles;
    std::string attachment;  // the additional attachment's path, may be empty
    std::string recipientRecord;
    std::string comment;
    MailAccount account;  // with its password
    QImage logo;
    std::string author;
    std::filesystem::path tempFolder;
};

struct SendCallbacks {
    std::function<void(const std::string& status)> status;
    std::function<void(int percent)> zipProgress;
    // A transfer's position and maximum in bytes; the position returns to 0 at its end.
    std::function<void(uint64_t position, uint64_t maximum)> transfer;
};

struct SendOutcome {
    bool sent = false;
    std::optional<Message> message;
    bool buttonsEnabled = true;  // Send and Exit usable again
    unsigned settingsBoxes = 0;  // open the settings window with these boxes marked
};

// "Transfer at: p%": p = position / (maximum / 100) rounded, at most 100.
int transferPercent(uint64_t position, uint64_t maximum);

// The status texts of the steps.
inline constexpr const char* kStatusCompressing = " Compressing Data...";
inline constexpr const char* kStatusSmtp = " Try to connect SMTP-Server...";
inline constexpr const char* kStatusFtp = " Try to connect FTP-Server...";
inline constexpr const char* kStatusUpload = " Send data to FTP-Server...";
inline constexpr const char* kStatusMail = " Sending eMail...";

// The name of the temporary report files.
inline constexpr const char* kRecipientReportPdf = "TessaExchangeReport.pdf";
inline constexpr const char* kSenderReportPdf = "ExchangeReport.pdf";

class ExchangeSend {
public:
    SendOutcome run(const SendInput& input, const SendCallbacks& callbacks);
    // From any thread: a running FTP upload stops (the Send ends with "User abbort.").
    void abort();

private:
    void setRunningFtp(void* ftp);

    std::mutex mutex_;
    bool aborted_ = false;
    void* ftp_ = nullptr;  // the running FTP session (platform::net::FtpSession)
};

}  // namespace exchange
