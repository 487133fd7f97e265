#include "testing/user_input.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDrag>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "testing/wait.h"
#include "x_input.h"

namespace testing_support {
namespace {

using namespace std::chrono_literals;
using x_input::Key;

// The X name of a key that types no character.
const char* keyName(Qt::Key key) {
    switch (key) {
        case Qt::Key_Return:
            return "Return";
        case Qt::Key_Enter:
            return "KP_Enter";
        case Qt::Key_Escape:
            return "Escape";
        case Qt::Key_Backspace:
            return "BackSpace";
        case Qt::Key_Delete:
            return "Delete";
        case Qt::Key_Insert:
            return "Insert";
        case Qt::Key_Tab:
            return "Tab";
        case Qt::Key_Home:
            return "Home";
        case Qt::Key_End:
            return "End";
        case Qt::Key_Left:
            return "Left";
        case Qt::Key_Right:
            return "Right";
        case Qt::Key_Up:
            return "Up";
        case Qt::Key_Down:
            return "Down";
        default:
            return nullptr;
    }
}

std::optional<Key> keyOf(Qt::Key key) {
    if (const char* name = keyName(key)) return x_input::keyNamed(name);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return x_input::keyForCharacter(char32_t('a' + (key - Qt::Key_A)));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return x_input::keyForCharacter(char32_t('0' + (key - Qt::Key_0)));
    return std::nullopt;
}

// A point of the screen in the physical pixels XTest takes.
QPoint physical(const QPoint& global) {
    return screenPoint(global);
}

// The last key of every action: when the application has seen it, it has seen every event made
// before it. It is taken out before any widget sees it.
class Sentinel : public QObject {
public:
    bool seen = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Pause) return false;
        if (event->type() == QEvent::KeyRelease) seen = true;
        return true;
    }
};

// Sees a mouse button let go, before any widget does.
class ReleaseWatcher : public QObject {
public:
    bool seen = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) seen = true;
        return false;
    }
};

// Sends the sentinel after what was made so far and waits until the application has seen it, or
// until none of its windows holds the focus any more: a key that closed the last window that had
// it (Return on a message's button) sends the sentinel to no window of this application, and
// the application has seen every event before it, the one that closed the window included.
bool settled() {
    const std::optional<Key> pause = x_input::keyNamed("Pause");
    if (!pause) {
        ADD_FAILURE() << "the X server's keyboard has no Pause key to end the input with";
        return false;
    }
    Sentinel sentinel;
    qApp->installEventFilter(&sentinel);
    x_input::tap(*pause);
    x_input::sync();
    const bool seen =
        waitUntil([&] { return sentinel.seen || QGuiApplication::focusWindow() == nullptr; }, 5s);
    qApp->removeEventFilter(&sentinel);
    if (!seen) ADD_FAILURE() << "the input did not reach the application";
    return seen;
}

bool ready(QWidget* field) {
    if (!x_input::available()) {
        ADD_FAILURE() << "no X server with the XTest extension on $DISPLAY";
        return false;
    }
    if (!field || !field->isVisible()) {
        ADD_FAILURE() << "the field is not shown";
        return false;
    }
    return focusField(field);
}

// Where a mouse action on the field goes: the right end of its text area, behind a text that
// does not fill the field, so that what is pasted or dropped there goes at its end.
QPoint textEnd(QWidget* field) {
    QWidget* area = field;
    if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->lineEdit())
        area = combo->lineEdit();
    const QRect r = area->rect();
    return area->mapToGlobal(QPoint(std::max(r.left(), r.right() - 4), r.center().y()));
}

