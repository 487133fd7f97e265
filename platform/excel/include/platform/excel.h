#pragma once
// The spreadsheet layer: a workbook model that callers drive call by call the way Excel's
// automation interface is driven (cells, fonts, borders, rows inserted, columns auto-fitted,
// pictures that move with their cells, frozen panes, autofilter), written as .xlsx when it is
// saved or handed to the user, and a reader for .xlsx files.
//
// Rows and columns count from 1, sizes are in Excel's units: column widths in characters of the
// standard font, row heights and picture positions in points. Calls that Excel would refuse throw
// AutomationError.
//
// "The running Excel" is the workbook this layer last handed to the user (opened with the
// desktop's spreadsheet program); it is remembered in the registry store.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <memory_resource>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace platform::excel {

// Excel's published constants.
inline constexpr int xlGeneral = 1;
inline constexpr int xlCenter = -4108;
inline constexpr int xlLeft = -4131;
inline constexpr int xlRight = -4152;
inline constexpr int xlTop = -4160;
inline constexpr int xlBottom = -4107;

inline constexpr int xlEdgeLeft = 7;
inline constexpr int xlEdgeTop = 8;
inline constexpr int xlEdgeBottom = 9;
inline constexpr int xlEdgeRight = 10;

inline constexpr int xlContinuous = 1;
inline constexpr int xlDash = -4115;
inline constexpr int xlDot = -4118;
inline constexpr int xlDouble = -4119;
inline constexpr int xlLineStyleNone = -4142;

inline constexpr int xlHairline = 1;
inline constexpr int xlThin = 2;
inline constexpr int xlMedium = -4138;
inline constexpr int xlThick = 4;

inline constexpr int xlColorIndexAutomatic = -4105;
inline constexpr int xlColorIndexNone = -4142;

inline constexpr int xlMoveAndSize = 1;
inline constexpr int xlMove = 2;
inline constexpr int xlFreeFloating = 3;

inline constexpr int xlOpenXMLWorkbook = 51;
inline constexpr int xlOpenXMLWorkbookMacroEnabled = 52;

inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;
inline constexpr double kStandardColumnWidth = 8.43;
inline constexpr double kStandardRowHeight = 15.0;

class AutomationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A workbook handed over to the user was written, but no program opened it: the file stays.
class NotOpenedError : public AutomationError {
public:
    NotOpenedError(std::filesystem::path file, const std::string& reason)
        : AutomationError("cannot open \"" + file.string() + "\": " + reason),
          file_(std::move(file)) {}
    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
};

// The colour of an entry of Excel's standard 56-colour palette as 0xRRGGBB; nullopt outside 1..56.
std::optional<uint32_t> paletteColour(int colorIndex);
// The first palette entry with this colour; nullopt when the palette lacks it.
std::optional<int> paletteIndex(uint32_t rgb);

// Bytes held once and shared by every copy: a text that thousands of cells of a read workbook show
// (one entry of its shared strings), a thumbnail placed in thousands of rows.
class SharedString {
public:
    SharedString() = default;
    SharedString(std::string bytes)
        : bytes_(bytes.empty() ? nullptr : std::make_shared<const std::string>(std::move(bytes))) {}
    SharedString(const char* bytes) : SharedString(std::string(bytes)) {}

    const std::string& str() const { return bytes_ ? *bytes_ : none(); }
    operator const std::string&() const { return str(); }
    const char* data() const { return str().data(); }
    const char* c_str() const { return str().c_str(); }
    size_t size() const { return str().size(); }
    bool empty() const { return str().empty(); }

    friend bool operator==(const SharedString& a, const SharedString& b) {
        return a.bytes_ == b.bytes_ || a.str() == b.str();
    }
    friend bool operator==(const SharedString& a, const std::string& b) { return a.str() == b; }
    friend bool operator==(const SharedString& a, const char* b) { return a.str() == b; }
    friend std::ostream& operator<<(std::ostream& out, const SharedString& text) {
        return out << text.str();
    }

private:
    static const std::string& none() {
        static const std::string empty;
        return empty;
    }
    std::shared_ptr<const std::string> bytes_;
};

