#pragma once
// Messages at the mouse cursor and bringing windows to the front.

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "platform/desktop.h"

class QObject;
class QWidget;

namespace MyFunctions {

// The window class of the suite's message boxes, by which other programs (and tests) tell them
// from the forms.
inline constexpr const char* kMessageFormClass = "TMessageForm";

enum TMsgDlgType { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3 };

// Buttons of a message, combined with "|".
enum TMsgDlgBtn : int { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8 };
using TMsgDlgButtons = int;

// The modal result of the button pressed (the platform's numbers).
enum ModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// The program's main form: the form whose stay-on-top style a message suspends, and the window
// that ForceForeground brings to the front. Without one set, the first visible top-level form.
void SetMainForm(QWidget* form);
QWidget* MainForm();

// Brings the program's main form to the foreground, taking it from whichever program has it.
void ForceForeground();

// Gives the keyboard focus to a window of another program (raised and activated).
void FocusWindow(platform::desktop::WindowHandle window);

// Shows Msg in a modal, stay-on-top message dialog at the mouse cursor and returns the result of
// the button pressed. The button captions are English ("Yes", "No", "Cancel", "OK"); a warning
// sounds "SystemAsterisk", an error "AppGPFault". While it shows, a stay-on-top main form is a
// normal window. `unused` is not used. `defaultButton` (one of `buttons`) is the button that Enter
// presses and that has the focus; 0 leaves the platform's choice, the first of the buttons.
// Without a QApplication nothing shows and the result is mrNone.
ModalResult ShowMessageAtCursor(const QString& msg, const QString& caption, TMsgDlgType dlgType,
                                TMsgDlgButtons buttons, int unused = 0,
                                TMsgDlgButtons defaultButton = 0);

// ShowMessageAtCursor with OK, once the event loop runs again: for a message that is due while a
// form is still being placed, to show when the form stands where the user sees it. Not shown
// when `context` is gone by then.
void ShowMessageAtCursorLater(QObject* context, const QString& msg, const QString& caption,
                              TMsgDlgType dlgType);

// The dialog's top-left corner for a cursor at (cursorX, cursorY) and a dialog of width x height
// on `monitor`, the monitor under the cursor: centred on the cursor with its bottom edge at it,
// kept 15 pixels inside the monitor's left, top and right edges and 40 above its bottom; the
// right and bottom bounds win on a monitor that is too small.
platform::desktop::Point MessagePosition(platform::desktop::Point cursor, int width, int height,
                                         const platform::desktop::Rect& monitor);

// The least width of a message box whose window manager shows `title` whole in its title bar,
// beside the bar's icon and buttons, on a display of `scale` (the title bar is drawn in the
// screen's pixels, the box is sized in the program's).
int MessageWidthForTitle(const QString& title, double scale);

// A plain message box centred on `owner` (not at the cursor): modal, in the window class of the
// suite's messages and, like every message, as wide as its title needs. `icon` is one of
// QMessageBox::Icon, `buttons` QMessageBox::StandardButtons; returns the StandardButton pressed.
int ShowMessageOnOwner(QWidget* owner, const QString& text, const QString& title, int icon,
                       int buttons);

// A button caption as a message shows it: "Ja" -> "Yes", then "Nein" -> "No", then
// "Abbrechen" -> "Cancel" (case-sensitive parts of the caption), so German captions read English.
QString EnglishButtonCaption(const QString& caption);

// Plays a named system sound without waiting. By default the display's bell; tests and programs
// may install their own player.
void PlaySystemSound(const std::string& name);
void SetSystemSoundPlayer(std::function<void(const std::string&)> player);

}  // namespace MyFunctions
