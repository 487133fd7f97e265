/*
 * Moves the main window's central widget into a borderless window and back again. EnterFullScreen
 * settles the screen through ChooseScreen before it touches the widget, so a refusal leaves the
 * frame as it was. The pointer to the moved widget doubles as the on/off state, which resizeEvent
 * and ExitFullScreen go by.
 */
#include "full_screen.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <climits>

namespace meshview {

int ChooseScreen(const QRect& window, const std::vector<QRect>& screens) {
    int best = -1;
    // Starting at 0 with a strict comparison leaves out screens without overlap; of equal areas
    // the earlier screen wins.
    long long bestArea = 0;
    for (size_t i = 0; i < screens.size(); ++i) {
        const QRect common = window.intersected(screens[i]);
        const long long area = common.isEmpty() ? 0 : (long long)common.width() * common.height();
        if (area > bestArea) best = int(i), bestArea = area;
    }
    if (best >= 0) return best;
    // On no screen: the nearest, by the distance between the rectangles.
    long long nearest = LLONG_MAX;
    for (size_t i = 0; i < screens.size(); ++i) {
        const QRect& s = screens[i];
        // The gap along one axis, 0 where the spans overlap: a window ending at x = 99 and a
        // screen starting at 200 give 101.
        const long long dx = std::max({0, s.left() - window.right(), window.left() - s.right()});
        const long long dy = std::max({0, s.top() - window.bottom(), window.top() - s.bottom()});
        if (dx * dx + dy * dy < nearest) best = int(i), nearest = dx * dx + dy * dy;
    }
    return best;
}

cFullScreenHostWnd::cFullScreenHostWnd(QMainWindow* owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint), owner_(owner) {
    setAttribute(Qt::WA_NoSystemBackground);
}

bool cFullScreenHostWnd::EnterFullScreen() {
    if (IsOn() || !owner_->centralWidget()) return false;
    std::vector<QRect> screens;
    for (QScreen* screen : QGuiApplication::screens())
        screens.push_back(screen->geometry());
    const int chosen = ChooseScreen(owner_->frameGeometry(), screens);
    if (chosen < 0) return false;

    // Taking the widget out keeps it alive; the frame no longer owns it until ExitFullScreen hands
    // it back.
    content_ = owner_->takeCentralWidget();
    content_->setParent(this);
    setGeometry(screens[size_t(chosen)]);
    content_->setGeometry(rect());
    content_->show();
    show();
    raise();
    activateWindow();
    content_->setFocus();
    return true;
}

void cFullScreenHostWnd::ExitFullScreen() {
    if (!IsOn()) return;
    QWidget* content = content_;
    // Cleared first, so that IsOn is already false for whatever the following calls set off.
    content_ = nullptr;
    hide();
    owner_->setCentralWidget(content);
    content->show();
    owner_->activateWindow();
    content->setFocus();
    if (givenBack_) givenBack_();
}

void cFullScreenHostWnd::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (content_) content_->setGeometry(rect());
}

void cFullScreenHostWnd::closeEvent(QCloseEvent* event) {
    // Closing the full-screen window only ends full screen.
    event->ignore();
    ExitFullScreen();
}

}  // namespace meshview
