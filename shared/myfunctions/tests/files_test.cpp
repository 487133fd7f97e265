/*
 * Runs the file helpers against real files, folders, links and pipes. Tests that touch the disk
 * build their own tree in a Scratch folder, and the guard objects below switch HOME or the time
 * zone for one scope and put it back afterwards. Many checks look at what must not have changed,
 * such as neighbouring files, link targets and leftovers, besides the result itself.
 */
#include "myfunctions/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "myfunctions/text_lines.h"
#include "testing/scratch.h"

using namespace MyFunctions;
using testing_support::Scratch;
namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// Sets HOME for the lifetime of the object.
class Home {
public:
    explicit Home(const fs::path& home) {
        const char* saved = std::getenv("HOME");
        // Copied at once, because the setenv below may invalidate the pointer getenv returned.
        saved_ = saved ? saved : "";
        fs::create_directories(home);
        ::setenv("HOME", home.c_str(), 1);
    }
    ~Home() { ::setenv("HOME", saved_.c_str(), 1); }

private:
    std::string saved_;
};

// Sets the process's time zone for the lifetime of the object.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        const char* saved = std::getenv("TZ");
        saved_ = saved ? saved : "";
        // Remembers whether TZ was set at all: an unset TZ means the system's zone, an empty one
        // means UTC, so the destructor must not mix them up. The tzset calls make the C library
        // take over each change.
        had_ = saved != nullptr;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~TimeZone() {
        if (had_)
            ::setenv("TZ", saved_.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::string saved_;
    bool had_ = false;
};

// Joins as plain text with exactly one separator, so the expected names are the same whether or
// not the folder was passed with a trailing one.
Lines prefixed(const fs::path& folder, const Lines& names) {
    Lines out;
    for (const auto& n : names)
        out.push_back(folder.string() + "/" + n);
    return out;
}

}  // namespace

