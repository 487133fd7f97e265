/*
 * Lists, searches, dates, creates and deletes files and folders, with dates held as local-time day
 * counts from 1899-12-30. Folder searches go through readFolder and inherit its name order; the
 * date queries go through statFirst, which can first resolve a mask to an entry. localDateTime
 * builds the day counts and DateTimeToStr turns them into text, with 0 meaning no date. Most
 * failures show as an empty list, 0 or false, while CreateEmptyFile throws.
 */
#include "myfunctions/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "platform/shell.h"

namespace MyFunctions {
namespace fs = std::filesystem;
namespace {

// The flags come from stat, which follows links, so a link to a folder counts as a folder. Both
// stay false when stat fails, as for a link whose target is gone.
struct Entry {
    std::string name;
    bool folder = false;
    bool regular = false;
};

// The entries of a folder, "." and ".." included, in name order.
std::vector<Entry> readFolder(const std::string& folder) {
    std::vector<Entry> entries;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    // Callers cannot tell a folder that fails to open from one without matches.
    if (!dir) return entries;
    while (dirent* e = ::readdir(dir)) {
        // The name is copied at once because the next readdir may overwrite its buffer.
        Entry entry{e->d_name};
        struct stat st {};
        if (::stat((folder + "/" + entry.name).c_str(), &st) == 0) {
            entry.folder = S_ISDIR(st.st_mode);
            entry.regular = S_ISREG(st.st_mode);
        }
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        int c = QString::fromStdString(a.name).compare(QString::fromStdString(b.name),
                                                       Qt::CaseInsensitive);
        // Names differing only in letter case compare equal above; their bytes then decide, which
        // keeps the order the same from call to call.
        return c != 0 ? c < 0 : a.name < b.name;
    });
    return entries;
}

bool containsNoCase(const std::string& name, std::string_view filter) {
    // With an empty filter ListFiles and ListSubDirectories therefore return an empty list, not
    // the whole folder.
    if (filter.empty()) return false;
    return QString::fromStdString(name).contains(
        QString::fromUtf8(filter.data(), qsizetype(filter.size())), Qt::CaseInsensitive);
}

// Gives a prefix to which entry names can be appended directly. Empty text becomes "/", the root
// folder.
std::string withSlash(std::string_view dir) {
    std::string folder(dir);
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// Wildcard match of a Windows file mask: "*" any run, "?" one character, letter case ignored;
// "*.*" matches every name, with or without a dot.
bool maskMatches(std::u32string_view mask, std::u32string_view name) {
    // On a mismatch the search returns to the last "*" and lets it swallow one more character;
    // star is its place in the mask, mark the place in the name where its run currently ends. With
    // "*ab" and "aab", "a" matches, "b" fails against the second "a", mark moves to 1, and "ab"
    // then matches the rest.
    size_t m = 0, n = 0, star = std::u32string_view::npos, mark = 0;
    auto fold = [](char32_t c) { return QChar::toCaseFolded(c); };
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == U'?' || fold(mask[m]) == fold(name[n]))) {
            ++m;
            ++n;
        } else if (m < mask.size() && mask[m] == U'*') {
            star = m++;
            mark = n;
        } else if (star != std::u32string_view::npos) {
            m = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    // Stars left over match an empty run, so "a*" matches "a".
    while (m < mask.size() && mask[m] == U'*')
        ++m;
    return m == mask.size();
}

bool maskMatches(const std::string& mask, const std::string& name) {
    // The general matcher would demand a dot for "*.*", so this mask has to be caught first.
    if (mask == "*.*" || mask == "*") return true;
    return maskMatches(QString::fromStdString(mask).toStdU32String(),
                       QString::fromStdString(name).toStdU32String());
}

bool hasWildcard(const std::string& text) {
    return text.find_first_of("*?") != std::string::npos;
}

// Appends the matches of this folder, then descends into its subfolders; the folder text must end
// in "/". The mask "*" takes entries of every kind, folders included, while other masks, "*.*"
// among them, take regular files only. Names that start with a dot are neither listed nor entered.
void findIn(const std::string& folder, const std::string& mask, std::vector<std::string>& list) {
    const auto entries = readFolder(folder);
    for (const auto& e : entries) {
        if (e.name == "." || e.name == ".." || e.name[0] == '.') continue;
        if (mask == "*" ? true : (e.regular && maskMatches(mask, e.name)))
            list.push_back(folder + e.name);
    }
    for (const auto& e : entries) {
        if (!e.folder || e.name[0] == '.') continue;
        struct stat st {};
        std::string sub = folder + e.name;
        // The folder flag follows links, hence the lstat: a link to a folder further up would
        // otherwise make the recursion run in circles.
        if (::lstat(sub.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;  // no links
        findIn(sub + "/", mask, list);
    }
}

// The stat of Path, or of the first entry of its folder that matches its mask.
bool statFirst(std::string_view pathText, struct stat& st) {
    std::string path(pathText);
    if (path.empty()) return false;
    fs::path p(path);
    std::string name = p.filename().string();
    if (!hasWildcard(name)) return ::stat(path.c_str(), &st) == 0;
    std::string folder = p.has_parent_path() ? p.parent_path().string() : ".";
    // The first match in name order decides; when its stat fails, no later match is tried.
    for (const auto& e : readFolder(folder))
        if (e.name != "." && e.name != ".." && maskMatches(name, e.name))
            return ::stat((folder + "/" + e.name).c_str(), &st) == 0;
    return false;
}

// Days from 1970-01-01 to a calendar date, negative before it. Years are counted from March, which
// puts the leap day at the end, so January and February belong to the year before. 1970-01-01
// becomes year 1969 with day 306, and the sum comes to 0; 1899-12-30 gives -25569.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

// Whole days plus the fraction of the day in local time: 1970-01-01 18:00 gives 25569.75. With
// two-second steps, 13:45:07.9 becomes 13:45:06. A time that cannot be broken down gives 0.
TDateTime localDateTime(time_t seconds, int milliseconds, bool twoSecondSteps) {
    struct tm local {};
    if (!::localtime_r(&seconds, &local)) return 0;
    if (twoSecondSteps) {
        local.tm_sec -= local.tm_sec % 2;
        milliseconds = 0;
    }
    int64_t days =
        daysFromCivil(local.tm_year + 1900, unsigned(local.tm_mon + 1), unsigned(local.tm_mday)) -
        daysFromCivil(1899, 12, 30);
    double dayFraction =
        (local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + milliseconds / 1000.0) /
        86400.0;
    return double(days) + dayFraction;
}

// The umask, read without changing it (setting it back and forth would race with other threads
// that create files); the kernel has told it since Linux 4.7.
mode_t processUmask() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("Umask:")) return mode_t(std::strtoul(line.c_str() + 6, nullptr, 8));
    // The call can only report the mask by replacing it, so the old value is put back right away.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// HOME comes first, then the user database if HOME is unset or empty. With neither, the path is
// empty and DeletePath skips its home check.
fs::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid())) return pw->pw_dir;
    return {};
}

}  // namespace

