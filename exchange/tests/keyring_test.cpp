// Passwords in the keyring: old scrambled values move there, typed ones are kept there, and
// neither the settings store nor the recipients list holds them afterwards.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <cstdlib>

#include "core/recipients.h"
#include "exchange_fixture.h"
#include "myfunctions/fields.h"
#include "myfunctions/scramble.h"
#include "testing/servers.h"
#include "ui/form_email_settings.h"

using namespace exchange_test;
using namespace exchange_ui;
using MyFunctions::GetField;
using MyFunctions::ReadRegString;
using MyFunctions::WriteRegString;
using testing_support::Scratch;
namespace fs = std::filesystem;

namespace {

// Closing the window removes the exchange folder, so a later start in the same test needs its part
// written again before the form opens.
void refillExchangeFolder(const ExchangeFixture& f) {
    f.scratch.write("ex/Bracket.CATPart", std::string(50000, 'b'));
}

}  // namespace

// Two starts share one fixture, and with it one settings store and one recipients list. The first
// start finds the passwords in their old places; the second has to do without them there.
TEST(KeyringPasswords, OldValuesMoveIntoTheKeyringAndServeTheNextStart) {
    const auto& ca = test_servers::authorities().trusted;
    ASSERT_TRUE(ca);
    test_servers::TrustedRoots roots(ca->certificate);
    Scratch servers;
    // Both servers are given the same passwords that are stored scrambled below, so the Send at
    // the end shows whether they came through the move unchanged.
    test_servers::SmtpServer smtp(servers.path("mail"), {ca, "max", "alt smtp"});
    test_servers::FtpServer ftp(servers.path("ftp"), {"partner", "ftp alt", 0});
    ASSERT_TRUE(smtp.ready() && ftp.ready());

    ExchangeFixture f;
    f.storeAccount(smtp.port(), true);
    WriteRegString(f.toolKey(), "SMTPUserName", "max");
    const std::string oldSmtp = MyFunctions::ScrambleText("alt smtp", 20);
    const std::string oldFtp = exchange::scrambledPassword("ftp alt");
    WriteRegString(f.toolKey(), "SMTPPassword", oldSmtp);
    // The fields are name, e-mail, FTP flag, address, user, scrambled password, port and company.
    // The port is the one the test's FTP server reports.
    f.scratch.write("user/Tessa/RecipientList.dat",
                    exchange::encodeLines({"Jörg;j@zu.de;FTP=true;127.0.0.1;partner;" + oldFtp +
                                           ";" + std::to_string(ftp.port()) + ";Zulieferer"}));
    {
        // The block destroys the first form before the second is made, so nothing the first one
        // held can supply a password later.
        auto form = f.open();
        EXPECT_EQ(form->settingsForm()->Edit5->text(), "alt smtp");
        EXPECT_FALSE(form->settingsForm()->KeyringNote->isVisibleTo(form->settingsForm()));
        form->close();
    }
    // Gone from the store and the file, scrambled or not.
    EXPECT_EQ(ReadRegString(f.toolKey(), "SMTPPassword", "absent"), "absent");
    const std::string list = Scratch::read(f.userFolder() / "RecipientList.dat");
    EXPECT_EQ(GetField(exchange::decodeLines(list)[0], exchange::kFtpPassword), "");
    // Plain and scrambled forms are searched for in the whole text of both files, so a copy left
    // under another field or value name is found as well.
    for (const std::string& secret :
         {std::string("alt smtp"), std::string("ftp alt"), oldSmtp, oldFtp}) {
        EXPECT_EQ(list.find(secret), std::string::npos) << secret;
        EXPECT_EQ(Scratch::read(f.scratch.registry()).find(secret), std::string::npos) << secret;
    }

    // The next start has both passwords from the keyring: the Send logs in to both servers.
    refillExchangeFolder(f);
    auto form = f.open();
    EXPECT_EQ(form->settingsForm()->Edit5->text(), "alt smtp");
    f.send(*form);
    ASSERT_FALSE(f.messages.empty());
    EXPECT_EQ(f.messages.back().text, "Data and report email has been sent.");
    // The zip on the FTP server shows that the password of the list's record was found again,
    // though its field is now empty.
    EXPECT_TRUE(fs::exists(ftp.root() / "Bracket_000.zip"));
    EXPECT_EQ(smtp.waitForMails(2).size(), 2u);
    form->close();
}

TEST(KeyringPasswords, ATypedPasswordIsThereAtTheNextStart) {
    ExchangeFixture f;
    f.storeAccount(2525);
    WriteRegString(f.toolKey(), "SMTPUserName", "max");
    {
        auto form = f.open();
        EXPECT_EQ(form->settingsForm()->Edit5->text(), "");
        form->settingsForm()->Edit5->setText("neu getippt");
        form->close();
    }
    // The fallback "absent" tells a value that is missing from one that is there but empty.
    EXPECT_EQ(ReadRegString(f.toolKey(), "SMTPPassword", "absent"), "absent");
    EXPECT_EQ(Scratch::read(f.scratch.registry()).find("neu getippt"), std::string::npos);
    refillExchangeFolder(f);
    auto form = f.open();
    EXPECT_EQ(form->settingsForm()->Edit5->text(), "neu getippt");
    // An emptied password is removed from the keyring as well.
    form->settingsForm()->Edit5->setText("");
    // The form closes before the next one opens, so that the next start sees the emptied password
    // and not the earlier one.
    form->close();
    refillExchangeFolder(f);
    EXPECT_EQ(f.open()->settingsForm()->Edit5->text(), "");
}
