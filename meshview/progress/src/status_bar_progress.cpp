/*
 * Builds a label and a bar inside the status bar when an operation starts and deletes them when it
 * ends. Their QPointers turn null with them, so text or percentages that come later are not shown.
 * The guard is installed just for the length of a pump and allows no window, so clicks handled by
 * that pump are swallowed everywhere. OnCheckCancel reports an Escape from its own pump and
 * remembers nothing for the next call.
 */
#include "meshview/progress/status_bar_progress.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QProgressBar>

namespace meshview {

namespace {
void RestoreWaitCursor() {
    // Changes the current override cursor in place and never pushes one, so the caller's set and
    // restore calls stay paired.
    if (QApplication::overrideCursor()) QApplication::changeOverrideCursor(Qt::WaitCursor);
}
}  // namespace

CStatusBarProgressInterface::CStatusBarProgressInterface(QWidget* parent,
                                                         const stStatusBarAppearance& appearance)
    : QStatusBar(parent), appearance_(appearance) {
    setObjectName("CStatusBarProgressInterface");
}

CStatusBarProgressInterface::~CStatusBarProgressInterface() {
    guard_.Remove();
    DestroyControls();
}

void CStatusBarProgressInterface::DestroyControls() {
    delete label_.data();
    delete bar_.data();
    lastBarPosition_ = -1;
}

void CStatusBarProgressInterface::RedrawNow() {
    repaint();
}

void CStatusBarProgressInterface::OnShow() {
    DestroyControls();
    const QRect client = rect();
    const int w = client.width();
    // Integer arithmetic gives the label about five sixths of the width: 640 puts the split at
    // 533.
    const int split = 5 * (w - 2) / 6 + 2;
    bar_ = new QProgressBar(this);
    bar_->setGeometry(QRect(QPoint(split, client.top() + 1), QPoint(w, client.bottom())));
    bar_->setTextVisible(false);
    QPalette palette = bar_->palette();
    palette.setColor(QPalette::Highlight, appearance_.barColour);
    bar_->setPalette(palette);
    bar_->setRange(0, 100);
    bar_->show();
    label_ = new QLabel(this);
    label_->setGeometry(QRect(QPoint(2, client.top() + 1), QPoint(split, client.bottom())));
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label_->setFont(font());
    label_->show();
    lastBarPosition_ = -1;
    RedrawNow();
}

void CStatusBarProgressInterface::OnHide() {
    DestroyControls();
    RedrawNow();
}

void CStatusBarProgressInterface::OnText(const std::wstring& text) {
    if (label_) label_->setText(QString::fromStdWString(text));
    RestoreWaitCursor();
}

void CStatusBarProgressInterface::OnItemText(int, const std::wstring& text) {
    if (label_) label_->setText(QString::fromStdWString(text));
}

void CStatusBarProgressInterface::OnPercentage(float percentage) {
    int position = int(percentage);
    // The fraction is already cut off, so 37.2 followed by 37.6 returns here without pumping.
    if (!bar_ || position == lastBarPosition_) return;
    lastBarPosition_ = position;
    bar_->setValue(position);
    PumpMessages();
    RestoreWaitCursor();
}

void CStatusBarProgressInterface::OnRefresh() {
    if (refresh_) refresh_();
}

int CStatusBarProgressInterface::OnCheckCancel() {
    QCursor* cursor = QApplication::overrideCursor();
    QCursor remembered = cursor ? *cursor : QCursor();
    // Drops an Escape left from before, so that only one arriving in the pump below cancels.
    guard_.TakeEscape();
    PumpGuarded(guard_, nullptr);
    if (cursor) QApplication::changeOverrideCursor(remembered);
    return guard_.TakeEscape() ? 1 : 0;
}

void CStatusBarProgressInterface::OnPump() {
    PumpGuarded(guard_, nullptr);
    guard_.TakeEscape();  // the plain pump does not look for Escape
}

}  // namespace meshview
