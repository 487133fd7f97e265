// bench_toolstart [--no-session-bus] [--before PROGRAM] [RUNS]: the time from the start of
// Slotmark (as the launcher starts it, with the launcher's window and the CATIA stand-in present)
// until its dialog window is mapped, and the same for a minimal Qt Widgets program that maps an
// empty dialog (the floor). Each is started RUNS times (default 20) in turns; the medians end the
// output:
//   tool_ms=A floor_ms=B ratio=R
// --before PROGRAM times another build of Slotmark (an earlier one, say) in the same turns, first
// or last by turns, so that both meet the same load of the machine; its medians come on the line
// before: before_ms=A before_ratio=R
// Needs an X display of its own (cmake/with-private-display.sh). The bench learns of each map
// from the X server's notification, the moment it happens.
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

#include <poll.h>
#include <xcb/xcb.h>

#include "platform/desktop.h"
#include "testing/tool_session.h"
#include "testing/wait.h"

namespace desktop = platform::desktop;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Whether the window is a visible top-level one of the process (of `formClass` when given),
// placed on the screen.
bool isPlacedWindowOf(const desktop::WindowInfo& w, pid_t pid, const std::string& formClass) {
    if (w.processId != uint32_t(pid) || !w.visible) return false;
    if (!formClass.empty() && w.className != formClass) return false;
    auto rect = desktop::windowRect(w.handle);
    return rect && rect->top >= 0 && rect->left >= 0;
}

desktop::WindowHandle mappedWindow(pid_t pid, const std::string& formClass) {
    for (const desktop::WindowInfo& w : desktop::topLevelWindows())
        if (isPlacedWindowOf(w, pid, formClass)) return w.handle;
    return 0;
}

// Map notifications of the root window's children: the bench waits for them instead of asking
// the X server for its window list again and again, which would keep the server busy while the
// measured program speaks to it.
class MapWatch {
public:
    MapWatch() {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_)) return;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
    }
    ~MapWatch() { xcb_disconnect(connection_); }
    bool connected() const { return !xcb_connection_has_error(connection_); }
    // Forgets what was mapped before.
    void drain() {
        while (xcb_generic_event_t* e = xcb_poll_for_event(connection_))
            std::free(e);
    }
    // The next window mapped or moved, or 0 when none within `timeout`.
    desktop::WindowHandle next(std::chrono::milliseconds timeout) {
        const auto end = Clock::now() + timeout;
        for (;;) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(connection_)) {
                const uint8_t type = e->response_type & 0x7f;
                desktop::WindowHandle w = 0;
                if (type == XCB_MAP_NOTIFY)
                    w = reinterpret_cast<xcb_map_notify_event_t*>(e)->window;
                if (type == XCB_CONFIGURE_NOTIFY)
                    w = reinterpret_cast<xcb_configure_notify_event_t*>(e)->window;
                std::free(e);
                if (w) return w;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            if (left.count() <= 0 || xcb_connection_has_error(connection_)) return 0;
            pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
            ::poll(&fd, 1, int(std::min<long>(left.count(), 100)));
        }
    }

private:
    xcb_connection_t* connection_ = nullptr;
};

// Milliseconds from the start until the window is mapped; negative when it does not show.
double timeStart(MapWatch& watch,
                 const std::function<std::unique_ptr<testing_support::Child>()>& start,
                 const std::string& formClass) {
    watch.drain();
    const auto begin = Clock::now();
    std::unique_ptr<testing_support::Child> child = start();
    desktop::WindowHandle window = 0;
    while (!window && child->running() && Clock::now() - begin < 20s) {
        desktop::WindowHandle w = watch.next(100ms);
        if (!w) continue;
        if (auto info = desktop::windowInfo(w);
            info && isPlacedWindowOf(*info, child->pid(), formClass))
            window = w;
    }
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
    MapWatch watch;
    if (!watch.connected()) {
        std::fprintf(stderr, "bench_toolstart: no connection to the X display\n");
        return 1;
    }
    // The other build under a name of its own beside Slotmark, as the launcher would start it.
    if (!before.empty()) std::filesystem::copy_file(before, session.tool("SlotmarkBefore"));
    const auto timeBefore = [&] {
        return timeStart(
            watch,
            [&] {
                return std::make_unique<testing_support::Child>(
                    session.tool("SlotmarkBefore"), std::vector<std::string>{"Slotmark"});
            },
            "TOptionFormTB");
    };
    std::vector<double> tool, floor, earlier;
    for (int run = 0; run < runs; ++run) {
        if (!before.empty() && run % 2 == 0) earlier.push_back(timeBefore());
        double t = timeStart(
            watch, [&] { return session.startTool("Slotmark", {"Slotmark"}); }, "TOptionFormTB");
        double f = timeStart(
            watch,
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
