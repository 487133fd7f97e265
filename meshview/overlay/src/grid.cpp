/*
 * Arranges children in cells as large as their largest occupant, and builds on that a fixed table
 * of mesh extents and counts. Measure fills the column and row sizes, Layout turns them into
 * running edges and places each visible child between two of them, and DrawBackground paints the
 * cells from the same edges. Sizes are stored from index 1 and edges from index 0, so cell c has
 * size c + 1 and runs from edge c to edge c + 1 less the spacing.
 */
#include "meshview/overlay/grid.h"

#include <QPainter>

#include <algorithm>
#include <charconv>

namespace meshview {

void cC_Grid::SetSpacing(int32_t spacing) {
    StoreAndInvalidate(spacing_, spacing);
}

// The record is looked up whatever AddChild answered, so a control that is already in the grid is
// moved to the given cell. The negative answer is still returned in that case.
int cC_Grid::AddChildAt(IScreenControl_GDI* control, uint32_t column, uint32_t row) {
    const int result = AddChild(control);
    Node* node = FindRecord(control);
    if (!node) return result;
    // Counts never shrink; a cell beyond the last allowed one goes to 254.
    if (row >= rowCount_) {
        // Widened first, because row + 1 in 32 bits would wrap to 0 for the largest row and the
        // limit would not be noticed.
        const uint64_t count = uint64_t(row) + 1;
        rowCount_ = count > kMaxCells ? kMaxCells : uint32_t(count);
        if (count > kMaxCells) row = kMaxCells - 1;
    }
    if (column >= columnCount_) {
        const uint64_t count = uint64_t(column) + 1;
        columnCount_ = count > kMaxCells ? kMaxCells : uint32_t(count);
        if (count > kMaxCells) column = kMaxCells - 1;
    }
    stGridElement& record = node->value;
    const bool moved = result < 0 && (record.column != column || record.row != row);
    record.column = column;
    record.row = row;
    record.offsetX = record.offsetY = 0;
    // A child moved to another cell is laid out again.
    if (moved) InvalidateMeasure();
    return result;
}

// The new control takes the next column in the same row. Children already in that cell are not
// shifted, so the two then share it.
int cC_Grid::InsertChildAfter(IScreenControl_GDI* control, IScreenControl_GDI* existing) {
    if (!existing) return AddChild(control);
    Node* node = FindRecord(existing);
    if (!node) return -1;
    return AddChildAt(control, node->value.column + 1, node->value.row);
}

// An empty grid accepts any index, even a negative one, and uses cell (0, 0). Otherwise the index
// must name an existing child.
int cC_Grid::InsertChildAfterIndex(IScreenControl_GDI* control, int index) {
    if (GetChildCount() == 0) return AddChildAt(control, 0, 0);
    if (index < 0 || index >= GetChildCount()) return -1;
    return InsertChildAfter(control, GetChildAt(index));
}

// Turns a zero-based column into its index in the size array, limited to the last one: with 3
// columns, column 0 gives 1 and column 7 gives 3. With no columns it gives 0, so Layout checks the
// counts before it reads edge x - 1.
uint32_t cC_Grid::ColumnIndex(const stGridElement& record) const {
    return record.column < columnCount_ ? record.column + 1 : columnCount_;
}

uint32_t cC_Grid::RowIndex(const stGridElement& record) const {
    return record.row < rowCount_ ? record.row + 1 : rowCount_;
}

stLayoutSize cC_Grid::Measure(cGraphicsRecord* graphics, IOverlayView* view) {
    stLayoutSize size{padding_.left + padding_.right, padding_.top + padding_.bottom};
    // The counts are unsigned, so count - 1 in the spacing sums below would wrap for an empty
    // grid.
    if (columnCount_ == 0 || rowCount_ == 0) return size;
    // Sizes start from zero on each pass, so a column can become narrower when its widest child
    // shrinks or is hidden.
    std::fill(columnWidths_, columnWidths_ + columnCount_ + 1, 0u);
    std::fill(rowHeights_, rowHeights_ + rowCount_ + 1, 0u);
    for (Node* node = children_.First(); node; node = node->next) {
        IScreenControl_GDI* child = node->value.child;
        if (!child->IsVisible()) continue;
        const stLayoutSize outer = child->GetOuterSize(graphics, view);
        uint32_t& columnWidth = columnWidths_[ColumnIndex(node->value)];
        uint32_t& rowHeight = rowHeights_[RowIndex(node->value)];
        columnWidth = std::max(columnWidth, uint32_t(outer.width));
        rowHeight = std::max(rowHeight, uint32_t(outer.height));
    }
    for (uint32_t i = 1; i <= columnCount_; ++i)
        size.width += int32_t(columnWidths_[i]);
    for (uint32_t i = 1; i <= rowCount_; ++i)
        size.height += int32_t(rowHeights_[i]);
    // Spacing lies only between cells: columns of 40 and 60 with spacing 5 and padding 5 on both
    // sides give 10 + 100 + 5 = 115.
    size.width += spacing_ * int32_t(columnCount_ - 1);
    size.height += spacing_ * int32_t(rowCount_ - 1);
    return size;
}

// Each edge already includes the spacing after its cell, so users subtract it to find where the
// cell ends. Sizes 40 and 60 with start 5, spacing 5, extra 20 and stretch 0 give edges 5, 70 and
// 135, which makes the first cell 70 - 5 - 5 = 60 wide.
void cC_Grid::ComputeEdges(const uint32_t* sizes, uint32_t count, int32_t start, int32_t spacing,
                           int32_t extra, int32_t stretch, int32_t* edges) {
    edges[0] = start;
    for (uint32_t i = 1; i <= count; ++i) {
        // The test below is done in 64 bits so that stretch + 1 cannot overflow. A stretch of -1
        // matches no cell, and the extra room then stays unused.
        edges[i] = edges[i - 1] + int32_t(sizes[i]) + spacing;
        // The stretch cell takes the extra room; later edges carry it on.
        if (int64_t(i) == int64_t(stretch) + 1) edges[i] += extra;
    }
}

stLayoutRect cC_Grid::Layout(cGraphicsRecord* graphics, const stLayoutSize* available,
                             IOverlayView* view) {
    stLayoutRect rect;
    // The code below dereferences available, so a null one has to be answered by BeginLayout.
    if (BeginLayout(graphics, available, view, rect)) return rect;
    ComputeEdges(columnWidths_, columnCount_, padding_.left, spacing_,
                 rect.Width() - desiredSize_.width, stretchColumn_, columnEdges_);
    ComputeEdges(rowHeights_, rowCount_, padding_.top, spacing_,
                 rect.Height() - desiredSize_.height, stretchRow_, rowEdges_);

    if (columnCount_ != 0 && rowCount_ != 0) {
        for (Node* node = children_.First(); node; node = node->next) {
            stGridElement& record = node->value;
            if (!record.child->IsVisible()) continue;
            const uint32_t x = ColumnIndex(record), y = RowIndex(record);
            const int32_t left = columnEdges_[x - 1], top = rowEdges_[y - 1];
            const stLayoutSize slot{columnEdges_[x] - spacing_ - left,
                                    rowEdges_[y] - spacing_ - top};
            // The child answers in coordinates of its slot, and Moved shifts the rectangle into
            // those of the grid.
            const stLayoutRect placed =
                record.child->Layout(graphics, &slot, view).Moved(left, top);
            record.left = placed.left, record.top = placed.top;
            record.right = placed.right, record.bottom = placed.bottom;
            record.offsetX = record.offsetY = 0;
        }
    }
    StoreLayout(rect, *available);
    return rect;
}

void cC_Grid::DrawBackground(cGraphicsRecord* graphics) {
    IScreenControl_GDI::DrawBackground(graphics);
    // The top byte is the alpha, so a fully transparent cell colour skips the painting altogether.
    if ((cellColor_ >> 24) == 0) return;
    QPainter* painter = graphics->Painter();
    if (!painter) return;
    const QColor colour = QColor::fromRgba(cellColor_);
    for (uint32_t c = 0; c < columnCount_; ++c) {
        for (uint32_t r = 0; r < rowCount_; ++r) {
            painter->fillRect(QRect(columnEdges_[c], rowEdges_[r],
                                    columnEdges_[c + 1] - spacing_ - columnEdges_[c],
                                    rowEdges_[r + 1] - spacing_ - rowEdges_[r]),
                              colour);
        }
    }
}

// The longest finite double has 309 digits before the point, so sign, point and three decimals fit
// in the buffer and to_chars cannot run out of room. A value of 12.5 becomes "12.500 mm".
std::wstring FormatMillimetres(double value) {
    char text[400];
    const auto end = std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, 3);
    std::wstring result(text, end.ptr);
    return result + L" mm";
}

