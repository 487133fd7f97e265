/*
 * Packs a BOM's working folder into one archive file, unpacks it again, and looks after the
 * temporary folders used for working. saveContainer runs in a fixed order: refusals first, then
 * the record list and image cache, then the creator and marker files, then the packing; the
 * session takes on the new path and stamp after the packing has succeeded. The lock state is kept
 * as an archive entry: a container that lacks the marker file counts as locked. File stamps
 * protect another save from being overwritten, once in saveConflict and once more through the
 * check that packContainer hands to the archive writer.
 */
#include "bom/container.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

#include "myfunctions/key_rules.h"
#include "myfunctions/settings.h"
#include "platform/failure.h"
#include "platform/zip.h"

namespace bom {
namespace fs = std::filesystem;
namespace {

using platform::fail;

std::string upper(std::string text) {
    // The cast to unsigned char matters: std::toupper is undefined for negative values, which the
    // bytes of non-ASCII text can be where char is signed.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::string containerPassword() {
    return MyFunctions::ReadRegString(kSettingsKey, kPasswordValue, "QRVm");
}

fs::path userFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // A variable that is set but empty counts as unset; otherwise the result would be a path
    // relative to the working directory.
    if (data && *data) return fs::path(data) / "Tessa";
    const char* home = std::getenv("HOME");
    return fs::path(home ? home : "/tmp") / ".local" / "share" / "Tessa";
}

bool isFamilyContainer(const fs::path& file) {
    std::string name = file.string();
    // Judges by the last four characters in any letter case and does not open the file. A file
    // called just ".fom" counts too, though fs::path would see no extension in it.
    return name.size() >= 4 && upper(name.substr(name.size() - 4)) == ".FOM";
}

// Draws random names until one can be created as a new folder. The returned object owns the
// folder's descriptor and with it the lock; on failure the result is null and the reason is in
// error.
std::unique_ptr<TempBomFolder> TempBomFolder::create(const fs::path& userFolder, std::string* error,
                                                     std::string_view prefix) {
    std::error_code ec;
    fs::create_directories(userFolder, ec);
    if (ec) {
        fail(error, "Cannot create \"" + userFolder.string() + "\": " + ec.message());
        return nullptr;
    }
    std::random_device random;
    std::uniform_int_distribution<long long> draw(100000000LL, 1099999998LL);
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path path = userFolder / (std::string(prefix) + std::to_string(draw(random)));
        // create_directory returns true just for the call that made the folder, so two programs
        // that draw the same number cannot end up sharing one.
        if (fs::create_directory(path, ec) && !ec) {
            int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            // The shared lock tells deleteOldTempFolders that the folder is in use. It belongs to
            // the open descriptor, so it also ends when the process dies, and a crashed run leaves
            // no lasting lock behind.
            if (fd >= 0) ::flock(fd, LOCK_SH);
            return std::unique_ptr<TempBomFolder>(new TempBomFolder(path, fd));
        }
        // A taken name is worth another draw. Any other error, such as missing write permission,
        // would meet the next name as well, so the loop ends.
        if (ec && ec != std::errc::file_exists) break;
    }
    fail(error, "Cannot create a temporary folder in \"" + userFolder.string() + "\"");
    return nullptr;
}

// Closing the descriptor gives up the lock. The folder stays on disk unless remove() was called.
TempBomFolder::~TempBomFolder() {
    if (fd_ >= 0) ::close(fd_);
}

bool TempBomFolder::remove() {
    std::error_code ec;
    // A folder that is already gone is no error for remove_all, so remove() then returns true as
    // well.
    fs::remove_all(path_, ec);
    return !ec;
}

