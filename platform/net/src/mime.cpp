/*
 * Composes a mail as a list of segments, either ready text or a file still to be encoded, and
 * hands it out in pieces. build() checks the addresses, writes the headers and computes the exact
 * total size from the file sizes alone. read() then drains a buffer that nextBuffer() refills
 * segment by segment, encoding attachments block by block. Size and output agree only as long as
 * base64LinesSize() and appendBase64Lines() follow the same layout.
 */
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "curl_handle.h"
#include "platform/mail.h"

namespace platform::net {
namespace {

constexpr size_t kBase64LineBytes = 57;  // 76 characters a line
// A block is 57 * 1024 = 58368 file bytes, or 79872 encoded ones. Being a whole number of lines,
// it lets blocks be encoded separately with the same result as the file in one go.
constexpr size_t kBase64BlockLines = 1024;
constexpr const char* kBase64Digits =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Turns three bytes into four digits and pads the last group with "=": the two bytes "Ma" form
// 0x4D6100, whose digits 19, 22 and 4 give "TWE=".
void appendBase64(std::string& out, const unsigned char* data, size_t size) {
    for (size_t i = 0; i < size; i += 3) {
        const uint32_t a = data[i];
        const uint32_t b = i + 1 < size ? data[i + 1] : 0;
        const uint32_t c = i + 2 < size ? data[i + 2] : 0;
        const uint32_t triple = (a << 16) | (b << 8) | c;
        out += kBase64Digits[(triple >> 18) & 63];
        out += kBase64Digits[(triple >> 12) & 63];
        out += i + 1 < size ? kBase64Digits[(triple >> 6) & 63] : '=';
        out += i + 2 < size ? kBase64Digits[triple & 63] : '=';
    }
}

// Base64 lines of 76 characters, each ended by CR LF.
void appendBase64Lines(std::string& out, const unsigned char* data, size_t size) {
    for (size_t at = 0; at < size; at += kBase64LineBytes) {
        // 57 is a multiple of 3, so padding can appear only in the last line.
        appendBase64(out, data + at, std::min(kBase64LineBytes, size - at));
        out += "\r\n";
    }
}

// Predicts the output length of appendBase64Lines(). A full line takes 76 + 2 characters, a rest
// is rounded up to groups of four: 58 bytes give 78 + 4 + 2 = 84, and 0 bytes give 0.
uint64_t base64LinesSize(uint64_t bytes) {
    const uint64_t full = bytes / kBase64LineBytes, rest = bytes % kBase64LineBytes;
    return full * 78 + (rest ? 4 * ((rest + 2) / 3) + 2 : 0);
}

bool isAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// A header value on one line: line breaks and other control characters become blanks, so that
// no value can add a header of its own.
std::string headerValue(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return out;
}

// RFC 2047 encoded words (UTF-8, base64), never splitting a character, folded onto lines.
std::string encodedWords(std::string_view text) {
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        // 45 bytes become 60 digits, and with the 12 characters around them the word has 72, below
        // the 75 that RFC 2047 allows.
        size_t end = std::min(text.size(), at + 45);
        // Steps back while the next word would begin with a UTF-8 continuation byte (binary
        // 10xxxxxx). If a two-byte character occupies bytes 44 and 45, the first word ends before
        // byte 44.
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        // Decoders drop the white space between neighbouring encoded words, so the fold adds no
        // blank to the value.
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?";
        appendBase64(out, reinterpret_cast<const unsigned char*>(text.data() + at), end - at);
        out += "?=";
        at = end;
    }
    return out;
}

// Quoted-printable lines (RFC 2045): at most 76 characters, soft breaks "=", blanks at a line's
// end encoded.
std::string quotedPrintable(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    size_t start = 0;
    // "<=" lets a text that ends in a line break yield one more, empty line, and gives an empty
    // text a single CR LF.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Input with CR LF and with LF gives the same output.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        size_t column = 0;
        for (size_t i = 0; i < line.size(); ++i) {
            const auto c = static_cast<unsigned char>(line[i]);
            const bool last = i + 1 == line.size();
            std::string piece;
            // Blanks and tabs stay readable inside a line but are encoded at its end, where mail
            // servers may strip them.
            if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last)) {
                piece = static_cast<char>(c);
            } else {
                piece = {'=', hex[c >> 4], hex[c & 15]};
            }
            // Stopping at 75 leaves the 76th column for the soft break's "=". Whole pieces are
            // moved, so "=C3" is never torn apart: 200 letters become lines of 75, 75 and 50.
            if (column + piece.size() > 75) {
                out += "=\r\n";
                column = 0;
            }
            out += piece;
            column += piece.size();
        }
        out += "\r\n";
        if (end == text.size()) break;
        start = end + 1;
    }
    return out;
}

