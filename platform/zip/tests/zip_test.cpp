/*
 * Checks the cipher, the archive writer and the reader from the outside: most tests write an
 * archive into a scratch folder, list or extract it, and compare files, return values and error
 * texts. The helpers draw written and expected content from one generator of sample files. Some
 * tests hand archives to unzip, zip and 7z through the shell, so those tools must be installed for
 * them to pass. Others alter bytes, plant links, set limits or fill a disk, and then check that a
 * refusal leaves the target or the old archive as it was.
 */
#include "platform/zip.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>

#include "testing/scratch.h"
#include "testing/small_disk.h"
#include "zip_crypto.h"

using namespace platform::zip;
using testing_support::Scratch;
namespace fs = std::filesystem;

namespace {

// The shell commands below spell this password out again, so a change here has to be made there
// too.
const char* kPassword = "QRVm";

// Files of a small folder: empty, incompressible, text with an umlaut, a name outside the OEM
// code page.
std::vector<std::pair<std::string, std::string>> sampleFiles() {
    // The fixed seed gives the same noise on every call. That lets expectSamplesIn() build the
    // expected content anew instead of being handed what was written.
    std::mt19937 random(7);
    std::string noise(65536, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    // The order matters, because tests pick samples by index: [2] is Strukton.dat and names[3] is
    // Änderung.txt. A new sample belongs at the end.
    return {{"empty.vzk", ""},
            {"picture.jpg", noise},
            {"Strukton.dat", std::string(5000, 'a') + "\r\nGeh\xE4use;1;;\r\n"},
            {"Änderung.txt", "comment"},
            {"€uro.txt", "euro"}};
}

// The folder goes into the path on disk only. The entry keeps the bare sample name, so the files
// come out directly below the target.
std::vector<Entry> writeSamples(const Scratch& scratch, const std::string& folder) {
    std::vector<Entry> entries;
    for (const auto& [name, content] : sampleFiles())
        entries.push_back({name, scratch.write(folder + "/" + name, content)});
    return entries;
}

void expectSamplesIn(const fs::path& folder) {
    for (const auto& [name, content] : sampleFiles()) {
        // A missing file ends this helper at once but not the calling test, which goes on with its
        // next check.
        ASSERT_TRUE(fs::exists(folder / name)) << name;
        EXPECT_EQ(Scratch::read(folder / name), content) << name;
    }
}

// Gives the status from system(), not a plain exit code, so callers compare it with zero only. A
// tool that isn't installed gives non-zero as well. In a chain such as "cd … && zip …" the
// redirects apply to the last command alone.
int run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

}  // namespace

TEST(ZipCrypto, KnownHeaderDecrypts) {
    // Each direction needs an object of its own, since the keys move on with every byte; one that
    // has encrypted is no longer at the start of the stream. The third password differs only in
    // the case of its first letter.
    ZipCrypto encrypt("secret"), decrypt("secret"), wrong("Secret");
    std::string plain = "The quick brown fox";
    std::string data = plain;
    encrypt.encrypt(reinterpret_cast<unsigned char*>(data.data()), data.size());
    EXPECT_NE(data, plain);
    // decrypt() works in place, so the cipher text is copied for the wrong password before data
    // turns back into plain text.
    std::string other = data;
    decrypt.decrypt(reinterpret_cast<unsigned char*>(data.data()), data.size());
    EXPECT_EQ(data, plain);
    wrong.decrypt(reinterpret_cast<unsigned char*>(other.data()), other.size());
    EXPECT_NE(other, plain);
}

TEST(Zip, RoundTripAndForeignTools) {
    Scratch scratch;
    auto entries = writeSamples(scratch, "in");
    fs::path archive = scratch.path("box.bom");
    std::vector<double> steps;
    std::string error;
    ASSERT_TRUE(writeArchive(
        archive, entries, kPassword, [&](double p) { steps.push_back(p); }, &error))
        << error;
    // These samples are small enough for one report per entry, five in all. Larger files report
    // more often, as BigFilesInChunks expects.
    ASSERT_EQ(steps.size(), entries.size());
    EXPECT_DOUBLE_EQ(steps.back(), 100.0);
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));

    ASSERT_TRUE(extractArchive(archive, scratch.path("out"), kPassword, {}, &error)) << error;
    expectSamplesIn(scratch.path("out"));

    std::vector<std::string> names;
    ASSERT_TRUE(listArchive(archive, names, &error));
    EXPECT_EQ(names.size(), entries.size());
    EXPECT_EQ(names[3], "Änderung.txt");

    // Info-ZIP and 7-Zip open it with the password and refuse a wrong one.
    EXPECT_EQ(
        run("unzip -P QRVm -d '" + scratch.path("unzip").string() + "' '" + archive.string() + "'"),
        0);
    // Files are looked up by their UTF-8 names, so this also shows that the tool reads the stored
    // umlaut and euro sign correctly.
    expectSamplesIn(scratch.path("unzip"));
    EXPECT_NE(
        run("unzip -P wrong -d '" + scratch.path("bad").string() + "' '" + archive.string() + "'"),
        0);
    EXPECT_EQ(run("7z x -pQRVm -o'" + scratch.path("7z").string() + "' '" + archive.string() + "'"),
              0);
    expectSamplesIn(scratch.path("7z"));
    // Only deflate, the cipher and no Zip64 records.
    std::string bytes = Scratch::read(archive);
    EXPECT_EQ(bytes.find(std::string("PK\x06\x06", 4)), std::string::npos);
}

