/*
 * Registers a GoogleTest global environment whose set-up fails with a hint when DISPLAY is unset
 * or empty; GoogleTest owns and deletes the registered object.
 */
#include "testing/display.h"

#include <cstdlib>
#include <string>

namespace testing_support {

void DisplayCheck::SetUp() {
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display)
        << "no X display: run GUI tests through ctest, which gives each test program a private "
           "Xvfb (cmake/with-private-display.sh), or set DISPLAY to a server of its own";
}

void requireDisplay() {
    ::testing::AddGlobalTestEnvironment(new DisplayCheck);
}

}  // namespace testing_support
