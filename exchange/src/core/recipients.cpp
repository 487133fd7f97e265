#include "core/recipients.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "myfunctions/fields.h"
#include "myfunctions/scramble.h"
#include "myfunctions/settings.h"
#include "platform/codepage.h"
#include "platform/regular_file.h"
#include "platform/shell.h"

namespace exchange {
namespace fs = std::filesystem;

namespace {

std::string utf16ToUtf8(const std::string& bytes, size_t start, bool bigEndian) {
    std::u32string points;
    for (size_t i = start; i + 1 < bytes.size(); i += 2) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
        char32_t unit = bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
            const auto c0 = static_cast<unsigned char>(bytes[i + 2]);
            const auto c1 = static_cast<unsigned char>(bytes[i + 3]);
            const char32_t low = bigEndian ? (c0 << 8 | c1) : (c1 << 8 | c0);
            if (low >= 0xDC00 && low < 0xE000) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        points += unit;
    }
    return platform::codePointsToUtf8(points);
}

std::string randomSuffix() {
    unsigned value = 0;
    if (getrandom(&value, sizeof value, 0) != sizeof value) value = unsigned(::getpid());
    return std::to_string(value);
}

}  // namespace

fs::path userFolder() {
    const std::string stored = MyFunctions::ReadRegString("Tessa", "CurrentUserPath", "");
    if (!stored.empty()) return stored;
    return platform::shell::specialFolderPath(platform::shell::AppData) / "Tessa";
}

std::vector<std::string> decodeLines(const std::string& bytes) {
    std::string text;
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0)
        text = bytes.substr(3);
    else if (bytes.rfind("\xFF\xFE", 0) == 0)
        text = utf16ToUtf8(bytes, 2, false);
    else if (bytes.rfind("\xFE\xFF", 0) == 0)
        text = utf16ToUtf8(bytes, 2, true);
    else
        text = platform::cp1252ToUtf8(bytes);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() &&
            text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

std::string encodeLines(const std::vector<std::string>& lines) {
    std::string bytes = "\xEF\xBB\xBF";
    for (const std::string& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

RecipientFile loadRecipients(const fs::path& file) {
    RecipientFile list;
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        list.state = ec ? RecipientFile::State::Unreadable : RecipientFile::State::Absent;
        list.error = ec ? ec.message() : "";
        return list;
    }
    std::string bytes, reason;
    if (!platform::readRegularFile(file, kMaxRecipientListBytes, bytes, &reason)) {
        list.state = RecipientFile::State::Unreadable;
        list.error = "Cannot read \"" + file.string() + "\": " + reason;
        return list;
    }
    list.records = decodeLines(bytes);
    list.state = RecipientFile::State::Read;
    return list;
}

bool saveRecipients(const fs::path& file, const RecipientFile& list,
                    const std::vector<std::string>& records, std::string* error) {
    auto fail = [&](const std::string& message) {
        if (error) *error = message;
        return false;
    };
    if (list.state == RecipientFile::State::Unreadable)
        return fail("\"" + file.string() + "\" was not read, so it is not replaced");
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) return fail("Cannot create \"" + file.parent_path().string() + "\": " + ec.message());
    const fs::path temporary = file.string() + ".tmp" + randomSuffix();
    const std::string bytes = encodeLines(records);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return fail("Cannot write \"" + file.string() + "\": " + std::strerror(errno));
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    const bool complete = written == bytes.size() && ::fsync(fd) == 0;
    const int savedErrno = errno;
    if (::close(fd) != 0 || !complete || ::rename(temporary.c_str(), file.c_str()) != 0) {
        const std::string reason = std::strerror(complete ? errno : savedErrno);
        ::unlink(temporary.c_str());
        return fail("Cannot write \"" + file.string() + "\": " + reason);
    }
    return true;
}

FtpTarget splitFtpAddress(const std::string& address) {
    const size_t slash = address.find('/');
    if (slash == std::string::npos) return {address, ""};
    std::string folder = address.substr(slash);
    if (folder.back() != '/') folder += '/';
    return {address.substr(0, slash), folder};
}

std::string scrambledPassword(const std::string& plain) {
    std::string scrambled;
    do {
        scrambled = MyFunctions::ScrambleText(plain, 20);
    } while (scrambled.find(';') != std::string::npos);
    return scrambled;
}

bool isFtpRecord(const std::string& record) {
    return MyFunctions::GetField(record, kFtpFlag) == kFtpTrue;
}

}  // namespace exchange