TEST(Zip, ReadsInfoZipArchives) {
    Scratch scratch;
    // The returned entries aren't needed: zip picks the files up from the folder by itself.
    writeSamples(scratch, "in");
    fs::path archive = scratch.path("info.zip");
    // Running zip inside the folder gives the entries bare names, which is why the file is
    // expected at out/Strukton.dat.
    ASSERT_EQ(run("cd '" + scratch.path("in").string() + "' && zip -1 -P QRVm '" +
                  archive.string() + "' empty.vzk picture.jpg Strukton.dat"),
              0);
    std::string error;
    ASSERT_TRUE(extractArchive(archive, scratch.path("out"), kPassword, {}, &error)) << error;
    EXPECT_EQ(Scratch::read(scratch.path("out/Strukton.dat")), sampleFiles()[2].second);
    // Streamed by zip from a pipe: data descriptor and a check byte from the time.
    ASSERT_EQ(
        run("cd '" + scratch.path("in").string() + "' && cat Strukton.dat | zip -1 -P QRVm '" +
            scratch.path("pipe.zip").string() + "' -"),
        0);
    ASSERT_TRUE(
        extractArchive(scratch.path("pipe.zip"), scratch.path("pipe"), kPassword, {}, &error))
        << error;
    // zip names an entry that it read from standard input "-", so that is the file to look for.
    EXPECT_EQ(Scratch::read(scratch.path("pipe/-")), sampleFiles()[2].second);
}

TEST(Zip, WrongPasswordAndDamageFailCleanly) {
    Scratch scratch;
    fs::path archive = scratch.path("box.bom");
    std::string error;
    ASSERT_TRUE(writeArchive(archive, writeSamples(scratch, "in"), kPassword, {}, &error));
    // Differs from the right password only in the case of the last letter. The error has to name
    // the password as the cause, not just report a failure.
    EXPECT_FALSE(extractArchive(archive, scratch.path("wrong"), "QRVM", {}, &error));
    EXPECT_NE(error.find("password"), std::string::npos) << error;
    EXPECT_FALSE(extractArchive(archive, scratch.path("none"), "", {}, &error));

    std::string bytes = Scratch::read(archive);
    // Damages one byte near the start and one in the middle. Each round starts from the unaltered
    // bytes, so the two don't add up. XOR with 0x55 flips four bits, so the byte changes whatever
    // it held.
    for (size_t at : {size_t(100), bytes.size() / 2}) {
        std::string damaged = bytes;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x55);
        fs::path file = scratch.write("damaged.bom", damaged);
        EXPECT_FALSE(extractArchive(file, scratch.path("damaged"), kPassword, {}, &error)) << at;
    }
    // A file that is no archive and a path that doesn't exist both have to come back as false.
    EXPECT_FALSE(extractArchive(scratch.write("text.bom", "no zip at all"), scratch.path("x"),
                                kPassword, {}, &error));
    EXPECT_FALSE(
        extractArchive(scratch.path("missing.bom"), scratch.path("x"), kPassword, {}, &error));
}