std::string randomToken() {
    unsigned char bytes[12];
    if (getrandom(bytes, sizeof bytes, 0) != sizeof bytes) {
        const auto now = static_cast<uint64_t>(std::time(nullptr)) ^ uint64_t(::getpid()) << 32;
        std::memcpy(bytes, &now, sizeof now);
    }
    std::string token;
    for (unsigned char b : bytes) {
        token += "0123456789abcdef"[b >> 4];
        token += "0123456789abcdef"[b & 15];
    }
    return token;
}

std::string rfc5322Date() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    // Day and month names must be English whatever the locale.
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Minutes east of UTC. The sign is printed separately and the parts come from the absolute
    // value: -210 gives "-0330".
    const long offset = local.tm_gmtoff / 60;
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                  days[local.tm_wday], local.tm_mday, months[local.tm_mon], local.tm_year + 1900,
                  local.tm_hour, local.tm_min, local.tm_sec, offset < 0 ? '-' : '+',
                  std::labs(offset) / 60, std::labs(offset) % 60);
    return text;
}

// Plain names go into quotes. Names with other characters, a quote or a backslash would need
// escaping there, so they are percent-encoded: a"b.zip becomes filename*=UTF-8''a%22b.zip.
std::string fileNameParameter(const std::string& name) {
    if (isAscii(name) && name.find('"') == std::string::npos &&
        name.find('\\') == std::string::npos)
        return "filename=\"" + headerValue(name) + "\"";
    return "filename*=UTF-8''" + percentEncoded(name);  // RFC 2231
}

}  // namespace

// Accepts one "@" with text on both sides. Blanks, control characters and delimiters are refused
// because the address is put unescaped into header lines and between the angle brackets of the
// SMTP commands.
bool isPlainAddress(const std::string& address) {
    const size_t at = address.find('@');
    if (at == std::string::npos || at == 0 || at + 1 == address.size() ||
        address.find('@', at + 1) != std::string::npos)
        return false;
    for (char ch : address) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7F || std::strchr("<>()[],;:\"\\", c)) return false;
    }
    return true;
}

MimeMessage::~MimeMessage() {
    if (fd_ >= 0) ::close(fd_);
}

