/*
 * Runs the install sequence against real files in a scratch folder and compares the disk, the
 * uninstall entry and uninstall.log with expectations written out by hand. The helpers in the
 * unnamed namespace pack a small suite, wrap it in a request and build the log text that must
 * result; the tests then change the request's tasks, its hooks or what already lies in the folder,
 * and look at what install leaves behind. A successful install deletes its archive, so installing
 * again in the same test needs a freshly built one.
 */
#include "install.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>

#include "platform/process.h"
#include "platform/registry.h"
#include "platform/zip.h"
#include "testing/child.h"
#include "testing/scratch.h"
#include "testing/wait.h"

namespace fs = std::filesystem;
using testing_support::Scratch;
using namespace tessasetup;

namespace {

// Must stay above kResources, which stores pointers into this string's buffer. Objects of one
// source file are initialised from top to bottom, so in the reverse order data() would be called
// on a string that is not constructed yet.
const std::string kUninstallerBytes = "#!/bin/sh\nexit 0\n";

// The bytes are given as a begin and an end pointer, the end one past the last byte, so the
// string's closing zero is not part of the resource.
const resources::Resource kResources[] = {
    {"Uninstaller", reinterpret_cast<const unsigned char*>(kUninstallerBytes.data()),
     reinterpret_cast<const unsigned char*>(kUninstallerBytes.data()) + kUninstallerBytes.size(),
     resources::Kind::Program},
};

// perms::all is 07777, so a set-uid, set-gid or sticky bit also breaks a comparison with 0755. A
// missing file has unknown permissions, which the mask turns into 07777, so it matches none of the
// expected modes either.
fs::perms mode(const fs::path& file) {
    return fs::status(file).permissions() & fs::perms::all;
}

// A small suite: the program at the top, a sub-folder of tools with a program, data with a name
// outside ASCII, the icon, a dot-file.
fs::path fixtureArchive(const Scratch& scratch) {
    std::vector<platform::zip::Entry> entries;
    // Puts the content on disk under fixture/ and pairs that file with its name in the archive.
    // The mode is set on the source file before the archive is written; the first test expects it
    // back after unpacking, 0755 for programs and 0644 for the readme.
    auto add = [&](const std::string& name, const std::string& content, bool program = false) {
        fs::path file = scratch.write("fixture/" + name, content);
        if (program) fs::permissions(file, fs::perms(0755));
        entries.push_back({name, file});
    };
    add("Tessa", "#!/bin/sh\nexit 0\n", true);
    add("icon.ico", "icon");
    add("icon.png", "picture");
    add("Tools/readme.txt", "help");
    add("Tools/Eraseafter", "#!/bin/sh\nexit 0\n", true);
    add("Data/Client.ini", "[Server]\r\nPort=5000\r\n");
    add("Data/Maß.txt", "umlaut");
    add(".hidden", "dot");
    // The path is the same on each call, so a scratch folder holds one fixture archive at a time.
    const fs::path archive = scratch.temp() / "tmp.zip";
    std::string error;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and only
    // compile in void functions. After a failure the path is still returned and the test runs on.
    EXPECT_TRUE(platform::zip::writeArchive(archive, entries, "", {}, &error)) << error;
    return archive;
}

// Builds a new archive on each call. Tasks and configuration keep their defaults: desktop and menu
// entries on, for all users, and "-" as the extension. The resources are only a view of the static
// array, so the request can be copied and reassigned freely.
InstallRequest requestFor(const Scratch& scratch, const fs::path& folder) {
    InstallRequest request;
    request.folder = folder;
    request.archive = fixtureArchive(scratch);
    request.resources = kResources;
    return request;
}

// Lists files and folders alike, relative to the given folder. The set makes the comparison
// independent of the order in which the directory is read.
std::set<std::string> filesBelowScratch(const Scratch& scratch, const std::string& folder) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(scratch.path(folder)))
        files.insert(entry.path().lexically_relative(scratch.path(folder)).string());
    return files;
}

