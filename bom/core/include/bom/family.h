#pragma once
// The family BOM (matrix BOM): saved BOMs, its members, side by side. One matrix row per part of
// any member, one quantity column per member and, from the second member on, a total column;
// above the matrix the members' top products. The state is plain data that the matrix window
// shows; the operations here build it, search it and keep it in family containers (".fom").
// No window: messages come back as values the window shows.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "bom/container.h"
#include "bom/part_number.h"
#include "platform/image.h"

namespace bom {

// ---- sizes of the matrix window ----

inline constexpr int kFamilyTableWidth = 607;   // the five tables with one member
inline constexpr int kFamilyWindowWidth = 641;  // the window with one member
inline constexpr int kFamilyWindowMargin = 35;  // window width = matrix width + this
inline constexpr int kMatrixColumnWidth = 132;  // every column but the name
inline constexpr int kMatrixNameColumnWidth = 338;
inline constexpr int kSecondMemberWidth = 266;   // the second member: its column and the total
inline constexpr int kFurtherMemberWidth = 133;  // every further member

// ---- texts ----

inline constexpr const char* kPartImageTitle = " Part Image";
inline constexpr const char* kPartNumberTitle = " Part Number";
inline constexpr const char* kMemberTitle = " Family Member ";  // followed by the number
inline constexpr const char* kTotalTitle = " Total Amount";
inline constexpr const char* kAmountTitle = " Amount:";
inline constexpr const char* kProductMarker = " (AY)+";  // in a product row's name
inline constexpr const char* kMirroredKeySuffix = "_M";

inline constexpr const char* kFamilyFilter = "Family BOM Container|*.fom";
inline constexpr const char* kFamilyExtension = "fom";
inline constexpr const char* kCompressingText = " Compressing Family BOM container...";
inline constexpr const char* kDecompressingText = " Decompressing Family BOM container...";

// Files of a family container.
namespace family_files {
inline constexpr const char* kCustomerId = "customerid.vzk";
inline constexpr const char* kCompareLines = "ListBoxAktuell.txt";
inline constexpr const char* kPictureNames = "ListBoxImagePosAktuell.txt";
inline constexpr const char* kMembers = "ListBoxFamilyMember.txt";
inline constexpr const char* kThumbnails = "ImageListAktuell.dat";
inline constexpr const char* kTopProducts = "TopProductList.txt";
// "StringGrid1.txt" .. "StringGrid5.txt"
std::string gridFile(int table);
}  // namespace family_files

// ---- plain data ----

// A string table as the window shows it (no title row): `columnCount` cells in every row.
// Cells are addressed (column, row) as the window's grids address them.
struct GridTable {
    int columnCount = 3;
    int width = kFamilyTableWidth;  // pixels
    std::vector<std::vector<std::string>> rows;

