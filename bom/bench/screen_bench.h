#pragma once
// What the on-screen benchmarks share: times in milliseconds and their medians, a work folder
// with its own settings store, and paging through a table view one screen at a time.

#include <unistd.h>

#include <QScrollBar>
#include <QTableView>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace bom::bench {

using Clock = std::chrono::steady_clock;

inline double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A fresh folder "<name>-<pid>" under the temporary folder that holds the application data, the
// temporary files and the settings store of the run.
inline std::filesystem::path screenBenchFolder(const std::string& name) {
    const std::filesystem::path work =
        std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(work);
    ::setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
    ::setenv("TEMP", work.c_str(), 1);
    ::setenv("TESSA_REGISTRY", (work / "registry.db").c_str(), 1);
    return work;
}

// Pages through a table view, one screen a call, each page painted and timed.
class Pager {
public:
    explicit Pager(QTableView* view = nullptr) : view_(view) {}
    void setView(QTableView* view) { view_ = view; }

    // The next page (from the top again after the last); true when this was the last page.
    bool page() {
        QScrollBar& bar = *view_->verticalScrollBar();
        const auto t = Clock::now();
        bar.setValue(std::min(pageAt_, bar.maximum()));
        view_->viewport()->repaint();
        pages.push_back(millisecondsSince(t));
        const bool last = pageAt_ >= bar.maximum();
        pageAt_ = last ? 0 : pageAt_ + std::max(1, bar.pageStep());
        return last;
    }
    void reset() {
        pages.clear();
        pageAt_ = 0;
    }

    std::vector<double> pages;  // milliseconds per page

private:
    QTableView* view_;
    int pageAt_ = 0;
};

}  // namespace bom::bench
