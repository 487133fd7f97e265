/*
 * Drives the launcher's start logic against test doubles and checks what it did, in which order,
 * and what it left in the registry and the temp folder. A click goes through the starter in
 * Fixture; its platform actions and its setting writes land as text lines in one shared log, while
 * the writes also go on into a scratch registry. Tests therefore prepare files and registry values
 * first, click, and then compare log, registry and files. The later tests turn to window
 * discovery, the macro file association, the saved bar state and the check of the settings store.
 */
#include "launcher/start_target.h"
#include "launcher/startup_values.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "myfunctions/process.h"
#include "myfunctions/scramble.h"
#include "myfunctions/settings.h"
#include "platform/registry.h"
#include "testing/scratch.h"

using namespace launcher;
using platform::registry::Registry;
using platform::registry::Root;
using platform::registry::Value;
using testing_support::Scratch;
namespace fs = std::filesystem;

namespace {

// Records every platform action as one line of text.
class RecordingPlatform : public LauncherPlatform {
public:
    // RecordingSettings appends to this same vector, so the position of a line shows whether a
    // value was written before or after an action.
    std::vector<std::string> log;
    // What topLevelWindows() hands out; a test replaces it before the click to play another
    // desktop.
    std::vector<TopLevelWindow> windows;

    void openWithShell(const std::string& target) override { log.push_back("open " + target); }
    void startProgram(const fs::path& program, const std::vector<std::string>& arguments,
                      const fs::path& workingFolder) override {
        std::string line = "start " + program.string();
        // Each argument gets its own brackets, so "[Slotmark] [OptionStart]" is clearly two
        // arguments and a start without arguments shows no brackets at all.
        for (const auto& a : arguments)
            line += " [" + a + "]";
        log.push_back(line + " in " + workingFolder.string());
    }
    std::vector<TopLevelWindow> topLevelWindows() override {
        // Asking for the windows is logged too, which lets a test prove that a target started
        // without running the discovery.
        log.push_back("enumerate");
        return windows;
    }
    void bringToFrontMaximised(const std::string& className) override {
        log.push_back("front " + className);
    }
    void postEscapeKeys(const std::string& className) override {
        log.push_back("escape " + className);
    }
    bool endProcess(const std::filesystem::path& program) override {
        log.push_back("end " + program.string());
        // Tells the caller that nothing was ended, so the reset is tested as if none of the
        // programs had been running.
        return false;
    }
    void showMessage(MessageKind kind, const std::string& title, const std::string& text) override {
        log.push_back("message " + title + ": " + text);
    }
    // No blank is added here because the status brings its own: " started tool: Plan" becomes
    // "report started tool: Plan".
    void reportToServer(const std::string& status) override { log.push_back("report" + status); }

    // Compares only the start of a line. "message" finds a message of whatever title, "message
    // Tessa: " one with exactly that title and whatever text, and "set CurrentRegKey=" matches
    // whatever value follows.
    bool has(const std::string& prefix) const {
        for (const auto& l : log)
            if (l.starts_with(prefix)) return true;
        return false;
    }
    // Keeps just the "open" and "start" lines, in log order, so a test can compare what was
    // launched without listing the setting writes around it.
    std::vector<std::string> opened() const {
        std::vector<std::string> result;
        for (const auto& l : log)
            if (l.starts_with("open ") || l.starts_with("start ")) result.push_back(l);
        return result;
    }
};

// The real settings, with every write also noted in order (and in the platform's log, so that
// the order of writes and actions can be checked together).
class RecordingSettings : public RegistrySettings {
public:
    // Holds a reference, not a copy, so the log must outlive this object.
    explicit RecordingSettings(std::vector<std::string>& log) : log_(log) {}
    void writeString(const std::string& key, const std::string& name,
                     const std::string& value) override {
        // The line is added before the real write, and it leaves the key out; a test that cares
        // where the value went has to read the registry.
        log_.push_back("set " + name + "=" + value);
        RegistrySettings::writeString(key, name, value);
    }
    void writeBool(const std::string& key, const std::string& name, bool value) override {
        log_.push_back("set " + name + "=" + (value ? "true" : "false"));
        RegistrySettings::writeBool(key, name, value);
    }
    void deleteValues(const std::string& key, const std::vector<std::string>& names) override {
        // One line for each name, with the key in front, so the log shows which tool's values were
        // removed and in which order.
        for (const auto& n : names)
            log_.push_back("delete " + key + "\\" + n);
        RegistrySettings::deleteValues(key, names);
    }

private:
    std::vector<std::string>& log_;
};

// One installation in a scratch folder with an empty desktop log. The member order matters: prog
// needs scratch, settings binds to platform.log, and starter takes platform, settings and prog, so
// each must be declared after what it uses. Destruction then runs the other way round and no
// reference is left dangling.
struct Fixture {
    Scratch scratch;
    fs::path prog = scratch.path("Tessa");
    Registry registry;
    RecordingPlatform platform;
    RecordingSettings settings{platform.log};
    TargetStarter starter{platform, settings, prog};

