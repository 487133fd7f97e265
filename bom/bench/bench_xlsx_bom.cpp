// bench_xlsx_bom: the interactive BOM sheet of a generated Multi Level BOM (10,000 rows, 2,000
// distinct thumbnails, a comment on every tenth row) written through the spreadsheet layer in the
// export's order of calls and saved, against the same final sheet (cells, formats, borders,
// widths, pictures from the same bytes) written with direct libxlsxwriter calls.
//
// Each run goes in a child process of its own, so that its peak resident size is its own; the
// two take turns three times and the medians count (the machine is shared). The last line:
// rows=N pictures=P layer_seconds=A raw_seconds=B layer_peak_mb=L raw_peak_mb=R, after each
// run's wall and processor time of the writing alone and the load average before it.
//   bench_xlsx_bom [rows] [distinct pictures] [output folder]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bom/excel_sheets.h"
#include "bom/part_number.h"
#include "bom/record.h"

namespace {

namespace fs = std::filesystem;
namespace x = platform::excel;
using Clock = std::chrono::steady_clock;

// Built once per child process and then passed as const to the run being timed. `names[i]` and
// `encoded[i]` describe the same thumbnail, so both vectors must grow together.
struct Input {
    bom::BomGrid grid;
    std::vector<std::string> names;    // picture names, one per distinct thumbnail
    std::vector<std::string> encoded;  // their PNG bytes
    // PNG bytes of a plain white thumbnail, the fallback when a row's picture name isn't found.
    std::string noPicture;
    fs::path folder;
};

// QBuffer writes straight into `bytes`, so the PNG is encoded in memory and no image file touches
// the disk.
std::string png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// Thumbnails with a gradient and a block of their own, as different as real ones.
QImage thumbnail(int index) {
    QImage image(132, 100, QImage::Format_RGB32);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 132; ++x) {
            // The mask wraps the colours at 256: for index 10 and x = 100, red is (200 + 70) & 255
            // = 14. The gradient repeats after 256 indices and the block's shift after 50, so the
            // first 6400 thumbnails all differ.
            const int r = (x * 2 + index * 7) & 255, g = (y * 2 + index * 13) & 255;
            // The block is 49 pixels wide and shifts right by at most 49. Its last column is then
            // 128, still inside the 132 pixels.
            const bool block = x > 30 + index % 50 && x < 80 + index % 50 && y > 20 && y < 70;
            image.setPixel(x, y, block ? qRgb(255 - r, 255 - g, index & 255) : qRgb(r, g, 200));
        }
    return image;
}

// Nothing here is random: the same `rows` and `distinct` give the same grid, pictures and comment
// files in each child, which keeps the two writers comparable. `distinct` must be at least 1 when
// there are rows, because it is the divisor that picks a row's picture.
Input generate(int rows, int distinct, const fs::path& folder) {
    Input input;
    input.folder = folder;
    fs::create_directories(folder);
    for (int i = 0; i < distinct; ++i) {
        // The grid holds picture names without the ending, so a lookup has to add ".jpg" again.
        // The bytes behind these names are PNG all the same.
        input.names.push_back("img" + std::to_string(i) + ".jpg");
        input.encoded.push_back(png(thumbnail(i)));
    }
    QImage none(132, 100, QImage::Format_RGB32);
    none.fill(Qt::white);
    input.noPicture = png(none);
    for (int i = 0; i < rows; ++i) {
        bom::Cells cells;
        // Row 0 is the level 1 top product; rows 1, 26, 51 and so on are level 2 products, and the
        // rows after each are its level 3 parts.
        const bool product = i == 0 || i % 25 == 1;
        const int level = i == 0 ? 1 : product ? 2 : 3;
        cells[bom::FieldImage] = "img" + std::to_string(i % distinct);
        cells[bom::FieldLevel] = std::to_string(level);
        // Two numbers in one cell, which the sheet shows in two columns: row 5 gets "2/7".
        cells[bom::FieldQuantity] = std::to_string(1 + i % 4) + "/" + std::to_string(2 + i % 9);
        cells[bom::FieldMirror] = "";
        char name[80];
        std::snprintf(name, sizeof name, "%06d-%03d+A%02d+Part_%d+%s", 400000 + i % 3000, i % 7,
                      i % 10, i, product ? "(AY)" : "LH");
        cells[bom::FieldName] = name;
        cells[bom::FieldProductWeight] = product ? std::to_string(1000 + i) : "";
        // The total comes first, then the single weight in brackets: row 5 has quantity 2 and gets
        // "40 (20)". The factor 1 + i % 4 must stay the same as in the quantity above.
        cells[bom::FieldPartWeight] =
            std::to_string(20 * (1 + i % 4)) + " (" + std::to_string(20) + ")";
        cells[bom::FieldMaterial] = i % 3 ? "Steel S235" : "Aluminium 6082";
        cells[bom::FieldDensity] = i % 3 ? "7.85" : "2.7";
        cells[bom::FieldHint] = " ";
        // The "[*P]" tag marks a product row, and rawRun reads it back to decide on bold text. Row
        // ids start at 1.
        cells[bom::kTagTailCell] =
            std::string(product ? "[*P]" : "") + "[ROW-ID" + std::to_string(i + 1) + "]";
        if (i % 10 == 0) {
            cells[bom::FieldComment] = "X";
            // The file is named after the picture, so rows that share a picture share the comment
            // too, and the last one written stays. With 10000 rows and 2000 pictures, rows 0,
            // 2000, 4000, 6000 and 8000 all write img0.txt, which ends up with the text of row
            // 8000. Both writers start after this loop and so find the same text.
            std::ofstream(folder / (cells[bom::FieldImage] + ".txt"), std::ios::binary)
                << "Revision: " << i % 5 << "\r\n\r\nDescription: bent sheet " << i
                << "\r\nChecked\r\n";
        }
        input.grid.appendRow(std::move(cells));
    }
    return input;
}

