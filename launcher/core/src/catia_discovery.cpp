#include "launcher/catia_discovery.h"

#include "launcher/btn_record.h"

namespace launcher {

using platform::registry::Registry;
using platform::registry::Root;
using platform::registry::ValueType;

namespace {

const char* const FileExtsKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";

std::string asciiUpper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The entry from the character after the first ":" of the first `marker` on; all of it when the
// marker does not occur.
std::string behindMarker(const std::string& entry, const std::string& marker) {
    size_t at = entry.find(marker);
    return at == std::string::npos ? entry : entry.substr(at + 1);
}

std::string defaultString(const Registry& registry, Root root, const std::string& key) {
    auto value = registry.value(root, key, "");
    if (!value || (value->type != ValueType::String && value->type != ValueType::ExpandString))
        return {};
    return value->text;
}

}  // namespace

std::vector<std::string> FindCatiaClasses(const std::vector<TopLevelWindow>& windows) {
    std::vector<std::string> classes;
    for (const TopLevelWindow& w : windows) {
        if (!w.visible) continue;
        const std::string entry = w.caption + ":" + w.className;
        if (asciiUpper(entry).find("CATIA") == std::string::npos) continue;
        const std::string afx = behindMarker(entry, ":Afx:");
        if (afx.starts_with("Afx")) classes.push_back(afx);
        const std::string dlg = behindMarker(entry, ":CATDlgDocument");
        if (dlg.starts_with("CATDlg")) classes.push_back(dlg);
    }
    return classes;
}

std::string GetAssociatedProgram(const Registry& registry, const std::string& ext) {
    std::string command;
    const std::string extKey = "." + ext;
    const std::string commandKey = extKey + "\\shell\\open\\command";
    if (registry.keyExists(Root::ClassesRoot, commandKey)) {
        command = defaultString(registry, Root::ClassesRoot, commandKey);
    } else {
        const std::string className = defaultString(registry, Root::ClassesRoot, extKey);
        if (!className.empty())
            command =
                defaultString(registry, Root::ClassesRoot, className + "\\shell\\open\\command");
    }
    if (size_t percent = command.find('%'); percent != std::string::npos) command.resize(percent);
    if (!command.empty() && command.front() == '"') {
        command.erase(0, 1);
        if (!command.empty() && command.back() == '"') command.pop_back();
    }
    while (!command.empty() && (command.back() == ' ' || command.back() == '"'))
        command.pop_back();
    if (command.empty()) {
        auto progId =
            registry.value(Root::CurrentUser, FileExtsKey + extKey + "\\UserChoice", "Progid");
        if (progId &&
            (progId->type == ValueType::String || progId->type == ValueType::ExpandString))
            command = progId->text;
    }
    return command;
}

AssociationCheck CheckCatScriptAssociation(Registry& registry) {
    const std::string command = AsciiLower(GetAssociatedProgram(registry, "CATScript"));
    // CATIA's program in its native form ("code\bin\cnext.exe" where the suite came from).
    const bool right = command.find("code/bin/cnext") != std::string::npos &&
                       command.find("-macro") != std::string::npos;
    // A program that the user chose for the extension in the desktop overrides the registered
    // association: remove that choice at every check.
    std::string error;
    if (!registry.deleteKey(Root::CurrentUser, std::string(FileExtsKey) + ".CATScript\\UserChoice",
                            &error))
        return AssociationCheck::RegistryFailure;
    return right ? AssociationCheck::Right : AssociationCheck::Wrong;
}

}  // namespace launcher