// Written out without logLines, so a change of the log's format shows up as a failure here. Every
// line ends in CRLF, and an empty desktop or menu path still takes up its line: with both empty,
// the key is followed by two blank lines and then "-".
std::string expectedLog(const std::string& folder, const std::string& desktop,
                        const std::string& menu, const std::vector<std::string>& items) {
    std::string text = "Tessarix\r\n" + folder +
                       "\r\nSOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessa\r\n" +
                       desktop + "\r\n" + menu + "\r\n-\r\nempty\r\nempty\r\n";
    for (const auto& item : items)
        text += folder + "/" + item + "\r\n";
    return text + folder + "/uninstall.log\r\n";
}

// The order counts, since the log is compared as one text: first the names at the top of the
// folder, then those inside sub-folders, each group sorted without regard to case ("icon.png"
// before "Tessa"). The ß is expected as the single byte DF; the escape ends at the dot, which is
// no hex digit. The archive's .hidden has no line here.
const std::vector<std::string> kInstalledItems = {"Data",
                                                  "icon.ico",
                                                  "icon.png",
                                                  "Tessa",
                                                  "Tools",
                                                  "uninstall",
                                                  "Data/Client.ini",
                                                  "Data/Ma\xDF.txt",
                                                  "Tools/Eraseafter",
                                                  "Tools/readme.txt"};

}  // namespace

TEST(Install, WritesFilesShortcutsEntryAndLog) {
    Scratch scratch(Scratch::Home::Own);
    // Asked for only once the scratch folder has set up its own home, because the expected default
    // lies below that home.
    const std::string folder = defaultInstallFolder(Configuration{});
    EXPECT_EQ(folder, scratch.home().string() + "/.local/opt/Tessa");
    InstallRequest request = requestFor(scratch, folder);
    std::vector<Notice> notices;
    // A value no progress call gives, so the check for 100 also fails when the hook is never
    // called.
    double last = -1;
    InstallHooks hooks;
    hooks.progress = [&](double percent, const std::string&) { last = percent; };
    hooks.notice = [&](Notice n) { notices.push_back(n); };
    ASSERT_EQ(install(request, hooks), InstallResult::Installed);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(last, 100);

    EXPECT_EQ(Scratch::read(fs::path(folder) / "Data/Client.ini"), "[Server]\r\nPort=5000\r\n");
    EXPECT_EQ(mode(fs::path(folder) / "Tessa"), fs::perms(0755));
    EXPECT_EQ(mode(fs::path(folder) / "Tools/Eraseafter"), fs::perms(0755));
    EXPECT_EQ(mode(fs::path(folder) / "Tools/readme.txt"), fs::perms(0644));
    // The uninstaller is not in the archive but comes from the request's resources, and it must be
    // executable all the same.
    EXPECT_EQ(mode(fs::path(folder) / "uninstall"), fs::perms(0755));
    EXPECT_EQ(Scratch::read(fs::path(folder) / "uninstall"), kUninstallerBytes);
    EXPECT_FALSE(fs::exists(request.archive));

    // "All users" (chosen at start): every user's menu, with the program and its removal.
    const std::string desktop = (scratch.home() / "Desktop/Tessarix.desktop").string();
    const std::string menu = (scratch.systemData() / "applications/Tessa").string();
    const std::string look =
        "Icon=" + folder + "/icon.png\nCategories=Graphics;Science;Engineering;\n";
    // Each entry is checked against the program it has to start. The newline after the closing
    // quote in the Exec search means that nothing may follow the program's path, and Icon and
    // Categories are searched as one text, so they must be neighbours in this order.
    for (const auto& [entry, program] :
         {std::pair{desktop, folder + "/Tessa"},
          std::pair{menu + "/Tessarix.desktop", folder + "/Tessa"},
          std::pair{menu + "/Uninstall Tessarix.desktop", folder + "/uninstall"}}) {
        SCOPED_TRACE(entry);
        const std::string text = Scratch::read(entry);
        EXPECT_NE(text.find("Exec=\"" + program + "\"\n"), std::string::npos) << text;
        EXPECT_NE(text.find(look), std::string::npos) << text;
    }
    EXPECT_FALSE(fs::exists(scratch.home() / ".local/share/applications/Tessa"));

    platform::registry::Registry registry;
    const std::string key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessa";
    // A missing value becomes "(none)", which keeps an empty optional from being dereferenced and
    // gives a readable failure.
    auto value = [&](const char* name) {
        auto v = registry.value(platform::registry::Root::LocalMachine, key, name);
        return v ? v->text : std::string("(none)");
    };
    EXPECT_EQ(value("DisplayName"), "Tessarix");
    // The uninstall entry takes icon.ico, while the desktop and menu entries above take icon.png;
    // the suite has to carry both.
    EXPECT_EQ(value("DisplayIcon"), folder + "/icon.ico");
    EXPECT_EQ(value("UninstallString"), folder + "/uninstall");
    EXPECT_EQ(value("Publisher"), "Tessarix");

    EXPECT_EQ(Scratch::read(fs::path(folder) / "uninstall.log"),
              expectedLog(folder, desktop, menu, kInstalledItems));
}

