// Solidscope's load and drawing of a large part, in the real form under an X server:
//
//   bench_solidscope FILE.vzk3d
//
// read_ms and edges_ms: reading the file and finding its edges (the best of three); literal_ms:
// the same edges by the earlier three-pass sort of endpoint sums, with a check that both find
// the same edges (they must where no two distinct edges share a midpoint, as on the generated
// torus and sphere). first_frame_ms: from the start of the form's timed load to the end of the
// first finished frame; redraw_ms: a later frame (median of five); pick_ms: the median of 20
// PickPart + UnprojectCursor at the centre of the view. Processor times on a line of their own;
// the last line holds the figures.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <set>
#include <vector>

#include "form_main.h"
#include "gl_view.h"
#include "qt_clock.h"
#include "solidview/scope/edges.h"
#include "solidview/scope/part.h"

namespace {

using namespace solidview::scope;

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double wallMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

struct Timing {
    double wall, cpu;
};

// The best of `runs` runs, by wall-clock time.
Timing best(int runs, const std::function<void()>& work) {
    Timing result{1e300, 0};
    for (int i = 0; i < runs; ++i) {
        const double w = wallMs(), c = cpuMs();
        work();
        const Timing t{wallMs() - w, cpuMs() - c};
        if (t.wall < result.wall) result = t;
    }
    return result;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

using Segment = std::pair<std::array<float, 3>, std::array<float, 3>>;

std::multiset<Segment> segments(const TCW3D& part, const std::vector<int32_t>& pairs) {
    std::multiset<Segment> out;
    auto point = [&](int32_t e) {
        return std::array<float, 3>{part.vertices[3 * e], part.vertices[3 * e + 1],
                                    part.vertices[3 * e + 2]};
    };
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        auto a = point(pairs[i]), b = point(pairs[i + 1]);
        out.insert(a < b ? Segment{a, b} : Segment{b, a});
    }
    return out;
}

// Runs the event loop until `done` holds or `timeoutMs` passed; false on the timeout.
bool runUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Qt's timers, with the moment the load starts noted (the third timer of the form).
class NotingClock : public solidscope::QtClock {
public:
    using QtClock::QtClock;
    double loadStarted = 0;
    int addTimer(std::function<void()> onTick) override {
        if (++added_ == 3)
            onTick = [this, onTick = std::move(onTick)] {
                loadStarted = wallMs();
                onTick();
            };
        return QtClock::addTimer(std::move(onTick));
    }

private:
    int added_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_solidscope FILE.vzk3d\n");
        return 2;
    }
    const std::filesystem::path file = argv[1];

    TCW3D part(file.filename().string());
    std::string error;
    bool readOk = true;
    const Timing read = best(3, [&] {
        part = TCW3D(file.filename().string());
        readOk = ReadPartFile(part, file, &error);
    });
    if (!readOk) {
        std::fprintf(stderr, "bench_solidscope: %s\n", error.c_str());
        return 1;
    }
    EdgeLists edges;
    const Timing edgeTime = best(3, [&] { edges = FindEdges(part.vertices, part.normals); });
    EdgeLists literal;
    const Timing literalTime =
        best(3, [&] { literal = FindEdgesByMidpoint(part.vertices, part.normals); });
    const bool sameEdges = segments(part, edges.feature) == segments(part, literal.feature) &&
                           segments(part, edges.open) == segments(part, literal.open);

    solidscope::useViewSurfaceFormat();
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setApplicationName("Solidscope");
    NotingClock clock(&app);
    solidscope::StartOptions options;
    options.arguments = {file.string()};
    options.programFolder = SOLIDSCOPE_FOLDER;
    options.settingsFile = std::filesystem::temp_directory_path() / "bench_solidscope.ini";
    options.clock = &clock;
    solidscope::TForm1 form(options);
    form.show();

    // Frames finish when the view has handed them to the window system.
    int swapped = 0;
    double lastSwap = 0;
    QObject::connect(form.view(), &QOpenGLWidget::frameSwapped, [&] {
        ++swapped;
        lastSwap = wallMs();
    });
    bool loaded = false;
    int swappedAtLoad = 0;
    double loadEnded = 0;
    QObject::connect(&form, &solidscope::TForm1::partLoaded, [&] {
        loaded = true;
        loadEnded = wallMs();
        swappedAtLoad = swapped;
    });
    if (!runUntil([&] { return loaded && swapped > swappedAtLoad; }, 600000)) {
        std::fprintf(stderr, "bench_solidscope: no frame after the load\n");
        return 1;
    }
    const double firstFrame = lastSwap - clock.loadStarted;
    const double lastSwapAtFirst = lastSwap;
    // Only the frames asked for from now on.
    clock.setTimer(form.timer1(), false, 25);
    clock.setTimer(form.timer2(), false, 10000);

    std::vector<double> redraws;
    for (int i = 0; i < 5; ++i) {
        const int before = swapped;
        const double start = wallMs();
        form.drawFrame();
        runUntil([&] { return swapped > before; }, 600000);
        redraws.push_back(lastSwap - start);
    }
    // Picking where the part is: the middle of the triangle at its highest vertex, which the
    // first view (from above) shows.
    const TCW3D& shown = *form.parts().current();
    size_t top = 0;
    for (size_t e = 0; e < shown.entryCount(); ++e)
        if (shown.vertex(e).z > shown.vertex(top).z) top = e;
    Vec3d middle{};
    for (size_t e = top / 3 * 3; e < top / 3 * 3 + 3; ++e)
        middle = middle + (1.0 / 3) * toDouble(shown.vertex(e));
    const int w = form.view()->width(), h = form.view()->height();
    const auto at = ProjectToScreen(middle, ModelViewMatrix(form.camera()),
                                    *ProjectionMatrix(form.camera(), w, h, form.renderer().bounds),
                                    {0, 0, w, h}, h);
    const int cx = at ? at->x : w / 2, cy = at ? at->y : h / 2;
    std::vector<double> picks;
    int hit = -1;
    const double pickCpuStart = cpuMs();
    for (int i = 0; i < 20; ++i) {
        const double start = wallMs();
        hit = form.view()->PickPart(cx, cy);
        form.view()->UnprojectCursor(cx, cy);
        picks.push_back(wallMs() - start);
    }
    const double pickCpu = (cpuMs() - pickCpuStart) / 20;

    std::printf("same_edges_as_literal=%s hit=%d load_average=", sameEdges ? "yes" : "no", hit);
    if (FILE* load = std::fopen("/proc/loadavg", "r")) {
        double one = 0, five = 0, fifteen = 0;
        if (std::fscanf(load, "%lf %lf %lf", &one, &five, &fifteen) == 3)
            std::printf("%.2f,%.2f,%.2f", one, five, fifteen);
        std::fclose(load);
    }
    std::printf(" load_ms=%.0f frame_after_load_ms=%.0f", loadEnded - clock.loadStarted,
                lastSwapAtFirst - loadEnded);
    std::printf("\ncpu: read_ms=%.0f edges_ms=%.0f literal_ms=%.0f pick_ms=%.0f\n", read.cpu,
                edgeTime.cpu, literalTime.cpu, pickCpu);
    std::printf(
        "triangles=%zu feature_edges=%zu open_edges=%zu read_ms=%.0f edges_ms=%.0f "
        "first_frame_ms=%.0f redraw_ms=%.0f pick_ms=%.0f literal_ms=%.0f\n",
        part.vertices.size() / 9, edges.feature.size() / 2, edges.open.size() / 2, read.wall,
        edgeTime.wall, firstFrame, median(redraws), median(picks), literalTime.wall);
    form.close();
    return 0;
}
