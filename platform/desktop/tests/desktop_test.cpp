// The desktop layer against real windows of another process. The test program runs twice: on a
// bare X server and with a window manager (openbox); its CTest wrapper provides either.

#include "platform/desktop.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "testing/child.h"
#include "testing/display.h"
#include "testing/scratch.h"
#include "testing/wait.h"

using namespace platform::desktop;
using testing_support::Child;
using testing_support::waitUntil;
using namespace std::chrono_literals;

namespace {

[[maybe_unused]] const bool displayChecked = (testing_support::requireDisplay(), true);

std::vector<std::string> readLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A window_peer process with its log.
class Peer {
public:
    Peer(const testing_support::Scratch& scratch, const std::vector<std::string>& windows)
        : log_(scratch.path("peer-" + std::to_string(counter_++) + ".log")) {
        std::vector<std::string> arguments{log_.string()};
        arguments.insert(arguments.end(), windows.begin(), windows.end());
        testing_support::ChildOptions options;
        options.input = true;
        child_ = std::make_unique<Child>(WINDOW_PEER, arguments, options);
    }
    ~Peer() {
        child_->send("quit");
        child_->wait(2s);
    }
    uint32_t pid() const { return uint32_t(child_->pid()); }
    bool send(const std::string& line) { return child_->send(line); }
    bool saw(const std::string& line, std::chrono::milliseconds timeout = 5s) const {
        return waitUntil(
            [&] {
                auto lines = readLines(log_);
                return std::find(lines.begin(), lines.end(), line) != lines.end();
            },
            timeout);
    }
    std::vector<std::string> lines() const { return readLines(log_); }

private:
    static inline int counter_ = 0;
    std::filesystem::path log_;
    std::unique_ptr<Child> child_;
};

class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::signal(SIGPIPE, SIG_IGN);
        ASSERT_TRUE(available());
        withWindowManager_ = windowManagerRunning();
    }

    // Starts a peer and waits until its shown windows are exposed.
    std::unique_ptr<Peer> startPeer(const std::vector<std::string>& windows) {
        auto peer = std::make_unique<Peer>(scratch_, windows);
        EXPECT_TRUE(peer->saw("ready", 10s));
        return peer;
    }

    bool withWindowManager_ = false;
    testing_support::Scratch scratch_;
};

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

TEST_F(DesktopTest, EnumeratesVisibleWindowsOfAnotherProcess) {
    auto peer = startPeer(
        {"TPeerOne:Peer One", "TPeerTwo:Zwei Fenster \xC3\xA4", "TPeerHidden:Hidden One:hidden"});
    WindowHandle one = findWindow("TPeerOne");
    WindowHandle two = findWindow("tpeertwo");  // class names compare without letter case
    WindowHandle hidden = findWindow("TPeerHidden");
    ASSERT_NE(one, 0u);
    ASSERT_NE(two, 0u);
    ASSERT_NE(hidden, 0u);  // hidden windows are found by class too
    EXPECT_EQ(findWindow("TPeerOne", std::string_view("Peer One")), one);
    EXPECT_EQ(findWindow("TPeerOne", std::string_view("Other")), 0u);
    EXPECT_EQ(findWindow("TPeer"), 0u);  // whole class names only

    auto lines = visibleWindowLines();
    EXPECT_TRUE(contains(lines, std::to_string(one) + "~TPeerOne~Peer One"));
    EXPECT_TRUE(contains(lines, std::to_string(two) + "~TPeerTwo~Zwei Fenster \xC3\xA4"));
    for (const auto& line : lines)
        EXPECT_EQ(line.find("TPeerHidden"), std::string::npos);

    auto info = windowInfo(hidden);
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->visible);
    EXPECT_EQ(info->caption, "Hidden One");
    EXPECT_EQ(windowInfo(one)->processId, peer->pid());
    EXPECT_EQ(windowInfo(one)->instanceName, "tpeerone");

    // Only client windows: no manager frames or popups.
    for (const auto& w : topLevelWindows()) {
        if (w.processId == peer->pid()) {
            EXPECT_EQ(w.className.rfind("TPeer", 0), 0u) << w.className;
        }
    }
}

