#include "platform/registry.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "testing/child.h"
#include "testing/scratch.h"
#include "testing/small_disk.h"
#include "testing/wait.h"

using namespace platform::registry;
using namespace std::chrono_literals;
using testing_support::Child;
using testing_support::ChildOptions;
using testing_support::Scratch;
using testing_support::SmallDisk;
using testing_support::waitUntil;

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

// A read inside an update's change works on a connection of its own, under the lock that the
// update holds: the update stays one transaction and is stored.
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
    // Later calls work as before.
    ASSERT_TRUE(store.setValue(Root::CurrentUser, "Software\\c", "n", Value::dword(9)));
    EXPECT_EQ(store.value(Root::CurrentUser, "Software\\c", "n")->number, 9u);
}

// Every call sees what another process has just done to the store: written into a store that had
// no tables yet, put another file in its place, or removed it.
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

namespace {

// The test helper store_holder: a program that uses the store and opens and closes the store's
// files through descriptors of its own, driven line by line.
class Holder {
public:
    Holder(const Scratch& scratch, std::vector<std::string> arguments = {})
        : answers_(scratch.path("holder.answers")),
          child_(STORE_HOLDER, arguments, options(answers_)) {}

    // Sends a command and waits for its answer.
    std::string ask(const std::string& command) {
        send(command);
        return answer();
    }
    void send(const std::string& command) {
        child_.send(command);
        ++asked_;
    }
    // The answer to the last command sent.
    std::string answer() {
        std::string last = "no answer from the holder";
        waitUntil(
            [&] {
                std::istringstream lines(Scratch::read(answers_));
                std::string line;
                size_t count = 0;
                while (std::getline(lines, line))
                    if (++count == asked_) last = line;
                return count >= asked_;
            },
            60s);
        return last;
    }
    std::optional<int> end() {
        child_.closeInput();
        return child_.wait(60s);
    }

private:
    static ChildOptions options(const std::filesystem::path& answers) {
        ChildOptions options;
        options.input = true;
        options.output = answers;
        return options;
    }

    std::filesystem::path answers_;
    Child child_;
    size_t asked_ = 0;
};

std::string number(size_t i) {
    return std::to_string(i);
}

}  // namespace

// A program that opens and closes the store's files through descriptors of its own (a file dialog
// that shows the store's folder) loses nothing to another program that writes meanwhile, and
// undoes nothing of what that one wrote: each sees the other's values at once, and every value of
// both is there after both have ended.
TEST(Registry, ProgramThatOpensTheStoresFilesLosesNothingToAnother) {
    Scratch scratch;
    Holder holder(scratch);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(holder.ask("set h" + number(i) + " " + number(i)), "set h" + number(i) + " ok");
        ASSERT_EQ(holder.ask("peek"), "peek ok");
        ASSERT_EQ(tessareg(scratch,
                           "set 'HKCU\\Software\\Writer' w" + number(i) + " REG_DWORD " + number(i))
                      .exitCode,
                  0);
        EXPECT_EQ(holder.ask("get w" + number(i)), "get w" + number(i) + " " + number(i));
        EXPECT_EQ(tessareg(scratch, "query 'HKCU\\Software\\Holder' h" + number(i)).output,
                  number(i) + "\n");
    }
    ASSERT_EQ(holder.end(), 0);
    Registry store(scratch.registry());
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(store.value(Root::CurrentUser, "Software\\Holder", "h" + number(i)),
                  Value::dword(static_cast<uint32_t>(i)));
        EXPECT_EQ(store.value(Root::CurrentUser, "Software\\Writer", "w" + number(i)),
                  Value::dword(static_cast<uint32_t>(i)));
    }
}

// The same while the files are opened and closed all the time by a thread of their own, so that
// such a close also falls inside the holder's own calls, and while other programs write at once.
TEST(Registry, ClosesInsideAProgramsCallsLoseNothing) {
    Scratch scratch;
    Holder holder(scratch, {"--peek-always"});
    constexpr size_t kHolderValues = 150;
    constexpr size_t kWriterValues = 40;
    holder.send("run " + number(kHolderValues));
    for (size_t i = 0; i < kWriterValues; ++i)
        ASSERT_EQ(tessareg(scratch,
                           "set 'HKCU\\Software\\Writer' w" + number(i) + " REG_DWORD " + number(i))
                      .exitCode,
                  0);
    EXPECT_EQ(holder.answer(), "run ok");
    ASSERT_EQ(holder.end(), 0);
    Registry store(scratch.registry());
    auto holderValues = store.values(Root::CurrentUser, "Software\\Holder");
    auto writerValues = store.values(Root::CurrentUser, "Software\\Writer");
    EXPECT_EQ(holderValues.size(), kHolderValues);
    EXPECT_EQ(writerValues.size(), kWriterValues);
    for (const auto& [values, prefix] : {std::pair{&holderValues, "r"}, {&writerValues, "w"}})
        for (const NamedValue& named : *values)
            EXPECT_EQ(prefix + std::to_string(named.value.number), named.name);
}

