/*
 * Carries the dialog's choices between the registry key it is given and an Options value, one
 * named value per field. The caller reads with readOptions, shows the position through
 * shownPosition, asks missingInput whether the texts suffice, and stores the result with
 * writeOptions. No state is kept here between calls, so the registry is the sole link from one
 * start to the next.
 */
#include "monikeron_options.h"

#include <algorithm>

#include "myfunctions/settings.h"

namespace monikeron {

using namespace tooldialog;
using MyFunctions::ReadRegBool;
using MyFunctions::ReadRegInteger;
using MyFunctions::ReadRegString;
using MyFunctions::WriteRegBool;
using MyFunctions::WriteRegInteger;
using MyFunctions::WriteRegString;

ToolParameters parameters() {
    ToolParameters p;
    p.displayTitle = "Monikeron";
    p.abortFlag = AbortFlag::UserAbbort;
    p.closer = true;
    p.launcherCheck = true;
    p.instantStart = true;
    p.instantStartCaption = "Start tool instantly with this settings";
    p.positionKey = PositionKey::ToolKey;
    p.clamping = Clamping::PrimaryScreen;
    p.macroStart = MacroStart::Full;
    p.wakeUp = WakeUp::None;
    p.maxNewInstances = 1;
    p.storedSize = StoredSize::None;
    return p;
}

Options readOptions(const std::string& key, const std::string& customerId) {
    Options o;
    o.firstLevel = ReadRegBool(key, "RBFirstLevel", false);
    o.allLevels = ReadRegBool(key, "RBAllLevels", true);
    o.justAPart = ReadRegBool(key, "CBJustAPart", false);
    // The comparison is exact, so "Zephorn" with a capital does not count as the edition.
    o.ignore = ReadRegBool(key, "CBIgnore", false) || customerId == kIgnoringEdition;
    o.separator = ReadRegString(key, "EditSeparator", "");
    // Kept as stored, even outside 1 to 9; shownPosition brings it into range for display.
    o.position = ReadRegInteger(key, "EditPos", 0);
    o.recount = ReadRegBool(key, "CBRecount", false);
    return o;
}

void writeOptions(const std::string& key, const Options& o) {
    WriteRegBool(key, "RBFirstLevel", o.firstLevel);
    WriteRegBool(key, "RBAllLevels", o.allLevels);
    WriteRegBool(key, "CBJustAPart", o.justAPart);
    WriteRegBool(key, "CBIgnore", o.ignore);
    WriteRegString(key, "EditSeparator", o.separator);
    WriteRegInteger(key, "EditPos", o.position);
    WriteRegBool(key, "CBRecount", o.recount);
}

int shownPosition(int stored) {
    return std::clamp(stored, kFirstPosition, kLastPosition);
}

Missing missingInput(bool justAPart, const std::string& separatorText,
                     const std::string& positionText) {
    // Only emptiness is tested, not the content. With both texts empty the separator is reported,
    // and the position comes up on the next attempt.
    if (!justAPart) return Missing::Nothing;
    if (separatorText.empty()) return Missing::Separator;
    if (positionText.empty()) return Missing::Position;
    return Missing::Nothing;
}

}  // namespace monikeron
