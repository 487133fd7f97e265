#pragma once
// RunMacroClick: the macro beside the program handed to CATIA through the ".CATScript"
// association, a scrambled one through its plain copy "tmp.catscript" in the temporary folder.

#include <filesystem>

#include "tooldialog/activation.h"
#include "tooldialog/tool_settings.h"

namespace tooldialog {

// Variant Full: CATIA (the window of class CatiaHwnd1) maximised and brought to the front
// first; FullWithoutFront: not. Both unscramble a scrambled macro and report a macro that cannot
// be read or opened. Plain: the macro opened unchanged; a failing open goes unnoticed on purpose
// (the macro's own tools report nothing either). None and Own: Skipped (Own is the tool's).
MacroResult startMacro(const ToolSettings& settings, MacroStart variant,
                       const std::filesystem::path& program);

}  // namespace tooldialog
