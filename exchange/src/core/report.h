#pragma once
// The plain-text report of an exchange: a fixed template with placeholders, filled line by line.
// It is the body of both mails, and rendered to PDF (report_pdf.h).

#include <QDateTime>
#include <string>
#include <vector>

namespace exchange {

struct ReportData {
    std::string exchangeId;
    std::string date;  // reportDate()
    std::string senderCompany;
    std::string senderName;
    std::string recipientCompany;
    std::string recipientName;
    std::vector<std::string> commentLines;
    std::string mode;  // modeText()
    std::vector<std::string> files;
};

// The 26 template lines, built in.
const std::vector<std::string>& reportTemplate();

// The date and time in the user's short date format and long time format.
std::string reportDate(const QDateTime& when);

// " >>> attached to this email <<<", or for FTP " >>> to <address> <<<".
std::string modeText(bool ftp, const std::string& ftpAddress);

// The report: each template line with its placeholders replaced (a line with two placeholders
// gives two lines, the text after a placeholder is dropped), the comment and the file list one
// line per entry ("n/a" for an empty comment).
std::vector<std::string> buildReportLines(const std::vector<std::string>& templateLines,
                                          const ReportData& data);

// The sender's copy: every line holding "attached to this email" becomes the note that the data
// went to the recipient's mail.
std::vector<std::string> confirmationLines(std::vector<std::string> lines);

// How many lines of the sender's copy its PDF shows: all but the last six.
size_t confirmationPdfLineCount(const std::vector<std::string>& lines);

// Lines of a text box (the comment), "\n" or "\r\n" separated; none for an empty text.
std::vector<std::string> textLines(const std::string& text);

}  // namespace exchange
