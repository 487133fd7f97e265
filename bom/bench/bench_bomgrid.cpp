// bench_bomgrid: Strukton's grid on screen, at 200 and at 20000 records, in one run (needs an
// X display: cmake/with-private-display.sh -- bench_bomgrid).
//
// For each size a generated BOM is built in the main window in the Multi Level view (one grid
// row per record and parent). Then, with both windows open and their steps taken in turn, so
// that the machine's load weighs on both alike:
//   first paint   the grid's model reset after the build and its first full paint (5 times)
//   page          paging through the whole grid, one screen at a time, each page painted (the
//                 small grid goes round as often as the large one needs)
//   toggle        one record's hidden tag switched on or off (record, index and grid cell),
//                 then the grid painted; 100 times
// Each figure is the median, after a warm-up round. The last line compares 20000 against 200:
//   first_paint_ms=A page_ratio=P toggle_ratio=T
#include <unistd.h>

#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "bom/generator.h"
#include "bom/record.h"
#include "bom_ui/form_main.h"
#include "bom_ui/grid_model.h"
#include "screen_bench.h"

namespace {

namespace fs = std::filesystem;
using bom::bench::Clock;
using bom::bench::median;
using bom::bench::millisecondsSince;

// One size: its window, built, and what was measured.
class Grid {
public:
    bool prepare(const fs::path& work, size_t records) {
        records_ = records;
        const fs::path folder = work / ("-BOMtemp" + std::to_string(records));
        bom::GeneratorOptions options;
        options.records = records;
        options.pictures = 30;
        std::string error;
        if (!bom::generateExportFolder(folder, options, &error)) {
            std::fprintf(stderr, "bench_bomgrid: %s\n", error.c_str());
            return false;
        }
        // Started bare, then given the export and built in the Multi Level view (which runs no
        // version check that would wait for an answer).
        form_ = std::make_unique<strukton::TForm1>(strukton::StartOptions{});
        form_->show();
        QCoreApplication::processEvents();
        form_->session.folder = folder;
        form_->session.view = bom::View::MultiLevel;
        if (!form_->session.loadRecords(&error) || !form_->DoHandShakeFileClick()) {
            std::fprintf(stderr, "bench_bomgrid: the BOM of %zu records did not build\n", records);
            return false;
        }
        QCoreApplication::processEvents();
        model_ = form_->gridModel();
        grid_ = form_->StringGrid1;
        pager.setView(grid_);
        // The part row for the toggles: one in the middle of the grid.
        toggleRow_ = model_->rowCount() / 2;
        while (toggleRow_ + 1 < model_->rowCount() &&
               bom::isProductTail(form_->session.grid.cell(toggleRow_, bom::kTagTailCell)))
            ++toggleRow_;
        return true;
    }

    void firstPaint() {
        const auto t = Clock::now();
        model_->beginBuild();
        model_->endBuild();
        grid_->viewport()->repaint();
        firstPaints.push_back(millisecondsSince(t));
    }

    void toggle() {
        if (toggles.empty()) grid_->scrollTo(model_->index(toggleRow_, 0));
        auto& session = form_->session;
        const auto t = Clock::now();
        const size_t line = session.index.lineOfRowKey(session.grid.rowKey(toggleRow_));
        std::string record(session.records.lines[line]);
        std::string tail(session.grid.cell(toggleRow_, bom::kTagTailCell));
        const size_t at = record.find(bom::kHiddenTag);
        if (at == std::string::npos) {
            record += bom::kHiddenTag;
            tail += bom::kHiddenTag;
        } else {
            record.erase(at, bom::kHiddenTag.size());
            tail.erase(tail.find(bom::kHiddenTag), bom::kHiddenTag.size());
        }
        model_->replaceRecord(line, record);
        model_->setCell(toggleRow_, bom::kTagTailCell, tail);
        grid_->viewport()->repaint();
        toggles.push_back(millisecondsSince(t));
    }

    void report() const {
        std::printf(
            "records=%zu rows=%d first_paint_ms=%.2f pages=%zu page_ms=%.3f toggle_ms=%.3f\n",
            records_, model_->rowCount(), median(firstPaints), pager.pages.size(),
            median(pager.pages), median(toggles));
    }
    void reset() {
        firstPaints.clear();
        pager.reset();
        toggles.clear();
    }
    void close() {
        form_->hide();
        form_.reset();  // no close question: the benchmark ends without saving
    }

    std::vector<double> firstPaints, toggles;
    bom::bench::Pager pager;

private:
    size_t records_ = 0;
    std::unique_ptr<strukton::TForm1> form_;
    strukton::BomGridModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    int toggleRow_ = 0;
};

void measure(Grid& small, Grid& large) {
    for (int run = 0; run < 5; ++run) {
        small.firstPaint();
        large.firstPaint();
    }
    bool done = false;
    while (!done) {
        done = large.pager.page();
        small.pager.page();
    }
    for (int run = 0; run < 100; ++run) {
        small.toggle();
        large.toggle();
    }
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    const fs::path work = bom::bench::screenBenchFolder("bench_bomgrid");

    Grid small, large;
    const bool ok = small.prepare(work, 200) && large.prepare(work, 20000);
    if (ok) {
        measure(small, large);  // warm-up: fonts, glyphs, pictures
        small.reset();
        large.reset();
        measure(small, large);
        small.report();
        large.report();
        std::printf("first_paint_ms=%.2f page_ratio=%.2f toggle_ratio=%.2f\n",
                    median(large.firstPaints),
                    median(large.pager.pages) / median(small.pager.pages),
                    median(large.toggles) / median(small.toggles));
        small.close();
        large.close();
    }
    std::error_code ec;
    fs::remove_all(work, ec);
    return ok ? 0 : 1;
}
