#pragma once
// The launcher's own pictures, drawn in code: the bar's grip, background and end picture, the
// lock sign, the glyphs of the slide and close buttons, the menu pictures, the start picture and
// the icon of the notification area.

#include <QIcon>
#include <QImage>
#include <QString>

namespace tessa_app {

QImage GripPicture(int width, int height);
QImage BackgroundPicture(int width, int height);
QImage EndPicture(int width, int height);
QImage LockPicture();
QImage SlideToTopGlyph();
QImage CloseGlyph();
// "settings", "settings_gray", "help", "help_gray": 16 x 16 pictures of the button menu.
QIcon MenuPicture(const QString& name);
QImage IntroPicture(int width, int height);
QIcon TrayPicture();

}  // namespace tessa_app
