#include "myfunctions/text_lines.h"

#include <QString>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/codepage.h"
#include "platform/regular_file.h"

namespace MyFunctions {

namespace fs = std::filesystem;

std::vector<std::string> LinesFromBytes(std::string_view bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(platform::cp1252ToUtf8(line));
            line.clear();
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(platform::cp1252ToUtf8(line));
    return lines;
}

bool ReadTextLines(const fs::path& file, std::vector<std::string>& lines, std::string* error) {
    lines.clear();
    std::string bytes, reason;
    if (!platform::readRegularFile(file, kMaxTextFileBytes, bytes, &reason)) {
        if (error) *error = "Cannot read " + file.string() + ": " + reason;
        return false;
    }
    lines = LinesFromBytes(bytes);
    return true;
}

bool WriteTextLines(const fs::path& file, const std::vector<std::string>& lines,
                    std::string* error) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += platform::utf8ToCp1252(line);
        bytes += "\r\n";
    }
    return WriteWholeFile(file, bytes, error);
}

bool WriteWholeFile(const fs::path& file, std::string_view bytes, std::string* error) {
    fs::path temporary = file;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            if (error) *error = "Cannot write " + file.string() + ": " + std::strerror(errno);
            return false;
        }
        out.write(bytes.data(), std::streamsize(bytes.size()));
        out.flush();
        if (!out) {
            if (error) *error = "Cannot write " + file.string();
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temporary, file, ec);
    if (ec) {
        if (error) *error = "Cannot write " + file.string() + ": " + ec.message();
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    return QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()))
               .compare(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())),
                        Qt::CaseInsensitive) == 0;
}

}  // namespace MyFunctions
