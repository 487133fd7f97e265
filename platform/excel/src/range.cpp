// Range: properties set cell by cell, or on whole rows and columns, as Excel applies them.

#include <algorithm>
#include <charconv>

#include "platform/excel.h"

namespace platform::excel {

namespace {

// Both setValue() overloads that take text test this before they touch a cell, so a refused text
// leaves the range as it was.
constexpr size_t kMaxTextLength = 32767;
// 1,048,576 cells: a block of 1,024 rows by 1,024 columns still passes. change() needs a limit
// because it creates every cell of a plain block.
constexpr long kMaxCellsAtOnce = 1L << 20;

// Excel takes "12", "-7.85", "+3", "1e3" (blanks around allowed) as numbers.
std::optional<double> parseNumber(std::string_view text) {
    // Blanks and a leading plus are taken off by hand because std::from_chars accepts neither.
    // Only spaces count as blanks, so a text with a tab stays text.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // Refuses what is left of "++3" after one plus is gone, as well as a text of blanks only.
    if (text.empty() || text.front() == '+') return std::nullopt;
    // Without this filter std::from_chars would also read "inf" and "nan" as numbers.
    for (char c : text)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == 'e' ||
              c == 'E'))
            return std::nullopt;
    double number = 0;
    auto [rest, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text has to be used up: in "1-2" reading stops after the 1, so it stays text. A
    // number too large for a double, such as "1e999", stays text too.
    if (ec != std::errc() || rest != text.data() + text.size()) return std::nullopt;
    return number;
}

void checkAlignment(int alignment, std::initializer_list<int> allowed) {
    if (std::find(allowed.begin(), allowed.end(), alignment) == allowed.end())
        throw AutomationError("alignment " + std::to_string(alignment) + " is not supported");
}

// Allows the palette entries 1 to 56 and automatic; "none" passes only where the caller permits
// it, which is for interiors.
void checkColorIndex(int index, bool noneAllowed) {
    if ((index >= 1 && index <= 56) || index == xlColorIndexAutomatic ||
        (noneAllowed && index == xlColorIndexNone))
        return;
    throw AutomationError("colour index " + std::to_string(index) + " is out of range");
}

}  // namespace

// Which property a style change sets: the key under which its outcome is remembered.
enum StyleProperty {
    // These numbers go into the key of changes_, so each property needs its own. Border keys add
    // the edge to a base, and the bases lie 20 apart so that line, weight and colour of one edge
    // stay distinct.
    kNumberFormat = 1,
    kHorizontal,
    kVertical,
    kBold,
    kItalic,
    kFontSize,
    kFontColour,
    kInterior,
    kWrapText,
    kBorderLine = 10,    // + edge
    kBorderWeight = 30,  // + edge
    kBorderColour = 50,  // + edge
};

// Moves a cell to the style that results from a change, working that style out only once per
// starting style. When 1,000 cells sharing one style turn bold, the first builds the new style and
// the other 999 look it up. The outcome is remembered by key, so apply must depend on nothing but
// the starting style and what the key holds.
template <typename Apply>
void Worksheet::changeStyle(Cell& cell, const StyleChange& change, Apply&& apply) {
    auto [known, added] = changes_.try_emplace(change, nullptr);
    if (added) {
        // Works on a copy, since other cells may share the starting style and must not change with
        // this one.
        Style changed = cell.style;
        apply(changed);
        known->second = &tableStyle(changed);
    }
    pointAt(cell, *known->second);
}

