/*
 * Checks the input of a Send and then carries it out from start to end in one call. run() packs
 * the folder, renders the report as PDF, connects to the mail server, uploads the zip when the
 * recipient uses FTP, mails the recipient and last mails a confirmation to the sender. The first
 * step that fails ends the run with its message. abort() may come from another thread; it shares
 * aborted_ and ftp_ with run() under mutex_.
 */
#include "core/exchange_send.h"

#include <cmath>

#include "core/exchange_files.h"
#include "core/recipients.h"
#include "core/report.h"
#include "core/report_pdf.h"
#include "myfunctions/fields.h"
#include "myfunctions/scramble.h"
#include "platform/ftp.h"
#include "platform/mail.h"

namespace exchange {
namespace fs = std::filesystem;

using MyFunctions::GetField;

namespace {

constexpr const char* kTitle = "Parcelwing";

Message error(std::string text, std::string title = kTitle) {
    return {std::move(text), std::move(title), MessageKind::Error};
}

// What the recipient record says, as the Send takes it.
struct Recipient {
    std::string name, eMail, company, ftpAddress, user, password;
    bool ftp = false;
    FtpTarget target;
    int port = 0;
};

// The port field as a number: empty or other text fails as a conversion does.
std::optional<int> ftpPort(const std::string& text, Message* failure) {
    // portNumber gives 0 for text it cannot use, so 0 stands for failure here and a port written
    // as 0 is refused too.
    const int port = portNumber(text);
    if (port == 0 && failure) *failure = error("'" + text + "' is not a valid integer value");
    if (port == 0) return std::nullopt;
    return port;
}

Recipient recipientOf(const std::string& record) {
    Recipient r;
    r.name = GetField(record, kName);
    r.eMail = GetField(record, kEMail);
    r.company = GetField(record, kCompany);
    r.ftp = isFtpRecord(record);
    // For a mail recipient the FTP members keep their defaults: empty texts and port 0.
    if (r.ftp) {
        r.ftpAddress = GetField(record, kFtpAddress);
        r.target = splitFtpAddress(r.ftpAddress);
        r.user = GetField(record, kFtpUser);
        const std::string scrambled = GetField(record, kFtpPassword);
        r.password = scrambled.empty() ? "" : MyFunctions::UnscrambleText(scrambled);
        // No message can be shown from here, so a bad port becomes 0. checkSend is the place that
        // reports it to the user.
        r.port = ftpPort(GetField(record, kFtpPort), nullptr).value_or(0);
    }
    return r;
}

void removeQuietly(const fs::path& file) {
    std::error_code ec;
    fs::remove(file, ec);  // a temporary file that stays is no failure
}

// Copies over an existing file of that name, through a temporary file renamed into place.
bool replaceCopy(const fs::path& source, const fs::path& target, std::string* failure) {
    // The temporary file sits in the target's own folder, so the rename stays on one file system
    // and a failed copy leaves an existing target untouched.
    const fs::path temporary = target.string() + ".new";
    std::error_code ec;
    // copy_file without options fails when its target exists, so a .new file left by an earlier
    // run has to go first.
    fs::remove(temporary, ec);
    if (!fs::copy_file(source, temporary, ec) || (fs::rename(temporary, target, ec), ec)) {
        // removeQuietly uses an error code of its own, so ec still holds the reason for the
        // message below.
        removeQuietly(temporary);
        *failure = "Cannot write \"" + target.string() + "\": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace

SendCheck checkSend(const std::string& recipientRecord, const MailAccount& account) {
    SendCheck check;
    // The port matters only for FTP records; a mail recipient may leave it empty. ftpPort writes
    // its message straight into check. The checks run in order and the first failure is the one
    // reported.
    if (isFtpRecord(recipientRecord) &&
        !ftpPort(GetField(recipientRecord, kFtpPort), &check.message)) {
        check.ok = false;
        return check;
    }
    if (!isValidRecipientAddress(GetField(recipientRecord, kEMail))) {
        return {false, error("Recipient email address is not valid."), true, 0};
    }
    if (!isValidSenderAddress(account.senderAddress))
        return {false, error("Sender email address is not valid."), false, kBoxAddress};
    if (account.senderCompany.empty())
        return {false, error("Sender company name is missing."), false, kBoxCompany};
    if (account.senderName.empty())
        return {false, error("Name of sender is missing."), false, kBoxName};
    // Server, user and password are not checked here; a wrong one shows when run() connects.
    if (account.smtpPort.empty()) return {false, error("SMTP Port is missing."), false, kBoxPort};
    return check;
}

int transferPercent(uint64_t position, uint64_t maximum) {
    // run() reports 0 of 0 when a transfer ends. Without this line the division would give NaN,
    // which std::min would turn into 100 percent.
    if (maximum == 0) return 0;
    // Position 50 of 200 gives 50 / 2 = 25. A position beyond the maximum, such as 250 of 200,
    // gives 125 and is capped at 100.
    const double percent = double(position) / (double(maximum) / 100.0);
    return int(std::min(100.0, std::round(percent)));
}

void ExchangeSend::abort() {
    std::lock_guard lock(mutex_);
    // The flag is set even when no upload is running, so that setRunningFtp can pass the request
    // on once one starts.
    aborted_ = true;
    if (ftp_) static_cast<platform::net::FtpSession*>(ftp_)->requestAbort();
}

void ExchangeSend::setRunningFtp(void* ftp) {
    std::lock_guard lock(mutex_);
    ftp_ = ftp;
    // Catches an abort that came earlier in the run, for instance while compressing, when there
    // was no session to tell.
    if (ftp_ && aborted_) static_cast<platform::net::FtpSession*>(ftp_)->requestAbort();
}

SendOutcome ExchangeSend::run(const SendInput& input, const SendCallbacks& callbacks) {
    {
        // Clears an abort left from an earlier run. The lock ends with this block; held any
        // longer, it would block abort() and the aborted() check below.
        std::lock_guard lock(mutex_);
        aborted_ = false;
    }
    auto aborted = [&] {
        std::lock_guard lock(mutex_);
        return aborted_;
    };
    auto status = [&](const char* text) {
        if (callbacks.status) callbacks.status(text);
    };
    auto transfer = [&](uint64_t position, uint64_t maximum) {
        if (callbacks.transfer) callbacks.transfer(position, maximum);
    };
    const Recipient recipient = recipientOf(input.recipientRecord);
    const MailAccount& account = input.account;
    std::string failure;

    // Compressing.
    status(kStatusCompressing);
    std::error_code ec;
    // The copy has to come before createZip reads the folder, so that the attachment is in the
    // zip.
    if (!input.attachment.empty() && fs::is_regular_file(input.attachment, ec) &&
        !input.exchangeFolder.empty() &&
        !copyAttachment(input.attachment, input.exchangeFolder, &failure))
        return {false, error(failure), true, 0};
    if (input.listedFiles.empty()) return {false, error("There is no data to send!"), true, 0};
    if (!input.zip.empty() && !createZip(
                                  input.exchangeFolder, input.zip,
                                  [&](double percent) {
                                      if (callbacks.zipProgress)
                                          callbacks.zipProgress(int(std::lround(percent)));
                                  },
                                  &failure))
        return {false, error(failure), true, 0};

    // The report and its PDF for the recipient.
    ReportData data;
    // For a zip named job_007.zip the id is job_007; it appears in the report and in the subjects
    // of both mails.
    data.exchangeId = exchangeId(input.zip);
    data.date = reportDate(QDateTime::currentDateTime());
    data.senderCompany = account.senderCompany;
    data.senderName = account.senderName;
    data.recipientCompany = recipient.company;
    data.recipientName = recipient.name;
    data.commentLines = textLines(input.comment);
    data.mode = modeText(recipient.ftp, recipient.ftpAddress);
    data.files = input.listedFiles;
    // These lines are the single source for the PDF, the body of the mail and, shortened, the
    // confirmation.
    const std::vector<std::string> lines = buildReportLines(reportTemplate(), data);
    const fs::path recipientPdf = input.tempFolder / kRecipientReportPdf;
    if (!renderReportPdf(lines, lines.size(), recipientPdf, input.logo, input.author, &failure))
        return {false, error(failure), true, 0};

    // SMTP.
    platform::net::SmtpSession smtp({account.smtpServer, portNumber(account.smtpPort),
                                     account.smtpUserName, account.smtpPassword, account.ssl});
    status(kStatusSmtp);
    // Connecting before the FTP part means that wrong mail settings end the run before anything is
    // uploaded. The session stays open and later sends both mails.
    if (!smtp.connect(&failure)) {
        return {false,
                error("Could not connect to smtp server. Please check smtp login data and/or "
                      "internet connection (fire wall?). ->" +
                          failure,
                      "SMTP Server Error"),
                true, kBoxServer | kBoxUser | kBoxPassword | kBoxPort};
    }

    const std::string zipName = input.zip.filename().string();
    if (recipient.ftp) {
        status(kStatusFtp);
        platform::net::FtpSession ftp({recipient.target.host, recipient.port, recipient.user,
                                       recipient.password, recipient.target.folder});
        if (!ftp.connect(&failure)) {
            return {false,
                    error("Could not connect to ftp server. Please check ftp login data and/or "
                          "internet connection (fire wall?). ->" +
                              failure,
                          "FTP Server Error"),
                    true, 0};
        }
        status(kStatusUpload);
        std::string existing;
        const std::string attachmentName =
            input.attachment.empty() ? "" : fs::path(input.attachment).filename().string();
        // Both names are looked up before the upload, so one message can name every file that is
        // already there. A name that is empty is skipped.
        for (const std::string& name : {zipName, attachmentName}) {
            if (name.empty()) continue;
            std::string listingFailure;  // a listing that fails counts as no entry
            auto names = ftp.listNames(name, &listingFailure);
            if (names && names->size() == 1) existing += " " + name;
        }
        if (!existing.empty()) {
            return {false,
                    error("Data  \"" + existing + "\"  already exists on ftp server!",
                          "File Exists Error"),
                    true, 0};
        }
        if (!input.zip.empty() && fs::exists(input.zip, ec)) {
            // Under the zip's name only once it arrived whole: a partner never takes a part of
            // it for the delivery, and the next Send does not find it there.
            std::string leftover;
            // From here abort() can reach the session. Registering also passes on an abort that is
            // already pending.
            setRunningFtp(&ftp);
            const bool uploaded = ftp.upload(
                input.zip, zipName, [&](uint64_t done, uint64_t total) { transfer(done, total); },
                &failure, &leftover);
            // ftp is a local object, so the pointer must be cleared before it goes out of scope;
            // otherwise a later abort() would call into a destroyed session.
            setRunningFtp(nullptr);
            transfer(0, 0);
            // Text that upload() hands back in leftover is added to the message, whether the user
            // aborted or the upload failed.
            const std::string note = leftover.empty() ? "" : "\n\r\n\r" + leftover;
            // Asked before the upload result, so that an abort is reported as the user's own and
            // not as a server error.
            if (aborted())
                return {false,
                        Message{"User abbort." + note, "FTP Server", MessageKind::Information},
                        true, 0};
            if (!uploaded) return {false, error(failure + note, "FTP Server Error"), true, 0};
        }
        ftp.quit();
    }

    // The mail to the recipient.
    platform::net::MailMessage mail;
    mail.from = account.senderAddress;
    mail.replyTo = account.senderAddress;
    mail.to = {recipient.eMail};
    mail.subject = account.senderCompany + " Data Exchange - " + data.exchangeId;
    for (const std::string& line : lines)
        mail.body += line + "\r\n";
    // An FTP recipient gets only the report by mail, because the zip has gone to the server.
    if (!recipient.ftp) mail.attachments.push_back({input.zip, "", "application/zip"});
    mail.attachments.push_back({recipientPdf, "", "application/pdf"});
    status(kStatusMail);
    const auto progress = [&](uint64_t done, uint64_t total) { transfer(done, total); };
    if (!smtp.send(mail, progress, &failure)) {
        transfer(0, 0);
        return {false, error(failure), false, 0};
    }
    transfer(0, 0);

    // The confirmation to the sender, with its own shorter PDF beside the zip.
    const std::vector<std::string> confirmation = confirmationLines(lines);
    // The recipient's mail has been sent by now, so a failure from here on concerns only the
    // confirmation.
    const fs::path confirmationPdf = confirmationPdfOf(input.zip);
    // The confirmation exists twice: beside the zip under the zip's name, and in the temporary
    // folder under the name the attachment is to have.
    const fs::path senderPdf = input.tempFolder / kSenderReportPdf;
    if (!renderReportPdf(confirmation, confirmationPdfLineCount(confirmation), confirmationPdf,
                         input.logo, input.author, &failure) ||
        !replaceCopy(confirmationPdf, senderPdf, &failure))
        return {false, error(failure), false, 0};
    platform::net::MailMessage copy;
    copy.from = account.senderAddress;
    copy.replyTo = account.senderAddress;
    copy.to = {account.senderAddress};
    copy.subject = "Confirmation of delivery: " + mail.subject;
    for (const std::string& line : confirmation)
        copy.body += line + "\r\n";
    copy.attachments.push_back({senderPdf, "", "application/pdf"});
    if (!smtp.send(copy, progress, &failure)) {
        transfer(0, 0);
        return {false, error(failure), false, 0};
    }
    transfer(0, 0);
    smtp.disconnect();

    // Only the two PDFs in the temporary folder are removed; the confirmation beside the zip
    // stays. Runs that fail earlier do not get here and leave what they had written.
    removeQuietly(recipientPdf);
    removeQuietly(senderPdf);
    return {true, Message{"Data and report email has been sent.", kTitle, MessageKind::Information},
            true, 0};
}

}  // namespace exchange