TDateTime UnixToDateTime(double secondsSinceEpoch) {
    // Rounding down keeps the milliseconds from being negative before 1970: -0.25 splits into
    // second -1 and 750 ms.
    double whole = std::floor(secondsSinceEpoch);
    return localDateTime(time_t(whole), int(std::lround((secondsSinceEpoch - whole) * 1000)),
                         false);
}

// Creates a real file and removes it again, because permission bits alone do not tell, for
// example, that a file system is mounted read-only.
bool IsDirectoryWritable(std::string_view dir) {
    std::string folder = withSlash(dir);
    std::string name = folder + ".tryout-XXXXXX";
    // mkstemp writes the chosen name over the X characters, so the same string later serves to
    // remove the file.
    int fd = ::mkstemp(name.data());
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(name.c_str());
    return true;
}

bool DeletePath(std::string_view pathText) {
    if (pathText.empty()) return false;
    std::error_code ec;
    fs::path path = fs::absolute(fs::path(pathText), ec).lexically_normal();
    if (ec) return false;
    // A trailing "/" names the same folder.
    if (path.has_parent_path() && path.filename().empty()) path = path.parent_path();
    if (path == path.root_path()) return false;
    // Links are resolved on both sides, so a link that leads to the home folder is refused too.
    const fs::path home = fs::weakly_canonical(homeFolder(), ec);
    const fs::path target = fs::weakly_canonical(path, ec);
    if (!home.empty()) {
        // The home folder and every folder above it are never deleted.
        auto mismatch = std::mismatch(target.begin(), target.end(), home.begin(), home.end());
        // The target has run out first, so it equals the home folder or lies above it. With home
        // "/home/u", "/home" is refused and "/home/u/x" passes; whole path parts are compared, so
        // "/ho" is no match.
        if (mismatch.first == target.end()) return false;
    }
    struct stat st {};
    // A missing path counts as a failure. From here on the unresolved path is used, so for a link
    // the link itself goes and its target stays.
    if (::lstat(path.c_str(), &st) != 0) return false;
    fs::remove_all(path, ec);
    return !ec && ::lstat(path.c_str(), &st) != 0;
}

