// The desktop layer against real windows of another process. The test program runs twice: on a
// bare X server and with a window manager (openbox); its CTest wrapper provides either.

#include "platform/desktop.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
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

// Drives the desktop layer from outside: the fixture's tests start helper processes that own real
// X windows, find those windows by class, act on them through the layer and read the helper's log
// to learn what arrived. Effects arrive asynchronously, so the tests poll with a timeout, and they
// show that something did not happen by first waiting for a later event in the same helper. A
// second window list, read over its own connection, is the reference for the two list comparisons.
// The last test changes DISPLAY to make the calls fail. The display check below runs during static
// initialization, ahead of the tests.
[[maybe_unused]] const bool displayChecked = (testing_support::requireDisplay(), true);

// Reads the whole file anew on each call. A file that does not exist yet gives an empty list, so
// polling may start before the peer has created its log.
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
    // The log path goes first on the command line, the window descriptions after it. The counter
    // is shared by all peers of the run, so two peers in one scratch directory never write to the
    // same log.
    Peer(const testing_support::Scratch& scratch, const std::vector<std::string>& windows)
        : log_(scratch.path("peer-" + std::to_string(counter_++) + ".log")) {
        std::vector<std::string> arguments{log_.string()};
        arguments.insert(arguments.end(), windows.begin(), windows.end());
        testing_support::ChildOptions options;
        // send() needs this: commands such as "ontop" and "quit" reach the peer as lines on its
        // input.
        options.input = true;
        child_ = std::make_unique<Child>(WINDOW_PEER, arguments, options);
    }
    // Asks the peer to end by itself and gives it up to two seconds before the child object is
    // destroyed.
    ~Peer() {
        child_->send("quit");
        child_->wait(2s);
    }
    uint32_t pid() const { return uint32_t(child_->pid()); }
    bool send(const std::string& line) { return child_->send(line); }
    // Matches whole lines and searches the log from its beginning, so a line written before the
    // call counts too. To wait for a second event of the same kind, the test needs a line that
    // differs from the first.
    bool saw(const std::string& line, std::chrono::milliseconds timeout = 5s) const {
        return waitUntil(
            [&] {
                // The log is read again on each poll, since the peer appends to it meanwhile.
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
    // SIGPIPE is ignored because writing a command to a peer that has already ended would
    // otherwise kill the test program. A failed assertion here keeps the test body from running.
    void SetUp() override {
        ::signal(SIGPIPE, SIG_IGN);
        ASSERT_TRUE(available());
        withWindowManager_ = windowManagerRunning();
    }

    // Starts a peer and waits until its shown windows are exposed.
    std::unique_ptr<Peer> startPeer(const std::vector<std::string>& windows) {
        // EXPECT is used because a fatal assertion cannot stand in a function that returns a
        // value. A peer that does not get ready within ten seconds marks the test as failed, but
        // is still returned.
        auto peer = std::make_unique<Peer>(scratch_, windows);
        EXPECT_TRUE(peer->saw("ready", 10s));
        return peer;
    }

    bool withWindowManager_ = false;
    // A member of the fixture, so it outlives the peers, which are locals of the test bodies and
    // keep their logs in it.
    testing_support::Scratch scratch_;
};

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// The window list as first written: one request at a time, each reply awaited before the next
// request. The desktop layer asks for the same in a few batches and must find exactly the same.
class OneRequestAtATime {
public:
    // Opens a connection of its own to the server named by DISPLAY, so its requests and errors
    // stay apart from those of the desktop layer. The root is that of the first screen.
    OneRequestAtATime() : c_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    ~OneRequestAtATime() { xcb_disconnect(c_); }

    // Goes through the root's children, picks at most one client window for each, and describes
    // the clients in a second pass. A window may vanish between the passes, and describe() then
    // leaves it out.
    std::vector<WindowInfo> topLevelWindows() {
        std::vector<xcb_window_t> clients;
        for (xcb_window_t top : children(root_)) {
            auto* attrs =
                xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, top), nullptr);
            // No reply means the window is gone already. Override-redirect windows are popups and
            // the like that a window manager leaves alone, so they are no clients.
            const bool skip = !attrs || attrs->override_redirect;
            std::free(attrs);
            if (skip) continue;
            // A window manager puts WM_STATE on the client, which may lie inside a frame. Depth 3
            // examines the top window itself and three levels below it.
            xcb_window_t client = withWmState(top, 3);
            // Without a window manager there is usually no WM_STATE; a class on the top window
            // then marks it as a client.
            if (!client && has(top, XCB_ATOM_WM_CLASS)) client = top;
            if (client) clients.push_back(client);
        }
        std::vector<WindowInfo> result;
        // The server lists children from the bottom of the stack to the top, so reading backwards
        // puts the frontmost window first.
        for (auto it = clients.rbegin(); it != clients.rend(); ++it)
            if (auto info = describe(*it)) result.push_back(*info);
        // Errors of windows that vanished arrive as events.
        while (xcb_generic_event_t* event = xcb_poll_for_event(c_))
            std::free(event);
        return result;
    }

private:
    // The 0 lets the server create an atom that does not exist yet. Nothing is cached: each use
    // costs a round trip, which keeps this list plain and slow.
    xcb_atom_t atom(const char* name) {
        auto* r =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    }
    // The length counts units of four bytes, so 1 << 16 asks for up to 262144 bytes. Nothing is
    // returned when the property is missing or the window is gone. A property of another type than
    // the one asked for gives an empty string, because the server then reports its type without
    // its data.
    std::optional<std::string> property(xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                                        uint32_t length) {
        auto* r = xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, property, type, 0, length),
                                         nullptr);
        std::optional<std::string> value;
        if (r && r->type != XCB_ATOM_NONE) {
            const char* data = static_cast<const char*>(xcb_get_property_value(r));
            // value_len counts items, not bytes: one 32-bit item has value_len 1 and takes 4
            // bytes.
            value.emplace(data, data + (r->format == 32 ? 4 * r->value_len
                                                        : xcb_get_property_value_length(r)));
        }
        std::free(r);
        return value;
    }
    // Length 0 fetches no data; the type in the reply is enough to tell that the property exists,
    // even if it is empty.
    bool has(xcb_window_t w, xcb_atom_t name) {
        return property(w, name, XCB_GET_PROPERTY_TYPE_ANY, 0).has_value();
    }
    // Gives 0 for a missing property and for one shorter than four bytes, so callers cannot tell
    // these from a stored 0. The bytes are copied because a string's buffer need not be aligned
    // for an integer.
    uint32_t firstCardinal(xcb_window_t w, xcb_atom_t name, xcb_atom_t type) {
        auto value = property(w, name, type, 1024);
        uint32_t first = 0;
        if (value && value->size() >= 4) std::memcpy(&first, value->data(), 4);
        return first;
    }
    // Keeps the server's order, bottom of the stack first, on which topLevelWindows() relies. A
    // window that is gone has no children.
    std::vector<xcb_window_t> children(xcb_window_t w) {
        auto* r = xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr);
        std::vector<xcb_window_t> list;
        if (r)
            list.assign(xcb_query_tree_children(r),
                        xcb_query_tree_children(r) + xcb_query_tree_children_length(r));
        std::free(r);
        return list;
    }
    // Depth first: the window itself is tried before its children, and the first match ends the
    // search. 0 means that none was found.
    xcb_window_t withWmState(xcb_window_t w, int depth) {
        if (has(w, atom("WM_STATE"))) return w;
        if (depth <= 0) return 0;
        for (xcb_window_t child : children(w))
            if (xcb_window_t found = withWmState(child, depth - 1)) return found;
        return 0;
    }
    // Only a window already gone at the first request is left out. One that vanishes later is
    // still returned, with empty texts or zeros for what could no longer be read.
    std::optional<WindowInfo> describe(xcb_window_t w) {
        auto* attrs =
            xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
        if (!attrs) return std::nullopt;
        const bool viewable = attrs->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attrs);
        WindowInfo info;
        info.handle = w;
        const std::string wmClass =
            property(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 1 << 16).value_or("");
        // WM_CLASS holds two texts, each ended by a null byte. For "tpeerone", null, "TPeerOne",
        // null, the split is at 8: the instance name is the part before it, the class name what
        // follows up to the next null. Without any null the whole text is the instance name and
        // the class stays empty.
        const size_t split = wmClass.find('\0');
        info.instanceName = wmClass.substr(0, split);
        if (split != std::string::npos) {
            const std::string rest = wmClass.substr(split + 1);
            info.className = rest.substr(0, rest.find('\0'));
        }
        // The older WM_NAME is asked for only when this property is missing; one that is present
        // but empty gives an empty caption.
        auto name = property(w, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 1 << 16);
        if (!name) {
            // Latin-1 as UTF-8.
            name.emplace();
            for (unsigned char ch :
                 property(w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 1 << 16).value_or("")) {
                if (ch < 0x80) {
                    name->push_back(char(ch));
                } else {
                    // A Latin-1 character from 0x80 up takes two bytes in UTF-8. For 0xE4, the top
                    // two bits give 0xC0 | 3 = 0xC3 and the low six give 0x80 | 0x24 = 0xA4.
                    name->push_back(char(0xC0 | ch >> 6));
                    name->push_back(char(0x80 | (ch & 0x3F)));
                }
            }
        }
        info.caption = *name;
        // In WM_STATE, 3 is the iconic state. The property's type has the same name as the
        // property.
        info.minimized = firstCardinal(w, atom("WM_STATE"), atom("WM_STATE")) == 3;
        // A minimized window is not mapped, yet it counts as visible here, as it does in the
        // desktop layer.
        info.visible = viewable || info.minimized;
        info.processId = firstCardinal(w, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
        return info;
    }

    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
};

