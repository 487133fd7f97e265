// Writes the model as .xlsx through libxlsxwriter: one format per distinct cell style, sizes,
// frozen panes, autofilter and the pictures at their final place.

#include <unistd.h>
#include <xlsxwriter.h>

#include <cmath>
#include <map>
#include <unordered_map>

#include "platform/excel.h"

namespace platform::excel {

namespace {

// Folds two settings, line style and weight, into the one border number libxlsxwriter takes.
// Weight counts for continuous and dashed lines only: xlDash with xlThick gives
// LXW_BORDER_MEDIUM_DASHED, while a dotted line is the same at every weight. A line style not
// listed gives no border.
uint8_t borderStyle(const Border& border) {
    switch (border.lineStyle) {
        case xlContinuous:
            switch (border.weight) {
                case xlHairline:
                    return LXW_BORDER_HAIR;
                case xlMedium:
                    return LXW_BORDER_MEDIUM;
                case xlThick:
                    return LXW_BORDER_THICK;
                // Covers xlThin and every weight not named above.
                default:
                    return LXW_BORDER_THIN;
            }
        case xlDash:
            return border.weight == xlMedium || border.weight == xlThick ? LXW_BORDER_MEDIUM_DASHED
                                                                         : LXW_BORDER_DASHED;
        case xlDot:
            return LXW_BORDER_DOTTED;
        case xlDouble:
            return LXW_BORDER_DOUBLE;
        default:
            return LXW_BORDER_NONE;
    }
}

// Hands out formats through two caches: ofCell finds one by the address of the cell's style, and
// get by the style's value, so equal styles on different sheets share one format. The formats
// belong to the workbook and end with workbook_close, so nothing may be fetched from here
// afterwards.
class Formats {
public:
    explicit Formats(lxw_workbook* book) : book_(book) {}

    // Null is the answer for the standard style and means "no format" to libxlsxwriter. The entry
    // goes in as null first and is filled by make, so a style is looked up once.
    lxw_format* get(const Style& style) {
        static const Style standard;
        if (style == standard) return nullptr;
        auto [it, inserted] = formats_.try_emplace(style, nullptr);
        if (inserted) it->second = make(style);
        return it->second;
    }
    // A cell's style: an entry of its sheet's style table, shared by many cells.
    lxw_format* ofCell(const Cell& cell) {
        // Keyed by address, so a style shared by thousands of cells is hashed by value once. The
        // style entries must stay in place while this object is in use; the writer only reads the
        // model. A stored null counts as found and is not computed again.
        auto [it, inserted] = ofEntry_.try_emplace(&cell.style, nullptr);
        if (inserted) it->second = get(cell.style);
        return it->second;
    }

private:
    // Sets only what differs from a new format, which already has the "General" number format and
    // font size 11. An alignment not tested for here keeps the format's default.
    lxw_format* make(const Style& s) {
        lxw_format* f = workbook_add_format(book_);
        if (s.numberFormat != "General") format_set_num_format(f, s.numberFormat.c_str());
        if (s.horizontalAlignment == xlLeft) format_set_align(f, LXW_ALIGN_LEFT);
        if (s.horizontalAlignment == xlCenter) format_set_align(f, LXW_ALIGN_CENTER);
        if (s.horizontalAlignment == xlRight) format_set_align(f, LXW_ALIGN_RIGHT);
        if (s.verticalAlignment == xlTop) format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
        if (s.verticalAlignment == xlCenter) format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        if (s.wrapText) format_set_text_wrap(f);
        if (s.bold) format_set_bold(f);
        if (s.italic) format_set_italic(f);
        if (s.fontSize != 11) format_set_font_size(f, s.fontSize);
        // A colour index for which paletteColour gives nothing leaves the colour unset.
        if (auto rgb = paletteColour(s.fontColorIndex)) format_set_font_color(f, *rgb);
        if (auto rgb = paletteColour(s.interiorColorIndex)) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, *rgb);
        }
        const auto colour = [](const Border& b) { return paletteColour(b.colorIndex); };
        // A side that is not visible is skipped together with its colour, so a colour index left
        // on it does not reach the file.
        if (s.left.visible()) {
            format_set_left(f, borderStyle(s.left));
            if (auto rgb = colour(s.left)) format_set_left_color(f, *rgb);
        }
        if (s.top.visible()) {
            format_set_top(f, borderStyle(s.top));
            if (auto rgb = colour(s.top)) format_set_top_color(f, *rgb);
        }
        if (s.bottom.visible()) {
            format_set_bottom(f, borderStyle(s.bottom));
            if (auto rgb = colour(s.bottom)) format_set_bottom_color(f, *rgb);
        }
        if (s.right.visible()) {
            format_set_right(f, borderStyle(s.right));
            if (auto rgb = colour(s.right)) format_set_right_color(f, *rgb);
        }
        return f;
    }