TEST(Install, LogListsOnlyWhatTheInstallWrote) {
    Scratch scratch(Scratch::Home::Own);
    const std::string folder = scratch.path("Suite").string();
    // Both files, and with them the folders Suite and Suite/Tools, are there before the install.
    // None of them may get an item line in the log, although the install writes its own files into
    // Tools.
    scratch.write("Suite/notes.txt", "the user's");
    scratch.write("Suite/Tools/mine.txt", "the user's too");
    InstallRequest request = requestFor(scratch, folder);
    request.tasks.desktop = false;
    request.tasks.menu = false;
    // The hooks are empty functions here. Calling an empty std::function throws, so this also
    // covers an install that runs without hooks.
    ASSERT_EQ(install(request, {}), InstallResult::Installed);
    // Tools existed already: not this install's folder.
    std::vector<std::string> items = {"Data",
                                      "icon.ico",
                                      "icon.png",
                                      "Tessa",
                                      "uninstall",
                                      "Data/Client.ini",
                                      "Data/Ma\xDF.txt",
                                      "Tools/Eraseafter",
                                      "Tools/readme.txt"};
    EXPECT_EQ(Scratch::read(scratch.path("Suite/uninstall.log")),
              expectedLog(folder, "", "", items));

    // Again into the same folder: the older log's items count, its own path stands twice.
    request.archive = fixtureArchive(scratch);
    ASSERT_EQ(install(request, {}), InstallResult::Installed);
    // Index 5 is the place after "uninstall" and before "Data/Client.ini", where the sorted
    // top-level names put it; expectedLog adds the same path again at the end. Data is still
    // listed although the second run finds it in place, because the first log named it. Tools was
    // in neither run's items and stays out.
    items.insert(items.begin() + 5, "uninstall.log");
    EXPECT_EQ(Scratch::read(scratch.path("Suite/uninstall.log")),
              expectedLog(folder, "", "", items));
}

TEST(Install, ExistingShortcutsStayUnchanged) {
    Scratch scratch(Scratch::Home::Own);
    const fs::path desktop = scratch.write("home/Desktop/Tessarix.desktop", "someone else's");
    InstallRequest request = requestFor(scratch, scratch.path("Suite"));
    // A shortcut that is already there is no failure: the install still ends as Installed.
    ASSERT_EQ(install(request, {}), InstallResult::Installed);
    EXPECT_EQ(Scratch::read(desktop), "someone else's");
}

