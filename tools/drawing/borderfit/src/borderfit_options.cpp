/*
 * Matches the active sheet's paper size to entries of the dialog's two lists and turns the chosen
 * entries into the values stored for the macro. A raw size goes through wholeMillimetres() first,
 * because the lookups compare whole numbers exactly.
 */
#include "borderfit_options.h"

#include <cmath>
#include <limits>

#include "myfunctions/settings.h"

namespace borderfit {

using namespace tooldialog;

ToolParameters parameters() {
    ToolParameters p;
    p.displayTitle = "Borderfit";
    p.abortFlag = AbortFlag::UserAbort;
    p.closer = true;
    p.launcherCheck = true;
    p.instantStart = false;
    p.positionKey = PositionKey::ToolKey;
    p.clamping = Clamping::PrimaryScreen;
    p.macroStart = MacroStart::Full;
    p.wakeUp = WakeUp::None;
    p.maxNewInstances = 1;
    p.storedSize = StoredSize::RestoreOnly;
    return p;
}

int wholeMillimetres(double size) {
    // NaN, infinity and sizes beyond int become 0, which is in neither table, so nothing gets
    // preset; converting them to int would be undefined.
    if (!std::isfinite(size) || std::fabs(size) > std::numeric_limits<int>::max()) return 0;
    return int(std::nearbyint(size));  // the default rounding: a half to the even neighbour
}

std::optional<int> sheetSizeEntry(int paperHeight) {
    switch (paperHeight) {
        case 297:
            return 0;
        case 420:
            return 1;
        case 594:
            return 2;
        case 841:
            return kA0;
        default:
            return std::nullopt;
    }
}

// The widths stand in the order of kOversizes, since the index returned selects the entry there:
// 2972 gives 3, "150%". Change both lists together.
std::optional<int> oversizeEntry(int paperWidth) {
    // 400 % is the sheet 5910 mm wide (not 5945).
    static constexpr std::array<int, 9> widths = {1189, 1784, 2378, 2972, 3567,
                                                  4162, 4756, 5350, 5910};
    for (size_t i = 0; i < widths.size(); ++i)
        if (widths[i] == paperWidth) return int(i);
    return std::nullopt;
}

std::string sheetSizeValue(const std::string& entry) {
    std::string value = entry;
    if (const size_t at = value.find("DIN "); at != std::string::npos) value.erase(at, 4);
    return value;
}

std::string overSizeValue(const std::string& entry) {
    return entry.empty() ? entry : " " + entry;
}

void writeValues(const std::string& toolKey, const std::string& sheetSizeEntryText,
                 const std::string& oversizeEntryText) {
    // Both values are written each time, so an empty choice replaces what an earlier run stored.
    MyFunctions::WriteRegString(toolKey, "SheetSize", sheetSizeValue(sheetSizeEntryText));
    MyFunctions::WriteRegString(toolKey, "OverSize", overSizeValue(oversizeEntryText));
}

}  // namespace borderfit
