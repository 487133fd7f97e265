#pragma once
// The build: the record list of the BOM folder becomes the header fields, the grid rows with
// quantities, weights, hints and display names in the Single Level or the Multi Level view, and
// forcompare.dat (`DoHandShakeFileClick`).

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "bom/grid.h"
#include "bom/record_index.h"
#include "bom/steps.h"
#include "bom/text_file.h"

namespace bom {

// Makes the thumbnail list of the BOM folder; the build calls it with the grid hidden.
class ThumbnailMaker {
public:
    virtual ~ThumbnailMaker() = default;
    virtual bool make(const std::filesystem::path& folder, BuildProgress* progress,
                      std::string* error) = 0;
    // Writes the cache files of the thumbnail list into the folder (before a save).
    virtual bool writeCache(const std::filesystem::path& folder, std::string* error) {
        return true;
    }
    // True when the thumbnails were scaled and not written to the cache since: the folder's cache
    // is missing or could not be read.
    virtual bool cacheStale() const { return false; }
};

// What the window shows above the grid after a build.
struct BomHeader {
    std::string title;         // " " + BOM name, or " " + container file name
    std::string creationDate;  // text of date.vzk
    std::string creator;       // text of creator.vzk
    std::string customerId;    // text of customerid.vzk, "taldor" without it
    bool locked = true;        // no BOMNotLocked.vzk
    std::string totalWeight;   // "<weight> g" or "n/a"
    int hintCount = 0;
};

// Which file stands under a name: a save that replaces it makes a new one.
struct FileStamp {
    bool exists = false;
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modified = 0;  // nanoseconds since 1970
    bool operator==(const FileStamp&) const = default;
};
FileStamp fileStamp(const std::filesystem::path& file);

// The state of one open BOM that the build reads and changes.
struct BomSession {
    std::filesystem::path folder;     // the BOM folder
    std::filesystem::path container;  // the container file, empty when none
    FileStamp containerStamp;         // the container as it was opened or last saved from here
    std::string buildFailure;         // why the last build failed; empty when it did not
    TextLineList records;             // the record list, line 0 the BOM name
    View view = View::SingleLevel;
    bool hideNoneVolume = false;
    ThumbnailMaker* thumbnails = nullptr;

    // Over `records`: current after every build and after every edit through the calls below
    // (empty from loadRecords() until the build that follows).
    RecordIndex index;

    BomGrid grid;
    BomHeader header;
    VersionConflicts conflicts;  // what the version check left open
    bool building = false;

    std::filesystem::path exportFile() const { return folder / files::kExport; }
    // Loads the record list from the export file of the BOM folder.
    bool loadRecords(std::string* error);

    // Record edits between builds (line numbers from 1), keeping the index current. Each may
    // compact the record list's text: no view of a record may be held across them.
    void replaceRecord(size_t line, std::string_view text);
    void insertRecord(size_t line, std::string_view text);
    void removeRecord(size_t line);
};

struct BuildEnvironment {
    std::string userName;                                        // for a new creator.vzk
    std::function<std::chrono::system_clock::time_point()> now;  // default: the clock
    BuildProgress* progress = nullptr;
    // The version-check window: shown with the conflicts, may remove the entries the user
    // resolved. Without it nothing is resolved.
    std::function<void(VersionConflicts&)> resolveConflicts;
};

struct BuildOutcome {
    bool ok = false;
    std::string error;  // the reason the build stopped
    bool versionMismatch = false;
    bool updateRequested = false;  // every conflict resolved: "Update BOM" runs again
};

BuildOutcome build(BomSession& session, const BuildEnvironment& environment);

// The version check of a single-level BOM: the conflicts among `forCompare` go to `resolve` (the
// version-check window) when there are any, and whether any remain is written to
// versionmissmatch.vzk in `folder`. Fills outcome.error and returns false when the marker cannot
// be written.
bool runVersionCheck(const std::filesystem::path& folder, const Lines& forCompare,
                     const PartNumberRules& rules,
                     const std::function<void(VersionConflicts&)>& resolve,
                     VersionConflicts& conflicts, BuildOutcome& outcome);

// " dd.mm.yyyy hh:nn:ss" in local time.
std::string creationStamp(std::chrono::system_clock::time_point when);
// The login name of the user.
std::string currentUserName();

}  // namespace bom
