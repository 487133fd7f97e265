/*
 * Opens targets and manages file types, special folders and shortcuts on a Linux desktop behind
 * Windows-style calls. open() sorts its target in a fixed order: web address, folder, file with a
 * registered command, other file, program name. A registered command passes through
 * associatedCommand, commandArguments and resolveProgram before start() launches it, and whatever
 * has no command of its own goes to xdg-open. The registry store holds the state shared between
 * calls, and folders are worked out afresh from the environment each time. Failures come back as
 * false, an empty path or nullopt, with a reason where the caller passes an error string.
 */
#include "platform/shell.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QMimeDatabase>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "platform/process.h"
#include "platform/registry.h"

namespace platform::shell {
namespace fs = std::filesystem;
using registry::Registry;
using registry::Root;

namespace {

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for bytes above 127.
std::string lower(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return result;
}

// Only the text is lowered, so the prefix must already be in lower case or it can never match.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && lower(text.substr(0, prefix.size())) == prefix;
}

// Folders usually carry the execute bit too, hence the test for a regular file. The error code
// turns a missing or unreachable path into false instead of an exception.
bool isExecutableFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

// The empty value name addresses a key's default value. A value of another type than the two
// string types counts as not set.
std::optional<std::string> defaultValue(const Registry& reg, const std::string& key) {
    auto value = reg.value(Root::ClassesRoot, key, "");
    if (!value) return std::nullopt;
    if (value->type != registry::ValueType::String &&
        value->type != registry::ValueType::ExpandString)
        return std::nullopt;
    return value->text;
}

// Lets callers pass "txt" or ".txt" alike. An empty extension stays empty, which is why callers
// that need a real one check for at least two characters.
std::string dotted(std::string_view extension) {
    std::string ext(extension);
    if (!ext.empty() && ext[0] != '.') ext.insert(ext.begin(), '.');
    return ext;
}

// HOME wins when it is set and not empty, then the user database. The result is empty when neither
// helps.
fs::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid())) return pw->pw_dir;
    return {};
}

// A relative value is ignored like an unset one, because it would depend on the current folder.
fs::path xdgFolder(const char* variable, const fs::path& fallback) {
    const char* value = std::getenv(variable);
    return value && *value == '/' ? fs::path(value) : fallback;
}

// A folder from ~/.config/user-dirs.dirs (XDG_DESKTOP_DIR="$HOME/Desktop"), else the fallback.
fs::path userDir(const std::string& name, const fs::path& fallback) {
    fs::path config = xdgFolder("XDG_CONFIG_HOME", homeFolder() / ".config") / "user-dirs.dirs";
    std::ifstream in(config);
    const std::string prefix = "XDG_" + name + "_DIR=\"";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) != 0 || line.back() != '"') continue;
        std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
        if (value.rfind("$HOME", 0) == 0) return homeFolder().string() + value.substr(5);
        if (!value.empty() && value[0] == '/') return value;
    }
    return fallback;
}

// Every user's menu folder, as the desktop's own tools choose it: the first "applications" folder
// of the system data folders that this user may write to, else the first one (where writing then
// fails for want of rights).
fs::path commonApplications() {
    const char* variable = std::getenv("XDG_DATA_DIRS");
    const std::string list = variable && *variable ? variable : "/usr/local/share/:/usr/share/";
    fs::path first;
    // The condition includes the end of the list, so an empty last piece is visited too. It
    // becomes the relative path "applications" and is skipped below like other relative entries.
    for (size_t start = 0; start <= list.size();) {
        size_t end = std::min(list.find(':', start), list.size());
        const fs::path folder = fs::path(list.substr(start, end - start)) / "applications";
        start = end + 1;
        if (!folder.is_absolute()) continue;
        // Remembers the first absolute candidate even if it does not exist, as the answer when no
        // folder is writable.
        if (first.empty()) first = folder;
        std::error_code ec;
        if (fs::is_directory(folder, ec) && ::access(folder.c_str(), W_OK) == 0) return folder;
    }
    return first;
}

bool start(const fs::path& program, const std::vector<std::string>& arguments,
           const fs::path& workingFolder, std::string* error) {
    return process::startDetached(program, arguments, workingFolder, error).has_value();
}

// True means only that xdg-open was started; what it then does with the target is not known here.
bool openWithDesktop(const std::string& target, std::string* error) {
    std::string reason;
    if (start("xdg-open", {target}, {}, &reason)) return true;
    if (error) *error = "cannot open " + target + ": " + reason;
    return false;
}

