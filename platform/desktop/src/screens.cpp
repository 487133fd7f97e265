#include "platform/screens.h"

#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform::desktop {
namespace {

Rect rectOf(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

QList<QScreen*> screensPrimaryFirst() {
    QList<QScreen*> list;
    if (!qGuiApp) return list;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) list.push_back(primary);
    for (QScreen* s : QGuiApplication::screens())
        if (s != primary) list.push_back(s);
    return list;
}

long long distanceSquared(const Rect& r, Point p) {
    const long long dx = p.x < r.left ? r.left - p.x : p.x >= r.right() ? p.x - r.right() + 1 : 0;
    const long long dy = p.y < r.top ? r.top - p.y : p.y >= r.bottom() ? p.y - r.bottom() + 1 : 0;
    return dx * dx + dy * dy;
}

// A screen's rectangle in the screen's own pixels: its corner stays, its size grows by the scale.
Rect screenPixelsOf(const QScreen* s) {
    const QRect g = s->geometry();
    const qreal f = s->devicePixelRatio();
    return {g.x(), g.y(), int(std::lround(g.width() * f)), int(std::lround(g.height() * f))};
}

// The screen whose rectangle holds the point, else the nearest one; in this program's pixels, or
// in the screen's own.
QScreen* screenAt(Point p, bool screenPixels = false) {
    QScreen* best = nullptr;
    long long bestDistance = 0;
    for (QScreen* s : screensPrimaryFirst()) {
        const Rect r = screenPixels ? screenPixelsOf(s) : rectOf(s->geometry());
        const long long d = distanceSquared(r, p);
        if (!best || d < bestDistance) {
            best = s;
            bestDistance = d;
        }
    }
    return best;
}

// Marks a window that the rule has fitted.
constexpr const char* kFitted = "tessaFittedToWorkArea";

// The frame last seen around a window of this program, in the screen's pixels: the same window
// manager frames the next one alike.
QMargins& lastFrame() {
    static QMargins frame;
    return frame;
}

QMargins scaledDown(const QMargins& m, qreal f) {
    if (f <= 0) return m;
    return QMargins(int(std::ceil(m.left() / f)), int(std::ceil(m.top() / f)),
                    int(std::ceil(m.right() / f)), int(std::ceil(m.bottom() / f)));
}

bool framed(const QWidget* window) {
    const Qt::WindowType type = window->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen ||
        type == Qt::Desktop || type == Qt::Drawer)
        return false;
    return !window->windowFlags().testFlag(Qt::FramelessWindowHint) &&
           !window->windowFlags().testFlag(Qt::X11BypassWindowManagerHint);
}

bool managerRunsCached() {
    // Asked once per program: a window manager that starts or ends while a program runs is rare,
    // and every window shown would otherwise ask the X server again.
    static const bool runs = windowManagerRunning();
    return runs;
}

// How often, 50 ms apart, a shown window is looked at until the window manager has framed it.
constexpr int kFrameTries = 60;

// Fits the window once the window manager has put its frame around it (and said how wide it
// is): a busy manager may frame a window a while after it first shows.
void fitOnceFramed(const QPointer<QWidget>& window, int tries) {
    if (!window || !window->isVisible()) return;
    const bool framedNow =
        !managerRunsCached() || !window->windowHandle() ||
        frameExtents(static_cast<WindowHandle>(window->windowHandle()->winId())).has_value();
    if (framedNow || tries <= 0) {
        fitIntoWorkArea(window);
        return;
    }
    QTimer::singleShot(50, window, [window, tries] { fitOnceFramed(window, tries - 1); });
}

class OnScreenKeeper : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Show:
                if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow()) {
                    fitIntoWorkArea(widget);
                    pending_.push_back(widget);
                }
                break;
            case QEvent::Expose: {
                // Once the window stands on the screen its frame is known: fit it again.
                auto* window = qobject_cast<QWindow*>(watched);
                if (!window || !window->isExposed()) break;
                for (auto it = pending_.begin(); it != pending_.end();) {
                    if (!*it) {
                        it = pending_.erase(it);
                    } else if ((*it)->windowHandle() == window) {
                        QPointer<QWidget> widget = *it;
                        it = pending_.erase(it);
                        fitOnceFramed(widget, kFrameTries);
                    } else {
                        ++it;
                    }
                }
                break;
            }
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::vector<QPointer<QWidget>> pending_;
};

}  // namespace

