#include "launcher/catia_discovery.h"

#include "launcher/btn_record.h"
#include "myfunctions/process.h"
#include "platform/shell.h"

namespace launcher {

namespace {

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

AssociationCheck CheckCatScriptAssociation() {
    const std::string command = AsciiLower(MyFunctions::GetAssociatedProgram("CATScript"));
    // CATIA's program in its native form ("code\bin\cnext.exe" where the suite came from).
    const bool right = command.find("code/bin/cnext") != std::string::npos &&
                       command.find("-macro") != std::string::npos;
    // A program that the user chose for the extension in the desktop overrides the registered
    // association: remove that choice at every check.
    if (!platform::shell::clearUserChoice("CATScript")) return AssociationCheck::RegistryFailure;
    return right ? AssociationCheck::Right : AssociationCheck::Wrong;
}

}  // namespace launcher