// Quotes one argument of a desktop entry's Exec key, then escapes it as a string value.
std::string execArgument(const std::string& argument) {
    std::string quoted = "\"";
    for (char c : argument) {
        // Two layers apply, and their order matters: quoting for Exec first, then escaping for the
        // string value. A "$" becomes \$ and then \\$, while one backslash becomes two and then
        // four. A "%" is doubled because a single one would start a field code.
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    std::string escaped;
    for (char c : quoted) {
        if (c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// Each character is replaced in a single pass, so added backslashes are not escaped again. A raw
// line break would end the entry's line and let the rest be read as another key.
std::string stringValue(std::string_view text) {
    std::string escaped;
    for (char c : text) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\n')
            escaped += "\\n";
        else if (c == '\t')
            escaped += "\\t";
        else if (c == '\r')
            escaped += "\\r";
        else
            escaped += c;
    }
    return escaped;
}

}  // namespace

std::vector<std::string> splitCommandLine(std::string_view line) {
    std::vector<std::string> args;
    size_t i = 0;
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        if (i >= line.size()) break;
        std::string arg;
        bool quoted = false;
        // A blank ends the argument only outside quotes. A quote that is never closed therefore
        // groups everything up to the end of the line.
        while (i < line.size() && (quoted || !isBlank(line[i]))) {
            if (line[i] == '\\') {
                size_t count = 0;
                while (i < line.size() && line[i] == '\\')
                    ++count, ++i;
                // Backslashes are special only before a quote. Three of them give one backslash
                // and a literal quote; two give one backslash and leave the quote unread, so that
                // the next round treats it as a grouping quote.
                if (i < line.size() && line[i] == '"') {
                    arg.append(count / 2, '\\');
                    if (count % 2 == 1) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    arg.append(count, '\\');
                }
            } else if (line[i] == '"') {
                if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    arg += '"';  // "" inside quotes
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg += line[i++];
            }
        }
        // Reached even when nothing was collected, so "" yields an empty argument instead of
        // vanishing.
        args.push_back(std::move(arg));
    }
    return args;
}

std::optional<std::string> associatedCommand(std::string_view extension) {
    const std::string ext = dotted(extension);
    // Rejects both an empty extension and a lone dot, which name no file type.
    if (ext.size() < 2) return std::nullopt;
    Registry reg;
    // A command directly under the extension beats the one of its program id.
    if (auto direct = defaultValue(reg, ext + "\\shell\\open\\command")) return direct;
    auto progId = defaultValue(reg, ext);
    if (!progId || progId->empty()) return std::nullopt;
    return defaultValue(reg, *progId + "\\shell\\open\\command");
}

namespace {

// The extension gets its dot here, so reading and removing a choice reach the same key for either
// spelling.
std::string userChoiceKey(std::string_view extension) {
    return "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\" +
           dotted(extension) + "\\UserChoice";
}

}  // namespace

bool registerFileType(std::string_view extension, std::string_view progId,
                      std::string_view description, const fs::path& program, std::string* error) {
    const std::string ext = dotted(extension);
    if (ext.size() < 2 || progId.empty()) {
        if (error) *error = "an extension and a program id are needed";
        return false;
    }
    Registry reg;
    const std::string id(progId);
    const std::string exe = program.string();
    // Stops at the first value that cannot be written, and values written before it stay.
    // associatedCommand reads the last key in lower case, so the pair relies on key names matching
    // without regard to case.
    return reg.setValue(Root::ClassesRoot, ext, "", registry::Value::string(id), error) &&
           reg.setValue(Root::ClassesRoot, id, "",
                        registry::Value::string(std::string(description)), error) &&
           reg.setValue(Root::ClassesRoot, id + "\\DefaultIcon", "",
                        registry::Value::string(exe + ",0"), error) &&
           reg.setValue(Root::ClassesRoot, id + "\\Shell\\Open\\Command", "",
                        registry::Value::string("\"" + exe + "\" \"%1\""), error);
}

std::optional<std::string> userChoice(std::string_view extension) {
    auto choice = Registry().value(Root::CurrentUser, userChoiceKey(extension), "Progid");
    // Only a plain string counts here, while defaultValue also accepts an expandable one.
    if (!choice || choice->type != registry::ValueType::String || choice->text.empty())
        return std::nullopt;
    return choice->text;
}

bool clearUserChoice(std::string_view extension, std::string* error) {
    return Registry().deleteKey(Root::CurrentUser, userChoiceKey(extension), error);
}

// Splitting comes before the file is filled in, so blanks and quotes in its name cannot create
// further arguments.
std::vector<std::string> commandArguments(std::string_view command, const fs::path& file) {
    std::vector<std::string> args = splitCommandLine(command);
    const std::string path = file.string();
    bool placed = false;
    // Starts at 1 because the first argument is the program, which keeps its text as registered.
    for (size_t i = 1; i < args.size(); ++i) {
        for (const char* placeholder : {"%1", "%L", "%l"}) {
            size_t at;
            while ((at = args[i].find(placeholder)) != std::string::npos) {
                args[i].replace(at, 2, path);
                placed = true;
            }
        }
    }
    // An empty command stays empty instead of turning the file into the program; open() reports
    // that case.
    if (!placed && !args.empty()) args.push_back(path);
    return args;
}

std::optional<fs::path> resolveProgram(const fs::path& name) {
    if (name.empty()) return std::nullopt;
    // A name that is already an executable file is taken as it stands, before any change of case
    // or ending. A bare name is looked up in the current folder at this step.
    if (isExecutableFile(name)) return name;
    const std::string wanted = lower(process::withoutExe(name.filename().string()));
    if (wanted.empty()) return std::nullopt;
    std::vector<fs::path> folders;
    if (name.has_parent_path()) {
        folders.push_back(name.parent_path());
    } else {
        // Only a bare name gets here. This program's own folder comes before PATH, so a program
        // installed beside it wins over one of the same name elsewhere. Empty pieces of PATH are
        // skipped.
        folders.push_back(process::ownProgramFolder());
        const char* path = std::getenv("PATH");
        std::string list = path ? path : "";
        for (size_t start = 0; start < list.size();) {
            size_t end = std::min(list.find(':', start), list.size());
            if (end > start) folders.emplace_back(list.substr(start, end - start));
            start = end + 1;
        }
    }
    for (const fs::path& folder : folders) {
        // Tries the lower-case name directly, which saves reading the folder in the common case
        // and prefers that spelling if several differ only in case.
        if (isExecutableFile(folder / wanted)) return folder / wanted;
        std::error_code ec;
        // With the error code, a folder that cannot be opened gives an empty range, and the search
        // moves on to the next one.
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            if (lower(entry.path().filename().string()) == wanted && isExecutableFile(entry.path()))
                return entry.path();
        }
    }
    return std::nullopt;
}