// Replaces the list with the full paths of entries that are not folders and whose names contain
// the filter, ignoring case. Files starting with a dot are included, unlike the folders in
// ListSubDirectories.
void ListFiles(std::string_view dir, std::string_view filter, std::vector<std::string>& list) {
    list.clear();
    const std::string folder = withSlash(dir);
    for (const auto& e : readFolder(folder))
        if (!e.folder && e.name != "." && e.name != ".." && containsNoCase(e.name, filter))
            list.push_back(folder + e.name);
}

void ListSubDirectories(std::string_view dir, std::string_view filter,
                        std::vector<std::string>& list) {
    list.clear();
    const std::string folder = withSlash(dir);
    for (const auto& e : readFolder(folder)) {
        if (!e.folder) continue;
        // Only "." and ".." escape the rule for dot names, and they too must contain the filter.
        const bool hidden = e.name[0] == '.' && e.name != "." && e.name != "..";
        if (!hidden && containsNoCase(e.name, filter)) list.push_back(folder + e.name);
    }
}

// Adds to the list without clearing it, unlike the two functions above. The pattern needs both a
// folder and a mask: "*.txt" alone or "/data/" finds nothing.
void FindFilesRecursive(std::string_view pattern, std::vector<std::string>& list, int mode) {
    (void)mode;  // 0 is the only mode: the bare path
    fs::path p{std::string(pattern)};
    if (!p.has_parent_path() || p.filename().empty()) return;
    findIn(withSlash(p.parent_path().string()), p.filename().string(), list);
}

TDateTime GetFileDateTime(std::string_view path) {
    struct stat st {};
    if (!statFirst(path, st)) return 0;
    return localDateTime(st.st_mtim.tv_sec, int(st.st_mtim.tv_nsec / 1000000), false);
}

// The modification time in two-second steps without milliseconds; GetFileDateTime keeps both. A
// path or mask that leads to no file gives 0.
TDateTime GetFileDate(std::string_view path) {
    struct stat st {};
    if (!statFirst(path, st)) return 0;
    return localDateTime(st.st_mtim.tv_sec, 0, true);
}

std::string DateTimeToStr(TDateTime value) {
    if (value == 0) return {};
    // The broken-down time of the day count and its fraction, normalised without time zone.
    const double days = std::floor(value);
    // The fraction is rounded to whole seconds and may reach 86400; timegm then carries it into
    // the next day.
    const int64_t seconds = std::llround((value - days) * 86400.0);
    struct tm fields {};
    fields.tm_year = 1899 - 1900;
    fields.tm_mon = 11;
    // Day 0 is 30 December 1899, and timegm turns the oversized day number into a real date:
    // 25569.75 ends up as 1970-01-01 18:00.
    fields.tm_mday = 30 + int(days);
    fields.tm_sec = int(seconds);
    const time_t normal = ::timegm(&fields);
    if (!::gmtime_r(&normal, &fields)) return {};
    // At exactly midnight only the date is written, in the form of the current locale.
    const bool midnight = fields.tm_hour == 0 && fields.tm_min == 0 && fields.tm_sec == 0;
    char text[128];
    const size_t length = std::strftime(text, sizeof text, midnight ? "%x" : "%x %X", &fields);
    return std::string(text, length);
}

// True when nobody has a write bit, whether or not this process could write. A path that cannot be
// examined counts as not read-only.
bool FileIsReadOnly(std::string_view pathText) {
    struct stat st {};
    if (::stat(std::string(pathText).c_str(), &st) != 0) return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool SetFileReadOnly(std::string_view pathText, bool readOnly, std::string* error) {
    const std::string path(pathText);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (error) *error = path + ": " + std::strerror(errno);
        return false;
    }
    constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
    mode_t mode = st.st_mode & 07777;
    if (readOnly) {
        mode &= ~kWriteBits;
    } else {
        // Write access returns only where the umask allows it: mode 0444 with umask 022 becomes
        // 0644, not 0666.
        mode |= kWriteBits & ~processUmask();
    }
    if (::chmod(path.c_str(), mode) != 0) {
        if (error) *error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// An existing file of that name is emptied. Failure throws InOutError with the system's reason.
void CreateEmptyFile(std::string_view pathText) {
    std::string path(pathText);
    // Not blocking: a FIFO under the name with nobody reading it is an error, not a hang.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) throw InOutError("cannot create " + path + ": " + std::strerror(errno));
    ::close(fd);
}

std::string GetSpecialFolderPath(int csidl) {
    return platform::shell::specialFolderPath(csidl).string();
}

bool MatchesFileMask(std::string_view mask, std::string_view name) {
    return maskMatches(std::string(mask), std::string(name));
}

}  // namespace MyFunctions
