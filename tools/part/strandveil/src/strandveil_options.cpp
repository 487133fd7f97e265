/*
 * Maps Strandveil's options to registry values and fixes how the shared dialog base behaves for
 * this tool. Reading and writing use the same value names, the type names coming from kTypes.
 */
#include "strandveil_options.h"

#include <algorithm>

#include "myfunctions/settings.h"

namespace strandveil {

using namespace tooldialog;
using MyFunctions::ReadRegBool;
using MyFunctions::ReadRegString;
using MyFunctions::WriteRegBool;
using MyFunctions::WriteRegString;

bool Options::anyTypeTicked() const {
    return std::any_of(types.begin(), types.end(), [](bool ticked) { return ticked; });
}

ToolParameters parameters() {
    ToolParameters p;
    p.displayTitle = "Strandveil";
    p.abortFlag = AbortFlag::UserAbbort;
    p.closer = false;
    p.launcherCheck = true;
    p.instantStart = true;
    p.instantStartCaption = "Start tool always with this setting";
    p.positionKey = PositionKey::ToolKey;
    p.clamping = Clamping::PrimaryScreen;
    p.macroStart = MacroStart::Full;
    p.wakeUp = WakeUp::None;
    p.maxNewInstances = kNoSingleInstanceGuard;  // several copies may run
    p.storedSize = StoredSize::None;
    return p;
}

// A missing value takes its default, so an empty key gives the same result as a freshly
// constructed Options.
Options readOptions(const std::string& key) {
    Options o;
    for (int i = 0; i < kTypeCount; ++i)
        o.types[i] = ReadRegBool(key, kTypes[i].name, kTypes[i].byDefault);
    o.except = ReadRegBool(key, "CBExcept", false);
    o.exceptGeoSet = ReadRegString(key, "LabelExceptGeo", "");
    o.inWork = ReadRegBool(key, "CBInWork", false);
    return o;
}

void writeOptions(const std::string& key, const Options& o) {
    // The write order differs from the enum order and is therefore listed by hand. A new type must
    // be added here too: the loop in readOptions would pick it up from kTypeCount, but it would
    // not be saved.
    for (Type t :
         {Line, Point, Plane, Text, WireFeatures, Sketch, Axis, Surface, Constraint, Output2D})
        WriteRegBool(key, kTypes[t].name, o.types[t]);
    WriteRegBool(key, "CBExcept", o.except);
    WriteRegBool(key, "CBInWork", o.inWork);
    // Written even when except is false, so the name is kept for later.
    WriteRegString(key, "LabelExceptGeo", o.exceptGeoSet);
}

}  // namespace strandveil
