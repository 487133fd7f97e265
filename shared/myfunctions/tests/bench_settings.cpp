// Measures one settings read (open, read, close) as the first thing a fresh process does.
//   bench_settings [PROCESSES]
// Fills a store with 2,000 values, starts PROCESSES (default 200) copies of itself that each
// time one ReadRegString, and prints the median and the 95th percentile.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "myfunctions/settings.h"
#include "platform/registry.h"

using namespace platform::registry;

// Plays both parts. Given --one it is the child: it times a single read and prints the nanoseconds
// for the parent. Otherwise it fills a store, puts its path into the environment that the children
// inherit, and collects their times.
int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--one") {
        auto start = std::chrono::steady_clock::now();
        std::string value = MyFunctions::ReadRegString("Tessa\\Tool77", "Value13", "");
        auto end = std::chrono::steady_clock::now();
        // Checked after the clock has stopped, so it costs no measured time. A child that read the
        // wrong text prints no number, which the parent takes as a failure.
        if (value != "text 77/13") return 1;
        if (std::getenv("BENCH_WARM")) {
            auto warmStart = std::chrono::steady_clock::now();
            MyFunctions::ReadRegString("Tessa\\Tool77", "Value13", "");
            auto warmEnd = std::chrono::steady_clock::now();
            // Goes to stderr, because the parent reads the first number on stdout as the result.
            std::fprintf(
                stderr, "warm %lld us\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::microseconds>(warmEnd - warmStart)
                        .count()));
        }
        std::printf("%lld\n",
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count()));
        return 0;
    }
    // Must be at least 1, as the median and the percentile are picked out of the results.
    int processes = argc > 1 ? std::atoi(argv[1]) : 200;
    // The process id keeps the folders of simultaneous runs apart.
    auto folder =
        std::filesystem::temp_directory_path() / ("bench-settings-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::string file = (folder / "registry.db").string();
    ::setenv("TESSA_REGISTRY", file.c_str(), 1);
    Registry store(file);
    // 20 tools with 100 values each make the 2,000. Tool77 with Value13 is among them, holding the
    // "text 77/13" the child expects. The key has the Software prefix here, since only the
    // MyFunctions calls add it themselves.
    for (int tool = 60; tool < 80; ++tool)
        for (int v = 0; v < 100; ++v)
            store.setValue(Root::CurrentUser, "Software\\Tessa\\Tool" + std::to_string(tool),
                           "Value" + std::to_string(v),
                           Value::string("text " + std::to_string(tool) + "/" + std::to_string(v)));

    std::vector<double> ms;
    for (int i = 0; i < processes; ++i) {
        std::string command = std::string(argv[0]) + " --one";
        FILE* pipe = ::popen(command.c_str(), "r");
        long long ns = 0;
        if (!pipe || std::fscanf(pipe, "%lld", &ns) != 1) {
            std::fprintf(stderr, "child failed\n");
            return 1;
        }
        ::pclose(pipe);
        ms.push_back(ns / 1e6);
    }
    // Sorted, so that an index is a rank: with 200 runs the median is element 100 and the 95th
    // percentile element 190.
    std::sort(ms.begin(), ms.end());
    std::printf(
        "fresh-process settings read: processes=%d median_ms=%.3f p95_ms=%.3f max_ms=%.3f\n",
        processes, ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.back());
    std::filesystem::remove_all(folder);
    return 0;
}
