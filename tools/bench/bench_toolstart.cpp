// bench_toolstart [--no-session-bus] [--before PROGRAM] [RUNS]: the time from the start of
// Slotmark (as the launcher starts it, with the launcher's window and the CATIA stand-in present)
// until its dialog window is mapped, and the same for a minimal Qt Widgets program that maps an
// empty dialog (the floor). Each is started RUNS times (default 20) in turns; the medians end the
// output:
//   tool_ms=A floor_ms=B ratio=R
// --before PROGRAM times another build of Slotmark (an earlier one, say) in the same turns, first
// or last by turns, so that both meet the same load of the machine; its medians come on the line
// before: before_ms=A before_ratio=R
// Needs an X display of its own (cmake/with-private-display.sh).
//
// A desktop session has a message bus, which every Qt program asks, when it shows its first text,
// whether assistive technology listens. Without a bus, libdbus tries to launch one instead (a fork
// of the asking program), which a desktop user never pays. The runs get a private bus of their
// own, as on a desktop; --no-session-bus measures on the bare X server.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "testing/tool_session.h"
#include "testing/wait.h"

namespace desktop = platform::desktop;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// A visible top-level window of the process (of `formClass` when given), placed on the screen.
desktop::WindowHandle mappedWindow(pid_t pid, const std::string& formClass) {
    for (const desktop::WindowInfo& w : desktop::topLevelWindows()) {
        if (w.processId != uint32_t(pid) || !w.visible) continue;
        if (!formClass.empty() && w.className != formClass) continue;
        auto rect = desktop::windowRect(w.handle);
        if (rect && rect->top >= 0 && rect->left >= 0) return w.handle;
    }
    return 0;
}

// Milliseconds from the start until the window is mapped; negative when it does not show.
double timeStart(const std::function<std::unique_ptr<testing_support::Child>()>& start,
                 const std::string& formClass) {
    const auto begin = Clock::now();
    std::unique_ptr<testing_support::Child> child = start();
    desktop::WindowHandle window = 0;
    while (!window && child->running() && Clock::now() - begin < 20s)
        window = mappedWindow(child->pid(), formClass);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    // Closed until it has ended, so that the next start finds no instance running.
    for (int attempt = 0; attempt < 10 && child->running(); ++attempt) {
        if (desktop::WindowHandle current = mappedWindow(child->pid(), formClass))
            desktop::postClose(current);
        child->wait(1s);
    }
    return window ? ms : -1;
}

// A private session bus for the programs that this process starts from now on.
class SessionBus {
public:
    ~SessionBus() {
        daemon_.reset();
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }

    bool start() {
        char folder[] = "/tmp/bench-bus-XXXXXX";
        if (!::mkdtemp(folder)) return false;
        folder_ = folder;
        const std::filesystem::path socket = folder_ / "bus";
        const std::string address = "unix:path=" + socket.string();
        daemon_ = std::make_unique<testing_support::Child>(
            "dbus-daemon",
            std::vector<std::string>{"--session", "--nofork", "--address=" + address});
        if (!testing_support::waitUntil(
                [&] { return std::filesystem::exists(socket) || !daemon_->running(); }, 5s) ||
            !daemon_->running())
            return false;
        return ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1) == 0;
    }

private:
    std::filesystem::path folder_;
    std::unique_ptr<testing_support::Child> daemon_;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool sessionBus = true;
    int runs = 20;
    std::filesystem::path before;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--no-session-bus")
            sessionBus = false;
        else if (std::string(argv[i]) == "--before" && i + 1 < argc)
            before = argv[++i];
        else
            runs = std::max(1, std::atoi(argv[i]));
    }
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr,
                     "bench_toolstart: no X display (run it through with-private-display.sh)\n");
        return 2;
    }
    SessionBus bus;
    if (sessionBus && !bus.start()) {
        std::fprintf(stderr,
                     "bench_toolstart: the private session bus did not start "
                     "(dbus-daemon; --no-session-bus measures without one)\n");
        return 1;
    }
    std::printf("session bus: %s\n", sessionBus ? "private dbus-daemon" : "none");
    tool_session::Session session({TOOL_FILES(SLOTMARK)});
    if (!session.startCatia() || !session.startLauncher()) {
        std::fprintf(stderr, "bench_toolstart: the CATIA stand-in or the launcher did not start\n");
        return 1;
    }
    // The other build under a name of its own beside Slotmark, as the launcher would start it.
    if (!before.empty()) std::filesystem::copy_file(before, session.tool("SlotmarkBefore"));
    const auto timeBefore = [&] {
        return timeStart(
            [&] {
                return std::make_unique<testing_support::Child>(
                    session.tool("SlotmarkBefore"), std::vector<std::string>{"Slotmark"});
            },
            "TOptionFormTB");
    };
    std::vector<double> tool, floor, earlier;
    for (int run = 0; run < runs; ++run) {
        if (!before.empty() && run % 2 == 0) earlier.push_back(timeBefore());
        double t =
            timeStart([&] { return session.startTool("Slotmark", {"Slotmark"}); }, "TOptionFormTB");
        double f = timeStart(
            [] {
                return std::make_unique<testing_support::Child>(TOOLSTART_FLOOR,
                                                                std::vector<std::string>{});
            },
            "");
        if (!before.empty() && run % 2 == 1) earlier.push_back(timeBefore());
        if (t < 0 || f < 0 || (!earlier.empty() && earlier.back() < 0)) {
            std::fprintf(stderr, "bench_toolstart: a dialog did not show (run %d)\n", run + 1);
            return 1;
        }
        std::printf("run %2d  tool %8.1f ms  floor %8.1f ms", run + 1, t, f);
        if (!earlier.empty()) std::printf("  before %8.1f ms", earlier.back());
        std::printf("\n");
        std::fflush(stdout);
        tool.push_back(t);
        floor.push_back(f);
    }
    const double a = median(tool), b = median(floor);
    if (!earlier.empty())
        std::printf("before_ms=%.1f before_ratio=%.2f\n", median(earlier), median(earlier) / b);
    std::printf("tool_ms=%.1f floor_ms=%.1f ratio=%.2f\n", a, b, a / b);
    return 0;
}
