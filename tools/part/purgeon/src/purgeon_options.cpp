/*
 * Supplies the dialog's settings and moves the eight element choices between an Options value and
 * the registry. Reading and writing must use the same value names, because a name changed on one
 * side alone would make that choice fall back to its default at the next start.
 */
#include "purgeon_options.h"

#include "myfunctions/settings.h"

namespace purgeon {

using namespace tooldialog;
using MyFunctions::ReadRegBool;
using MyFunctions::WriteRegBool;

ToolParameters parameters() {
    ToolParameters p;
    p.displayTitle = "Purgeon";
    p.abortFlag = AbortFlag::UserAbort;
    p.closer = true;
    p.launcherCheck = true;
    p.instantStart = true;
    p.instantStartCaption = "Start tool instantly with this settings";
    p.positionKey = PositionKey::ToolKey;
    p.clamping = Clamping::Desktop;
    p.macroStart = MacroStart::FullWithoutFront;
    p.wakeUp = WakeUp::None;
    p.maxNewInstances = 0;
    p.storedSize = StoredSize::None;
    return p;
}

Options readOptions(const std::string& key) {
    Options o;
    o.line = ReadRegBool(key, "CBLine", true);
    o.point = ReadRegBool(key, "CBPoint", true);
    o.plane = ReadRegBool(key, "CBPlane", true);
    o.sketch = ReadRegBool(key, "CBSketch", true);
    o.axis = ReadRegBool(key, "CBAxis", true);
    o.emptyBody = ReadRegBool(key, "CBEmptyBody", true);
    o.emptyGeoSet = ReadRegBool(key, "CBEmptyGeoSet", true);
    // The one kind that is off until the user ticks it; the other seven default to true.
    o.surface = ReadRegBool(key, "CBSurface", false);
    return o;
}

void writeOptions(const std::string& key, const Options& o) {
    WriteRegBool(key, "CBLine", o.line);
    WriteRegBool(key, "CBPoint", o.point);
    WriteRegBool(key, "CBPlane", o.plane);
    WriteRegBool(key, "CBSketch", o.sketch);
    WriteRegBool(key, "CBAxis", o.axis);
    // Surface is written before the two empty kinds but read after them. This does not affect
    // reading, as values are found by name.
    WriteRegBool(key, "CBSurface", o.surface);
    WriteRegBool(key, "CBEmptyBody", o.emptyBody);
    WriteRegBool(key, "CBEmptyGeoSet", o.emptyGeoSet);
}

}  // namespace purgeon
