#include "solidview/converter.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <vector>

#include "myfunctions/settings.h"
#include "platform/message_text.h"
#include "solidview/ascii_stl.h"
#include "solidview/vzk3d.h"

namespace solidview {
namespace {

constexpr std::string_view kStatusKey = "Quillmast";
constexpr std::string_view kStatusValue = "handshake";

bool isFolder(std::string_view path) {
    struct stat info {};
    return !path.empty() && ::stat(std::string(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    path += '/';
    path += name;
    return path;
}

// Copies of the temporary file into another file system are written under a name of their own
// beside the output, ".<output name>.<temporary file name>.XXXXXX", and take the output's name
// only when whole. The run that writes one holds a lock on it; one that nobody holds is what a
// killed run left.
std::string partialMarker(std::string_view tempFileName) {
    return "." + std::string(tempFileName) + ".";
}

bool isPartialName(std::string_view name, std::string_view tempFileName) {
    const std::string marker = partialMarker(tempFileName);
    return name.size() > 1 + marker.size() + 6 && name[0] == '.' &&
           name.compare(name.size() - 6 - marker.size(), marker.size(), marker) == 0;
}

// True when the descriptor's file is still the one the name gives (no clean-up removed it).
bool stillNamed(int fd, const std::string& path) {
    struct stat own {};
    struct stat named {};
    return ::fstat(fd, &own) == 0 && own.st_nlink > 0 && ::lstat(path.c_str(), &named) == 0 &&
           own.st_dev == named.st_dev && own.st_ino == named.st_ino;
}

// Removes the partial copies in the folder that no running conversion holds.
void removeLeftovers(const std::string& folder, std::string_view tempFileName) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        if (!isPartialName(entry->d_name, tempFileName)) continue;
        const std::string path = joinPath(folder, entry->d_name);
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillNamed(fd, path))
            ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(dir);
}

// A new partial copy's name, created and locked; nullopt when it cannot be made.
struct PartialFile {
    int fd = -1;
    std::string path;
};
std::optional<PartialFile> createPartial(const std::string& folder, const std::string& outputName,
                                         std::string_view tempFileName) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        std::string path =
            joinPath(folder, "." + outputName + partialMarker(tempFileName) + "XXXXXX");
        const int fd = ::mkostemp(path.data(), O_CLOEXEC);
        if (fd < 0) return std::nullopt;
        // A clean-up of another run may take the name between its making and the lock.
        if (::flock(fd, LOCK_EX) == 0 && stillNamed(fd, path)) return PartialFile{fd, path};
        ::close(fd);
    }
    return std::nullopt;
}

bool copyContent(const std::string& from, int out) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    std::vector<char> buffer(1 << 20);
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < n;) {
            ssize_t w = ::write(out, buffer.data() + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            ok = w > 0;
            done += w;
        }
        if (!ok) break;
    }
    ::close(in);
    return ok;
}

// Gives a whole file the name `to` unless `to` exists.
bool nameWithoutOverwrite(const std::string& from, const std::string& to) {
    if (::link(from.c_str(), to.c_str()) == 0) return true;
    if (errno == EEXIST) return false;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system that offers neither: the name is looked at just before.
    struct stat info {};
    if (::lstat(to.c_str(), &info) == 0 || errno != ENOENT) return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// Places the temporary file's content at `to` unless `to` exists. A hard link does it at once
// and atomically; across file systems the content is copied under a partial name beside `to`,
// which becomes `to` only once the copy is whole, so that a run killed meanwhile leaves no half
// file under the output's name.
bool copyWithoutOverwrite(const std::string& from, const std::string& to,
                          const std::string& outputFolder, const std::string& outputName,
                          std::string_view tempFileName) {
    if (::link(from.c_str(), to.c_str()) == 0) return true;
    if (errno == EEXIST) return false;
    struct stat existing {};
    if (::lstat(to.c_str(), &existing) == 0) return false;
    const std::optional<PartialFile> partial =
        createPartial(outputFolder, outputName, tempFileName);
    if (!partial) return false;
    // The copy gets the rights the temporary file was made with.
    struct stat source {};
    bool ok = ::stat(from.c_str(), &source) == 0 && copyContent(from, partial->fd) &&
              ::fchmod(partial->fd, source.st_mode & 0777) == 0 && ::fsync(partial->fd) == 0;
    ok = ok && nameWithoutOverwrite(partial->path, to);
    ::unlink(partial->path.c_str());  // gone already when it was renamed
    ::close(partial->fd);
    return ok;
}

}  // namespace

std::string outputFileName(std::string_view input, std::string_view extension) {
    size_t slash = input.rfind('/');
    std::string_view name = slash == std::string_view::npos ? input : input.substr(slash + 1);
    size_t dot = name.rfind('.');
    std::string result(dot == std::string_view::npos ? name : name.substr(0, dot));
    result += extension;
    return result;
}

