#include "core/report.h"

#include <QLocale>
#include <array>

namespace exchange {

const std::vector<std::string>& reportTemplate() {
    static const std::string rule(80, '-');
    static const std::string indent(14, ' ');
    static const std::vector<std::string> lines{
        "######  DATA EXCHANGE REPORT ######",
        "",
        "This is an automatically generated data exchange information.",
        rule,
        "Exchange ID: <exchange_id>",
        "Sending Date: <exchange_date>",
        rule,
        "",
        "<--- From:",
        indent + "<exchange_sender_company>",
        indent + "<exchange_sender_name>",
        "---> To:",
        indent + "<exchange_recipient_company>",
        indent + "<exchange_recipient_name>",
        "",
        "Comment",
        rule,
        "<exchange_comment>",
        rule,
        "",
        "Data Exchange Mode: <exchange_mode>",
        "",
        "File Content",
        rule,
        "<exchange_content>",
        rule,
    };
    return lines;
}

std::string reportDate(const QDateTime& when) {
    const QLocale locale = QLocale::system();
    return (locale.toString(when.date(), QLocale::ShortFormat) + " " +
            locale.toString(when.time(), QLocale::LongFormat))
        .toStdString();
}

std::string modeText(bool ftp, const std::string& ftpAddress) {
    return ftp ? " >>> to " + ftpAddress + " <<<" : " >>> attached to this email <<<";
}

std::vector<std::string> buildReportLines(const std::vector<std::string>& templateLines,
                                          const ReportData& data) {
    const std::array<std::pair<const char*, const std::string*>, 7> inLine{{
        {"<exchange_id>", &data.exchangeId},
        {"<exchange_date>", &data.date},
        {"<exchange_sender_company>", &data.senderCompany},
        {"<exchange_sender_name>", &data.senderName},
        {"<exchange_recipient_company>", &data.recipientCompany},
        {"<exchange_recipient_name>", &data.recipientName},
        {"<exchange_mode>", &data.mode},
    }};
    std::vector<std::string> lines;
    for (const std::string& line : templateLines) {
        if (line == "<exchange_comment>") {
            if (data.commentLines.empty())
                lines.push_back("n/a");
            else
                lines.insert(lines.end(), data.commentLines.begin(), data.commentLines.end());
            continue;
        }
        if (line == "<exchange_content>") {
            lines.insert(lines.end(), data.files.begin(), data.files.end());
            continue;
        }
        bool matched = false;
        for (const auto& [placeholder, value] : inLine) {
            const size_t at = line.find(placeholder);
            if (at == std::string::npos) continue;
            lines.push_back(line.substr(0, at) + *value);
            matched = true;
        }
        if (!matched) lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> confirmationLines(std::vector<std::string> lines) {
    for (std::string& line : lines)
        if (line.find("attached to this email") != std::string::npos)
            line = "Data Exchange Mode:  --- attached to recipient email ---";
    return lines;
}

size_t confirmationPdfLineCount(const std::vector<std::string>& lines) {
    return lines.size() > 6 ? lines.size() - 6 : 0;
}

std::vector<std::string> textLines(const std::string& text) {
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (end == text.size()) break;
        start = end + 1;
        if (start == text.size()) break;  // a last line break opens no line
    }
    return lines;
}

}  // namespace exchange
