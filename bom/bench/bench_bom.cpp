// bench_bom EXPORT_FOLDER [--thumbnails]
//     Builds the single- and the multi-level BOM of an export folder and ends with the line
//     "records=N single_rows=S multi_rows=M seconds=T" (T: both builds with their loading).
//     Before it: the time to merely read and split the export file's lines, and each build alone;
//     after it, side by side in the same run: "awk -F';'" splitting the same file, each figure's
//     ratio to it, and the memory peak of one build of each view (in a process of its own)
//     against the file's size; beside it the peak of the same process that builds nothing (its
//     libraries and start-up) and what a build adds to that.
// bench_bom --container FOLDER ARCHIVE
//     Saves the folder into a container and opens it again; prints the seconds of each.
// bench_bom --steps FOLDER
//     The seconds of each step of a build, for each view.
// bench_bom --memory single|multi FOLDER
//     The resident memory and its peak after each step of one build of the view (forcompare.dat
//     written beside the index, as the build does), with the anonymous part of the resident
//     memory and the heap's chunks in use and free (mallinfo2, every thread's arena and the
//     chunks mapped on their own). The free room also counts pages never touched: what the heap
//     keeps resident is at most anon_mb - heap_used_mb, less what the process holds besides
//     (about that difference at the start: thread stacks and the like).
// Each figure is the best of three runs.
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bom/build.h"
#include "bom/container.h"
#include "bom/parallel.h"
#include "bom/steps.h"
#include "bom/thumbnails.h"
#include "platform/memory.h"
#include "platform/process.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 3;

double since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

int fail(const std::string& message) {
    std::fprintf(stderr, "bench_bom: %s\n", message.c_str());
    return 1;
}

double readAndSplit(const std::filesystem::path& file, size_t& lines) {
    auto start = Clock::now();
    bom::TextLineList text;
    bom::readExportFile(file, text, nullptr);
    lines = text.lines.size();
    return since(start);
}

// Runs a program to its end with its output discarded: its seconds and its memory peak in bytes.
struct ChildRun {
    double seconds = 0;
    long peakBytes = 0;
    bool ok = false;
};
ChildRun runChild(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ChildRun run;
    auto start = Clock::now();
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return run;
    run.seconds = since(start);
    run.peakBytes = usage.ru_maxrss * 1024L;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// One build of a view, alone in this process (--one-build): what the memory peak is measured on.
int oneBuild(const std::filesystem::path& folder, bom::View view) {
    bom::BomSession session;
    session.folder = folder;
    session.view = view;
    std::string error;
    if (!session.loadRecords(&error)) return fail(error);
    bom::BuildEnvironment environment;
    environment.userName = "bench";
    bom::BuildOutcome outcome = bom::build(session, environment);
    return outcome.ok ? 0 : fail(outcome.error);
}

// The steps of a build one by one, as build() runs them: `step(name, fn)` runs each. With
// `besideAsBuilt` forcompare.dat is written beside the index as one step, as build() makes them.
template <class Step>
void buildSteps(const std::filesystem::path& folder, bom::View view, Step step,
                bool besideAsBuilt = false) {
    bom::BomSession session;
    session.folder = folder;
    std::string error;
    bom::LineList& records = session.records.lines;
    step("load", [&] { bom::readExportFile(session.exportFile(), session.records, &error); });
    // A load leaves the index empty: the build asks whether it is current, and makes it at its end.
    step("fingerprint", [&] { (void)session.index.indexes(records); });
    step("taldor", [&] { bom::taldorFixup(records, bom::PartNumberRules()); });
    bom::WorkingRows rows;
    step("fill", [&] { rows.fill(records); });
    step("weights", [&] { bom::productWeights(rows, records); });
    step("quantities", [&] { bom::quantities(rows); });
    step("fillResult", [&] { (void)bom::fillResult(rows); });
    bom::BomGrid& grid = session.grid;
    step("grid", [&] {
        if (view == bom::View::SingleLevel)
            bom::singleLevelList(grid, rows, std::string(records[0]));
        else
            bom::fillGrid(grid, rows);
    });
    step("cleanNames", [&] { bom::cleanNames(grid, view, view == bom::View::MultiLevel); });
    step("leftRight", [&] { bom::leftRightRules(grid); });
    step("rowsReleased", [&] { bom::WorkingRows releasedRows = std::move(rows); });
    // Made and written in one pass, as build() does.
    auto forCompare = [&] { bom::writeForCompare(folder / "bench-forcompare.dat", grid, &error); };
    auto index = [&] { session.index.rebuild(records); };
    if (besideAsBuilt)
        step("forcompare+index", [&] { bom::besideCaller(true, index, forCompare); });
    else
        step("forcompare", forCompare);
    if (view == bom::View::SingleLevel)
        step("conflicts", [&] {
            (void)bom::findVersionConflicts(bom::forCompareLines(grid), bom::PartNumberRules());
        });
    if (!besideAsBuilt) step("index", index);
    step("release", [&] { bom::BomSession released = std::move(session); });
    std::filesystem::remove(folder / "bench-forcompare.dat");
}

// The steps of a build (--steps), for each view: the best of kRuns runs of each step.
int benchSteps(const std::filesystem::path& folder) {
    std::vector<std::pair<std::string, double>> best[2];  // per view
    for (int run = 0; run < 2 * kRuns; ++run) {
        auto& steps = best[run % 2];
        size_t next = 0;
        buildSteps(folder, run % 2 ? bom::View::MultiLevel : bom::View::SingleLevel,
                   [&](const char* name, auto fn) {
                       auto start = Clock::now();
                       fn();
                       double seconds = since(start);
                       if (next == steps.size()) steps.emplace_back(name, seconds);
                       steps[next].second = std::min(steps[next].second, seconds);
                       ++next;
                   });
    }
    for (int i = 0; i < 2; ++i) {
        std::printf("%s\n", i == 0 ? "single" : "multi");
        for (const auto& [name, seconds] : best[i])
            std::printf("  %-16s %.4f\n", name.c_str(), seconds);
    }
    return 0;
}

// This process's resident memory, its peak so far and its anonymous part, in MB.
struct Resident {
    double resident = 0, peak = 0, anonymous = 0;
};
Resident residentMemory() {
    Resident memory;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        long kb = 0;
        if (std::sscanf(line.c_str(), "VmRSS: %ld kB", &kb) == 1) memory.resident = kb / 1024.0;
        if (std::sscanf(line.c_str(), "VmHWM: %ld kB", &kb) == 1) memory.peak = kb / 1024.0;
        if (std::sscanf(line.c_str(), "RssAnon: %ld kB", &kb) == 1) memory.anonymous = kb / 1024.0;
    }
    return memory;
}