// Everything a list entry holds, as one line.
std::string wholeLine(const WindowInfo& w) {
    // The two flags print as digits, so a visible window of process 4711 that is not minimized
    // ends in "~10~4711".
    return enumerationLine(w) + "~" + w.instanceName + "~" + std::to_string(w.visible) +
           std::to_string(w.minimized) + "~" + std::to_string(w.processId);
}

// Without churn, windows with an empty class are dropped as well, whoever owns them. The order of
// the others is kept, so comparing two results also compares the stacking.
std::vector<std::string> wholeLines(const std::vector<WindowInfo>& windows, bool withChurn) {
    std::vector<std::string> lines;
    for (const WindowInfo& w : windows)
        // A churning window that vanished while it was read may have lost its class.
        if (withChurn || (w.className != "TChurn" && !w.className.empty()))
            lines.push_back(wholeLine(w));
    return lines;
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
    // Looks for the class alone, so the hidden window would be noticed under any handle or
    // caption.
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
    // The log gives Escape as 1000000 and F12 as 100003b, Qt's key codes in hexadecimal.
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
    // The other program is brought to the front first, so that the later checks see a real change
    // and not a window that was in front anyway.
    ASSERT_TRUE(activate(foreign));
    ASSERT_TRUE(waitUntil([&] { return foregroundWindow() == foreign; }));
    ASSERT_TRUE(activate(one));
    EXPECT_TRUE(peer->saw("activate TPeerOne"));
    EXPECT_TRUE(waitUntil([&] { return foregroundWindow() == one; }));
    EXPECT_TRUE(waitUntil([&] {
        // One list serves both checks; two calls could see different stacks.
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
            // findWindow() also finds hidden windows, so a handle alone does not show that the
            // window is back on the screen.
            return now != 0 && info && info->visible;
        })) << state;
    }
    // No visible window of the peer may be left under another class, such as a re-created one that
    // was never named.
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
        // The margins allow for the frame: with a work area of 1600 x 1200, a client of 1580 x
        // 1140 or more passes.
        return r && r->width >= area.width - 20 && r->height >= area.height - 60;
    })) << windowRect(one)->width
        << "x" << windowRect(one)->height;
}