    // Not owned: writeXlsx opens and closes it.
    lxw_workbook* book_;
    std::unordered_map<Style, lxw_format*, StyleHash> formats_;
    std::unordered_map<const Style*, lxw_format*> ofEntry_;
};

std::string describe(lxw_error error) {
    return lxw_strerror(error);
}

// Writes one sheet; returns the first error libxlsxwriter reported.
lxw_error writeSheet(lxw_workbook* book, Formats& formats, const Worksheet& sheet) {
    // The null result carries no reason, so one error code stands for it.
    lxw_worksheet* ws = workbook_add_worksheet(book, sheet.name().c_str());
    if (!ws) return LXW_ERROR_SHEETNAME_ALREADY_USED;
    lxw_error result = LXW_NO_ERROR;
    // Keeps the first error. Writing goes on after it, and a later success does not erase it.
    auto keep = [&result](lxw_error e) {
        if (result == LXW_NO_ERROR) result = e;
    };

    // Gathers the columns that have a width, a style or both, because worksheet_set_column sets
    // the two together and a second call for a column would replace the first.
    std::map<int, bool> columns;
    for (const auto& [c, w] : sheet.columnWidths())
        columns[c] = true;
    for (const auto& [c, s] : sheet.columnStyles())
        columns[c] = true;
    for (const auto& [c, unused] : columns) {
        const auto style = sheet.columnStyles().find(c);
        // The model counts columns from 1 and libxlsxwriter from 0, hence c - 1 here and in the
        // calls below.
        keep(worksheet_set_column(
            ws, lxw_col_t(c - 1), lxw_col_t(c - 1), sheet.columnWidth(c),
            style == sheet.columnStyles().end() ? nullptr : formats.get(style->second)));
    }
    // Rows need the same union of heights and styles, for the same reason.
    std::map<int, bool> rows;
    for (const auto& [r, h] : sheet.rowHeights())
        rows[r] = true;
    for (const auto& [r, s] : sheet.rowStyles())
        rows[r] = true;
    for (const auto& [r, unused] : rows) {
        const auto style = sheet.rowStyles().find(r);
        keep(worksheet_set_row(
            ws, lxw_row_t(r - 1), sheet.rowHeight(r),
            style == sheet.rowStyles().end() ? nullptr : formats.get(style->second)));
    }

    for (const auto& [r, line] : sheet.cellRows())
        for (const auto& [c, cell] : line) {
            const lxw_row_t row = lxw_row_t(r - 1);
            const lxw_col_t column = lxw_col_t(c - 1);
            lxw_format* format = formats.ofCell(cell);
            switch (cell.value.kind) {
                case CellValue::Kind::Number:
                    keep(worksheet_write_number(ws, row, column, cell.value.number, format));
                    break;
                case CellValue::Kind::Text:
                    // Empty text is written like an empty cell.
                    if (!cell.value.text.empty()) {
                        keep(worksheet_write_string(ws, row, column, cell.value.text.c_str(),
                                                    format));
                        break;
                    }
                    [[fallthrough]];
                case CellValue::Kind::Empty:
                    // A blank is worth writing only for its format, such as a border around an
                    // empty cell.
                    if (format) keep(worksheet_write_blank(ws, row, column, format));
                    break;
            }
        }

    // The count of frozen rows is also the zero-based number of the first row that scrolls, so 3
    // is passed on without subtracting 1.
    if (sheet.frozenRows() > 0 || sheet.frozenColumns() > 0)
        worksheet_freeze_panes(ws, lxw_row_t(sheet.frozenRows()), lxw_col_t(sheet.frozenColumns()));
    if (const auto& filter = sheet.autoFilter())
        keep(worksheet_autofilter(ws, lxw_row_t(filter->top - 1), lxw_col_t(filter->left - 1),
                                  lxw_row_t(filter->bottom - 1), lxw_col_t(filter->right - 1)));

    for (const Picture& picture : sheet.pictures()) {
        // The rectangle is in points from the sheet's corner and follows the current row heights
        // and column widths. anchorAt turns its corner into a cell and an offset, so sizes must be
        // settled before this.
        const Worksheet::Rect rect = sheet.pictureRect(picture);
        const Anchor at = sheet.anchorAt(rect.left, rect.top);
        // libxlsxwriter shows a picture at its pixel size times 96 / dpi before scaling.
        const double shownWidth = picture.pixelWidth * 96.0 / picture.xDpi;
        const double shownHeight = picture.pixelHeight * 96.0 / picture.yDpi;
        lxw_image_options options{};
        // 4/3 turns points into pixels at 96 dpi: 5 points are 6.67, rounded to 7. Offsets are
        // whole pixels, so a picture may sit up to half a pixel off.
        options.x_offset = static_cast<int32_t>(std::lround(at.columnOffset * 4.0 / 3.0));
        options.y_offset = static_cast<int32_t>(std::lround(at.rowOffset * 4.0 / 3.0));
        // The scale is the wanted size over the shown size: 82 points are 109.3 pixels, and 400
        // pixels at 150 dpi show as 256, giving 0.427. Pixel sizes and resolutions must be above
        // zero.
        options.x_scale = rect.width * 4.0 / 3.0 / shownWidth;
        options.y_scale = rect.height * 4.0 / 3.0 / shownHeight;
        // Passes the number on unchanged, which relies on the placement constants and
        // libxlsxwriter's object positions being numbered alike.
        options.object_position = static_cast<uint8_t>(picture.placement);
        options.description = const_cast<char*>(picture.name.c_str());
        keep(worksheet_insert_image_buffer_opt(
            ws, lxw_row_t(at.row - 1), lxw_col_t(at.column - 1),
            reinterpret_cast<const unsigned char*>(picture.bytes.data()), picture.bytes.size(),
            &options));
    }
    return result;
}

}  // namespace

