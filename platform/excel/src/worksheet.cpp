// The sheet model: cells with styles, row and column sizes, pictures anchored to cells, frozen
// panes and the autofilter, kept consistent when rows and columns come and go.

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>

#include "picture_info.h"
#include "platform/codepage.h"
#include "platform/excel.h"
#include "platform/image.h"

namespace platform::excel {

// The reference points into this Style, so writing through it changes the style itself. Any
// constant other than the four edges throws.
Border& Style::border(int edge) {
    switch (edge) {
        case xlEdgeLeft:
            return left;
        case xlEdgeTop:
            return top;
        case xlEdgeBottom:
            return bottom;
        case xlEdgeRight:
            return right;
    }
    throw AutomationError("unknown border edge " + std::to_string(edge));
}

const Border& Style::border(int edge) const {
    // The other overload only picks a member and writes nothing, so the cast changes no const
    // object.
    return const_cast<Style*>(this)->border(edge);
}

namespace {

// Rows and columns count from 1, and both limits belong to the sheet.
void checkCell(int row, int column) {
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
        throw AutomationError("cell (" + std::to_string(row) + ", " + std::to_string(column) +
                              ") lies outside the sheet");
}

// Where an index lands when `by` rows or columns are inserted (by > 0) or deleted (by < 0) at
// `at`; nullopt when it is deleted.
std::optional<int> shiftedIndex(int index, int at, int by) {
    if (index < at) return index;
    // Deleting two lines at 5 means by = -2: 5 and 6 lie below 5 + 2 and are gone, while 7 becomes
    // 5.
    if (by < 0 && index < at - by) return std::nullopt;
    return index + by;
}

// Moves the entries from `at` on by `by`, dropping the deleted ones and those pushed past
// `last`; the entries themselves stay where they are in memory.
template <typename Map>
void shiftKeys(Map& map, int at, int by, int last = kMaxRows) {
    // A node may only go into a map with an equal allocator, so the helper map takes over the
    // original's.
    Map moved(map.get_allocator());
    // `it` steps on before extract(), which invalidates the iterator to the extracted entry. The
    // moved entries wait in a second map: put back at once, they could meet a key that has not
    // moved yet or be visited twice.
    for (auto it = map.lower_bound(at); it != map.end();) {
        auto node = map.extract(it++);
        // A node that is not inserted is destroyed with its handle at the end of the round; this
        // is how deleted entries go.
        if (auto index = shiftedIndex(node.key(), at, by); index && *index <= last) {
            node.key() = *index;
            moved.insert(std::move(node));
        }
    }
    // No keys can clash here: what stayed in `map` lies below `at`, what was moved lies at `at` or
    // above.
    map.merge(moved);
}

// Moves an anchor of a picture that goes with its cells; inside deleted lines it goes to the
// start of the first line after them.
void shiftAnchor(int& index, double& offset, int at, int by) {
    if (auto moved = shiftedIndex(index, at, by)) {
        index = *moved;
    } else {
        // After the deletion the first line that follows the gap carries the number `at`.
        index = at;
        offset = 0;
    }
}

}  // namespace

// Every test comes before the assignment, so a refused name leaves the old one in place.
void Worksheet::setName(const std::string& name) {
    // Excel's limit of 31 counts characters, not the bytes of their UTF-8 form.
    if (name.empty() || platform::utf16Length(name) > 31 ||
        name.find_first_of(":\\/?*[]") != std::string::npos)
        throw AutomationError("\"" + name + "\" is not a valid sheet name");
    name_ = name;
}

Range Worksheet::cells(int row, int column) {
    checkCell(row, column);
    return Range(*this, Area{row, column, row, column}, Range::Span::Cells);
}

// Takes whatever parseAddress() takes, including '$' signs and corners in reverse order.
Range Worksheet::range(std::string_view text) {
    const auto area = parseAddress(text);
    if (!area) throw AutomationError("\"" + std::string(text) + "\" is not a cell address");
    return Range(*this, *area, Range::Span::Cells);
}

Range Worksheet::rows(int row) {
    checkCell(row, 1);
    return Range(*this, Area{row, 1, row, kMaxColumns}, Range::Span::Rows);
}

Range Worksheet::columns(int column) {
    checkCell(1, column);
    return Range(*this, Area{1, column, kMaxRows, column}, Range::Span::Columns);
}

// Covers the same Area as columns(); only the Span tells the two ranges apart.
Range Worksheet::rows() {
    return Range(*this, Area{1, 1, kMaxRows, kMaxColumns}, Range::Span::Rows);
}

Range Worksheet::columns() {
    return Range(*this, Area{1, 1, kMaxRows, kMaxColumns}, Range::Span::Columns);
}

// Equal styles have to give equal hashes, so a field may be mixed in only if it also counts when
// styles are compared. Multiplying after each xor makes the order matter: bold alone and italic
// alone hash differently.
size_t StyleHash::operator()(const Style& s) const {
    size_t hash = std::hash<std::string>()(s.numberFormat);
    auto mix = [&hash](int64_t v) { hash = (hash ^ static_cast<size_t>(v)) * 0x100000001b3ULL; };
    // The font size is hashed as it is: a size read from a file can be any finite number.
    mix(static_cast<int64_t>(std::hash<double>()(s.fontSize)));
    for (int v : {s.horizontalAlignment, s.verticalAlignment, int(s.wrapText), int(s.bold),
                  int(s.italic), s.fontColorIndex, s.interiorColorIndex})
        mix(v);
    for (const Border* b : {&s.left, &s.top, &s.bottom, &s.right}) {
        mix(b->lineStyle);
        mix(b->weight);
        mix(b->colorIndex);
    }
    return hash;
}

// `from` is hashed by its address, which works because entries of the style table never move. The
// property goes into the top 16 bits, away from the low bits of the address; the shift by 48 needs
// a 64-bit size_t. An empty text is left out, which does not disturb equal changes, as their texts
// are both empty.
size_t Worksheet::StyleChangeHash::operator()(const StyleChange& c) const {
    size_t hash = std::hash<const void*>()(c.from) ^ (size_t(c.property) << 48) ^
                  std::hash<double>()(c.value);
    if (!c.text.empty()) hash ^= std::hash<std::string>()(c.text);
    return hash;
}

// insert() hands back the entry already there when an equal style is known, so equal styles share
// one object and their addresses can stand for their contents.
const Style& Worksheet::tableStyle(const Style& style) {
    // Entries never move or go: cells refer to them.
    return *styles_.insert(style).first;
}

void Worksheet::setStyle(Cell& cell, const Style& style) {
    pointAt(cell, tableStyle(style));
}

// The cell keeps only a reference, so `entry` must be one from tableStyle(), not a temporary or a
// caller's own Style.
void Worksheet::pointAt(Cell& cell, const Style& entry) {
    // Comparing addresses is enough, since the table holds equal styles once.
    if (&entry == &cell.style) return;
    // The cell's reference cannot be re-seated: the cell is made anew in its place, which keeps
    // pointers to it valid.
    CellValue value = std::move(cell.value);
    // The value was moved out first because this ends the life of the old cell, its value
    // included.
    std::destroy_at(&cell);
    ::new (static_cast<void*>(&cell)) Cell(std::move(value), entry);
}

// Never creates anything: a position without a cell gives nullptr, and so does one outside the
// sheet. Use cellAt() to get a cell that can be written.
const Cell* Worksheet::cell(int row, int column) const {
    const auto line = rows_.find(row);
    if (line == rows_.end()) return nullptr;
    const auto it = line->second.find(column);
    return it == line->second.end() ? nullptr : &it->second;
}

// Returns the cell and creates it if need be, so even a mere look through this method leaves a
// cell behind that lastCell() counts.
Cell& Worksheet::cellAt(int row, int column) {
    checkCell(row, column);
    const auto line = rows_.try_emplace(row, &cellMemory_).first;
    // lower_bound() serves twice: it finds an existing cell, and otherwise gives the place that
    // emplace_hint() uses below without a second search.
    const auto at = line->second.lower_bound(column);
    if (at != line->second.end() && at->first == column) return at->second;
    // A new cell takes the format its row or column was given.
    static const Style standard;
    const Style* style = &standard;
    // Where both the row and the column have a format, the row's wins.
    if (auto rowStyle = rowStyles_.find(row); rowStyle != rowStyles_.end())
        style = &rowStyle->second;
    else if (auto columnStyle = columnStyles_.find(column); columnStyle != columnStyles_.end())
        style = &columnStyle->second;
    try {
        // Built in place inside the map, with a reference to the shared table entry rather than to
        // the row's or column's own Style, which may change later.
        return line->second
            .emplace_hint(at, std::piecewise_construct, std::forward_as_tuple(column),
                          std::forward_as_tuple(CellValue{}, tableStyle(*style)))
            ->second;
    } catch (...) {
        // The row may have been made by try_emplace() just above. lastCell() reads the last cell
        // of each row without asking whether there is one.
        if (line->second.empty()) rows_.erase(line);  // no row without cells
        throw;
    }
}

// Rows come in rising order, so the last one visited is the lowest on the sheet; the column is the
// largest over all rows. Cells that have only a format count as well. A sheet without cells gives
// {0, 0}.
std::pair<int, int> Worksheet::lastCell() const {
    std::pair<int, int> last{0, 0};
    for (const auto& [row, line] : rows_) {
        last.first = row;
        last.second = std::max(last.second, line.rbegin()->first);
    }
    return last;
}

double Worksheet::columnWidth(int column) const {
    auto it = columnWidths_.find(column);
    return it == columnWidths_.end() ? kStandardColumnWidth : it->second;
}

double Worksheet::rowHeight(int row) const {
    auto it = rowHeights_.find(row);
    return it == rowHeights_.end() ? kStandardRowHeight : it->second;
}

void Worksheet::setColumnWidth(int column, double characters) {
    checkCell(1, column);
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!(characters >= 0 && characters <= 255))
        throw AutomationError("column width must lie between 0 and 255");
    columnWidths_[column] = characters;
}

