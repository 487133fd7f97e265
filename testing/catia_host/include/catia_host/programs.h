#pragma once
// The stand-in programs of this folder, as built.

#include <filesystem>

namespace catia_host {

// The CATIA stand-in ("<...>/CATIA/B28/code/bin/cnext").
std::filesystem::path hostProgram();
// A window of class "TFormToolBar", as the launcher's bar.
std::filesystem::path toolbarProgram();

}  // namespace catia_host