// The steps of one build of a view (--memory), each followed by the resident memory, the peak so
// far and the heap: where the peak of a build arises, and what a step leaves behind.
int benchMemory(const std::filesystem::path& folder, bom::View view) {
    auto print = [](const char* name) {
        const Resident memory = residentMemory();
        const struct mallinfo2 heap = ::mallinfo2();
        std::printf(
            "%-16s rss_mb=%7.1f peak_mb=%7.1f anon_mb=%7.1f heap_used_mb=%7.1f "
            "heap_free_mb=%5.1f\n",
            name, memory.resident, memory.peak, memory.anonymous,
            static_cast<double>(heap.uordblks + heap.hblkhd) / 1048576.0,
            static_cast<double>(heap.fordblks) / 1048576.0);
    };
    print("start");
    buildSteps(
        folder, view,
        [&](const char* name, auto fn) {
            fn();
            print(name);
        },
        true);
    return 0;
}

int benchBuild(const std::filesystem::path& folder, bool thumbnails) {
    // The memory peaks first, while this process is small: a started process counts the memory
    // of its parent until its program is loaded.
    std::filesystem::path file = folder / bom::files::kExport;
    double fileBytes = static_cast<double>(std::filesystem::file_size(file));
    std::string self = platform::process::ownProgramPath().string();
    long peaks[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        ChildRun build = runChild({self, "--one-build", i == 0 ? "single" : "multi", folder});
        if (!build.ok) return fail("the build in a process of its own failed");
        peaks[i] = build.peakBytes;
    }
    ChildRun idle = runChild({self, "--one-build", "none", folder});
    if (!idle.ok) return fail("the process that builds nothing failed");
    const long basePeak = idle.peakBytes;

    // Every figure is the best of kRuns runs: the machine may be busy with other work.
    size_t lineCount = 0;
    double readSeconds = 1e9;
    for (int run = 0; run < kRuns; ++run)
        readSeconds = std::min(readSeconds, readAndSplit(folder / bom::files::kExport, lineCount));
    std::printf("read_split_seconds=%.4f lines=%zu\n", readSeconds, lineCount);

    size_t rows[2] = {0, 0};
    double seconds[2] = {0, 0};
    bom::View views[2] = {bom::View::SingleLevel, bom::View::MultiLevel};
    for (int i = 0; i < 2; ++i) {
        seconds[i] = 1e9;
        for (int run = 0; run < kRuns; ++run) {
            auto start = Clock::now();
            bom::BomSession session;
            bom::ThumbnailList list;
            session.folder = folder;
            session.view = views[i];
            if (thumbnails) session.thumbnails = &list;
            std::string error;
            if (!session.loadRecords(&error)) return fail(error);
            bom::BuildEnvironment environment;
            environment.userName = "bench";
            bom::BuildOutcome outcome = bom::build(session, environment);
            if (!outcome.ok) return fail(outcome.error);
            seconds[i] = std::min(seconds[i], since(start));
            rows[i] = session.grid.rowCount();
        }
        std::printf("%s_seconds=%.4f ratio_to_read=%.2f\n", i == 0 ? "single" : "multi", seconds[i],
                    seconds[i] / readSeconds);
    }
    std::printf("records=%zu single_rows=%zu multi_rows=%zu seconds=%.4f\n",
                lineCount ? lineCount - 1 : 0, rows[0], rows[1], seconds[0] + seconds[1]);

    // The same file split by awk in this run, beside the figures above.
    double awkSeconds = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        ChildRun awk = runChild({"awk", "-F;", "{ fields += NF } END { print fields }", file});
        if (!awk.ok) return fail("awk did not run");
        awkSeconds = std::min(awkSeconds, awk.seconds);
    }
    std::printf("awk_seconds=%.4f read_split/awk=%.2f single/awk=%.2f multi/awk=%.2f\n", awkSeconds,
                readSeconds / awkSeconds, seconds[0] / awkSeconds, seconds[1] / awkSeconds);
    std::printf(
        "file_mb=%.1f single_peak_mb=%.1f multi_peak_mb=%.1f single_peak/file=%.2f "
        "multi_peak/file=%.2f\n",
        fileBytes / 1e6, peaks[0] / 1e6, peaks[1] / 1e6, peaks[0] / fileBytes,
        peaks[1] / fileBytes);
    std::printf(
        "process_base_mb=%.1f single_build_mb=%.1f multi_build_mb=%.1f single_build/file=%.2f "
        "multi_build/file=%.2f\n",
        basePeak / 1e6, (peaks[0] - basePeak) / 1e6, (peaks[1] - basePeak) / 1e6,
        (peaks[0] - basePeak) / fileBytes, (peaks[1] - basePeak) / fileBytes);
    return 0;
}

