/*
 * Moves whole files between disk and a string, and turns failures into a false result plus an
 * optional message. Reading refuses folders before it opens anything. Writing fills a sibling file
 * first and renames it over the target only once the data has been flushed without error.
 */
#include "file_bytes.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace platform::image::detail {

// Returns false in every case, so callers can write "return fail(...)"; a null error just drops
// the message.
bool fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

bool readFileBytes(const std::filesystem::path& file, std::string& bytes, std::string* error) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec))
        return fail(error, "\"" + file.string() + "\" is a folder, not a picture");
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return fail(error,
                    "cannot open \"" + file.string() + "\": " + std::string(std::strerror(errno)));
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return fail(error, "cannot read \"" + file.string() + "\"");
    return true;
}

bool writeFileBytes(const std::filesystem::path& file, const std::string& bytes,
                    std::string* error) {
    std::filesystem::path temporary = file;
    // The process id keeps two processes that write the same target from sharing one temporary
    // file.
    temporary += ".part" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return fail(error, "cannot write \"" + file.string() +
                                   "\": " + std::string(std::strerror(errno)));
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushing here brings out errors still hidden in the stream's buffer while the target is
        // untouched.
        out.flush();
        if (!out) {
            out.close();
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return fail(error, "cannot write \"" + file.string() + "\"");
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return fail(error, "cannot write \"" + file.string() + "\": " + ec.message());
    }
    return true;
}

}  // namespace platform::image::detail