void Worksheet::setRowHeight(int row, double points) {
    checkCell(row, 1);
    if (!(points >= 0 && points <= 409))
        throw AutomationError("row height must lie between 0 and 409 points");
    // The cached extents of this row and those below it contain its old height, so they have to go
    // with every change of rowHeights_.
    forgetRowExtentsFrom(row);
    rowHeights_[row] = points;
}

// Asking for the style creates a default one if the row has none. From then on new cells in the
// row take it in preference to the column's format, see cellAt().
Style& Worksheet::rowStyle(int row) {
    return rowStyles_[row];
}
Style& Worksheet::columnStyle(int column) {
    return columnStyles_[column];
}

// Places all columns to the left at the standard width, then adds the difference for each one with
// its own width. With widths set for columns 1 and 3, the left edge of column 3 is corrected for
// column 1 only.
double Worksheet::columnLeft(int column) const {
    const double standard = columnWidthToPoints(kStandardColumnWidth);
    double left = (column - 1) * standard;
    for (auto it = columnWidths_.begin(); it != columnWidths_.end() && it->first < column; ++it)
        left += columnWidthToPoints(it->second) - standard;
    return left;
}

// A cache of the rows with their own height, filled on demand from the row after the last one
// cached. extraAbove sums how far the earlier ones differ from the standard: if rows 2 and 5 are
// 10 and 4 points taller, row 2 has 0 and row 5 has 10. The cache must match the start of
// rowHeights_, so changes there go through forgetRowExtentsFrom().
const std::vector<Worksheet::RowExtent>& Worksheet::rowExtents() const {
    auto it =
        rowExtents_.empty() ? rowHeights_.begin() : rowHeights_.upper_bound(rowExtents_.back().row);
    for (; it != rowHeights_.end(); ++it) {
        const double above =
            rowExtents_.empty()
                ? 0
                : rowExtents_.back().extraAbove + rowExtents_.back().height - kStandardRowHeight;
        rowExtents_.push_back({it->first, it->second, above});
    }
    return rowExtents_;
}