// ---- through the layer ----

void layerRun(const Input& input, const fs::path& file) {
    // The callback returns a std::string by value, so each call copies the encoded bytes. It holds
    // `input` by reference and `sheet` below points to `pictures` and the grid, so all of them
    // must outlive the writeBomSheet call.
    bom::SheetPictures pictures(
        input.names, [&](int index) { return input.encoded[static_cast<size_t>(index)]; },
        input.noPicture);
    bom::BomSheetInput sheet;
    sheet.grid = &input.grid;
    sheet.view = bom::View::MultiLevel;
    // Model name, creation date, creator and customer id appear again as literals in rawRun.
    // Change them in both places, or the two sheets no longer match.
    sheet.modelName = " Generated";
    sheet.creationDate = " 01.02.2026 10:11:12";
    sheet.creator = " bench";
    sheet.customerId = "taldor";
    sheet.bomFolder = input.folder;
    sheet.pictures = &pictures;
    auto excel = x::Application::create();
    bom::writeBomSheet(*excel, sheet, bom::BomSheetRun::Interactive, false, {});
    excel->workbook(1).saveAs(file);
    excel->quit();
}

// ---- direct libxlsxwriter calls: the final sheet ----

// Text as the spreadsheet takes typed input: a plain number becomes one.
bool asNumber(const std::string& text, double& number) {
    if (text.empty()) return false;
    char* end = nullptr;
    number = std::strtod(text.c_str(), &end);
    // strtod also reads hexadecimal such as "0x1F" or "0x1p3"; refusing x and p keeps those as
    // text.
    return end && *end == 0 && text.find_first_of("xXpP") == std::string::npos;
}

// Turns the comment file into cell text: carriage returns and empty lines go, and the rest is
// joined by line feeds, giving "Revision: 0", "Description: ..." and "Checked" on three lines. A
// file that can't be opened gives an empty text, and so a blank cell.
std::string commentOf(const fs::path& folder, const bom::Cells& row) {
    if (row[bom::FieldComment] != "X") return {};
    std::ifstream in(folder / (row[bom::FieldImage] + ".txt"), std::ios::binary);
    std::string line, text;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (!text.empty()) text += '\n';
        text += line;
    }
    return text;
}

