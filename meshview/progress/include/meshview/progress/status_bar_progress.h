#pragma once
// The main frame's status bar, which can show a text label and a progress bar in its own area
// while an operation reports through it.

#include <QColor>
#include <QPointer>
#include <QStatusBar>
#include <functional>

#include "meshview/core/progress.h"
#include "meshview/progress/input_guard.h"

#include <QLabel>
#include <QProgressBar>

namespace meshview {

struct stStatusBarAppearance {
    bool smooth = false;
    QColor barColour{255, 139, 42};
};

class CStatusBarProgressInterface : public QStatusBar, public cProcProgressImpl {
    Q_OBJECT
public:
    explicit CStatusBarProgressInterface(QWidget* parent = nullptr,
                                         const stStatusBarAppearance& appearance = {});
    ~CStatusBarProgressInterface() override;

    // What a timed refresh does: redraw the active view at once.
    void SetRefreshHandler(std::function<void()> handler) { refresh_ = std::move(handler); }

    QLabel* Label() const { return label_; }
    QProgressBar* Bar() const { return bar_; }

protected:
    void OnShow() override;
    void OnHide() override;
    void OnText(const std::wstring& text) override;
    void OnItemText(int item, const std::wstring& text) override;
    void OnPercentage(float percentage) override;
    void OnRefresh() override;
    int OnCheckCancel() override;
    void OnPump() override;

private:
    void DestroyControls();
    void RedrawNow();

    stStatusBarAppearance appearance_;
    QPointer<QLabel> label_;
    QPointer<QProgressBar> bar_;
    int lastBarPosition_ = -1;
    std::function<void()> refresh_;
    cInputGuard guard_;
};

}  // namespace meshview