struct CellValue {
    enum class Kind { Empty, Number, Text };
    Kind kind = Kind::Empty;
    double number = 0;
    SharedString text;

    static CellValue ofNumber(double number) { return {Kind::Number, number, {}}; }
    static CellValue ofText(std::string text) { return {Kind::Text, 0, std::move(text)}; }
    bool empty() const { return kind == Kind::Empty || (kind == Kind::Text && text.empty()); }
    // Text as it is; a number in general form with up to 15 significant digits and "." as the
    // decimal separator ("7.85", "12", "1E+20" as "1e+20").
    std::string toString() const;
    bool operator==(const CellValue&) const = default;
};

struct Border {
    int lineStyle = xlLineStyleNone;
    int weight = xlThin;
    int colorIndex = xlColorIndexAutomatic;
    bool visible() const { return lineStyle != xlLineStyleNone; }
    bool operator==(const Border&) const = default;
};

struct Style {
    std::string numberFormat = "General";
    int horizontalAlignment = xlGeneral;
    int verticalAlignment = xlBottom;
    bool wrapText = false;
    bool bold = false;
    bool italic = false;
    double fontSize = 11;
    int fontColorIndex = xlColorIndexAutomatic;
    int interiorColorIndex = xlColorIndexNone;
    Border left, top, bottom, right;

    // The border of an edge constant (xlEdgeLeft ... xlEdgeRight); throws for any other value.
    Border& border(int edge);
    const Border& border(int edge) const;
    bool operator==(const Style&) const = default;
};

struct StyleHash {
    size_t operator()(const Style& style) const;
};

// A cell of a sheet. Its style is an entry of the sheet's table of distinct styles, held once
// however many cells share it: a sheet of 10,000 rows has a few hundred. Worksheet::setStyle
// points the cell at another entry.
struct Cell {
    Cell(CellValue value, const Style& style) : value(std::move(value)), style(style) {}
    CellValue value;
    const Style& style;
};

struct Area {
    int top = 1, left = 1, bottom = 1, right = 1;
    bool contains(int row, int column) const {
        return row >= top && row <= bottom && column >= left && column <= right;
    }
    bool operator==(const Area&) const = default;
};

// "A1" / "B2:P2" and back; nullopt for anything else.
std::optional<Area> parseAddress(std::string_view address);
std::string columnName(int column);
std::string address(const Area& area);

// A place on the sheet: a cell and an offset into it, in points.
struct Anchor {
    int row = 1, column = 1;
    double rowOffset = 0, columnOffset = 0;
    bool operator==(const Anchor&) const = default;
};

// The bytes of a picture file (JPEG, PNG or BMP), shared by every copy: a thumbnail placed in
// thousands of rows is held once.
class PictureBytes : public SharedString {
public:
    using SharedString::SharedString;
    friend std::ostream& operator<<(std::ostream& out, const PictureBytes& bytes) {
        return out << bytes.size() << " bytes";
    }
};

struct Picture {
    int id = 0;  // unique within its sheet
    std::string name;
    PictureBytes bytes;  // the file as inserted: JPEG, PNG or BMP
    std::string format;  // "jpeg", "png", "bmp"
    int pixelWidth = 0, pixelHeight = 0;
    double xDpi = 96, yDpi = 96;
    int placement = xlMoveAndSize;
    // xlMoveAndSize: from and to; xlMove: from, width and height; xlFreeFloating: left, top,
    // width and height.
    Anchor from, to;
    double left = 0, top = 0, width = 0, height = 0;
};

// A picture file's bytes (JPEG, PNG or BMP) held in memory.
struct EncodedPicture {
    PictureBytes bytes;
};

class Worksheet;
class Application;

// A picture on a sheet as AddPicture gives it: stays valid while other pictures come and go.
class Shape {
public:
    Shape(Worksheet& sheet, int id) : sheet_(&sheet), id_(id) {}
    // Throws AutomationError when the picture is gone (its rows or columns were deleted).
    Picture& picture() const;
    int placement() const { return picture().placement; }
    void setPlacement(int placement);  // xlMoveAndSize, xlMove, xlFreeFloating

private:
    Worksheet* sheet_;
    int id_;
};

