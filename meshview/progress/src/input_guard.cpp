/*
 * Filters the events of the whole application so that input is swallowed while an operation runs,
 * and keeps as flags what must not be lost. Escape and a close of the allowed window wait for the
 * caller to collect them; a quit is held back until Remove posts it again. PumpGuarded processes
 * the pending events under the filter and removes it afterwards only if it was not installed
 * before.
 */
#include "meshview/progress/input_guard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

namespace meshview {

void cInputGuard::Install(QWidget* allowed) {
    // Set before the early return, so that a pump under an installed guard can still change the
    // allowed window.
    allowed_ = allowed;
    if (installed_ || !QCoreApplication::instance()) return;
    QCoreApplication::instance()->installEventFilter(this);
    installed_ = true;
}

void cInputGuard::Remove() {
    if (!installed_) return;
    QCoreApplication::instance()->removeEventFilter(this);
    installed_ = false;
    if (std::exchange(quitDeferred_, false))
        QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit));
}

bool cInputGuard::eventFilter(QObject* watched, QEvent* event) {
    auto insideAllowed = [&]() {
        auto* widget = qobject_cast<QWidget*>(watched);
        return widget && allowed_ && (widget == allowed_ || allowed_->isAncestorOf(widget));
    };
    switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) escape_ = true;
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TabletPress:
        case QEvent::TouchBegin:
            return !insideAllowed();
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;  // no second file dropped onto the window while one loads
        case QEvent::Close:
            if (insideAllowed()) closeOfAllowed_ = true;
            // A close event starts out accepted, and QWidget::close() would then hide the window,
            // so swallowing the event alone is not enough.
            event->ignore();
            return true;  // windows stay open until the operation ends
        case QEvent::Quit:
            quitDeferred_ = true;  // handed to the main loop once the operation ends
            return true;
        default:
            return false;
    }
}

void PumpGuarded(cInputGuard& guard, QWidget* allowed) {
    bool wasInstalled = guard.Installed();
    guard.Install(allowed);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (!wasInstalled) guard.Remove();
}

}  // namespace meshview