TEST(Install, EntriesLeavingTheFolderFailAndWriteNothingOutside) {
    struct Case {
        const char* what;
        std::string name;  // "@" stands for an absolute path into the scratch folder
    };
    // In each case a harmless first.txt comes before the bad entry, so the install meets the bad
    // one with good content ahead of it. "C:\\x" would be an ordinary file name on Linux and must
    // be refused nevertheless.
    const Case cases[] = {
        {"dot-dot", "../x"}, {"absolute", "@"}, {"drive letter", "C:\\x"}, {"link", "link"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scratch folder for each case, so nothing written in one case can be found by the
        // checks of the next.
        Scratch scratch(Scratch::Home::Own);
        const fs::path archive = scratch.temp() / "tmp.zip";
        fs::path source = scratch.write("in/first.txt", "first");
        std::string error;
        if (c.name == "link") {
            fs::create_directories(scratch.path("outside"));
            fs::create_directory_symlink(scratch.path("outside"), scratch.path("in/link"));
            scratch.write("in/link/x", "through the link");
            // The -y switch makes zip store the link as a link instead of what it points to. The
            // archive then holds first the link and after it link/x, so plain unpacking would
            // create the link and write x through it into the outside folder.
            ASSERT_EQ(std::system(("cd '" + scratch.path("in").string() + "' && zip -qy '" +
                                   archive.string() + "' first.txt link link/x")
                                      .c_str()),
                      0);
            // Writing in/link/x above went through the link and left this file outside. Without
            // removing it, the check after the install would find it and fail although the install
            // wrote nothing there.
            fs::remove(scratch.path("outside/x"));
        } else {
            const std::string name = c.name == "@" ? scratch.path("x").string() : c.name;
            ASSERT_TRUE(platform::zip::writeArchive(
                archive, {{"first.txt", source}, {name, source}}, "", {}, &error))
                << error;
        }
        InstallRequest request;
        request.folder = scratch.path("Suite");
        request.archive = archive;
        request.resources = kResources;
        EXPECT_EQ(install(request, {}), InstallResult::ArchiveError);
        // Serves two cases: "../x" seen from Suite and the absolute path that replaces "@" both
        // lead to this same file.
        EXPECT_FALSE(fs::exists(scratch.path("x")));
        EXPECT_FALSE(fs::exists(scratch.path("outside/x")));
        // first.txt must not be left behind either. is_empty throws for a missing folder, so Suite
        // itself has to exist after the failure.
        EXPECT_TRUE(fs::is_empty(scratch.path("Suite")));
    }
}

TEST(Install, StopBetweenEntriesAndGivingUp) {
    Scratch scratch(Scratch::Home::Own);
    const std::string folder = scratch.path("New/Suite").string();
    InstallRequest request = requestFor(scratch, folder);
    int asked = 0;
    InstallHooks hooks;
    // The first question is answered with no and the second with yes, so the install stops after
    // it has begun. The counter is never reset: in the second install below, the very first
    // question already gets a yes.
    hooks.stopRequested = [&] { return ++asked > 1; };
    ASSERT_EQ(install(request, hooks), InstallResult::Stopped);
    EXPECT_FALSE(fs::exists(fs::path(folder) / "uninstall.log"));
    EXPECT_TRUE(abandonInstall(folder, false));
    EXPECT_FALSE(fs::exists(folder));

    scratch.write("Old/Suite/notes.txt", "kept");
    request = requestFor(scratch, scratch.path("Old/Suite"));
    ASSERT_EQ(install(request, hooks), InstallResult::Stopped);
    // With existedBefore true the call succeeds without removing the folder, so the user's notes
    // are still readable.
    EXPECT_TRUE(abandonInstall(scratch.path("Old/Suite").string(), true));
    EXPECT_EQ(Scratch::read(scratch.path("Old/Suite/notes.txt")), "kept");
}

TEST(Install, FolderThatCannotBeMade) {
    Scratch scratch(Scratch::Home::Own);
    scratch.write("file", "a file, not a folder");
    // The parent is a regular file, so no user, root included, can create a folder below it.
    InstallRequest request = requestFor(scratch, scratch.path("file/Suite"));
    EXPECT_EQ(install(request, {}), InstallResult::FolderNotCreated);
    // Nor is a folder that is no full path: nothing lands below the working folder.
    request = requestFor(scratch, "Suite-relative");
    EXPECT_EQ(install(request, {}), InstallResult::FolderNotCreated);
    EXPECT_FALSE(fs::exists("Suite-relative"));
}

// "Is it running" asks about the install's own files: the same program started from another
// folder is another installation's, and never blocks; the installed file itself does.
TEST(Install, RunningProgramsOfTheInstallFolder) {
    Scratch scratch(Scratch::Home::Own);
    const fs::path archive = fixtureArchive(scratch);
    const std::string folder = scratch.path("Suite").string();
    // A child that has just been started may not show its program yet. Waiting until its path is
    // the expected one keeps the checks below from passing or failing by chance of timing.
    auto becomes = [](const testing_support::Child& child, const fs::path& program) {
        return testing_support::waitUntil(
            [&] { return platform::process::programPath(uint32_t(child.pid())) == program; });
    };
    // Lies at Tools/Eraseafter like the suite's own copy, so the decoy differs only in the folder
    // above.
    const fs::path elsewhere =
        testing_support::idleProgramNamed(scratch.path("elsewhere/Tools"), "Eraseafter");
    testing_support::Child decoy(elsewhere, {"600"});
    ASSERT_TRUE(becomes(decoy, elsewhere));
    EXPECT_TRUE(runningPrograms(archive, {folder}).empty());

    // A data file of that name is never asked about; the program is.
    const fs::path installed =
        testing_support::idleProgramNamed(scratch.path("Suite/Tools"), "Eraseafter");
    testing_support::Child own(installed, {"600"});
    ASSERT_TRUE(becomes(own, installed));
    // The result is the bare file name, without Tools/. The decoy is still running at this point,
    // so the single element also shows that it is not counted.
    EXPECT_EQ(runningPrograms(archive, {folder}), std::vector<std::string>{"Eraseafter"});
    EXPECT_TRUE(runningPrograms(archive, {scratch.path("Other").string()}).empty());
}

TEST(Install, KnownFoldersAreTheDefaultAndTheRegisteredOne) {
    Scratch scratch(Scratch::Home::Own);
    const Configuration configuration;
    EXPECT_EQ(knownInstallFolders(configuration),
              std::vector<std::string>{defaultInstallFolder(configuration)});
    // The entry names the uninstaller, not the folder; the install folder is the one that holds
    // this program, so .../Suite/uninstall must yield .../Suite, listed after the default.
    platform::registry::Registry().setValue(
        platform::registry::Root::LocalMachine,
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessa", "UninstallString",
        platform::registry::Value::string(scratch.path("Suite/uninstall").string()));
    EXPECT_EQ(knownInstallFolders(configuration),
              (std::vector<std::string>{defaultInstallFolder(configuration),
                                        scratch.path("Suite").string()}));
}

// Folders as users type them become full paths before anything is written, or are refused.
TEST(Install, TypedFoldersBecomeFullPaths) {
    const fs::path home = "/home/anna";
    const fs::path working = "/srv/setup";
    // "x/../y//z/" starts in /srv/setup; x and ".." cancel out, the doubled and the trailing slash
    // go, and /srv/setup/y/z remains. A "~" counts only at the start, so "a~/x" is an ordinary
    // relative folder. "~root" takes the home from the machine's user database and expects /root
    // there. An empty home or working folder leads to a refusal when the typed text depends on it.
    const struct {
        std::string typed;
        fs::path home, working;
        std::optional<std::string> folder;  // nullopt: refused
    } cases[] = {
        {"~/apps/Tessa", home, working, "/home/anna/apps/Tessa"},
        {"~", home, working, "/home/anna"},
        {"~/", home, working, "/home/anna"},
        {"./x", home, working, "/srv/setup/x"},
        {"x", home, working, "/srv/setup/x"},
        {"x/../y//z/", home, working, "/srv/setup/y/z"},
        {"/opt//Tessa/./", home, working, "/opt/Tessa"},
        {"~/my apps", home, working, "/home/anna/my apps"},
        {"a~/x", home, working, "/srv/setup/a~/x"},
        {"~root/Tessa", home, working, "/root/Tessa"},
        {"~no-such-user-of-this-machine/x", home, working, std::nullopt},
        {"", home, working, std::nullopt},
        {"~/x", "", working, std::nullopt},
        {"x", home, "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string error;
        const auto folder = installFolderFromTyped(c.typed, c.home, c.working, &error);
        EXPECT_EQ(folder, c.folder);
        // Checks both directions: a refusal must give a reason, and a success must leave the error
        // empty.
        EXPECT_EQ(error.empty(), c.folder.has_value()) << error;
    }
}

// A link in the install folder would lead the files out of it, over what the user keeps there
// and out of reach of the uninstall: the install refuses before anything is written.
TEST(Install, LinksOutOfTheFolderAreRefused) {
    const struct {
        const char* what;
        const char* link;    // in the install folder
        const char* points;  // below the scratch folder
    } cases[] = {
        {"a folder", "Tools", "elsewhere"},
        {"a file", "icon.ico", "elsewhere/readme.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch scratch(Scratch::Home::Own);
        const fs::path users = scratch.write("elsewhere/readme.txt", "the user's own");
        // Taken before the install, so that even a rewrite with the same content would be noticed.
        const auto before = fs::last_write_time(users);
        fs::create_directories(scratch.path("Suite"));
        fs::create_symlink(scratch.path(c.points), scratch.path("Suite") / c.link);
        InstallRequest request = requestFor(scratch, scratch.path("Suite"));
        EXPECT_EQ(linkOnTheWay(request.archive, scratch.path("Suite").string()),
                  (scratch.path("Suite") / c.link).string());
        // A link already in the install folder has its own result; a link that arrives inside the
        // archive ends as ArchiveError in the test above.
        EXPECT_EQ(install(request, {}), InstallResult::LinkInFolder);
        EXPECT_EQ(Scratch::read(users), "the user's own");
        EXPECT_EQ(fs::last_write_time(users), before);
        EXPECT_EQ(filesBelowScratch(scratch, "elsewhere"), std::set<std::string>{"readme.txt"});
        // The recursive iterator lists a link to a folder but does not descend into it. For the
        // Tools case the set therefore holds just "Tools", not the readme.txt behind it.
        EXPECT_EQ(filesBelowScratch(scratch, "Suite"), std::set<std::string>{c.link});
    }
}

// The menu entries go where the chosen scope puts them; "All users" without the rights for
// every user's menu fails as such, with the registration message, and the files stay installed.
TEST(Install, MenuScopes) {
    Scratch scratch(Scratch::Home::Own);
    const std::string folder = scratch.path("Suite").string();
    const fs::path own = scratch.home() / ".local/share/applications/Tessa";
    InstallRequest request = requestFor(scratch, folder);
    request.tasks.desktop = false;
    request.tasks.allUsers = false;
    std::vector<Notice> notices;
    InstallHooks hooks;
    hooks.notice = [&](Notice n) { notices.push_back(n); };
    // With allUsers off the entries belong in the user's own menu below the home folder, and the
    // system's menu folder must stay without them.
    ASSERT_EQ(install(request, hooks), InstallResult::Installed);
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(fs::exists(own / "Tessarix.desktop"));
    EXPECT_TRUE(fs::exists(own / "Uninstall Tessarix.desktop"));
    EXPECT_FALSE(fs::exists(scratch.systemData() / "applications/Tessa"));

    // No system menu folder this user may write to: not even root makes one below a file.
    scratch.write("blocked", "a file, not a folder");
    ::setenv("XDG_DATA_DIRS", scratch.path("blocked/share").c_str(), 1);
    const std::string other = scratch.path("Other").string();
    request = requestFor(scratch, other);
    request.tasks.desktop = false;
    request.tasks.allUsers = true;
    ASSERT_EQ(install(request, hooks), InstallResult::Installed);
    // The list is shared with the first install, which left it empty, so exactly one notice must
    // come from this one.
    EXPECT_EQ(notices, std::vector<Notice>{Notice::RegistrationFailed});
    EXPECT_TRUE(fs::exists(fs::path(other) / "Tessa"));
    const std::string log = Scratch::read(fs::path(other) / "uninstall.log");
    // The first CRLF ends the line with the uninstall key, the next two are the blank desktop and
    // menu lines, and then comes "-". The desktop line is blank because the task was off, the menu
    // line because creating the entries failed.
    EXPECT_NE(log.find("\r\n\r\n\r\n-\r\n"), std::string::npos) << "no desktop, no menu: " << log;
    // The user's own menu holds only the first install's entries.
    std::set<std::string> entries;
    for (const auto& entry : fs::directory_iterator(own))
        entries.insert(entry.path().filename().string());
    EXPECT_EQ(entries, (std::set<std::string>{"Tessarix.desktop", "Uninstall Tessarix.desktop"}));
}

TEST(Install, Texts) {
    // One sample for each kind of trigger: a blank, an umlaut alone, ß inside a word, either
    // bracket alone and a capital umlaut.
    for (const char* text : {"a b", "ä", "Maß", "x(", "y)", "Ö"})
        EXPECT_TRUE(hasSpecialCharacters(text)) << text;
    for (const char* text : {"plain", "/home/user/.local/opt/Tessa", ""})
        EXPECT_FALSE(hasSpecialCharacters(text)) << text;
    EXPECT_EQ(cleanPath("/a//b/"), "/a/b");
    // The members not named keep their defaults. A missing dot is added, an existing one is not
    // doubled, and "-" stays as it is because it means no association.
    EXPECT_EQ(normalized({.extension = "xyz"}).extension, ".xyz");
    EXPECT_EQ(normalized({.extension = ".xyz"}).extension, ".xyz");
    EXPECT_EQ(normalized({}).extension, "-");
}