// The sizes in an archive's directory are outside input: an entry claiming more than the archive
// holds, or more than deflate can give from its bytes, is refused before anything is allocated
// for it.
TEST(Zip, SizesBeyondTheArchiveAreRefused) {
    Scratch scratch;
    fs::path archive = scratch.path("box.bom");
    std::string error;
    const fs::path text = scratch.write("in/text.txt", std::string(3000, 'x'));
    ASSERT_TRUE(writeArchive(archive, {{"text.txt", text}}, kPassword, {}, &error)) << error;
    const std::string bytes = Scratch::read(archive);
    // The archive holds one file, so the first directory signature belongs to text.txt and the
    // offsets in Case count from here.
    const size_t directory = bytes.find("PK\x01\x02");
    ASSERT_NE(directory, std::string::npos);
    struct Case {
        size_t field;  // offset in the directory entry: 20 compressed, 24 uncompressed size
        const char* what;
    };
    for (const Case& c : {Case{20, "compressed"}, Case{24, "uncompressed"}}) {
        std::string damaged = bytes;
        // The fields are little-endian, so the bytes F0 FF FF FF read as 0xFFFFFFF0 or 4294967280.
        // That is far more than the archive holds, yet not 0xFFFFFFFF, which the format keeps as
        // the mark for Zip64.
        for (size_t i = 0; i < 4; ++i)
            damaged[directory + c.field + i] = i == 0 ? '\xF0' : '\xFF';
        const fs::path file = scratch.write(std::string(c.what) + ".bom", damaged);
        // Emptied so that the search for "damaged" can't match the text left by the round before.
        error.clear();
        EXPECT_FALSE(extractArchive(file, scratch.path(c.what), kPassword, {}, &error)) << c.what;
        EXPECT_NE(error.find("damaged"), std::string::npos) << c.what << ": " << error;
        EXPECT_FALSE(fs::exists(scratch.path(c.what) / "text.txt")) << c.what;
    }
}