// Rows and columns count from 0 here: titles are in row 3 and grid row i lands in row i + 4. The
// row height, freeze and filter calls rely on that same offset.
void rawRun(const Input& input, const fs::path& file) {
    constexpr int kColumns = 16;  // "SA" gone
    lxw_workbook* book = workbook_new(file.c_str());
    lxw_worksheet* ws = workbook_add_worksheet(book, "Sheet1");
    std::map<std::string, lxw_format*> formats;
    // Column c (0-based) of a data row: left for Design #, Design Name, Material, Comment, Hint.
    auto format = [&](int column, bool bold, const char* number, bool title) {
        const bool left =
            column == 5 || column == 7 || column == 12 || column == 14 || column == 15;
        // The key must name everything that changes the look, or cells would get another cell's
        // format. Sharing formats keeps their number to a few per column instead of one per cell,
        // 160000 for 10000 rows.
        std::string key = std::to_string(column) + (bold ? "b" : "") + (number ? number : "") +
                          (title ? "t" : "");
        auto [it, added] = formats.try_emplace(key, nullptr);
        if (!added) return it->second;
        // The workbook owns its formats and frees them in workbook_close, so the map's pointers
        // must not be used after that.
        lxw_format* f = workbook_add_format(book);
        if (bold) format_set_bold(f);
        if (number) format_set_num_format(f, number);
        format_set_align(f, left ? LXW_ALIGN_LEFT : LXW_ALIGN_CENTER);
        // Horizontal and vertical alignment are stored separately, so this second call doesn't
        // undo the first.
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        format_set_right(f, LXW_BORDER_THIN);
        format_set_right_color(f, 0x808080);
        if (!title && (column <= 14 || column == 15)) {
            // The box around B..O, and the top and bottom of the first and last cell.
            if (column >= 1 && column <= 14) {
                format_set_top(f, LXW_BORDER_THIN);
                format_set_top_color(f, 0x808080);
                format_set_bottom(f, LXW_BORDER_THIN);
                format_set_bottom_color(f, 0x808080);
            }
            if (column == 0 || column == 15) {
                format_set_top(f, LXW_BORDER_THIN);
                format_set_top_color(f, 0x808080);
                format_set_bottom(f, LXW_BORDER_THIN);
                format_set_bottom_color(f, 0x808080);
            }
            // The other vertical lines come from the right border of the cell before; this one
            // closes the box on its left side.
            if (column == 1) {
                format_set_left(f, LXW_BORDER_THIN);
                format_set_left_color(f, 0x808080);
            }
        }
        it->second = f;
        return f;
    };
    lxw_format* heading = workbook_add_format(book);
    format_set_bold(heading);
    format_set_font_size(heading, 16);
    format_set_align(heading, LXW_ALIGN_LEFT);
    lxw_format* source = workbook_add_format(book);
    format_set_bold(source);
    format_set_align(source, LXW_ALIGN_LEFT);
    lxw_format* creator = workbook_add_format(book);
    format_set_align(creator, LXW_ALIGN_LEFT);

    const char* titles[kColumns] = {"Image",    "Level",     "Qty.",     "Qty. tot.",
                                    "M",        "Design #",  "Revision", "Design Name",
                                    "Variant",  "Wt. assy.", "Wt. part", "total Wt.",
                                    "Material", "Density",   "Comment",  "Hint"};
    std::vector<double> widths(kColumns, 0);
    // Keeps the widest text per column for the widths set at the end. The heading lines in rows 0
    // and 1 aren't measured, so the creator text doesn't widen the Density column.
    auto measure = [&](int column, const std::string& text, bool bold) {
        widths[static_cast<size_t>(column)] =
            std::max(widths[static_cast<size_t>(column)], x::textWidth(text, 11, bold));
    };
    worksheet_write_string(ws, 0, 0, "Strukton", heading);
    worksheet_write_string(ws, 1, 0, "Source:  Generated - 01.02.2026 10:11:12", source);
    worksheet_write_string(ws, 0, 13, "Creator:  bench", creator);
    worksheet_set_row(ws, 3, 36, nullptr);
    for (int c = 0; c < kColumns; ++c) {
        worksheet_write_string(ws, 3, static_cast<lxw_col_t>(c), titles[c],
                               format(c, true, nullptr, true));
        measure(c, titles[c], true);
    }

    const bom::PartNumberRules rules("taldor");
    // Must match the size that thumbnail() draws, since the scales below divide by it.
    const double pictureWidth = 132, pictureHeight = 100;  // pixels at 96 dpi
    std::map<std::string, size_t> pictureIndex;
    for (size_t i = 0; i < input.names.size(); ++i)
        pictureIndex.emplace(input.names[i], i);
    for (size_t i = 0; i < input.grid.rowCount(); ++i) {
        const bom::Cells& row = input.grid.row(i);
        const lxw_row_t r = static_cast<lxw_row_t>(i + 4);
        const bool bold = row[bom::kTagTailCell].find("[*P]") != std::string::npos;
        worksheet_set_row(ws, r, 75, nullptr);
        const std::string& quantity = row[bom::FieldQuantity];
        const size_t slash = quantity.find('/');
        const std::string& name = row[bom::FieldName];
        std::string partName = rules.GetPartName(name);
        std::replace(partName.begin(), partName.end(), '_', ' ');
        const std::string& weight = row[bom::FieldPartWeight];
        // When there is no opening bracket, `open + 1` wraps to 0 and the search simply starts at
        // the beginning; the test on `open` further down still picks the whole text. "40 (20)"
        // gives 20 as part weight and 40 as total, while a weight without brackets goes into both
        // columns unchanged.
        const size_t open = weight.find('('), close = weight.find(')', open + 1);
        // In column order, matching `titles`. "2/7" gives quantity 2 and total 7; without a slash
        // the text counts as the total and the quantity stays blank. The first row never shows a
        // total.
        const std::string values[kColumns] = {
            "",
            row[bom::FieldLevel],
            slash == std::string::npos ? "" : quantity.substr(0, slash),
            i == 0                       ? ""
            : slash == std::string::npos ? quantity
                                         : quantity.substr(slash + 1),
            row[bom::FieldMirror],
            rules.GetPartNumber(name),
            rules.GetPartVersion(name),
            partName,
            rules.GetPartVariant(name),
            row[bom::FieldProductWeight],
            open == std::string::npos || close == std::string::npos
                ? weight
                : weight.substr(open + 1, close - open - 1),
            weight.substr(0, weight.find(" (")),
            row[bom::FieldMaterial],
            row[bom::FieldDensity],
            commentOf(input.folder, row),
            row[bom::FieldHint]};
        for (int c = 0; c < kColumns; ++c) {
            // The format "000" pads a numeric revision to three digits, so 5 is shown as 005. The
            // level format starts at the second data row.
            const char* number = c == 1 && i >= 1 ? ".1" : c == 6 ? "000" : nullptr;
            lxw_format* f = format(c, bold, number, false);
            const std::string& text = values[c];
            double value = 0;
            if (asNumber(text, value)) {
                worksheet_write_number(ws, r, static_cast<lxw_col_t>(c), value, f);
                measure(c, text, bold);
            } else if (!text.empty()) {
                worksheet_write_string(ws, r, static_cast<lxw_col_t>(c), text.c_str(), f);
                measure(c, text, bold);
            } else {
                // An empty cell is still written, because it needs its format for the borders.
                // This includes column 0, which has no text under its picture.
                worksheet_write_blank(ws, r, static_cast<lxw_col_t>(c), f);
            }
        }
        // The plain name is tried first, then the one with "_M", then the white picture. The
        // generated rows all match on the first try.
        auto it = pictureIndex.find(row[bom::FieldImage] + ".jpg");
        if (it == pictureIndex.end()) it = pictureIndex.find(row[bom::FieldImage] + "_M.jpg");
        // Both choices are const strings held by `input`, so this binds a reference and copies no
        // picture bytes.
        const std::string& bytes =
            it == pictureIndex.end() ? input.noPicture : input.encoded[it->second];
        lxw_image_options options{};
        // Points become pixels at 4/3: the offset of 5 points is 6.67, rounded to 7 pixels. The
        // picture is scaled to 82 by 66 points, that is 109.3 by 88 pixels, with factors of about
        // 0.83 and 0.88. With its offset it ends at pixel 95 of a row 75 points, or 100 pixels,
        // high.
        options.x_offset = static_cast<int32_t>(std::lround(5 * 4.0 / 3.0));
        options.y_offset = static_cast<int32_t>(std::lround(5 * 4.0 / 3.0));
        options.x_scale = 82 * 4.0 / 3.0 / pictureWidth;
        options.y_scale = 66 * 4.0 / 3.0 / pictureHeight;
        options.object_position = LXW_OBJECT_MOVE_AND_SIZE;
        worksheet_insert_image_buffer_opt(
            ws, r, 0, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &options);
    }
    worksheet_set_column(ws, 0, 0, 18.5, nullptr);
    for (int c = 1; c < kColumns; ++c) {
        // Points to characters of the standard font, as the autofit does it.
        const double characters =
            std::floor((widths[static_cast<size_t>(c)] + 5) / 7.0 * 256 / 256 * 100 + 0.5) / 100 *
            4.0 / 3.0;
        worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), characters,
                             nullptr);
    }
    worksheet_freeze_panes(ws, 4, 0);
    // The last row is the row count plus 3: 10000 records fill rows 4 to 10003.
    worksheet_autofilter(ws, 3, 0, static_cast<lxw_row_t>(input.grid.rowCount() + 3), kColumns - 1);
    // The file is written here, so this call belongs to the timed work and is where a failed write
    // shows. The exception ends in inChild, which makes the child exit with 1.
    if (workbook_close(book) != LXW_NO_ERROR) throw std::runtime_error("raw write failed");
}

