/*
 * Builds and writes the command macro and holds the pure text tests on program paths and window
 * names, which need no running CATIA.
 */
#include <fstream>

#include "platform/catia.h"
#include "platform/codepage.h"
#include "platform/temp_folder.h"

namespace platform::catia {

std::string commandMacroText(std::string_view command) {
    return "CATIA.StartCommand (\"" + std::string(command) + "\")";
}

std::filesystem::path writeCommandFile(std::string_view command, std::string* error) {
    std::filesystem::path folder = tempFolder(error);
    if (folder.empty()) return {};
    std::filesystem::path file = folder / "tmp.CATScript";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << utf8ToCp1252(commandMacroText(command));
    // Closing flushes the buffer, so the test below also catches a failed last write, besides a
    // failed open.
    out.close();
    if (!out) {
        if (error) *error = "Cannot write " + file.string();
        return {};
    }
    return file;
}

std::optional<std::filesystem::path> installationFolderOf(const std::filesystem::path& program) {
    const std::string path = program.lexically_normal().string();
    std::string lower = path;
    // Only ASCII letters change, so the length stays the same and a position found in the
    // lower-case copy is valid in the original.
    for (char& ch : lower)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    const size_t at = lower.find("code/bin");
    if (at == std::string::npos) return std::nullopt;
    // Only a whole folder name counts: "/opt/xcode/bin" is no CATIA folder.
    if (at != 0 && lower[at - 1] != '/') return std::nullopt;
    // For "/opt/ds/B28/code/bin/cnext" the match is at 12, which leaves "/opt/ds/B28/" in its
    // original case. A relative path that begins with "code/bin" gives an empty path, not nullopt.
    return std::filesystem::path(path.substr(0, at));
}

bool isMainWindowCandidate(std::string_view caption, std::string_view className) {
    auto upper = [](std::string_view text) {
        std::string result(text);
        for (char& ch : result)
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        return result;
    };
    // The name is compared in upper case, but the class prefix below is compared as it stands.
    const bool named = upper(caption).find("CATIA") != std::string::npos ||
                       upper(className).find("CATIA") != std::string::npos;
    const bool classed = className.starts_with("Afx") || className.starts_with("CATDlg");
    return named && classed;
}

}  // namespace platform::catia
