// bench_matrix_window: the matrix window on screen, with a family of 2 members and one of 10, in
// one run (needs an X display: cmake/with-private-display.sh -- bench_matrix_window).
//
// Generated member containers of one product family; each family is built from the first 2 or
// 10 of them as the window builds it (bench_matrix's core part). Then, with both windows open and
// their steps taken in turn, so that the machine's load weighs on both alike:
//   page   paging through the whole matrix, one screen at a time, each page painted (the smaller
//          family goes round as often as the larger one needs)
// Each figure is the median, after a warm-up round. The last line compares 10 members against 2:
//   page_ms_2=A page_ms_10=B page_ratio=B/A
#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "bom/family.h"
#include "bom/family_members.h"
#include "bom_ui/form_main.h"
#include "bom_ui/form_matrix.h"
#include "family_build.h"
#include "screen_bench.h"

namespace {

namespace fs = std::filesystem;
using bom::bench::median;

constexpr size_t kRows = 2000;  // single-level rows of each member

// One family in its matrix window.
class Matrix {
public:
    bool prepare(const std::vector<fs::path>& containers, size_t count) {
        members_ = count;
        form_ = std::make_unique<strukton::TForm1>(strukton::StartOptions{});
        window_ = form_->FormMatrixBOM;
        bom::bench::FamilyBuildTimes times;
        std::string error;
        if (!bom::bench::buildFamilyFromMembers({containers.begin(), containers.begin() + count},
                                                bom::FamilyIo::standard(), window_->family, times,
                                                &error)) {
            std::fprintf(stderr, "bench_matrix_window: %s\n", error.c_str());
            return false;
        }
        window_->showInPlaceOfMain();
        QCoreApplication::processEvents();
        pager.setView(window_->StringGrid1);
        return true;
    }

    void report() const {
        std::printf("members=%zu rows=%zu columns=%d window=%dx%d pages=%zu page_ms=%.3f\n",
                    members_, window_->family.StringGrid1.rowCount(),
                    window_->family.StringGrid1.columnCount, window_->width(), window_->height(),
                    pager.pages.size(), median(pager.pages));
    }
    void close() {
        window_->hide();
        form_.reset();
    }

    bom::bench::Pager pager;

private:
    size_t members_ = 0;
    std::unique_ptr<strukton::TForm1> form_;
    strukton::TFormMatrixBOM* window_ = nullptr;
};

void measure(Matrix& small, Matrix& large) {
    bool done = false;
    while (!done) {
        done = large.pager.page();
        small.pager.page();
    }
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    const fs::path work = bom::bench::screenBenchFolder("bench_matrix_window");

    bom::FamilyMembersOptions options;
    options.members = 10;
    options.rows = kRows;
    std::string error;
    bool ok = bom::writeFamilyMembers(work, options, &error);
    if (!ok) std::fprintf(stderr, "bench_matrix_window: %s\n", error.c_str());
    std::vector<fs::path> containers;
    for (size_t m = 1; m <= options.members; ++m)
        containers.push_back(work / ("M" + std::to_string(m) + ".bom"));
    Matrix small, large;
    ok = ok && small.prepare(containers, 2) && large.prepare(containers, 10);
    if (ok) {
        measure(small, large);  // warm-up: fonts, glyphs, pictures
        small.pager.reset();
        large.pager.reset();
        measure(small, large);
        small.report();
        large.report();
        std::printf("page_ms_2=%.3f page_ms_10=%.3f page_ratio=%.2f\n", median(small.pager.pages),
                    median(large.pager.pages),
                    median(large.pager.pages) / median(small.pager.pages));
        small.close();
        large.close();
    }
    std::error_code ec;
    fs::remove_all(work, ec);
    return ok ? 0 : 1;
}
