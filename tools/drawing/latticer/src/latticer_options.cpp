/*
 * Moves the dialog's values between the tool key and an Options struct, and holds the fixed
 * parameters the tool starts with. Reading mends a bad pitch or orientation, so what readOptions
 * returns can go straight back into writeOptions. An orientation can also be stored alone through
 * writeOrientation, which writeOptions uses too. The layer is mended on the way out instead, where
 * an empty text becomes "0".
 */
#include "latticer_options.h"

#include <algorithm>

#include "myfunctions/settings.h"

namespace latticer {

using namespace tooldialog;

ToolParameters parameters() {
    ToolParameters p;
    p.displayTitle = "Latticer";
    p.abortFlag = AbortFlag::UserAbbort;
    p.closer = true;
    p.launcherCheck = true;
    p.instantStart = true;
    p.instantStartCaption = "Start tool always with this setting";
    p.positionKey = PositionKey::ToolKey;
    p.clamping = Clamping::PrimaryScreen;
    p.macroStart = MacroStart::Full;
    p.wakeUp = WakeUp::None;
    p.maxNewInstances = 1;
    p.storedSize = StoredSize::None;
    return p;
}

int orientationIndex(const std::string& orientation) {
    for (size_t i = 0; i < kOrientations.size(); ++i)
        if (orientation == kOrientations[i]) return int(i);
    return -1;
}

Options readOptions(const std::string& toolKey) {
    Options o;
    const int offset = MyFunctions::ReadRegInteger(toolKey, "GridOffset", kDefaultGridOffset);
    // The index is later used on kPitches, so a stored 7 stays 7, while 9 or -1 becomes 2, the
    // "75" entry.
    o.gridOffset = offset >= 0 && offset < int(kPitches.size()) ? offset : kDefaultGridOffset;
    o.layer = MyFunctions::ReadRegString(toolKey, "Layer", "0");
    const std::string orientation =
        MyFunctions::ReadRegString(toolKey, "Orientation", kDefaultOrientation);
    // The comparison is exact, so a stored "ZY" falls back to "xy".
    o.orientation = orientationIndex(orientation) >= 0 ? orientation : kDefaultOrientation;
    return o;
}

std::string layerToStore(const std::string& layer) {
    return layer.empty() ? "0" : layer;
}

void writeOptions(const std::string& toolKey, const Options& o) {
    MyFunctions::WriteRegInteger(toolKey, "GridOffset", o.gridOffset);
    // The text is taken from the same index as the line above, which keeps the pair in step. at()
    // throws for an index outside 0 to 7, so the caller must pass a valid one.
    MyFunctions::WriteRegString(toolKey, "sGridOffset", kPitches.at(size_t(o.gridOffset)));
    MyFunctions::WriteRegString(toolKey, "Layer", layerToStore(o.layer));
    writeOrientation(toolKey, o.orientation);
}

void writeOrientation(const std::string& toolKey, const std::string& orientation) {
    MyFunctions::WriteRegString(toolKey, "Orientation", orientation);
}

std::string layerKey(char32_t typed) {
    // An empty result drops the character. The range takes ASCII digits only, so the Arabic-Indic
    // digit U+0661 is dropped as well.
    return typed >= '0' && typed <= '9' ? std::string(1, char(typed)) : std::string();
}

}  // namespace latticer
