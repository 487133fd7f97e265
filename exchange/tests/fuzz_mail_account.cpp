// Fuzz target: the sender's account as the exchange keeps it under its tool key, which an older
// version or a hand may have left in any state: any values of any kind must read and pass the
// checks the window makes before it sends, without harm.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>

#include "core/mail_account.h"
#include "testing/fuzz_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    testing_support::fuzzSettings("parcelwing-account", "Software\\Tessa\\Parcelwing_slave",
                                  {"SenderCompany", "SenderName", "SMTPServer", "SMTPUserName",
                                   "SMTPPort", "SSL", "SMTPEMailAddress", "LogoPath"},
                                  input);
    const exchange::MailAccount account = exchange::readMailAccount("Tessa\\Parcelwing_slave");
    (void)exchange::portNumber(account.smtpPort);
    (void)exchange::isValidSenderAddress(account.senderAddress);
    (void)exchange::isValidRecipientAddress(account.senderAddress);
    return 0;
}
