#include "platform/registry.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>

#include "testing/scratch.h"

using namespace platform::registry;
using testing_support::Scratch;

namespace {

// Runs tessareg with the scratch store; returns exit code and standard output.
std::pair<int, std::string> tessareg(const std::string& arguments) {
    std::string command = std::string(TESSAREG_PROGRAM) + " " + arguments + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string output;
    std::array<char, 256> buffer{};
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0)
        output.append(buffer.data(), n);
    int status = ::pclose(pipe.release());
    return {WEXITSTATUS(status), output};
}

}  // namespace

TEST(Registry, EveryTypeRoundTrips) {
    Scratch scratch;
    Registry store(scratch.registry());
    const std::vector<Value> values = {
        Value::string("Grüße; \"x\""),      Value::string(""),
        Value::expandString("%TEMP%\\x"),   Value::dword(0xFFFFFFFFu),
        Value::qword(0x123456789ABCDEFull), Value::binary({0, 1, 0xFF}),
        Value::multiString({"a", "", "c"}),
    };
    for (size_t i = 0; i < values.size(); ++i) {
        std::string name = "v" + std::to_string(i);
        ASSERT_TRUE(store.setValue(Root::CurrentUser, "Software\\Tessa", name, values[i]));
        auto read = store.value(Root::CurrentUser, "Software\\Tessa", name);
        ASSERT_TRUE(read.has_value()) << name;
        // An empty trailing string of a multi-string cannot be told from the terminator.
        EXPECT_EQ(*read, values[i]) << name;
    }
}

TEST(Registry, NamesAreCaseInsensitiveWithUnicodeFolding) {
    Scratch scratch;
    Registry store(scratch.registry());
    ASSERT_TRUE(
        store.setValue(Root::CurrentUser, "Software\\Tessa\\Änderung", "Größe", Value::dword(7)));
    for (const char* key : {"software\\tessa\\änderung", "SOFTWARE\\TESSA\\ÄNDERUNG\\",
                            "\\Software\\Tessa\\Änderung"}) {
        auto v = store.value(Root::CurrentUser, key, "GRÖßE");
        // Simple case folding, as Windows compares names: "ß" stays "ß".
        ASSERT_TRUE(v.has_value()) << key;
        EXPECT_EQ(v->number, 7u);
    }
    // The first spelling of a key is the one enumeration shows.
    EXPECT_EQ(store.subKeys(Root::CurrentUser, "software\\TESSA"),
              std::vector<std::string>{"Änderung"});
    // Roots are apart.
    EXPECT_FALSE(store.value(Root::LocalMachine, "Software\\Tessa\\Änderung", "Größe"));
}

TEST(Registry, ReadersNeverCreateAnything) {
    Scratch scratch;
    Registry store(scratch.registry());
    std::string error;
    EXPECT_FALSE(store.value(Root::CurrentUser, "Software\\Tessa", "x", &error));
    EXPECT_TRUE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(scratch.registry()));
    ASSERT_TRUE(store.setValue(Root::CurrentUser, "Software\\Other", "x", Value::dword(1)));
    EXPECT_FALSE(store.keyExists(Root::CurrentUser, "Software\\Tessa"));
    EXPECT_FALSE(store.value(Root::CurrentUser, "Software\\Tessa", "x"));
    EXPECT_FALSE(store.keyExists(Root::CurrentUser, "Software\\Tessa"));
    EXPECT_TRUE(store.keyExists(Root::CurrentUser, "Software"));
}

TEST(Registry, DeleteKeyTakesDescendantsOnly) {
    Scratch scratch;
    Registry store(scratch.registry());
    store.setValue(Root::CurrentUser, "Software\\Tessa\\Slotmark", "Top", Value::dword(1));
    store.setValue(Root::CurrentUser, "Software\\Tessa", "CustomerID", Value::string("x"));
    store.setValue(Root::CurrentUser, "Software\\TessaX", "keep", Value::dword(2));
    store.setValue(Root::CurrentUser, "Software\\Tessa]", "keep", Value::dword(3));
    ASSERT_TRUE(store.deleteKey(Root::CurrentUser, "SOFTWARE\\tessa"));
    EXPECT_FALSE(store.keyExists(Root::CurrentUser, "Software\\Tessa"));
    EXPECT_FALSE(store.keyExists(Root::CurrentUser, "Software\\Tessa\\Slotmark"));
    EXPECT_TRUE(store.value(Root::CurrentUser, "Software\\TessaX", "keep"));
    EXPECT_TRUE(store.value(Root::CurrentUser, "Software\\Tessa]", "keep"));
    EXPECT_FALSE(store.deleteKey(Root::CurrentUser, ""));
    // Deleting what is not there succeeds.
    EXPECT_TRUE(store.deleteValue(Root::CurrentUser, "Software\\Nothing", "x"));
}

