#pragma once
// The sender's identity and SMTP account, as the exchange window keeps them under its tool key.
// The password is not among the stored values: it lives in the keyring (credentials.h).

#include <string>

namespace exchange {

struct MailAccount {
    std::string senderCompany;
    std::string senderName;
    std::string senderAddress;  // SMTPEMailAddress
    std::string smtpServer;
    std::string smtpPort = "25";
    bool ssl = false;
    std::string smtpUserName;
    std::string smtpPassword;  // plain, in memory only
    std::string logoPath;
};

// The values of the tool key ("Tessa\<settings key>"), the password left empty.
MailAccount readMailAccount(const std::string& toolKey);
// Writes them back, the password and the logo path excepted (the logo path is written when a
// logo is loaded).
void writeMailAccount(const std::string& toolKey, const MailAccount& account);

// The sender's address holds "@" and, after it, a ".".
bool isValidSenderAddress(const std::string& address);
// A recipient's address holds "@" and ".".
bool isValidRecipientAddress(const std::string& address);

// The port as a number; nullopt-like 0 for text that is no port.
int portNumber(const std::string& text);

}  // namespace exchange
