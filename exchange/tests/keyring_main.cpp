// The exchange's windows with a keyring: one private Secret Service for the whole program, on a
// bus of its own (a program meets one session bus in its life).

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "testing/display.h"
#include "testing/servers.h"
#include "testing/unique.h"

namespace {

class KeyringEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        folder_ = testing_support::makeUniqueFolder("tessa-keyring-");
        keyring_ = std::make_unique<test_servers::PrivateKeyring>(folder_);
        ASSERT_TRUE(keyring_->ready()) << "no private keyring";
        ::setenv("DBUS_SESSION_BUS_ADDRESS", keyring_->busAddress().c_str(), 1);
    }
    void TearDown() override {
        keyring_.reset();
        std::filesystem::remove_all(folder_);
    }

private:
    std::filesystem::path folder_;
    std::unique_ptr<test_servers::PrivateKeyring> keyring_;
};

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    testing_support::requireDisplay();
    ::testing::AddGlobalTestEnvironment(new KeyringEnvironment);
    return RUN_ALL_TESTS();
}