    Fixture() {
        fs::create_directories(prog / "Tools");
        // The default is a setup in which starts are allowed: the macro handler is cnext and
        // carries -macro. Tests of a wrong association overwrite it through associate().
        associate("\"/opt/catia/code/bin/cnext\" -macro \"%1\"");
        // A single window that the discovery accepts, so an ordinary click stores one class name
        // and shows no warning.
        platform.windows = {{1, "Afx:400000:8:10003:0:0", "CATIA V5 - [Part1]", true}};
    }
    // Registers the command in two steps, the extension pointing to a class and the class holding
    // the command. A second call overwrites the first.
    void associate(const std::string& command) {
        registry.setValue(Root::ClassesRoot, ".CATScript", "", Value::string("CATIA.Script"));
        registry.setValue(Root::ClassesRoot, "CATIA.Script\\shell\\open\\command", "",
                          Value::string(command));
    }
    // Writes below the same "Tessa" folder that prog names, so a target "<RelPath>Tools/x" finds
    // the file created as "Tools/x".
    fs::path file(const std::string& name, const std::string& content = "x") {
        return scratch.write("Tessa/" + name, content);
    }
    // The owner's execute permission lets the file stand for a tool's program, which plain file()
    // does not provide.
    fs::path program(const std::string& name) {
        fs::path p = file(name, "#!/bin/sh\n");
        fs::permissions(p, fs::perms::owner_all);
        return p;
    }
    void click(const std::string& toolPath) { starter.Btn1Click(TBtnRecord{toolPath, "", "", ""}); }
    std::string value(const std::string& name) {
        auto v = registry.value(Root::CurrentUser, "Software\\Tessa", name);
        if (!v) return "<none>";
        return v->type == platform::registry::ValueType::Dword ? std::to_string(v->number)
                                                               : v->text;
    }
};

}  // namespace

// These targets bypass the tool bookkeeping: no discovery, no values, no report. The web address
// keeps its spelling, the help macro is replaced by the PDF of the same name, and the command
// prefix works in both cases.
TEST(StartTarget, WebAddressHelpAndCommandsLeaveTheToolValues) {
    struct Case {
        std::string target;
        std::vector<std::string> opened;
    };
    Fixture f;
    f.file("Tools/Tessa_Help.CATScript");
    const std::string temp = f.scratch.temp().string();
    const Case cases[] = {
        {"HTTPS://EXAMPLE.ORG/Tessa", {"open HTTPS://EXAMPLE.ORG/Tessa"}},
        {"<RelPath>Tools/Tessa_Help.CATScript",
         {"open " + (f.prog / "Tools/Tessa_Help.pdf").string()}},
        {"c:Plane", {"open " + temp + "/tmp.CATScript"}},
        {"C:Plane", {"open " + temp + "/tmp.CATScript"}},
    };
    f.starter.DoFire = false;  // these start also right after a drag
    for (const Case& c : cases) {
        f.platform.log.clear();
        f.click(c.target);
        EXPECT_EQ(f.platform.opened(), c.opened) << c.target;
        EXPECT_FALSE(f.platform.has("set ")) << c.target;
        EXPECT_FALSE(f.platform.has("report")) << c.target;
        EXPECT_FALSE(f.platform.has("enumerate")) << c.target;
        EXPECT_FALSE(f.platform.has("message")) << c.target;
    }
    // The flag is still false after four starts, so these targets neither obey it nor use it up;
    // the next ordinary click would still be swallowed.
    EXPECT_FALSE(f.starter.DoFire);
    EXPECT_EQ(Scratch::read(f.scratch.temp() / "tmp.CATScript"), "CATIA.StartCommand (\"Plane\")");
}

