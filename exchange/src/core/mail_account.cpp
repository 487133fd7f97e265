#include "core/mail_account.h"

#include <charconv>

#include "myfunctions/settings.h"

namespace exchange {

using namespace MyFunctions;

MailAccount readMailAccount(const std::string& toolKey) {
    MailAccount account;
    account.senderCompany = ReadRegString(toolKey, "SenderCompany", "");
    account.senderName = ReadRegString(toolKey, "SenderName", "");
    account.smtpServer = ReadRegString(toolKey, "SMTPServer", "");
    account.smtpUserName = ReadRegString(toolKey, "SMTPUserName", "");
    account.smtpPort = ReadRegString(toolKey, "SMTPPort", "25");
    account.ssl = ReadRegBool(toolKey, "SSL", false);
    account.senderAddress = ReadRegString(toolKey, "SMTPEMailAddress", "");
    account.logoPath = ReadRegString(toolKey, "LogoPath", "");
    return account;
}

void writeMailAccount(const std::string& toolKey, const MailAccount& account) {
    WriteRegString(toolKey, "SenderCompany", account.senderCompany);
    WriteRegString(toolKey, "SenderName", account.senderName);
    WriteRegString(toolKey, "SMTPServer", account.smtpServer);
    WriteRegString(toolKey, "SMTPUserName", account.smtpUserName);
    WriteRegString(toolKey, "SMTPPort", account.smtpPort);
    WriteRegBool(toolKey, "SSL", account.ssl);
    WriteRegString(toolKey, "SMTPEMailAddress", account.senderAddress);
}

bool isValidSenderAddress(const std::string& address) {
    const size_t at = address.find('@');
    return at != std::string::npos && address.find('.', at + 1) != std::string::npos;
}

bool isValidRecipientAddress(const std::string& address) {
    return address.find('@') != std::string::npos && address.find('.') != std::string::npos;
}

int portNumber(const std::string& text) {
    int port = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (ec != std::errc() || end != text.data() + text.size() || port <= 0 || port > 65535)
        return 0;
    return port;
}

}  // namespace exchange