ConversionOutcome convertStl(const ConverterKind& kind, std::string_view input,
                             std::string_view tempFolder, std::string_view outputFolder,
                             std::vector<std::string> argumentErrors) {
    ConversionOutcome outcome;
    outcome.argumentError = !argumentErrors.empty();
    outcome.conversionErrors = std::move(argumentErrors);
    std::string codes;
    auto step = [&](char letter, bool ok) {
        codes += letter;
        codes += ok ? "0." : "1.";
        return ok;
    };
    const std::string inputPath(input);

    std::optional<StlText> text;
    try {
        if (!input.empty()) text = StlText::load(inputPath);
    } catch (const std::bad_alloc&) {
        outcome.conversionErrors.push_back(inputPath + ": there is not enough memory to read it");
    }
    bool stepsAbc = step('A', text.has_value());
    stepsAbc = step('B', isFolder(tempFolder)) && stepsAbc;
    const bool outputFolderExists = isFolder(outputFolder);
    stepsAbc = step('C', outputFolderExists) && stepsAbc;
    // What a run killed while it copied left in the output folder.
    if (outputFolderExists) removeLeftovers(std::string(outputFolder), kind.tempFileName);

    bool written = false;
    if (stepsAbc) {
        AsciiStlResult parsed = parseAsciiStl(text->text());
        text->release();
        // The numbers matter only once there is a facet to write.
        if (step('D', parsed.mesh.vertexLines / 3 > 0)) {
            if (parsed.error)
                outcome.conversionErrors.push_back(
                    inputPath +
                    (parsed.error->line ? ", line " + std::to_string(parsed.error->line) : "") +
                    ": " + parsed.error->message);
            const FacetBuffer& facets = parsed.mesh.facets;
            outcome.facetCount = facets.size();
            std::string tempFile = joinPath(tempFolder, kind.tempFileName);
            std::string outputFile =
                joinPath(outputFolder, outputFileName(input, kind.outputExtension));
            std::optional<std::string> head;
            if (outcome.conversionErrors.empty()) head = kind.head(facets.size());
            bool tempWritten =
                step('E', head && writeFileWhole(tempFile, {asBytes(*head), facets.bytes()}));
            // A temporary file that was not written completely is never handed on.
            written = step('F', tempWritten && copyWithoutOverwrite(
                                                   tempFile, outputFile, std::string(outputFolder),
                                                   outputFileName(input, kind.outputExtension),
                                                   kind.tempFileName));
            ::unlink(tempFile.c_str());
        }
    }
    bool deleted = true;
    if (written && isFile(inputPath)) deleted = step('G', ::unlink(inputPath.c_str()) == 0);

    outcome.status = std::string(kind.statusPrefix) + codes;
    outcome.complete = written && deleted;
    return outcome;
}

void clearConversionStatus() {
    // Ignored on failure on purpose: see the header.
    MyFunctions::WriteRegString(kStatusKey, kStatusValue, "");
}

void reportConversionStatus(std::string_view status) {
    MyFunctions::WriteRegString(kStatusKey, kStatusValue, status);
}

int finishConversion(std::string_view program, const ConversionOutcome& outcome) {
    for (const std::string& error : outcome.conversionErrors) {
        std::string line = std::string(program) + ": conversion error: " + error + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
    reportConversionStatus(outcome.status);
    if (outcome.argumentError) return kExitArgumentError;
    return outcome.complete ? kExitComplete : kExitStepFailed;
}

namespace {

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Drops a leading "+" that is followed by a digit or "."; from_chars takes only "-".
std::string_view dropPlus(std::string_view text) {
    if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    return text;
}

}  // namespace

std::optional<int32_t> parseIntegerArgument(std::string_view text, std::string* problem) {
    std::string_view number = dropPlus(trimBlanks(text));
    int32_t value = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec == std::errc() && end == number.data() + number.size() && !number.empty()) return value;
    if (problem)
        *problem = platform::quotedForMessage(text) + (ec == std::errc::result_out_of_range
                                                           ? " is outside the integer range"
                                                           : " is not a valid integer value");
    return std::nullopt;
}

std::optional<float> parseDecimalArgument(std::string_view text, std::string* problem) {
    std::string dotted(trimBlanks(text));
    for (char& c : dotted)
        if (c == ',') c = '.';
    float value = 0;
    FieldProblem why = parseDecimalField(dotted, value);
    if (why == FieldProblem::None) return value;
    if (problem) *problem = fieldProblemMessage(text, why);
    return std::nullopt;
}

}  // namespace solidview
