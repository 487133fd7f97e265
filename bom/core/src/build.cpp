#include "bom/build.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <new>
#include <stdexcept>

#include "bom/numbers.h"
#include "bom/parallel.h"

namespace bom {
namespace {

class NoProgress : public BuildProgress {};

// Reads a marker file, or writes `fallback` to it as one line when it is absent.
std::string markerOrCreate(const std::filesystem::path& file, const std::string& fallback) {
    std::string value;
    if (readMarker(file, value)) return value;
    std::string error;
    writeTextLines(file, {fallback}, &error);  // a folder that cannot be written keeps no stamp
    return fallback;
}

}  // namespace

std::string creationStamp(std::chrono::system_clock::time_point when) {
    std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&t, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, " %d.%m.%Y %H:%M:%S", &local);
    return buffer;
}

std::string currentUserName() {
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_name)
        return entry->pw_name;
    const char* user = std::getenv("USER");
    return user ? user : "";
}

FileStamp fileStamp(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return {};
    return {true, uint64_t(info.st_dev), uint64_t(info.st_ino), uint64_t(info.st_size),
            int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

bool BomSession::loadRecords(std::string* error) {
    bool loaded = readExportFile(exportFile(), records, error);
    // The index serves the grid, which only the build makes: the build that follows makes it at
    // its end, when its own working memory is given back, instead of holding it through the
    // build's peak.
    index = RecordIndex();
    return loaded;
}

void BomSession::replaceRecord(size_t line, std::string_view text) {
    index.replaced(line, records.lines.at(line), text);
    records.lines.set(line, text);
    records.lines.compactIfWasteful();
}

void BomSession::insertRecord(size_t line, std::string_view text) {
    if (line < 1 || line > records.lines.size()) throw std::out_of_range("record line");
    index.inserted(line, text);
    records.lines.insert(line, text);
    records.lines.compactIfWasteful();
}

void BomSession::removeRecord(size_t line) {
    index.removed(line, records.lines.at(line));
    records.lines.erase(line);
    records.lines.compactIfWasteful();
}

BuildOutcome build(BomSession& session, const BuildEnvironment& environment) {
    BuildOutcome outcome;
    if (session.building) {
        outcome.error = "The BOM is being built already.";
        return outcome;
    }
    session.building = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{session.building};
    // However the build ends, a save asks what it left (a failed build is not saved).
    struct Remember {
        BomSession& session;
        const BuildOutcome& outcome;
        ~Remember() {
            session.buildFailure = outcome.ok              ? std::string()
                                   : outcome.error.empty() ? "The BOM could not be built."
                                                           : outcome.error;
        }
    } remember{session, outcome};

    NoProgress noProgress;
    BuildProgress& progress = environment.progress ? *environment.progress : noProgress;
    auto now = environment.now ? environment.now() : std::chrono::system_clock::now();
    const std::filesystem::path& folder = session.folder;
    BomHeader& header = session.header;
    LineList& records = session.records.lines;

    session.conflicts = {};
    header.hintCount = 0;
    header.creationDate = markerOrCreate(folder / files::kDate, creationStamp(now));
    progress.processEvents();
    header.creator = markerOrCreate(folder / files::kCreator, " " + environment.userName);
    progress.processEvents();
    if (!readMarker(folder / files::kCustomerId, header.customerId)) header.customerId = "taldor";
    progress.processEvents();
    std::error_code ec;
    header.locked = !std::filesystem::exists(folder / files::kNotLocked, ec);
    progress.processEvents();

    PartNumberRules rules(header.customerId);
    std::string lowerId = header.customerId;
    for (char& c : lowerId)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The build's lasting changes (the fix-up below, the none-volume hint of zero-weight
    // products) reach the index when the build ends, however it ends: line by line when the
    // index was made of these very records, else by a rebuild.
    ChangedRecords changed;
    struct Reindex {
        BomSession& session;
        const ChangedRecords& changed;
        bool current;
        bool done = false;
        void finish() {
            if (done) return;
            done = true;
            if (!current) {
                session.index.rebuild(session.records.lines);
                return;
            }
            for (const auto& [line, before] : changed.before)
                session.index.replaced(line, before, session.records.lines[line]);
        }
        ~Reindex() { finish(); }
    } reindex{session, changed, session.index.indexes(records)};
    if (lowerId == "taldor") taldorFixup(records, rules, &changed);

    auto failed = [&](std::string error) {
        progress.hide();
        outcome.error = std::move(error);
        records.compactIfWasteful();
        return outcome;
    };
    // The record list itself serves as the buffer of the build: the steps work on working rows of
    // their own, and only the lasting none-volume hint is written into the list.
    try {
        if (records.empty()) throw ConversionError("The export file holds no line.");
        refuseTooDeepLevels(records);
        header.title = " " + std::string(records[0]);

        if (session.thumbnails) {
            std::string error;
            if (!session.thumbnails->make(folder, &progress, &error)) throw ConversionError(error);
        }
        BomGrid& grid = session.grid;
        WorkingRows rows;
        rows.fill(records);  // the working copy reads every "," as "."
        takeUnreadableWeightsAsMissing(rows, records);
        progress.show("Generating Bill of Material...", 100);
        productWeights(rows, records, &progress, &changed);
        std::string line0 = commaToPoint(records[0]);
        quantities(rows, &progress);
        progress.setPosition(10000);
        if (session.hideNoneVolume) removeNoneVolume(rows);
        FillResult filled = fillResult(rows);
        header.hintCount = filled.hintCount;
        header.totalWeight = filled.totalWeight;
        if (session.view == View::SingleLevel)
            singleLevelList(grid, rows, line0);
        else
            fillGrid(grid, rows, records.size());
        cleanNames(grid, session.view, session.view == View::MultiLevel, records.size());
        leftRightRules(grid);
        progress.hide();
    } catch (const std::bad_alloc&) {
        return failed("There is not enough memory to build the bill of materials.");
    } catch (const std::exception& failure) {
        return failed(failure.what());
    }
    // The working rows that pointed into the records are gone: the text of the lines the build
    // changed may go now.
    records.compactIfWasteful();

    // An index made afresh is made while forcompare.dat is written from the grid: neither reads
    // what the other writes. It is complete before anything else (the conflicts' window) may
    // paint the grid. The index is made in this thread, whose heap holds room the build's steps
    // left, so that its line tables take that room instead of new memory.
    std::string error;
    bool written = false;
    besideCaller(
        !reindex.current, [&] { reindex.finish(); },
        [&] { written = writeForCompare(folder / files::kForCompare, session.grid, &error); });
    if (!written) {
        outcome.error = error;
        return outcome;
    }
    if (!session.container.empty()) header.title = " " + session.container.filename().string();

    if (session.view == View::SingleLevel &&
        !runVersionCheck(folder, forCompareLines(session.grid), rules, environment.resolveConflicts,
                         session.conflicts, outcome))
        return outcome;
    outcome.ok = true;
    return outcome;
}

bool runVersionCheck(const std::filesystem::path& folder, const Lines& forCompare,
                     const PartNumberRules& rules,
                     const std::function<void(VersionConflicts&)>& resolve,
                     VersionConflicts& conflicts, BuildOutcome& outcome) {
    conflicts = findVersionConflicts(forCompare, rules);
    if (!conflicts.empty() && resolve) {
        resolve(conflicts);
        outcome.updateRequested = conflicts.empty();
    }
    outcome.versionMismatch = !conflicts.empty();
    return writeTextLines(folder / files::kVersionMismatch,
                          {outcome.versionMismatch ? "true" : "false"}, &outcome.error);
}

}  // namespace bom