struct Measured {
    double seconds = 0, cpuSeconds = 0, peakMb = 0;
    std::string load;
};

double processorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// The first three fields of the file, joined by slashes. It is read before the fork, so the run
// itself hasn't yet added to the load.
std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + "/" + five + "/" + fifteen;
}

// Runs `work` in a child process; its wall and processor time come back through a pipe, its
// peak resident size from wait4.
template <class Work>
Measured inChild(Work work) {
    Measured measured;
    measured.load = loadAverage();
    int channel[2];
    if (pipe(channel) != 0) std::exit(2);
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        // A negative time means failure. The pair is sent even then, so the parent gets an answer
        // either way.
        double times[2] = {-1, -1};
        try {
            const auto [wall, cpu] = work();
            times[0] = wall, times[1] = cpu;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "failed: %s\n", e.what());
        }
        if (write(channel[1], times, sizeof times) != sizeof times) _exit(3);
        // _exit skips the flush of stdio buffers. The child inherited whatever the parent had
        // printed but not yet flushed, and a normal exit could print those lines twice.
        _exit(times[0] < 0 ? 1 : 0);
    }
    // The parent must give up its own write end, or the read below would wait forever if the child
    // died without writing.
    close(channel[1]);
    double times[2] = {-1, -1};
    if (read(channel[0], times, sizeof times) != sizeof times) times[0] = -1;
    close(channel[0]);
    int status = 0;
    rusage usage{};
    // wait4 returns the usage of this one child, not a sum over all children so far.
    wait4(child, &status, 0, &usage);
    measured.seconds = times[0];
    measured.cpuSeconds = times[1];
    // Linux reports the peak in kilobytes. It covers the child's whole life, so the generated
    // input counts in both kinds of run.
    measured.peakMb = usage.ru_maxrss / 1024.0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || measured.seconds < 0) std::exit(1);
    return measured;
}

