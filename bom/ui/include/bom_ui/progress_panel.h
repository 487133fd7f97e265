#pragma once
// The progress panel of the main window: a text line and a bar. It takes the core's reports of
// long work (every row of a build, every entry of a container) and passes them on to the screen
// at most every few milliseconds, so reporting costs the work next to nothing while the window
// stays responsive.

#include <QElapsedTimer>
#include <QFrame>

#include "bom/container.h"
#include "bom/grid.h"

class QLabel;
class QProgressBar;

namespace strukton {

class ProgressPanel : public QFrame {
    Q_OBJECT
public:
    explicit ProgressPanel(QWidget* parent = nullptr);

    // Shown with its bar at 0 (`ShowProgressBarClick`).
    void start(const QString& text, int maximum);
    // Hidden (`HideProgressBarClick`); when it must stay (Struktonview) its bar goes to the
    // maximum instead.
    void finish();
    void setStaysVisible(bool stays) { staysVisible_ = stays; }

    void setMaximum(int maximum);
    void setPosition(int position);
    void advance();
    // Lets pending window messages run, at most every few milliseconds.
    void processEvents();

    // The core's reports: a build's progress, and a container's progress in percent.
    bom::BuildProgress& buildProgress() { return reporter_; }
    bom::ContainerProgress containerProgress();

    QLabel* text() const { return text_; }
    QProgressBar* bar() const { return bar_; }

private:
    class Reporter : public bom::BuildProgress {
    public:
        explicit Reporter(ProgressPanel& panel) : panel_(panel) {}
        void show(const std::string& text, int maximum) override;
        void setMaximum(int maximum) override { panel_.setMaximum(maximum); }
        void setPosition(int position) override { panel_.setPosition(position); }
        void advance() override { panel_.advance(); }
        void hide() override { panel_.finish(); }
        void processEvents() override { panel_.processEvents(); }

    private:
        ProgressPanel& panel_;
    };

    void flush();

    QLabel* text_;
    QProgressBar* bar_;
    Reporter reporter_{*this};
    QElapsedTimer sinceFlush_;
    int position_ = 0;
    bool staysVisible_ = false;
};

}  // namespace strukton
