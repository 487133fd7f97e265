/*
 * Starts what a button points to and passes the running tool its context through settings under
 * ProductRoot. Btn1Click sorts the target into URL, help macro, "c:" command, program, file or
 * folder, and gives each its own way of starting. Before a tool starts, the CATIA window classes,
 * the tool's name and folder and two flags are stored. Options1Click and
 * Resettoolwindowposition1Click use the same settings to open a tool's options or to end it and
 * forget its window position. Windows, messages and processes are reached through the platform
 * object.
 */
#include "launcher/start_target.h"

#include <fstream>
#include <system_error>

#include "myfunctions/scramble.h"
#include "myfunctions/settings.h"
#include "platform/codepage.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/temp_folder.h"

namespace launcher {

namespace fs = std::filesystem;
using platform::registry::Registry;
using platform::registry::Root;

void RegistrySettings::writeString(const std::string& key, const std::string& name,
                                   const std::string& value) {
    MyFunctions::WriteRegString(key, name, value);
}

void RegistrySettings::writeBool(const std::string& key, const std::string& name, bool value) {
    MyFunctions::WriteRegBool(key, name, value);
}

std::string RegistrySettings::readString(const std::string& key, const std::string& name,
                                         const std::string& defaultValue) {
    return MyFunctions::ReadRegString(key, name, defaultValue);
}

void RegistrySettings::writeInteger(const std::string& key, const std::string& name,
                                    int32_t value) {
    MyFunctions::WriteRegInteger(key, name, value);
}

std::optional<int32_t> RegistrySettings::readInteger(const std::string& key,
                                                     const std::string& name) {
    // Two different defaults tell a stored value from a missing one.
    const int32_t first = MyFunctions::ReadRegInteger(key, name, 0);
    // A stored 5 returns here. A stored 0 reads as 0 both times and gives 0; a missing value reads
    // as 0, then as 1, and gives nothing.
    if (first != 0) return first;
    return MyFunctions::ReadRegInteger(key, name, 1) == 0 ? std::optional<int32_t>(0)
                                                          : std::nullopt;
}

void RegistrySettings::deleteValues(const std::string& key, const std::vector<std::string>& names) {
    // Registry failures are silent for settings, as for the shared settings routines.
    Registry registry;
    // Callers pass the key without the "Software\" part.
    const std::string path = "Software\\" + key;
    registry.createKey(Root::CurrentUser, path);
    for (const std::string& name : names)
        registry.deleteValue(Root::CurrentUser, path, name);
}

// Quotes are doubled, as a Basic string literal needs: the command say "hi" becomes
// CATIA.StartCommand ("say ""hi""").
std::string CommandFileText(const std::string& command) {
    std::string escaped;
    for (char c : command) {
        escaped += c;
        if (c == '"') escaped += '"';
    }
    return "CATIA.StartCommand (\"" + escaped + "\")";
}

TargetStarter::TargetStarter(LauncherPlatform& platform, LauncherSettings& settings,
                             fs::path programFolder)
    : platform_(platform), settings_(settings), programFolder_(std::move(programFolder)) {}

std::vector<std::string> TargetStarter::GetCatiaHandleClick() {
    const std::vector<std::string> classes = FindCatiaClasses(platform_.topLevelWindows());
    // All three values are written each time, so that classes from an earlier search do not
    // linger. With one window found, CatiaHwnd2 and CatiaHwnd3 become empty.
    for (size_t n = 0; n < 3; ++n)
        settings_.writeString(ProductRoot, "CatiaHwnd" + std::to_string(n + 1),
                              n < classes.size() ? classes[n] : "");
    if (classes.empty())
        platform_.showMessage(MessageKind::Warning, NoCatiaWindowTitle, NoCatiaWindowMessage);
    return classes;
}

// Turns the three outcomes into yes or no for the callers, which open nothing on false.
bool TargetStarter::CheckCatScriptAssociation() {
    switch (launcher::CheckCatScriptAssociation()) {
        case AssociationCheck::Right:
            return true;
        case AssociationCheck::Wrong:
            return false;  // no message: that is how the suite treats a foreign association
        case AssociationCheck::RegistryFailure:
            platform_.showMessage(MessageKind::Error, AssociationErrorTitle,
                                  AssociationErrorMessage);
            return false;
    }
    return false;
}

// Returns true once the text has been written and flushed without error. The path is set before
// the file is opened, so the caller must go by the result and not by the path.
bool TargetStarter::writeCommandFile(const std::string& command, fs::path& file) {
    std::string error;
    const fs::path folder = platform::tempFolder(&error);
    if (folder.empty()) {
        platform_.showMessage(MessageKind::Error, MessageTitle,
                              "Cannot write the CATIA command file: " + error);
        return false;
    }
    file = folder / CommandFileName;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out) {
        out << platform::utf8ToCp1252(CommandFileText(command));
        out.flush();
    }
    if (!out) {
        platform_.showMessage(MessageKind::Error, MessageTitle,
                              "Cannot write the CATIA command file " + file.string() + ".");
        return false;
    }
    return true;
}

