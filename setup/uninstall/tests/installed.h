/*
 * Lays out a whole installation for the uninstaller tests: program files, user files, shortcuts
 * and registry entries, with a log in memory that describes them. The constructor does the laying
 * out; a test may then change the log or the files before writeLog() or remove() puts the log on
 * disk. remove() runs the real removal on that folder, and the free functions at the end let a
 * test check what is left.
 */
#pragma once
// An install as the installer leaves it, with the user's documents in it and beside it.

#include <unistd.h>
#include <filesystem>

#include <fstream>
#include <set>
#include <string>

#include "myfunctions/text_lines.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "testing/scratch.h"
#include "uninstaller.h"

namespace uninstall_test {

namespace fs = std::filesystem;
namespace reg = platform::registry;
using testing_support::Scratch;
using uninstaller::kLogName;
using uninstaller::UninstallLog;

inline const std::string kKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessa";
inline const std::string kFileExts =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";

// An install as the installer leaves it, with the user's documents in it and beside it.
struct Installed {
    // The program is called "Tessa-<pid>" unless the test names it.
    explicit Installed(const Scratch& scratch, const std::string& extension = ".tsx",
                       const std::string& programName = "Tessa-" + std::to_string(::getpid()))
        : name(programName),
          folder(scratch.path("Suite").string()),
          desktop(scratch.home() / "Desktop"),
          menu(scratch.home() / ".local/share/applications/Tessa") {
        const fs::path f = folder;
        program(name);
        program("uninstall");
        scratch.write("Suite/icon.ico", "icon");
        scratch.write("Suite/Tools/readme.txt", "help");
        scratch.write("Suite/Data/Client.ini", "[Server]");
        // Missing from the item list below, like the two files of the user that follow, so a
        // removal has to leave it and the Data folder around it.
        scratch.write("Suite/Data/.hidden", "not listed");
        scratch.write("Suite/notes.txt", "the user's");
        scratch.write("Suite/Tools/mine.txt", "the user's too");
        scratch.write("outside.txt", "elsewhere");
        fs::create_directories(desktop);
        fs::create_directories(menu);
        platform::shell::createShortcut(f / name, desktop, "Tessarix", "Tessarix");
        platform::shell::createShortcut(f / name, menu, "Tessarix", "Tessarix");
        platform::shell::createShortcut(f / "uninstall", menu, "Uninstall Tessarix",
                                        "Uninstall Tessarix");
        reg::Registry registry;
        // The command points into this install's folder. The tests for foreign keys vary either
        // this value or the place of the key.
        registry.setValue(reg::Root::LocalMachine, kKey, "UninstallString",
                          reg::Value::string(folder + "/uninstall"));
        platform::shell::registerFileType(".tsx", "Tessarix", "Tessarix file", f / name);
        registry.setValue(reg::Root::CurrentUser, kFileExts + ".tsx\\UserChoice", "Progid",
                          reg::Value::string("Tessarix"));
        // The extension goes into the log alone; the file type registered above is .tsx whatever
        // the caller passes. With "-" the registry therefore holds a type that the log does not
        // name.
        log = {"Tessarix",    folder,    kKey, (desktop / "Tessarix.desktop").string(),
               menu.string(), extension, {}};
        // Data stands before Data/Client.ini, so a removal in list order would meet the folder
        // while it is still full. name.c_str() keeps the elements one type, const char*, from
        // which the braced list is deduced.
        for (const std::string item : {"Data", "icon.ico", name.c_str(), "Tools", "uninstall",
                                       "Data/Client.ini", "Tools/readme.txt", "uninstall.log"})
            log.items.push_back(folder + "/" + item);
    }

    void program(const std::string& name) const {
        const fs::path file = fs::path(folder) / name;
        fs::create_directories(file.parent_path());
        // The temporary stream is closed at the end of this statement, so the script is complete
        // before its mode is set.
        std::ofstream(file) << "#!/bin/sh\nexit 0\n";
        fs::permissions(file, fs::perms(0755));
    }

    // Writes eight header lines, the last two being filler, then one line per item. A failed
    // ASSERT_TRUE leaves just this function; the caller goes on.
    void writeLog() const {
        std::vector<std::string> lines = {
            log.softwareName,    log.instDir,       log.regeditKey, log.desktopShortCut,
            log.startMenuFolder, log.fileExtension, "empty",        "empty"};
        lines.insert(lines.end(), log.items.begin(), log.items.end());
        ASSERT_TRUE(MyFunctions::WriteTextLines(fs::path(folder) / kLogName, lines));
    }

    // Saves the log first, so the file on disk and the log handed over agree even after a test has
    // changed it.
    bool remove() const {
        writeLog();
        return uninstaller::removeInstallation(log, folder, fs::path(folder) / "uninstall");
    }

    std::string name;
    std::string folder;
    fs::path desktop, menu;
    UninstallLog log;
};

// Gives folders as well as files, as paths relative to root. Root must exist, since the iterator
// throws otherwise.
inline std::set<std::string> filesBelow(const fs::path& root) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        files.insert(fs::relative(entry.path(), root).string());
    return files;
}

inline bool keyExists(reg::Root root, const std::string& key) {
    return reg::Registry().keyExists(root, key);
}

}  // namespace uninstall_test