// The window class comes from the value stored earlier, not from a fresh discovery, which is why
// "front" is the very first line of the log.
TEST(StartTarget, CommandBringsCatiaToFrontAndEscapesQuotes) {
    Fixture f;
    f.registry.setValue(Root::CurrentUser, "Software\\Tessa", "CatiaHwnd1",
                        Value::string("AfxFrameOrView140u"));
    f.click("c:Pl\"ane\") : CATIA.Quit (\"");
    EXPECT_EQ(f.platform.log.front(), "front AfxFrameOrView140u");
    // The whole text stays one string of the macro language.
    EXPECT_EQ(Scratch::read(f.scratch.temp() / "tmp.CATScript"),
              "CATIA.StartCommand (\"Pl\"\"ane\"\") : CATIA.Quit (\"\"\")");
    // The text is built in UTF-8 but the file is written in a single-byte encoding: the two bytes
    // C3 A9 become the one byte E9.
    EXPECT_EQ(CommandFileText("Lin\xC3\xA9"), "CATIA.StartCommand (\"Lin\xC3\xA9\")");
    f.click("c:Lin\xC3\xA9");
    EXPECT_EQ(Scratch::read(f.scratch.temp() / "tmp.CATScript"),
              "CATIA.StartCommand (\"Lin\xE9\")");
}

TEST(StartTarget, UnwritableCommandFileOpensNothing) {
    Fixture f;
    f.click("c:Plane");  // an earlier command file
    ASSERT_TRUE(fs::exists(f.scratch.temp() / "tmp.CATScript"));
    // Without this the "open" line of the first click would still be there and the check for no
    // start would fail.
    f.platform.log.clear();
    fs::remove(f.scratch.temp() / "tmp.CATScript");
    fs::create_directory(f.scratch.temp() / "tmp.CATScript");  // cannot be written as a file
    f.click("c:Line");
    EXPECT_TRUE(f.platform.opened().empty());
    EXPECT_TRUE(f.platform.has("message Tessa: Cannot write the CATIA command file"));
}

// The association matters only for what depends on it. Commands, macros without a program beside
// them and documents are held back, while a macro with its own program and a folder still start.
TEST(StartTarget, WrongAssociationStopsCommandsMacrosAndDocumentsOnly) {
    Fixture f;
    f.associate("\"/opt/catia/code/bin/cnext\" \"%1\"");  // no -macro
    f.file("Tools/Plain.CATScript");
    f.file("Docs/a.pdf");
    const fs::path tool = f.program("Tools/Slotmark");
    f.file("Tools/Slotmark.CATScript");
    fs::create_directories(f.prog / "Docs/Sub");

    f.click("c:Plane");
    f.click("<RelPath>Tools/Plain.CATScript");
    f.click("<RelPath>Docs/a.pdf");
    EXPECT_TRUE(f.platform.opened().empty());
    EXPECT_FALSE(f.platform.has("message Tessa - Windows"));

    f.click("<RelPath>Tools/Slotmark.CATScript");
    f.click("<RelPath>Docs/Sub");
    // The log was not cleared after the first three clicks, so this exact list also shows again
    // that those started nothing.
    EXPECT_EQ(f.platform.opened(),
              (std::vector<std::string>{
                  "start " + tool.string() + " [Slotmark] in " + (f.prog / "Tools").string(),
                  "open " + (f.prog / "Docs/Sub").string()}));
}

