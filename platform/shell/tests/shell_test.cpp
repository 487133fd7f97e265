/*
 * Exercises the shell functions with real processes, files and registry values. Small recorder
 * scripts stand in for the programs to be started: they write down their arguments, and
 * awaitRecord() picks the result up, which shows exactly what reached the program. FakeXdgOpen
 * puts such a script in front of the real xdg-open, so nothing opens on the desktop. Tests that
 * change environment variables alter the whole process and put back PATH, HOME and XDG_DATA_DIRS
 * afterwards.
 */
#include "platform/shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/registry.h"
#include "testing/scratch.h"
#include "testing/wait.h"

using namespace platform::shell;
using platform::registry::Registry;
using platform::registry::Root;
using platform::registry::Value;
using testing_support::Scratch;
namespace fs = std::filesystem;

namespace {

// A failed ASSERT leaves only this helper; the calling test carries on and fails at its later
// checks as well.
void setDefault(const std::string& key, const std::string& text) {
    ASSERT_TRUE(Registry().setValue(Root::ClassesRoot, key, "", Value::string(text)));
}

// A program that writes its arguments, one per line, to <its folder>/record.txt.
fs::path recorder(const Scratch& scratch, const std::string& relative) {
    // The script writes to a temporary name and renames it at the end. awaitRecord() waits only
    // for the file to exist, so writing in place could let it read half a record.
    fs::path program = scratch.write(relative,
                                     "#!/bin/sh\nout=\"$(dirname \"$0\")/record.txt\"\n"
                                     "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > "
                                     "\"$out.tmp\"\nmv \"$out.tmp\" \"$out\"\n");
    // Without the execute bit resolveProgram would pass over the script.
    fs::permissions(program, fs::perms::owner_all);
    return program;
}

// open() returns without waiting for the program, so the record has to be awaited.
std::string awaitRecord(const fs::path& folder) {
    fs::path record = folder / "record.txt";
    testing_support::waitUntil([&] { return fs::exists(record); });
    return Scratch::read(record);
}

// Puts a recording "xdg-open" first in PATH for the lifetime of the object.
class FakeXdgOpen {
public:
    explicit FakeXdgOpen(const Scratch& scratch) : folder_(scratch.path("bin")) {
        recorder(scratch, "bin/xdg-open");
        const char* path = std::getenv("PATH");
        // Copied into a string because the pointer from getenv may become invalid once setenv
        // changes the variable.
        saved_ = path ? path : "";
        ::setenv("PATH", (folder_.string() + ":" + saved_).c_str(), 1);
    }
    // Later tests must find the PATH they would have had without this object.
    ~FakeXdgOpen() { ::setenv("PATH", saved_.c_str(), 1); }
    std::string record() const { return awaitRecord(folder_); }

private:
    fs::path folder_;
    std::string saved_;
};

}  // namespace

