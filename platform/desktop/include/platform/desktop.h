#pragma once
// Windows of this and other programs on the X11 desktop, seen from any process.
//
// A window handle is the X window id of a program's top-level (client) window. Its class name is
// the class part of WM_CLASS, its caption _NET_WM_NAME (else WM_NAME). Enumeration works with and
// without a window manager: root children that are not override-redirect, each replaced by its
// descendant that carries WM_STATE (the client window inside a manager's frame), else kept itself
// when it has WM_CLASS (no manager).
//
// Without a display (or when the display goes away) every call fails softly: empty lists, 0
// handles, false and nullopt; nothing throws or prints. The connection follows $DISPLAY: when it
// changes, the next call connects to the new display.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::desktop {

using WindowHandle = uint32_t;  // X window id; 0 is no window

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool contains(Point p) const {
        return p.x >= left && p.x < right() && p.y >= top && p.y < bottom();
    }
    bool operator==(const Rect&) const = default;
};

struct WindowInfo {
    WindowHandle handle = 0;
    std::string className;     // WM_CLASS class ("TFormToolBar", "XLMAIN", ...)
    std::string instanceName;  // WM_CLASS instance
    std::string caption;       // UTF-8
    bool visible = false;      // shown, minimized included (hidden or withdrawn: false)
    bool minimized = false;
    uint32_t processId = 0;  // _NET_WM_PID; 0 when the window does not state it
};

// True when a display can be reached.
bool available();
// True when a window manager runs (_NET_SUPPORTING_WM_CHECK on the root window).
bool windowManagerRunning();

// All top-level windows of all programs, this one included, frontmost first.
std::vector<WindowInfo> topLevelWindows();
// "handle~class~caption", the handle in decimal: the line that callers search for texts.
std::string enumerationLine(const WindowInfo& window);
// The lines of the visible top-level windows, frontmost first.
std::vector<std::string> visibleWindowLines();

// The frontmost top-level window whose class name is className (compared without regard to ASCII
// letter case, as window classes are), hidden ones included; with a caption, that must match
// exactly too. 0 when none.
WindowHandle findWindow(std::string_view className, std::optional<std::string_view> caption = {});
// All such windows, frontmost first.
std::vector<WindowHandle> findWindows(std::string_view className);

// The first window below `parent` (its child windows and theirs, frontmost siblings first, each
// child before its own children) whose class name is className (compared as findWindow does).
// Child windows carry WM_CLASS only where their program gave it to them. 0 when none.
WindowHandle findChildWindow(WindowHandle parent, std::string_view className);

std::optional<WindowInfo> windowInfo(WindowHandle window);
bool windowExists(WindowHandle window);
// The window's client area in root (desktop) coordinates.
std::optional<Rect> windowRect(WindowHandle window);
// The widths of the frame a window manager puts around a window (its title bar is the top), as
// it states them (_NET_FRAME_EXTENTS). For a window that is not shown yet the manager is asked
// (_NET_REQUEST_FRAME_EXTENTS), and its answer waited for at most `wait`. None without a window
// manager, or when it does not answer.
struct FrameExtents {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const FrameExtents&) const = default;
};
std::optional<FrameExtents> frameExtents(
    WindowHandle window, std::chrono::milliseconds wait = std::chrono::milliseconds(0));
// The window with the frame a window manager put around it (title bar and borders), in root
// coordinates; the client area itself where no manager frames it.
std::optional<Rect> frameRect(WindowHandle window);
// The active window (_NET_ACTIVE_WINDOW, else the top-level window holding the input focus).
WindowHandle foregroundWindow();

// Asks the window to close, as its title bar's close button does (WM_DELETE_WINDOW). False when
// the window does not exist or does not take that request.
bool postClose(WindowHandle window);
// Synthetic key press and release of one key (an X keysym such as 0xff1b for Escape). Toolkits
// such as Qt deliver a key to their own focused window, not to the window named in the event:
// activate the target first when its program has several windows.
bool postKey(WindowHandle window, uint32_t keysym);
bool postEscape(WindowHandle window);
// Only the press, or only the release, of one key: for callers that pace the two themselves.
bool postKeyDown(WindowHandle window, uint32_t keysym);
bool postKeyUp(WindowHandle window, uint32_t keysym);
constexpr uint32_t kEscapeKeysym = 0xff1b;
// A click of the left mouse button in the middle of the window (press, then release), sent to
// the program that owns it as a button's click message is: the pointer does not move, and the
// window need not be uncovered. False when the window does not exist.
bool postClick(WindowHandle window);
// The same click at a point of the window's client area (window coordinates): for the buttons of
// toolkits that draw them inside their form without a window of their own. The toolkit finds the
// button under the point, as it does for a user's click.
bool postClickAt(WindowHandle window, Point point);

// Raises the window above the others, without focus.
bool bringToFront(WindowHandle window);
// Raises the window and gives it the input focus (a minimized window is restored when a window
// manager runs): _NET_ACTIVE_WINDOW to the manager, then raise and set-input-focus ourselves.
bool activate(WindowHandle window);
// Shows the window maximized: through the window manager, else sized to its monitor's work area.
bool maximize(WindowHandle window);
// Minimizes through the window manager (none: false).
bool minimize(WindowHandle window);

// Monitors; the primary one first. With no monitor information the whole root window is one.
std::vector<Rect> monitors();
Rect primaryScreen();
// The monitor that holds the point (the nearest one when none does).
Rect monitorAt(Point p);
// The bounding rectangle of all monitors.
Rect desktopRect();
// The smallest rectangle that holds all of them (an empty one for none).
Rect boundingRect(const std::vector<Rect>& rects);
// The part of the primary screen not covered by panels (_NET_WORKAREA), else the primary screen.
Rect workArea();
// The mouse cursor in desktop coordinates.
std::optional<Point> cursorPos();
// Moves the mouse cursor (tests and programs that place it on purpose).
bool setCursorPos(Point p);

// The lock keys as the keyboard's indicator lights show them (lights 1, 2 and 3, as the X
// keyboard maps name them); none without a display.
struct LockKeys {
    bool caps = false, num = false, scroll = false;
};
std::optional<LockKeys> lockKeys();

// Sets WM_CLASS of a window of this process (see window_class.h for Qt forms).
bool setWindowClass(WindowHandle window, std::string_view instanceName, std::string_view className);

}  // namespace platform::desktop