// Comparing the whole log pins the order: discovery, report, values, start. The start comes last
// so that the tool finds its values already in the registry. With one window found, the second and
// third class are written empty rather than left at old values.
TEST(StartTarget, MacroWithProgramBesideWritesValuesInOrder) {
    Fixture f;
    const fs::path tool = f.program("Tools/Slotmark");
    f.file("Tools/Slotmark.CATScript");
    f.click("<RelPath>Tools/Slotmark.CATScript");
    const std::string tools = (f.prog / "Tools").string();
    EXPECT_EQ(f.platform.log, (std::vector<std::string>{
                                  "enumerate",
                                  "set CatiaHwnd1=Afx:400000:8:10003:0:0",
                                  "set CatiaHwnd2=",
                                  "set CatiaHwnd3=",
                                  "report started tool: Slotmark",
                                  "set CurrentRegKey=Slotmark",
                                  "set CurrentToolPath=" + tools,
                                  "set CurrentExt=.CATScript",
                                  "set GUIOnly=false",
                                  "set UserAbbort=false",
                                  "start " + tool.string() + " [Slotmark] in " + tools,
                              }));
    EXPECT_EQ(f.value("CurrentRegKey"), "Slotmark");
    EXPECT_EQ(f.value("CurrentToolPath"), tools);
    EXPECT_EQ(f.value("GUIOnly"), "0");

    // A program target starts itself without arguments.
    f.platform.log.clear();
    f.click("<RelPath>Tools/Slotmark");
    EXPECT_EQ(f.platform.opened(),
              (std::vector<std::string>{"start " + tool.string() + " in " + tools}));
    // The program has no extension, and the empty text replaces the ".CATScript" left by the first
    // click.
    EXPECT_EQ(f.value("CurrentExt"), "");
}

// A scrambled macro is opened through a readable copy in the temp folder, a plain one from its own
// place. The copy gets CRLF line ends and a closing line break: "Sub CATMain()\nEnd Sub" becomes
// two lines that both end in CRLF.
TEST(StartTarget, ScrambledAndPlainMacros) {
    Fixture f;
    f.file("Tools/Scrambled.CATScript", MyFunctions::ScrambleFileContent("Sub CATMain()\nEnd Sub"));
    f.file("Tools/Plain.CATScript", "Sub CATMain()\r\nEnd Sub\r\n");
    f.file("Tools/Blankora.CATScript", MyFunctions::ScrambleFileContent("blank"));
    f.file("Tools/Borderfit.CATScript", MyFunctions::ScrambleFileContent("border"));
    const std::string copy = (f.scratch.temp() / "tmp.catscript").string();

    f.click("<RelPath>Tools/Scrambled.CATScript");
    EXPECT_EQ(f.platform.opened(), (std::vector<std::string>{"open " + copy}));
    EXPECT_EQ(Scratch::read(copy), "Sub CATMain()\r\nEnd Sub\r\n");

    f.platform.log.clear();
    f.click("<RelPath>Tools/Plain.CATScript");
    EXPECT_EQ(f.platform.opened(),
              (std::vector<std::string>{"open " + (f.prog / "Tools/Plain.CATScript").string()}));

    f.platform.log.clear();
    f.click("<RelPath>Tools/Blankora.CATScript");
    EXPECT_EQ(f.platform.opened(), (std::vector<std::string>{"open " + copy}));
    EXPECT_EQ(Scratch::read(copy), "blank\r\n");
    // Starting Blankora also unscrambles Borderfit beside it into a second copy, which is written
    // but not opened.
    EXPECT_EQ(Scratch::read(f.scratch.temp() / "tmp_b.catscript"), "border\r\n");
}