std::vector<Rect> formMonitors() {
    std::vector<Rect> result;
    for (QScreen* s : screensPrimaryFirst())
        result.push_back(rectOf(s->geometry()));
    if (result.empty()) result = monitors();
    return result;
}

Rect formPrimaryScreen() {
    const std::vector<Rect> list = formMonitors();
    return list.empty() ? Rect{} : list.front();
}

Rect formDesktopRect() {
    return boundingRect(formMonitors());
}

Rect formWorkArea() {
    if (qGuiApp)
        if (QScreen* primary = QGuiApplication::primaryScreen())
            return rectOf(primary->availableGeometry());
    return workArea();
}

Rect formMonitorAt(Point p) {
    if (QScreen* s = screenAt(p)) return rectOf(s->geometry());
    return monitorAt(p);
}

Rect formWorkAreaAt(Point p) {
    if (QScreen* s = screenAt(p)) return rectOf(s->availableGeometry());
    // Without screens of the toolkit: the primary monitor's free part where the point is on it.
    const Rect monitor = monitorAt(p);
    return monitor == primaryScreen() ? workArea() : monitor;
}

Point toFormPixels(Point screenPoint) {
    const QScreen* s = screenAt(screenPoint, true);
    if (!s) return screenPoint;
    const QPoint origin = s->geometry().topLeft();
    const qreal f = s->devicePixelRatio();
    return {origin.x() + int(std::lround((screenPoint.x - origin.x()) / f)),
            origin.y() + int(std::lround((screenPoint.y - origin.y()) / f))};
}

Rect toFormPixels(const Rect& screenRect) {
    const QScreen* s = screenAt({screenRect.left, screenRect.top}, true);
    const Point corner = toFormPixels(Point{screenRect.left, screenRect.top});
    const qreal f = s ? s->devicePixelRatio() : 1.0;
    return {corner.x, corner.y, int(std::lround(screenRect.width / f)),
            int(std::lround(screenRect.height / f))};
}

Point toScreenPixels(Point formPoint) {
    const QScreen* s = screenAt(formPoint);
    if (!s) return formPoint;
    const QPoint origin = s->geometry().topLeft();
    const qreal f = s->devicePixelRatio();
    return {origin.x() + int(std::lround((formPoint.x - origin.x()) * f)),
            origin.y() + int(std::lround((formPoint.y - origin.y()) * f))};
}

void syncWithServer() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return;
    xcb_connection_t* c = x11->connection();
    // Any request with a reply: the server answers it after every request sent before it.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

QMargins expectedFrame(const QWidget* window) {
    if (!window || !framed(window)) return {};
    const qreal f = window->devicePixelRatioF();
    if (!managerRunsCached()) return {};
    if (window->windowHandle() && window->windowHandle()->handle()) {
        // The manager's own word for this window: asked before it shows, it frames the window
        // by its type as it will when it maps it.
        const auto id = static_cast<WindowHandle>(window->windowHandle()->winId());
        if (const auto e = frameExtents(id, std::chrono::milliseconds(300))) {
            lastFrame() = QMargins(e->left, e->top, e->right, e->bottom);
            return scaledDown(lastFrame(), f);
        }
    }
    if (!lastFrame().isNull()) return scaledDown(lastFrame(), f);
    // A title bar as the usual themes draw it, with thin borders.
    return scaledDown(QMargins(4, 30, 4, 4), f);
}