// Entries above `row` stay valid, because extraAbove depends only on the rows before them.
void Worksheet::forgetRowExtentsFrom(int row) {
    const auto from =
        std::lower_bound(rowExtents_.begin(), rowExtents_.end(), row,
                         [](const RowExtent& extent, int r) { return extent.row < r; });
    rowExtents_.erase(from, rowExtents_.end());
}

// The first extent at or below `row` already holds the sum for all own-height rows above it, and
// that sum also holds for a standard row in between. Past the last extent, that row's own
// difference is added; in the example at rowExtents(), row 6 gets 14.
double Worksheet::rowTopOf(int row, const std::vector<RowExtent>& extents) const {
    const auto at = std::lower_bound(extents.begin(), extents.end(), row,
                                     [](const RowExtent& extent, int r) { return extent.row < r; });
    double extra = 0;
    if (at != extents.end())
        extra = at->extraAbove;
    else if (!extents.empty())
        extra = extents.back().extraAbove + extents.back().height - kStandardRowHeight;
    return (row - 1) * kStandardRowHeight + extra;
}

double Worksheet::rowTop(int row) const {
    return rowTopOf(row, rowExtents());
}

// The row that holds `top` and the offset into it.
std::pair<int, double> Worksheet::locateRow(double top) const {
    // Positions above the sheet count as its upper edge.
    top = std::max(0.0, top);
    const auto& extents = rowExtents();
    auto extentTop = [](const RowExtent& e) {
        return (e.row - 1) * kStandardRowHeight + e.extraAbove;
    };
    // The last row of its own height that starts at or above `top`.
    const auto after = std::upper_bound(
        extents.begin(), extents.end(), top,
        [&](double position, const RowExtent& e) { return position < extentTop(e); });
    int line = 1;
    double start = 0;
    if (after != extents.begin()) {
        const RowExtent& e = *std::prev(after);
        start = extentTop(e);
        // A row of height 0 never passes this test, so a position on a hidden row goes to the next
        // row that has a height.
        if (top < start + e.height) return {e.row, top - start};
        start += e.height;
        line = e.row + 1;
    }
    // Standard rows up to the next row of its own height, which starts below `top`.
    const int whole = static_cast<int>((top - start) / kStandardRowHeight);
    line += whole;
    start += whole * kStandardRowHeight;
    // Below the sheet the last row is given, with an offset that may be larger than its height.
    if (line > kMaxRows) return {kMaxRows, top - rowTopOf(kMaxRows, extents)};
    return {line, top - start};
}