// The order of the tests matters. URLs, the help macro and commands are settled first and return,
// because the steps after them treat the target as a path on disk and store it as the current
// tool.
void TargetStarter::Btn1Click(const TBtnRecord& record) {
    const std::string target = ExpandRelPath(record.ToolPath, programFolder_);
    const fs::path targetPath{target};

    if (IsUrl(target)) {
        platform_.openWithShell(target);
        return;
    }
    // The help macro is not run; the PDF with the same name in the same folder is opened instead.
    if (targetPath.filename() == HelpMacroName) {
        platform_.openWithShell(fs::path(targetPath).replace_extension(".pdf").string());
        return;
    }
    if (IsCatiaCommand(target)) {
        if (!CheckCatScriptAssociation()) return;
        const std::string catia = settings_.readString(ProductRoot, "CatiaHwnd1", "");
        if (!catia.empty()) platform_.bringToFrontMaximised(catia);
        fs::path file;
        // Without a fresh command file, opening the old one would run an earlier command again.
        if (!writeCommandFile(CatiaCommandName(target), file)) return;
        platform_.openWithShell(file.string());
        return;
    }
    // A click that finds DoFire false starts nothing and only sets it again, so the next click
    // works. The kinds handled above are not held back by it.
    if (!DoFire) {
        DoFire = true;
        return;
    }

    // Refreshes the stored window classes before the tool starts, so that it does not find those
    // of an earlier session.
    GetCatiaHandleClick();
    std::error_code ec;
    const bool isFile = !target.empty() && fs::is_regular_file(targetPath, ec);
    const bool isFolder = !target.empty() && fs::is_directory(targetPath, ec);
    const fs::path program = ToolProgramOf(target);
    const bool missing = !target.empty() && !isFile && !isFolder;
    if (missing) platform_.showMessage(MessageKind::Error, MessageTitle, MissingTargetMessage);

    const std::string name = BaseName(target);
    // Only a start that happens is reported: not an empty target, nor a missing one.
    if (!target.empty() && (!missing || !program.empty()))
        platform_.reportToServer(std::string(" started tool: ") + name);

    // Stored before any start below, so that the new tool finds its own name, folder and
    // extension. GUIOnly and UserAbbort are reset because Options1Click and the window reset leave
    // them true.
    settings_.writeString(ProductRoot, "CurrentRegKey", name);
    settings_.writeString(ProductRoot, "CurrentToolPath", target.empty() ? "" : FolderOf(target));
    settings_.writeString(ProductRoot, "CurrentExt", Extension(target));
    settings_.writeBool(ProductRoot, "GUIOnly", false);
    settings_.writeBool(ProductRoot, "UserAbbort", false);

    const bool isMacro = AsciiLower(target).find(".catscript") != std::string::npos;
    // A program beside the target takes precedence over opening the target itself. For
    // "/t/Foo.CATScript" the program "/t/Foo" is started with "Foo" as its argument; for a target
    // that is not a macro there is no argument.
    if (!program.empty()) {
        std::vector<std::string> arguments;
        if (isMacro) arguments.push_back(name);
        platform_.startProgram(program, arguments, program.parent_path());
        return;
    }
    if (isFile) {
        openFile(target);
        return;
    }
    if (isFolder) platform_.openWithShell(target);
}

