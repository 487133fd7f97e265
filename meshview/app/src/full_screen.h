#pragma once
// The full-screen display: a borderless window covering the whole screen on which most of the
// main frame lies (task bar area included), with the view moved into it as its only child.
// The view goes back to the frame, where it was, on F11, Escape or closing the window. The
// view's GL context is made anew on each move, and the view rebuilds its resources with it.

#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <functional>
#include <vector>

namespace meshview {

// The screen on which most of `window` lies; when it lies on none, the nearest one; -1 without
// screens.
int ChooseScreen(const QRect& window, const std::vector<QRect>& screens);

class cFullScreenHostWnd : public QWidget {
    Q_OBJECT
public:
    // The owner's central widget is the content moved in and out.
    explicit cFullScreenHostWnd(QMainWindow* owner);

    // Moves the owner's central widget into this window on the owner's screen; false (and the
    // content stays where it is) without content or screen.
    bool EnterFullScreen();
    // Gives the content back to the owner, with its focus; nothing when full screen is off.
    void ExitFullScreen();
    bool IsOn() const { return content_ != nullptr; }

    // Runs after the content went back (the frame redraws the view).
    void SetGivenBackHandler(std::function<void()> handler) { givenBack_ = std::move(handler); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QMainWindow* owner_;
    QPointer<QWidget> content_;
    std::function<void()> givenBack_;
};

}  // namespace meshview
