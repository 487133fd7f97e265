#pragma once
// BOM containers (".bom"): the whole BOM folder in one encrypted zip archive, opened into a fresh
// temporary folder under the user folder and saved back.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bom/build.h"

namespace bom {

// The container password is a setting ("ContainerPassword" under HKCU\Software\Tessa\Strukton);
// its default is the password every stored container was written with.
inline constexpr const char* kSettingsKey = "Tessa\\Strukton";
inline constexpr const char* kPasswordValue = "ContainerPassword";
std::string containerPassword();

// The user folder of the temporary BOM folders: the application-data folder plus "Tessa".
std::filesystem::path userFolder();

// ".fom" in any letter case.
bool isFamilyContainer(const std::filesystem::path& file);
// Prefixes of the temporary folders: a BOM or a member being added, a family container.
inline constexpr const char* kBomTempPrefix = "-BOMTemp_";
inline constexpr const char* kFomTempPrefix = "-FOMTemp_";

// A fresh "<prefix><n>" folder under the user folder. It is marked in use (a lock on the folder)
// as long as this object lives, so that the age clean-up of another Strukton leaves it alone.
class TempBomFolder {
public:
    static std::unique_ptr<TempBomFolder> create(const std::filesystem::path& userFolder,
                                                 std::string* error,
                                                 std::string_view prefix = kBomTempPrefix);
    ~TempBomFolder();
    TempBomFolder(const TempBomFolder&) = delete;
    TempBomFolder& operator=(const TempBomFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Deletes the folder with its contents.
    bool remove();

private:
    TempBomFolder(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
    std::filesystem::path path_;
    int fd_ = -1;
};

// Deletes the "-BOMtemp_" and "-FOMTemp_" sub-folders of the user folder that are older than half a
// day (Round(age in days) > 0) and not in use by a running Strukton. Returns how many were deleted.
int deleteOldTempFolders(const std::filesystem::path& userFolder,
                         std::chrono::system_clock::time_point now);

using ContainerProgress = std::function<void(double percent)>;

// The message shown when a container cannot be opened.
inline constexpr const char* kOpenFailedMessage =
    "BOM container is corrupted or from a older version of Strukton!";

// What is unpacked of a container, checked before anything is written. A BOM container holds
// the BOM folder: at most the 65535 files of a zip archive without Zip64 (Strukton writes no
// more). A family container holds its dozen lists and tables. Either unpacks to at most
// kUnpackRatio times its own size, or kUnpackFloor when that is more: real BOM files (pictures,
// drawings, meshes, CATIA data) pack to at most a few times smaller and record and compare lists
// about 6 times, while a file of zeros packs a thousandfold. The floor serves the one file that
// packs tightly, the raw thumbnail list (40 KB a picture, of a family's members too): 27,000
// pictures stay below it. And the unpacked files must fit into the free space of the disk with
// kKeepFree to spare for the build and the programs beside it.
enum class ContainerKind { Bom, Family };
inline constexpr size_t kBomContainerEntries = 65535;
inline constexpr size_t kFamilyContainerEntries = 64;
inline constexpr uint64_t kUnpackRatio = 100;
inline constexpr uint64_t kUnpackFloor = uint64_t(1) << 30;
inline constexpr uint64_t kKeepFree = uint64_t(32) << 20;

// Why a container did not open.
enum class OpenFailure {
    None,
    Damaged,   // no container, damaged or another password: kOpenFailedMessage
    TooLarge,  // beyond what a container unpacks to or the disk has room for: *error says so
};

// Extracts the container into the BOM folder. False with the reason in *error, and why in *why.
bool openContainer(const std::filesystem::path& container, const std::filesystem::path& folder,
                   std::string_view password, const ContainerProgress& progress, std::string* error,
                   OpenFailure* why = nullptr, ContainerKind kind = ContainerKind::Bom);

// Packs every file of the BOM folder into the container, which is replaced only when the new one
// is complete and `beforeReplace` (when given) agrees, asked with the new container's stamp.
bool packContainer(
    const std::filesystem::path& folder, const std::filesystem::path& container,
    std::string_view password, const ContainerProgress& progress, std::string* error,
    const std::function<bool(const FileStamp& written, std::string* error)>& beforeReplace = {});

// True when the file is a container saved locked (it holds no BOMNotLocked.vzk). A file that is
// no container is not locked.
bool isLockedContainer(const std::filesystem::path& file);

// What stands in the way of saving over `target`, seen from the open BOM.
struct SaveConflict {
    enum Kind {
        None,
        ChangedSince,  // the open container was saved by someone else since it was opened here
        LockedNow,     // a locked container that this window has not seen so: never saved over
    } kind = None;
    FileStamp found;  // the target as it is now
};
SaveConflict saveConflict(const BomSession& session, const std::filesystem::path& target);

struct SaveRequest {
    std::filesystem::path container;
    bool saveAs = false;   // "Save as": creator rewritten, lock set as chosen
    bool lock = true;      // "Lock BOM" of Save as
    std::string userName;  // the creator for Save as
    // The target as the user agreed to replace it (saveConflict's `found`): when it is another
    // file by the time the new container is complete, nothing is replaced. None: not checked.
    std::optional<FileStamp> replaces = std::nullopt;
};

// True when the folder's forcompare.dat was written by a build in the Single Level view.
bool builtInSingleLevel(const std::filesystem::path& folder);
// Why the record list cannot be saved as it is: the first field that holds a line break (which
// would split its record's line in the files), named with its part and the character; nullopt
// when none does.
std::optional<std::string> lineBreakInRecords(const BomSession& session);

// Why a BOM whose last build failed is not saved.
std::string unbuiltSaveMessage(const std::string& buildFailure);

// The steps of Save and Save as after the single-level rebuild: the record list written to
// Strukton.dat (a failure stops the save), the thumbnail cache when missing or found unreadable,
// for Save as the creator and the lock marker, then the archive. Refused when the last build
// failed (a record it could not read would make the container one that no build opens), when a
// record field holds a line break, and when forcompare.dat was not written by a single-level
// build. A failure leaves the creator, the lock marker and the header as they were. On success
// `session.container` is the file and `session.containerStamp` its stamp.
bool saveContainer(BomSession& session, const SaveRequest& request,
                   const ContainerProgress& progress, std::string* error);

}  // namespace bom