// A window of another program, as far as the field can tell: it offers the text for dragging.
class DragSource : public QLabel {
public:
    // A window of its own beside the field's window, which may be modal: owned by it, it still
    // takes the mouse.
    DragSource(const QString& text, QWidget* owner) : QLabel("drag me", owner), text_(text) {
        setWindowFlags(Qt::Tool);
        setWindowTitle("drag source");
        setFixedSize(120, 40);
        setAutoFillBackground(true);
    }
    std::atomic<bool> done{false};
    std::atomic<bool> started{false};

protected:
    void mousePressEvent(QMouseEvent* event) override { pressedAt_ = event->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (started || !(event->buttons() & Qt::LeftButton)) return;
        if ((event->position().toPoint() - pressedAt_).manhattanLength() <
            QApplication::startDragDistance())
            return;
        started = true;
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData;
        mime->setText(text_);
        drag->setMimeData(mime);
        drag->exec(Qt::CopyAction);
        done = true;
    }

private:
    QString text_;
    QPoint pressedAt_;
};

}  // namespace

const char* inputPathName(InputPath path) {
    switch (path) {
        case InputPath::Typed:
            return "typed";
        case InputPath::CtrlV:
            return "Ctrl+V";
        case InputPath::ShiftInsert:
            return "Shift+Insert";
        case InputPath::MiddleButton:
            return "middle button";
        case InputPath::ContextMenu:
            return "context menu";
        case InputPath::Drop:
            return "drop";
    }
    return "?";
}

bool enterText(QWidget* field, const QString& text, InputPath path) {
    switch (path) {
        case InputPath::Typed:
            return typeKeys(field, text);
        case InputPath::CtrlV:
            return pasteWithCtrlV(field, text);
        case InputPath::ShiftInsert:
            return pasteWithShiftInsert(field, text);
        case InputPath::MiddleButton:
            return pasteWithMiddleButton(field, text);
        case InputPath::ContextMenu:
            return pasteWithContextMenu(field, text);
        case InputPath::Drop:
            return dropText(field, text);
    }
    return false;
}

bool focusField(QWidget* field) {
    QWidget* window = field->window();
    // Keys go to the window that has the X focus, and there to its focus widget. (After a form
    // has been given a new native window, Qt may not call it the active window again.) The server
    // must say so too: Qt may call a window active a moment before the server gives it the focus
    // (a message box the window manager is still mapping), and keys sent then go to the window
    // that had it before.
    auto hasFocus = [&] {
        const bool qtSaysSo =
            QApplication::activeWindow() == window ||
            (window->windowHandle() && QGuiApplication::focusWindow() == window->windowHandle());
        return qtSaysSo && window->windowHandle() &&
               x_input::hasFocusIn(window->windowHandle()->winId());
    };
    // Asked again now and then: a window that has just been made anew (or another that was just
    // closed) may let the first request go by.
    int polls = 0;
    const bool active = waitUntil(
        [&] {
            if (hasFocus()) return true;
            if (polls++ % 10 == 0) {
                window->raise();
                window->activateWindow();
                // Qt asks with the last time it heard of, which a focus change since (a window
                // closed) makes too old for the server.
                if (polls > 1 && window->windowHandle())
                    x_input::focus(window->windowHandle()->winId());
            }
            return false;
        },
        5s);
    if (!active) {
        ADD_FAILURE() << "the field's window did not get the focus";
        return false;
    }
    field->setFocus(Qt::MouseFocusReason);
    const bool focused = waitUntil(
        [&] {
            QWidget* focus = window->focusWidget();
            return focus == field || (focus && focus->focusProxy() == field) ||
                   (focus && field->isAncestorOf(focus) && qobject_cast<QLineEdit*>(focus));
        },
        5s);
    if (!focused) ADD_FAILURE() << "the field did not get the focus";
    return focused;
}

bool typeKeys(QWidget* field, const QString& text) {
    std::vector<Key> keys;
    for (char32_t c : text.toStdU32String()) {
        const std::optional<Key> key = x_input::keyForCharacter(c);
        if (!key) {
            ADD_FAILURE() << "no key types U+" << std::hex << uint32_t(c);
            return false;
        }
        keys.push_back(*key);
    }
    if (!ready(field)) return false;
    for (const Key& key : keys)
        x_input::tap(key);
    return settled();
}