    size_t rowCount() const { return rows.size(); }
    const std::string& cell(int column, size_t row) const { return rows[row][column]; }
    std::string& cell(int column, size_t row) { return rows[row][column]; }
    // Every row gets `count` cells (new ones empty, cut ones dropped).
    void setColumnCount(int count);
    // New rows are empty; cut rows are dropped.
    void setRowCount(size_t count);
    // Every cell emptied, the size kept (`ClearStringGrid`).
    void clearCells();
    bool operator==(const GridTable&) const = default;
};

// Grid file: line 0 "<column count>;<row count>;<width>", then one line per row with its cells
// joined by ";". False with the reason in *error. A load is checked against the content first:
// counts that are not non-negative integers, more rows than lines, or more columns than the
// widest line has cells fail it, and the table is left as it was.
bool SaveGridToFile(const GridTable& table, const std::filesystem::path& file, std::string* error);
bool LoadGridFromFile(GridTable& table, const std::filesystem::path& file, std::string* error);
// The same on the file's text (for the fuzzer and the load).
bool loadGridFromText(GridTable& table, std::string_view text, std::string* error);

using platform::image::Image;

// A member as read from its unpacked BOM folder, before it joins the family.
struct FamilyMember {
    std::string memberLine;                 // "<container file name> - <date.vzk line 0>"
    std::vector<std::string> compareLines;  // forcompare.dat as read
    std::vector<std::string> pictureNames;  // ImageListe.txt
    std::vector<Image> thumbnails;          // ImageListe.img (or made from the pictures)
};

// A message for the user (Strukton shows every message at the cursor). An empty title is a plain
// error message of the platform (a file that cannot be read, a folder that cannot be made).
enum class MessageIcon { Information, Warning, Error };
struct FamilyMessage {
    std::string text;
    std::string title;
    MessageIcon icon = MessageIcon::Error;
    bool operator==(const FamilyMessage&) const = default;
};

// What an operation did: `ok` false means the state is as it was before (a load leaves it
// empty). The messages are shown in order, also after success (a load's warnings).
struct FamilyOutcome {
    bool ok = false;
    std::vector<FamilyMessage> messages;
    // Start only: the loaded BOM has version conflicts; the window runs the version check.
    bool runVersionCheck = false;
    // Load only: the customer identifier the container carried (the main window takes it).
    std::optional<std::string> customerId;
};

// The messages of the family BOM.
FamilyMessage versionMismatchOfLoadedBom();  // "This BOM contains version mismatch issues..."
FamilyMessage versionMismatchOfMember();     // "Selected BOM contains version mismatch ..."
FamilyMessage memberImportError();           // kOpenFailedMessage, "Strukton - Import Error!"
FamilyMessage familyOpenError();             // kOpenFailedMessage, "Strukton - Open Error!"
FamilyMessage missingCustomerId();           // "FOM container does not contain customer ID ..."
FamilyMessage topWeightsNotAvailable();      // "Top product weights are not available ..."
FamilyMessage platformError(std::string text);

// Where the temporary folders go, the container password and the progress of the zip work
// (percent, after every entry).
struct FamilyIo {
    std::filesystem::path userFolder;
    std::string password;
    ContainerProgress progress;
    // The user folder and the password setting.
    static FamilyIo standard();
};

// What the start reads of the main window.
struct LoadedBom {
    std::filesystem::path folder;  // versionmissmatch.vzk and forcompare.dat are read here
    std::string title;             // the BOM title, with its leading blank
    std::string creationDate;      // the creation date text
    std::string customerId;        // the part-number rules of the matrix
    // The main window's thumbnail list (names in thumbnail order).
    const std::vector<std::string>* pictureNames = nullptr;
    const std::vector<Image>* thumbnails = nullptr;
};

enum class SearchResult { EmptyText, NotFound, Found };
struct FamilySearch {
    SearchResult result = SearchResult::NotFound;
    size_t row = 0;  // the row found
};

// The family BOM as the matrix window holds it. Read the state freely; change it only through
// the operations, which keep the indexes over it current.
class FamilyBom {
public:
    // The empty state (as after reset).
    FamilyBom();

    // The matrix: column 0 the image key (mirrored parts of the first member with "_M"),
    // column 1 the name, columns 2 .. 1 + m the members' quantities, then the total (m >= 2).
    GridTable StringGrid1;
    GridTable StringGrid2;  // one row: the column titles
    GridTable StringGrid3;  // one row: per member column the top product's image key
    GridTable StringGrid4;  // one row: per member column the top product's part number
    GridTable StringGrid5;  // one row: " Amount:" and "1" per member column
    // Compare lines: line 0 the first member's top product, line k + 1 for matrix row k;
    // product names in matrix form.
    std::vector<std::string> ListBoxAktuell;
    std::vector<std::string> ListBoxImagePosAktuell;  // picture names, in thumbnail order
    std::vector<Image> ImageListAktuell;              // the thumbnails, each picture name once
    std::vector<std::string> ListBoxFamilyMember;     // "<container file> - <date>"
    std::vector<std::string> TopProdList;             // each member's top-product line
    bool TopProdWeights = true;                       // the top product weights can be exported
    std::string SuchWort;                             // the word found last
    int windowWidth = kFamilyWindowWidth;             // the window's width and maximum width
    std::string customerId;                           // whose part-number rules match members

    size_t memberCount() const { return ListBoxFamilyMember.size(); }
    bool empty() const { return ListBoxAktuell.empty(); }

