#pragma once
// Where the exchange keeps its passwords: the SMTP password of the mail account and the FTP
// passwords of the recipients live in the desktop's keyring, never in the settings store or the
// recipients list. The value SMTPPassword and field 5 of the list stay empty; scrambled values
// that older versions stored there move into the keyring and are erased.
//
// Without a usable keyring a typed password serves this run only and is stored nowhere; old
// scrambled values are then used as they are and left alone.

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/mail_account.h"
#include "platform/secrets.h"

namespace exchange {

class Credentials {
public:
    explicit Credentials(platform::secrets::Keyring& keyring) : keyring_(keyring) {}

    bool keyringAvailable() { return keyring_.available(); }
    // The note shown where passwords are typed while there is no keyring; empty with one.
    std::string note();

    // The SMTP password: from the keyring, else the old scrambled value (SMTPPassword).
    std::string loadSmtpPassword(const MailAccount& account, const std::string& legacyScrambled);
    // Stores the account's password in the keyring (removes it when empty). The value to write
    // as SMTPPassword: empty once the keyring holds the password; nullopt without a keyring
    // (the stored value is left as it is).
    std::optional<std::string> storeSmtpPassword(const MailAccount& account);

    // Fills field 5 of the records (in memory, scrambled as the editor keeps it) from the
    // keyring; an old scrambled field 5 is kept and remembered.
    void loadFtpPasswords(std::vector<std::string>& records);
    // The records as they go into the file: passwords moved into the keyring and field 5
    // emptied; without a keyring field 5 keeps only the old value it had on file.
    std::vector<std::string> recordsForFile(const std::vector<std::string>& records);

private:
    using AccountKey = std::tuple<std::string, std::string, int>;  // host, user, port
    static AccountKey ftpKeyOf(const std::string& record);

    platform::secrets::Keyring& keyring_;
    std::map<AccountKey, std::string> legacyFtp_;  // field 5 as it was on file
};

}  // namespace exchange