// Opens the file with the shell, a scrambled macro by way of an unscrambled copy in the temporary
// folder. Other files are opened where they are. The association check applies to each file, not
// just to macros.
void TargetStarter::openFile(const std::string& target) {
    if (!CheckCatScriptAssociation()) return;
    std::string toOpen = target;
    const bool isMacro = AsciiLower(target).find(".catscript") != std::string::npos;
    try {
        if (isMacro && MyFunctions::IsScrambledFile(target)) {
            std::string error;
            const fs::path temp = platform::tempFolder(&error);
            if (temp.empty()) {
                platform_.showMessage(MessageKind::Error, MessageTitle,
                                      "Cannot unscramble the macro: " + error);
                return;
            }
            const fs::path copy = temp / MacroCopyName;
            // An old copy must never run in place of this macro.
            std::error_code ec;
            fs::remove(copy, ec);
            MyFunctions::UnscrambleFile(target, copy);
            // This macro is given a second one from its own folder, which is unscrambled into the
            // same temporary folder; its old copy is removed first as well.
            if (target.find("Blankora.CATScript") != std::string::npos) {
                fs::remove(temp / SecondMacroCopyName, ec);
                MyFunctions::UnscrambleFile(fs::path(target).parent_path() / "Borderfit.CATScript",
                                            temp / SecondMacroCopyName);
            }
            // This test relies on the removal above: with the old copy gone, a file found here
            // comes from this run.
            if (!fs::is_regular_file(copy, ec)) return;  // the unscrambler told the user why
            toOpen = copy.string();
        }
    } catch (const MyFunctions::FileError& e) {
        // A file error ends the attempt, so that the scrambled original is not opened instead.
        platform_.showMessage(MessageKind::Error, MessageTitle, e.what());
        return;
    }
    platform_.openWithShell(toOpen);
}

// Does nothing for a target without a program of its own. GUIOnly and the tool's name are stored
// before the start, so that the program can read them as it comes up.
void TargetStarter::Options1Click(const TBtnRecord& record) {
    const fs::path program = ToolProgramOf(ExpandRelPath(record.ToolPath, programFolder_));
    if (program.empty()) return;
    const std::string name = platform::process::withoutExe(program.filename().string());
    settings_.writeBool(ProductRoot, "GUIOnly", true);
    settings_.writeString(ProductRoot, "CurrentRegKey", name);
    platform_.startProgram(program, {name, "OptionStart"}, programFolder_);
}

// Ends the tool's programs, tells a waiting macro to abort and deletes the stored window position.
void TargetStarter::Resettoolwindowposition1Click(const TBtnRecord& record) {
    std::string name = BaseName(record.ToolPath);
    // Without a name the tool key would be the product root, whose Top and Left are the bar's.
    if (name.empty()) return;
    // The tool's programs beside its macro in this installation: the same names run from
    // elsewhere (another copy of the suite) are not this bar's to end.
    fs::path tools = fs::path(ExpandRelPath(record.ToolPath, programFolder_)).parent_path();
    // The four document macros keep their window through the document numbering program, which
    // is this installation's own wherever the user keeps the macro.
    for (const char* documentMacro : {"Blankora", "Twinnel", "Mondrel", "Quintaro"}) {
        // Once the name has been replaced, no later entry of the list matches it, so the loop
        // needs no break.
        if (name != documentMacro) continue;
        name = "Paperella";
        tools = programFolder_ / "Tools";
    }
    auto programNamed = [&](const std::string& file) {
        // If no program is found, the plain path in the tools folder is used, so endProcess still
        // gets a full path and not a bare name.
        return platform::shell::resolveProgram(tools / file).value_or(tools / file);
    };
    const fs::path program = programNamed(name), slave = programNamed(name + "_slave");
    platform_.endProcess(program);
    platform_.endProcess(slave);
    // The abort flag is set before the waiting macro is woken, so that it reads the abort.
    settings_.writeBool(ProductRoot, "UserAbbort", true);
    const std::string catia = settings_.readString(ProductRoot, "CatiaHwnd1", "");
    if (!catia.empty()) platform_.postEscapeKeys(catia);
    // Ended once more after the Escape keys, so that a program running again by now is gone before
    // its position is deleted.
    platform_.endProcess(program);
    // For the macro Twinnel this is the key of Paperella below ProductRoot, as the name was
    // replaced above.
    settings_.deleteValues(std::string(ProductRoot) + "\\" + name, {"Top", "Left"});
}

}  // namespace launcher