namespace {

// The line (row or column) that holds `position` and the offset into it. Lines of the standard
// size between the ones with their own size are skipped in one step, so a far position costs no
// more than a near one.
std::pair<int, double> locate(double position, const std::map<int, double>& sizes, double standard,
                              int last) {
    position = std::max(0.0, position);
    int line = 1;
    double start = 0;
    // Works on `line` and `start` of the enclosing function. On true they describe the line that
    // holds the position; on false they have moved on to `until`.
    auto skipStandard = [&](int until) {  // standard lines from `line` up to before `until`
        const double span = (until - line) * standard;
        if (position < start + span) {
            const int whole = static_cast<int>((position - start) / standard);
            line += whole;
            start += whole * standard;
            return true;
        }
        start += span;
        line = until;
        return false;
    };
    for (const auto& [index, size] : sizes) {
        if (skipStandard(index)) return {std::min(line, last), position - start};
        if (position < start + size) return {line, position - start};
        start += size;
        line = index + 1;
        // The last line has its own size and ends before the position: its start is worked out
        // again, so that the offset counts from there.
        if (line > last) return {last, position - (start - size)};
    }
    // Stops short of `last` itself, so a position within or beyond that line comes out as `last`,
    // with `start` at its near edge.
    skipStandard(last);
    return {std::min(line, last), position - start};
}

}  // namespace

// Takes points. The stored column widths are in characters, so they are converted first; rows
// already are in points and go through the cached extents. The final max() absorbs an offset that
// rounding made slightly negative.
Anchor Worksheet::anchorAt(double left, double top) const {
    std::map<int, double> widths;
    for (const auto& [column, characters] : columnWidths_)
        widths[column] = columnWidthToPoints(characters);
    const auto [column, columnOffset] =
        locate(left, widths, columnWidthToPoints(kStandardColumnWidth), kMaxColumns);
    const auto [row, rowOffset] = locateRow(top);
    return Anchor{row, column, std::max(0.0, rowOffset), std::max(0.0, columnOffset)};
}