TEST(StartTarget, UnwritableMacroCopyOpensNothing) {
    Fixture f;
    f.file("Tools/Scrambled.CATScript", MyFunctions::ScrambleFileContent("new"));
    // A folder in the way of the copy that cannot simply be removed.
    f.scratch.write("temp/tmp.catscript/keep", "x");
    f.click("<RelPath>Tools/Scrambled.CATScript");
    // When the copy fails, the scrambled original is not opened in its place.
    EXPECT_TRUE(f.platform.opened().empty());
    EXPECT_TRUE(f.platform.has("message Tessa: "));
}

TEST(StartTarget, DocumentFolderMissingAndEmptyTargets) {
    Fixture f;
    const fs::path doc = f.file("Docs/Plan.pdf");
    fs::create_directories(f.prog / "Docs/Sub");
    f.click("<RelPath>Docs/Plan.pdf");
    EXPECT_EQ(f.platform.opened(), (std::vector<std::string>{"open " + doc.string()}));
    EXPECT_TRUE(f.platform.has("report started tool: Plan"));
    EXPECT_EQ(f.value("CurrentExt"), ".pdf");

    f.platform.log.clear();
    f.click("<RelPath>Docs/Sub");
    EXPECT_EQ(f.platform.opened(),
              (std::vector<std::string>{"open " + (f.prog / "Docs/Sub").string()}));
    // For a folder the last path part serves as the key and its parent as the tool path, just as a
    // file's name and folder do.
    EXPECT_EQ(f.value("CurrentRegKey"), "Sub");
    EXPECT_EQ(f.value("CurrentToolPath"), (f.prog / "Docs").string());

    // Missing: the message, the values, but no start and no report of a start.
    f.platform.log.clear();
    f.click("<RelPath>Tools/Gone.CATScript");
    EXPECT_TRUE(f.platform.opened().empty());
    EXPECT_TRUE(f.platform.has(std::string("message Tessa: ") + MissingTargetMessage));
    EXPECT_FALSE(f.platform.has("report"));
    EXPECT_EQ(f.value("CurrentRegKey"), "Gone");

    // Empty: discovery runs, the values are written empty, nothing else.
    f.platform.log.clear();
    f.click("");
    EXPECT_TRUE(f.platform.has("enumerate"));
    EXPECT_TRUE(f.platform.opened().empty());
    EXPECT_FALSE(f.platform.has("message"));
    EXPECT_FALSE(f.platform.has("report"));
    EXPECT_TRUE(f.platform.has("set CurrentRegKey="));
    EXPECT_TRUE(f.platform.has("set CurrentToolPath="));
    EXPECT_TRUE(f.platform.has("set GUIOnly=false"));
    EXPECT_TRUE(f.platform.has("set UserAbbort=false"));
}

// The flag works for one click: the swallowed click leaves no trace in the log and sets it to true
// again, so the same target opens at the second click.
TEST(StartTarget, ClickAfterVerticalDragIsSwallowedOnce) {
    Fixture f;
    const fs::path doc = f.file("Docs/Plan.pdf");
    f.starter.DoFire = false;
    f.click("<RelPath>Docs/Plan.pdf");
    EXPECT_TRUE(f.platform.log.empty());
    EXPECT_TRUE(f.starter.DoFire);
    f.click("<RelPath>Docs/Plan.pdf");
    EXPECT_EQ(f.platform.opened(), (std::vector<std::string>{"open " + doc.string()}));
}

TEST(StartTarget, ChangeOptions) {
    Fixture f;
    f.registry.setValue(Root::CurrentUser, "Software\\Tessa", "UserAbbort", Value::dword(1));
    f.file("Tools/Plain.CATScript");
    f.starter.Options1Click({"<RelPath>Tools/Plain.CATScript", "", "", ""});
    // With no program beside the macro there is nothing to show options for, so not even GUIOnly
    // is written.
    EXPECT_TRUE(f.platform.log.empty());

    const fs::path tool = f.program("Tools/Slotmark");
    f.starter.Options1Click({"<RelPath>Tools/Slotmark.CATScript", "", "", ""});
    // Unlike a normal start, there is no discovery and no report, and the working folder is the
    // program folder instead of Tools.
    EXPECT_EQ(f.platform.log,
              (std::vector<std::string>{
                  "set GUIOnly=true", "set CurrentRegKey=Slotmark",
                  "start " + tool.string() + " [Slotmark] [OptionStart] in " + f.prog.string()}));
    // The options start leaves the abort flag as it was, where a normal start would set it to
    // false.
    EXPECT_EQ(f.value("UserAbbort"), "1");
}

