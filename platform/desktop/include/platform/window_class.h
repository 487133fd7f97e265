#pragma once
// Class names for our own Qt forms, so that other programs find them by class ("TFormToolBar",
// "TOptionFormTB", ...).

#include <QString>

class QWidget;

namespace platform::desktop {

// Gives the top-level form the X11 class name `className` (instance name: its lower-case form),
// before it is first shown, and keeps it: Qt re-creates the native window when some window flags
// change (stay on top, for one), and the new window would carry Qt's default class. Does nothing
// on a platform other than X11. The form owns the keeper; calling again changes the name.
void setFormClassName(QWidget* form, const QString& className);

// The class name last given to the form by setFormClassName; empty when none.
QString formClassName(const QWidget* form);

}  // namespace platform::desktop
