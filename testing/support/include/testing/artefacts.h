#pragma once
// Where tests leave what a person may want to look at after a run: pictures of sheets and windows.

#include <filesystem>

namespace testing_support {

// $TESSA_ARTEFACTS, else "artefacts" in the build folder ($TESSA_TEST_BINARY_DIR), else in the
// working folder; made when missing. A run under a window manager uses its subfolder
// "window-manager" ($TESSA_ARTEFACTS_SUBFOLDER), and one on a named screen (tessa_add_screen_tests)
// a subfolder of that one named after the screen ($TESSA_SCREEN_SETUP).
std::filesystem::path artefactFolder();

}  // namespace testing_support