// Mondrel's position is kept under Paperella, so that key and those programs are the ones touched.
// Only Top and Left go; other values of the key must survive.
TEST(StartTarget, ResetToolWindowPosition) {
    Fixture f;
    f.registry.setValue(Root::CurrentUser, "Software\\Tessa", "CatiaHwnd1", Value::string("AfxX"));
    f.registry.setValue(Root::CurrentUser, "Software\\Tessa\\Paperella", "Top", Value::dword(5));
    f.registry.setValue(Root::CurrentUser, "Software\\Tessa\\Paperella", "Left", Value::dword(6));
    f.registry.setValue(Root::CurrentUser, "Software\\Tessa\\Paperella", "Keep", Value::dword(7));
    f.starter.Resettoolwindowposition1Click({"<RelPath>Tools/Mondrel.CATScript", "", "", ""});
    // The abort flag is set before the waiting macro is woken. Only this installation's programs
    // are ended.
    const std::string paperella = (f.prog / "Tools" / "Paperella").string();
    EXPECT_EQ(
        f.platform.log,
        (std::vector<std::string>{
            "end " + paperella, "end " + paperella + "_slave", "set UserAbbort=true", "escape AfxX",
            "end " + paperella, "delete Tessa\\Paperella\\Top", "delete Tessa\\Paperella\\Left"}));
    EXPECT_FALSE(f.registry.value(Root::CurrentUser, "Software\\Tessa\\Paperella", "Top"));
    EXPECT_FALSE(f.registry.value(Root::CurrentUser, "Software\\Tessa\\Paperella", "Left"));
    EXPECT_TRUE(f.registry.value(Root::CurrentUser, "Software\\Tessa\\Paperella", "Keep"));

    // A document macro kept in a folder of the user's own ends this installation's Paperella all
    // the same; another tool's programs are those beside its macro.
    const std::string mine = f.scratch.path("mine").string();
    const struct {
        std::string macro;
        std::string program;
    } cases[] = {
        {mine + "/Blankora.CATScript", paperella},
        {mine + "/Quintaro.CATScript", paperella},
        {"<RelPath>Tools/Slotmark.CATScript", (f.prog / "Tools" / "Slotmark").string()},
        {mine + "/Slotmark.CATScript", mine + "/Slotmark"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.macro);
        f.platform.log.clear();
        f.starter.Resettoolwindowposition1Click({c.macro, "", "", ""});
        // Stops here if the log is too short, because the next two lines index into it.
        ASSERT_GE(f.platform.log.size(), 2u);
        EXPECT_EQ(f.platform.log[0], "end " + c.program);
        EXPECT_EQ(f.platform.log[1], "end " + c.program + "_slave");
    }
    EXPECT_TRUE(f.registry.keyExists(Root::CurrentUser, "Software\\Tessa\\Slotmark"));
}