bool isUrl(std::string_view text) {
    for (const char* prefix : {"http://", "https://", "ftp://", "ftps://", "php://", "www."})
        if (startsWithNoCase(text, prefix)) return true;
    return false;
}

// The order of the checks decides the outcome. Addresses are recognised before the text is treated
// as a path, and a path that is no existing file can still name a program, as "Pictorama.EXE" does
// for pictorama. Parameters are used only when the target itself is started as a program.
bool open(std::string_view targetText, std::string_view parameters, const fs::path& workingFolder,
          std::string* error) {
    auto fail = [&](const std::string& reason) {
        if (error) *error = reason;
        return false;
    };
    const std::string target(targetText);
    if (target.empty()) return fail("nothing to open");
    if (isUrl(target)) {
        // The browser needs a scheme; "www." addresses are web addresses.
        return openWithDesktop(startsWithNoCase(target, "www.") ? "http://" + target : target,
                               error);
    }
    const fs::path path(target);
    std::error_code ec;
    if (fs::is_directory(path, ec)) return openWithDesktop(target, error);

    if (fs::is_regular_file(path, ec)) {
        if (auto command = associatedCommand(path.extension().string())) {
            // The path is made absolute because the program may start in another working folder,
            // where a relative one would point elsewhere.
            auto args = commandArguments(*command, fs::absolute(path, ec));
            if (args.empty()) return fail("the open command for " + target + " is empty");
            auto program = resolveProgram(args.front());
            // A registered command whose program is missing is an error; it does not fall back to
            // xdg-open.
            if (!program) return fail("the program " + args.front() + " was not found");
            args.erase(args.begin());
            return start(*program, args, workingFolder, error);
        }
        // An executable file without an association falls through and is started as a program
        // below.
        if (!isExecutableFile(path)) return openWithDesktop(target, error);
    }
    if (auto program = resolveProgram(path))
        return start(*program, splitCommandLine(parameters), workingFolder, error);
    return fail("not found: " + target);
}