// Carries out every style setter of this file. A plain block creates and changes each of its
// cells; whole rows or columns change the row or column style and then only the cells that are
// stored.
template <typename Change>
void Range::change(int property, double value, const std::string& text, Change&& apply) const {
    Worksheet& sheet = *sheet_;
    Worksheet::StyleChange key{nullptr, property, value, text};
    auto changeCell = [&](Cell& cell) {
        // The starting style is part of the key, so cells that looked different before the change
        // keep their other differences after it.
        key.from = &cell.style;
        sheet.changeStyle(cell, key, apply);
    };
    switch (span_) {
        case Span::Cells: {
            const long count =
                long(area_.bottom - area_.top + 1) * long(area_.right - area_.left + 1);
            if (count > kMaxCellsAtOnce) throw AutomationError("range too large");
            for (int r = area_.top; r <= area_.bottom; ++r)
                for (int c = area_.left; c <= area_.right; ++c)
                    changeCell(sheet.cellAt(r, c));
            break;
        }
        case Span::Rows:
            // Exactly 65,536 rows still pass: rows 1 to 65536 differ by 65,535.
            if (area_.bottom - area_.top >= 65536) throw AutomationError("range too large");
            // As in Excel, where a formatted row meets a formatted column the cell keeps the
            // column's format and takes the row's change on top.
            for (int r = area_.top; r <= area_.bottom; ++r)
                if (!sheet.rowStyles_.count(r))
                    for (const auto& [column, style] : sheet.columnStyles_)
                        sheet.cellAt(r, column);
            // Has to follow the loop above, which uses rowStyles_ to tell the rows that have no
            // format yet. The crossing cells made there then get the change in the loop below,
            // with all other stored cells.
            for (int r = area_.top; r <= area_.bottom; ++r)
                apply(sheet.rowStyle(r));
            // rows_ is ordered, so this starts at the first stored row inside the range and passes
            // over empty rows at no cost.
            for (auto row = sheet.rows_.lower_bound(area_.top);
                 row != sheet.rows_.end() && row->first <= area_.bottom; ++row)
                for (auto& [column, cell] : row->second)
                    changeCell(cell);
            break;
        case Span::Columns:
            // The rows case mirrored: if row 3 has a format and column B gets its first, cell B3
            // is created here so that the last loop changes it as well.
            for (int c = area_.left; c <= area_.right; ++c)
                if (!sheet.columnStyles_.count(c))
                    for (const auto& [row, style] : sheet.rowStyles_)
                        sheet.cellAt(row, c);
            for (int c = area_.left; c <= area_.right; ++c)
                apply(sheet.columnStyle(c));
            for (auto& [row, line] : sheet.rows_)
                for (auto it = line.lower_bound(area_.left);
                     it != line.end() && it->first <= area_.right; ++it)
                    changeCell(it->second);
            break;
    }
}

// The top left cell speaks for the whole range, so mixed formats are not reported. Without such a
// cell, a range of whole rows or columns falls back to the style of its first row or column, then
// to the default.
const Style& Range::firstStyle() const {
    // Static because the method returns a reference, which must outlive the call.
    static const Style standard;
    if (const Cell* c = sheet_->cell(area_.top, area_.left)) return c->style;
    if (span_ == Span::Rows && sheet_->rowStyles().count(area_.top))
        return sheet_->rowStyles().at(area_.top);
    if (span_ == Span::Columns && sheet_->columnStyles().count(area_.left))
        return sheet_->columnStyles().at(area_.left);
    return standard;
}

CellValue Range::value() const {
    // Reading does not create the cell; one that is not stored yields an empty value.
    const Cell* c = sheet_->cell(area_.top, area_.left);
    return c ? c->value : CellValue{};
}

// Treats the text as if typed into Excel, and the order of the tests matters: empty, apostrophe,
// text format, number, plain text.
void Range::setValue(std::string_view text) {
    if (text.size() > kMaxTextLength)
        throw AutomationError("a cell holds at most 32767 characters");
    // A whole row or column spans the full sheet, so setting a value there would create every one
    // of its cells.
    if (span_ != Span::Cells) throw AutomationError("values go into cells, not whole rows");
    for (int r = area_.top; r <= area_.bottom; ++r)
        for (int c = area_.left; c <= area_.right; ++c) {
            Cell& cell = sheet_->cellAt(r, c);
            if (text.empty()) {
                // Only the value goes; the cell keeps its style.
                cell.value = {};
            } else if (text.front() == '\'') {
                // The apostrophe forces text and is not stored: "'12" becomes the text "12".
                cell.value = CellValue::ofText(std::string(text.substr(1)));
            } else if (cell.style.numberFormat == "@") {
                // Tested before the number, so that "007" in a cell with the text format keeps its
                // zeros and does not become 7.
                cell.value = CellValue::ofText(std::string(text));
            } else if (auto number = parseNumber(text)) {
                cell.value = CellValue::ofNumber(*number);
            } else {
                cell.value = CellValue::ofText(std::string(text));
            }
            // Excel wraps a text with line breaks that it is given.
            if (text.find('\n') != std::string_view::npos)
                sheet_->changeStyle(cell, {&cell.style, kWrapText, 1, {}},
                                    [](Style& s) { s.wrapText = true; });
        }
}

void Range::setValue(double number) {
    setValue(CellValue::ofNumber(number));
}

// Stores the value as it is, unlike the overload for typed text: the text "12" stays text, and
// line breaks do not switch wrapping on. A caller that wants wrapping has to set it, as the
// flowchart does.
void Range::setValue(const CellValue& value) {
    if (value.kind == CellValue::Kind::Text) {
        if (value.text.size() > kMaxTextLength)
            throw AutomationError("a cell holds at most 32767 characters");
    }
    if (span_ != Span::Cells) throw AutomationError("values go into cells, not whole rows");
    for (int r = area_.top; r <= area_.bottom; ++r)
        for (int c = area_.left; c <= area_.right; ++c)
            sheet_->cellAt(r, c).value = value;
}

