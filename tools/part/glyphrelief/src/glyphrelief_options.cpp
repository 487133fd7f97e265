/*
 * Moves the options to and from the tool key and holds the font and thickness rules, which need no
 * window. The dialog calls readOptions to fill its controls and writeOptions with what they show.
 * The font list is made in a fixed order of steps: foundries off, repeats out, "@" names out, then
 * sorted.
 */
#include "glyphrelief_options.h"

#include "myfunctions/lists.h"

#include <algorithm>
#include <cctype>

#include "myfunctions/settings.h"

namespace glyphrelief {

using namespace tooldialog;
using MyFunctions::ReadRegBool;
using MyFunctions::ReadRegInteger;
using MyFunctions::ReadRegString;
using MyFunctions::WriteRegBool;
using MyFunctions::WriteRegInteger;
using MyFunctions::WriteRegString;

ToolParameters parameters() {
    ToolParameters p;
    p.displayTitle = "Glyphrelief";
    p.abortFlag = AbortFlag::UserAbbort;
    p.closer = true;
    p.launcherCheck = true;
    p.instantStart = false;
    p.positionKey = PositionKey::ToolKey;
    p.clamping = Clamping::PrimaryScreen;
    p.macroStart = MacroStart::Full;
    p.wakeUp = WakeUp::None;
    p.maxNewInstances = 1;
    // Width and Height are read at activation and never written by this tool.
    p.storedSize = StoredSize::RestoreOnly;
    return p;
}

Options readOptions(const std::string& key) {
    Options o;
    // The defaults here repeat the member initialisers of Options; a change to one needs the same
    // change to the other.
    o.add = ReadRegBool(key, "RB1", true);
    o.remove = ReadRegBool(key, "RB2", false);
    o.single = ReadRegBool(key, "RB3", false);
    o.font = ReadRegInteger(key, "Font", 0);
    o.size = ReadRegInteger(key, "Size", 6);
    o.thickness = ReadRegInteger(key, "Thickness", 4);
    o.bold = ReadRegBool(key, "Bold", false);
    o.italic = ReadRegBool(key, "Italic", false);
    // A stored empty text also reads as "MyText", not only a missing one.
    o.text = ReadRegString(key, "Text", "MyText");
    o.matchFontSize = ReadRegBool(key, "MatchFontSize", false);
    return o;
}

void writeOptions(const std::string& key, const Options& o) {
    WriteRegBool(key, "RB1", o.add);
    WriteRegBool(key, "RB2", o.remove);
    WriteRegBool(key, "RB3", o.single);
    WriteRegInteger(key, "Font", o.font);
    WriteRegString(key, "sFont", o.fontName);
    WriteRegInteger(key, "Size", o.size);
    WriteRegString(key, "sSize", o.sizeText);
    WriteRegInteger(key, "Thickness", o.thickness);
    WriteRegString(key, "sThickness", o.thicknessText);
    WriteRegBool(key, "Bold", o.bold);
    WriteRegBool(key, "Italic", o.italic);
    WriteRegString(key, "Text", o.text);
    WriteRegBool(key, "MatchFontSize", o.matchFontSize);
}

std::string fontFamily(const std::string& listed) {
    const size_t open = listed.rfind(" [");
    // "DejaVu Sans [ParaType]" is cut at index 11. "Noto [x] Sans" does not end in a bracket and
    // stays whole, as does a name that would be cut down to nothing.
    if (open == std::string::npos || open == 0 || !listed.ends_with(']')) return listed;
    return listed.substr(0, open);
}

std::vector<std::string> fontChoices(std::vector<std::string> installed) {
    // Must come before the removal of repeats: the same family from two foundries is equal only
    // once the foundry is gone.
    for (std::string& name : installed)
        name = fontFamily(name);
    MyFunctions::RemoveDuplicates(installed);
    std::erase_if(installed,
                  [](const std::string& name) { return name.find('@') != std::string::npos; });
    auto lower = [](std::string s) {
        for (char& c : s)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    // Compared in lower case, so "arial" comes before "Courier New", where plain byte order would
    // put capitals first. Names that differ only in case keep their relative order.
    std::stable_sort(
        installed.begin(), installed.end(),
        [&](const std::string& a, const std::string& b) { return lower(a) < lower(b); });
    return installed;
}

bool thicknessAccepted(const std::string& text) {
    return !text.empty() && text != "0";
}

}  // namespace glyphrelief
