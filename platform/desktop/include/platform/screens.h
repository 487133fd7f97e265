#pragma once
// The monitors in the pixels that this program's windows are placed and sized in.
//
// The toolkit works in its own pixels: a display scale (QT_SCALE_FACTOR=1.5, say) makes each of
// them 1.5 of the screen's, so a 1366 x 768 monitor holds 911 x 512 of them. A form is placed
// with the monitors in the same pixels as its own size and place, never with the screen's
// (desktop.h's) rectangles. Each monitor keeps its top left corner in both: a place on a
// monitor at 1920,0 is 1920 + (x - 1920) / scale.
//
// "The screen" of a placement is the primary monitor's whole rectangle, its offset included: on
// a desktop whose primary monitor is not the leftmost one, a form centred on the screen stands
// on the primary monitor.
//
// Without an application with screens (before it exists, or on a platform without any) these
// are the screen's own rectangles from desktop.h.

#include <QMargins>
#include <vector>

#include "platform/desktop.h"

class QWidget;

namespace platform::desktop {

// All monitors, the primary one first.
std::vector<Rect> formMonitors();
Rect formPrimaryScreen();
// The bounding rectangle of all monitors.
Rect formDesktopRect();
// The part of the primary monitor that panels leave free.
Rect formWorkArea();
// The monitor that holds the point (the nearest one when none does), and its free part.
Rect formMonitorAt(Point p);
Rect formWorkAreaAt(Point p);

// A point or rectangle in the screen's pixels (another program's window, the cursor as the X
// server reports it) in this program's pixels, and a point back.
Point toFormPixels(Point screenPoint);
Rect toFormPixels(const Rect& screenRect);
Point toScreenPixels(Point formPoint);

// Sends this program's pending window requests (moves, sizes) to the X server and waits until it
// has handled them: what is read of the server afterwards (desktop.h) includes them.
void syncWithServer();

// The frame a window manager puts around a top-level window, in this program's pixels: the
// window's own once it is shown, else that of a window of this program shown before, else a
// frame as the usual title bars make it. None where no window manager runs, or for a window
// without a frame.
QMargins expectedFrame(const QWidget* window);

// The rule that keeps every top-level window of this program usable: a window that does not fit
// into the free part of its monitor, frame and title bar included, is made to fit where it can be
// resized (its minimum size gives way where it is larger than the monitor); a window of a fixed
// size is made as small as the free part needs where its layout's minimum still fits, and only
// down to that minimum where it does not; what still does not fit has its top left corner,
// title bar first, moved onto the monitor. Windows that fit are left where their program put
// them (a tool dialog waits out of sight). Applied when a window shows
// and again once its frame is known. Call once, after the application is made.
void keepWindowsOnScreen();
// The same for one window, now.
void fitIntoWorkArea(QWidget* window);
// The same, and a window that fits but sticks out of the free part (grown where it stands, or
// centred on a window near the screen's edge) is moved into it.
void keepInsideWorkArea(QWidget* window);

}  // namespace platform::desktop