int deleteOldTempFolders(const fs::path& userFolder, std::chrono::system_clock::time_point now) {
    int deleted = 0;
    std::error_code ec;
    // The names are collected before anything is deleted, so the directory is not changed while it
    // is being iterated.
    std::vector<fs::path> candidates;
    for (const auto& item : fs::directory_iterator(userFolder, ec)) {
        std::string name = item.path().filename().string();
        const std::string upperName = upper(name);
        // is_directory follows links, so the link test is needed to keep a link that points to a
        // folder elsewhere out of the candidates.
        if (item.is_directory(ec) && !item.is_symlink(ec) &&
            (upperName.find("-BOMTEMP_") != std::string::npos ||
             upperName.find("-FOMTEMP_") != std::string::npos))
            candidates.push_back(item.path());
    }
    for (const auto& folder : candidates) {
        auto written = fs::last_write_time(folder, ec);
        if (ec) continue;
        auto writtenSystem = std::chrono::file_clock::to_sys(written);
        double days = std::chrono::duration<double>(now - writtenSystem).count() / 86400.0;
        // The age is rounded to whole days, so the limit is half a day: 11 hours are 0.46 days,
        // round to 0 and stay, while 13 hours are 0.54, round to 1 and go on to the lock test. A
        // time in the future gives a negative age and is kept.
        if (std::nearbyint(days) <= 0) continue;
        // A running Strukton holds a lock on its folder.
        int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) continue;
        // LOCK_NB makes the call return at once instead of waiting for the other program to
        // finish. Every failure to get the lock is taken as "in use". When it succeeds, the
        // exclusive lock is held until the folder has been deleted.
        bool inUse = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        if (!inUse) {
            fs::remove_all(folder, ec);
            // A folder that could not be removed completely is not counted; it can be picked up
            // again by a later call.
            if (!ec) ++deleted;
        }
        ::close(fd);
    }
    return deleted;
}

bool openContainer(const fs::path& container, const fs::path& folder, std::string_view password,
                   const ContainerProgress& progress, std::string* error, OpenFailure* why,
                   ContainerKind kind) {
    platform::zip::ExtractLimits limits;
    limits.maxEntries = kind == ContainerKind::Bom ? kBomContainerEntries : kFamilyContainerEntries;
    std::error_code ec;
    const uint64_t size = fs::file_size(container, ec);
    // The allowed unpacked size grows with the size of the container but does not drop below
    // kUnpackFloor, so a small container that compresses well still opens. When the size cannot be
    // read, the floor alone applies.
    limits.maxBytes = ec ? kUnpackFloor : std::max(kUnpackFloor, size * kUnpackRatio);
    limits.checkFreeSpace = true;
    limits.keepFree = kKeepFree;
    auto failed = [&](OpenFailure failure) {
        if (why) *why = failure;
        return false;
    };
    // This test comes before the extraction so that TooLarge can be told apart from Damaged, which
    // stands for every failure of the extraction itself.
    if (!platform::zip::checkExtractLimits(container, folder, limits, error))
        return failed(OpenFailure::TooLarge);
    if (!platform::zip::extractArchive(container, folder, password, progress, error, {}, limits))
        return failed(OpenFailure::Damaged);
    if (why) *why = OpenFailure::None;
    return true;
}

bool packContainer(const fs::path& folder, const fs::path& container, std::string_view password,
                   const ContainerProgress& progress, std::string* error,
                   const std::function<bool(const FileStamp&, std::string*)>& beforeReplace) {
    std::vector<platform::zip::Entry> entries;
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(folder, ec)) {
        // The archive is flat: just the regular files directly in the folder go in, under their
        // bare names. Subfolders are skipped.
        if (!item.is_regular_file(ec)) continue;
        entries.push_back({item.path().filename().string(), item.path()});
    }
    if (ec) return fail(error, "Cannot read \"" + folder.string() + "\": " + ec.message());
    // A directory is iterated in no defined order; sorting by name makes the order of the entries
    // repeatable.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    platform::zip::ReplaceCheck check;
    // Adapts the caller's check, which wants a stamp, to the writer's check, which gets a path.
    // Without beforeReplace the check stays an empty function.
    if (beforeReplace)
        check = [&](const fs::path& written, std::string* reason) {
            // The new file keeps its stamp when it is renamed into place.
            return beforeReplace(fileStamp(written), reason);
        };
    return platform::zip::writeArchive(container, entries, password, progress, error, check);
}

