// bench_matrix_window: the matrix window on screen, with a family of 2 members and one of 10, in
// one run (needs an X display: cmake/with-private-display.sh -- bench_matrix_window).
//
// Generated BOMs are built and saved as containers; each family starts from the first and takes
// the others in through "Insert BOM"'s path. Then, with both windows open and their steps taken
// in turn, so that the machine's load weighs on both alike:
//   page   paging through the whole matrix, one screen at a time, each page painted (the smaller
//          family goes round as often as the larger one needs)
// Each figure is the median, after a warm-up round. The last line compares 10 members against 2:
//   page_ms_2=A page_ms_10=B page_ratio=B/A
#include <unistd.h>

#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "bom/build.h"
#include "bom/container.h"
#include "bom/family.h"
#include "bom/generator.h"
#include "bom/record.h"
#include "bom/text_file.h"
#include "bom/thumbnails.h"
#include "bom_ui/form_main.h"
#include "bom_ui/form_matrix.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr size_t kRecords = 2000;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A generated BOM, built in the Single Level view and saved as a container; the session stays
// for the family's start.
struct Member {
    bom::BomSession session;
    bom::ThumbnailList thumbnails;
    fs::path container;

    bool make(const fs::path& work, unsigned seed) {
        const fs::path folder = work / ("member-" + std::to_string(seed));
        bom::GeneratorOptions options;
        options.records = kRecords;
        options.pictures = 30;
        options.seed = seed;
        std::string error;
        if (!bom::generateExportFolder(folder, options, &error)) return fail(error);
        session.folder = folder;
        session.view = bom::View::SingleLevel;
        session.thumbnails = &thumbnails;
        if (!session.loadRecords(&error)) return fail(error);
        const bom::BuildOutcome built = bom::build(session, {});
        if (!built.ok) return fail(built.error);
        // Generated parts may share part numbers; the family takes members regardless here.
        if (!bom::writeTextLines(folder / bom::files::kVersionMismatch, {"false"}, &error))
            return fail(error);
        container = work / ("member-" + std::to_string(seed) + ".bom");
        if (!bom::saveContainer(session, {container, false, false, "bench"}, {}, &error))
            return fail(error);
        return true;
    }
    static bool fail(const std::string& error) {
        std::fprintf(stderr, "bench_matrix_window: %s\n", error.c_str());
        return false;
    }
};

// One family in its matrix window.
class Matrix {
public:
    bool prepare(std::vector<std::unique_ptr<Member>>& members, size_t count) {
        members_ = count;
        form_ = std::make_unique<strukton::TForm1>(strukton::StartOptions{});
        window_ = form_->FormMatrixBOM;
        Member& first = *members[0];
        bom::LoadedBom loaded;
        loaded.folder = first.session.folder;
        loaded.title = first.session.header.title;
        loaded.creationDate = first.session.header.creationDate;
        loaded.customerId = first.session.header.customerId;
        loaded.pictureNames = &first.thumbnails.names();
        loaded.thumbnails = &first.thumbnails.thumbnails();
        bom::FamilyBom& family = window_->family;
        if (!family.start(loaded).ok) return Member::fail("the family did not start");
        for (size_t m = 1; m < count; ++m) {
            const bom::FamilyOutcome added =
                family.addMemberContainer(members[m]->container, bom::FamilyIo::standard());
            if (!added.ok) return Member::fail("a member was not added");
        }
        window_->showInPlaceOfMain();
        QCoreApplication::processEvents();
        grid_ = window_->StringGrid1;
        return true;
    }

    // The next page (from the top again after the last); true when this was the last page.
    bool page() {
        QScrollBar& bar = *grid_->verticalScrollBar();
        const auto t = Clock::now();
        bar.setValue(std::min(pageAt_, bar.maximum()));
        grid_->viewport()->repaint();
        pages.push_back(millisecondsSince(t));
        const bool last = pageAt_ >= bar.maximum();
        pageAt_ = last ? 0 : pageAt_ + std::max(1, bar.pageStep());
        return last;
    }

    void report() const {
        std::printf("members=%zu rows=%zu columns=%d window=%dx%d pages=%zu page_ms=%.3f\n",
                    members_, window_->family.StringGrid1.rowCount(),
                    window_->family.StringGrid1.columnCount, window_->width(), window_->height(),
                    pages.size(), median(pages));
    }
    void reset() {
        pages.clear();
        pageAt_ = 0;
    }
    void close() {
        window_->hide();
        form_.reset();
    }

    std::vector<double> pages;

private:
    size_t members_ = 0;
    std::unique_ptr<strukton::TForm1> form_;
    strukton::TFormMatrixBOM* window_ = nullptr;
    QTableView* grid_ = nullptr;
    int pageAt_ = 0;
};

void measure(Matrix& small, Matrix& large) {
    bool done = false;
    while (!done) {
        done = large.page();
        small.page();
    }
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    const fs::path work =
        fs::temp_directory_path() / ("bench_matrix_window-" + std::to_string(::getpid()));
    fs::create_directories(work);
    ::setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
    ::setenv("TEMP", work.c_str(), 1);
    ::setenv("TESSA_REGISTRY", (work / "registry.db").c_str(), 1);

    std::vector<std::unique_ptr<Member>> members;
    bool ok = true;
    for (unsigned seed = 1; ok && seed <= 10; ++seed) {
        members.push_back(std::make_unique<Member>());
        ok = members.back()->make(work, seed);
    }
    Matrix small, large;
    ok = ok && small.prepare(members, 2) && large.prepare(members, 10);
    if (ok) {
        measure(small, large);  // warm-up: fonts, glyphs, pictures
        small.reset();
        large.reset();
        measure(small, large);
        small.report();
        large.report();
        std::printf("page_ms_2=%.3f page_ms_10=%.3f page_ratio=%.2f\n", median(small.pages),
                    median(large.pages), median(large.pages) / median(small.pages));
        small.close();
        large.close();
    }
    std::error_code ec;
    fs::remove_all(work, ec);
    return ok ? 0 : 1;
}