// Starts from scratch, so one object can compose several messages in turn. After false it may hold
// only some of the segments and must not be read.
bool MimeMessage::build(const MailMessage& message, std::string* error) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    segments_.clear();
    size_ = 0;
    segment_ = 0;
    buffer_.clear();
    bufferAt_ = 0;
    // The sender must be there, while an empty reply address is allowed and merely leaves out its
    // header.
    for (const std::string* address : {&message.from, &message.replyTo})
        if ((address == &message.from || !address->empty()) && !isPlainAddress(*address))
            return fail(error, "\"" + headerValue(*address) + "\" is not a valid e-mail address");
    if (message.to.empty()) return fail(error, "The message has no recipient");
    std::string to;
    for (const std::string& address : message.to) {
        if (!isPlainAddress(address))
            return fail(error, "\"" + headerValue(address) + "\" is not a valid e-mail address");
        to += (to.empty() ? "" : ", ") + address;
    }
    // The start "=_" cannot occur in the encoded parts: quoted-printable follows "=" with hex
    // digits or a line break, and base64 has no "_".
    const std::string boundary = "=_tessa_" + randomToken();
    const std::string domain = message.from.substr(message.from.find('@') + 1);
    std::string head;
    head += "Date: " + rfc5322Date() + "\r\n";
    head += "From: " + message.from + "\r\n";
    if (!message.replyTo.empty()) head += "Reply-To: " + message.replyTo + "\r\n";
    head += "To: " + to + "\r\n";
    // Control characters go first, so the ASCII test and the encoding see a value that is already
    // on one line.
    const std::string subject = headerValue(message.subject);
    head += "Subject: " + (isAscii(subject) ? subject : encodedWords(subject)) + "\r\n";
    head += "Message-ID: <" + randomToken() + "@" + domain + ">\r\n";
    head += "MIME-Version: 1.0\r\n";
    const std::string textPart =
        "Content-Type: text/plain; charset=utf-8\r\n"
        "Content-Transfer-Encoding: quoted-printable\r\n\r\n" +
        quotedPrintable(message.body);
    // Without attachments the text part's headers simply continue the mail's own, and no boundary
    // is used.
    if (message.attachments.empty()) {
        segments_.push_back(literal(head + textPart));
        size_ = segments_.front().text.size();
        return true;
    }
    head += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    head += "This is a multi-part message in MIME format.\r\n\r\n";
    head += "--" + boundary + "\r\n" + textPart;
    segments_.push_back(literal(std::move(head)));
    for (const Attachment& attachment : message.attachments) {
        struct stat info {};
        // The size found here is the one promised to the server. Only regular files qualify, since
        // others have no dependable size.
        if (::stat(attachment.file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            return fail(error, "Cannot read \"" + attachment.file.string() + "\"");
        const std::string name =
            attachment.name.empty() ? attachment.file.filename().string() : attachment.name;
        std::string part = "--" + boundary + "\r\n";
        part += "Content-Type: " + headerValue(attachment.contentType) + "\r\n";
        part += "Content-Transfer-Encoding: base64\r\n";
        part += "Content-Disposition: attachment; " + fileNameParameter(name) + "\r\n\r\n";
        segments_.push_back(literal(std::move(part)));
        Segment file;
        file.file = attachment.file;
        file.fileSize = static_cast<uint64_t>(info.st_size);
        file.encodedSize = base64LinesSize(file.fileSize);
        segments_.push_back(std::move(file));
    }
    segments_.push_back(literal("--" + boundary + "--\r\n"));
    for (const Segment& s : segments_)
        size_ += s.file.empty() ? s.text.size() : s.encodedSize;
    return true;
}

// Loads the next piece into the buffer. False means a file could not be opened or read in full;
// true with an empty buffer means the end.
bool MimeMessage::nextBuffer() {
    buffer_.clear();
    bufferAt_ = 0;
    while (segment_ < segments_.size()) {
        Segment& s = segments_[segment_];
        if (s.file.empty()) {
            // An empty buffer would be taken for the end, so empty texts are passed over.
            if (s.text.empty()) {
                ++segment_;
                continue;
            }
            buffer_ = s.text;
            ++segment_;
            return true;
        }
        // Files are opened when their turn comes, so at most one is open at a time.
        if (fd_ < 0) {
            fd_ = ::open(s.file.c_str(), O_RDONLY | O_CLOEXEC);
            fileAt_ = 0;
            if (fd_ < 0) return false;
        }
        // Reads no further than the size seen by build(), so bytes added to the file since then do
        // not break the promised length.
        if (fileAt_ < s.fileSize) {
            std::string raw(
                std::min<uint64_t>(kBase64LineBytes * kBase64BlockLines, s.fileSize - fileAt_),
                '\0');
            size_t got = 0;
            // read() may deliver less than asked for; the block must be full, or a short base64
            // line would land in the middle of the part.
            while (got < raw.size()) {
                ssize_t n = ::read(fd_, raw.data() + got, raw.size() - got);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) return false;  // the file became shorter
                got += static_cast<size_t>(n);
            }
            fileAt_ += got;
            appendBase64Lines(buffer_, reinterpret_cast<const unsigned char*>(raw.data()), got);
            return true;
        }
        ::close(fd_);
        // Marks that no file is open, so the next file segment opens its own. An empty file comes
        // here right after opening.
        fd_ = -1;
        ++segment_;
    }
    return true;  // the end: an empty buffer
}

// Returns the bytes copied, 0 at the end or -1 on failure. Fewer bytes than asked for do not mean
// the end, as a call never crosses into the next buffer. Callers must stop at -1: another call
// would open the same file again from its start.
long MimeMessage::read(char* buffer, size_t size) {
    if (bufferAt_ >= buffer_.size() && !nextBuffer()) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        return -1;
    }
    const size_t n = std::min(size, buffer_.size() - bufferAt_);
    std::memcpy(buffer, buffer_.data() + bufferAt_, n);
    bufferAt_ += n;
    return static_cast<long>(n);
}

// Collects what has not been read yet and uses it up. A failure ends the loop like the end does,
// so only a comparison with size() shows whether the text is whole.
std::string MimeMessage::text() {
    std::string all;
    char chunk[65536];
    for (long n; (n = read(chunk, sizeof chunk)) > 0;)
        all.append(chunk, static_cast<size_t>(n));
    return all;
}

}  // namespace platform::net