namespace {

void fit(QWidget* window, bool moveIn) {
    if (!window || !window->isWindow() || !qGuiApp) return;
    const Qt::WindowType type = window->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop)
        return;
    if (window->windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized))
        return;
    const QRect client = window->geometry();
    // Most windows fit with any frame: only a window near the limits asks the window manager
    // for the frame it will give it.
    const qreal scale = window->devicePixelRatioF();
    const QMargins roomy =
        framed(window) && managerRunsCached()
            ? scaledDown(lastFrame().isNull() ? QMargins(4, 30, 4, 4) : lastFrame(), scale) +
                  QMargins(8, 8, 8, 8)
            : QMargins();
    {
        const QRect generous = client.marginsAdded(roomy);
        const QPoint middle = generous.center();
        const Rect free = formWorkAreaAt({middle.x(), middle.y()});
        const QRect area(free.left, free.top, free.width, free.height);
        const bool fitsThere =
            moveIn ? area.contains(generous)
                   : generous.width() <= area.width() && generous.height() <= area.height();
        if (!window->property(kFitted).toBool() && fitsThere) return;
    }
    const QMargins frame = expectedFrame(window);
    const QRect outer = client.marginsAdded(frame);
    // A window out of sight on purpose (a tool dialog before its placement) stays there.
    bool onAMonitor = false;
    for (const Rect& m : formMonitors())
        onAMonitor = onAMonitor || QRect(m.left, m.top, m.width, m.height).intersects(outer);
    if (!onAMonitor) return;
    const QPoint centre = outer.center();
    const Rect free = formWorkAreaAt({centre.x(), centre.y()});
    const QRect area(free.left, free.top, free.width, free.height);
    if (area.isEmpty()) return;
    // A window fitted before (with a frame that was only estimated then) is kept inside with the
    // frame it has now; any other window that fits is left where its program put it, unless it
    // is to be moved in.
    const bool fitted = window->property(kFitted).toBool();
    const bool fits = outer.width() <= area.width() && outer.height() <= area.height();
    if (fits && (!(fitted || moveIn) || area.contains(outer))) return;
    window->setProperty(kFitted, true);

    QSize size = client.size();
    const QSize room(std::max(1, area.width() - frame.left() - frame.right()),
                     std::max(1, area.height() - frame.top() - frame.bottom()));
    if (size.width() > room.width() || size.height() > room.height()) {
        // What the window's controls need at the least, as its layout arranges them.
        const QSize needs =
            window->layout() ? window->layout()->totalMinimumSize() : window->minimumSizeHint();
        QSize least = window->minimumSize();
        QSize most = window->maximumSize();
        // Each way on its own: a window that can be resized gives way down to the free area,
        // its minimum size too; one of a fixed size as far as its layout lets it (without a
        // layout, not at all).
        const auto giveWay = [](int& at, int& lo, int& hi, int fits, int layoutNeeds) {
            if (at <= fits) return;
            if (lo != hi) {
                lo = std::min(lo, fits);
                at = std::max(lo, fits);
                return;
            }
            at = std::min(at, std::max(fits, layoutNeeds > 0 ? layoutNeeds : at));
            lo = hi = at;
        };
        giveWay(size.rwidth(), least.rwidth(), most.rwidth(), room.width(), needs.width());
        giveWay(size.rheight(), least.rheight(), most.rheight(), room.height(), needs.height());
        window->setMinimumSize(least);
        window->setMaximumSize(most);
        window->resize(size);
        size = window->size();
    }
    // The frame inside the free area where it fits; where it does not, at the area's top left
    // corner, which shows its title bar and as much of the window as can be shown.
    const int width = size.width() + frame.left() + frame.right();
    const int height = size.height() + frame.top() + frame.bottom();
    const auto into = [](int at, int extent, int start, int room) {
        return extent <= room ? std::max(start, std::min(at, start + room - extent)) : start;
    };
    const int left = into(outer.left(), width, area.left(), area.width());
    const int top = into(outer.top(), height, area.top(), area.height());
    const QPoint corner(left + frame.left(), top + frame.top());
    if (corner != client.topLeft() || size != client.size())
        window->setGeometry(QRect(corner, size));
}

}  // namespace

void fitIntoWorkArea(QWidget* window) {
    fit(window, false);
}

void keepInsideWorkArea(QWidget* window) {
    fit(window, true);
}

void keepWindowsOnScreen() {
    if (!qApp) return;
    static QPointer<OnScreenKeeper> keeper;
    if (keeper) return;
    keeper = new OnScreenKeeper(qApp);
    qApp->installEventFilter(keeper);
}

}  // namespace platform::desktop