bool isLockedContainer(const fs::path& file) {
    std::vector<std::string> names;
    // A file that cannot be listed as an archive is reported as not locked. Entry names are enough
    // for the answer, so nothing is unpacked.
    if (!platform::zip::listArchive(file, names, nullptr)) return false;
    return std::none_of(names.begin(), names.end(),
                        [](const std::string& name) { return name == files::kNotLocked; });
}

namespace {

// The same file name, however it was written.
bool sameFile(const fs::path& a, const fs::path& b) {
    // An empty path matches nothing, not even another empty one, so a session without a container
    // path is not taken for the target.
    if (a.empty() || b.empty()) return false;
    std::error_code ec;
    // weakly_canonical resolves links and dots as far as the path exists and accepts a missing
    // rest, so a target that is not there yet can be compared too.
    const fs::path first = fs::weakly_canonical(fs::absolute(a), ec);
    const fs::path second = fs::weakly_canonical(fs::absolute(b), ec);
    return first == second;
}

}  // namespace

SaveConflict saveConflict(const BomSession& session, const fs::path& target) {
    SaveConflict conflict;
    // The stamp is filled in on every way out, also when no conflict is reported.
    conflict.found = fileStamp(target);
    if (!conflict.found.exists) return conflict;
    const bool opened = sameFile(target, session.container);
    // The container as this window opened or saved it: its lock is the one the window shows.
    if (opened && conflict.found == session.containerStamp) return conflict;
    // The lock is tested first: a container that was both changed and locked in the meantime is
    // reported as LockedNow. An unlocked file other than the opened one leaves kind at its initial
    // value.
    if (isLockedContainer(target))
        conflict.kind = SaveConflict::LockedNow;
    else if (opened)
        conflict.kind = SaveConflict::ChangedSince;
    return conflict;
}

std::string unbuiltSaveMessage(const std::string& buildFailure) {
    return "The BOM is not saved: its last build failed, and a container saved now would not "
           "open again.\n\n" +
           buildFailure + "\n\nThe container keeps what it holds.";
}

std::optional<std::string> lineBreakInRecords(const BomSession& session) {
    const LineList& records = session.records.lines;
    for (size_t line = 1; line < records.size(); ++line) {
        const std::string_view record = records[line];
        // Searching the whole record first saves splitting the many records that hold no line
        // break.
        if (record.find_first_of("\r\n") == std::string_view::npos) continue;
        const Cells cells = splitRecord(record);
        for (int field = 0; field < kFieldCount; ++field) {
            const size_t at = cells[field].find_first_of("\r\n");
            if (at == std::string::npos) continue;
            std::string_view header = kHeaders[field];
            // Strips the blanks in front of the header. find_first_not_of gives npos for a header
            // of blanks, and removing more than the size is undefined, so std::min turns that case
            // into an empty header.
            header.remove_prefix(std::min(header.find_first_not_of(' '), header.size()));
            return "The " + std::string(header) + " of \"" +
                   std::string(ownName(cells[FieldName])) + "\" holds " +
                   MyFunctions::CharacterName(static_cast<unsigned char>(cells[field][at])) +
                   ". Please change it with \"Modify Values\" and save again.";
        }
    }
    return std::nullopt;
}

bool builtInSingleLevel(const fs::path& folder) {
    TextLines forCompare;
    // A compare file that cannot be read counts as not built in this view, which makes
    // saveContainer refuse the save.
    if (!readTextLines(folder / files::kForCompare, forCompare, nullptr)) return false;
    // The Single Level view leaves every level cell empty; the Multi Level view never does.
    return std::all_of(
        forCompare.lines.begin(), forCompare.lines.end(),
        [](const std::string& line) { return splitRecord(line)[FieldLevel].empty(); });
}