namespace detail {

namespace {

// Each byte goes through uint8_t first, since a plain char may be signed and would fill the upper
// bits. The caller makes sure that four bytes follow `at`.
uint32_t bigEndian32(const std::string& b, size_t at) {
    return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
           (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
}

int32_t littleEndian32(const std::string& b, size_t at) {
    return static_cast<int32_t>(uint32_t(uint8_t(b[at])) | (uint32_t(uint8_t(b[at + 1])) << 8) |
                                (uint32_t(uint8_t(b[at + 2])) << 16) |
                                (uint32_t(uint8_t(b[at + 3])) << 24));
}

}  // namespace

// Size and density as the .xlsx writer will see them, so the picture can be scaled exactly.
std::optional<PictureInfo> inspectPicture(const std::string& bytes, std::string& error) {
    // The format is decided by the first bytes, never by a file name. Where a picture states no
    // usable density, the initial values of PictureInfo stay.
    PictureInfo file;
    if (bytes.size() > 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xD8) {
        image::JpegInfo info;
        if (!image::decodeJpegInfo(bytes.data(), bytes.size(), info, &error)) return std::nullopt;
        file.format = "jpeg";
        file.width = info.width, file.height = info.height;
        // Both densities are taken or neither, so that one stated value is not paired with a
        // default.
        if (info.xDpi > 0 && info.yDpi > 0) file.xDpi = info.xDpi, file.yDpi = info.yDpi;
    } else if (bytes.size() > 24 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
        file.format = "png";
        // IHDR is the first chunk: after 8 bytes of signature, 4 of length and 4 of type, the
        // width starts at 16 and the height at 20.
        file.width = static_cast<int>(bigEndian32(bytes, 16));
        file.height = static_cast<int>(bigEndian32(bytes, 20));
        // A pHYs chunk in metres gives the density.
        for (size_t at = 8; at + 12 <= bytes.size();) {
            // A chunk is a length, a type, the data and a checksum: 12 bytes besides the data,
            // which is also the step to the next one.
            const uint32_t length = bigEndian32(bytes, at);
            if (bytes.compare(at + 4, 4, "pHYs") == 0 && length >= 9 && at + 17 <= bytes.size()) {
                // Unit 1 means pixels per metre, so 3780 becomes 3780 * 0.0254, about 96 dpi. Any
                // other unit gives only an aspect ratio and is passed over.
                if (bytes[at + 16] == 1) {
                    file.xDpi = bigEndian32(bytes, at + 8) * 0.0254;
                    file.yDpi = bigEndian32(bytes, at + 12) * 0.0254;
                }
                break;
            }
            // pHYs has to come before the image data, so the search ends at IDAT. It also ends at
            // a length larger than the whole file.
            if (bytes.compare(at + 4, 4, "IDAT") == 0 || length > bytes.size()) break;
            at += 12 + length;
        }
    } else if (bytes.size() > 26 && bytes[0] == 'B' && bytes[1] == 'M') {
        file.format = "bmp";
        file.width = littleEndian32(bytes, 18);
        // A negative height marks a bitmap stored from the top row down; only its size matters
        // here.
        file.height = std::abs(littleEndian32(bytes, 22));
    } else {
        error = "not a JPEG, PNG or BMP picture";
        return std::nullopt;
    }
    // Also catches PNG sizes too large for an int, which turn negative in the cast, and a pHYs
    // density of 0. addPicture() divides by the densities and relies on this.
    if (file.width <= 0 || file.height <= 0 || file.xDpi <= 0 || file.yDpi <= 0) {
        error = "picture without a size";
        return std::nullopt;
    }
    return file;
}

}  // namespace detail

// A Shape holds the picture's id instead of a pointer, because pictures move within the list when
// others are added or deleted. A Shape whose picture is gone throws here.
Picture& Shape::picture() const {
    // Pictures keep the order in which they were added, so their ids rise.
    const auto& pictures = sheet_->pictures();
    const auto it = std::lower_bound(pictures.begin(), pictures.end(), id_,
                                     [](const Picture& p, int id) { return p.id < id; });
    if (it == pictures.end() || it->id != id_)
        throw AutomationError("the picture has been deleted");
    return const_cast<Picture&>(*it);
}

// picture() is looked up anew for each call, so this also throws once the picture has been
// deleted.
void Shape::setPlacement(int placement) {
    sheet_->setPlacement(picture(), placement);
}

// Gives the picture its id and, if it has none, a name; anchors and size must already be set. Ids
// are not given out again after a deletion, and appending keeps them in the rising order that
// Shape::picture() searches by.
Picture& Worksheet::addPicture(Picture picture) {
    picture.id = nextPictureId_++;
    if (picture.name.empty()) picture.name = "Picture " + std::to_string(picture.id);
    pictures_.push_back(std::move(picture));
    return pictures_.back();
}

Shape Worksheet::addPicture(const std::filesystem::path& file, bool linkToFile,
                            bool saveWithDocument, double left, double top, double width,
                            double height) {
    if (linkToFile) throw AutomationError("linked pictures are not supported");
    // The file is read now: callers reuse one file name for every picture.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw AutomationError("cannot open the picture \"" + file.string() + "\"");
    EncodedPicture encoded{
        std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}};
    // Errors from the other overload know nothing of the file, so its name is put in front on the
    // way out.
    try {
        return addPicture(encoded, linkToFile, saveWithDocument, left, top, width, height);
    } catch (const AutomationError& e) {
        throw AutomationError("\"" + file.string() + "\": " + e.what());
    }
}

