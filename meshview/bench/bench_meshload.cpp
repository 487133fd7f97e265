// Loads one STL, OBJ or RSM file through the viewer's readers, welding and topology, and prints
// the seconds and resident memory of each phase and one summary line:
//   vertices=V triangles=T boundary_edges=E seconds=S peak_mb=M
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include "meshview/formats/formats.h"
#include "meshview/model/parallel.h"

using namespace meshview;

namespace {

using Clock = std::chrono::steady_clock;

// The resident and peak resident memory of this process in MB (VmRSS and VmHWM).
std::pair<double, double> ResidentMb() {
    double rss = 0, peak = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof(line), f)) {
            long kb = 0;
            if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) rss = kb / 1024.0;
            if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) peak = kb / 1024.0;
        }
        std::fclose(f);
    }
    return {rss, peak};
}

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Prints the phases as the reader reports them through its progress texts.
class cPhaseProgress : public cProcProgressNull {
public:
    explicit cPhaseProgress(Clock::time_point start) : start_(start), phaseStart_(start) {}
    void SetText(const wchar_t* format, ...) override {
        va_list arguments;
        va_start(arguments, format);
        std::wstring text = FormatProgressText(format, arguments);
        va_end(arguments);
        EndPhase();
        phase_ = std::string(text.begin(), text.end());
    }
    void EndPhase() {
        auto [rss, peak] = ResidentMb();
        std::printf("%-28s %8.3f s  resident %6.1f MB, peak %6.1f MB\n", phase_.c_str(),
                    Since(phaseStart_), rss, peak);
        phaseStart_ = Clock::now();
    }

private:
    Clock::time_point start_, phaseStart_;
    std::string phase_ = "read and weld";
};

std::string LowerExtension(const std::filesystem::path& path) {
    std::string e = path.extension().string();
    for (char& c : e)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_meshload FILE.(stl|obj|rsm)\n");
        return 2;
    }
    const std::filesystem::path path = argv[1];
    const std::string extension = LowerExtension(path);
    cTexturedMesh mesh;
    const auto start = Clock::now();
    cPhaseProgress progress(start);
    bool ok = false;
    if (extension == ".stl") {
        ok = ReadStlFile(&progress, &mesh, path);
    } else if (extension == ".obj") {
        ok = ReadObjFile(&progress, path, &mesh);
    } else if (extension == ".rsm") {
        ok = ReadRsmFile(path, &mesh, &progress);
    } else {
        std::fprintf(stderr, "bench_meshload: unknown extension %s\n", extension.c_str());
        return 2;
    }
    progress.EndPhase();
    const double seconds = Since(start);
    if (!ok) {
        std::fprintf(stderr, "bench_meshload: Failed to load the file %s\n", argv[1]);
        return 1;
    }
    // Counted on all cores: the summary should not add much to the time the process takes.
    std::atomic<size_t> boundaryEdges{0};
    ParallelFor(mesh.GetTriangleCount(), [&](size_t begin, size_t end, unsigned) {
        size_t open = 0;
        for (size_t i = begin; i < end; ++i)
            for (int k = 0; k < 3; ++k)
                open += !mesh.Triangle(uint32_t(i)).HasNeighbour(k);
        boundaryEdges += open;
    });
    std::printf("vertices=%u triangles=%u boundary_edges=%zu seconds=%.3f peak_mb=%.1f\n",
                mesh.GetVertexCount(), mesh.GetTriangleCount(), boundaryEdges.load(), seconds,
                ResidentMb().second);
    return 0;
}
