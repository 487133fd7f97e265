/*
 * Supplies the fixed parameters of the tool dialog, moves its settings in and out of the store
 * under a tool key, and calculates what its windows need from plain arguments. Each reader and
 * writer pair shares its value names, so a renamed value must change on both sides or the stored
 * one is no longer found. Nothing is cached here: a read goes to the store each time, and the
 * placement and scroll rules depend on their arguments alone.
 */
#include "substro_settings.h"

#include <QString>

#include "myfunctions/settings.h"
#include "myfunctions/text_lines.h"

namespace substro {

using namespace tooldialog;

ToolParameters parameters() {
    ToolParameters p;
    p.displayTitle = kTitle;
    p.abortFlag = AbortFlag::UserAbbort;
    p.abortFlagWrite = AbortFlagWrite::CancelOnly;  // true at a close without Apply, never false
    p.closer = true;
    p.launcherCheck = false;
    // "Fast Material Apply" is the tool's own box: the base's start without dialog does not apply.
    p.instantStart = false;
    p.positionKey = PositionKey::ToolKey;
    p.clamping = Clamping::PrimaryScreen;
    p.macroStart = MacroStart::None;
    p.wakeUp = WakeUp::Once;
    p.maxNewInstances = 0;
    p.storedSize = StoredSize::None;
    return p;
}

std::vector<std::string> readRegisteredLists(const std::string& toolKey) {
    std::vector<std::string> paths;
    // The count decides how many entries are read, numbered from 1; a count of zero or less gives
    // an empty list.
    const int count = MyFunctions::ReadRegInteger(toolKey, "#OfMatList", 0);
    for (int i = 1; i <= count; ++i)
        paths.push_back(MyFunctions::ReadRegString(toolKey, "MatList" + std::to_string(i), ""));
    return paths;
}

void writeRegisteredLists(const std::string& toolKey, const std::vector<std::string>& paths) {
    // Entries beyond the new count are not deleted: going from three lists to two leaves
    // "MatList3" stored, but the reader stops at the count and does not see it.
    MyFunctions::WriteRegInteger(toolKey, "#OfMatList", int(paths.size()));
    for (size_t i = 0; i < paths.size(); ++i)
        MyFunctions::WriteRegString(toolKey, "MatList" + std::to_string(i + 1), paths[i]);
}

std::array<int, kListColumns> readColumnWidths(const std::string& toolKey) {
    std::array<int, kListColumns> widths = {125, 225, 45, 2000, 0, 0, 0, 0, 0};
    // Each preset width doubles as the default for its own column, so a column without a stored
    // width keeps the preset.
    for (int c = 0; c < kListColumns; ++c)
        widths[c] = MyFunctions::ReadRegInteger(toolKey, "ColWidth" + std::to_string(c), widths[c]);
    return widths;
}

void writeColumnWidths(const std::string& toolKey, const std::array<int, kListColumns>& widths) {
    for (int c = 0; c < kListColumns; ++c)
        MyFunctions::WriteRegInteger(toolKey, "ColWidth" + std::to_string(c), widths[c]);
}

BodyDialogSettings readBodyDialogSettings(const std::string& toolKey) {
    // These defaults repeat the member initialisers of BodyDialogSettings; change both together,
    // or a first start differs from a default-constructed object.
    BodyDialogSettings s;
    s.edbParams = MyFunctions::ReadRegBool(toolKey, "EDBParams", false);
    s.superOrAdvancedUser = MyFunctions::ReadRegBool(toolKey, "SuperOrAdvancedUser", true);
    s.mode = MyFunctions::ReadRegInteger(toolKey, "Mode", 2);
    return s;
}

void writeBodyDialogSettings(const std::string& toolKey, const BodyDialogSettings& s) {
    MyFunctions::WriteRegBool(toolKey, "EDBParams", s.edbParams);
    MyFunctions::WriteRegBool(toolKey, "SuperOrAdvancedUser", s.superOrAdvancedUser);
    MyFunctions::WriteRegInteger(toolKey, "Mode", s.mode);
}

std::string listName(const std::string& path) {
    // Only the last extension goes: "lists/steel.v2.mat" gives "steel.v2".
    return std::filesystem::path(path).stem().string();
}

std::optional<std::string> modelTypeOf(const std::string& name) {
    const QString lower = QString::fromStdString(name).toLower();
    std::optional<std::string> type;
    // The tests are not exclusive, and their order here decides, not the order in the name: "Foam
    // on Metal" gives "Foam", because the foam test runs last.
    if (lower.contains("metal")) type = "Metal";
    if (lower.contains("plastic")) type = "Plastic";
    if (lower.contains("foam")) type = "Foam";
    return type;
}

FormPosition placeListWindow(const std::vector<ScreenRect>& monitors, int width, int height,
                             std::optional<int> storedTop, std::optional<int> storedLeft) {
    ScreenRect bounds;
    FormPosition position;
    // Only the first two monitors count. With two of 1920 x 1080 and a window of 800 x 600, left
    // is (3840 + 1920 - 800) / 2 = 2480, which is 560 into the second screen, and top is 240.
    if (monitors.size() >= 2) {
        const ScreenRect& first = monitors[0];
        const ScreenRect& second = monitors[1];
        position.left = roundHalfEven(2LL * first.width + second.width - width, 2);
        position.top = roundHalfEven(static_cast<long long>(second.height) - height, 2);
        bounds = {0, 0, first.width + second.width, second.height};
    } else if (!monitors.empty()) {
        bounds = {0, 0, monitors[0].width, monitors[0].height};
        position = centredOn(bounds, width, height);
    }
    // Top and left are replaced independently, so one may be stored without the other. The clamp
    // has to come last, so that a place stored on a screen that is gone is still pulled into the
    // present bounds.
    if (storedTop) position.top = *storedTop;
    if (storedLeft) position.left = *storedLeft;
    return clampInto(position, bounds, width, height);
}

int visibleRows(int windowHeight) {
    // A height of 575 leaves 420 pixels after the fixed 155, which makes 20 rows of 21.
    return roundHalfEven(windowHeight - 155LL, 21);
}

int topRowAfterMove(bool up, int row, int topRow, int visRows) {
    // The rule counts the title row as row 0.
    const int a = row + 1;
    const int t = topRow + 1;
    // Going up, row 10 with top row 9 gives a = 11 and t = 10, so top becomes 7 and the result is
    // 6: the moved line has four rows above it. Going down, row 20 with top row 5 and 15 visible
    // rows gives 21 - 15 + 5 = 11 and the result 10, which leaves four rows below the line.
    int top;
    if (up)
        top = t < a - 4 ? t : (a > 4 ? a - 4 : 1);
    else
        top = a < visRows - 4 ? t : a - visRows + 5;
    return std::max(top - 1, 0);
}

std::string searchForCaption(const std::string& cellText) {
    // A cell holding a single blank counts as empty, so the caption does not quote a blank.
    if (cellText.empty() || cellText == " ") return "Search for...";
    return "Search for \"" + cellText + "\"";
}

std::optional<std::vector<std::string>> readTreatments(const std::filesystem::path& file) {
    // The error_code overload reports a failed lookup as false instead of throwing; a missing file
    // or a folder of that name therefore ends in nullopt.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    std::vector<std::string> lines;
    if (!MyFunctions::ReadTextLines(file, lines)) return std::nullopt;
    return lines;
}

}  // namespace substro