// Positions and sizes are in points. A negative width or height asks for the natural size, each on
// its own: 300 pixels at 96 dpi make 300 * 72 / 96 = 225 points.
Shape Worksheet::addPicture(const EncodedPicture& encoded, bool linkToFile, bool saveWithDocument,
                            double left, double top, double width, double height) {
    if (linkToFile) throw AutomationError("linked pictures are not supported");
    if (!saveWithDocument)
        throw AutomationError("a picture that is not linked must be saved with the document");
    std::string error;
    const auto info = detail::inspectPicture(encoded.bytes, error);
    if (!info) throw AutomationError(error);
    Picture picture;
    picture.bytes = encoded.bytes;
    picture.format = info->format;
    picture.pixelWidth = info->width;
    picture.pixelHeight = info->height;
    picture.xDpi = info->xDpi;
    picture.yDpi = info->yDpi;
    picture.left = std::max(0.0, left);
    picture.top = std::max(0.0, top);
    picture.width = width < 0 ? info->width * 72.0 / info->xDpi : width;
    picture.height = height < 0 ? info->height * 72.0 / info->yDpi : height;
    picture.placement = xlMoveAndSize;
    // The anchors come last, as they are worked out from the final position and size. With
    // xlMoveAndSize pictureRect() reads only them.
    picture.from = anchorAt(picture.left, picture.top);
    picture.to = anchorAt(picture.left + picture.width, picture.top + picture.height);
    return Shape(*this, addPicture(std::move(picture)).id);
}

// The placement decides which fields count: both anchors for xlMoveAndSize, the upper left anchor
// and the stored size for xlMove, and the stored rectangle alone otherwise.
Worksheet::Rect Worksheet::pictureRect(const Picture& picture) const {
    auto point = [this](const Anchor& a) {
        const double width = columnWidthToPoints(columnWidth(a.column));
        const double height = rowHeight(a.row);
        // An offset never reaches past its cell, also after the cell was made smaller.
        return std::pair{columnLeft(a.column) + std::min(a.columnOffset, width),
                         rowTop(a.row) + std::min(a.rowOffset, height)};
    };
    switch (picture.placement) {
        case xlMoveAndSize: {
            const auto [left, top] = point(picture.from);
            const auto [right, bottom] = point(picture.to);
            // The lower right anchor can end up before the upper left one once cells have shrunk;
            // the size then becomes 0 instead of negative.
            return {left, top, std::max(0.0, right - left), std::max(0.0, bottom - top)};
        }
        case xlMove: {
            const auto [left, top] = point(picture.from);
            return {left, top, picture.width, picture.height};
        }
        default:
            return {picture.left, picture.top, picture.width, picture.height};
    }
}

void Worksheet::setPlacement(Picture& picture, int placement) {
    if (placement != xlMoveAndSize && placement != xlMove && placement != xlFreeFloating)
        throw AutomationError("unknown placement " + std::to_string(placement));
    // Read under the old placement, before it changes. All fields are then rewritten from this
    // rectangle, so the picture stays where it is, whichever of them the new placement goes by.
    const Rect rect = pictureRect(picture);
    picture.placement = placement;
    picture.left = rect.left, picture.top = rect.top;
    picture.width = rect.width, picture.height = rect.height;
    picture.from = anchorAt(rect.left, rect.top);
    picture.to = anchorAt(rect.left + rect.width, rect.top + rect.height);
}

// Takes numbers of rows and columns, not a cell; at least one of each has to stay unfrozen. Zero
// for both removes the panes.
void Worksheet::freezePanes(int rows, int columns) {
    if (rows < 0 || columns < 0 || rows >= kMaxRows || columns >= kMaxColumns)
        throw AutomationError("panes cannot be frozen there");
    frozenRows_ = rows;
    frozenColumns_ = columns;
}

// Grows `start` until a border of empty cells or the edge of the sheet surrounds it. If nothing
// around it is filled, `start` comes back unchanged.
Area Worksheet::currentRegion(const Area& start) const {
    // A cell that has only a format does not count as filled.
    auto filled = [this](int row, int column) {
        const Cell* c = cell(row, column);
        return c && !c->value.empty();
    };
    auto anyInRow = [&](int row, int left, int right) {
        // Answering false off the sheet is what stops the growth at its edges.
        if (row < 1 || row > kMaxRows) return false;
        for (int c = std::max(1, left); c <= std::min(kMaxColumns, right); ++c)
            if (filled(row, c)) return true;
        return false;
    };
    auto anyInColumn = [&](int column, int top, int bottom) {
        if (column < 1 || column > kMaxColumns) return false;
        for (int r = std::max(1, top); r <= std::min(kMaxRows, bottom); ++r)
            if (filled(r, column)) return true;
        return false;
    };
    // Grown as far as it goes in one direction before the next is looked at: a column is
    // searched once for a block of thousands of rows, not once per row.
    Area area = start;
    // Growing sideways can bring new cells within reach above or below, so the four directions are
    // repeated until a whole round adds nothing.
    for (bool grown = true; grown;) {
        grown = false;
        // The search reaches one column past each side, so cells that touch only at a corner
        // belong to the region: from A1 with B2 filled, the result is A1:B2.
        while (anyInRow(area.top - 1, area.left - 1, area.right + 1))
            --area.top, grown = true;
        while (anyInRow(area.bottom + 1, area.left - 1, area.right + 1))
            ++area.bottom, grown = true;
        while (anyInColumn(area.left - 1, area.top - 1, area.bottom + 1))
            --area.left, grown = true;
        while (anyInColumn(area.right + 1, area.top - 1, area.bottom + 1))
            ++area.right, grown = true;
    }
    return area;
}