// A button in a child window of another program, found by its class and clicked as a button's
// click message clicks it: only that button, the pointer left where it was, also when another
// window covers it.
TEST_F(DesktopTest, ChildWindowByClassTakesAPostedClick) {
    // The class TColorButton is a prefix of TColorButton2, so a search or a click that matched
    // loosely would hit the wrong button.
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

    // Parks the pointer away from its later targets; the check at the end expects it at the same
    // point.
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

TEST_F(DesktopTest, ListIsTheSameAsOneRequestAtATime) {
    auto first = startPeer({"TPeerOne:Peer One:child=TPeerButton", "TPeerTwo:Zwei \xC3\xA4",
                            "TPeerHidden:Hidden:hidden"});
    auto second = startPeer({"TPeerThree:Three", "TPeerFour:Four"});
    second->send("ontop TPeerThree 1");
    ASSERT_TRUE(second->saw("ontop TPeerThree 1"));
    if (withWindowManager_) {  // only a window manager minimizes
        ASSERT_TRUE(minimize(findWindow("TPeerFour")));
        // Both lists must be read from settled windows, or they could differ merely because one
        // was read before the change and one after it.
        ASSERT_TRUE(waitUntil([] { return windowInfo(findWindow("TPeerFour"))->minimized; }));
    }

    OneRequestAtATime reference;
    const auto expected = wholeLines(reference.topLevelWindows(), true);
    EXPECT_EQ(wholeLines(topLevelWindows(), true), expected);
    // Three windows of the first peer and two of the second; the child button is not listed. This
    // also rules out that two empty lists pass as equal.
    EXPECT_GE(expected.size(), 5u);
}

TEST_F(DesktopTest, ListOfWindowsThatVanishMeanwhileIsTheSameForTheOthers) {
    auto peer = startPeer({"TPeerOne:One", "TPeerTwo:Two", "TPeerHidden:Hidden:hidden"});
    auto churn = std::make_unique<Child>(WINDOW_CHURN, std::vector<std::string>{});
    ASSERT_TRUE(waitUntil([] { return findWindow("TChurn") != 0; }));

    // The windows that stay are listed alike, in the same order; a vanishing window is either
    // left out or listed with what could still be read of it, never with another's data.
    OneRequestAtATime reference;
    int listsWithChurn = 0;
    for (int round = 0; round < 20; ++round) {
        const auto batched = topLevelWindows();
        const auto expected = reference.topLevelWindows();
        // The two lists are read one after the other while windows come and go, so only the
        // windows that stay can be compared.
        EXPECT_EQ(wholeLines(batched, false), wholeLines(expected, false)) << "round " << round;
        bool churnSeen = false;
        for (const WindowInfo& w : batched) {
            // Skips windows that have a class and belong to another process. One without a class
            // is examined whatever its process id, since a vanished window may have lost that too.
            if (w.processId != uint32_t(churn->pid()) && !w.className.empty()) continue;
            churnSeen = churnSeen || w.className == "TChurn";
            EXPECT_TRUE(w.className.empty() || w.className == "TChurn") << wholeLine(w);
            EXPECT_TRUE(w.caption.empty() || w.caption.rfind("Churn ", 0) == 0) << wholeLine(w);
        }
        if (churnSeen) ++listsWithChurn;
    }
    // If no round had caught a churning window, the comparisons above would have proved nothing
    // about vanishing ones.
    EXPECT_GT(listsWithChurn, 0);

    churn.reset();
    ASSERT_TRUE(waitUntil([] { return findWindow("TChurn") == 0; }));
    // With the churn gone, the complete lists must agree again, with nothing filtered out.
    EXPECT_EQ(wholeLines(topLevelWindows(), true), wholeLines(reference.topLevelWindows(), true));
    EXPECT_NE(findWindow("TPeerOne"), 0u);
}

TEST_F(DesktopTest, ScreenAndCursor) {
    // The display that the tests run on must be a single area of 1600 x 1200.
    EXPECT_EQ(primaryScreen(), (Rect{0, 0, 1600, 1200}));
    EXPECT_EQ(desktopRect(), (Rect{0, 0, 1600, 1200}));
    // A point outside the screen is answered with the primary one.
    EXPECT_EQ(monitorAt({5000, 5000}), primaryScreen());
    ASSERT_TRUE(setCursorPos({123, 456}));
    EXPECT_EQ(cursorPos(), (Point{123, 456}));
}

// Earlier tests in the same process may already have used a working display, so the answers have
// to follow DISPLAY as it is at the call.
TEST(DesktopNoDisplay, EveryCallFailsSoftly) {
    const char* previous = std::getenv("DISPLAY");
    // Copied, because changing the environment may invalidate the pointer that getenv() returned.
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
    // The checks above do not end the test when they fail, so the variable is restored for later
    // tests in either case. If it was not set before, it stays unset.
    if (!saved.empty()) ::setenv("DISPLAY", saved.c_str(), 1);
}