std::string Range::numberFormat() const {
    return firstStyle().numberFormat;
}
void Range::setNumberFormat(const std::string& format) {
    const std::string text = format.empty() ? "General" : format;
    // The format travels in the key's text because its number cannot hold it; the other properties
    // use the number and leave the text empty.
    change(kNumberFormat, 0, text, [&](Style& s) { s.numberFormat = text; });
}

int Range::horizontalAlignment() const {
    return firstStyle().horizontalAlignment;
}
void Range::setHorizontalAlignment(int alignment) {
    checkAlignment(alignment, {xlGeneral, xlLeft, xlCenter, xlRight});
    change(kHorizontal, alignment, {}, [&](Style& s) { s.horizontalAlignment = alignment; });
}

int Range::verticalAlignment() const {
    return firstStyle().verticalAlignment;
}
void Range::setVerticalAlignment(int alignment) {
    checkAlignment(alignment, {xlTop, xlCenter, xlBottom});
    change(kVertical, alignment, {}, [&](Style& s) { s.verticalAlignment = alignment; });
}

bool Font::bold() const {
    return range_.firstStyle().bold;
}
void Font::setBold(bool on) {
    // The flag becomes 1 or 0 in the key, so switching on and switching off are remembered apart.
    range_.change(kBold, on, {}, [&](Style& s) { s.bold = on; });
}
bool Font::italic() const {
    return range_.firstStyle().italic;
}
void Font::setItalic(bool on) {
    range_.change(kItalic, on, {}, [&](Style& s) { s.italic = on; });
}
double Font::size() const {
    return range_.firstStyle().fontSize;
}
void Font::setSize(double points) {
    // Written as a negated test so that NaN, for which every comparison is false, is refused too.
    if (!(points >= 1 && points <= 409)) throw AutomationError("font size out of range");
    range_.change(kFontSize, points, {}, [&](Style& s) { s.fontSize = points; });
}
int Font::colorIndex() const {
    return range_.firstStyle().fontColorIndex;
}
void Font::setColorIndex(int index) {
    checkColorIndex(index, false);
    range_.change(kFontColour, index, {}, [&](Style& s) { s.fontColorIndex = index; });
}

int Interior::colorIndex() const {
    return range_.firstStyle().interiorColorIndex;
}
void Interior::setColorIndex(int index) {
    checkColorIndex(index, true);
    range_.change(kInterior, index, {}, [&](Style& s) {
        // Automatic means no fill for an interior, so colorIndex() then reads back as
        // xlColorIndexNone.
        s.interiorColorIndex = index == xlColorIndexAutomatic ? xlColorIndexNone : index;
    });
}

Font Range::font() const {
    return Font(*this);
}
Interior Range::interior() const {
    return Interior(*this);
}

Borders Range::borders(int edge) const {
    Style probe;
    // Asking a throwaway style makes a wrong edge fail here, before a Borders object exists, and
    // not in a later setter.
    probe.border(edge);  // throws for an unknown edge
    return Borders(*this, edge);
}

namespace {

// The part of a range that forms one of its edges.
Range edgeOf(const Range& range, int edge) {
    // For the block B2:D4, the left edge is B2:B4 and the bottom edge B4:D4. The setters then
    // change only these cells, so inner borders stay as they are.
    Area a = range.area();
    switch (edge) {
        case xlEdgeLeft:
            a.right = a.left;
            break;
        case xlEdgeRight:
            a.left = a.right;
            break;
        case xlEdgeTop:
            a.bottom = a.top;
            break;
        case xlEdgeBottom:
            a.top = a.bottom;
            break;
    }
    return Range(range.worksheet(), a, range.span());
}

}  // namespace

Border Borders::get() const {
    return range_.firstStyle().border(edge_);
}

void Borders::setLineStyle(int style) {
    static const int known[] = {xlContinuous, xlDash, xlDot, xlDouble, xlLineStyleNone};
    if (std::find(std::begin(known), std::end(known), style) == std::end(known))
        throw AutomationError("line style " + std::to_string(style) + " is not supported");
    const int edge = edge_;
    // The edge is part of the property number, so the same line style set on the left and on the
    // top is remembered as two changes.
    edgeOf(range_, edge).change(kBorderLine + edge, style, {}, [&](Style& s) {
        s.border(edge).lineStyle = style;
    });
}

void Borders::setWeight(int weight) {
    if (weight != xlHairline && weight != xlThin && weight != xlMedium && weight != xlThick)
        throw AutomationError("border weight " + std::to_string(weight) + " is not supported");
    const int edge = edge_;
    // Giving a border a weight draws it, as in Excel.
    edgeOf(range_, edge).change(kBorderWeight + edge, weight, {}, [&](Style& s) {
        Border& b = s.border(edge);
        b.weight = weight;
        // A border that already shows keeps its line: a dashed one made thick stays dashed.
        if (!b.visible()) b.lineStyle = xlContinuous;
    });
}

