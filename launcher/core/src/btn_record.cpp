/*
 * Converts the paths of button records between stored and usable form, and sorts them into URLs,
 * "c:" commands and file system paths. A stored path has to pass through ExpandRelPath before it
 * is tested or started. IsValidTarget and ToolProgramOf then settle the URL and command cases
 * first, so that neither is looked up as a file. The functions share no state, and a status query
 * that fails counts as "not there" instead of throwing.
 */
#include "launcher/btn_record.h"

#include <system_error>

#include "platform/codepage.h"
#include "platform/shell.h"

namespace launcher {

namespace fs = std::filesystem;

// The limit counts code points, not bytes, so a cut cannot split a multi-byte character.
std::string CutField(std::string_view text) {
    std::u32string points = platform::utf8ToCodePoints(text);
    if (points.size() <= MaxFieldLength) return std::string(text);
    points.resize(MaxFieldLength);
    return platform::codePointsToUtf8(points);
}

// The closing slash keeps CollapseRelPath from matching a folder that merely starts alike:
// "/opt/suite/" does not occur in "/opt/suite2/a".
std::string ProgramFolderText(const fs::path& programFolder) {
    std::string text = programFolder.string();
    if (text.empty() || text.back() != '/') text += '/';
    return text;
}

std::string ExpandRelPath(std::string_view path, const fs::path& programFolder) {
    std::string result(path);
    size_t at = result.find(RelPathPlaceholder);
    if (at != std::string::npos)
        result.replace(at, RelPathPlaceholder.size(), ProgramFolderText(programFolder));
    return result;
}

std::string CollapseRelPath(std::string_view path, const fs::path& programFolder) {
    std::string result(path);
    const std::string folder = ProgramFolderText(programFolder);
    size_t at = result.find(folder);
    if (at != std::string::npos) result.replace(at, folder.size(), RelPathPlaceholder);
    return result;
}

std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// "c:Open" and a bare "c:" are commands, "c:/tools" is not. For the bare form CatiaCommandName
// gives an empty name.
bool IsCatiaCommand(std::string_view target) {
    if (target.size() < 2 || AsciiLower(target.substr(0, 2)) != "c:") return false;
    // A path separator as third character makes it a path on a drive (native or stored form).
    return target.size() == 2 || (target[2] != '\\' && target[2] != '/');
}

std::string CatiaCommandName(std::string_view target) {
    return target.size() > 2 ? std::string(target.substr(2)) : std::string();
}

namespace {

bool existsAsFile(const fs::path& p) {
    std::error_code ec;
    return !p.empty() && fs::is_regular_file(p, ec);
}

bool existsAsFolder(const fs::path& p) {
    std::error_code ec;
    return !p.empty() && fs::is_directory(p, ec);
}

}  // namespace

bool IsValidTarget(std::string_view target) {
    if (IsUrl(target) || IsCatiaCommand(target)) return true;
    const fs::path p{std::string(target)};
    return existsAsFile(p) || existsAsFolder(p);
}

std::string BaseName(std::string_view path) {
    return fs::path(std::string(path)).stem().string();
}

std::string Extension(std::string_view path) {
    return fs::path(std::string(path)).extension().string();
}

std::string FolderOf(std::string_view path) {
    std::string folder = fs::path(std::string(path)).parent_path().string();
    // Stops at one character, so that the root "/" is not stripped to nothing.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// Looks beside the target for a program with the target's name less its extension:
// "/t/Foo.CATScript" asks for "/t/Foo". An empty path means there is none.
fs::path ToolProgramOf(std::string_view target) {
    if (target.empty() || IsUrl(target) || IsCatiaCommand(target)) return {};
    const fs::path path{std::string(target)};
    const std::string stem = path.stem().string();
    if (stem.empty()) return {};
    // A bare name would be looked for in the program's folder and the search path: keep it here.
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return {};
    return platform::shell::resolveProgram(folder / stem).value_or(fs::path());
}

}  // namespace launcher