// A rectangle of cells, or whole rows or columns, of one sheet: what Cells, Range, Rows and
// Columns give. Setting a property sets it on every cell; on whole rows or columns also on the
// cells written there later.
class Range {
public:
    enum class Span { Cells, Rows, Columns };
    Range(Worksheet& sheet, Area area, Span span) : sheet_(&sheet), area_(area), span_(span) {}

    Worksheet& worksheet() const { return *sheet_; }
    const Area& area() const { return area_; }
    Span span() const { return span_; }
    int row() const { return area_.top; }
    int column() const { return area_.left; }

    // Value of the top-left cell. Text is taken as Excel takes typed input: a leading "'" keeps
    // it as text (and is dropped), in a cell formatted "@" it stays text, otherwise a plain
    // number ("12", "-7.85", "1e3") becomes a number.
    CellValue value() const;
    void setValue(std::string_view text);
    void setValue(const char* text) { setValue(std::string_view(text)); }
    void setValue(double number);
    void setValue(const CellValue& value);

    std::string numberFormat() const;
    void setNumberFormat(const std::string& format);
    int horizontalAlignment() const;
    void setHorizontalAlignment(int alignment);  // xlGeneral, xlLeft, xlCenter, xlRight
    int verticalAlignment() const;
    void setVerticalAlignment(int alignment);  // xlTop, xlCenter, xlBottom

    class Font font() const;
    class Interior interior() const;
    class Borders borders(int edge) const;
    void borderAround(int lineStyle, int weight, int colorIndex);

    double rowHeight() const;
    void setRowHeight(double points);
    double columnWidth() const;
    void setColumnWidth(double characters);

    Range entireRow() const;
    Range entireColumn() const;
    // Columns(i) / Rows(i) counted within this range.
    Range columns(int index) const;
    Range rows(int index) const;

    // Fits the width of each column of the range to its longest text.
    void autoFit();
    // Turns the autofilter on for the block of filled cells around the range (its top row holds
    // the titles), or off when the sheet has one.
    void autoFilter();
    void select();
    // Whole rows or columns only: inserts as many before the range / deletes them, moving the
    // cells, row heights, column widths and pictures after them.
    void insert();
    void deleteCells();

private:
    friend class Font;
    friend class Interior;
    friend class Borders;
    // Applies a change of one style property (`property` with `value` or `text` tells which
    // change it is) to every cell of the range, and to the rows or columns it spans.
    template <typename Change>
    void change(int property, double value, const std::string& text, Change&& apply) const;
    const Style& firstStyle() const;

    Worksheet* sheet_;
    Area area_;
    Span span_;
};

// Range.Font
class Font {
public:
    explicit Font(const Range& range) : range_(range) {}
    bool bold() const;
    void setBold(bool on);
    bool italic() const;
    void setItalic(bool on);
    double size() const;
    void setSize(double points);
    int colorIndex() const;
    void setColorIndex(int index);

private:
    Range range_;
};

// Range.Interior
class Interior {
public:
    explicit Interior(const Range& range) : range_(range) {}
    int colorIndex() const;
    void setColorIndex(int index);  // xlColorIndexNone takes the fill away

private:
    Range range_;
};

// Range.Borders(edge): one edge of the range; the right edge of a block is the right border of
// its last column.
class Borders {
public:
    Borders(const Range& range, int edge) : range_(range), edge_(edge) {}
    Border get() const;
    void setLineStyle(int style);
    void setWeight(int weight);
    void setColorIndex(int index);

private:
    Range range_;
    int edge_;
};

class Worksheet {
public:
    explicit Worksheet(std::string name) : name_(std::move(name)) {}
    Worksheet(const Worksheet&) = delete;
    Worksheet& operator=(const Worksheet&) = delete;

    const std::string& name() const { return name_; }
    // Up to 31 characters, none of : \ / ? * [ ]; not empty.
    void setName(const std::string& name);

