/*
 * Moves passwords between the account or recipient records in memory and the keyring. Loading
 * prefers the keyring for SMTP but keeps a value already in an FTP record; saving puts passwords
 * into the keyring and returns what may be written to the settings or the list. loadFtpPasswords
 * must run before recordsForFile, since it collects in legacyFtp_ the old values that are written
 * back when there is no keyring.
 */
#include "core/credentials.h"

#include "core/recipients.h"
#include "myfunctions/fields.h"
#include "myfunctions/scramble.h"

namespace exchange {

using MyFunctions::GetField;
using MyFunctions::SetField;
using platform::secrets::NetworkKey;
using platform::secrets::Outcome;

namespace {

// Load and store must build the same key, or a stored password is not found again. The port is
// part of it: one user on one server with ports 25 and 465 has two entries.
NetworkKey smtpKey(const MailAccount& account) {
    return {"smtp", account.smtpServer, account.smtpUserName, portNumber(account.smtpPort)};
}

}  // namespace

std::string Credentials::note() {
    if (keyring_.available()) return {};
    return "The password cannot be kept in the keyring: " + keyring_.reason() +
           ". A password typed here serves this run only and is stored nowhere.";
}

std::string Credentials::loadSmtpPassword(const MailAccount& account,
                                          const std::string& legacyScrambled) {
    const platform::secrets::Lookup found = keyring_.lookup(smtpKey(account));
    // A successful lookup wins over the old scrambled value, even when the password found is
    // empty.
    if (found.outcome == Outcome::Done) return found.password;
    return legacyScrambled.empty() ? std::string() : MyFunctions::UnscrambleText(legacyScrambled);
}

std::optional<std::string> Credentials::storeSmtpPassword(const MailAccount& account) {
    const NetworkKey key = smtpKey(account);
    const Outcome outcome =
        account.smtpPassword.empty()
            ? keyring_.erase(key)
            : keyring_.store(
                  key, account.smtpPassword,
                  "Tessa data exchange: SMTP " + account.smtpUserName + "@" + account.smtpServer);
    if (outcome == Outcome::NoKeyring) return std::nullopt;
    return std::string();
}

Credentials::AccountKey Credentials::ftpKeyOf(const std::string& record) {
    return {splitFtpAddress(GetField(record, kFtpAddress)).host, GetField(record, kFtpUser),
            portNumber(GetField(record, kFtpPort))};
}

void Credentials::loadFtpPasswords(std::vector<std::string>& records) {
    for (std::string& record : records) {
        const std::string stored = GetField(record, kFtpPassword);
        const AccountKey key = ftpKeyOf(record);
        if (!stored.empty()) {
            // Remembered by account and not by position, so the value is still found after records
            // are reordered. When two records share host, user and port, emplace keeps the first
            // value.
            legacyFtp_.emplace(key, stored);
            continue;
        }
        if (!isFtpRecord(record)) continue;
        const auto& [host, user, port] = key;
        const platform::secrets::Lookup found = keyring_.lookup({"ftp", host, user, port});
        // The record holds passwords scrambled, so the plain text from the keyring is scrambled
        // before it goes in.
        if (found.outcome == Outcome::Done && !found.password.empty())
            record = SetField(record, kFtpPassword, scrambledPassword(found.password));
    }
}

std::vector<std::string> Credentials::recordsForFile(const std::vector<std::string>& records) {
    std::vector<std::string> result;
    for (const std::string& record : records) {
        const AccountKey key = ftpKeyOf(record);
        const auto& [host, user, port] = key;
        const std::string scrambled = GetField(record, kFtpPassword);
        // Stays empty unless the keyring turns out to be missing. A password typed without a
        // keyring therefore never reaches the file: only the value from legacyFtp_ does, or
        // nothing if the account had none.
        std::string onFile;
        if (keyring_.available()) {
            const NetworkKey networkKey{"ftp", host, user, port};
            const std::string plain =
                scrambled.empty() ? std::string() : MyFunctions::UnscrambleText(scrambled);
            Outcome outcome = Outcome::Done;
            if (!plain.empty())
                outcome = keyring_.store(networkKey, plain,
                                         "Tessa data exchange: FTP " + user + "@" + host);
            else if (isFtpRecord(record))
                outcome = keyring_.erase(networkKey);
            // The keyring can report itself available and still answer NoKeyring here; the old
            // value is then put back as in the branch without a keyring.
            if (outcome == Outcome::NoKeyring) {
                auto legacy = legacyFtp_.find(key);
                onFile = legacy == legacyFtp_.end() ? "" : legacy->second;
            }
        } else {
            auto legacy = legacyFtp_.find(key);
            onFile = legacy == legacyFtp_.end() ? "" : legacy->second;
        }
        // Only records that reach field 5 get it written, so short records stay short.
        result.push_back(MyFunctions::CountChar(';', record) >= kFtpPassword
                             ? SetField(record, kFtpPassword, onFile)
                             : record);
    }
    return result;
}

}  // namespace exchange