std::wstring FormatCount(int value) {
    const std::string text = std::to_string(value);
    return std::wstring(text.begin(), text.end());
}

cGeneralInfo::cGeneralInfo() {
    struct stCell {
        uint32_t column, row;
        const wchar_t* text;
        bool bold;
        Alignment alignment;
    };
    // The order matters: the constructor picks the value texts by position, 8 to 10 for the
    // extents, 11 for vertices and 12 for triangles. A row inserted before them means changing
    // those indices too.
    static const stCell cells[] = {
        {0, 0, L"Size", true, Alignment::Near},
        {0, 1, L"X", false, Alignment::Far},
        {0, 2, L"Y", false, Alignment::Far},
        {0, 3, L"Z", false, Alignment::Far},
        {0, 4, L"  ", true, Alignment::Near},
        {1, 4, L"  ", true, Alignment::Near},
        {0, 5, L"Vertices", false, Alignment::Near},
        {0, 6, L"Triangles", false, Alignment::Near},
        // The values; their first texts are placeholders until the first SetValues.
        {1, 1, L"4.23234 mm", false, Alignment::Far},
        {1, 2, L"4.23234 mm", false, Alignment::Far},
        {1, 3, L"4.23234 mm", false, Alignment::Far},
        {1, 5, L"85015043", false, Alignment::Far},
        {1, 6, L"t3434", false, Alignment::Far},
    };
    cC_Text* made[std::size(cells)];
    for (size_t i = 0; i < std::size(cells); ++i) {
        const stCell& cell = cells[i];
        auto* text = new cC_Text;
        text->SetFontName(L"Arial");
        text->SetFontSize(9);
        text->SetForegroundColor(0xFFFFFFFFu);
        text->SetVerticalAlignment(Alignment::Near);
        text->SetFontStyle(cell.bold ? kFontBold : 0);
        text->SetHorizontalAlignment(cell.alignment);
        text->SetText(cell.text);
        AddChildAt(text, cell.column, cell.row);
        // The grid's record holds the text from here on.
        text->Release();
        made[i] = text;
    }
    extents_[0] = made[8], extents_[1] = made[9], extents_[2] = made[10];
    vertices_ = made[11];
    triangles_ = made[12];
    SetPadding(5, 5, 5, 5);
    SetVisible(1);
}

// The three extents go to the X, Y and Z rows in that order; the labels are left as the
// constructor set them.
void cGeneralInfo::SetValues(int vertices, int triangles, double firstExtent, double secondExtent,
                             double thirdExtent) {
    extents_[0]->SetText(FormatMillimetres(firstExtent));
    extents_[1]->SetText(FormatMillimetres(secondExtent));
    extents_[2]->SetText(FormatMillimetres(thirdExtent));
    vertices_->SetText(FormatCount(vertices));
    triangles_->SetText(FormatCount(triangles));
}

}  // namespace meshview
