/*
 * Builds a family BOM from saved containers in phases that run strictly in order, since each one
 * uses what the last left behind. Containers are unpacked to temporary folders, their compare
 * files are split once as a reference, and thumbnails and then member data are read into a list
 * that finally feeds the family. The clock restarts for each timed phase, so reading and checking
 * done between phases stays out of the figures.
 */
#include "family_build.h"

#include <chrono>
#include <memory>

#include "bom/record.h"
#include "bom/text_file.h"

namespace bom::bench {
namespace fs = std::filesystem;
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Returns false in every case, so a caller can report and leave in one statement; only the first
// message is passed on.
bool failWith(const FamilyOutcome& outcome, std::string* error) {
    if (error) *error = outcome.messages.empty() ? "failed" : outcome.messages.front().text;
    return false;
}

}  // namespace

bool buildFamilyFromMembers(const std::vector<fs::path>& containers, const FamilyIo& io,
                            FamilyBom& family, FamilyBuildTimes& times, std::string* error) {
    // Cleared first, so after a failure the phases not reached read 0 rather than figures from an
    // earlier call.
    times = {};
    if (containers.empty()) {
        if (error) *error = "no member containers";
        return false;
    }
    // Index m means the same member in containers, folders and members, so the order of insertion
    // must be kept.
    std::vector<std::unique_ptr<TempBomFolder>> folders;
    auto start = Clock::now();
    for (const auto& container : containers) {
        auto folder = TempBomFolder::create(io.userFolder, error);
        if (!folder || !openContainer(container, folder->path(), io.password, {}, error))
            return false;
        folders.push_back(std::move(folder));
    }
    times.unpack = secondsSince(start);

    // The reference: every compare file read and every line split into its cells.
    start = Clock::now();
    size_t cellsSeen = 0;
    Cells cells;
    for (const auto& folder : folders) {
        TextLines lines;
        if (!readTextLines(folder->path() / files::kForCompare, lines, error)) return false;
        for (const auto& line : lines.lines) {
            splitRecordInto(line, cells);
            cellsSeen += cells[FieldName].size();
        }
    }
    times.split = secondsSince(start);
    if (cellsSeen == 0 && error) *error = "empty compare files";

    std::vector<FamilyMember> members(folders.size());
    start = Clock::now();
    for (size_t m = 0; m < folders.size(); ++m) {
        FamilyOutcome read = FamilyBom::readMemberThumbnails(folders[m]->path(), members[m]);
        if (!read.ok) return failWith(read, error);
    }
    times.thumbs = secondsSince(start);

    // The compare and date files of members 2 .. n are read outside the timing (the reference
    // covers reading); member 1's compare file is read by the start and counted in it.
    for (size_t m = 1; m < folders.size(); ++m) {
        // readMember fills this same element, so the thumbnails and names already read are held
        // aside and put back afterwards.
        std::vector<Image> thumbnails = std::move(members[m].thumbnails);
        std::vector<std::string> names = std::move(members[m].pictureNames);
        FamilyOutcome read = FamilyBom::readMember(folders[m]->path(),
                                                   containers[m].filename().string(), members[m]);
        if (!read.ok) return failWith(read, error);
        members[m].thumbnails = std::move(thumbnails);
        members[m].pictureNames = std::move(names);
    }
    FamilyOutcome checked = FamilyBom::checkLoadedBom(folders[0]->path());
    if (!checked.ok) return failWith(checked, error);

    start = Clock::now();
    LoadedBom first;
    first.folder = folders[0]->path();
    first.title = " " + containers[0].filename().string();
    first.creationDate = " 01.12.2026 09:30:00";
    // These point into members[0], which must stay in place during the start; the loop below moves
    // out only elements from 1 on.
    first.pictureNames = &members[0].pictureNames;
    first.thumbnails = &members[0].thumbnails;
    FamilyOutcome started = family.start(first);
    if (!started.ok) return failWith(started, error);
    for (size_t m = 1; m < members.size(); ++m)
        if (!family.addMember(std::move(members[m]), error)) return false;
    times.match = secondsSince(start);

    // Runs after the last clock reading, so deleting the folders is not counted as matching.
    for (auto& folder : folders)
        folder->remove();
    return true;
}

}  // namespace bom::bench
