/*
 * Writes values through the registry or the settings writers and reads them back on the other
 * side, to pin down kinds, defaults, key spellings, limits and failures. The settings routines
 * take keys relative to HKCU\Software, so "Tessa\\Tool" there is "Software\\Tessa\\Tool" for
 * Registry. Every test declares a Scratch before it touches the store. The last test starts
 * separate processes that work on one counter at the same time.
 */
#include "myfunctions/settings.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/registry.h"
#include "testing/scratch.h"

using namespace MyFunctions;
using platform::registry::Registry;
using platform::registry::Root;
using platform::registry::Value;
using testing_support::Scratch;

namespace {

// ASSERT_TRUE leaves only this helper, not the calling test: a failed store is reported and the
// test goes on to its tables.
void store(const char* name, const Value& value) {
    ASSERT_TRUE(Registry().setValue(Root::CurrentUser, "Software\\Tessa\\Tool", name, value));
}

}  // namespace

// Stored kind x value x reader x default -> result.
TEST(Settings, ReaderTable) {
    Scratch scratch;
    store("sz", Value::string("abc"));
    store("szEmpty", Value::string(""));
    store("szOne", Value::string("1"));
    store("expand", Value::expandString("%TEMP%\\x"));
    store("dw0", Value::dword(0));
    store("dw2", Value::dword(2));
    // All 32 bits set: the integer reader gives -1 for it, the bool reader true, as for any other
    // number that is not 0 in the tables.
    store("dwNeg", Value::dword(0xFFFFFFFFu));
    store("qw", Value::qword(1));
    // These four bytes would be 1 as a little-endian DWORD. The readers must go by the stored
    // kind, not the size, so the tables expect the default.
    store("bin", Value::binary({1, 0, 0, 0}));

    // Only the two string kinds give text. Numbers are not turned into text: DWORD 2 reads as "d",
    // just as a missing value does.
    struct StringCase {
        const char* name;
        const char* def;
        const char* expected;
    } strings[] = {
        {"sz", "d", "abc"},  {"szEmpty", "0", "0"},         // empty reads as the default
        {"szEmpty", "", ""}, {"expand", "d", "%TEMP%\\x"},  // unexpanded
        {"dw2", "d", "d"},   {"qw", "d", "d"},
        {"bin", "d", "d"},   {"missing", "d", "d"},
    };
    for (const auto& c : strings)
        EXPECT_EQ(ReadRegString("Tessa\\Tool", c.name, c.def), c.expected) << c.name;

    // Only a DWORD counts as an integer. The default 9 is stored nowhere, so a 9 in the result
    // shows that the default was taken, as for the string "1" and the QWORD 1.
    struct IntegerCase {
        const char* name;
        int32_t def;
        int32_t expected;
    } integers[] = {
        {"dw0", 9, 0}, {"dw2", 9, 2}, {"dwNeg", 9, -1},  {"szOne", 9, 9},
        {"qw", 9, 9},  {"bin", 9, 9}, {"missing", 9, 9},
    };
    for (const auto& c : integers)
        EXPECT_EQ(ReadRegInteger("Tessa\\Tool", c.name, c.def), c.expected) << c.name;

    // In the DWORD rows the default is the opposite of the expected result, so a reader that
    // merely handed back its default would fail them.
    struct BoolCase {
        const char* name;
        bool def;
        bool expected;
    } bools[] = {
        {"dw0", true, false},    {"dw2", false, true}, {"dwNeg", false, true},
        {"szOne", false, false}, {"sz", true, true},   {"missing", true, true},
    };
    for (const auto& c : bools)
        EXPECT_EQ(ReadRegBool("Tessa\\Tool", c.name, c.def), c.expected) << c.name;
}

TEST(Settings, WritersStoreTheDocumentedKinds) {
    Scratch scratch;
    ASSERT_TRUE(WriteRegString("Tessa", "Layer", "0"));
    ASSERT_TRUE(WriteRegInteger("Tessa", "Top", -500));
    ASSERT_TRUE(WriteRegBool("Tessa", "UserAbbort", true));
    Registry registry;
    EXPECT_EQ(*registry.value(Root::CurrentUser, "Software\\Tessa", "Layer"), Value::string("0"));
    // -500 is stored as its two's complement, 4294966796, and the reader below turns the same bits
    // back into -500.
    EXPECT_EQ(*registry.value(Root::CurrentUser, "Software\\Tessa", "Top"),
              Value::dword(static_cast<uint32_t>(-500)));
    EXPECT_EQ(*registry.value(Root::CurrentUser, "Software\\Tessa", "UserAbbort"), Value::dword(1));
    EXPECT_EQ(ReadRegInteger("Tessa", "Top", 0), -500);
}

TEST(Settings, ProductRootSpellingsReachOneKey) {
    Scratch scratch;
    ASSERT_TRUE(WriteRegString("Tessa", "CustomerID", "velmora"));
    EXPECT_EQ(ReadRegString("Tessa\\", "CustomerID", ""), "velmora");
    EXPECT_EQ(ReadRegString("tessa", "customerid", ""), "velmora");
    ASSERT_TRUE(WriteRegString("tessa\\", "CUSTOMERID", "other"));
    EXPECT_EQ(ReadRegString("Tessa", "CustomerID", ""), "other");
    // Still one value: the write under the other spelling replaced the first instead of adding a
    // second beside it.
    EXPECT_EQ(Registry().values(Root::CurrentUser, "Software\\Tessa").size(), 1u);
}