    Range cells(int row, int column);
    Range range(std::string_view address);
    Range rows(int row);
    Range columns(int column);
    Range rows();     // all rows
    Range columns();  // all columns

    // Inserts the picture file (JPEG, PNG or BMP) at left/top with width x height (points),
    // reading it now; LinkToFile must be false and SaveWithDocument true. A width or height
    // below 0 keeps the picture's own size. Placement starts as xlMoveAndSize.
    Shape addPicture(const std::filesystem::path& file, bool linkToFile, bool saveWithDocument,
                     double left, double top, double width, double height);
    // The same from the encoded picture in memory, so that nothing has to be written to disk
    // first.
    Shape addPicture(const EncodedPicture& picture, bool linkToFile, bool saveWithDocument,
                     double left, double top, double width, double height);
    void setPlacement(Picture& picture, int placement);
    const std::vector<Picture>& pictures() const { return pictures_; }
    // Adds a picture as it is (the reader); gives it its id.
    Picture& addPicture(Picture picture);
    // The picture's place and size on the sheet now, in points.
    struct Rect {
        double left, top, width, height;
    };
    Rect pictureRect(const Picture& picture) const;

    // The model as it stands.
    const Cell* cell(int row, int column) const;
    Cell& cellAt(int row, int column);  // created with the row's or column's style when missing
    // The cells by row and, within a row, by column; a row without cells is not listed.
    using CellRow = std::pmr::map<int, Cell>;
    const std::map<int, CellRow>& cellRows() const { return rows_; }
    // The entry of the style table equal to `style` (added when new).
    const Style& tableStyle(const Style& style);
    void setStyle(Cell& cell, const Style& style);
    std::pair<int, int> lastCell() const;  // (last used row, last used column); (0, 0) when empty
    double columnWidth(int column) const;
    double rowHeight(int row) const;
    bool hasColumnWidth(int column) const { return columnWidths_.count(column) != 0; }
    bool hasRowHeight(int row) const { return rowHeights_.count(row) != 0; }
    void setColumnWidth(int column, double characters);
    void setRowHeight(int row, double points);
    const std::map<int, double>& columnWidths() const { return columnWidths_; }
    const std::map<int, double>& rowHeights() const { return rowHeights_; }
    const std::map<int, Style>& rowStyles() const { return rowStyles_; }
    const std::map<int, Style>& columnStyles() const { return columnStyles_; }
    Style& rowStyle(int row);
    Style& columnStyle(int column);
    double columnLeft(int column) const;  // points from the sheet's left edge
    double rowTop(int row) const;

    // Frozen panes: the number of rows above and columns left of the split.
    int frozenRows() const { return frozenRows_; }
    int frozenColumns() const { return frozenColumns_; }
    void freezePanes(int rows, int columns);
    const std::optional<Area>& autoFilter() const { return autoFilter_; }
    void setAutoFilter(std::optional<Area> area) { autoFilter_ = area; }
    Range selection() const { return selection_; }
    void setSelection(const Range& range) { selection_ = range; }
    // The block of filled cells around the area, bounded by empty rows and columns.
    Area currentRegion(const Area& area) const;

    void insertRows(int at, int count);
    void deleteRows(int at, int count);
    void insertColumns(int at, int count);
    void deleteColumns(int at, int count);

    void autoFitColumn(int column);
    // The cell and offset at a point of the sheet.
    Anchor anchorAt(double left, double top) const;

private:
    friend class Range;
    // A change of one style property as Range applies it; the same change of the same table
    // entry always gives the same entry, so it is worked out once.
    struct StyleChange {
        const Style* from;
        int property;
        double value;
        std::string text;
        bool operator==(const StyleChange&) const = default;
    };
    struct StyleChangeHash {
        size_t operator()(const StyleChange& change) const;
    };
    template <typename Apply>
    void changeStyle(Cell& cell, const StyleChange& change, Apply&& apply);

    // Points the cell at an entry of the style table.
    void pointAt(Cell& cell, const Style& entry);
    void shiftRows(int at, int by);
    void shiftColumns(int at, int by);