TEST_F(DesktopTest, CloseReachesTheCloseHandler) {
    auto peer = startPeer({"TPeerOne:One", "TPeerTwo:Two", "TPeerSentinel:Sentinel"});
    WindowHandle one = findWindow("TPeerOne");
    ASSERT_NE(one, 0u);
    ASSERT_TRUE(postClose(one));
    EXPECT_TRUE(peer->saw("close TPeerOne"));
    EXPECT_TRUE(waitUntil([&] { return !windowInfo(one) || !windowInfo(one)->visible; }));
    // The peer handles its windows' events in order: once a later close has arrived, the other
    // window would have seen one too.
    ASSERT_TRUE(postClose(findWindow("TPeerSentinel")));
    ASSERT_TRUE(peer->saw("close TPeerSentinel"));
    EXPECT_FALSE(contains(peer->lines(), "close TPeerTwo"));
    EXPECT_FALSE(postClose(0));
}

TEST_F(DesktopTest, EscapeReachesTheActivatedWindow) {
    auto peer = startPeer({"TPeerOne:One", "TPeerTwo:Two"});
    WindowHandle two = findWindow("TPeerTwo");
    ASSERT_TRUE(activate(two));
    ASSERT_TRUE(peer->saw("activate TPeerTwo"));
    ASSERT_TRUE(postEscape(two));
    EXPECT_TRUE(peer->saw("key TPeerTwo 1000000"));
    EXPECT_TRUE(peer->saw("keyup TPeerTwo 1000000"));
    // A later key (F12) proves that the peer has handled everything before it.
    ASSERT_TRUE(postKey(two, 0xffc9));
    ASSERT_TRUE(peer->saw("keyup TPeerTwo 100003b"));
    EXPECT_FALSE(contains(peer->lines(), "key TPeerOne 1000000"));
}

TEST_F(DesktopTest, ActivateBringsToFrontAndFocuses) {
    auto other = startPeer({"TOtherProgram:Other"});
    auto peer = startPeer({"TPeerOne:One"});
    WindowHandle one = findWindow("TPeerOne");
    WindowHandle foreign = findWindow("TOtherProgram");
    ASSERT_TRUE(activate(foreign));
    ASSERT_TRUE(waitUntil([&] { return foregroundWindow() == foreign; }));
    ASSERT_TRUE(activate(one));
    EXPECT_TRUE(peer->saw("activate TPeerOne"));
    EXPECT_TRUE(waitUntil([&] { return foregroundWindow() == one; }));
    EXPECT_TRUE(waitUntil([&] {
        auto all = topLevelWindows();
        return !all.empty() && all.front().handle == one;  // frontmost first
    }));
}

// A minimized window still counts as visible, and activating it brings it back (with a manager;
// without one there is no minimizing).
TEST_F(DesktopTest, MinimizedWindowIsVisibleAndActivateRestoresIt) {
    auto peer = startPeer({"TPeerOne:One"});
    WindowHandle one = findWindow("TPeerOne");
    if (!withWindowManager_) {
        EXPECT_FALSE(minimize(one));
        return;
    }
    ASSERT_TRUE(minimize(one));
    ASSERT_TRUE(waitUntil([&] { return windowInfo(one) && windowInfo(one)->minimized; }));
    EXPECT_TRUE(windowInfo(one)->visible);
    EXPECT_TRUE(contains(visibleWindowLines(), std::to_string(one) + "~TPeerOne~One"));
    ASSERT_TRUE(activate(one));
    EXPECT_TRUE(waitUntil([&] { return windowInfo(one) && !windowInfo(one)->minimized; }));
    EXPECT_TRUE(waitUntil([&] { return foregroundWindow() == one; }));
}

TEST_F(DesktopTest, ClassNameSurvivesStayOnTopChange) {
    auto peer = startPeer({"TOptionFormTB:Options"});
    WindowHandle before = findWindow("TOptionFormTB");
    ASSERT_NE(before, 0u);
    for (const char* state : {"1", "0"}) {
        ASSERT_TRUE(peer->send(std::string("ontop TOptionFormTB ") + state));
        ASSERT_TRUE(peer->saw(std::string("ontop TOptionFormTB ") + state));
        // The native window may be new; whatever its id, the class is ours again once shown.
        EXPECT_TRUE(waitUntil([&] {
            WindowHandle now = findWindow("TOptionFormTB");
            auto info = windowInfo(now);
            return now != 0 && info && info->visible;
        })) << state;
    }
    for (const auto& w : topLevelWindows()) {
        if (w.processId == peer->pid() && w.visible) {
            EXPECT_EQ(w.className, "TOptionFormTB");
        }
    }
}

