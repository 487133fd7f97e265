// bench_compare OLD NEW: the comparison of two compare files (forcompare.dat), as "Compare BOM"
// runs it, against reading and splitting the same files.
//
//   split_seconds  both files read and every line split into its cells
//   seconds        both files read and compared (pairing, marks, columns, indexes)
// Each is the best of five rounds, taken in turn so that the machine's load weighs on both alike.
// With an X display (cmake/with-private-display.sh -- bench_compare OLD NEW) the compare window
// is measured on the result as well (median of five):
//   fill_ms        the window shown with the result and its grid painted
//   filter_ms      the filter switched on and the grid painted
// Generate the files with: bom_generate --compare-pair FOLDER ROWS
// The last line: new=N old=M results=R seconds=S split_seconds=T [fill_ms=F filter_ms=G]
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QTableView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "bom/compare.h"
#include "bom/record.h"
#include "bom/text_file.h"
#include "bom_ui/form_compare.h"
#include "bom_ui/form_main.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool readBoth(const fs::path& oldFile, const fs::path& newFile, bom::TextLines& oldLines,
              bom::TextLines& newLines) {
    std::string error;
    if (!bom::readTextLines(oldFile, oldLines, &error) ||
        !bom::readTextLines(newFile, newLines, &error)) {
        std::fprintf(stderr, "bench_compare: %s\n", error.c_str());
        return false;
    }
    return true;
}

double processorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_compare OLD NEW\n");
        return 2;
    }
    const fs::path oldFile = argv[1], newFile = argv[2];
    const bom::PartNumberRules rules;
    double split = 1e9, compare = 1e9, splitCpu = 1e9, compareCpu = 1e9;
    size_t oldCount = 0, newCount = 0;
    std::shared_ptr<const bom::CompareResult> result;
    for (int round = 0; round < 5; ++round) {
        {
            const auto start = Clock::now();
            const double cpu = processorSeconds();
            bom::TextLines oldLines, newLines;
            if (!readBoth(oldFile, newFile, oldLines, newLines)) return 1;
            bom::Cells cells;
            size_t sink = 0;
            for (const auto* side : {&oldLines, &newLines})
                for (const auto& line : side->lines) {
                    bom::splitRecordInto(line, cells);
                    sink += cells[bom::FieldName].size();
                }
            split = std::min(split, secondsSince(start));
            splitCpu = std::min(splitCpu, processorSeconds() - cpu);
            if (sink == 0) std::fprintf(stderr, "bench_compare: empty files\n");
        }
        {
            const auto start = Clock::now();
            const double cpu = processorSeconds();
            bom::TextLines oldLines, newLines;
            if (!readBoth(oldFile, newFile, oldLines, newLines)) return 1;
            oldCount = oldLines.lines.size();
            newCount = newLines.lines.size();
            auto compared = std::make_shared<const bom::CompareResult>(
                bom::compareBoms(std::move(oldLines.lines), std::move(newLines.lines), rules));
            compare = std::min(compare, secondsSince(start));
            compareCpu = std::min(compareCpu, processorSeconds() - cpu);
            result = std::move(compared);
        }
    }
    std::printf("compare: %.4f s (processor %.4f s); read and split: %.4f s (processor %.4f s)\n",
                compare, compareCpu, split, splitCpu);

    std::string window;
    if (std::getenv("DISPLAY")) {
        const fs::path work =
            fs::temp_directory_path() / ("bench_compare-" + std::to_string(getpid()));
        fs::create_directories(work);
        ::setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
        ::setenv("TEMP", work.c_str(), 1);
        ::setenv("TESSA_REGISTRY", (work / "registry.db").c_str(), 1);
        QApplication app(argc, argv);
        {
            strukton::TForm1 form(strukton::StartOptions{});
            strukton::TFormCompare compareWindow(form);
            std::vector<double> fills, filters;
            for (int round = 0; round < 6; ++round) {
                auto start = Clock::now();
                compareWindow.FormShow(result, " old.bom", " 01.12.2026 09:30:00");
                compareWindow.StringGrid1->viewport()->repaint();
                double fill = secondsSince(start) * 1000;
                start = Clock::now();
                compareWindow.FilterHintsBtnClick();
                compareWindow.StringGrid1->viewport()->repaint();
                double filter = secondsSince(start) * 1000;
                QApplication::processEvents();
                if (round == 0) continue;  // warm-up
                fills.push_back(fill);
                filters.push_back(filter);
            }
            char text[96];
            std::snprintf(text, sizeof text, " fill_ms=%.2f filter_ms=%.2f", median(fills),
                          median(filters));
            window = text;
            compareWindow.close();
        }
        std::error_code ec;
        fs::remove_all(work, ec);
    }
    std::printf("new=%zu old=%zu results=%zu seconds=%.4f split_seconds=%.4f%s\n", newCount,
                oldCount, result->rows.size() - result->firstListedRow(), compare, split,
                window.c_str());
    return 0;
}
