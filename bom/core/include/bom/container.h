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

// Extracts the container into the BOM folder. False with the reason in *error.
bool openContainer(const std::filesystem::path& container, const std::filesystem::path& folder,
                   std::string_view password, const ContainerProgress& progress,
                   std::string* error);

// Packs every file of the BOM folder into the container (replaced only when complete).
bool packContainer(const std::filesystem::path& folder, const std::filesystem::path& container,
                   std::string_view password, const ContainerProgress& progress,
                   std::string* error);

struct SaveRequest {
    std::filesystem::path container;
    bool saveAs = false;   // "Save as": creator rewritten, lock set as chosen
    bool lock = true;      // "Lock BOM" of Save as
    std::string userName;  // the creator for Save as
};

// True when the folder's forcompare.dat was written by a build in the Single Level view.
bool builtInSingleLevel(const std::filesystem::path& folder);
// Why the record list cannot be saved as it is: the first field that holds a line break (which
// would split its record's line in the files), named with its part and the character; nullopt
// when none does.
std::optional<std::string> lineBreakInRecords(const BomSession& session);

// The steps of Save and Save as after the single-level rebuild: the record list written to
// Strukton.dat (a failure stops the save), the thumbnail cache when missing or found unreadable,
// for Save as the creator and the lock marker, then the archive. Refused when a record field holds
// a line break, and when forcompare.dat was not written by a single-level build. A failure leaves
// the creator, the lock marker and the header as they were. On success `session.container` is the
// file.
bool saveContainer(BomSession& session, const SaveRequest& request,
                   const ContainerProgress& progress, std::string* error);

}  // namespace bom
