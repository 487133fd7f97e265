#include "platform/registry.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>

#include "testing/scratch.h"

using namespace platform::registry;
using testing_support::Scratch;

namespace {

struct TessaregRun {
    int exitCode;
    std::string output;  // stdout
    std::string errors;  // stderr
};

// Runs tessareg with the scratch store.
TessaregRun tessareg(const Scratch& scratch, const std::string& arguments) {
    auto errors = scratch.path("tessareg.stderr");
    std::string command = std::string(TESSAREG_PROGRAM) + " " + arguments + " 2>" + errors.string();
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string output;
    std::array<char, 256> buffer{};
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0)
        output.append(buffer.data(), n);
    int status = ::pclose(pipe.release());
    return {WEXITSTATUS(status), output, Scratch::read(errors)};
}

// "Software\k\k..." with `levels` levels below the root.
std::string deepKey(size_t levels, const std::string& name = "k") {
    std::string key = "Software";
    for (size_t i = 1; i < levels; ++i)
        key += "\\" + name;
    return key;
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

// A read inside an update's change works on a connection of its own: the update stays one
// transaction and is stored.
TEST(Registry, ReadInsideAnUpdateLeavesTheUpdateWhole) {
    Scratch scratch;
    Registry store(scratch.registry());
    ASSERT_TRUE(store.setValue(Root::CurrentUser, "Software\\c", "other", Value::dword(7)));
    std::optional<Value> seen;
    ASSERT_TRUE(
        store.update(Root::CurrentUser, "Software\\c", "n", [&](const std::optional<Value>&) {
            seen = store.value(Root::CurrentUser, "Software\\c", "other");
            return Value::dword(seen ? seen->number + 1 : 0);
        }));
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(store.value(Root::CurrentUser, "Software\\c", "n")->number, 8u);
    // The thread's connection serves the next calls as before.
    ASSERT_TRUE(store.setValue(Root::CurrentUser, "Software\\c", "n", Value::dword(9)));
    EXPECT_EQ(store.value(Root::CurrentUser, "Software\\c", "n")->number, 9u);
}

// The store stays open in the process from call to call, yet every call sees what another process
// has just done to it: written into a store that had no tables yet, put another file in its
// place, or removed it.
TEST(Registry, EveryCallSeesWhatAnotherProcessJustDid) {
    Scratch scratch;
    Registry store(scratch.registry());
    auto number = [&](const char* name) -> std::optional<uint64_t> {
        std::string error;
        auto value = store.value(Root::CurrentUser, "Software\\Tessa", name, &error);
        EXPECT_EQ(error, "") << name;
        if (!value) return std::nullopt;
        return value->number;
    };
    auto removeStore = [&] {
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(scratch.registry().string() + suffix);
    };

    scratch.write("registry.db", "");  // an empty file is a store without tables
    EXPECT_EQ(number("Top"), std::nullopt);
    ASSERT_EQ(tessareg(scratch, "set 'HKCU\\Software\\Tessa' Top REG_DWORD 5").exitCode, 0);
    EXPECT_EQ(number("Top"), 5u);
    ASSERT_EQ(tessareg(scratch, "set 'HKCU\\Software\\Tessa' Top REG_DWORD 6").exitCode, 0);
    EXPECT_EQ(number("Top"), 6u);

    removeStore();
    ASSERT_EQ(tessareg(scratch, "set 'HKCU\\Software\\Tessa' Left REG_DWORD 7").exitCode, 0);
    EXPECT_EQ(number("Top"), std::nullopt);
    EXPECT_EQ(number("Left"), 7u);

    removeStore();
    EXPECT_EQ(number("Left"), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(scratch.registry()));
    ASSERT_TRUE(store.setValue(Root::CurrentUser, "Software\\Tessa", "Top", Value::dword(8)));
    EXPECT_EQ(tessareg(scratch, "query 'HKCU\\Software\\Tessa' Top").output, "8\n");
    EXPECT_EQ(number("Top"), 8u);
}

TEST(Registry, DefaultFileFollowsEnvironment) {
    Scratch scratch;  // sets TESSA_REGISTRY
    EXPECT_EQ(Registry::defaultFile(), scratch.registry());
    ::unsetenv("TESSA_REGISTRY");
    ::setenv("XDG_CONFIG_HOME", "/x/config", 1);
    EXPECT_EQ(Registry::defaultFile(), std::filesystem::path("/x/config/tessa/registry.db"));
    ::unsetenv("XDG_CONFIG_HOME");
}

TEST(Registry, KeyPathsKeepWindowsLimits) {
    std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 code units, as Windows counts
    std::string umlauts;
    for (int i = 0; i < 255; ++i)
        umlauts += "\xC3\xA4";
    std::string emojis;
    for (int i = 0; i < 128; ++i)
        emojis += emoji;
    struct Case {
        const char* what;
        std::string key;
        const char* refusal;  // nullptr: accepted
    } cases[] = {
        {"512 levels", deepKey(512), nullptr},
        {"513 levels", deepKey(513), "513 levels deep, at most 512 are allowed"},
        {"20,000 levels", deepKey(20000), "20000 levels deep, at most 512 are allowed"},
        {"a trailing separator is no level", deepKey(512) + "\\", nullptr},
        {"a name of 255 characters", "Software\\" + std::string(255, 'n'), nullptr},
        {"a name of 256 characters", "Software\\" + std::string(256, 'n') + "\\x",
         "has 256 characters, at most 255 are allowed"},
        {"255 umlauts are 255 characters", "Software\\" + umlauts, nullptr},
        {"128 characters beyond the BMP are 256", "Software\\" + emojis,
         "has 256 characters, at most 255 are allowed"},
        {"an empty name", "Software\\\\Tessa", "an empty key name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch scratch;
        Registry store(scratch.registry());
        std::string error;
        bool written = store.setValue(Root::CurrentUser, c.key, "x", Value::dword(1), &error);
        if (!c.refusal) {
            EXPECT_TRUE(written) << error;
            EXPECT_EQ(store.value(Root::CurrentUser, c.key, "x"), Value::dword(1));
            continue;
        }
        EXPECT_FALSE(written);
        EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
        EXPECT_EQ(error.rfind("invalid key path \"HKEY_CURRENT_USER\\Software\\", 0), 0u) << error;
        EXPECT_LT(error.size(), 1000u);  // the path and the name, each at most 80 characters
        EXPECT_FALSE(std::filesystem::exists(scratch.registry()));

        // Every call refuses it the same way; readers give nothing.
        ASSERT_TRUE(store.setValue(Root::CurrentUser, "Software", "y", Value::dword(2)));
        auto refuses = [&](bool failed) {
            EXPECT_TRUE(failed);
            EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
            error.clear();
        };
        refuses(!store.value(Root::CurrentUser, c.key, "x", &error));
        refuses(!store.keyExists(Root::CurrentUser, c.key, &error));
        refuses(store.subKeys(Root::CurrentUser, c.key, &error).empty());
        refuses(store.values(Root::CurrentUser, c.key, &error).empty());
        refuses(!store.createKey(Root::CurrentUser, c.key, &error));
        refuses(!store.deleteValue(Root::CurrentUser, c.key, "x", &error));
        refuses(!store.deleteKey(Root::CurrentUser, c.key, &error));
        refuses(!store.update(
            Root::CurrentUser, c.key, "x",
            [](const std::optional<Value>&) { return Value::dword(3); }, &error));
        EXPECT_EQ(store.subKeys(Root::CurrentUser, ""), std::vector<std::string>{"Software"});
    }
}

TEST(Registry, StoreThatIsAFolderSaysSo) {
    Scratch scratch;
    std::filesystem::create_directories(scratch.registry());
    Registry store(scratch.registry());
    std::string error;
    EXPECT_FALSE(store.value(Root::CurrentUser, "Software\\Tessa", "x", &error));
    EXPECT_EQ(error, "registry store " + scratch.registry().string() + " is a folder, not a file");
    error.clear();
    EXPECT_FALSE(
        store.setValue(Root::CurrentUser, "Software\\Tessa", "x", Value::dword(1), &error));
    EXPECT_EQ(error, "registry store " + scratch.registry().string() + " is a folder, not a file");
    EXPECT_TRUE(std::filesystem::is_empty(scratch.registry()));
}

TEST(Tessareg, SetQueryDeleteExport) {
    Scratch scratch;
    struct Step {
        std::string arguments;
        int exitCode;
        std::string output;
        std::string errors;  // what stderr holds; empty: nothing
    } steps[] = {
        {"query 'HKCU\\Software\\Tessa' CustomerID", 1, "",
         "tessareg: no key \"HKCU\\Software\\Tessa\"\n"},
        {"set 'HKCU\\Software\\Tessa' CustomerID REG_SZ 'velmora ä'", 0, "", ""},
        {"query 'HKEY_CURRENT_USER\\software\\tessa' customerid", 0, "velmora ä\n", ""},
        {"query 'HKCU\\Software\\Tessa' Customer", 1, "",
         "tessareg: no value \"Customer\" in \"HKCU\\Software\\Tessa\"\n"},
        {"query 'HKCU\\Software\\Tessa' ''", 1, "",
         "tessareg: no default value in \"HKCU\\Software\\Tessa\"\n"},
        {"set 'HKCU\\Software\\Tessa' Top REG_DWORD -25", 0, "", ""},
        {"query 'HKCU\\Software\\Tessa' Top", 0, "4294967271\n", ""},
        {"set 'HKCU\\Software\\Tessa' Bits REG_BINARY '01 ff'", 0, "", ""},
        {"set 'HKCU\\Software\\Tessa' Bad REG_DWORD 12x", 2, "",
         "tessareg: \"12x\" is no REG_DWORD value\n"},
        {"set 'HKXX\\Software\\Tessa' A REG_SZ b", 2, "",
         "tessareg: unknown root in HKXX\\Software\\Tessa\n"},
        {"query 'HKCU\\Software\\Tessa'", 0,
         "Bits\tREG_BINARY\t01 ff\nCustomerID\tREG_SZ\tvelmora ä\nTop\tREG_DWORD\t4294967271\n",
         ""},
        {"export 'HKCU\\Software'", 0,
         "[HKEY_CURRENT_USER\\Software]\n\n[HKEY_CURRENT_USER\\Software\\Tessa]\n"
         "\"Bits\"=hex(3):01,ff\n\"CustomerID\"=\"velmora ä\"\n\"Top\"=dword:ffffffe7\n\n",
         ""},
        {"export 'HKCU\\Software\\Nothing'", 1, "",
         "tessareg: no key \"HKCU\\Software\\Nothing\"\n"},
        {"delete 'HKCU\\Software\\Tessa' Top", 0, "", ""},
        {"query 'HKCU\\Software\\Tessa' Top", 1, "",
         "tessareg: no value \"Top\" in \"HKCU\\Software\\Tessa\"\n"},
        {"delete 'HKCU\\Software\\Tessa'", 0, "", ""},
        {"query 'HKCU\\Software\\Tessa'", 1, "", "tessareg: no key \"HKCU\\Software\\Tessa\"\n"},
        {"set 'HKCU\\" + deepKey(600) + "' x REG_SZ y", 2, "",
         "tessareg: invalid key path \"HKEY_CURRENT_USER\\Software\\k\\k\\k"},
        {"query 'HKCU\\" + deepKey(600) + "' x", 2, "",
         "600 levels deep, at most 512 are allowed\n"},
        {"frobnicate", 2, "", "usage: tessareg query KEY [NAME]\n"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.arguments.substr(0, 80));
        auto run = tessareg(scratch, step.arguments);
        EXPECT_EQ(run.exitCode, step.exitCode);
        EXPECT_EQ(run.output, step.output);
        if (step.errors.empty()) {
            EXPECT_EQ(run.errors, "");
        } else {
            EXPECT_NE(run.errors.find(step.errors), std::string::npos) << run.errors;
            EXPECT_LT(run.errors.size(), 400u);
        }
    }

    // A store that is a folder.
    std::filesystem::remove(scratch.registry());
    std::filesystem::create_directories(scratch.registry());
    for (const char* arguments :
         {"query 'HKCU\\Software\\Tessa' x", "set 'HKCU\\Software\\Tessa' x REG_SZ y"}) {
        auto run = tessareg(scratch, arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments;
        EXPECT_EQ(run.errors, "tessareg: registry store " + scratch.registry().string() +
                                  " is a folder, not a file\n")
            << arguments;
    }
}
