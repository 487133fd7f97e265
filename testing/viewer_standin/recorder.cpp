// A stand-in for the viewers and openers that other programs start: it records its program name
// and arguments as one JSON line and ends. The line is appended to the file named by
// $TESSA_VIEWER_LOG, or to "viewer-starts.jsonl" beside the program when that is not set.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const char* configured = std::getenv("TESSA_VIEWER_LOG");
    const std::filesystem::path log = configured && *configured
                                          ? std::filesystem::path(configured)
                                          : self.parent_path() / "viewer-starts.jsonl";
    std::string line = "{\"program\":" + jsonString(self.filename().string()) + ",\"arguments\":[";
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ",";
        line += jsonString(argv[i]);
    }
    line += "]}\n";
    // One write with O_APPEND: lines of programs started at once never interleave.
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0) {
        std::perror(log.c_str());
        return 1;
    }
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(fd);
    return written ? 0 : 1;
}