void Borders::setColorIndex(int index) {
    checkColorIndex(index, false);
    const int edge = edge_;
    edgeOf(range_, edge).change(kBorderColour + edge, index, {}, [&](Style& s) {
        Border& b = s.border(edge);
        b.colorIndex = index;
        // Colouring a border that is not drawn draws it as well, just as giving it a weight does.
        if (!b.visible()) b.lineStyle = xlContinuous;
    });
}

void Range::borderAround(int lineStyle, int weight, int colorIndex) {
    for (int edge : {xlEdgeLeft, xlEdgeTop, xlEdgeBottom, xlEdgeRight}) {
        Borders b = borders(edge);
        // The line style comes first. Set later, the weight or colour would find no visible border
        // and draw a continuous line before the wanted one.
        b.setLineStyle(lineStyle);
        // With no line wanted it stops here, because setWeight() and setColorIndex() would make
        // the border visible again.
        if (lineStyle != xlLineStyleNone) {
            b.setWeight(weight);
            b.setColorIndex(colorIndex);
        }
    }
}

double Range::rowHeight() const {
    return sheet_->rowHeight(area_.top);
}
void Range::setRowHeight(double points) {
    // The same limit as for styles on whole rows, since each row gets its own height entry.
    if (area_.bottom - area_.top >= 65536) throw AutomationError("range too large");
    for (int r = area_.top; r <= area_.bottom; ++r)
        sheet_->setRowHeight(r, points);
}

double Range::columnWidth() const {
    return sheet_->columnWidth(area_.left);
}
void Range::setColumnWidth(double characters) {
    for (int c = area_.left; c <= area_.right; ++c)
        sheet_->setColumnWidth(c, characters);
}

Range Range::entireRow() const {
    // The span, and not the size of the area, is what makes later calls treat this as whole rows.
    return Range(*sheet_, Area{area_.top, 1, area_.bottom, kMaxColumns}, Span::Rows);
}

Range Range::entireColumn() const {
    return Range(*sheet_, Area{1, area_.left, kMaxRows, area_.right}, Span::Columns);
}

Range Range::columns(int index) const {
    // The index counts from 1 within the range: in C1:E9, columns(2) is 3 + 2 - 1 = 4, column D.
    const int column = area_.left + index - 1;
    if (index < 1 || column > area_.right) throw AutomationError("column index out of range");
    Area a = area_;
    a.left = a.right = column;
    // One column cut out of whole rows is just a block of cells, while one out of whole columns is
    // still a whole column.
    return Range(*sheet_, a, span_ == Span::Rows ? Span::Cells : span_);
}

Range Range::rows(int index) const {
    // Relative to the range as well: in a range starting at row 5, rows(3) is row 7.
    const int row = area_.top + index - 1;
    if (index < 1 || row > area_.bottom) throw AutomationError("row index out of range");
    Area a = area_;
    a.top = a.bottom = row;
    return Range(*sheet_, a, span_ == Span::Columns ? Span::Cells : span_);
}

void Range::autoFit() {
    if (span_ == Span::Rows) throw AutomationError("fitting row heights is not supported");
    for (int c = area_.left; c <= area_.right; ++c)
        sheet_->autoFitColumn(c);
}

void Range::autoFilter() {
    // Works as a switch for the sheet: a filter that is already there is removed, whatever range
    // the call was made on.
    if (sheet_->autoFilter()) {
        sheet_->setAutoFilter(std::nullopt);
        return;
    }
    // A single cell stands for the block of data around it; a larger range is filtered exactly as
    // given.
    const bool single = area_.top == area_.bottom && area_.left == area_.right;
    const Area region = single ? sheet_->currentRegion(area_) : area_;
    sheet_->setAutoFilter(region);
}

void Range::select() {
    sheet_->setSelection(*this);
}

// Inserts as many rows or columns as the range spans, at its first one: for rows 4 to 6 that is
// three rows at row 4. A plain block is refused because this model does not shift single cells.
void Range::insert() {
    if (span_ == Span::Rows)
        sheet_->insertRows(area_.top, area_.bottom - area_.top + 1);
    else if (span_ == Span::Columns)
        sheet_->insertColumns(area_.left, area_.right - area_.left + 1);
    else
        throw AutomationError("insert whole rows or columns (EntireRow, EntireColumn)");
}

// Takes the same spans as insert(): whole rows 4 to 6 remove three rows starting at row 4, and a
// plain block throws.
void Range::deleteCells() {
    if (span_ == Span::Rows)
        sheet_->deleteRows(area_.top, area_.bottom - area_.top + 1);
    else if (span_ == Span::Columns)
        sheet_->deleteColumns(area_.left, area_.right - area_.left + 1);
    else
        throw AutomationError("delete whole rows or columns (EntireRow, EntireColumn)");
}

}  // namespace platform::excel