// Windows -> CatiaHwnd1..3 and whether the warning shows.
TEST(CatiaDiscovery, Table) {
    struct Case {
        std::vector<TopLevelWindow> windows;
        std::vector<std::string> classes;
    };
    const Case cases[] = {
        {{{1, "Afx:400000:8:10003:0:0", "CATIA V5", true}}, {"Afx:400000:8:10003:0:0"}},
        {{{1, "Afx:400000:8:10003", "CATIA V5 - Part1", true},
          {2, "CATDlgDocument", "catia dialog", true},
          {3, "Afx:1:2", "Editor", true},
          {4, "Afx:catia", "hidden CATIA", false},
          {5, "Afx:MDI", "CATIA second", true}},
         {"Afx:400000:8:10003", "CATDlgDocument", "Afx:MDI"}},
        {{{1, "QWidget", "catia notes.txt - Editor", true}}, {}},
        {{{1, "Afx:x", "CATIA", true},
          {2, "Afx:y", "CATIA", true},
          {3, "Afx:z", "CATIA", true},
          {4, "Afx:w", "CATIA", true}},
         {"Afx:x", "Afx:y", "Afx:z", "Afx:w"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindCatiaClasses(c.windows), c.classes);
        Fixture f;
        f.platform.windows = c.windows;
        f.starter.GetCatiaHandleClick();
        // Only three values exist. With four matches the fourth is found but not stored; with
        // fewer, the remaining values must be empty, not missing.
        for (size_t n = 0; n < 3; ++n)
            EXPECT_EQ(f.value("CatiaHwnd" + std::to_string(n + 1)),
                      n < c.classes.size() ? c.classes[n] : "");
        EXPECT_EQ(f.platform.has(std::string("message ") + NoCatiaWindowTitle), c.classes.empty());
    }
}

// The command is cut before the file argument and loses its leading quote, but an inner quote
// stays: "\"/usr/bin/gedit\" -macro \"%1\"" gives "/usr/bin/gedit\" -macro". The check wants both
// cnext, in upper or lower case, and -macro; having one of them is not enough.
TEST(Association, Table) {
    struct Case {
        std::string direct;      // .CATScript\shell\open\command, "-" for none
        std::string viaClass;    // CATIA.Script\shell\open\command, "-" for none
        std::string userChoice;  // UserChoice Progid, "-" for none
        std::string program;
        AssociationCheck result;
    };
    const Case cases[] = {
        {"-", "\"/opt/CATIA/Code/Bin/CNEXT\" -macro \"%1\"", "-",
         "/opt/CATIA/Code/Bin/CNEXT\" -macro", AssociationCheck::Right},
        {"/opt/catia/code/bin/cnext -macro %1", "-", "-", "/opt/catia/code/bin/cnext -macro",
         AssociationCheck::Right},
        {"-", "\"/opt/catia/code/bin/cnext\" \"%1\"", "-", "/opt/catia/code/bin/cnext",
         AssociationCheck::Wrong},
        {"-", "\"/usr/bin/gedit\" -macro \"%1\"", "UserPick", "/usr/bin/gedit\" -macro",
         AssociationCheck::Wrong},
        {"-", "-", "Applications\\gedit", "Applications\\gedit", AssociationCheck::Wrong},
    };
    for (const Case& c : cases) {
        Scratch scratch;
        Registry registry;
        const std::string choice =
            "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.CATScript\\"
            "UserChoice";
        if (c.direct != "-")
            registry.setValue(Root::ClassesRoot, ".CATScript\\shell\\open\\command", "",
                              Value::string(c.direct));
        if (c.viaClass != "-") {
            // Written in lower case on purpose of coverage: the lookup for "CATScript" must find
            // it all the same.
            registry.setValue(Root::ClassesRoot, ".catscript", "", Value::string("CATIA.Script"));
            registry.setValue(Root::ClassesRoot, "CATIA.Script\\shell\\open\\command", "",
                              Value::string(c.viaClass));
        }
        if (c.userChoice != "-")
            registry.setValue(Root::CurrentUser, choice, "Progid", Value::string(c.userChoice));
        // Asked before the check, while the user's choice still stands; in the last row the
        // expected text is that choice itself, since no command is registered.
        EXPECT_EQ(MyFunctions::GetAssociatedProgram("CATScript"), c.program) << c.viaClass;
        EXPECT_EQ(CheckCatScriptAssociation(), c.result) << c.viaClass;
        // The user's own choice is removed at every check.
        EXPECT_FALSE(registry.keyExists(Root::CurrentUser, choice));
    }
}

TEST(Association, RegistryFailureIsShownAndStopsTheStart) {
    // The fixture has to be complete before the variable is changed, because its constructor
    // writes the association into a working store.
    Fixture f;
    f.file("Docs/Plan.pdf");
    // A store that cannot be written: the user's choice cannot be removed.
    const fs::path broken = f.scratch.write("broken.db", "this is no database");
    ::setenv("TESSA_REGISTRY", broken.c_str(), 1);  // the scratch folder restores it
    f.click("<RelPath>Docs/Plan.pdf");
    EXPECT_TRUE(f.platform.opened().empty());
    EXPECT_TRUE(f.platform.has(std::string("message ") + AssociationErrorTitle));
}

TEST(BarState, CloseAndStartRoundTripThroughTheRegistry) {
    Scratch scratch;
    RegistrySettings settings;
    // Nothing is saved yet, so this is the default position for that screen, and the group falls
    // back to 0.
    EXPECT_EQ(LoadBarPosition(settings, {0, 0, 1600, 1200}), (Point{588, 565}));
    EXPECT_EQ(LoadLastUsedGroup(settings), 0);
    SaveBarState(settings, {300, -67}, 4, true);  // parked at close
    // The saved top of -67 would put the bar off the screen; loading brings it to 25 and leaves
    // the left of 300 alone.
    EXPECT_EQ(LoadBarPosition(settings, {0, 0, 1600, 1200}), (Point{300, 25}));
    EXPECT_EQ(LoadLastUsedGroup(settings), 4);
    // The default passed is false, so a value that was never written would fail here.
    EXPECT_TRUE(MyFunctions::ReadRegBool("Tessa", "TrackingServer", false));
    SaveBarState(settings, {0, 0}, -1, false);
    // The position is stored as given and corrected only on loading: Left is 0 in the registry but
    // comes back as 25 below. The group -1 comes back as 0.
    EXPECT_EQ(settings.readInteger("Tessa", "Left"), 0);
    EXPECT_EQ(LoadLastUsedGroup(settings), 0);
    EXPECT_EQ(LoadBarPosition(settings, {0, 0, 1600, 1200}), (Point{25, 25}));
}

// A store that cannot be used is named with its reason; a missing one is no problem (the first
// write makes it).
TEST(BarState, SettingsStoreProblemNamesTheFileAndTheReason) {
    struct Case {
        const char* what;
        // Prepares the store inside the scratch folder of its own case and returns the path, so no
        // case sees the files of another.
        std::function<fs::path(const Scratch&)> store;
        const char* reason;  // empty: the store works
    } cases[] = {
        {"a working store", [](const Scratch& s) { return s.registry(); }, ""},
        {"no store yet", [](const Scratch& s) { return s.path("new/registry.db"); }, ""},
        {"a folder",
         [](const Scratch& s) {
             fs::create_directories(s.path("folder.db"));
             return s.path("folder.db");
         },
         "is a folder, not a file"},
        {"no database", [](const Scratch& s) { return s.write("junk.db", "this is no database"); },
         "not a database"},
        {"below a file", [](const Scratch& s) { return s.write("plain", "x") / "registry.db"; },
         "cannot open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch scratch;
        const fs::path store = c.store(scratch);
        ::setenv("TESSA_REGISTRY", store.c_str(), 1);  // the scratch folder restores it
        const std::optional<std::string> problem = SettingsStoreProblem();
        if (*c.reason == '\0') {
            // The text after the check is evaluated only when the check fails, and then the
            // problem does hold a value.
            EXPECT_FALSE(problem) << *problem;
            continue;
        }
        ASSERT_TRUE(problem);
        // The message must quote the full path, give the reason and say what follows for the user;
        // the three checks look for these parts and leave the rest of the wording free.
        EXPECT_NE(problem->find("\"" + store.string() + "\""), std::string::npos) << *problem;
        EXPECT_NE(problem->find(c.reason), std::string::npos) << *problem;
        EXPECT_NE(problem->find("will not be kept"), std::string::npos) << *problem;
    }
}