TEST(Settings, ReaderDoesNotCreateKeyWriterDoes) {
    Scratch scratch;
    // A write to an unrelated key first, so that the read below meets an existing store that lacks
    // the key, not a missing store.
    ASSERT_TRUE(WriteRegString("Other", "x", "y"));
    EXPECT_EQ(ReadRegString("Tessa\\Slotmark", "Layer", "0"), "0");
    EXPECT_FALSE(Registry().keyExists(Root::CurrentUser, "Software\\Tessa"));
    ASSERT_TRUE(WriteRegBool("Tessa\\Slotmark", "InstantStart", false));
    EXPECT_TRUE(Registry().keyExists(Root::CurrentUser, "Software\\Tessa\\Slotmark"));
}

TEST(Settings, UnusableStoreGivesDefaultsAndFalse) {
    Scratch scratch;
    scratch.write("registry.db", std::string(2048, '\x17'));
    EXPECT_EQ(ReadRegString("Tessa", "x", "def"), "def");
    EXPECT_EQ(ReadRegInteger("Tessa", "x", 42), 42);
    EXPECT_TRUE(ReadRegBool("Tessa", "x", true));
    EXPECT_FALSE(WriteRegString("Tessa", "x", "y"));
    EXPECT_FALSE(WriteRegInteger("Tessa", "x", 1));
    EXPECT_FALSE(WriteRegBool("Tessa", "x", true));
    // The failed writes must leave the unreadable file byte for byte as it was, not replace it
    // with a new store.
    EXPECT_EQ(Scratch::read(scratch.registry()), std::string(2048, '\x17'));

    // A store in a folder that cannot be created, and a store path that is a folder: the same.
    ::setenv("TESSA_REGISTRY", "/proc/no-such-folder/registry.db", 1);
    EXPECT_FALSE(WriteRegString("Tessa", "x", "y"));
    EXPECT_EQ(ReadRegString("Tessa", "x", "def"), "def");
    ::setenv("TESSA_REGISTRY", scratch.temp().c_str(), 1);
    EXPECT_FALSE(WriteRegInteger("Tessa", "x", 1));
    EXPECT_EQ(ReadRegInteger("Tessa", "x", 42), 42);
}

// Keys beyond Windows' limits (512 levels, names of 255 characters) are refused as any other
// failure is: writers give false and write nothing, readers give the default.
TEST(Settings, KeysBeyondWindowsLimitsGiveDefaultsAndFalse) {
    Scratch scratch;
    std::string deepest = "Tessa";  // Software\Tessa\d...: 512 levels
    // Software and Tessa are levels 1 and 2, so the loop starts at 3 and adds 510 more.
    for (int level = 3; level <= 512; ++level)
        deepest += "\\d";
    // Each limit is tried from both sides: the last key allowed and the first one refused.
    struct Case {
        std::string key;
        bool allowed;
    } cases[] = {
        {deepest, true},
        {deepest + "\\d", false},
        {"Tessa\\" + std::string(255, 'n'), true},
        {"Tessa\\" + std::string(256, 'n'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.size());
        EXPECT_EQ(WriteRegString(c.key, "s", "text"), c.allowed);
        EXPECT_EQ(WriteRegInteger(c.key, "i", 7), c.allowed);
        EXPECT_EQ(WriteRegBool(c.key, "b", true), c.allowed);
        EXPECT_EQ(ReadRegString(c.key, "s", "def"), c.allowed ? "text" : "def");
        EXPECT_EQ(ReadRegInteger(c.key, "i", 42), c.allowed ? 7 : 42);
        EXPECT_EQ(ReadRegBool(c.key, "b", false), c.allowed);
    }
    // The name of 256 characters left no key behind. subKeys is asked for Tessa's children, so the
    // whole chain of levels shows as its first "d".
    EXPECT_EQ(Registry().subKeys(Root::CurrentUser, "Software\\Tessa"),
              (std::vector<std::string>{"d", std::string(255, 'n')}));
}

// Many short-lived writers and readers at once: no increment is lost and no reader is ever
// handed its default because the store was busy.
TEST(Settings, ConcurrentProcessesLoseNothing) {
    Scratch scratch;
    // Starts the count at 0, so that the total at the end is exactly the number of increments.
    ASSERT_TRUE(WriteRegInteger("Tessa\\Counter", "n", 0));
    constexpr int kProcesses = 8;
    constexpr int kRounds = 300;
    std::vector<pid_t> children;
    for (int i = 0; i < kProcesses; ++i) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child must never return into the test runner. If execl fails, _exit ends it without
        // running the exit handlers inherited from the parent, and 127 fails the status check
        // below.
        if (pid == 0) {
            std::string rounds = std::to_string(kRounds);
            ::execl(SETTINGS_HAMMER, SETTINGS_HAMMER, rounds.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // EXPECT rather than ASSERT, so that the loop goes on to wait for the remaining children.
        EXPECT_TRUE(WIFEXITED(status)) << "hammer crashed";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "a hammer saw the default or failed to write";
    }
    // 8 processes times 300 rounds make 2400; two writers that read the same old number would
    // leave less.
    EXPECT_EQ(ReadRegInteger("Tessa\\Counter", "n", -1), kProcesses * kRounds);
}
