/*
 * Exercises the settings functions on registry values under the current user, with the fixture
 * building the application's key path before each test. Some tests write through these functions
 * and read back; others plant a value directly with Store, to choose its type and length freely.
 * Subkeys are given relative to the key path.
 */
#include "meshview/core/settings_store.h"

#include <gtest/gtest.h>

#include <cstring>

#include <testing/scratch.h>

using namespace meshview;
namespace reg = platform::registry;

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override { InitRegistryPath(key, kViewerApplication, kViewerCompany); }
    // A failed assertion in here leaves only Store, not the calling test, which then goes on
    // without the value.
    void Store(const char* sub, const char* name, const reg::Value& value) {
        reg::Registry registry;
        ASSERT_TRUE(registry.setValue(reg::Root::CurrentUser,
                                      std::string("SOFTWARE\\Orvane3D\\FacetraViewer\\") + sub,
                                      name, value));
    }
    testing_support::Scratch scratch;
    stRegistryKey key;
};

TEST_F(SettingsStoreTest, KeyPathJoinsCompanyAndApplication) {
    EXPECT_EQ(key.keyPath, L"SOFTWARE\\Orvane3D\\FacetraViewer");
    EXPECT_EQ(key.applicationName, L"FacetraViewer");
    stRegistryKey bare;
    // Without a company, its part of the path is dropped together with its separator.
    InitRegistryPath(bare, L"App", nullptr);
    EXPECT_EQ(bare.keyPath, L"SOFTWARE\\App");
    // Name and path are each cut to 1023 characters. The path's prefix counts towards its limit,
    // so it holds fewer of the x's than the name does.
    InitRegistryPath(bare, std::wstring(2000, L'x').c_str(), L"Co");
    EXPECT_EQ(bare.keyPath.size(), 1023u);
    EXPECT_EQ(bare.applicationName.size(), 1023u);
}

TEST_F(SettingsStoreTest, IntegersAreStoredAsDecimalText) {
    ASSERT_TRUE(RegWriteInt(key, L"Preferences\\Display", L"AnimateZooming", -12));
    reg::Registry registry;
    // The lower-case path must find the same key, since registry key names ignore case.
    auto stored =
        registry.value(reg::Root::CurrentUser,
                       "software\\orvane3d\\facetraviewer\\Preferences\\Display", "AnimateZooming");
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, reg::Value::string("-12"));
    int value = 0;
    EXPECT_TRUE(RegReadInt(key, L"Preferences\\Display", L"AnimateZooming", value));
    EXPECT_EQ(value, -12);
}

TEST_F(SettingsStoreTest, ReadIntTakesTheLeadingNumber) {
    struct Case {
        const char* text;
        int expected;
    } cases[] = {{"-12", -12}, {"7abc", 7}, {"255", 255}, {"  42", 42}, {"abc", 99}, {"", 99}};
    // Text without a leading number still counts as a successful read but leaves the caller's
    // value alone, hence 99 for "abc"; "7abc" gives 7.
    for (const Case& c : cases) {
        Store("Preferences\\Display\\Colours", "MeshFront", reg::Value::string(c.text));
        int value = 99;
        EXPECT_TRUE(RegReadInt(key, L"Preferences\\Display\\Colours", L"MeshFront", value))
            << c.text;
        EXPECT_EQ(value, c.expected) << c.text;
    }
}

TEST_F(SettingsStoreTest, OnlyTextValuesOfFittingSizeAreRead) {
    Store("Preferences\\Display", "AnimateZooming", reg::Value::dword(1));
    int value = 5;
    EXPECT_FALSE(RegReadInt(key, L"Preferences\\Display", L"AnimateZooming", value));
    EXPECT_EQ(value, 5);

    std::wstring text;
    // 1100 characters are refused rather than cut, while 1023 still fit.
    Store("Language", "Current", reg::Value::string(std::string(1100, 'a')));
    EXPECT_FALSE(RegReadString(key, L"Language", L"Current", text));
    Store("Language", "Current", reg::Value::string(std::string(1023, 'b')));
    EXPECT_TRUE(RegReadString(key, L"Language", L"Current", text));
    EXPECT_EQ(text, std::wstring(1023, L'b'));

    EXPECT_FALSE(RegReadString(key, L"Language", L"Missing", text));
    EXPECT_FALSE(RegReadString(key, L"NoSuchKey", L"Current", text));
}

TEST_F(SettingsStoreTest, RawValuesRoundTrip) {
    double matrix[12];
    for (int i = 0; i < 12; ++i)
        matrix[i] = i * 1.5;
    ASSERT_TRUE(RegWriteValue(key, L"Preferences\\Display", L"UserDefinedView",
                              reg::ValueType::Binary, matrix, sizeof(matrix)));
    double back[12] = {};
    // The size goes in as the buffer's capacity and comes back as the number of bytes stored, here
    // 12 * 8 = 96, so it must be set anew before the next query.
    uint32_t size = sizeof(back);
    reg::ValueType type = reg::ValueType::None;
    ASSERT_TRUE(RegQueryValue(key, L"Preferences\\Display", L"UserDefinedView", back, size, type));
    EXPECT_EQ(type, reg::ValueType::Binary);
    EXPECT_EQ(size, sizeof(back));
    EXPECT_EQ(std::memcmp(matrix, back, sizeof(back)), 0);

    // Eight bytes cannot take the stored 96, so the query must fail.
    uint8_t small[8];
    size = sizeof(small);
    EXPECT_FALSE(
        RegQueryValue(key, L"Preferences\\Display", L"UserDefinedView", small, size, type));

    ASSERT_TRUE(
        RegWriteString(key, L"Preferences\\MouseNavigation", L"ActiveProfile", L"Grünwald"));
    std::wstring name;
    ASSERT_TRUE(RegReadString(key, L"Preferences\\MouseNavigation", L"ActiveProfile", name));
    EXPECT_EQ(name, L"Grünwald");
}
