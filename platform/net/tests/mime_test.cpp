/*
 * Checks composed mails without a server, by building a message and reading its text back. Covered
 * are the size promised in advance, the refusal of values that would break headers, the line rules
 * of the body and an attachment that changes between build() and read().
 */
#include <gtest/gtest.h>

#include "platform/mail.h"
#include "testing/scratch.h"

using namespace platform::net;
using testing_support::Scratch;

TEST(MimeMessage, SizeIsKnownBeforeTheFirstByte) {
    // Attachment sizes around the base64 line length (57 bytes a line) and its block.
    Scratch scratch;
    // 57 * 1024 + 5 bytes spill just over one read block, and 300000 bytes take six. Size 0 covers
    // a file part with no base64 lines.
    for (size_t size : {0, 1, 2, 3, 56, 57, 58, 114, 57 * 1024 + 5, 300000}) {
        std::string content(size, '\0');
        for (size_t i = 0; i < size; ++i)
            content[i] = static_cast<char>(i * 7 + 3);
        MailMessage message{"a@example.org",
                            "a@example.org",
                            {"b@example.org"},
                            "Size",
                            "text",
                            {{scratch.write("f.bin", content), "", "application/zip"}}};
        MimeMessage mime;
        std::string error;
        ASSERT_TRUE(mime.build(message, &error)) << error;
        const uint64_t announced = mime.size();
        const std::string text = mime.text();
        // A mismatch would mean that the size formula and the encoder disagree, or that reading
        // stopped early.
        EXPECT_EQ(text.size(), announced) << size;
        EXPECT_NE(text.find("Content-Type: application/zip"), std::string::npos);
    }
}

TEST(MimeMessage, HeadersCannotBeInjected) {
    MailMessage message{"a@example.org", "", {"b@example.org"}, "Hello\r\nBcc: victim@example.org",
                        "body",          {}};
    MimeMessage mime;
    std::string error;
    ASSERT_TRUE(mime.build(message, &error)) << error;
    const std::string text = mime.text();
    EXPECT_EQ(text.find("\r\nBcc:"), std::string::npos);
    // CR and LF each became a blank, hence the two before "Bcc:"; the words remain as part of the
    // subject.
    EXPECT_NE(text.find("Subject: Hello  Bcc: victim@example.org\r\n"), std::string::npos);

    for (const char* bad : {"a@example.org\r\nRCPT TO:<x@y.z>", "<a@example.org>", "no-at-sign",
                            "two@@example.org", "a b@example.org", ""}) {
        // Each bad address is tried as recipient with a good sender, then the other way round,
        // because build() checks the two in different places.
        MailMessage to{"a@example.org", "", {bad}, "s", "b", {}};
        EXPECT_FALSE(mime.build(to, &error)) << bad;
        MailMessage from{bad, "", {"b@example.org"}, "s", "b", {}};
        EXPECT_FALSE(mime.build(from, &error)) << bad;
    }
}

TEST(MimeMessage, BodyLinesStayShortAndEndInCrLf) {
    const std::string longLine(200, 'x');
    // 200 letters need soft line breaks; the second line has a non-ASCII letter and a blank at its
    // end.
    MailMessage message{
        "a@example.org", "", {"b@example.org"}, "s", longLine + "\nZeile mit Ümlaut \n", {}};
    MimeMessage mime;
    ASSERT_TRUE(mime.build(message, nullptr));
    const std::string text = mime.text();
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        EXPECT_LE(end - start, 76u) << text.substr(start, end - start);
        // Lines are cut at CR LF, so an LF found inside one would be a bare line break.
        EXPECT_EQ(text.substr(start, end - start).find('\n'), std::string::npos);
        start = end + 2;
    }
    // The letter's two UTF-8 bytes are encoded one by one, and the final blank as "=20".
    EXPECT_NE(text.find("Zeile mit =C3=9Cmlaut=20\r\n"), std::string::npos);
}

TEST(MimeMessage, AttachmentThatShrinksFails) {
    Scratch scratch;
    auto file = scratch.write("f.bin", std::string(100000, 'a'));
    MailMessage message{"a@example.org", "", {"b@example.org"}, "s", "b", {{file, "", ""}}};
    MimeMessage mime;
    ASSERT_TRUE(mime.build(message, nullptr));
    // build() has already noted 100000 bytes. nextBuffer() now gets 5 of the 58368 it asks for,
    // then meets the end of the file and fails.
    scratch.write("f.bin", "short");
    char buffer[4096];
    long n = 0;
    // The headers still arrive with positive counts; the failure shows only once the file's turn
    // comes.
    do {
        n = mime.read(buffer, sizeof buffer);
    } while (n > 0);
    EXPECT_EQ(n, -1);
}