fs::path specialFolderPath(int csidl) {
    const fs::path home = homeFolder();
    // Without a home folder no number gets a path, not even those that do not depend on it.
    if (home.empty()) return {};
    const fs::path data = xdgFolder("XDG_DATA_HOME", home / ".local" / "share");
    const fs::path config = xdgFolder("XDG_CONFIG_HOME", home / ".config");
    switch (csidl) {
        case Desktop:
        case DesktopDirectory:
        case CommonDesktopDirectory:
            return userDir("DESKTOP", home / "Desktop");
        case Personal:
            return userDir("DOCUMENTS", home / "Documents");
        case Programs:
            return data / "applications";
        case CommonPrograms:
            return commonApplications();
        case Startup:
            return config / "autostart";
        case AppData:
        case LocalAppData:
        case CommonAppData:
            return data;
        case ProgramFiles:
            return home / ".local" / "opt";
        default:
            return {};
    }
}

bool createShortcut(const fs::path& target, const fs::path& folder, std::string_view name,
                    std::string_view description, const ShortcutLook& look, std::string* error) {
    auto fail = [&](const std::string& reason) {
        if (error) *error = reason;
        return false;
    };
    const std::string targetText = target.string();
    // The target goes into a line-based file, so a line break in it is refused outright.
    if (targetText.empty() || targetText.find_first_of("\n\r") != std::string::npos)
        return fail("unusable target");
    std::string linkName = name.empty() ? target.stem().string() : std::string(name);
    if (linkName.empty() || linkName.find('/') != std::string::npos)
        return fail("unusable shortcut name: " + linkName);
    const fs::path link = folder / (linkName + ".desktop");
    std::error_code ec;
    // A failure is not reported here; creating the file below then fails and supplies the reason.
    fs::create_directories(folder, ec);
    std::string entry = "[Desktop Entry]\nVersion=1.0\n";
    entry += "Name=" + stringValue(linkName) + "\n";
    entry += "Comment=" + stringValue(description) + "\n";
    // An executable target becomes a startable entry with its own folder as working folder. Any
    // other target, a folder included, becomes a link that the desktop opens.
    if (isExecutableFile(target)) {
        entry += "Type=Application\n";
        entry += "Exec=" + execArgument(targetText) + "\n";
        entry += "Path=" + stringValue(target.parent_path().string()) + "\n";
    } else {
        entry += "Type=Link\n";
        entry += "URL=file://" + stringValue(fs::absolute(target, ec).string()) + "\n";
    }
    if (!look.icon.empty()) entry += "Icon=" + stringValue(look.icon.string()) + "\n";
    if (!look.categories.empty()) entry += "Categories=" + stringValue(look.categories) + "\n";
    // O_EXCL: an existing shortcut is never overwritten, even by a racing second call.
    FILE* file = std::fopen(link.c_str(), "wx");
    if (!file) return fail("cannot create " + link.string());
    bool written = std::fwrite(entry.data(), 1, entry.size(), file) == entry.size();
    // fclose stands first so that the file is closed even after a failed write. Its result counts
    // because buffered data may reach the disk only now.
    written = std::fclose(file) == 0 && written;
    if (!written) {
        // A partial file must go, or it would block the next attempt as an existing shortcut.
        fs::remove(link, ec);
        return fail("cannot write " + link.string());
    }
    // Desktops start only entries marked executable.
    ::chmod(link.c_str(), 0755);
    return true;
}

// The registry is asked by extension alone, so the file need not exist for a registered type.
std::string fileTypeName(const fs::path& file) {
    const std::string ext = file.extension().string();
    if (!ext.empty()) {
        Registry reg;
        if (auto progId = defaultValue(reg, ext); progId && !progId->empty())
            if (auto description = defaultValue(reg, *progId); description && !description->empty())
                return *description;
    }
    QMimeDatabase mimes;
    QMimeType type = mimes.mimeTypeForFile(QString::fromStdString(file.string()));
    // The default type is what Qt reports when it recognises nothing, so it counts as unknown.
    if (!type.isValid() || type.isDefault()) return {};
    return type.comment().toStdString();
}

}  // namespace platform::shell
