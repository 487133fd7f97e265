#include "solidview/converter.h"

#include <fcntl.h>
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

// Copies into a file that must not exist yet; a partial copy is removed again.
bool copyToNewFile(const std::string& from, const std::string& to) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) {
        ::close(in);
        return false;
    }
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
    if (::close(out) != 0) ok = false;
    if (!ok) ::unlink(to.c_str());
    return ok;
}

// Places the temporary file's content at `to` unless `to` exists. A hard link does it at once
// and atomically; across file systems the content is copied.
bool copyWithoutOverwrite(const std::string& from, const std::string& to) {
    if (::link(from.c_str(), to.c_str()) == 0) return true;
    if (errno == EEXIST) return false;
    return copyToNewFile(from, to);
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
    if (!input.empty()) text = StlText::load(inputPath);
    bool stepsAbc = step('A', text.has_value());
    stepsAbc = step('B', isFolder(tempFolder)) && stepsAbc;
    stepsAbc = step('C', isFolder(outputFolder)) && stepsAbc;

    bool written = false;
    if (stepsAbc) {
        AsciiStlResult parsed = parseAsciiStl(text->text());
        text->release();
        // The numbers matter only once there is a facet to write.
        if (step('D', parsed.mesh.vertexLines / 3 > 0)) {
            if (parsed.error)
                outcome.conversionErrors.push_back(inputPath + ", line " +
                                                   std::to_string(parsed.error->line) + ": " +
                                                   parsed.error->message);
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
            written = step('F', tempWritten && copyWithoutOverwrite(tempFile, outputFile));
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
