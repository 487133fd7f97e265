#pragma once
// GUI test programs run on the X server their CTest wrapper started for them
// (cmake/with-private-display.sh); no test starts a server of its own. Run by hand, a GUI test
// program needs $DISPLAY to name a server that nothing else uses.

#include <gtest/gtest.h>

namespace testing_support {

// Fails the whole test program at once, with a clear message, when there is no display.
class DisplayCheck : public ::testing::Environment {
public:
    void SetUp() override;
};

// For `main` of a GUI test program: registers the check.
void requireDisplay();

}  // namespace testing_support