// Picks one whole run by its wall time; processor time, peak and load come from that same run and
// aren't medians themselves. `runs` must not be empty.
Measured median(std::vector<Measured> runs) {
    std::sort(runs.begin(), runs.end(),
              [](const Measured& a, const Measured& b) { return a.seconds < b.seconds; });
    return runs[runs.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int distinct = argc > 2 ? std::atoi(argv[2]) : 2000;
    const fs::path out =
        argc > 3 ? fs::path(argv[3])
                 : fs::temp_directory_path() / ("bench_xlsx_bom-" + std::to_string(getpid()));
    fs::create_directories(out);
    auto timed = [&](auto write, const char* name) {
        return [=] {
            // Generated inside the child but before the clock starts: the time covers the writing
            // alone, and the parent stays small, so children don't inherit a large memory image
            // that would hide their own peak.
            const Input input = generate(rows, distinct, out / "bom");
            const auto start = Clock::now();
            const double cpu = processorSeconds();
            write(input, out / name);
            return std::pair{std::chrono::duration<double>(Clock::now() - start).count(),
                             processorSeconds() - cpu};
        };
    };
    std::vector<Measured> layers, raws;
    for (int round = 0; round < 3; ++round) {
        layers.push_back(inChild(timed(layerRun, "layer.xlsx")));
        raws.push_back(inChild(timed(rawRun, "raw.xlsx")));
        for (const auto* m : {&layers.back(), &raws.back()})
            std::printf("%s: %.2f s, processor %.2f s, peak %.1f MB, load %s\n",
                        m == &layers.back() ? "layer" : "raw  ", m->seconds, m->cpuSeconds,
                        m->peakMb, m->load.c_str());
    }
    const Measured layer = median(layers), raw = median(raws);
    // The picture count is the row count, because one picture is placed per row, however few
    // distinct ones there are.
    std::printf(
        "rows=%d pictures=%d layer_seconds=%.3f raw_seconds=%.3f layer_peak_mb=%.1f "
        "raw_peak_mb=%.1f\n",
        rows, rows, layer.seconds, raw.seconds, layer.peakMb, raw.peakMb);
    // A folder named on the command line is kept, with both workbooks in it for comparing.
    if (argc <= 3) fs::remove_all(out);
    return 0;
}
