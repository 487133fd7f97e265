#pragma once
// Zip archives with the classic PKWARE encryption, as the suite's containers use them: deflate at
// the fastest level, no Zip64, file names in the OEM code page (850). The archives open in
// Info-ZIP's unzip and in 7-Zip; a wrong password is detected.
//
// minizip writes and reads the archive structure in raw mode; the deflating and the cipher are
// our own (the distribution's minizip cannot encrypt or decrypt usably).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::zip {

// Overall progress in percent (0 to 100), called after each entry and after each chunk of a
// big one, in the calling thread.
using Progress = std::function<void(double percent)>;

struct Entry {
    std::string name;              // name inside the archive (UTF-8, "/" separated)
    std::filesystem::path source;  // file whose content is stored
};

// Asked when the new archive is complete, just before it replaces `archive`, with the file that
// holds it: false (with the reason in *error) leaves `archive` as it is and fails the write.
using ReplaceCheck = std::function<bool(const std::filesystem::path& written, std::string* error)>;

// Writes a new archive with the given entries. The archive is written beside `archive`, into
// "<archive>.part<digits>", and renamed over it only when complete, so a failed write leaves an
// existing archive as it was. Such a file is locked while it is written: one that no write holds
// any more (the program that wrote it was killed) is removed by the next write of `archive`.
// Each entry is encrypted when `password` is not empty. Files are read in chunks of 1 MiB and
// deflated on all cores, the chunks of one big file too, so memory stays small whatever their
// size. Past the limits of an archive without Zip64 (a file or the archive of 4 GB, more than
// 65535 entries) it fails with a message that says so. False with the reason in *error (a write
// that fails gives the system's reason, "No space left on device" on a full disk).
bool writeArchive(const std::filesystem::path& archive, const std::vector<Entry>& entries,
                  std::string_view password, const Progress& progress, std::string* error,
                  const ReplaceCheck& beforeReplace = {});

// Asked before each entry is extracted; true stops the extraction there.
using StopRequest = std::function<bool()>;

// The reason extractArchive gives when `stop` stopped it.
inline constexpr const char* kStoppedMessage = "The extraction was stopped";

// Bounds of an extraction, checked against the archive's directory before anything is written.
// The sizes there are what the extraction writes: an entry that inflates to more or less than
// its size is refused as damaged.
struct ExtractLimits {
    uint64_t maxBytes = 0;        // the sizes of all entries added up; 0: no bound
    size_t maxEntries = 0;        // 0: no bound
    bool checkFreeSpace = false;  // the entries must fit into the target's free space ...
    uint64_t keepFree = 0;        // ... with this much left over
};

// False, with a message for the user in *reason, when extracting the archive into `target` would
// go beyond the limits. The target's free space is that of its nearest existing folder. An
// archive whose directory cannot be read passes: extractArchive refuses it as damaged.
bool checkExtractLimits(const std::filesystem::path& archive, const std::filesystem::path& target,
                        const ExtractLimits& limits, std::string* reason);

// Extracts every entry below `target` (created when missing). Entry names that would leave the
// target (absolute, "..", drive letters) and links are refused before anything is written, and so
// is an archive beyond `limits`. A wrong password, a damaged entry or a bad checksum fails. Files
// are written with mode 0755 when the entry carries an executable bit, else 0644 (so are the
// files writeArchive packs). `stop` may end the extraction between entries; the entries written
// so far stay. False with the reason in *error.
bool extractArchive(const std::filesystem::path& archive, const std::filesystem::path& target,
                    std::string_view password, const Progress& progress, std::string* error,
                    const StopRequest& stop = {}, const ExtractLimits& limits = {});

// Entry names of an archive (UTF-8), in archive order.
bool listArchive(const std::filesystem::path& archive, std::vector<std::string>& names,
                 std::string* error);

// An entry as listed with its kind.
struct ListedEntry {
    std::string name;  // UTF-8
    bool executable = false;
    bool link = false;
};
bool listArchive(const std::filesystem::path& archive, std::vector<ListedEntry>& entries,
                 std::string* error);

// True when the name stays inside the folder it is extracted to.
bool isSafeEntryName(std::string_view name);

// The OEM code page 850 and UTF-8. A character the code page lacks makes toOem fail.
bool utf8ToOem(std::string_view utf8, std::string& oem);
std::string oemToUtf8(std::string_view oem);

}  // namespace platform::zip
