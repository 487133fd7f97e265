#pragma once
// The button menu's state for one button, and the checks and proposals of the button editor.

#include <filesystem>
#include <optional>
#include <string>

#include "launcher/btn_record.h"

namespace launcher {

struct MenuEntryState {
    bool visible = false;
    bool enabled = true;
    std::string picture;  // resource name, empty for none
    bool operator==(const MenuEntryState&) const = default;
};

// The entries of `BtnPopup` in their order.
struct ButtonMenuState {
    MenuEntryState changeOptions;       // "Change Options"
    MenuEntryState help;                // "Help"
    MenuEntryState separatorAboveEdit;  // never shown
    MenuEntryState addModifyTool;       // "Add/Modify Tool..."
    MenuEntryState removeTool;          // "Remove Tool"
    MenuEntryState separatorAboveMove;
    MenuEntryState moveToRight;  // "Move to right"
    MenuEntryState moveToLeft;   // "Move to Left"
    MenuEntryState separatorAboveReset;
    MenuEntryState resetToolWindowPosition;  // "Reset tool window position"
};

// The menu for button number `button` (1 to 20) of a user or locked group.
ButtonMenuState BtnPopupState(const TBtnRecord& record, int button, bool userGroup,
                              const std::filesystem::path& programFolder);

// The neighbour a "Move" entry exchanges the button with (buttons 8 and 9 are neighbours).
int MoveNeighbour(int button, bool toRight);
// Exchanges two records.
void SwapButtons(ButtonRecords& records, int first, int second);

// "Remove Tool": the question, and the record emptied but for its help document (so that
// "Add/Modify Tool..." proposes it again).
std::string RemoveToolQuestion(const TBtnRecord& record);
void RemoveTool(TBtnRecord& record);
// "Remove" of the group menu: the question.
std::string RemoveGroupQuestion(const std::string& groupName);

// What "Help" does with a button's help document.
struct HelpAction {
    enum Kind { Missing, OpenWithShell, ShowInViewer } kind = Missing;
    std::string file;     // the expanded help document
    std::string caption;  // the viewer's caption: the button's tool tip
};
HelpAction HelpFor(const TBtnRecord& record, const std::filesystem::path& programFolder);

inline constexpr const char* TargetMissingEditMessage =
    "Linked tool, document or folder does not exist.";
inline constexpr const char* HelpMissingMessage = "Help document does not exist.";

// Why the editor cannot apply its edits, or nullopt when it can.
std::optional<std::string> CheckButtonEdit(const std::string& toolPath,
                                           const std::string& helpPath);

// The tool tip proposed for a chosen macro: its name without extension, blanks for "_".
std::string HintFromMacro(const std::string& macroPath);
// The help document proposed for a chosen macro: the ".pdf" beside it, else the ".txt", else "".
std::string HelpDocumentBeside(const std::string& macroPath);

// What the editor fills in one second after the tool path was typed: for "c:" + command (exact
// case) the command as hint and CATIA's picture of it when the installation has one; for a web
// address the address as hint.
struct TypedPathProposal {
    std::optional<std::string> hint;
    std::optional<std::string> iconPath;
};
TypedPathProposal ProposeForTypedPath(const std::string& toolPath,
                                      const std::filesystem::path& catiaInstallFolder);

}  // namespace launcher