int benchContainer(const std::filesystem::path& folder, const std::filesystem::path& archive) {
    std::string error;
    double save = 1e9, open = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        auto start = Clock::now();
        if (!bom::packContainer(folder, archive, bom::containerPassword(), {}, &error))
            return fail(error);
        save = std::min(save, since(start));
        std::filesystem::path target = archive;
        target += ".opened";
        std::filesystem::remove_all(target);
        start = Clock::now();
        if (!bom::openContainer(archive, target, bom::containerPassword(), {}, &error))
            return fail(error);
        open = std::min(open, since(start));
        std::filesystem::remove_all(target);
    }
    std::printf("save_seconds=%.4f open_seconds=%.4f bytes=%ju\n", save, open,
                static_cast<uintmax_t>(std::filesystem::file_size(archive)));
    return 0;
}

int run(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--steps") == 0) return benchSteps(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "--memory") == 0)
        return benchMemory(argv[3], std::strcmp(argv[2], "multi") == 0 ? bom::View::MultiLevel
                                                                       : bom::View::SingleLevel);
    // "none": the process as the builds start it, without a build (the base of their peaks).
    if (argc == 4 && std::strcmp(argv[1], "--one-build") == 0 && std::strcmp(argv[2], "none") == 0)
        return 0;
    if (argc == 4 && std::strcmp(argv[1], "--one-build") == 0)
        return oneBuild(argv[3], std::strcmp(argv[2], "multi") == 0 ? bom::View::MultiLevel
                                                                    : bom::View::SingleLevel);
    if (argc == 4 && std::strcmp(argv[1], "--container") == 0)
        return benchContainer(argv[2], argv[3]);
    if ((argc == 2 && argv[1][0] != '-') ||
        (argc == 3 && std::strcmp(argv[2], "--thumbnails") == 0))
        return benchBuild(argv[1], argc == 3);
    std::fprintf(stderr,
                 "usage: bench_bom EXPORT_FOLDER [--thumbnails]\n"
                 "       bench_bom --container FOLDER ARCHIVE\n"
                 "       bench_bom --steps FOLDER\n"
                 "       bench_bom --memory single|multi FOLDER\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // A missing folder or an unreadable export ends the bench with its reason, not an abort.
    try {
        return run(argc, argv);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "bench_bom: %s\n", failure.what());
        return 1;
    }
}