bool pressKey(QWidget* field, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    const std::optional<Key> found = keyOf(key);
    if (!found) {
        ADD_FAILURE() << "no key for Qt key " << std::hex << int(key);
        return false;
    }
    if (!ready(field)) return false;
    x_input::tap(*found, modifiers.testFlag(Qt::ControlModifier),
                 modifiers.testFlag(Qt::ShiftModifier));
    return settled();
}

bool pasteWithCtrlV(QWidget* field, const QString& text) {
    QApplication::clipboard()->setText(text, QClipboard::Clipboard);
    return pressKey(field, Qt::Key_V, Qt::ControlModifier);
}

bool pasteWithShiftInsert(QWidget* field, const QString& text) {
    QApplication::clipboard()->setText(text, QClipboard::Clipboard);
    return pressKey(field, Qt::Key_Insert, Qt::ShiftModifier);
}

bool pasteWithMiddleButton(QWidget* field, const QString& text) {
    if (!QApplication::clipboard()->supportsSelection()) {
        ADD_FAILURE() << "the platform has no selection to paste from";
        return false;
    }
    QApplication::clipboard()->setText(text, QClipboard::Selection);
    if (!ready(field)) return false;
    const QPoint at = physical(textEnd(field));
    x_input::moveTo(at.x(), at.y());
    x_input::button(2, true);
    x_input::button(2, false);
    return settled();
}

bool pasteWithContextMenu(QWidget* field, const QString& text) {
    QApplication::clipboard()->setText(text, QClipboard::Clipboard);
    if (!ready(field)) return false;
    const QPoint at = physical(textEnd(field));
    x_input::moveTo(at.x(), at.y());
    // A right click opens the menu; a click that comes too soon after the last menu closed may
    // open none, so it is clicked again after a while.
    bool shown = false;
    for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
        x_input::button(3, true);
        x_input::button(3, false);
        shown = waitUntil([] { return QApplication::activePopupWidget() != nullptr; }, 1s);
    }
    if (!shown) {
        ADD_FAILURE() << "the field showed no context menu";
        return false;
    }
    const std::optional<Key> p = x_input::keyForCharacter(U'p');
    if (!p) return false;
    x_input::tap(*p);
    x_input::sync();
    if (!waitUntil([] { return QApplication::activePopupWidget() == nullptr; }, 5s)) {
        ADD_FAILURE() << "the context menu did not close";
        return false;
    }
    return settled();
}

bool clickAt(QWidget* widget, const QPoint& at, Qt::MouseButton button) {
    if (!x_input::available()) {
        ADD_FAILURE() << "no X server with the XTest extension on $DISPLAY";
        return false;
    }
    if (!widget || !widget->isVisible()) {
        ADD_FAILURE() << "the widget is not shown";
        return false;
    }
    const int number = button == Qt::RightButton ? 3 : button == Qt::MiddleButton ? 2 : 1;
    const QPoint point = physical(widget->mapToGlobal(at));
    // A window that does not have the focus may not see the sentinel key: the click's own end
    // tells that it was handled (a menu it opened is showing by then).
    ReleaseWatcher watcher;
    qApp->installEventFilter(&watcher);
    x_input::moveTo(point.x(), point.y());
    x_input::button(number, true);
    x_input::button(number, false);
    x_input::sync();
    const bool seen = waitUntil([&] { return watcher.seen; }, 5s);
    qApp->removeEventFilter(&watcher);
    if (!seen) ADD_FAILURE() << "the click did not reach the application";
    return seen;
}