// Inserts `by` rows before `at`, or deletes -by rows from `at` on. insertRows() and deleteRows()
// have checked `at` and limited a deletion to the rows that exist.
void Worksheet::shiftRows(int at, int by) {
    // Runs before anything is changed, so a refused insertion leaves the sheet as it was. Rows
    // above kMaxRows - by would land past the end; cells there with only a format do not prevent
    // it and are dropped by shiftKeys().
    if (by > 0)
        for (auto it = rows_.upper_bound(kMaxRows - by); it != rows_.end(); ++it)
            for (const auto& [column, c] : it->second)
                if (!c.value.empty())
                    throw AutomationError("cells with data would be pushed off the sheet");
    shiftKeys(rows_, at, by);
    // For a deletion this begins -by rows before `at`, which at worst costs working out a few
    // valid extents again.
    forgetRowExtentsFrom(std::min(at, at + by));
    shiftKeys(rowHeights_, at, by);
    shiftKeys(rowStyles_, at, by);

    // Compares with the old row numbers, so it has to come before the anchors are shifted. A
    // picture that reaches out of the deleted rows stays, as do those with another placement.
    std::erase_if(pictures_, [&](const Picture& p) {  // those whose cells are gone
        return p.placement == xlMoveAndSize && by < 0 && p.from.row >= at && p.to.row < at - by;
    });
    // Free-floating pictures are placed by their stored rectangle and keep it.
    for (Picture& p : pictures_)
        if (p.placement != xlFreeFloating) {
            shiftAnchor(p.from.row, p.from.rowOffset, at, by);
            shiftAnchor(p.to.row, p.to.rowOffset, at, by);
        }

    // Rows inserted within the frozen rows widen them; deleted ones narrow them.
    if (by > 0 && at <= frozenRows_) frozenRows_ += by;
    // Only deleted rows that were frozen count: with 3 frozen rows, deleting 5 at row 2 takes off
    // min(5, 3 - 2 + 1) = 2 and leaves 1.
    if (by < 0 && at <= frozenRows_) frozenRows_ -= std::min(-by, frozenRows_ - at + 1);
    if (autoFilter_) {
        auto top = shiftedIndex(autoFilter_->top, at, by);
        if (!top) {
            autoFilter_.reset();  // the title row is gone
        } else {
            int bottom = autoFilter_->bottom;
            if (by > 0 && bottom >= at) bottom += by;
            // Takes off only the rows up to the old bottom: for a filter over rows 3 to 10,
            // deleting 4 at row 8 takes off 3 and leaves 7 as its bottom.
            if (by < 0 && bottom >= at)
                bottom = std::max(*top, bottom - std::min(-by, bottom - at + 1));
            autoFilter_->top = *top;
            autoFilter_->bottom = std::min(bottom, kMaxRows);
        }
    }
}

void Worksheet::shiftColumns(int at, int by) {
    // All rows are checked before the first one is shifted, so an exception leaves every row
    // untouched.
    if (by > 0)
        for (const auto& [row, line] : rows_)
            for (auto it = line.upper_bound(kMaxColumns - by); it != line.end(); ++it)
                if (!it->second.value.empty())
                    throw AutomationError("cells with data would be pushed off the sheet");
    // Columns are kept within each row, so every row is shifted by itself. A row that loses its
    // last cell is removed, because lastCell() expects at least one in each.
    for (auto line = rows_.begin(); line != rows_.end();) {
        shiftKeys(line->second, at, by, kMaxColumns);
        line = line->second.empty() ? rows_.erase(line) : std::next(line);
    }
    shiftKeys(columnWidths_, at, by);
    shiftKeys(columnStyles_, at, by);

    std::erase_if(pictures_, [&](const Picture& p) {
        return p.placement == xlMoveAndSize && by < 0 && p.from.column >= at &&
               p.to.column < at - by;
    });
    for (Picture& p : pictures_)
        if (p.placement != xlFreeFloating) {
            shiftAnchor(p.from.column, p.from.columnOffset, at, by);
            shiftAnchor(p.to.column, p.to.columnOffset, at, by);
        }

    if (by > 0 && at <= frozenColumns_) frozenColumns_ += by;
    if (by < 0 && at <= frozenColumns_) frozenColumns_ -= std::min(-by, frozenColumns_ - at + 1);
    if (autoFilter_) {
        // Unlike the title row, a deleted left column does not end the filter: it then starts at
        // the first column after the gap.
        const int left = shiftedIndex(autoFilter_->left, at, by).value_or(at);
        int right = autoFilter_->right;
        if (by > 0 && right >= at) right += by;
        if (by < 0 && right >= at) right -= std::min(-by, right - at + 1);
        // This happens when all its columns are gone: for columns 2 to 4, deleting 3 at column 2
        // leaves left at 2 and right at 1. Deleting just 2 leaves a filter on column 2.
        if (right < left) {
            autoFilter_.reset();
        } else {
            autoFilter_->left = left;
            autoFilter_->right = std::min(right, kMaxColumns);
        }
    }
}

