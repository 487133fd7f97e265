#pragma once
// What the exchange's windows share: how messages, file choices and modal windows are shown
// (tests put their own in), the field colours, and work that runs beside the window.

#include <QDialog>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>
#include <cstdint>
#include <functional>

#include "core/exchange_send.h"

class QLineEdit;
class QWidget;

namespace exchange_ui {

struct Hooks {
    // A message with an OK button, at the mouse cursor.
    std::function<void(const QString& text, const QString& title, exchange::MessageKind kind)>
        message;
    // The path chosen in an open dialog; empty when none.
    std::function<QString(QWidget* parent, const QString& filter)> openFile;
    // Shows a window modally.
    std::function<void(QDialog* dialog)> execModal;
};

// The hooks that show real windows; each one left empty in `custom` is taken from them.
Hooks withDefaults(Hooks custom);

// Field colours as the forms state them (Windows colour numbers).
inline constexpr uint32_t kNormalBox = 0xF5F7F4;
inline constexpr uint32_t kAttentionBox = 0x9999FF;  // light red
inline constexpr uint32_t kSearchFailed = 0x5151FF;
inline constexpr uint32_t kUsableLabel = 0x808080;
inline constexpr uint32_t kDisabledLabel = 0xC0C0C0;

void paintBox(QWidget* box, uint32_t windowsColor);
// An edit box of the forms: named for tests, in the normal box colour.
QLineEdit* editBox(QWidget* parent, const char* name);
// A window of the exchange, placed centred horizontally on the exchange window and 40 pixels
// below its top.
void placeBelowTop(QWidget* window, const QWidget* exchangeWindow);
uint32_t boxColor(const QWidget* box);
void paintLabel(QWidget* label, uint32_t windowsColor);
// The window keeps the height that the lines of its word-wrapped labels need at its width: a
// layout gives a window its least height for labels of no particular width, so a window made
// smaller than it was laid out for (fitted to a small screen) would cut their lines.
void keepLinesWhole(QWidget* window);

// Runs `work` on a worker thread; the window goes on painting and taking clicks until it ends.
template <typename Work>
auto runBeside(Work work) -> decltype(work()) {
    using Result = decltype(work());
    QFutureWatcher<Result> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<Result>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run(std::move(work)));
    if (!watcher.isFinished()) loop.exec();
    return watcher.result();
}

}  // namespace exchange_ui