TEST_F(DesktopTest, MaximizeFillsTheScreen) {
    auto peer = startPeer({"TPeerOne:One"});
    WindowHandle one = findWindow("TPeerOne");
    ASSERT_TRUE(maximize(one));
    Rect area = workArea();
    // With a manager the frame takes a title bar; the client still spans most of the area.
    EXPECT_TRUE(waitUntil([&] {
        auto r = windowRect(one);
        return r && r->width >= area.width - 20 && r->height >= area.height - 60;
    })) << windowRect(one)->width
        << "x" << windowRect(one)->height;
}

// A button in a child window of another program, found by its class and clicked as a button's
// click message clicks it: only that button, the pointer left where it was, also when another
// window covers it.
TEST_F(DesktopTest, ChildWindowByClassTakesAPostedClick) {
    auto peer =
        startPeer({"TForm1:Quillmast:child=TLabelled:child=TColorButton:child=TColorButton2",
                   "TCover:Cover"});
    const WindowHandle form = findWindow("TForm1", std::string_view("Quillmast"));
    ASSERT_NE(form, 0u);
    const WindowHandle button = findChildWindow(form, "tcolorbutton");
    ASSERT_NE(button, 0u);
    EXPECT_NE(button, form);
    EXPECT_NE(findChildWindow(form, "TColorButton2"), 0u);
    EXPECT_NE(findChildWindow(form, "TColorButton2"), button);
    EXPECT_EQ(findChildWindow(form, "TColor"), 0u);  // whole class names only
    EXPECT_EQ(findChildWindow(findWindow("TCover"), "TColorButton"), 0u);

    ASSERT_TRUE(setCursorPos({3, 3}));
    ASSERT_TRUE(activate(findWindow("TCover")));
    ASSERT_TRUE(postClick(button));
    ASSERT_TRUE(peer->saw("click TColorButton"));
    ASSERT_TRUE(postClick(findChildWindow(form, "TLabelled")));  // the sentinel
    ASSERT_TRUE(peer->saw("click TLabelled"));
    const auto lines = peer->lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "click TColorButton"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "click TColorButton2"), 0);
    EXPECT_EQ(cursorPos(), (Point{3, 3}));
    EXPECT_FALSE(postClick(0));
}

TEST_F(DesktopTest, ScreenAndCursor) {
    EXPECT_EQ(primaryScreen(), (Rect{0, 0, 1600, 1200}));
    EXPECT_EQ(desktopRect(), (Rect{0, 0, 1600, 1200}));
    EXPECT_EQ(monitorAt({5000, 5000}), primaryScreen());
    ASSERT_TRUE(setCursorPos({123, 456}));
    EXPECT_EQ(cursorPos(), (Point{123, 456}));
}

TEST(DesktopNoDisplay, EveryCallFailsSoftly) {
    const char* previous = std::getenv("DISPLAY");
    std::string saved = previous ? previous : "";
    for (const char* display : {"", ":987"}) {  // unset, and a display nobody serves
        if (*display)
            ::setenv("DISPLAY", display, 1);
        else
            ::unsetenv("DISPLAY");
        EXPECT_FALSE(available());
        EXPECT_FALSE(windowManagerRunning());
        EXPECT_TRUE(topLevelWindows().empty());
        EXPECT_TRUE(visibleWindowLines().empty());
        EXPECT_EQ(findWindow("TFormToolBar"), 0u);
        EXPECT_FALSE(windowInfo(42));
        EXPECT_FALSE(windowRect(42));
        EXPECT_EQ(foregroundWindow(), 0u);
        EXPECT_FALSE(postClose(42));
        EXPECT_FALSE(postEscape(42));
        EXPECT_FALSE(postClick(42));
        EXPECT_EQ(findChildWindow(42, "TColorButton"), 0u);
        EXPECT_FALSE(activate(42));
        EXPECT_FALSE(bringToFront(42));
        EXPECT_FALSE(maximize(42));
        EXPECT_TRUE(monitors().empty());
        EXPECT_EQ(primaryScreen(), Rect{});
        EXPECT_EQ(desktopRect(), Rect{});
        EXPECT_EQ(workArea(), Rect{});
        EXPECT_FALSE(cursorPos());
        EXPECT_FALSE(setCursorPos({1, 1}));
        EXPECT_FALSE(setWindowClass(42, "a", "A"));
    }
    if (!saved.empty()) ::setenv("DISPLAY", saved.c_str(), 1);
}