    // The rows of their own height in order, each with the sum of (height - standard height) of
    // those above it: row tops in logarithmic time on sheets of thousands of tall rows. Built on
    // demand, cut back from a row whose height changes.
    struct RowExtent {
        int row;
        double height, extraAbove;
    };
    const std::vector<RowExtent>& rowExtents() const;
    void forgetRowExtentsFrom(int row);
    double rowTopOf(int row, const std::vector<RowExtent>& extents) const;
    std::pair<int, double> locateRow(double top) const;

    std::string name_;
    std::unordered_set<Style, StyleHash> styles_;
    std::unordered_map<StyleChange, const Style*, StyleChangeHash> changes_;
    // The cells' memory: a sheet's cells come and go together, thousands at a time.
    std::pmr::unsynchronized_pool_resource cellMemory_;
    std::map<int, CellRow> rows_;
    std::map<int, double> columnWidths_;
    std::map<int, double> rowHeights_;
    std::map<int, Style> rowStyles_;
    std::map<int, Style> columnStyles_;
    std::vector<Picture> pictures_;
    int frozenRows_ = 0, frozenColumns_ = 0;
    std::optional<Area> autoFilter_;
    Range selection_{*this, Area{}, Range::Span::Cells};
    int nextPictureId_ = 1;
    mutable std::vector<RowExtent> rowExtents_;
};

// Width in points of a text in the standard font (Calibri) at `size`, bold or not; the
// widest line counts.
double textWidth(std::string_view utf8, double size, bool bold);
// The text a cell shows: a number in the formats the callers use ("00", "000", "0.00",
// "#,##0.00"), else in general form; a text as it is.
std::string shownText(const Cell& cell);
// Column width units (characters) to points and back, as Excel rounds them to whole pixels.
double columnWidthToPoints(double characters);

class Workbook {
public:
    Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;
    Workbook(Workbook&&) = default;
    Workbook& operator=(Workbook&&) = default;

    int worksheetCount() const { return static_cast<int>(sheets_.size()); }
    Worksheet& worksheet(int index);  // from 1
    const Worksheet& worksheet(int index) const;
    Worksheet& addWorksheet(const std::string& name);
    void removeAllWorksheets() { sheets_.clear(); }
    // Takes over the sheets of `other` in place of its own.
    void adoptWorksheets(Workbook& other) { sheets_ = std::move(other.sheets_); }

    // "Book1" for a new workbook, the file name once saved or opened.
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::filesystem::path& fullName() const { return file_; }
    int fileFormat() const { return fileFormat_; }
    // Writes the workbook as .xlsx (xlOpenXMLWorkbook or xlOpenXMLWorkbookMacroEnabled),
    // replacing an existing file.
    void saveAs(const std::filesystem::path& file, int fileFormat = xlOpenXMLWorkbook);
    void setFile(const std::filesystem::path& file) { file_ = file; }

private:
    std::vector<std::unique_ptr<Worksheet>> sheets_;
    std::string name_;
    std::filesystem::path file_;
    int fileFormat_ = xlOpenXMLWorkbook;
};

// Writes the workbook as .xlsx through libxlsxwriter, all or nothing.
bool writeXlsx(const Workbook& workbook, const std::filesystem::path& file,
               std::string* error = nullptr);
// What reading a workbook may take, so that a file received from someone else (a few kilobytes
// that unpack to gigabytes, one huge text shown by thousands of cells) is refused with the reason
// instead of filling the memory. A cell showing a text of the shared strings shares it; a picture
// placed many times holds its file once.
struct ReadLimits {
    uint64_t partBytes = uint64_t(128) << 20;      // one part of the file, unpacked
    uint64_t unpackedBytes = uint64_t(512) << 20;  // all parts read, together
    int textLength = 32767;                        // characters of one text, as a cell holds
    uint64_t sharedStrings = 2'000'000;            // texts of the shared strings
    uint64_t entries = 4'000'000;  // cells, rows and columns of their own and pictures, together
};

