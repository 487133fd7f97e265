/*
 * Turns Fetchwise's stored settings into an Options value and back, and supplies the decisions the
 * dialog needs without touching a widget: name patterns, file checks, box widths, the placement
 * under the launcher and the macro texts. Nothing is kept between calls, so the caller carries the
 * settings key and the Options along. A macro goes from a path through quoting to script text, and
 * writeMacroFile then puts that text on disk in the Windows code page.
 */
#include "fetchwise_rules.h"

#include <algorithm>
#include <cctype>

#include "myfunctions/lists.h"
#include "myfunctions/macro_text.h"
#include "myfunctions/settings.h"
#include "myfunctions/text_lines.h"
#include "platform/codepage.h"

namespace fetchwise {

using namespace tooldialog;
using namespace MyFunctions;

ToolParameters parameters() {
    ToolParameters p;
    p.displayTitle = "fetchwise";  // the application's title; the form's caption is "Fetchwise"
    p.abortFlag = AbortFlag::None;
    p.closer = false;
    p.launcherCheck = false;
    p.instantStart = false;
    p.positionKey = PositionKey::None;  // centred (Fetchwise) or under the older launcher
    p.clamping = Clamping::Own;
    // Load and Insert hand their macros over themselves; there is no Apply.
    p.macroStart = MacroStart::None;
    // Wakes a macro that waits for the dialog, whichever way it closes.
    p.wakeUp = WakeUp::Triple75;
    p.storedSize = StoredSize::None;  // Width and Height are among the tool's own settings
    p.activationSteps = ActivationSteps::FirstActivationOnly;  // placed once, at show
    return p;
}

// The same regKey gives the two builds strings that differ by one backslash, so the regKey for
// Slave has to bring any separator it needs.
std::string settingsKey(Build build, const std::string& regKey) {
    if (build == Build::Slave) return std::string(kProductRoot) + regKey;
    return std::string(kProductRoot) + "\\" + regKey;
}

namespace {

struct Choice {
    const char* name;
    bool designed;
};

// The last of the radio buttons whose value reads true; `designed` when none does.
template <typename T, size_t N>
T lastTrue(const std::string& key, const Choice (&names)[N], const T (&values)[N], T designed) {
    // Later entries override earlier ones. With Parts left at its designed true and Drawings
    // stored as true, the result is Drawings; with all four stored as false, `any` stays false and
    // `designed` is returned.
    T result = designed;
    bool any = false;
    for (size_t i = 0; i < N; ++i) {
        if (ReadRegBool(key, names[i].name, names[i].designed)) {
            result = values[i];
            any = true;
        }
    }
    return any ? result : designed;
}

// Entry i here belongs to entry i of kTypes, for reading and writing alike, so reorder both
// together. The order also sets which button wins when several read true.
constexpr Choice kTypeNames[] = {
    {"Parts", true}, {"Products", false}, {"Drawings", false}, {"All", false}};
constexpr FileType kTypes[] = {FileType::Parts, FileType::Products, FileType::Drawings,
                               FileType::All};
constexpr Choice kViewNames[] = {
    {"DetailView", true}, {"CascadeView", false}, {"ThumbnailView", false}};
constexpr ViewMode kViews[] = {ViewMode::Detail, ViewMode::Cascade, ViewMode::Thumbnail};

// Works byte by byte. The unsigned char parameter matters because std::tolower is undefined for
// negative values, which bytes above 127 would be where char is signed.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

}  // namespace

// The initial values in Options double as the fallbacks passed for numbers, so a default is
// changed there and not here.
Options readOptions(const std::string& key) {
    Options o;
    o.width = ReadRegInteger(key, "Width", o.width);
    o.height = ReadRegInteger(key, "Height", o.height);
    o.searchString = ReadRegString(key, "SearchString", "");
    o.fileType = lastTrue(key, kTypeNames, kTypes, FileType::Parts);
    o.columnWidth0 = ReadRegInteger(key, "ColumnWidth0", o.columnWidth0);
    o.view = lastTrue(key, kViewNames, kViews, ViewMode::Detail);
    o.lastPathWidth = ReadRegInteger(key, "LastPathWidth", o.lastPathWidth);
    o.path = ReadRegString(key, "Path", "");
    // A damaged count cannot run the loop away: -3 becomes 0, and anything above
    // kRecentFolderCount is cut to it. Empty entries are skipped, so the list may come out shorter
    // than the count.
    const int count =
        std::clamp(ReadRegInteger(key, "LastPathItemsCount", 0), 0, int(kRecentFolderCount));
    for (int i = 0; i < count; ++i) {
        std::string folder = ReadRegString(key, "LastPathItems" + std::to_string(i), "");
        if (!folder.empty()) o.recentFolders.push_back(std::move(folder));
    }
    return o;
}

void writeOptions(const std::string& key, const Options& o, bool withPath) {
    WriteRegInteger(key, "Width", o.width);
    WriteRegInteger(key, "Height", o.height);
    WriteRegString(key, "SearchString", o.searchString);
    // Writes every button, not just the chosen one; a stale true from an earlier choice would
    // otherwise compete in lastTrue.
    for (size_t i = 0; i < std::size(kTypes); ++i)
        WriteRegBool(key, kTypeNames[i].name, o.fileType == kTypes[i]);
    WriteRegInteger(key, "ColumnWidth0", o.columnWidth0);
    for (size_t i = 0; i < std::size(kViews); ++i)
        WriteRegBool(key, kViewNames[i].name, o.view == kViews[i]);
    WriteRegInteger(key, "LastPathWidth", o.lastPathWidth);
    // Without withPath the Path value already stored stays as it was; it is not cleared.
    if (withPath) WriteRegString(key, "Path", o.path);
    // The count is what ends the list. After shrinking from five folders to three, entries 3 and 4
    // are not deleted here, but readOptions no longer reaches them.
    WriteRegInteger(key, "LastPathItemsCount", int(o.recentFolders.size()));
    for (size_t i = 0; i < o.recentFolders.size(); ++i)
        WriteRegString(key, "LastPathItems" + std::to_string(i), o.recentFolders[i]);
}

// The name matches anywhere before the extension: "bolt" with Parts gives "*bolt*.CATPart". An
// empty name gives "**.CATPart", which matches like a single star.
std::string filterPattern(std::string_view nameFilter, FileType type) {
    std::string pattern = "*" + std::string(nameFilter);
    switch (type) {
        case FileType::All:
            return pattern + "*";
        case FileType::Parts:
            return pattern + "*.CATPart";
        case FileType::Products:
            return pattern + "*.CATProduct";
        case FileType::Drawings:
            return pattern + "*.CATDrawing";
    }
    // Reached only by a value outside the enumerators, which is then treated like All.
    return pattern + "*";
}

// Judges by the extension alone and ignores case, without looking at the disk. The search starts
// at 1 to pass the dot and accepts the kind anywhere after it, so ".CATPart_old" counts as well.
// Drawings are refused.
bool insertable(const std::filesystem::path& path) {
    const std::string extension = lower(path.extension().string());
    for (const char* kind : {"catpart", "catproduct", "model"})
        if (extension.find(kind, 1) != std::string::npos) return true;
    return false;
}

// The error_code overload reports failure instead of throwing, so an unreachable path simply gives
// false, as does a folder.
bool loadable(const std::filesystem::path& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// The upper limit is applied last and beats the minimum of 250. In a form 600 wide, 100 becomes
// 250 and 900 becomes 478; in a form 300 wide the result is 178.
int dragBoxWidth(int width, int formWidth) {
    return std::min(std::max(width, 250), formWidth - 122);
}

// Same upper limit as dragBoxWidth but no minimum: 100 stays 100 here.
int paintBoxWidth(int width, int formWidth) {
    return std::min(width, formWidth - 122);
}

FormPosition slavePlacement(const std::optional<ScreenRect>& launcher, int w, int h,
                            const ScreenRect& screen) {
    if (!launcher) return centredOn(screen, w, h);
    FormPosition p;
    p.top = launcher->top + launcher->height + 10;
    p.left = launcher->left + (launcher->width - w) / 2;
    // The right edge is corrected before the left, so a dialog wider than the screen ends up 25
    // inside the left edge. For example, a left of 1500 with w 600 on a screen from 0 to 1920
    // becomes 1295.
    if (p.left + w > screen.left + screen.width) p.left = screen.left + screen.width - w - 25;
    if (p.left < screen.left) p.left = screen.left + 25;
    if (p.top + h > screen.top + screen.height) p.top = screen.top + screen.height - h - 30;
    return p;
}

namespace {

std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// The inner quotes belong to the text, since it is pasted into the macro as a finished string
// literal.
const char* const kTitle = "\"Quillmast - Fetchwise\"";

}  // namespace

// Gives no macro when the path cannot be written as a macro string, so callers must check before
// handing anything over.
std::optional<std::string> loadMacro(const std::string& path) {
    const std::optional<std::string> quoted = MacroStringLiteral(path);
    if (!quoted) return std::nullopt;
    return joinLines({"Sub CATMain()", "CATIA.Documents.Open (" + *quoted + ")", "End Sub"});
}

std::optional<std::string> insertMacro(const std::string& path) {
    const std::optional<std::string> quoted = MacroStringLiteral(path);
    if (!quoted) return std::nullopt;
    // "on error resume next" keeps the macro running past a failed step, such as having no active
    // document, so the checks below still get their turn. They must stay ahead of
    // AddComponentsFromFiles: the first turns away targets that are not products, the second stops
    // a product from being inserted into itself. The array has one element because its bound 0 is
    // the highest index.
    return joinLines({
        "Sub CATMain()",
        "on error resume next",
        "set selection1 = CATIA.ActiveDocument.Selection",
        "selection1.Clear",
        "selection1.Search \"CATProductSearch.Product,in\"",
        "set ZielProduct = selection1.Item(1).Value",
        "selection1.Clear",
        "if TypeName(ZielProduct.ReferenceProduct.Parent) <> \"ProductDocument\" then",
        std::string("MsgBox \"Insert not possible for activated document type. Please activate a "
                    "product in order to insert documents. Or use button [Load] to open document "
                    "in a seperate windows.\",48,") +
            kTitle,
        "exit Sub",
        "end if",
        "if ZielProduct.ReferenceProduct.Parent.FullName = " + *quoted + " then",
        std::string("MsgBox \"Product to be importet is the same as target product!\",48,") +
            kTitle,
        "exit Sub",
        "end if",
        "dim arrayOfVariantOfBSTR1(0)",
        "arrayOfVariantOfBSTR1(0) =  (" + *quoted + ")",
        "ZielProduct.Products.AddComponentsFromFiles arrayOfVariantOfBSTR1, \"All\"",
        "End Sub",
    });
}

bool writeMacroFile(const std::filesystem::path& file, const std::string& text,
                    std::string* error) {
    // The text is UTF-8 up to this point; converting it any earlier would hand the other functions
    // bytes in the wrong encoding.
    return WriteWholeFile(file, platform::utf8ToCp1252(text), error);
}

}  // namespace fetchwise
