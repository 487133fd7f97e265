/*
 * Runs the SMTP and FTP sessions against local test servers and compares what arrives with what
 * was sent. Tables of cases vary encryption, login and folder, and a fresh session is made for
 * each. The failure tests also look at the error text, which must name a reason without giving
 * away the password. The last test aborts an upload from its own progress callback.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "platform/ftp.h"
#include "platform/mail.h"
#include "testing/scratch.h"
#include "testing/servers.h"

using namespace platform::net;
using namespace test_servers;
using testing_support::Scratch;
namespace fs = std::filesystem;

namespace {

// Generates bytes from a fixed start value, so each run sends the same data; the values vary
// enough that lost or swapped blocks show up in a comparison.
std::string content(size_t size) {
    std::string bytes(size, '\0');
    uint32_t x = 12345;
    for (char& c : bytes) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 16);
    }
    return bytes;
}

}  // namespace

TEST(Smtp, MessagesArriveOverOneConnection) {
    // Stops here if there is no certificate, since the next line dereferences it.
    ASSERT_TRUE(authorities().trusted);
    TrustedRoots roots(authorities().trusted->certificate);
    struct Case {
        const char* name;
        SmtpOptions server;
        bool tls;
    } cases[] = {
        {"plain", {}, false},
        {"starttls", {authorities().trusted, "", ""}, true},
        {"login", {authorities().trusted, "sender", "pa ss;w\xC3\xB6rd"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch scratch;
        SmtpServer server(scratch.path("mail"), c.server);
        ASSERT_TRUE(server.ready());
        // More than three read blocks, so the attachment passes through several buffer refills.
        const std::string zip = content(200000);
        // The non-ASCII name takes the percent-encoded form of the file name parameter and must
        // come out whole again below.
        const fs::path file = scratch.write("Änderung_000.zip", zip);
        SmtpSession session({"127.0.0.1", server.port(), c.server.user, c.server.password, c.tls});
        std::string error;
        ASSERT_TRUE(session.connect(&error)) << error;
        uint64_t last = 0, total = 0;
        MailMessage first{"me@example.org",          "me@example.org",
                          {"you@example.org"},       "ACME Data Exchange - Größe",
                          "Zeile 1\nÄnderung: ja\n", {{file, "", "application/zip"}}};
        ASSERT_TRUE(session.send(
            first,
            [&](uint64_t done, uint64_t all) {
                last = done;
                total = all;
            },
            &error))
            << error;
        // The total counts the composed mail, with headers and base64, so it exceeds the size of
        // the file.
        EXPECT_GT(total, zip.size());
        EXPECT_EQ(last, total);
        // Sent without another connect(). It also shows that the first message's recipients, data
        // pointer and progress callback do not linger on the handle.
        MailMessage second{"me@example.org", "", {"me@example.org"}, "Confirmation", "ok", {}};
        ASSERT_TRUE(session.send(second, {}, &error)) << error;
        session.disconnect();

        auto mails = server.waitForMails(2);
        ASSERT_EQ(mails.size(), 2u);
        EXPECT_EQ(mails[0].subject, "ACME Data Exchange - Größe");
        EXPECT_EQ(mails[0].body, "Zeile 1\nÄnderung: ja\n");
        EXPECT_EQ(mails[0].recipients, std::vector<std::string>{"you@example.org"});
        EXPECT_EQ(mails[0].replyTo, "me@example.org");
        ASSERT_EQ(mails[0].attachments, std::vector<std::string>{"Änderung_000.zip"});
        EXPECT_EQ(Scratch::read(mails[0].folder / "Änderung_000.zip"), zip);
        EXPECT_EQ(mails[0].tls, c.tls);
        // Without a login both sides are empty; with one, the server must have seen the user's
        // name.
        EXPECT_EQ(mails[0].login, c.server.user);
        EXPECT_EQ(mails[1].subject, "Confirmation");
        // The password never travels in the clear, and not at all without a login.
        EXPECT_EQ(mails[0].raw.find("pa ss"), std::string::npos);
    }
}

TEST(Smtp, FailuresCarryTheirReason) {
    ASSERT_TRUE(authorities().trusted && authorities().other);
    Scratch scratch;
    SmtpServer tlsServer(scratch.path("tls"), {authorities().trusted, "", ""});
    SmtpServer loginServer(scratch.path("login"), {authorities().trusted, "sender", "right"});
    ASSERT_TRUE(tlsServer.ready() && loginServer.ready());
    struct Case {
        const char* name;
        fs::path roots;
        SmtpAccount account;
        // Tells whether connect() itself succeeds. If it does, the failure has to come from send()
        // instead.
        bool connects;
        const char* reason;
    } cases[] = {
        {"untrusted certificate",
         authorities().other->certificate,
         {"127.0.0.1", tlsServer.port(), "", "", true},
         false,
         "certificate"},
        {"host name not in the certificate",
         authorities().trusted->certificate,
         {"127.0.0.2", tlsServer.port(), "", "", true},
         false,
         ""},
        {"wrong password",
         authorities().trusted->certificate,
         {"127.0.0.1", loginServer.port(), "sender", "wrong", true},
         false,
         "denied"},
        {"plain client, server requires STARTTLS",
         authorities().trusted->certificate,
         {"127.0.0.1", tlsServer.port(), "", "", false},
         true,
         "530"},
        {"nobody listens",
         authorities().trusted->certificate,
         {"127.0.0.1", 1, "", "", false},
         false,
         ""},
        {"no host",
         authorities().trusted->certificate,
         {"a/b", 25, "", "", false},
         false,
         "no server"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrustedRoots roots(c.roots);
        SmtpSession session(c.account);
        std::string error;
        // The case without TLS gets through because connect() ends with a NOOP, which this server
        // accepts; the 530 comes only when a mail is sent.
        const bool connected = session.connect(&error);
        EXPECT_EQ(connected, c.connects) << error;
        if (connected) {
            MailMessage message{"me@example.org", "", {"you@example.org"}, "s", "b", {}};
            EXPECT_FALSE(session.send(message, {}, &error));
        }
        EXPECT_FALSE(error.empty());
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(error.find("wrong"), std::string::npos) << error;  // no password in the text
    }
    // None of the failed attempts may have left a mail on either server.
    EXPECT_TRUE(tlsServer.mails().empty());
    EXPECT_TRUE(loginServer.mails().empty());
}

TEST(Ftp, UploadListAndLogin) {
    Scratch scratch;
    FtpServer anonymous(scratch.path("anon"));
    FtpServer withUser(scratch.path("user"), {"tester", "se cret", 0});
    ASSERT_TRUE(anonymous.ready() && withUser.ready());
    // The session changes into folders but is not expected to create them, as the "missing folder"
    // case of the next test shows, so they are made here.
    fs::create_directories(anonymous.root() / "in/data");
    fs::create_directories(withUser.root() / "drop");
    const std::string zip = content(300000);
    const fs::path file = scratch.write("Teil_000.zip", zip);

    struct Case {
        const char* name;
        FtpServer* server;
        FtpAccount account;
        // Where the file ends up on the server's disk, which lets the test look there directly
        // instead of trusting the session's own listing.
        fs::path stored;
    } cases[] = {
        {"anonymous into a folder",
         &anonymous,
         {"127.0.0.1", anonymous.port(), "", "", "/in/data/"},
         anonymous.root() / "in/data/Teil_000.zip"},
        {"user, login folder",
         &withUser,
         {"127.0.0.1", withUser.port(), "tester", "se cret", ""},
         withUser.root() / "Teil_000.zip"},
        {"user, folder",
         &withUser,
         {"127.0.0.1", withUser.port(), "tester", "se cret", "/drop/"},
         withUser.root() / "drop/Teil_000.zip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FtpSession session(c.account);
        std::string error;
        ASSERT_TRUE(session.connect(&error)) << error;
        // A missing name has to give nullopt, not an empty list.
        EXPECT_FALSE(session.listNames("Teil_000.zip", &error));  // not there yet
        uint64_t last = 0;
        bool early = false;  // the name stood on the server before the file was whole
        ASSERT_TRUE(session.upload(
            file, "Teil_000.zip",
            [&](uint64_t done, uint64_t) {
                last = done;
                // Looks for the final name at each progress call. It must stay absent during the
                // transfer, since the data go to the ".part" name until the rename.
                early = early || fs::exists(c.stored);
            },
            &error))
            << error;
        // FTP sends the raw file, so progress ends exactly at its size, unlike the mail's encoded
        // total.
        EXPECT_EQ(last, zip.size());
        EXPECT_FALSE(early);
        EXPECT_FALSE(fs::exists(c.stored.string() + ".part"));
        auto names = session.listNames("Teil_000.zip", &error);
        ASSERT_TRUE(names) << error;
        // The server was asked for this one name, so nothing else in the folder may appear.
        EXPECT_EQ(names->size(), 1u);
        session.quit();
        EXPECT_EQ(Scratch::read(c.stored), zip);
    }
}

TEST(Ftp, FailuresCarryTheirReason) {
    Scratch scratch;
    FtpServer withUser(scratch.path("user"), {"tester", "right", 0});
    ASSERT_TRUE(withUser.ready());
    struct Case {
        const char* name;
        // The line break is refused before a handle is made; the other cases fail while
        // connecting, logging in or changing the folder.
        FtpAccount account;
    } cases[] = {
        {"wrong password", {"127.0.0.1", withUser.port(), "tester", "wrong", ""}},
        {"missing folder", {"127.0.0.1", withUser.port(), "tester", "right", "/nowhere/"}},
        {"line break in the folder",
         {"127.0.0.1", withUser.port(), "tester", "right", "/a\r\nDELE x/"}},
        {"nobody listens", {"127.0.0.1", 1, "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FtpSession session(c.account);
        std::string error;
        EXPECT_FALSE(session.connect(&error));
        EXPECT_FALSE(error.empty());
        // The word is the password of the first case.
        EXPECT_EQ(error.find("wrong"), std::string::npos) << error;
    }
    FtpSession session({"127.0.0.1", withUser.port(), "tester", "right", ""});
    std::string error;
    ASSERT_TRUE(session.connect(&error)) << error;
    // The login works here, so these two calls fail by the check of the name alone: a line break
    // would add a command, and a "/" would leave the folder.
    EXPECT_FALSE(session.listNames("a\r\nDELE b", &error));
    EXPECT_FALSE(session.upload(scratch.write("x.zip", "x"), "../x.zip", {}, &error));
}

TEST(Ftp, AbortStopsARunningUpload) {
    Scratch scratch;
    FtpServer server(scratch.path("anon"));
    ASSERT_TRUE(server.ready());
    // 8 MiB, large enough that the abort arrives while data are still under way.
    const fs::path file = scratch.write("big.zip", content(8 << 20));
    FtpSession session({"127.0.0.1", server.port(), "", "", ""});
    std::string error;
    uint64_t seen = 0;
    // There is no connect() before this; upload() logs in by itself.
    EXPECT_FALSE(session.upload(
        file, "big.zip",
        [&](uint64_t done, uint64_t) {
            seen = done;
            // Requests the abort from inside the running transfer. upload() clears the flag
            // afterwards, since otherwise its own clean-up commands would be stopped too.
            session.requestAbort();
        },
        &error));
    // The clean-up that follows the abort must not replace this reason.
    EXPECT_EQ(error, kAbortedText);
    EXPECT_GT(seen, 0u);
    // Fewer bytes than the file holds prove that the transfer was cut short rather than failed
    // after its end.
    EXPECT_LT(seen, uint64_t(8 << 20));
    // The part that arrived is gone again.
    EXPECT_TRUE(fs::is_empty(server.root()));
}