namespace {

// Leaves the store as a program of an earlier version leaves it that is killed while it has the
// store open: "Late" is only in the journal beside the store file, and the shared index is as the
// program left it.
void leaveJournalOfAKilledProgram(const std::filesystem::path& file) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The program's own connection, open from call to call as earlier versions kept it.
        sqlite3* db = nullptr;
        if (sqlite3_open(file.c_str(), &db) != SQLITE_OK ||
            sqlite3_exec(db, "SELECT count(*) FROM keys", nullptr, nullptr, nullptr) != SQLITE_OK ||
            !Registry(file).setValue(Root::CurrentUser, "Software\\Tessa", "Late", Value::dword(2)))
            ::_exit(1);
        ::_exit(0);  // killed: nothing closed
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_GT(std::filesystem::file_size(file.string() + "-wal"), 0u);
}

// Leaves the store file alone, as the programs of earlier versions left it when the last of them
// ended: its last connection folds the journal into it and removes the journal files.
void leaveStoreFileAlone(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "SELECT count(*) FROM keys", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_close(db), SQLITE_OK);
    std::filesystem::remove(file.string() + "-lock");
    for (const char* suffix : {"-wal", "-shm", "-lock"})
        ASSERT_FALSE(std::filesystem::exists(file.string() + suffix)) << suffix;
}

}  // namespace

