#include "tintora_settings.h"

#include "myfunctions/scramble.h"
#include "myfunctions/settings.h"
#include "platform/catia.h"
#include "platform/temp_folder.h"

namespace tintora {

using MyFunctions::ReadRegBool;
using MyFunctions::ReadRegInteger;
using MyFunctions::ReadRegString;
using MyFunctions::WriteRegBool;
using MyFunctions::WriteRegInteger;
using MyFunctions::WriteRegString;

tooldialog::ToolParameters parameters() {
    tooldialog::ToolParameters p;
    p.displayTitle = "Tintora";
    // The abort flag is the picker's own: false at every activation, true at close, polled.
    p.abortFlag = tooldialog::AbortFlag::None;
    p.closer = false;
    p.launcherCheck = false;
    p.instantStart = false;
    p.positionKey = tooldialog::PositionKey::ToolKey;
    p.clamping = tooldialog::Clamping::PrimaryScreen;
    // The macro goes to CATIA at every activation, never from an Apply.
    p.macroStart = tooldialog::MacroStart::Own;
    p.wakeUp = tooldialog::WakeUp::Triple50;
    p.maxNewInstances = 0;
    p.storedSize = tooldialog::StoredSize::None;
    // The base places the picker at its first activation only: the picker runs its own steps
    // (place, abort flag, palette, macro) at every activation, coming back from CATIA included,
    // which the base does not.
    p.activationSteps = tooldialog::ActivationSteps::FirstActivationOnly;
    return p;
}

SelectedColour readSelectedColour(const std::string& toolKey) {
    SelectedColour selected;
    selected.rgbText = ReadRegString(toolKey, "RGBColor", "0,0,0");
    selected.colour = colourOrWhite(ReadRegString(toolKey, "PanelColor", "clWhite"));
    selected.caption = ReadRegString(toolKey, "RGBColorName", "");
    selected.colour = colourOrWhite(ReadRegString(toolKey, "RGBColorNameFontColor", "clBlack"));
    return selected;
}

void writePick(const std::string& toolKey, const std::string& rgbText, Colour colour) {
    WriteRegString(toolKey, "RGBColor", rgbText);
    WriteRegString(toolKey, "PanelColor", ColorToString(colour));
}

void writeAtClose(const std::string& toolKey, int paletteIndex, const SelectedColour& selected) {
    WriteRegInteger(toolKey, "ColorPalettIndex", paletteIndex);
    WriteRegString(toolKey, "RGBColor", selected.rgbText);
    WriteRegString(toolKey, "RGBColorName", selected.caption);
    WriteRegString(toolKey, "RGBColorNameFontColor", ColorToString(selected.colour));
}

int readPaletteIndex(const std::string& toolKey) {
    return ReadRegInteger(toolKey, "ColorPalettIndex", 0);
}

Options readOptions(const std::string& toolKey) {
    Options o;
    o.bodyOnly = ReadRegBool(toolKey, "BodyOnly", true);
    o.brepOnly = ReadRegBool(toolKey, "BrepOnly", false);
    o.product = ReadRegBool(toolKey, "Product", false);
    o.instOnly = o.product && ReadRegBool(toolKey, "InstOnly", false);
    return o;
}

void writeBodyOptions(const std::string& toolKey, bool brepOnly, bool bodyOnly) {
    WriteRegBool(toolKey, "BrepOnly", brepOnly);
    WriteRegBool(toolKey, "BodyOnly", bodyOnly);
}

void writeInstOnly(const std::string& toolKey, bool instOnly) {
    WriteRegBool(toolKey, "InstOnly", instOnly);
}

bool handMacroToCatia(const std::filesystem::path& toolsFolder, const std::string& programName,
                      const std::string& regKey) {
    if (toolsFolder.empty()) return false;
    std::filesystem::path macro = toolsFolder / (programName + ".CATScript");
    // Failures stay unreported on purpose: this runs at every activation, and a message would
    // come back with each one.
    try {
        // The plain copy is made for every settings key, "xxx" included; only opening it waits
        // for a named tool.
        if (MyFunctions::IsScrambledFile(macro)) {
            const std::filesystem::path folder = platform::tempFolder();
            if (folder.empty()) return false;
            const std::filesystem::path copy = folder / "tmp.catscript";
            MyFunctions::UnscrambleFile(macro, copy);
            macro = copy;
        }
    } catch (const MyFunctions::FileError&) {
        return false;
    }
    if (regKey == tooldialog::kNoRegKey) return false;
    return platform::catia::runMacro(macro);
}

}  // namespace tintora
