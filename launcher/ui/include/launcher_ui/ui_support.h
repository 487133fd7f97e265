#pragma once
// What the launcher's forms share: the hooks through which they reach the bar and the desktop,
// their placement below the bar, and the button pictures.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <functional>

#include "launcher/start_target.h"
#include "myfunctions/colors.h"

class QWidget;

namespace launcher_ui {

// The forms' colours, as Windows colour numbers ($00BBGGRR: red is the low byte).
inline const QColor FormColour = MyFunctions::WindowsColor(0xDBDBDB);  // the launcher's dialogs
inline const QColor EditColour = MyFunctions::WindowsColor(0xF5F7F4);  // the editor's edits
// The system's button face: the bar, and the background of button pictures.
inline const QColor ButtonFaceColour = MyFunctions::WindowsColor(0xF0F0F0);
inline constexpr int ButtonPictureSize = 24;

struct FormHooks {
    // A message box (the program binds the message dialog at the cursor).
    std::function<void(launcher::MessageKind kind, const QString& title, const QString& text)>
        message;
    // Opens a file with the desktop's program for it.
    std::function<void(const QString& file)> openWithShell;
    // Brings the launcher to the front.
    std::function<void()> forceForeground;
    // The bar's place on the screen, for placing the dialogs below it.
    std::function<QRect()> barGeometry;
};

// Calls the hook, or shows a plain message box when none is bound.
void ShowMessage(const FormHooks& hooks, launcher::MessageKind kind, const QString& title,
                 const QString& text);

// Puts a dialog below the bar (or centres it on the screen when no bar is known).
void PlaceBelowBar(QWidget* dialog, const FormHooks& hooks);

// Gives the picture's background (the colour of its bottom-left pixel) the colour `colour` and
// resamples it to width x height with the Lanczos3 filter. An empty picture stays empty.
QImage RecolorAndResize(const QImage& picture, int width, int height, QColor colour);

// A ".bmp" or ".jpg" file (by its lower-cased extension) as a 24 x 24 button picture; a null
// image for other extensions and for files that cannot be read.
QImage LoadButtonPicture(const QString& file);

// The desktop's icon of a file or folder as a 24 x 24 button picture.
QImage ShellIconPicture(const QString& path);

// The program's own pictures: "empty_button", "web_button", "catia_button", "sad_button".
QImage ButtonResource(const QString& name);

// Text files as the suite stores them: UTF-8 when valid, Windows-1252 otherwise.
QString DecodeText(const QByteArray& bytes, bool* wasUtf8 = nullptr);

}  // namespace launcher_ui