// Reads an .xlsx (or .xlsm) file: sheet names, values, number formats, fonts, fills, borders,
// alignment, column widths, row heights, frozen panes, autofilter and anchored pictures. False
// with the file and the reason in *error when it cannot be read, is no workbook or goes beyond
// the limits; the workbook is then untouched.
bool readXlsx(const std::filesystem::path& file, Workbook& workbook, std::string* error = nullptr,
              const ReadLimits& limits = {});

class Workbooks {
public:
    explicit Workbooks(Application& application) : application_(application) {}
    Workbook& add();
    Workbook& open(const std::filesystem::path& file);
    int count() const { return static_cast<int>(books_.size()); }
    Workbook& item(int index);  // from 1

private:
    friend class Application;
    Application& application_;
    std::vector<std::unique_ptr<Workbook>> books_;
    int untitled_ = 0;
};

// Opens a file with the desktop's spreadsheet program without waiting; false with *error when it
// could not be started.
using Opener = std::function<bool(const std::filesystem::path& file, std::string* error)>;
// Replaces the opener (tests); an empty function restores the default, which runs the program in
// $TESSA_EXCEL_OPENER when that is set (set but empty: open nothing) and else opens the file
// through the shell (the .xlsx association, else xdg-open).
void setOpener(Opener opener);

// A macro that a workbook can run by name.
using Macro = std::function<void(Application& application)>;

class Application {
public:
    // A new instance ("Excel.Application").
    static std::unique_ptr<Application> create();
    // The running instance: the workbook last handed to the user. Throws AutomationError when
    // none runs (none handed over, or its file is gone).
    static std::unique_ptr<Application> attachRunning();
    // The file of the running Excel; nullopt when none runs.
    static std::optional<std::filesystem::path> runningWorkbook();
    // Deletes the workbooks handed over more than half a day before `now` that are still as they
    // were written, unless one is the running Excel's or its spreadsheet program marks it open.
    // One the user saved over is theirs: it stays and is forgotten. release() calls it before it
    // hands over. Returns how many were deleted; throws AutomationError when the registry store
    // cannot be read.
    static int clearHandedOver(std::chrono::system_clock::time_point now);

    // Hands what is visible over to the user, unless quit or attached (see release()).
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    bool visible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    bool displayAlerts() const { return displayAlerts_; }
    void setDisplayAlerts(bool on) { displayAlerts_ = on; }
    std::string version() const { return "16.0"; }

    Workbooks& workbooks() { return workbooks_; }
    Workbook& workbook(int index) { return workbooks_.item(index); }
    Workbook& activeWorkbook();
    Worksheet& activeSheet();
    Range selection() { return activeSheet().selection(); }
    // ActiveWindow.FreezePanes: true freezes the rows above and the columns left of the
    // selection's top-left cell; false unfreezes.
    void setFreezePanes(bool on);

    // Runs a macro by name; macros of this layer: "Flowchart".
    void run(const std::string& macro);
    // Closes every workbook without saving and ends the instance.
    void quit();
    // Ends the program's hold on the instance: a visible instance leaves its workbooks open for
    // the user: each is written as a new .xlsx file in the folder "excel" of the temporary
    // folder, opened with the desktop's spreadsheet program and remembered as the running Excel
    // (after clearHandedOver has cleared the earlier ones). A hidden one is discarded. Throws
    // AutomationError on failure, NotOpenedError when a workbook was written but could not be
    // opened. Returns the files handed over.
    std::vector<std::filesystem::path> release();

private:
    Application() : workbooks_(*this) {}
    friend class Workbooks;

    bool visible_ = false;
    bool displayAlerts_ = true;
    bool ended_ = false;     // quit or released
    bool attached_ = false;  // the user's own instance: nothing to hand over
    Workbooks workbooks_;
    Workbook* active_ = nullptr;
};

// The built-in "Flowchart" macro: reads "<temp folder>/tmp.xlsx" (titles in row 4, a "Level"
// column) and draws the assembly as a tree of boxes into worksheet 1 of the active workbook.
void drawAssemblyFlowchart(Application& application);

}  // namespace platform::excel
