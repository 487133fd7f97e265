#pragma once
// Text entered into a field of the test's own windows as a user enters it: real key and mouse
// events made by the X server (XTest), which reach the widget as the user's would. A field set with
// setText proves nothing about the rules a field applies to what the user enters; these do.
//
// For GUI test programs (their private Xvfb, cmake/with-private-display.sh, so the events reach
// only the test's windows). Each call gives `field` the focus (its window activated), makes the
// events, and returns once the field has had them all; false (with a test failure that says why)
// when that did not happen. The clipboard and the selection are this program's own while the test
// runs.
//
// - typeKeys: each character a key press, with Shift where the keyboard needs it;
// - pressKey: one key, with Control or Shift;
// - pasteWithCtrlV, pasteWithShiftInsert: the text in the clipboard, then the keys;
// - pasteWithMiddleButton: the text as the selection, then a middle click on the field;
// - pasteWithContextMenu: the text in the clipboard, a right click on the field, then "Paste"
//   chosen in its menu with the key P;
// - dropText: the text dragged from another window and dropped on the field.
// The mouse clicks or drops at the right end of the field, so that the text goes in behind a text
// that does not fill the field; keys and Ctrl+V insert at the caret.
//
// Characters that the keyboard map of the X server has no key for (and control characters) cannot
// be typed; typeKeys fails for them instead of typing something else.

#include <QPoint>
#include <QString>
#include <Qt>
#include <functional>

class QWidget;

namespace testing_support {

// The ways a user puts text into a field.
enum class InputPath { Typed, CtrlV, ShiftInsert, MiddleButton, ContextMenu, Drop };
const char* inputPathName(InputPath path);
// Puts `text` into the field by `path` (the text replaces nothing: it goes in at the caret, or
// where the mouse drops or clicks it).
bool enterText(QWidget* field, const QString& text, InputPath path);

bool typeKeys(QWidget* field, const QString& text);
bool pressKey(QWidget* field, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
bool pasteWithCtrlV(QWidget* field, const QString& text);
bool pasteWithShiftInsert(QWidget* field, const QString& text);
bool pasteWithMiddleButton(QWidget* field, const QString& text);
bool pasteWithContextMenu(QWidget* field, const QString& text);
bool dropText(QWidget* field, const QString& text);

// Gives the field the focus in its active window, as a click would, and waits until it has it.
bool focusField(QWidget* field);

// The mouse moved to `at` (the widget's own coordinates) and the button pressed and let go there;
// returns once the application has had the click (a menu it opens is showing then). Nothing is
// activated first: a click into a menu that is open chooses in it.
bool clickAt(QWidget* widget, const QPoint& at, Qt::MouseButton button = Qt::LeftButton);

// The mouse as a user moves it: pointer motion and buttons made by the X server, which reach
// this program's windows and those of other programs alike. Points are in the X server's pixels
// (platform/desktop.h), which a display scale makes smaller than this program's; screenPoint
// turns a point of this program's (QCursor::pos, mapToGlobal) into one, on any monitor.
QPoint screenPoint(const QPoint& global);
bool moveMouse(const QPoint& screen);
bool pressMouse(Qt::MouseButton button = Qt::LeftButton);
bool releaseMouse(Qt::MouseButton button = Qt::LeftButton);
// A left click in the middle of a widget of this program; true once the program has had it.
bool clickWidget(QWidget* widget);
// A drag with the left button from one point to another in `steps` moves, as a hand makes it:
// this program handles its events between the moves (and `between`, when given, runs after
// each), so that a window that follows the mouse (the launcher's bar) follows it.
bool dragMouse(const QPoint& from, const QPoint& to, int steps = 20,
               const std::function<void()>& between = {});

}  // namespace testing_support