// A count of zero or less does nothing, but `at` is still checked.
void Worksheet::insertRows(int at, int count) {
    checkCell(at, 1);
    if (count > 0) shiftRows(at, count);
}

// A count that reaches past the end of the sheet is cut to the rows that are left, which also
// keeps the sums in shiftRows() within range.
void Worksheet::deleteRows(int at, int count) {
    checkCell(at, 1);
    if (count > 0) shiftRows(at, -std::min(count, kMaxRows - at + 1));
}

void Worksheet::insertColumns(int at, int count) {
    checkCell(1, at);
    if (count > 0) shiftColumns(at, count);
}

void Worksheet::deleteColumns(int at, int count) {
    checkCell(1, at);
    if (count > 0) shiftColumns(at, -std::min(count, kMaxColumns - at + 1));
}

// Covers number formats made of '0', '#' and ',', with nothing but zeros after the point, such as
// "#,##0.00". For others, "0%" for example, the plain value is given, as it is for texts and empty
// cells.
std::string shownText(const Cell& cell) {
    const CellValue& value = cell.value;
    if (value.kind != CellValue::Kind::Number) return value.toString();
    const std::string& format = cell.style.numberFormat;
    const size_t point = format.find('.');
    const std::string whole = format.substr(0, point);
    if (format.empty() || whole.find_first_not_of("0#,") != std::string::npos ||
        (point != std::string::npos &&
         format.find_first_not_of('0', point + 1) != std::string::npos))
        return value.toString();
    const int decimals = point == std::string::npos ? 0 : int(format.size() - point - 1);
    const int minimumDigits = static_cast<int>(std::count(whole.begin(), whole.end(), '0'));
    char buffer[400];
    // The width of %0* counts the point and the decimals too, so they are added to the digits
    // wanted before the point: "00.0" gives 2 + 2 = 4, and 7 becomes "07.0".
    std::snprintf(buffer, sizeof buffer, "%0*.*f", minimumDigits + (decimals ? decimals + 1 : 0),
                  decimals, value.number);
    std::string text = buffer;
    if (whole.find(',') != std::string::npos) {
        const size_t digitsEnd = text.find('.') == std::string::npos ? text.size() : text.find('.');
        const size_t digitsBegin = text[0] == '-' ? 1 : 0;
        // Works from right to left, so the places still to come do not move. 1234567 gets commas
        // at 4 and then at 1: "1,234,567". The strict comparison keeps one from landing before the
        // first digit, also after a minus sign.
        for (size_t at = digitsEnd; at > digitsBegin + 3; at -= 3)
            text.insert(at - 3, ",");
    }
    return text;
}

// Measures the texts as they are shown, number format included, in each cell's own font size and
// weight. The width is set once from the present contents and does not follow later changes.
void Worksheet::autoFitColumn(int column) {
    double widest = 0;
    bool any = false;
    for (const auto& [row, line] : rows_) {
        const auto it = line.find(column);
        if (it == line.end() || it->second.value.empty()) continue;
        const Cell& c = it->second;
        any = true;
        widest = std::max(widest, textWidth(shownText(c), c.style.fontSize, c.style.bold));
    }
    if (!any) {
        columnWidths_.erase(column);  // an empty column goes back to the standard width
        return;
    }
    // Text pixels plus a little room, in character units of 7 pixels (padding comes on top).
    const double pixels = std::ceil(widest * 4.0 / 3.0) + 2;
    // Text 48 points wide makes 64 + 2 = 66 pixels, about 9.43 characters. The limit is the one
    // setColumnWidth() keeps.
    columnWidths_[column] = std::min(255.0, pixels / 7.0);
}

}  // namespace platform::excel
