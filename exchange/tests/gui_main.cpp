// The windows of the exchange, in this process and as the program itself, on the test's X
// server. This program and the programs it starts have no session bus: no keyring, so a typed
// password must serve the run and be stored nowhere (keyring_test.cpp has a keyring).

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "myfunctions/key_rule_field.h"
#include "testing/display.h"

int main(int argc, char** argv) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tessa-no-bus", 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    MyFunctions::InstallOneLineFields();  // as the program does
    ::testing::InitGoogleTest(&argc, argv);
    testing_support::requireDisplay();
    return RUN_ALL_TESTS();
}
