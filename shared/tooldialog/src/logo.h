#pragma once
// The suite's logo, shown at the bottom left of every tool dialog.

#include <QPixmap>

namespace tooldialog {

// Starts reading the logo on a thread of its own, so that the first dialog finds it read; called
// once the application exists. finishReadingLogo() waits for that thread; called before the
// application ends.
void startReadingLogo();
void finishReadingLogo();

// The logo: the one read ahead when there is one, else read now.
QPixmap logoPicture();

}  // namespace tooldialog
