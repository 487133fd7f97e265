/*
 * Runs ExchangeSend over a scratch exchange folder, where needed against local SMTP and FTP
 * servers, and compares the returned SendOutcome with what reached the mail server, the FTP folder
 * and the disk. An Exchange fills the folder and a valid SendInput; a server test then sets the
 * port and the recipient record, whose FTP field chooses between mail and FTP delivery, before it
 * calls run. Progress comes back through three callbacks handed to run: status text, zip
 * percentage and transfer position with its maximum. The checks before a send and the percentage
 * arithmetic are tested apart, without a server.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "core/exchange_files.h"
#include "core/exchange_send.h"
#include "core/recipients.h"
#include "testing/scratch.h"
#include "testing/servers.h"

using namespace exchange;
using namespace test_servers;
using testing_support::Scratch;
namespace fs = std::filesystem;

namespace {

// An exchange folder with three documents, an output folder, and a Send aimed at a server.
struct Exchange {
    // The documents are written before the folder is listed, so that listedFiles finds them. The
    // result is a complete input for mail mode except for the recipient record, which each test
    // has to set itself.
    explicit Exchange(const Scratch& scratch) {
        // One repeated byte compresses to almost nothing, so this file alone gives only a tiny
        // zip; tests that need a long upload call addNoise.
        scratch.write("ex/Bracket.CATPart", std::string(300000, 'b'));
        scratch.write("ex/Bracket.CATDrawing", "drawing");
        scratch.write("ex/NOEXT", "zipped, not listed");
        fs::create_directories(scratch.path("out"));
        input.exchangeFolder = scratch.path("ex");
        // The later checks count on this becoming out/Bracket_000.zip; the mail subject, the
        // report beside the zip and the name on the FTP server follow from it.
        input.zip = zipName(scratch.path("out"), "Bracket");
        input.listedFiles = listedFiles(input.exchangeFolder);
        // Holds a CRLF and umlauts; the mail body is later expected to show the same text with a
        // bare line feed.
        input.comment = "Bitte prüfen\r\nGrüße";
        // Port 25 is only a starting value: each test that has a mail server puts that server's
        // port in its place.
        input.account = {
            "ACME Ümlaut", "Max Muster", "max@acme.example", "127.0.0.1", "25", false, "", "", ""};
        input.author = "designer";
        input.tempFolder = scratch.temp();
    }
    SendInput input;
};

// An incompressible document of `bytes` in the exchange folder: its upload takes a while.
void addNoise(const Scratch& scratch, Exchange& exchange, size_t bytes) {
    // Sized once up front; the loop below overwrites each byte in place.
    std::string noise(bytes, '\0');
    uint32_t x = 1;
    // A linear congruential generator with a fixed seed, so each run gets the same bytes. The
    // product wraps modulo 2^32, which is well defined for unsigned numbers. The top eight bits
    // are taken because the low eight repeat after at most 256 steps and would compress. The first
    // step gives 1 * 1664525 + 1013904223 = 1015568748, whose top byte is 60.
    for (char& c : noise)
        c = static_cast<char>((x = x * 1664525u + 1013904223u) >> 24);
    scratch.write("ex/Scan.bin", noise);
    // The constructor took its list before Scan.bin existed, so the folder is listed again.
    exchange.input.listedFiles = listedFiles(exchange.input.exchangeFolder);
}

// The files in the server's folder.
std::vector<std::string> filesOn(const FtpServer& server) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(server.root()))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives no particular order; sorting lets the tests compare whole
    // vectors.
    std::sort(names.begin(), names.end());
    return names;
}

// Without the third argument the record is one for mail mode, with FTP=false and the fields for
// the FTP server left empty.
std::string record(const std::string& name, const std::string& mail, const std::string& ftp = {}) {
    return name + ";" + mail + ";" + (ftp.empty() ? "FTP=false;;;;;" : ftp) + ";Partner AG";
}

}  // namespace

TEST(SendCheck, TheChecksStopWithTheirMessages) {
    const MailAccount good{"ACME", "Max", "max@acme.de", "mail.acme.de", "25", false, "", "", ""};
    // Works on a copy of the good account, so a case differs from it in just the field its lambda
    // changes and no change carries over to the next case.
    auto with = [&](auto change) {
        MailAccount account = good;
        change(account);
        return account;
    };
    const std::string recipient = record("Erika", "erika@partner.de");
    // A refusal points the user to its place in one of two ways: markRecipient for a fault in the
    // recipient, or boxes, a set of kBox bits, for a fault in the sender's settings. The bad FTP
    // port "2x1", the seventh field of its record, marks neither.
    struct Case {
        const char* name;
        std::string record;
        MailAccount account;
        const char* message;
        bool markRecipient;
        unsigned boxes;
    } cases[] = {
        {"no recipient chosen", "", good, "Recipient email address is not valid.", true, 0},
        {"recipient without dot", record("E", "erika@partner"), good,
         "Recipient email address is not valid.", true, 0},
        {"sender without dot after @", recipient,
         with([](MailAccount& a) { a.senderAddress = "max.muster@acme"; }),
         "Sender email address is not valid.", false, kBoxAddress},
        {"no company", recipient, with([](MailAccount& a) { a.senderCompany = ""; }),
         "Sender company name is missing.", false, kBoxCompany},
        {"no name", recipient, with([](MailAccount& a) { a.senderName = ""; }),
         "Name of sender is missing.", false, kBoxName},
        {"no port", recipient, with([](MailAccount& a) { a.smtpPort = ""; }),
         "SMTP Port is missing.", false, kBoxPort},
        {"FTP port no number", "E;e@p.de;FTP=true;ftp.p.de;u;;2x1;P", good,
         "'2x1' is not a valid integer value", false, 0},
    };
    for (const Case& c : cases) {
        // Puts the case's name into each failure message, since all cases share the same lines
        // below.
        SCOPED_TRACE(c.name);
        const SendCheck check = checkSend(c.record, c.account);
        EXPECT_FALSE(check.ok);
        EXPECT_EQ(check.message.text, c.message);
        EXPECT_EQ(check.message.title, "Parcelwing");
        EXPECT_EQ(check.markRecipient, c.markRecipient);
        EXPECT_EQ(check.settingsBoxes, c.boxes);
    }
    // The unchanged account and recipient pass, so the refusals above come from the one thing each
    // case alters.
    EXPECT_TRUE(checkSend(recipient, good).ok);
    // A maximum of 0 gives 0 instead of a division by zero, 50.5 percent rounds up to 51, and a
    // position beyond the maximum stays at 100.
    EXPECT_EQ(transferPercent(0, 0), 0);
    EXPECT_EQ(transferPercent(505, 1000), 51);
    EXPECT_EQ(transferPercent(1200, 1000), 100);
}

TEST(Send, EMailModeSendsZipAndReportThenTheConfirmation) {
    // The next lines dereference the trusted authority, so the test has to end here if there is
    // none.
    ASSERT_TRUE(authorities().trusted);
    // The mail server presents a certificate of this authority. With the other authority as root
    // the same connection is refused, as the untrusted certificate case further down shows.
    TrustedRoots roots(authorities().trusted->certificate);
    Scratch scratch;
    SmtpServer server(scratch.path("mail"), {authorities().trusted, "max", "pa ss"});
    ASSERT_TRUE(server.ready());
    Exchange exchange(scratch);
    exchange.input.account.smtpPort = std::to_string(server.port());
    exchange.input.account.ssl = true;
    exchange.input.account.smtpUserName = "max";
    exchange.input.account.smtpPassword = "pa ss";
    exchange.input.recipientRecord = record("Erika", "erika@partner.de");
    // Lies under the very name the sender's copy is mailed with. If the run picked it up instead
    // of writing its own, the comparison with out/Bracket_000.pdf below would fail.
    scratch.write("temp/ExchangeReport.pdf", "a stale report of another run");
    std::vector<std::string> statuses;
    int lastZip = -1;
    ExchangeSend send;
    // The callbacks are positional: status, zip percentage, transfer. An empty one is accepted, as
    // the third is here.
    const SendOutcome outcome = send.run(
        exchange.input,
        {[&](const std::string& s) { statuses.push_back(s); }, [&](int p) { lastZip = p; }, {}});
    ASSERT_TRUE(outcome.sent) << (outcome.message ? outcome.message->text : "");
    // A successful send carries a message too, so the presence of a message does not mean failure;
    // sent decides that.
    EXPECT_EQ(outcome.message->text, "Data and report email has been sent.");
    EXPECT_EQ(lastZip, 100);
    EXPECT_EQ(statuses.front(), " Compressing Data...");
    EXPECT_EQ(statuses.back(), " Sending eMail...");

    // One send makes two mails, the delivery to the recipient first and the confirmation to the
    // sender second. The size is asserted because the checks below index into the vector.
    auto mails = server.waitForMails(2);
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(mails[0].subject, "ACME Ümlaut Data Exchange - Bracket_000");
    EXPECT_EQ(mails[0].recipients, std::vector<std::string>{"erika@partner.de"});
    EXPECT_EQ(mails[0].replyTo, "max@acme.example");
    // The outer parentheses are needed: the preprocessor would otherwise split the macro's
    // arguments at the comma inside the braces. The recipient gets the report under another file
    // name than the sender does.
    EXPECT_EQ(mails[0].attachments,
              (std::vector<std::string>{"Bracket_000.zip", "TessaExchangeReport.pdf"}));
    // The comment went in with a CRLF and is expected here with a plain line feed, its umlauts
    // intact.
    EXPECT_NE(mails[0].body.find("Bitte prüfen\nGrüße\n"), std::string::npos);
    EXPECT_NE(mails[0].body.find(" >>> attached to this email <<<"), std::string::npos);
    EXPECT_EQ(Scratch::read(mails[0].folder / "Bracket_000.zip"),
              Scratch::read(scratch.path("out/Bracket_000.zip")));
    EXPECT_EQ(mails[1].subject,
              "Confirmation of delivery: ACME Ümlaut Data Exchange - Bracket_000");
    EXPECT_EQ(mails[1].recipients, std::vector<std::string>{"max@acme.example"});
    EXPECT_EQ(mails[1].attachments, std::vector<std::string>{"ExchangeReport.pdf"});
    EXPECT_NE(mails[1].body.find("--- attached to recipient email ---"), std::string::npos);
    // The sender's copy is this run's confirmation, the one beside the zip.
    EXPECT_EQ(Scratch::read(mails[1].folder / "ExchangeReport.pdf"),
              Scratch::read(scratch.path("out/Bracket_000.pdf")));
    EXPECT_TRUE(mails[0].tls);
    // Both reports are gone from the temp folder after the run, and with them the stale one that
    // lay there before.
    EXPECT_FALSE(fs::exists(scratch.path("temp/TessaExchangeReport.pdf")));
    EXPECT_FALSE(fs::exists(scratch.path("temp/ExchangeReport.pdf")));
}

TEST(Send, FtpModeUploadsTheZipAndMailsOnlyTheReport) {
    Scratch scratch;
    SmtpServer mail(scratch.path("mail"));
    FtpServer ftp(scratch.path("ftp"), {"partner", "ftp pw", 0});
    ASSERT_TRUE(mail.ready() && ftp.ready());
    fs::create_directories(ftp.root() / "in");
    Exchange exchange(scratch);
    exchange.input.account.smtpPort = std::to_string(mail.port());
    // The fields in order are name, mail address, FTP switch, host with an optional folder, user,
    // password and port. The password stands in the record in its scrambled form, while the server
    // is given the plain one.
    exchange.input.recipientRecord = "Jörg;j@zu.de;FTP=true;127.0.0.1/in;partner;" +
                                     scrambledPassword("ftp pw") + ";" +
                                     std::to_string(ftp.port()) + ";Zulieferer";
    std::vector<std::pair<uint64_t, uint64_t>> transfers;
    ExchangeSend send;
    const SendOutcome outcome = send.run(
        exchange.input, {{}, {}, [&](uint64_t p, uint64_t m) { transfers.emplace_back(p, m); }});
    ASSERT_TRUE(outcome.sent) << (outcome.message ? outcome.message->text : "");
    EXPECT_EQ(Scratch::read(ftp.root() / "in/Bracket_000.zip"),
              Scratch::read(scratch.path("out/Bracket_000.zip")));
    auto mails = mail.waitForMails(2);
    ASSERT_EQ(mails.size(), 2u);
    // The zip is missing from the attachments because it went over FTP; the body names the place
    // instead.
    EXPECT_EQ(mails[0].attachments, std::vector<std::string>{"TessaExchangeReport.pdf"});
    EXPECT_NE(mails[0].body.find("Data Exchange Mode:  >>> to 127.0.0.1/in <<<"),
              std::string::npos);
    EXPECT_EQ(mails[1].attachments, std::vector<std::string>{"ExchangeReport.pdf"});
    // Calling back() on an empty vector is undefined, so the test stops here if no progress was
    // reported.
    ASSERT_FALSE(transfers.empty());
    EXPECT_EQ(transfers.back(), (std::pair<uint64_t, uint64_t>{0, 0}));  // back to 0 at the end
}

TEST(Send, NameOnTheFtpServerStopsBeforeAnyUploadOrMail) {
    Scratch scratch;
    SmtpServer mail(scratch.path("mail"));
    FtpServer ftp(scratch.path("ftp"));
    ASSERT_TRUE(mail.ready() && ftp.ready());
    // The server serves this same scratch folder, so files written here are already on it when the
    // send looks.
    scratch.write("ftp/Bracket_000.zip", "the partner's own");
    scratch.write("ftp/Extra.pdf", "there too");
    Exchange exchange(scratch);
    exchange.input.account.smtpPort = std::to_string(mail.port());
    // The attachment comes from outside the exchange folder, and its name is also taken on the
    // server. Both names therefore have to appear in the one message, separated by a space.
    exchange.input.attachment = scratch.write("else/Extra.pdf", "extra").string();
    exchange.input.recipientRecord =
        "J;j@zu.de;FTP=true;127.0.0.1;Anonymous;;" + std::to_string(ftp.port()) + ";Z";
    ExchangeSend send;
    const SendOutcome outcome = send.run(exchange.input, {});
    EXPECT_FALSE(outcome.sent);
    ASSERT_TRUE(outcome.message);
    EXPECT_EQ(*outcome.message,
              (Message{"Data  \" Bracket_000.zip Extra.pdf\"  already exists on ftp server!",
                       "File Exists Error", MessageKind::Error}));
    EXPECT_TRUE(outcome.buttonsEnabled);
    EXPECT_EQ(Scratch::read(scratch.path("ftp/Bracket_000.zip")), "the partner's own");
    EXPECT_TRUE(fs::exists(scratch.path("ex/Extra.pdf")));  // copied in, and zipped
    // Neither the delivery nor the confirmation has gone out, so the sender is not told of a
    // delivery that did not happen.
    EXPECT_TRUE(mail.mailsBeforeSentinel().empty());
}

TEST(Send, AbortStopsTheUpload) {
    Scratch scratch;
    SmtpServer mail(scratch.path("mail"));
    FtpServer ftp(scratch.path("ftp"), {"", "", 256 * 1024});
    ASSERT_TRUE(mail.ready() && ftp.ready());
    Exchange exchange(scratch);
    // Noise keeps the zip at about 3 MiB, which leaves much of the upload to go when the first
    // progress arrives.
    addNoise(scratch, exchange, 3 << 20);  // the upload takes seconds
    exchange.input.account.smtpPort = std::to_string(mail.port());
    exchange.input.recipientRecord =
        "J;j@zu.de;FTP=true;127.0.0.1;Anonymous;;" + std::to_string(ftp.port()) + ";Z";
    ExchangeSend send;
    // Serves as a flag as well as a value: 0 means not aborted yet, so abort is called once, at
    // the first position above 0, and that position is kept. The call comes from inside the
    // progress callback, while run is still at work.
    uint64_t abortedAt = 0;
    const SendOutcome outcome = send.run(exchange.input, {{}, {}, [&](uint64_t p, uint64_t m) {
                                                              if (p > 0 && !abortedAt) {
                                                                  abortedAt = p;
                                                                  send.abort();  // "Abbort"
                                                              }
                                                          }});
    EXPECT_FALSE(outcome.sent);
    ASSERT_TRUE(outcome.message);
    // The kind is Information and not Error, since the user asked for the stop.
    EXPECT_EQ(*outcome.message, (Message{"User abbort.", "FTP Server", MessageKind::Information}));
    // The two bounds together prove that the abort fell within the upload: after its first bytes
    // and before the whole zip was across.
    EXPECT_GT(abortedAt, 0u);
    EXPECT_LT(abortedAt, fs::file_size(scratch.path("out/Bracket_000.zip")));
    EXPECT_TRUE(mail.mailsBeforeSentinel().empty());
    // Nothing of it stays on the server: neither under the zip's name nor as its part.
    EXPECT_TRUE(filesOn(ftp).empty());
}

// A server that drops the upload midway keeps no part of it under the zip's name, where a partner
// would take it for the delivery; the part goes again, and the next Send delivers.
TEST(Send, DroppedUploadLeavesNothingUnderTheZipsName) {
    Scratch scratch;
    SmtpServer mail(scratch.path("mail"));
    Exchange exchange(scratch);
    addNoise(scratch, exchange, 1 << 20);
    exchange.input.account.smtpPort = std::to_string(mail.port());
    {
        // This server lives only in the inner block and is destroyed at its end, before a second
        // one opens on the same folder. The setting of 256 KiB is a quarter of the 1 MiB of noise,
        // so the upload cannot complete.
        FtpServer dropping(scratch.path("ftp"), {"", "", 0, 256 * 1024});
        ASSERT_TRUE(mail.ready() && dropping.ready());
        exchange.input.recipientRecord =
            "J;j@zu.de;FTP=true;127.0.0.1;Anonymous;;" + std::to_string(dropping.port()) + ";Z";
        ExchangeSend send;
        const SendOutcome outcome = send.run(exchange.input, {});
        EXPECT_FALSE(outcome.sent);
        ASSERT_TRUE(outcome.message);
        EXPECT_EQ(outcome.message->title, "FTP Server Error");
        // This text would say that a part stayed on the server; its absence, together with the
        // empty folder below, shows that the cleanup worked.
        EXPECT_EQ(outcome.message->text.find("could not be removed"), std::string::npos)
            << outcome.message->text;
        EXPECT_TRUE(outcome.buttonsEnabled);
        EXPECT_TRUE(filesOn(dropping).empty());
        EXPECT_TRUE(mail.mailsBeforeSentinel().empty());
    }
    FtpServer server(scratch.path("ftp"));
    ASSERT_TRUE(server.ready());
    // The new server has its own port, so the record is written again; the rest of the input is
    // reused as the failed send left it.
    exchange.input.recipientRecord =
        "J;j@zu.de;FTP=true;127.0.0.1;Anonymous;;" + std::to_string(server.port()) + ";Z";
    ExchangeSend send;
    const SendOutcome outcome = send.run(exchange.input, {});
    ASSERT_TRUE(outcome.sent) << (outcome.message ? outcome.message->text : "");
    // Compares the whole folder, so a leftover part file beside the zip would fail the test too.
    EXPECT_EQ(filesOn(server), std::vector<std::string>{"Bracket_000.zip"});
    EXPECT_EQ(Scratch::read(server.root() / "Bracket_000.zip"),
              Scratch::read(scratch.path("out/Bracket_000.zip")));
}

// A server that goes away during the upload cannot be cleaned up: the message says which part
// stayed there, and it stands under a name of its own, not the zip's.
TEST(Send, ServerGoneMidwaySaysWhichPartStayed) {
    Scratch scratch;
    SmtpServer mail(scratch.path("mail"));
    FtpServer ftp(scratch.path("ftp"), {"", "", 256 * 1024});
    ASSERT_TRUE(mail.ready() && ftp.ready());
    Exchange exchange(scratch);
    addNoise(scratch, exchange, 3 << 20);
    exchange.input.account.smtpPort = std::to_string(mail.port());
    exchange.input.recipientRecord =
        "J;j@zu.de;FTP=true;127.0.0.1;Anonymous;;" + std::to_string(ftp.port()) + ";Z";
    ExchangeSend send;
    // Takes the server away at the first position above 0, when a part already lies in its folder
    // and nobody is left to accept its removal.
    const SendOutcome outcome = send.run(exchange.input, {{}, {}, [&](uint64_t p, uint64_t) {
                                                              if (p > 0) ftp.kill();
                                                          }});
    EXPECT_FALSE(outcome.sent);
    ASSERT_TRUE(outcome.message);
    EXPECT_EQ(outcome.message->title, "FTP Server Error");
    // Only the text up to the colon is compared; the reason that follows is left open.
    EXPECT_NE(outcome.message->text.find("The partly uploaded file \"Bracket_000.zip.part\" could "
                                         "not be removed from the ftp server: "),
              std::string::npos)
        << outcome.message->text;
    // Reads the server's folder on disk, which still works after the server itself is gone.
    EXPECT_EQ(filesOn(ftp), std::vector<std::string>{"Bracket_000.zip.part"});
    EXPECT_TRUE(mail.mailsBeforeSentinel().empty());
}

TEST(Send, ServerFailuresEndWithTheirMessages) {
    // The table below dereferences both authorities while it is being built.
    ASSERT_TRUE(authorities().trusted && authorities().other);
    Scratch scratch;
    SmtpServer starttls(scratch.path("tls"), {authorities().trusted, "", ""});
    SmtpServer login(scratch.path("login"), {authorities().trusted, "max", "right"});
    FtpServer ftp(scratch.path("ftp"), {"partner", "right", 0});
    ASSERT_TRUE(starttls.ready() && login.ready() && ftp.ready());
    const std::string smtpPrefix =
        "Could not connect to smtp server. Please check smtp login data and/or internet "
        "connection (fire wall?). ->";
    // The text of a message is checked in two parts: start must stand at its beginning and reason
    // anywhere in it. An empty string matches every text, so a case leaves the part it does not
    // check empty. Failures to connect or log in over SMTP mark all four server boxes, the other
    // cases none.
    struct Case {
        const char* name;
        fs::path roots;
        int port;
        bool ssl;
        std::string password;
        std::string recipient;
        const char* title;
        std::string start;
        const char* reason;
        bool buttonsEnabled;
        unsigned boxes;
    } cases[] = {
        {"untrusted certificate", authorities().other->certificate, starttls.port(), true, "",
         record("E", "e@p.de"), "SMTP Server Error", smtpPrefix, "certificate", true,
         kBoxServer | kBoxUser | kBoxPassword | kBoxPort},
        {"wrong login", authorities().trusted->certificate, login.port(), true, "wrong",
         record("E", "e@p.de"), "SMTP Server Error", smtpPrefix, "denied", true,
         kBoxServer | kBoxUser | kBoxPassword | kBoxPort},
        {"plain client, server requires STARTTLS", authorities().trusted->certificate,
         starttls.port(), false, "", record("E", "e@p.de"), "Parcelwing", "", "530", false, 0},
        {"wrong FTP login", authorities().trusted->certificate, starttls.port(), true, "",
         "J;j@z.de;FTP=true;127.0.0.1;partner;" + scrambledPassword("wrong") + ";" +
             std::to_string(ftp.port()) + ";Z",
         "FTP Server Error",
         "Could not connect to ftp server. Please check ftp login data and/or internet "
         "connection (fire wall?). ->",
         "", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, since the trusted root is part of what the cases vary.
        TrustedRoots roots(c.roots);
        Exchange exchange(scratch);
        exchange.input.account.smtpPort = std::to_string(c.port);
        exchange.input.account.ssl = c.ssl;
        // A case without a password logs in with no user name either.
        exchange.input.account.smtpUserName = c.password.empty() ? "" : "max";
        exchange.input.account.smtpPassword = c.password;
        exchange.input.recipientRecord = c.recipient;
        ExchangeSend send;
        const SendOutcome outcome = send.run(exchange.input, {});
        EXPECT_FALSE(outcome.sent);
        ASSERT_TRUE(outcome.message);
        EXPECT_EQ(outcome.message->title, c.title);
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(outcome.message->text.rfind(c.start, 0), 0u) << outcome.message->text;
        EXPECT_NE(outcome.message->text.find(c.reason), std::string::npos) << outcome.message->text;
        // Both bad passwords in the table are the word "wrong", so finding it would mean that the
        // message gives a password away.
        EXPECT_EQ(outcome.message->text.find("wrong"), std::string::npos);  // no password shown
        EXPECT_EQ(outcome.buttonsEnabled, c.buttonsEnabled);
        EXPECT_EQ(outcome.settingsBoxes, c.boxes);
        // All cases share one scratch folder; removing the zip lets the next case start without
        // one from before.
        fs::remove(exchange.input.zip);
    }
    // Checked after the loop, so it covers all cases: no failed send let a mail through.
    EXPECT_TRUE(starttls.mails().empty());
    EXPECT_TRUE(login.mails().empty());
}

TEST(Send, NothingToSendAndNoZip) {
    Scratch scratch;
    Exchange exchange(scratch);
    exchange.input.recipientRecord = record("E", "e@p.de");
    // The folder still holds its documents, so it is the empty list that ends the send, before a
    // zip is made.
    exchange.input.listedFiles.clear();
    ExchangeSend send;
    SendOutcome outcome = send.run(exchange.input, {});
    ASSERT_TRUE(outcome.message);
    EXPECT_EQ(outcome.message->text, "There is no data to send!");
    EXPECT_FALSE(fs::exists(exchange.input.zip));

    exchange.input.listedFiles = {"Bracket.CATPart"};
    // The folder "missing" does not exist, so the zip cannot be created there; the message has to
    // name that path. The same ExchangeSend runs a second time here.
    exchange.input.zip = scratch.path("missing/Bracket_000.zip");
    outcome = send.run(exchange.input, {});
    ASSERT_TRUE(outcome.message);
    EXPECT_NE(outcome.message->text.find("missing"), std::string::npos);
    EXPECT_TRUE(outcome.buttonsEnabled);
}