TEST(Files, IsDirectoryWritableLeavesExistingFilesAlone) {
    Scratch scratch;
    scratch.write("tryout", "keep me");
    EXPECT_TRUE(IsDirectoryWritable(scratch.root().string()));
    EXPECT_TRUE(IsDirectoryWritable(scratch.root().string() + "/"));
    EXPECT_EQ(Scratch::read(scratch.path("tryout")), "keep me");
    // Only the scratch's temp folder and "tryout": no test file left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.root()), fs::directory_iterator()), 2);
    EXPECT_FALSE(IsDirectoryWritable(scratch.path("missing").string()));
    // Permission bits don't stop root from writing, so this part would fail there.
    if (::geteuid() != 0) {
        fs::create_directories(scratch.path("locked"));
        fs::permissions(scratch.path("locked"), fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(IsDirectoryWritable(scratch.path("locked").string()));
    }
}

TEST(Files, DeletePath) {
    Scratch scratch;
    // HOME points into the scratch folder, so the refusals below can be tried without the real
    // home being at stake.
    Home home(scratch.path("home/user"));
    scratch.write("home/user/keep.txt", "x");
    scratch.write("tree/a/b/c.txt", "x");
    scratch.write("single.txt", "x");
    fs::create_directories(scratch.path("target"));
    scratch.write("target/inside.txt", "x");
    // If the link were followed, target/inside.txt would be lost; the check after the deletion
    // looks for it.
    fs::create_directory_symlink(scratch.path("target"), scratch.path("link"));

    EXPECT_TRUE(DeletePath(scratch.path("tree").string()));
    EXPECT_FALSE(fs::exists(scratch.path("tree")));
    EXPECT_TRUE(DeletePath(scratch.path("single.txt").string()));
    EXPECT_FALSE(DeletePath(scratch.path("single.txt").string()));  // gone already
    EXPECT_TRUE(DeletePath(scratch.path("link").string()));         // the link, not its target
    EXPECT_TRUE(fs::exists(scratch.path("target/inside.txt")));

    // Refused are the empty path, the root, the home folder and the folders above it, also when
    // spelled with extra slashes or "..". The scratch root is on the list because it contains the
    // home.
    for (const std::string& refused :
         {std::string(), std::string("/"), std::string("//"), scratch.path("home/user").string(),
          scratch.path("home/user/").string(), scratch.path("home").string(),
          scratch.path("home/user/..").string(), scratch.root().string()})
        EXPECT_FALSE(DeletePath(refused)) << refused;
    EXPECT_TRUE(fs::exists(scratch.path("home/user/keep.txt")));
    // What lies inside the home folder can still be deleted.
    EXPECT_TRUE(DeletePath(scratch.path("home/user/keep.txt").string()));
}

TEST(Files, ListFilesAndSubDirectories) {
    Scratch scratch;
    fs::path dir = scratch.path("list");
    for (const char* name :
         {"beta.txt", "Alpha.TXT", "gamma.doc", ".hidden.txt", "\xC3\x84nderung.txt"})
        scratch.write(std::string("list/") + name, "x");
    // sub.txt is a folder whose name matches the "txt" filter, to show that ListFiles goes by the
    // kind of entry as well.
    for (const char* name : {"sub.txt", "v1.2", ".git", "plain"})
        fs::create_directories(dir / name);

    struct Case {
        const char* filter;
        Lines files;
    } cases[] = {
        {"txt", {".hidden.txt", "Alpha.TXT", "beta.txt", "\xC3\x84nderung.txt"}},  // not sub.txt
        {"ALP", {"Alpha.TXT"}},
        {"\xC3\xA4nd", {"\xC3\x84nderung.txt"}},  // letter case ignored beyond ASCII too
        {"bt", {}},                               // letters apart do not match
        {"", {}},
    };
    // The old entry has to vanish: ListFiles replaces the list, whereas FindFilesRecursive further
    // down adds to it.
    Lines list{"stale"};
    for (const auto& c : cases) {
        ListFiles(dir.string(), c.filter, list);
        EXPECT_EQ(list, prefixed(dir, c.files)) << c.filter;
        ListFiles(dir.string() + "/", c.filter, list);  // with or without the trailing separator
        EXPECT_EQ(list, prefixed(dir, c.files)) << c.filter;
    }
    ListSubDirectories(dir.string(), ".", list);
    // The filter is plain text found anywhere in the name, so a dot matches "." and ".." as well
    // as v1.2. The hidden .git also contains one, but is left out.
    EXPECT_EQ(list, prefixed(dir, {".", "..", "sub.txt", "v1.2"}));
    ListSubDirectories(dir.string(), "LAIN", list);
    EXPECT_EQ(list, prefixed(dir, {"plain"}));
    ListSubDirectories(scratch.path("missing").string(), "a", list);
    // A folder that doesn't exist empties the list instead of keeping the earlier result.
    EXPECT_TRUE(list.empty());
}

TEST(Files, FindFilesRecursiveOrderAndHiddenFolders) {
    Scratch scratch;
    // The search starts below a hidden folder: only names below the start count.
    fs::path base = scratch.path(".config/tool");
    for (const char* name : {"b.txt", "A.txt", "c.doc", "sub/x.txt", "sub/deeper/y.TXT",
                             "Other/z.txt", ".hidden/h.txt", "sub/.cache/k.txt", ".dot.txt"})
        scratch.write(std::string(".config/tool/") + name, "x");

    // An entry already in the list stays in front of what is found.
    Lines list{"kept"};
    FindFilesRecursive((base / "*.txt").string(), list);
    // A folder's own matches come first, sorted without regard to letter case, then those of its
    // subfolders. Names that start with a dot are left out, files and folders alike, though the
    // search itself starts below .config.
    EXPECT_EQ(list, (Lines{"kept", base / "A.txt", base / "b.txt", base / "Other/z.txt",
                           base / "sub/x.txt", base / "sub/deeper/y.TXT"}));

    list.clear();
    FindFilesRecursive((base / "*").string(), list);
    // Here the pattern matches folders too. They are listed among the entries of their parent,
    // before anything inside them: sub/deeper comes before sub/x.txt, and its y.TXT after both.
    EXPECT_EQ(list, (Lines{base / "A.txt", base / "b.txt", base / "c.doc", base / "Other",
                           base / "sub", base / "Other/z.txt", base / "sub/deeper",
                           base / "sub/x.txt", base / "sub/deeper/y.TXT"}));

    list.clear();
    FindFilesRecursive((base / "?.doc").string(), list);
    EXPECT_EQ(list, (Lines{base / "c.doc"}));
    list.clear();
    FindFilesRecursive("*.txt", list);  // no folder part
    EXPECT_TRUE(list.empty());
}

TEST(Files, FileTimes) {
    Scratch scratch;
    TimeZone utc("UTC");
    fs::path file = scratch.write("t.txt", "x");
    // 2020-01-02 03:04:05.250 UTC: day 43832 of the date-time scale.
    struct timespec times[2] = {{1577934245, 250000000}, {1577934245, 250000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    // Times are fractions of a day, so a second is 1/86400. The tolerance of 1e-9 days is about
    // 0.09 milliseconds, fine enough to notice a lost quarter second.
    const double day = 43832, second = 1.0 / 86400;
    EXPECT_NEAR(GetFileDateTime(file.string()), day + (3 * 3600 + 4 * 60 + 5.25) * second, 1e-9);
    // GetFileDate counts in steps of two seconds: 5.25 comes out as 4, while GetFileDateTime above
    // keeps the fraction.
    EXPECT_NEAR(GetFileDate(file.string()), day + (3 * 3600 + 4 * 60 + 4) * second, 1e-9);
    // A pattern works in place of a name; "?.txt" can only match t.txt here.
    EXPECT_NEAR(GetFileDateTime((scratch.root() / "?.txt").string()),
                GetFileDateTime(file.string()), 1e-12);
    {
        // Nested in the UTC guard: when the block ends, its destructor brings UTC back.
        TimeZone berlin("Europe/Berlin");  // local time: one hour later in winter
        EXPECT_NEAR(GetFileDate(file.string()), day + (4 * 3600 + 4 * 60 + 4) * second, 1e-9);
    }
    // Zero stands for no time, and DateTimeToStr turns it into empty text.
    EXPECT_EQ(GetFileDateTime(scratch.path("missing").string()), 0);
    EXPECT_EQ(GetFileDate(scratch.path("missing").string()), 0);
}

TEST(Files, CreateEmptyFile) {
    Scratch scratch;
    fs::path file = scratch.write("full.txt", "content");
    CreateEmptyFile(file.string());
    EXPECT_EQ(fs::file_size(file), 0u);
    CreateEmptyFile(scratch.path("new.txt").string());
    EXPECT_TRUE(fs::exists(scratch.path("new.txt")));
    // A missing folder is not created on the way; the call throws instead.
    EXPECT_THROW(CreateEmptyFile(scratch.path("missing/x.txt").string()), InOutError);
    // A FIFO nobody reads is refused at once instead of waiting for a reader.
    ASSERT_EQ(::mkfifo(scratch.path("pipe").c_str(), 0600), 0);
    EXPECT_THROW(CreateEmptyFile(scratch.path("pipe").string()), InOutError);
}

TEST(Files, AWholeFileWriteReplacesTheFileAndNothingElse) {
    Scratch scratch;
    const fs::path file = scratch.write("list.txt", "old");
    ::chmod(file.c_str(), 0600);
    // What someone left under the old fixed temporary name is neither followed nor waited for.
    const fs::path victim = scratch.write("victim.txt", "the user's");
    // The link and the pipe take the bare ".tmp" names. WriteWholeFile adds a number after ".tmp"
    // and opens with O_EXCL, so it should touch neither.
    fs::create_symlink(victim, scratch.path("list.txt.tmp"));
    ASSERT_EQ(::mkfifo(scratch.path("other.txt.tmp").c_str(), 0600), 0);
    const fs::path other = scratch.write("other.txt", "old");

    std::string error;
    ASSERT_TRUE(WriteWholeFile(file, "new", &error)) << error;
    ASSERT_TRUE(WriteWholeFile(other, "new", &error)) << error;
    EXPECT_EQ(Scratch::read(file), "new");
    EXPECT_EQ(Scratch::read(other), "new");
    // The 0600 of the old file has to carry over to its replacement, which would otherwise get the
    // default mode for new files.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Scratch::read(victim), "the user's");
    EXPECT_TRUE(fs::is_fifo(scratch.path("other.txt.tmp")));

    // A write that cannot be completed keeps what is there and leaves no file behind.
    const fs::path folder = scratch.path("folder");
    fs::create_directories(folder / "inside");
    // The target is a folder, so the failure comes only at the rename, when the temporary file is
    // already written. That makes it a test of the clean-up too.
    EXPECT_FALSE(WriteWholeFile(folder, "new", &error));
    EXPECT_NE(error.find(folder.string()), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(folder / "inside"));
    // Here the temporary file can't even be created, as its folder is missing.
    EXPECT_FALSE(WriteWholeFile(scratch.path("missing/x.txt"), "new", &error));
    std::vector<std::string> temporaries;
    // Looks for ".tmp" anywhere in the name, since the temporary names end in a random number.
    for (const auto& entry : fs::directory_iterator(scratch.root()))
        if (entry.path().filename().string().find(".tmp") != std::string::npos)
            temporaries.push_back(entry.path().filename().string());
    std::sort(temporaries.begin(), temporaries.end());
    EXPECT_EQ(temporaries, (Lines{"list.txt.tmp", "other.txt.tmp"}));  // the planted two only
}

TEST(Files, DateTimeToStrInTheCLocale) {
    const double day = 43832, second = 1.0 / 86400;  // 2020-01-02
    EXPECT_EQ(DateTimeToStr(day + (3 * 3600 + 4 * 60 + 4) * second), "01/02/20 03:04:04");
    // At exact midnight the time part is left out.
    EXPECT_EQ(DateTimeToStr(day), "01/02/20");
    // 0.9999999 of a day is 86399.991 seconds, which rounds to 86400 and so carries into the next
    // date.
    EXPECT_EQ(DateTimeToStr(day + 0.9999999), "01/03/20");  // rounds to the next midnight
    EXPECT_EQ(DateTimeToStr(0), "");
}

// Read-only means no write bit at all, whoever asks (root may write to any file).
TEST(Files, ReadOnlyIsTheModeNotTheAccess) {
    Scratch scratch;
    const fs::path file = scratch.write("doc.CATPart", "x");
    // Fixed, so that the modes expected below don't depend on the shell that starts the test.
    const mode_t saved = ::umask(027);
    struct Case {
        mode_t before;
        bool readOnly;
        mode_t after;
    } cases[] = {
        {0644, true, 0444},  {0775, true, 0555},  {0200, true, 0000},  {0444, false, 0644},
        {0555, false, 0755}, {0400, false, 0600}, {0664, false, 0664},
    };
    // Read-only removes the write bit of owner, group and others, even where it is the only bit:
    // 0200 becomes 0000. Going back gives write permission to the owner alone, 0444 to 0644, and
    // leaves a mode that is already writable, such as 0664, as it is.
    for (const Case& c : cases) {
        ASSERT_EQ(::chmod(file.c_str(), c.before), 0);
        EXPECT_EQ(FileIsReadOnly(file.string()), (c.before & 0222) == 0) << std::oct << c.before;
        std::string error;
        EXPECT_TRUE(SetFileReadOnly(file.string(), c.readOnly, &error)) << error;
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.after) << std::oct << c.before;
        EXPECT_EQ(FileIsReadOnly(file.string()), c.readOnly);
    }
    ::umask(saved);

    std::string error;
    // A missing file doesn't count as read-only, while trying to change it fails with a message
    // that names it.
    EXPECT_FALSE(FileIsReadOnly(scratch.path("missing").string()));
    EXPECT_FALSE(SetFileReadOnly(scratch.path("missing").string(), true, &error));
    EXPECT_NE(error.find("missing"), std::string::npos);
}
