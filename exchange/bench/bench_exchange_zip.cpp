// bench_exchange_zip FOLDER [ZIP]: zips FOLDER as the exchange does (every file, deflate at the
// fastest level, no encryption) and prints one line:
//   files=N bytes=B zip_bytes=Z seconds=S max_rss_mb=M
// The zip goes to ZIP (kept) or to a temporary file (removed). compare_zip.sh runs it beside
// Info-ZIP's zip.

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/exchange_files.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [ZIP]\n", argv[0]);
        return 2;
    }
    const fs::path folder = argv[1];
    const bool keep = argc > 2;
    const fs::path zip = keep ? fs::path(argv[2])
                              : fs::temp_directory_path() /
                                    ("bench_exchange_zip_" + std::to_string(::getpid()) + ".zip");
    uint64_t bytes = 0;
    const auto entries = exchange::zipEntries(folder);
    for (const auto& entry : entries)
        bytes += fs::file_size(entry.source);

    const auto start = std::chrono::steady_clock::now();
    std::string error;
    if (!exchange::createZip(folder, zip, {}, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const uint64_t zipBytes = fs::file_size(zip);
    if (!keep) fs::remove(zip);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("files=%zu bytes=%llu zip_bytes=%llu seconds=%.3f max_rss_mb=%.1f\n",
                entries.size(), static_cast<unsigned long long>(bytes),
                static_cast<unsigned long long>(zipBytes), seconds, usage.ru_maxrss / 1024.0);
    return 0;
}
