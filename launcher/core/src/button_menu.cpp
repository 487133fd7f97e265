/*
 * Decides what a button's popup menu offers and carries out the parts that need no window:
 * swapping and clearing buttons, choosing how help is shown, checking an edited button and
 * proposing values for a typed path. Results are returned as plain state, texts or actions for the
 * caller to display or perform. Stored paths are expanded here where a record is passed in, while
 * the editing functions take their paths as given.
 */
#include "launcher/button_menu.h"

#include <algorithm>
#include <system_error>

#include "myfunctions/key_rules.h"

namespace launcher {

namespace fs = std::filesystem;

// Visibility follows from what the record holds and whether the group is the user's; enabling then
// narrows it. An empty button in a user group therefore shows the add item but neither remove nor
// move.
ButtonMenuState BtnPopupState(const TBtnRecord& record, int button, bool userGroup,
                              const fs::path& programFolder) {
    ButtonMenuState m;
    const bool hasTarget = !record.ToolPath.empty();
    // True when a program with the target's name lies beside it, not when the target merely
    // exists.
    const bool program = !ToolProgramOf(ExpandRelPath(record.ToolPath, programFolder)).empty();
    const std::string base = AsciiLower(BaseName(record.ToolPath));

    m.changeOptions.visible = hasTarget;
    const bool optionsAllowed = program && base != "attribos" && base != "fetchwise";
    m.changeOptions.enabled = optionsAllowed;
    m.changeOptions.picture = optionsAllowed ? "settings" : "settings_gray";

    m.help.visible = hasTarget;
    m.help.enabled = !record.HelpPath.empty();
    m.help.picture = m.help.enabled ? "help" : "help_gray";

    m.separatorAboveEdit.visible = false;
    m.addModifyTool.visible = userGroup;
    const bool editTarget = userGroup && hasTarget;
    m.removeTool.visible = editTarget;
    m.separatorAboveMove.visible = editTarget;
    m.moveToRight.visible = editTarget;
    m.moveToLeft.visible = editTarget;
    // Buttons count from 1, so the first cannot go left and button ButtonCount cannot go right.
    m.moveToLeft.enabled = button != 1;
    m.moveToRight.enabled = button != ButtonCount;

    const bool documentMacro =
        base == "blankora" || base == "twinnel" || base == "mondrel" || base == "quintaro";
    // The macros named above get this item even without a program beside them, because their
    // window belongs to a program elsewhere.
    m.resetToolWindowPosition.visible = program || documentMacro;
    m.separatorAboveReset.visible = m.resetToolWindowPosition.visible;
    return m;
}

int MoveNeighbour(int button, bool toRight) {
    return toRight ? button + 1 : button - 1;
}

// Positions count from 1 while the array starts at 0. MoveNeighbour does not check its result, so
// moving button 1 left asks for 0, which is ignored here.
void SwapButtons(ButtonRecords& records, int first, int second) {
    if (first < 1 || second < 1 || first > ButtonCount || second > ButtonCount) return;
    std::swap(records[first - 1], records[second - 1]);
}

std::string RemoveToolQuestion(const TBtnRecord& record) {
    return "Are you sure removing tool \"" + BaseName(record.ToolPath) + "\" ?";
}

void RemoveTool(TBtnRecord& record) {
    record.ToolPath.clear();
    record.IconPath.clear();
    record.HintText.clear();
}

std::string RemoveGroupQuestion(const std::string& groupName) {
    return "Are you sure removing \"" + groupName + "\" ?";
}

// An empty help path and one whose file is gone both give Missing. The caption is filled in for
// each kind.
HelpAction HelpFor(const TBtnRecord& record, const fs::path& programFolder) {
    HelpAction action;
    action.file = ExpandRelPath(record.HelpPath, programFolder);
    action.caption = record.HintText;
    std::error_code ec;
    if (action.file.empty() || !fs::exists(action.file, ec))
        action.kind = HelpAction::Missing;
    else if (AsciiLower(Extension(action.file)) == ".txt")
        action.kind = HelpAction::ShowInViewer;
    else
        action.kind = HelpAction::OpenWithShell;
    return action;
}

// Returns the first problem as a text for the user, or nothing when the edit can be accepted. The
// tool path must exist, be a URL or be a command; the help path may be empty. Neither path is
// expanded here, so a placeholder would be looked up literally.
std::optional<std::string> CheckButtonEdit(const std::string& toolPath,
                                           const std::string& helpPath) {
    std::error_code ec;
    // A path that holds a control character (a tab a group file kept) is named for it.
    auto holds = [](const char* field, const std::string& path) -> std::optional<std::string> {
        if (const std::optional<char32_t> c = MyFunctions::FirstControlCharacter(path))
            return std::string(field) + " holds " + MyFunctions::CharacterName(*c) +
                   ". Please remove it.";
        return std::nullopt;
    };
    const bool fileOrFolder = !toolPath.empty() && fs::exists(toolPath, ec);
    // A control character is reported only for a path that was not found; an existing file with
    // such a name passes.
    if (!fileOrFolder && !IsUrl(toolPath) && !IsCatiaCommand(toolPath))
        return holds("Tool path", toolPath).value_or(TargetMissingEditMessage);
    if (!helpPath.empty() && !fs::exists(helpPath, ec))
        return holds("Help document", helpPath).value_or(HelpMissingMessage);
    return std::nullopt;
}

std::string HintFromMacro(const std::string& macroPath) {
    std::string hint = BaseName(macroPath);
    std::replace(hint.begin(), hint.end(), '_', ' ');
    return hint;
}

std::string HelpDocumentBeside(const std::string& macroPath) {
    std::error_code ec;
    std::string help;
    for (const char* ext : {".txt", ".pdf"}) {  // a ".pdf" wins
        const fs::path candidate = fs::path(macroPath).replace_extension(ext);
        if (fs::is_regular_file(candidate, ec)) help = candidate.string();
    }
    return help;
}

// "c:Open Desk" gives the hint "Open Desk" and looks for the icon "I_OpenDesk.bmp". The icon path
// stays empty unless that file exists, and a URL is its own hint. Other paths give an empty
// proposal.
TypedPathProposal ProposeForTypedPath(const std::string& toolPath,
                                      const fs::path& catiaInstallFolder) {
    TypedPathProposal proposal;
    if (toolPath.starts_with("c:") && IsCatiaCommand(toolPath)) {
        const std::string command = toolPath.substr(2);
        proposal.hint = command;
        std::string bare = command;
        std::erase(bare, ' ');
        if (!catiaInstallFolder.empty()) {
            const fs::path icon =
                catiaInstallFolder / "resources/graphic/icons/normal" / ("I_" + bare + ".bmp");
            std::error_code ec;
            if (fs::is_regular_file(icon, ec)) proposal.iconPath = icon.string();
        }
    } else if (IsUrl(toolPath)) {
        proposal.hint = toolPath;
    }
    return proposal;
}

}  // namespace launcher