TEST(Zip, NamesLeavingTheTargetAreRefused) {
    // Two dots are refused only as a whole part of the path: "..a" and "a..b/c" pass, "a/../../x"
    // doesn't. The rule is stricter than asking where a name ends up, as "a\..\x" is refused
    // although it would resolve to x inside the target. Drive letters and an empty name are
    // refused too.
    struct Case {
        const char* name;
        bool safe;
    } cases[] = {
        {"a.txt", true}, {"sub/a.txt", true},  {"..a", true},       {"a..b/c", true},
        {"../x", false}, {"/etc/x", false},    {"\\x", false},      {"C:x", false},
        {"c:/x", false}, {"a/../../x", false}, {"a\\..\\x", false}, {"..", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isSafeEntryName(c.name), c.safe) << c.name;

    Scratch scratch;
    fs::path file = scratch.write("in/x", "payload");
    fs::path archive = scratch.path("evil.bom");
    std::string error;
    // writeArchive() takes the name "../x" as given, which lets the test build such an archive.
    // Refusing it is up to extractArchive(). The good entry comes first, so it would be written
    // already if names were checked one by one during extraction.
    ASSERT_TRUE(writeArchive(archive, {{"good.txt", file}, {"../x", file}}, kPassword, {}, &error));
    // The target lies one level deeper than needed, so "../x" would land in target/x, still inside
    // the scratch folder where the test can look for it.
    EXPECT_FALSE(extractArchive(archive, scratch.path("target/inner"), kPassword, {}, &error));
    EXPECT_NE(error.find("../x"), std::string::npos);
    EXPECT_FALSE(fs::exists(scratch.path("target/x")));
    EXPECT_FALSE(fs::exists(scratch.path("target/inner/good.txt")));  // nothing written at all
}

TEST(Zip, FailedSaveKeepsTheOldArchive) {
    Scratch scratch;
    auto entries = writeSamples(scratch, "in");
    fs::path archive = scratch.path("box.bom");
    std::string error;
    ASSERT_TRUE(writeArchive(archive, entries, kPassword, {}, &error));
    std::string before = Scratch::read(archive);
    // Puts a file that doesn't exist third of six, so that there are good entries both before and
    // after the failing one.
    entries.insert(entries.begin() + 2, Entry{"gone.jpg", scratch.path("in/gone.jpg")});
    EXPECT_FALSE(writeArchive(archive, entries, kPassword, {}, &error));
    EXPECT_NE(error.find("gone.jpg"), std::string::npos) << error;
    EXPECT_EQ(Scratch::read(archive), before);
    // A temporary file carries ".part" in its name and lies beside the archive, so listing the top
    // of the scratch folder is enough.
    for (const auto& item : fs::directory_iterator(scratch.root()))
        EXPECT_EQ(item.path().filename().string().find(".part"), std::string::npos);
}

TEST(Zip, OemNames) {
    std::string oem;
    ASSERT_TRUE(utf8ToOem("Änderung ß.txt", oem));
    // A hex escape runs on as long as hex digits follow: \x8E ends at the n and is the single byte
    // for Ä, \xE1 ends at the dot and is the one for ß.
    EXPECT_EQ(oem, "\x8Enderung \xE1.txt");
    EXPECT_EQ(oemToUtf8(oem), "Änderung ß.txt");
    // The code page has no euro sign. The conversion has to report that instead of putting another
    // character in its place.
    EXPECT_FALSE(utf8ToOem("€", oem));
}

// Files bigger than a chunk are deflated in pieces on several threads; the pieces must join into
// one stream that every tool reads, encrypted or not.
TEST(Zip, BigFilesInChunks) {
    Scratch scratch;
    std::mt19937 random(11);
    std::string mixed;
    // Grows to at least 3145728 + 12345 = 3158073 bytes, so the length is no whole number of MiB.
    // Each round adds a line of text and 200 random bytes, which mixes data that deflates well
    // with data that doesn't.
    while (mixed.size() < (3u << 20) + 12345) {
        mixed += "Zeile " + std::to_string(mixed.size()) + " Gehäuse;1;;\r\n";
        for (int i = 0; i < 200; ++i)
            mixed += static_cast<char>(random());
    }
    std::vector<Entry> entries{
        {"small.txt", scratch.write("in/small.txt", "klein")},
        {"big.bin", scratch.write("in/big.bin", mixed)},
        {"exact.bin", scratch.write("in/exact.bin", mixed.substr(0, 1 << 20))},
        {"empty", scratch.write("in/empty", "")}};
    // An empty password writes the archive unencrypted, so the same entries take both ways. The
    // password is part of the file and folder names, which keeps the rounds apart: big.zip and
    // out, then bigQRVm.zip and outQRVm.
    for (const std::string password : {"", "QRVm"}) {
        SCOPED_TRACE(password);
        fs::path archive = scratch.path("big" + password + ".zip");
        std::vector<double> steps;
        std::string error;
        ASSERT_TRUE(writeArchive(
            archive, entries, password, [&](double p) { steps.push_back(p); }, &error))
            << error;
        EXPECT_GT(steps.size(), entries.size());  // the big file reports as it goes
        EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
        EXPECT_DOUBLE_EQ(steps.back(), 100.0);
        const std::string quoted = "'" + archive.string() + "'";
        // Both tools only test the archive here: they unpack each entry and compare its checksum
        // without writing files.
        EXPECT_EQ(run("unzip -t -P '" + password + "' " + quoted), 0);
        EXPECT_EQ(run("7z t -p'" + password + "' " + quoted), 0);
        ASSERT_TRUE(extractArchive(archive, scratch.path("out" + password), password, {}, &error))
            << error;
        EXPECT_EQ(Scratch::read(scratch.path("out" + password + "/big.bin")), mixed);
        EXPECT_EQ(Scratch::read(scratch.path("out" + password + "/exact.bin")),
                  mixed.substr(0, 1 << 20));
    }
}

TEST(Zip, PastTheLimitsWithoutZip64) {
    Scratch scratch;
    fs::path huge = scratch.path("in/huge.bin");
    fs::create_directories(huge.parent_path());
    { std::ofstream(huge, std::ios::binary); }
    // 0x100000000 is 4294967296, one more than the largest value a 32-bit size field can hold.
    fs::resize_file(huge, 0x100000000ull);  // sparse: nothing is written
    fs::path archive = scratch.path("huge.zip");
    std::string error;
    EXPECT_FALSE(writeArchive(archive, {{"huge.bin", huge}}, "", {}, &error));
    EXPECT_NE(error.find("Zip64"), std::string::npos) << error;
    // There was no archive before, so the refused write must not leave one behind, not even a
    // partial one.
    EXPECT_FALSE(fs::exists(archive));
}

TEST(Zip, ExecutableBitSurvivesWriteAndExtract) {
    Scratch scratch;
    fs::path program = scratch.write("in/Tessa", "#!/bin/sh\nexit 0\n");
    fs::path text = scratch.write("in/Tools/readme.txt", "text");
    fs::permissions(program, fs::perms(0755));
    fs::path archive = scratch.path("suite.zip");
    std::string error;
    ASSERT_TRUE(
        writeArchive(archive, {{"Tessa", program}, {"Tools/readme.txt", text}}, "", {}, &error))
        << error;

    std::vector<ListedEntry> listed;
    ASSERT_TRUE(listArchive(archive, listed, &error)) << error;
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_TRUE(listed[0].executable);
    EXPECT_FALSE(listed[1].executable);

    // A file already there with another mode gets the entry's mode.
    scratch.write("out/Tessa", "old");
    // 0600 has neither the execute bits nor any for group and others. Finding 0755 afterwards
    // shows that the mode is set on existing files too, not just on new ones.
    fs::permissions(scratch.path("out/Tessa"), fs::perms(0600));
    ASSERT_TRUE(extractArchive(archive, scratch.path("out"), "", {}, &error)) << error;
    // perms::all also covers the set-user-ID, set-group-ID and sticky bits, so an unexpected one
    // of these fails the comparison.
    auto mode = [](const fs::path& file) {
        return fs::status(file).permissions() & fs::perms::all;
    };
    EXPECT_EQ(mode(scratch.path("out/Tessa")), fs::perms(0755));
    EXPECT_EQ(mode(scratch.path("out/Tools/readme.txt")), fs::perms(0644));
    EXPECT_EQ(Scratch::read(scratch.path("out/Tessa")), "#!/bin/sh\nexit 0\n");

    // Info-ZIP's unzip sees the same modes.
    ASSERT_EQ(run("unzip -d '" + scratch.path("unzip").string() + "' '" + archive.string() + "'"),
              0);
    EXPECT_EQ(mode(scratch.path("unzip/Tessa")), fs::perms(0755));
}

TEST(Zip, StopEndsTheExtractionBetweenEntries) {
    Scratch scratch;
    auto entries = writeSamples(scratch, "in");
    fs::path archive = scratch.path("box.zip");
    std::string error;
    ASSERT_TRUE(writeArchive(archive, entries, "", {}, &error)) << error;

    // The callback answers false, false, true, as 3 is the first count above 2. Two entries are
    // therefore written and the third question ends the run. A final count of 3 shows that it is
    // asked once before each entry and not again after the stop.
    int asked = 0;
    EXPECT_FALSE(
        extractArchive(archive, scratch.path("out"), "", {}, &error, [&] { return ++asked > 2; }));
    EXPECT_EQ(error, kStoppedMessage);
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(fs::exists(scratch.path("out") / entries[0].name));
    EXPECT_TRUE(fs::exists(scratch.path("out") / entries[1].name));
    EXPECT_FALSE(fs::exists(scratch.path("out") / entries[2].name));
    EXPECT_FALSE(fs::exists(scratch.path("out") / entries[3].name));
}

TEST(Zip, LinksAreRefusedBeforeAnythingIsWritten) {
    Scratch scratch;
    scratch.write("in/a.txt", "a");
    fs::create_directories(scratch.path("outside"));
    fs::create_directory_symlink(scratch.path("outside"), scratch.path("in/escape"));
    fs::path archive = scratch.path("links.zip");
    // -y stores the link itself instead of the folder it points to. a.txt is named first, so it
    // would be on disk already if the link were noticed only when its turn came.
    ASSERT_EQ(run("cd '" + scratch.path("in").string() + "' && zip -y '" + archive.string() +
                  "' a.txt escape"),
              0);
    std::vector<ListedEntry> listed;
    std::string error;
    ASSERT_TRUE(listArchive(archive, listed, &error)) << error;
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_TRUE(listed[1].link);

    EXPECT_FALSE(extractArchive(archive, scratch.path("out"), "", {}, &error));
    EXPECT_NE(error.find("escape"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(scratch.path("out/a.txt")));
    // symlink_status() looks at the link itself. A plain exists() on the path would follow it and
    // miss one that points nowhere.
    EXPECT_FALSE(fs::exists(fs::symlink_status(scratch.path("out/escape"))));
}

// Links already in the target lead nowhere: neither a folder on the way nor a file in the place of
// an entry is written through, and the user's file behind it stays as it was.
TEST(Zip, LinksInTheTargetAreNotWrittenThrough) {
    struct Case {
        const char* what;
        const char* link;    // below the target
        const char* points;  // below the scratch folder
    };
    const Case cases[] = {
        {"a folder on the way", "Tools", "elsewhere"},
        {"a folder deeper down", "Tools/sub", "elsewhere"},
        {"the file itself", "Tools/sub/tool.txt", "elsewhere/mine.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scratch folder for each case, so that links and files from one can't affect the
        // next.
        Scratch scratch;
        fs::path archive = scratch.path("suite.zip");
        std::string error;
        ASSERT_TRUE(writeArchive(archive,
                                 {{"Tools/sub/tool.txt", scratch.write("in/tool.txt", "ours")},
                                  {"Tools/sub/mine.txt", scratch.write("in/mine.txt", "ours too")}},
                                 "", {}, &error))
            << error;
        // These stand where a write through a link would land. With Tools as the link,
        // Tools/sub/mine.txt would reach elsewhere/sub/mine.txt; with Tools/sub it would reach
        // elsewhere/mine.txt, which is also where the third link points.
        scratch.write("elsewhere/mine.txt", "the user's");
        scratch.write("elsewhere/sub/mine.txt", "the user's");
        const fs::path link = scratch.path("out") / c.link;
        // Folders above the link are real ones. For "Tools/sub", Tools is an ordinary folder and
        // only sub leads away, so checking the first part of the path alone wouldn't be enough.
        fs::create_directories(link.parent_path());
        fs::create_symlink(scratch.path(c.points), link);

        EXPECT_FALSE(extractArchive(archive, scratch.path("out"), "", {}, &error));
        EXPECT_NE(error.find("link"), std::string::npos) << error;
        EXPECT_EQ(Scratch::read(scratch.path("elsewhere/mine.txt")), "the user's");
        EXPECT_EQ(Scratch::read(scratch.path("elsewhere/sub/mine.txt")), "the user's");
        EXPECT_FALSE(fs::exists(scratch.path("elsewhere/tool.txt")));
        EXPECT_FALSE(fs::exists(scratch.path("elsewhere/sub/tool.txt")));
    }
}

// What an archive unpacks to is bounded before anything is written: by the entries' count, by the
// sizes they add up to and by the free space of the target's disk.
TEST(Zip, LimitsAreCheckedBeforeAnythingIsWritten) {
    Scratch scratch;
    fs::path archive = scratch.path("box.zip");
    std::string error;
    // The cases below depend on these sizes: two entries of 3000 and 2000 bytes, 5000 together.
    ASSERT_TRUE(writeArchive(archive,
                             {{"a.txt", scratch.write("in/a.txt", std::string(3000, 'a'))},
                              {"b.txt", scratch.write("in/b.txt", std::string(2000, 'b'))}},
                             kPassword, {}, &error))
        << error;
    struct Case {
        const char* what;
        // The values stand for unpacked bytes, number of entries, whether free space is checked,
        // and the bytes to leave free. Zero in the first two means no limit, and a limit may be
        // met exactly: {5000, 2} passes, {4000, 0} fails on the bytes alone.
        ExtractLimits limits;
        const char* reason;  // empty: within the limits
    };
    // The messages count a KB as 1000 bytes, so 5000 bytes read as 5.0 KB; with 1024 it would be
    // 4.9 KB.
    const Case cases[] = {
        {"no limits", {}, ""},
        {"exactly the entries and bytes", {5000, 2}, ""},
        {"fewer bytes",
         {4000, 0},
         "\"box.zip\" would unpack to 5.0 KB, more than the 4.0 KB it may unpack to."},
        {"one entry less", {0, 1}, "\"box.zip\" holds 2 files, more than the 1 it may hold."},
        {"room to spare on this disk", {0, 0, true, 1000}, ""},
        {"more to spare than any disk has",
         {0, 0, true, uint64_t(1) << 62},
         "There is not enough free space to unpack \"box.zip\": it needs 5.0 KB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path out = scratch.path(std::string("out/") + c.what);
        std::string reason;
        const bool within = checkExtractLimits(archive, out, c.limits, &reason);
        EXPECT_EQ(within, *c.reason == '\0') << reason;
        // rfind() from position 0 can match only at the start, so this compares a prefix. The
        // free-space message may therefore go on after the part given here.
        EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << reason;
        // The extraction gets the same limits and must come to the same verdict, with the same
        // text, as the separate check before it.
        const bool extracted = extractArchive(archive, out, kPassword, {}, &error, {}, c.limits);
        EXPECT_EQ(extracted, within);
        EXPECT_EQ(fs::exists(out / "a.txt"), within);
        if (!within) {
            EXPECT_EQ(error, reason);
        }
    }
}

// A full disk: the archive's own write fails, and the system's reason is given rather than a
// checksum of an entry cut short. The old archive stays and no temporary file is left.
TEST(Zip, AFullDiskGivesTheSystemsReason) {
    Scratch scratch;
    testing_support::SmallDisk disk(scratch.path("disk"), 256 * 1024);
    // Where the small disk can't be mounted the test is skipped with the reason, not failed.
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    std::mt19937 random(3);
    // 2 MiB of random bytes don't deflate, so the archive needs about eight times the 256 KiB the
    // disk has.
    std::string noise(2 << 20, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    const fs::path big = scratch.write("in/ImageListe.img", noise);
    const fs::path archive = disk.folder() / "b1.bom";
    std::string error;
    ASSERT_TRUE(
        writeArchive(archive, {{"a.txt", scratch.write("in/a.txt", "a")}}, kPassword, {}, &error))
        << error;
    const std::string before = Scratch::read(archive);
    for (const char* password : {kPassword, ""}) {
        SCOPED_TRACE(*password ? "encrypted" : "plain");
        EXPECT_FALSE(writeArchive(archive, {{"ImageListe.img", big}}, password, {}, &error));
        EXPECT_EQ(error, "Cannot write \"" + archive.string() + "\": No space left on device");
        EXPECT_EQ(Scratch::read(archive), before);
        // The old archive must be the only thing on the disk; a temporary file left behind would
        // make the count 2.
        EXPECT_EQ(std::distance(fs::directory_iterator(disk.folder()), fs::directory_iterator()),
                  1);
    }
}

// A write killed midway leaves its temporary file; the next write of the same archive removes it,
// unless a write still holds it. Files of other names stay.
TEST(Zip, TheNextWriteRemovesLeftoversOfKilledWrites) {
    Scratch scratch;
    const fs::path archive = scratch.path("shared/b1.bom");
    // A leftover is the archive's full name, ".part" and then digits only, however many. In the
    // other list "part12x" has a letter, "b1.bom.part" has no digits and "b2.bom.part1" belongs to
    // another archive, so all of them stay.
    const std::vector<std::string> leftovers = {"b1.bom.part1234567890", "b1.bom.part7"};
    const std::vector<std::string> others = {"b1.bom.part12x", "b2.bom.part1", "b1.bom.part",
                                             "b1.bom.old"};
    for (const auto& name : leftovers)
        scratch.write("shared/" + name, "half an archive");
    for (const auto& name : others)
        scratch.write("shared/" + name, "not ours");
    // One that a running write holds.
    const fs::path held = scratch.write("shared/b1.bom.part55", "being written");
    // An flock() lock belongs to the open file, not to the process. A second open of the same file
    // conflicts with it even within this test, which can thus play the part of another running
    // write.
    const int fd = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);

    std::string error;
    const fs::path a = scratch.write("in/a.txt", "a");
    ASSERT_TRUE(writeArchive(archive, {{"a.txt", a}}, kPassword, {}, &error)) << error;
    for (const auto& name : leftovers)
        EXPECT_FALSE(fs::exists(scratch.path("shared/" + name))) << name;
    for (const auto& name : others)
        EXPECT_EQ(Scratch::read(scratch.path("shared/" + name)), "not ours") << name;
    EXPECT_EQ(Scratch::read(held), "being written");

    ::close(fd);  // its write was killed
    // Closing the descriptor released the lock, just as the system does when a process dies. This
    // write finds the file unheld and removes it.
    ASSERT_TRUE(writeArchive(archive, {{"a.txt", a}}, kPassword, {}, &error)) << error;
    EXPECT_FALSE(fs::exists(held));
}

// The check before the archive replaces the old one sees the finished file; a refusal keeps the
// old archive and leaves no temporary file.
TEST(Zip, TheCheckBeforeReplacingCanKeepTheOldArchive) {
    Scratch scratch;
    const fs::path archive = scratch.path("box.bom");
    std::string error;
    ASSERT_TRUE(writeArchive(archive, writeSamples(scratch, "in"), kPassword, {}, &error));
    const std::string before = Scratch::read(archive);
    fs::path seen;
    // Stands in for a caller's last check. It keeps the path for the checks after the write and
    // requires a file that already has content.
    auto refuse = [&](const fs::path& written, std::string* reason) {
        seen = written;
        EXPECT_GT(fs::file_size(written), 0u);
        *reason = "someone else saved it";
        return false;
    };
    EXPECT_FALSE(writeArchive(archive, writeSamples(scratch, "in"), kPassword, {}, &error, refuse));
    // The reason set by the callback becomes the error as it is, with nothing added.
    EXPECT_EQ(error, "someone else saved it");
    EXPECT_EQ(Scratch::read(archive), before);
    // The file shown to the check lies in the archive's own folder, and it must be gone once the
    // check has refused it.
    EXPECT_EQ(seen.parent_path(), archive.parent_path());
    EXPECT_FALSE(fs::exists(seen));
}