    // Empties the state (`ResetListsClick`): lists, thumbnails, the top-product list and the five
    // tables (one row of 3 empty cells each, the width of one member).
    void reset();

    // The loaded BOM's versionmissmatch.vzk: ok when it is not "true". A missing or empty file
    // is a platform error; "true" asks for the version check.
    static FamilyOutcome checkLoadedBom(const std::filesystem::path& folder);
    // Starts the family from the loaded BOM (after the check, the save question and the switch
    // to the Single Level view): member 1, titles and widths of one member.
    FamilyOutcome start(const LoadedBom& bom);

    // Reads an unpacked member folder: refused when its versionmissmatch.vzk says "true";
    // compare file and date.vzk must be readable. The thumbnails are read separately.
    static FamilyOutcome readMember(const std::filesystem::path& folder,
                                    const std::string& containerName, FamilyMember& member);
    // The member's thumbnail cache, made again from its pictures when missing or unreadable.
    static FamilyOutcome readMemberThumbnails(const std::filesystem::path& folder,
                                              FamilyMember& member);
    // Adds a read member (`CompareBtnClick` steps 4 to 10): a new column, its quantities, new
    // rows, the top product, the totals. A member line fills at most one row. All or nothing:
    // false (with the reason) leaves the state unchanged; refused when the family is empty or a
    // quantity is not a whole number.
    bool addMember(FamilyMember&& member, std::string* error);
    // "Insert BOM" for a container: unpacked into a fresh "-BOMTemp_" folder, read, added; the
    // folder is deleted afterwards.
    FamilyOutcome addMemberContainer(const std::filesystem::path& container, const FamilyIo& io);

    // One more member column (`StringGridAnpassenClick`): titles, widths, window width.
    void addColumn();

    // The search in the names (`SearchBtnClick`): rows after the start row; the start row is
    // the current row when `text` was found last, else row 0. Sets SuchWort when found.
    FamilySearch search(std::string_view text, size_t currentRow);

    // The proposed name of a saved family container: member line 0 up to " -  ", without its
    // extension; empty when it has no " -  ".
    std::string proposedFileName() const;
    // Saves the state as a family container (replaced only when complete).
    FamilyOutcome save(const std::filesystem::path& file, const std::string& customerIdNow,
                       const FamilyIo& io) const;
    // Empties the state and loads a family container. `customerIdNow` stays in force when the
    // container has none. A container whose files do not fit together (grid counts, the matrix
    // and the compare lines row for row, a name per thumbnail, whole-number quantities) is
    // refused as corrupted; a failed load leaves the state empty and no temporary folder.
    FamilyOutcome load(const std::filesystem::path& file, const std::string& customerIdNow,
                       const FamilyIo& io);

private:
    struct KeyRows {
        std::vector<size_t> rows;  // matrix rows with this member key, top to bottom
        size_t member = 0;         // the member whose lines `used` counts
        size_t used = 0;           // rows filled by that member so far
    };
    // Brings the indexes up to date with rows and picture names added since.
    void updateIndexes();
    // Appends the pictures whose names are new, each with its thumbnail (moved from the list).
    void mergePictures(const std::vector<std::string>& names, std::vector<Image>& thumbnails);
    std::unordered_map<std::string, KeyRows> rowsByKey_;
    size_t indexedRows_ = 0;
    std::unordered_set<std::string> pictureNameSet_;
    size_t indexedPictures_ = 0;
};

// ---- rules ----

// The member key of a compare line: its mirror flag and part number (the whole name when it has
// no part number; for a product, its name as it was before its matrix form).
std::string memberKey(const PartNumberRules& rules, std::string_view compareLine);
// The product name in matrix form: "<part number>+<version>+<name> (AY)+<variant>"; a name
// without a part number stays whole: "<name> (AY)+".
std::string matrixProductName(const PartNumberRules& rules, std::string_view name);
// A matrix name without the product marker at its end (the name as it is when it has none).
std::string_view withoutProductMarker(std::string_view name);
// Every product line but line 0 with its name in matrix form.
void toMatrixForm(std::vector<std::string>& compareLines, const PartNumberRules& rules);

}  // namespace bom
