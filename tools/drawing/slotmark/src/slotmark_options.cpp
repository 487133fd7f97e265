/*
 * Holds the dialog's fixed parameters and converts between the stored pair of flags and the single
 * choice on screen.
 */
#include "slotmark_options.h"

#include "myfunctions/settings.h"

namespace slotmark {

using namespace tooldialog;

ToolParameters parameters() {
    ToolParameters p;
    p.displayTitle = "Slotmark";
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

Choice shownChoice(const Options& stored) {
    // Tested first so that it wins when both flags are true.
    if (stored.withOutHistory) return Choice::WithOutHistory;
    if (stored.withHistory) return Choice::WithHistory;
    return Choice::None;
}

Options optionsFor(Choice choice) {
    // Filled by position, so the order must stay that of the fields in Options.
    return {choice == Choice::WithHistory, choice == Choice::WithOutHistory};
}

// Each default applies on its own: if only WithOutHistory is stored, as true, the result is
// true/true, which shownChoice turns into WithOutHistory.
Options readOptions(const std::string& toolKey) {
    return {MyFunctions::ReadRegBool(toolKey, "WithHistory", true),
            MyFunctions::ReadRegBool(toolKey, "WithOutHistory", false)};
}

void writeOptions(const std::string& toolKey, const Options& options) {
    MyFunctions::WriteRegBool(toolKey, "WithHistory", options.withHistory);
    MyFunctions::WriteRegBool(toolKey, "WithOutHistory", options.withOutHistory);
}

}  // namespace slotmark