// Raw strings show the command lines character by character. Quotes inside a word group without
// splitting it, so a"b c"d is the single argument "ab cd". A pair of quotes alone gives one empty
// argument, while an empty line gives none.
TEST(Shell, SplitsCommandLinesAsWindowsDoes) {
    struct Case {
        const char* line;
        std::vector<std::string> args;
    } cases[] = {
        {R"("C:\Program Files\x\cnext.exe" -macro "%1")",
         {R"(C:\Program Files\x\cnext.exe)", "-macro", "%1"}},
        {"  a\tb  c ", {"a", "b", "c"}},
        {R"(a"b c"d)", {"ab cd"}},
        {R"(a\\\"b)", {R"(a\"b)"}},      // 2n+1 backslashes: n and a literal quote
        {R"("a\\" b)", {R"(a\)", "b"}},  // 2n backslashes: n, the quote ends the group
        {R"(a\b\\c)", {R"(a\b\\c)"}},    // backslashes not before a quote stay
        {R"("say ""hi""")", {R"(say "hi")"}},
        {R"("")", {""}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitCommandLine(c.line), c.args) << c.line;
}

TEST(Shell, AssociationTable) {
    Scratch scratch;
    // Registered in lower case but asked for as "CATScript" below, so the lookup must ignore
    // letter case.
    setDefault(".catscript", "CATIA.Script");
    setDefault("CATIA.Script\\shell\\open\\command", "\"/opt/catia/code/bin/cnext\" -macro \"%1\"");
    setDefault(".direct\\shell\\open\\command", "viewer %1");
    // This extension has both a command of its own and a program id, to show which one counts.
    setDefault(".direct", "Ignored.Class");
    // The program id names a class without a command, which must give no result; so must the empty
    // id in the next line.
    setDefault(".orphan", "Missing.Class");
    setDefault(".emptyclass", "");

    EXPECT_EQ(associatedCommand("CATScript"), "\"/opt/catia/code/bin/cnext\" -macro \"%1\"");
    EXPECT_EQ(associatedCommand(".CATScript"), associatedCommand("catscript"));
    EXPECT_EQ(associatedCommand("direct"), "viewer %1");  // the extension's own command first
    EXPECT_FALSE(associatedCommand("orphan"));
    EXPECT_FALSE(associatedCommand("emptyclass"));
    EXPECT_FALSE(associatedCommand("none"));
    EXPECT_FALSE(associatedCommand(""));
}

TEST(Shell, CommandArgumentsFillTheFileInAfterSplitting) {
    // The name holds quotes, a blank and a semicolon. If it were filled in before splitting, it
    // would fall apart into several arguments.
    const fs::path file = "/data/a \"b\" c;rm -rf x.CATScript";
    EXPECT_EQ(commandArguments("\"/opt/x y/cnext\" -macro \"%1\"", file),
              (std::vector<std::string>{"/opt/x y/cnext", "-macro", file.string()}));
    EXPECT_EQ(commandArguments("viewer %1", file),
              (std::vector<std::string>{"viewer", file.string()}));
    // A placeholder may be part of an argument: --file=%L becomes --file=/f, and nothing is
    // appended.
    EXPECT_EQ(commandArguments("viewer --file=%L", "/f"),
              (std::vector<std::string>{"viewer", "--file=/f"}));
    // Without a placeholder the file becomes the last argument.
    EXPECT_EQ(commandArguments("viewer -v", "/f"),
              (std::vector<std::string>{"viewer", "-v", "/f"}));
}

TEST(Shell, OpensAFileThroughItsAssociationWithoutAShell) {
    Scratch scratch;
    // The blank in the folder name makes the quotes around the program in the registered command
    // necessary.
    fs::path program = recorder(scratch, "code dir/bin/cnext");
    setDefault(".CATScript", "CATIA.Script");
    setDefault("CATIA.Script\\shell\\open\\command",
               "\"" + program.string() + "\" -macro \"%1\" /batch");
    // A shell would act on the quotes, the $(...) and the semicolon in this name. Started
    // directly, the program must receive all of it as one argument.
    fs::path macro = scratch.write("my \"odd\" $(touch pwned);x.CATScript", "Sub CATMain\n");

    std::string error;
    ASSERT_TRUE(open(macro.string(), {}, {}, &error)) << error;
    // The file takes the place of "%1" between the two fixed arguments and is not added again at
    // the end.
    EXPECT_EQ(awaitRecord(program.parent_path()), "-macro\n" + macro.string() + "\n/batch\n");
    EXPECT_FALSE(fs::exists(scratch.path("pwned")));
}

TEST(Shell, AssociationWithAMissingProgramFails) {
    Scratch scratch;
    setDefault(".abc\\shell\\open\\command", "\"/no/such/program\" \"%1\"");
    // The file must exist, because open() looks up associations only for existing files.
    fs::path file = scratch.write("x.abc", "");
    std::string error;
    EXPECT_FALSE(open(file.string(), {}, {}, &error));
    // The message has to name the missing program, not only the file that was to be opened.
    EXPECT_NE(error.find("/no/such/program"), std::string::npos);
}

TEST(Shell, OpensAProgramByNameWithItsParameters) {
    Scratch scratch;
    fs::path program = recorder(scratch, "tools/pictorama");
    std::string error;
    // ".exe" dropped and letter case ignored, as the suite's program names are written.
    ASSERT_TRUE(open((scratch.path("tools") / "Pictorama.EXE").string(),
                     "-open \"a file.bom\" x\\\"y", {}, &error))
        << error;
    // The parameters follow the command line rules: the quoted part stays one argument without its
    // quotes, and x\"y arrives as x"y.
    EXPECT_EQ(awaitRecord(program.parent_path()), "-open\na file.bom\nx\"y\n");
    EXPECT_EQ(resolveProgram(scratch.path("tools") / "PICTORAMA"), program);
    // The whole name must match, so a mere beginning of it finds nothing.
    EXPECT_FALSE(resolveProgram(scratch.path("tools") / "pictoram"));
}

TEST(Shell, UnassociatedFilesFoldersAndAddressesGoToTheDesktop) {
    Scratch scratch;
    // Declared after the Scratch, so it is destroyed first and PATH stops naming the folder before
    // the Scratch goes away.
    FakeXdgOpen xdg(scratch);
    struct Case {
        std::string target;
        std::string handed;
    } cases[] = {
        {"www.example.org", "http://www.example.org"},
        {"HTTPS://example.org/a?b=c", "HTTPS://example.org/a?b=c"},
        {scratch.write("doc.unknownext", "x").string(), scratch.path("doc.unknownext").string()},
        {scratch.root().string(), scratch.root().string()},
    };
    for (const auto& c : cases) {
        // Removes the record of the previous row; otherwise awaitRecord() would return at once
        // with the old target.
        fs::remove(scratch.path("bin/record.txt"));
        std::string error;
        ASSERT_TRUE(open(c.target, {}, {}, &error)) << c.target << ": " << error;
        EXPECT_EQ(xdg.record(), c.handed + "\n") << c.target;
    }
}

TEST(Shell, MissingTargetFails) {
    Scratch scratch;
    std::string error;
    // No such file exists and no program has that name either, so the last step of open() reports
    // the failure.
    EXPECT_FALSE(open(scratch.path("nothing here.txt").string(), {}, {}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(open("", {}, {}, &error));
}

TEST(Shell, IsUrl) {
    for (const char* yes : {"http://a", "HTTPS://a", "ftp://a", "Ftps://a", "php://x", "WWW.a.de"})
        EXPECT_TRUE(isUrl(yes)) << yes;
    for (const char* no : {"mailto:a@b.de", "a@b.de", "/home/x", "C:\\x", "www", "xhttp://a"})
        EXPECT_FALSE(isUrl(no)) << no;
}

TEST(Shell, ShortcutIsWrittenOnceAndQuoted) {
    Scratch scratch;
    fs::path target = recorder(scratch, "prog dir/Tessa");
    fs::path folder = scratch.path("menu");
    // The empty name makes the shortcut take the target's file name, hence Tessa.desktop below.
    ASSERT_TRUE(createShortcut(target, folder, "", "Description ..."));
    fs::path link = folder / "Tessa.desktop";
    const std::string first = Scratch::read(link);
    EXPECT_NE(first.find("Exec=\"" + target.string() + "\"\n"), std::string::npos) << first;
    EXPECT_NE(first.find("Path=" + target.parent_path().string() + "\n"), std::string::npos);
    EXPECT_NE(first.find("Comment=Description ...\n"), std::string::npos);
    // A different target under the same name must fail and leave the first entry as it was, which
    // the next line compares in full.
    EXPECT_FALSE(createShortcut("/bin/sh", folder, "Tessa", "other"));
    EXPECT_EQ(Scratch::read(link), first);

    // Covers the characters that need care in Exec. In the file, "$" appears as \\$, "%" as %% and
    // the single backslash as four; the literal below doubles each backslash once more for C++.
    fs::path odd = recorder(scratch, "a$b/100%\\x");
    ASSERT_TRUE(createShortcut(odd, folder, "Odd", ""));
    EXPECT_NE(Scratch::read(folder / "Odd.desktop")
                  .find("Exec=\"" + scratch.root().string() + "/a\\\\$b/100%%\\\\\\\\x\"\n"),
              std::string::npos)
        << Scratch::read(folder / "Odd.desktop");
}

TEST(Shell, ShortcutCarriesItsLookForTheMenu) {
    Scratch scratch;
    const fs::path target = recorder(scratch, "bin/Tessa");
    const fs::path folder = scratch.path("menu");
    ASSERT_TRUE(createShortcut(target, folder, "Tessarix", "Tessarix",
                               {scratch.path("icon.png"), "Graphics;Engineering;"}));
    const std::string entry = Scratch::read(folder / "Tessarix.desktop");
    EXPECT_NE(entry.find("\nIcon=" + scratch.path("icon.png").string() + "\n"), std::string::npos)
        << entry;
    EXPECT_NE(entry.find("\nCategories=Graphics;Engineering;\n"), std::string::npos) << entry;
    // The default look is empty, and then the keys must be absent altogether, not written with
    // empty values.
    ASSERT_TRUE(createShortcut(target, folder, "Plain", ""));
    const std::string plain = Scratch::read(folder / "Plain.desktop");
    EXPECT_EQ(plain.find("Icon="), std::string::npos);
    EXPECT_EQ(plain.find("Categories="), std::string::npos);
}

// Every user's menu is where the desktop's own tools put it: the first system data folder whose
// menu folder this user may write to; without one, the first, where writing fails.
TEST(Shell, EveryUsersMenuFolder) {
    Scratch scratch;
    fs::create_directories(scratch.path("writable/applications"));
    // A data folder that exists but has no "applications" folder inside, so it must be passed over
    // when a later one is writable.
    fs::create_directories(scratch.path("no menu"));
    const std::string saved = std::getenv("XDG_DATA_DIRS") ? std::getenv("XDG_DATA_DIRS") : "";
    // In the first row the second folder wins although the first exists. In the second the
    // relative entry is skipped. In the third nothing is writable, so the first entry is returned
    // even though it does not exist.
    const struct {
        std::string dataDirs;
        fs::path menu;
    } cases[] = {
        {scratch.path("no menu").string() + ":" + scratch.path("writable").string() + "/",
         scratch.path("writable/applications")},
        {"relative:" + scratch.path("writable").string(), scratch.path("writable/applications")},
        {scratch.path("missing").string() + ":" + scratch.path("no menu").string(),
         scratch.path("missing/applications")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataDirs);
        ::setenv("XDG_DATA_DIRS", c.dataDirs.c_str(), 1);
        EXPECT_EQ(specialFolderPath(CommonPrograms).lexically_normal(), c.menu);
    }
    // An unset and an empty variable were saved alike, and commonApplications treats both as "use
    // the standard folders", so unsetting serves for either.
    if (saved.empty())
        ::unsetenv("XDG_DATA_DIRS");
    else
        ::setenv("XDG_DATA_DIRS", saved.c_str(), 1);
}

TEST(Shell, SpecialFolders) {
    Scratch scratch;
    const char* savedHome = std::getenv("HOME");
    // Copied before HOME is changed, since the pointer from getenv may not survive that.
    std::string home = savedHome ? savedHome : "";
    ::setenv("HOME", scratch.root().c_str(), 1);
    ::setenv("XDG_DATA_HOME", scratch.path("data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", scratch.path("config").c_str(), 1);
    // Only the desktop is configured, so the documents folder below has to come from the fallback
    // under HOME.
    scratch.write("config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    EXPECT_EQ(specialFolderPath(AppData), scratch.path("data"));
    EXPECT_EQ(specialFolderPath(Programs), scratch.path("data") / "applications");
    EXPECT_EQ(specialFolderPath(DesktopDirectory), scratch.path("Schreibtisch"));
    EXPECT_EQ(specialFolderPath(Personal), scratch.path("Documents"));
    EXPECT_EQ(specialFolderPath(0x7777), fs::path());
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_CONFIG_HOME");
    // With the XDG variables gone, the data folder is derived from HOME, which still points to the
    // scratch folder.
    EXPECT_EQ(specialFolderPath(AppData), scratch.path(".local/share"));
    ::setenv("HOME", home.c_str(), 1);
}

TEST(Shell, FileTypeNameFromTheRegistryFirst) {
    Scratch scratch;
    setDefault(".bom", "Strukton.BOM");
    setDefault("Strukton.BOM", "Strukton bill of materials");
    // No such file exists; the extension alone leads to the program id and its description.
    EXPECT_EQ(fileTypeName("/x/a.bom"), "Strukton bill of materials");
    EXPECT_FALSE(fileTypeName("/x/a.txt").empty());  // the desktop's own description
}

TEST(Shell, FileTypeAndUserChoice) {
    Scratch scratch;
    const fs::path program = recorder(scratch, "bin/viewer");
    ASSERT_TRUE(platform::shell::registerFileType("vzk3d", "Tessa.Mesh", "Part mesh", program));
    // Registered without a dot and asked for with one. The command is written under
    // "Shell\Open\Command" and read in lower case, so this also checks that key names ignore case.
    EXPECT_EQ(platform::shell::associatedCommand(".vzk3d"), "\"" + program.string() + "\" \"%1\"");
    EXPECT_EQ(platform::shell::fileTypeName(scratch.path("a.vzk3d")), "Part mesh");
    std::string error;
    // An empty extension is refused with a reason before anything is written.
    EXPECT_FALSE(platform::shell::registerFileType("", "X", "", program, &error));
    EXPECT_FALSE(error.empty());

    // A choice made in the desktop, and its removal.
    EXPECT_FALSE(platform::shell::userChoice("vzk3d"));
    // Writes the full key path by hand instead of using the shell's own helper, so a change to
    // that path, or a lost dot, shows up here.
    ASSERT_TRUE(platform::registry::Registry().setValue(
        platform::registry::Root::CurrentUser,
        "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.vzk3d\\UserChoice",
        "Progid", platform::registry::Value::string("Other.Viewer")));
    EXPECT_EQ(platform::shell::userChoice(".vzk3d"), "Other.Viewer");
    EXPECT_TRUE(platform::shell::clearUserChoice("vzk3d"));
    EXPECT_FALSE(platform::shell::userChoice("vzk3d"));
    EXPECT_TRUE(platform::shell::clearUserChoice("vzk3d"));  // none left: nothing to do
}