TEST(Registry, InvalidKeyPathFails) {
    Scratch scratch;
    Registry store(scratch.registry());
    std::string error;
    EXPECT_FALSE(
        store.setValue(Root::CurrentUser, "Software\\\\Tessa", "x", Value::dword(1), &error));
    EXPECT_NE(error.find("invalid key path"), std::string::npos);
}

TEST(Registry, CorruptStoreFailsAndIsKeptAsItIs) {
    Scratch scratch;
    const std::string garbage(4096, 'x');
    scratch.write("registry.db", garbage);
    Registry store(scratch.registry());
    std::string error;
    EXPECT_FALSE(store.value(Root::CurrentUser, "Software\\Tessa", "x", &error));
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_FALSE(
        store.setValue(Root::CurrentUser, "Software\\Tessa", "x", Value::dword(1), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Scratch::read(scratch.registry()), garbage);
}

TEST(Registry, UpdateSeesTheCurrentValue) {
    Scratch scratch;
    Registry store(scratch.registry());
    auto increment = [](const std::optional<Value>& v) {
        return Value::dword(v ? static_cast<uint32_t>(v->number) + 1 : 1);
    };
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(store.update(Root::CurrentUser, "Software\\c", "n", increment));
    EXPECT_EQ(store.value(Root::CurrentUser, "Software\\c", "n")->number, 5u);
    // No change asked: nothing written, not even the key.
    ASSERT_TRUE(store.update(Root::CurrentUser, "Software\\d", "n",
                             [](const std::optional<Value>&) { return std::nullopt; }));
    EXPECT_FALSE(store.keyExists(Root::CurrentUser, "Software\\d"));
}

TEST(Registry, DefaultFileFollowsEnvironment) {
    Scratch scratch;  // sets TESSA_REGISTRY
    EXPECT_EQ(Registry::defaultFile(), scratch.registry());
    ::unsetenv("TESSA_REGISTRY");
    ::setenv("XDG_CONFIG_HOME", "/x/config", 1);
    EXPECT_EQ(Registry::defaultFile(), std::filesystem::path("/x/config/tessa/registry.db"));
    ::unsetenv("XDG_CONFIG_HOME");
}

TEST(Tessareg, SetQueryDeleteExport) {
    Scratch scratch;
    struct Step {
        std::string arguments;
        int exitCode;
        std::string output;
    } steps[] = {
        {"query 'HKCU\\Software\\Tessa' CustomerID", 1, ""},
        {"set 'HKCU\\Software\\Tessa' CustomerID REG_SZ 'velmora ä'", 0, ""},
        {"query 'HKEY_CURRENT_USER\\software\\tessa' customerid", 0, "velmora ä\n"},
        {"set 'HKCU\\Software\\Tessa' Top REG_DWORD -25", 0, ""},
        {"query 'HKCU\\Software\\Tessa' Top", 0, "4294967271\n"},
        {"set 'HKCU\\Software\\Tessa' Bits REG_BINARY '01 ff'", 0, ""},
        {"set 'HKCU\\Software\\Tessa' Bad REG_DWORD 12x", 2, ""},
        {"set 'HKXX\\Software\\Tessa' A REG_SZ b", 2, ""},
        {"query 'HKCU\\Software\\Tessa'", 0,
         "Bits\tREG_BINARY\t01 ff\nCustomerID\tREG_SZ\tvelmora ä\nTop\tREG_DWORD\t4294967271\n"},
        {"export 'HKCU\\Software'", 0,
         "[HKEY_CURRENT_USER\\Software]\n\n[HKEY_CURRENT_USER\\Software\\Tessa]\n"
         "\"Bits\"=hex(3):01,ff\n\"CustomerID\"=\"velmora ä\"\n\"Top\"=dword:ffffffe7\n\n"},
        {"delete 'HKCU\\Software\\Tessa' Top", 0, ""},
        {"query 'HKCU\\Software\\Tessa' Top", 1, ""},
        {"delete 'HKCU\\Software\\Tessa'", 0, ""},
        {"query 'HKCU\\Software\\Tessa'", 1, ""},
        {"frobnicate", 2, ""},
    };
    for (const auto& step : steps) {
        auto [code, output] = tessareg(step.arguments);
        EXPECT_EQ(code, step.exitCode) << step.arguments;
        EXPECT_EQ(output, step.output) << step.arguments;
    }
}
