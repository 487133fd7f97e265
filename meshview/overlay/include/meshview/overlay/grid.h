#pragma once
// A container that places its children in the cells of a table whose columns and rows take the
// size of their widest and tallest child, and the model information panel built on it.

#include <string>

#include "meshview/overlay/panels.h"
#include "meshview/overlay/parent_control.h"

namespace meshview {

class cC_Grid : public cParentControl_GDI<stGridElement> {
public:
    static constexpr uint32_t kMaxCells = 255;

    uint32_t GetRowCount() const { return rowCount_; }
    uint32_t GetRows() const { return rowCount_; }
    uint32_t GetColumnCount() const { return columnCount_; }
    int32_t GetSpacing() const { return spacing_; }
    void SetSpacing(int32_t spacing);
    void SetCellColor(uint32_t argb) { cellColor_ = argb; }
    uint32_t GetCellColor() const { return cellColor_; }
    // Appends the control (or, when it is a child already, moves it) to the cell; a column or
    // row beyond 254 is put into 254. Answers AddChild's result.
    int AddChildAt(IScreenControl_GDI* control, uint32_t column, uint32_t row);

    // Without an existing control: appended in cell (0, 0); else placed right of it.
    int InsertChildAfter(IScreenControl_GDI* control, IScreenControl_GDI* existing) override;
    int InsertChildAfterIndex(IScreenControl_GDI* control, int index) override;
    stLayoutRect Layout(cGraphicsRecord* graphics, const stLayoutSize* available,
                        IOverlayView* view) override;
    // The background, then every cell in the cell colour (the gaps stay unfilled).
    void DrawBackground(cGraphicsRecord* graphics) override;
    const wchar_t* GetClassName() override { return L"cC_Grid"; }

    // Column c spans [ColumnEdge(c), ColumnEdge(c + 1) - spacing) after a layout.
    int32_t ColumnEdge(uint32_t index) const { return columnEdges_[index]; }
    int32_t RowEdge(uint32_t index) const { return rowEdges_[index]; }

protected:
    stLayoutSize Measure(cGraphicsRecord* graphics, IOverlayView* view) override;

private:
    uint32_t ColumnIndex(const stGridElement& record) const;
    uint32_t RowIndex(const stGridElement& record) const;
    static void ComputeEdges(const uint32_t* sizes, uint32_t count, int32_t start, int32_t spacing,
                             int32_t extra, int32_t stretch, int32_t* edges);

    int32_t spacing_ = 0;
    uint32_t columnCount_ = 0;
    uint32_t rowCount_ = 0;
    uint32_t columnWidths_[256] = {};
    uint32_t rowHeights_[256] = {};
    int32_t columnEdges_[256] = {};
    int32_t rowEdges_[256] = {};
    int32_t stretchColumn_ = 0;
    int32_t stretchRow_ = 0;
    uint32_t cellColor_ = 0;
};

// The model information panel: size along three axes in millimetres and the vertex and
// triangle counts, in white text.
class cGeneralInfo : public cC_Grid {
public:
    cGeneralInfo();

    // The extents are shown in the rows X, Y and Z in the order given.
    void SetValues(int vertices, int triangles, double firstExtent, double secondExtent,
                   double thirdExtent);

    cC_Text* GetExtentText(int axis) const { return extents_[axis]; }
    cC_Text* GetVertexText() const { return vertices_; }
    cC_Text* GetTriangleText() const { return triangles_; }

private:
    cC_Text* extents_[3] = {};
    cC_Text* vertices_ = nullptr;
    cC_Text* triangles_ = nullptr;
};

// "%.3f mm" and "%d", the same in every locale.
std::wstring FormatMillimetres(double value);
std::wstring FormatCount(int value);

}  // namespace meshview