// A store that can be read but not written, in a read-only folder or on a full disk, is read as
// usual, whatever lies beside it; a write fails with the reason, and everything stored is still
// there once the disk has room again.
TEST(Registry, StoreThatCannotBeWrittenIsStillRead) {
    enum class Place { ReadOnly, Full };
    enum class Left { Journal, StoreFileAlone, JournalOfAKilledProgram };
    const struct {
        const char* what;
        Place place;
        Left left;
        const char* reasons;  // of a failed write, SQLite's or the system's: one of them
    } cases[] = {
        {"read-only folder", Place::ReadOnly, Left::Journal, "Read-only file system"},
        {"read-only folder, the store file alone", Place::ReadOnly, Left::StoreFileAlone,
         "Read-only file system"},
        {"read-only folder, journal of a killed program", Place::ReadOnly,
         Left::JournalOfAKilledProgram, "Read-only file system"},
        {"full disk", Place::Full, Left::Journal, "disk is full|No space left on device"},
        {"full disk, the store file alone", Place::Full, Left::StoreFileAlone,
         "disk is full|No space left on device"},
        {"full disk, journal of a killed program", Place::Full, Left::JournalOfAKilledProgram,
         "disk is full|No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch scratch;
        // The store's folder is a small file system of its own: remounted read-only, it stops
        // root as well; filled, it fails writes with "No space left on device".
        SmallDisk disk(scratch.path("store"), 256 * 1024);
        if (!disk.mounted()) GTEST_SKIP() << disk.why();
        const std::filesystem::path file = disk.folder() / "registry.db";
        ::setenv("TESSA_REGISTRY", file.c_str(), 1);  // the scratch folder restores it
        Registry store(file);
        ASSERT_TRUE(store.setValue(Root::CurrentUser, "Software\\Tessa", "Early", Value::dword(1)));
        if (c.left == Left::JournalOfAKilledProgram) {
            leaveJournalOfAKilledProgram(file);
        } else {
            ASSERT_TRUE(
                store.setValue(Root::CurrentUser, "Software\\Tessa", "Late", Value::dword(2)));
        }
        if (c.left == Left::StoreFileAlone) leaveStoreFileAlone(file);
        if (c.place == Place::ReadOnly) {
            ASSERT_EQ(::mount(nullptr, disk.folder().c_str(), nullptr,
                              MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr),
                      0)
                << std::strerror(errno);
        }

        auto readsAll = [&](const std::string& when) {
            SCOPED_TRACE(when);
            std::string error;
            EXPECT_EQ(store.value(Root::CurrentUser, "Software\\Tessa", "Early", &error),
                      Value::dword(1));
            EXPECT_EQ(store.value(Root::CurrentUser, "Software\\Tessa", "Late", &error),
                      Value::dword(2));
            EXPECT_EQ(error, "");
            auto query = tessareg(scratch, "query 'HKCU\\Software\\Tessa'");
            EXPECT_EQ(query.output, "Early\tREG_DWORD\t1\nLate\tREG_DWORD\t2\n");
            EXPECT_EQ(query.errors, "");
        };
        auto saysWhy = [&](const std::string& message) {
            std::istringstream reasons(c.reasons);
            std::string reason;
            while (std::getline(reasons, reason, '|'))
                if (message.find(reason) != std::string::npos) return true;
            return false;
        };
        // Filled again before each step: a read may have tidied up beside the store.
        auto fill = [&] {
            if (c.place == Place::Full) disk.fill();
        };

        fill();
        readsAll("first read");
        fill();
        readsAll("second read");
        fill();
        auto set = tessareg(scratch, "set 'HKCU\\Software\\Tessa' Early REG_DWORD 3");
        EXPECT_EQ(set.exitCode, 2);
        EXPECT_TRUE(saysWhy(set.errors)) << set.errors;
        fill();
        std::string error;
        EXPECT_FALSE(
            store.setValue(Root::CurrentUser, "Software\\Tessa", "Other", Value::dword(4), &error));
        EXPECT_TRUE(saysWhy(error)) << error;
        fill();
        readsAll("after the failed writes");

        if (c.place == Place::Full) {
            std::filesystem::remove(disk.folder() / ".filler");
            EXPECT_EQ(tessareg(scratch, "set 'HKCU\\Software\\Tessa' Other REG_DWORD 4").exitCode,
                      0);
            EXPECT_EQ(tessareg(scratch, "query 'HKCU\\Software\\Tessa'").output,
                      "Early\tREG_DWORD\t1\nLate\tREG_DWORD\t2\nOther\tREG_DWORD\t4\n");
        }
    }
}

// The journal beside the store is emptied into it as it grows: it never holds much more than the
// last writes, however many there were, and everything written reads back.
TEST(Registry, JournalStaysSmall) {
    Scratch scratch;
    Registry store(scratch.registry());
    // 30 keys of 5 values, each value read and written 10 times.
    auto text = [](int i) { return std::to_string(i) + std::string(1000, 'x'); };
    for (int i = 0; i < 1500; ++i)
        ASSERT_TRUE(store.update(Root::CurrentUser, "Software\\Tessa\\k" + std::to_string(i % 30),
                                 "v" + std::to_string(i % 50),
                                 [&](const auto&) { return Value::string(text(i)); }));
    EXPECT_LT(std::filesystem::file_size(scratch.registry().string() + "-wal"), 1024u * 1024u);
    EXPECT_EQ(store.values(Root::CurrentUser, "Software\\Tessa\\k7").size(), 5u);
    EXPECT_EQ(tessareg(scratch, "query 'HKCU\\Software\\Tessa\\k28' v48").output,
              text(1498) + "\n");
}

// A store in a folder whose name holds characters that mean something in a URI is read and
// written as any other.
TEST(Registry, StoreInAFolderOfAnyName) {
    Scratch scratch;
    const std::filesystem::path file = scratch.path("a b%41?x=1#ä;/registry.db");
    ::setenv("TESSA_REGISTRY", file.c_str(), 1);
    Registry store(file);
    ASSERT_TRUE(store.setValue(Root::CurrentUser, "Software\\Tessa", "x", Value::dword(5)));
    EXPECT_EQ(store.value(Root::CurrentUser, "Software\\Tessa", "x"), Value::dword(5));
    EXPECT_EQ(tessareg(scratch, "query 'HKCU\\Software\\Tessa' x").output, "5\n");
}

// A program that keeps the store locked (stopped in a debugger) makes the others' calls fail
// with the reason after a while, instead of hanging them; once it lets go, they work again.
TEST(Registry, StoreKeptLockedFailsCallsWithTheReason) {
    Scratch scratch;
    Registry store(scratch.registry());
    ASSERT_TRUE(store.setValue(Root::CurrentUser, "Software\\Tessa", "x", Value::dword(1)));
    int lock = ::open((scratch.registry().string() + "-lock").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    auto set = tessareg(scratch, "set 'HKCU\\Software\\Tessa' x REG_DWORD 2");
    EXPECT_EQ(set.exitCode, 2);
    EXPECT_NE(set.errors.find("another program has kept it locked"), std::string::npos)
        << set.errors;
    ::close(lock);
    EXPECT_EQ(store.value(Root::CurrentUser, "Software\\Tessa", "x"), Value::dword(1));
    ASSERT_EQ(tessareg(scratch, "set 'HKCU\\Software\\Tessa' x REG_DWORD 2").exitCode, 0);
    EXPECT_EQ(store.value(Root::CurrentUser, "Software\\Tessa", "x"), Value::dword(2));
}
