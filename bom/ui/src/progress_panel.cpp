/*
 * Shows a text and a bar while a long job runs on the GUI thread. position_ is the real count and
 * the bar only its last painted state: advance changes the count alone, and processEvents brings
 * the bar up to date once 40 ms have passed. start sets text, range and clock before the steps;
 * finish fills or hides the panel.
 */
#include "bom_ui/progress_panel.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <cmath>

namespace strukton {
namespace {

constexpr int kFlushMilliseconds = 40;

}  // namespace

ProgressPanel::ProgressPanel(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    text_ = new QLabel(this);
    bar_ = new QProgressBar(this);
    bar_->setTextVisible(false);
    layout->addWidget(text_);
    layout->addWidget(bar_);
    QFrame::hide();
}

void ProgressPanel::start(const QString& text, int maximum) {
    text_->setText(text);
    bar_->setMaximum(std::max(0, maximum));
    position_ = 0;
    bar_->setValue(0);
    show();
    raise();
    sinceFlush_.start();
    QCoreApplication::processEvents();
}

void ProgressPanel::finish() {
    if (staysVisible_) {
        bar_->setValue(bar_->maximum());
    } else {
        hide();
    }
    QCoreApplication::processEvents();
}

void ProgressPanel::setMaximum(int maximum) {
    bar_->setMaximum(std::max(0, maximum));
}

void ProgressPanel::setPosition(int position) {
    position_ = position;
    // A jump (to the end, back to 0) shows at once; steady steps wait for the next flush.
    if (position == 0 || position >= bar_->maximum())
        bar_->setValue(std::min(position, bar_->maximum()));
}

void ProgressPanel::advance() {
    ++position_;
}

void ProgressPanel::processEvents() {
    // Before the first start the clock is invalid, and the call flushes at once.
    if (sinceFlush_.isValid() && sinceFlush_.elapsed() < kFlushMilliseconds) return;
    flush();
}

void ProgressPanel::flush() {
    bar_->setValue(std::min(position_, bar_->maximum()));
    // Waiting clicks are handled here too, so their handlers can run in the middle of the job.
    QCoreApplication::processEvents();
    sinceFlush_.start();
}

void ProgressPanel::Reporter::show(const std::string& text, int maximum) {
    panel_.start(QString::fromStdString(text), maximum);
}

bom::ContainerProgress ProgressPanel::containerProgress() {
    // The percentage becomes the position unscaled, which fits a maximum of 100. The panel must
    // outlive the returned function.
    return [this](double percent) {
        position_ = static_cast<int>(std::lround(percent));
        processEvents();
    };
}

}  // namespace strukton