// Writes to a temporary name and renames at the end, so a failure while writing leaves an existing
// file at the target as it was. On failure it returns false and fills error if one was given.
bool writeXlsx(const Workbook& workbook, const std::filesystem::path& file, std::string* error) {
    auto fail = [error](const std::string& message) {
        if (error) *error = message;
        return false;
    };
    std::filesystem::path partial = file;
    // The temporary file lies in the target's folder, so the rename stays on one file system, and
    // the process id keeps two processes apart.
    partial += ".part" + std::to_string(::getpid());
    lxw_workbook* book = workbook_new(partial.c_str());
    if (!book) return fail("cannot create \"" + file.string() + "\"");
    Formats formats(book);
    lxw_error result = LXW_NO_ERROR;
    for (int i = 1; i <= workbook.worksheetCount() && result == LXW_NO_ERROR; ++i)
        result = writeSheet(book, formats, workbook.worksheet(i));
    // Closing writes the file and frees the workbook, so it happens after a failed sheet too. Its
    // own error counts only if no sheet failed before.
    const lxw_error closed = workbook_close(book);
    if (result == LXW_NO_ERROR) result = closed;
    std::error_code ec;
    if (result != LXW_NO_ERROR) {
        // The half-written file goes; whether removing it worked does not change the message.
        std::filesystem::remove(partial, ec);
        return fail("cannot write \"" + file.string() + "\": " + describe(result));
    }
    std::filesystem::rename(partial, file, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        return fail("cannot write \"" + file.string() + "\": " + ec.message());
    }
    return true;
}

}  // namespace platform::excel
