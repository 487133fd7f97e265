#include "platform/window_class.h"

#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QEvent>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace platform::desktop {
namespace {

constexpr const char* kKeeperName = "tessa_window_class_keeper";

// Watches the form and its native window and re-applies the class whenever the native window is
// new. QWidget::winId() may keep returning a destroyed id after a re-creation, so the id is always
// taken from windowHandle().
class ClassKeeper : public QObject {
public:
    ClassKeeper(QWidget* form, const QString& className) : QObject(form), form_(form) {
        setObjectName(kKeeperName);
        setClassName(className);
        form->installEventFilter(this);
    }

    void setClassName(const QString& className) {
        className_ = className;
        tagged_ = 0;
        ensure();
    }
    const QString& className() const { return className_; }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // The native window was made before the form shows, and X leaves a window it maps where
        // it was in the stack when it was made: below every window raised since (a message box's
        // owner, say), where no window manager raises it. Shown, it comes to the front as a window
        // made at that moment would.
        if (watched == form_ && event->type() == QEvent::Show && form_->isWindow()) form_->raise();
        switch (event->type()) {
            case QEvent::Show:
            case QEvent::WinIdChange:
            case QEvent::Expose:
                ensure();
                break;
            case QEvent::PlatformSurface:
                if (static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                    QPlatformSurfaceEvent::SurfaceCreated)
                    ensure();
                else
                    tagged_ = 0;
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void ensure() {
        if (!form_) return;
        auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (!x11) return;                            // another platform: nothing to name
        if (!form_->windowHandle()) form_->winId();  // creates the native window
        QWindow* window = form_->windowHandle();
        if (!window) return;
        if (window != watched_) {
            if (watched_) watched_->removeEventFilter(this);
            window->installEventFilter(this);
            watched_ = window;
        }
        if (!window->handle()) return;  // not created yet: SurfaceCreated or Show comes later
        const WId id = window->winId();
        if (id == tagged_) return;
        const QByteArray cls = className_.toUtf8();
        const QByteArray value = cls.toLower() + '\0' + cls + '\0';
        xcb_change_property(x11->connection(), XCB_PROP_MODE_REPLACE, xcb_window_t(id),
                            XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, uint32_t(value.size()),
                            value.constData());
        xcb_flush(x11->connection());
        tagged_ = id;
    }

    QPointer<QWidget> form_;
    QPointer<QWindow> watched_;
    QString className_;
    WId tagged_ = 0;
};

}  // namespace

void setFormClassName(QWidget* form, const QString& className) {
    if (!form) return;
    if (auto* keeper = form->findChild<ClassKeeper*>(kKeeperName, Qt::FindDirectChildrenOnly))
        keeper->setClassName(className);
    else
        new ClassKeeper(form, className);
}

QString formClassName(const QWidget* form) {
    if (!form) return {};
    auto* keeper = form->findChild<ClassKeeper*>(kKeeperName, Qt::FindDirectChildrenOnly);
    return keeper ? keeper->className() : QString();
}

}  // namespace platform::desktop