namespace {

// A marker or text file as it was before a save touched it, to be put back when the save fails.
class FileBackup {
public:
    // Reads the old content at construction, so the object has to exist before the first write to
    // the file.
    explicit FileBackup(fs::path file) : file_(std::move(file)) {
        std::error_code ec;
        existed_ = fs::exists(file_, ec);
        if (existed_) readFileBytes(file_, bytes_, nullptr);
    }
    // Puts back the old bytes, or removes the file when there was none before. A failure here is
    // not reported, because the save that calls it has already failed and has its own message.
    void restore() const {
        std::error_code ec;
        if (existed_)
            writeFileAtomically(file_, bytes_, nullptr);
        else
            fs::remove(file_, ec);
    }

private:
    fs::path file_;
    bool existed_ = false;
    std::string bytes_;
};

}  // namespace

bool saveContainer(BomSession& session, const SaveRequest& request,
                   const ContainerProgress& progress, std::string* error) {
    const fs::path& folder = session.folder;
    if (!session.buildFailure.empty()) return fail(error, unbuiltSaveMessage(session.buildFailure));
    // A line break inside a field would split its record in every file written below.
    if (std::optional<std::string> held = lineBreakInRecords(session)) return fail(error, *held);
    // A container always holds the single-level compare file: the compare, the version check and
    // the family BOM read it as such.
    if (!builtInSingleLevel(folder))
        return fail(error, "The BOM must be built in the Single Level view before it is saved.");

    // The record list first: when it cannot be written nothing else of the folder has changed.
    if (!writeExportFile(session.exportFile(), session.records, error)) return false;

    // A cache that is missing, or that was found unreadable and the thumbnails scaled again, is
    // written, so the next open reads it instead of scaling once more.
    std::error_code ec;
    if (session.thumbnails &&
        (!fs::exists(folder / files::kImageCache, ec) || session.thumbnails->cacheStale()) &&
        !session.thumbnails->writeCache(folder, error))
        return false;

    const fs::path creatorFile = folder / files::kCreator;
    const fs::path markerFile = folder / files::kNotLocked;
    // Both backups are taken before either file is touched. The record list and image cache
    // written above are not part of the undo.
    FileBackup creatorBefore(creatorFile), markerBefore(markerFile);
    // Returns false so that each failing step can end the save with "return undo()".
    auto undo = [&] {
        creatorBefore.restore();
        markerBefore.restore();
        return false;
    };
    const std::string creator = " " + request.userName;
    bool creatorWritten = false;
    // A plain save leaves the creator and the lock state as they are in the folder; just "save as"
    // may change them.
    if (request.saveAs) {
        // The creator file is rewritten when the folder has one and is not created otherwise.
        // creatorWritten remembers this, so that the session's header changes along with the file.
        if (fs::exists(creatorFile, ec)) {
            if (!writeTextLines(creatorFile, {creator}, error)) return undo();
            creatorWritten = true;
        }
        if (request.lock) {
            // Locking means removing the marker. A marker that is already missing is no error for
            // fs::remove, so a locked BOM can be saved as locked again.
            fs::remove(markerFile, ec);
            if (ec) {
                fail(error, "Cannot lock the BOM: " + ec.message());
                return undo();
            }
        } else if (!writeFileAtomically(markerFile, "", error)) {
            return undo();
        }
    }
    FileStamp saved;
    // Runs when the new archive is written but not yet in place. The stamp is taken here and not
    // after the save, so it belongs to this file even if someone replaces the container right
    // afterwards.
    auto beforeReplace = [&](const FileStamp& written, std::string* reason) {
        // Another save that came while this one was packing is not replaced.
        if (request.replaces && fileStamp(request.container) != *request.replaces)
            return fail(reason, "\"" + request.container.string() +
                                    "\" was saved by someone else while this BOM was being "
                                    "saved. It was not replaced.");
        saved = written;
        return true;
    };
    if (!packContainer(folder, request.container, containerPassword(), progress, error,
                       beforeReplace))
        return undo();
    // From here on the save has succeeded. Changing the session earlier would make a failed save
    // look like the opened container, and saveConflict would compare with the wrong stamp.
    if (creatorWritten) session.header.creator = creator;
    session.container = request.container;
    session.containerStamp = saved;
    return true;
}

}  // namespace bom
