#pragma once
// While a long operation pumps the user-interface thread's events, input must not start other
// commands: no second load, no closing of the window under the running operation. The guard
// filters the whole application's events for as long as it is installed.

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace meshview {

class cInputGuard : public QObject {
public:
    // `allowed`: a window whose mouse input and close box still work (the progress dialog).
    void Install(QWidget* allowed);
    void Remove();
    bool Installed() const { return installed_; }

    bool TakeEscape() { return std::exchange(escape_, false); }
    bool CloseRequested() const { return closeOfAllowed_; }
    void ClearCloseRequest() { closeOfAllowed_ = false; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool installed_ = false;
    bool escape_ = false;
    bool closeOfAllowed_ = false;
    bool quitDeferred_ = false;
    QPointer<QWidget> allowed_;
};

// One pass over the pending events with the guard in place.
void PumpGuarded(cInputGuard& guard, QWidget* allowed);

}  // namespace meshview