bool dropText(QWidget* field, const QString& text) {
    if (!ready(field)) return false;
    const QPoint target = textEnd(field);
    QWidget* fieldWindow = field->window();

    DragSource source(text, fieldWindow);
    // Beside the field's window, on the screen.
    const QRect frame = fieldWindow->frameGeometry();
    QPoint place(frame.right() + 20, frame.top());
    if (QScreen* screen = fieldWindow->screen();
        screen && place.x() + source.width() > screen->geometry().right())
        place = QPoint(std::max(0, frame.left() - source.width() - 20), frame.top());
    source.move(place);
    source.show();
    if (!waitUntil(
            [&] {
                return source.isVisible() && source.windowHandle() &&
                       source.windowHandle()->isExposed();
            },
            5s)) {
        ADD_FAILURE() << "the drag source did not show";
        return false;
    }
    const QPoint from = source.mapToGlobal(source.rect().center());

    // The drag runs its own loop inside the source's mouse handler, so the mouse is moved from
    // another thread (with its own connection) while this one lets the events through.
    // The drag runs its own loop inside the source's mouse handler, so the mouse is moved from
    // another thread while this one lets the events through.
    std::atomic<bool> failed{false};
    const QPoint start = physical(from), end = physical(target);
    std::thread hand(
        [&] { failed = !x_input::dragWithLeftButton(start.x(), start.y(), end.x(), end.y()); });
    const bool dropped = waitUntil([&] { return bool(source.done); }, 10s);
    hand.join();
    source.hide();
    if (failed || !source.started) {
        ADD_FAILURE() << "the drag did not start";
        return false;
    }
    if (!dropped) {
        ADD_FAILURE() << "the drag did not end";
        return false;
    }
    // The focus back where the user would have it.
    return focusField(field) && settled();
}

QPoint screenPoint(const QPoint& global) {
    // Each monitor keeps its top left corner; its pixels are the scale's size from there.
    const QScreen* screen = QGuiApplication::screenAt(global);
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return global;
    const QPoint origin = screen->geometry().topLeft();
    const qreal ratio = screen->devicePixelRatio();
    return origin + QPoint(qRound((global.x() - origin.x()) * ratio),
                           qRound((global.y() - origin.y()) * ratio));
}

bool moveMouse(const QPoint& screen) {
    if (!x_input::available()) {
        ADD_FAILURE() << "no X server with the XTest extension on $DISPLAY";
        return false;
    }
    x_input::moveTo(screen.x(), screen.y());
    x_input::sync();
    QCoreApplication::processEvents();
    return true;
}

namespace {

int buttonNumber(Qt::MouseButton button) {
    return button == Qt::RightButton ? 3 : button == Qt::MiddleButton ? 2 : 1;
}

}  // namespace

bool pressMouse(Qt::MouseButton button) {
    if (!x_input::available()) return false;
    x_input::button(buttonNumber(button), true);
    x_input::sync();
    QCoreApplication::processEvents();
    return true;
}

bool releaseMouse(Qt::MouseButton button) {
    if (!x_input::available()) return false;
    x_input::button(buttonNumber(button), false);
    x_input::sync();
    QCoreApplication::processEvents();
    return true;
}

bool clickWidget(QWidget* widget) {
    if (!widget || !widget->isVisible()) {
        ADD_FAILURE() << "no visible widget to click";
        return false;
    }
    bool released = false;
    struct Watch : QObject {
        bool* released;
        explicit Watch(bool* r) : released(r) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::MouseButtonRelease) *released = true;
            return false;
        }
    } watch(&released);
    widget->installEventFilter(&watch);
    const QPoint at = physical(widget->mapToGlobal(widget->rect().center()));
    const bool made = moveMouse(at) && pressMouse() && releaseMouse();
    const bool seen = made && waitUntil([&] { return released; }, 5s);
    if (widget) widget->removeEventFilter(&watch);
    if (made && !seen) ADD_FAILURE() << "the click did not reach the widget";
    return seen;
}

bool dragMouse(const QPoint& from, const QPoint& to, int steps,
               const std::function<void()>& between) {
    if (!moveMouse(from)) return false;
    QTest::qWait(30);
    pressMouse();
    QTest::qWait(30);
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        moveMouse(from + (to - from) * i / steps);
        // The program's timers run as a user's hand gives them time to.
        QTest::qWait(30);
        if (between) between();
    }
    QTest::qWait(60);
    releaseMouse();
    QTest::qWait(30);
    return true;
}

}  // namespace testing_support
