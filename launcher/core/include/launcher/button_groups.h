#pragma once
// The launcher's button groups: the group list of the selector, loading and saving the current
// group, adding, renaming, removing and ordering groups, and deploying a group into the data
// folder (a locked group) and checking it out again.
//
// User groups live in the user folder and can be edited; locked groups live in the data folder.
// A group whose file exists in the user folder is a user group, also when the data folder holds a
// file of the same name.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/btn_record.h"

namespace launcher {

struct GroupFolders {
    std::filesystem::path user;     // application data + "/Tessa"
    std::filesystem::path data;     // program folder + "/Data"
    std::filesystem::path program;  // the launcher's own folder
};

// Messages of this unit, shown by the forms as they are.
inline constexpr const char* NameExistsMessage = "Name already exists.";
inline constexpr const char* NameForbiddenMessage =
    "Group name contains forbidden characters. Please use only numbers and letters.";
inline constexpr const char* NameEmptyMessage = "Please enter a valid name.";
inline constexpr const char* NoWriteAccessMessage =
    "You do not have sufficient privileges to complete this action (No write access).";
inline constexpr const char* MoveFailedMessage = "not posible!";

// The 29 characters a group name must not hold.
inline constexpr std::u32string_view ForbiddenNameCharacters =
    U"\u00B0!\"\u00A7$\u20AC@%&/\\()=?*<>:;,.{[]}\u00B4`^";

// How a button shows its record.
enum class ButtonPicture {
    EmptyButton,  // no target
    SadButton,    // the target is missing
    WebButton,    // a web address without a picture of its own
    CatiaButton,  // a target beginning "c:" without a picture of its own
    ShellIcon,    // the desktop's icon of the target
    IconFile,     // the ".bmp" or ".jpg" file in iconFile
    None,         // a picture file that is missing or of another kind: no picture
};

struct ButtonLook {
    ButtonPicture picture = ButtonPicture::EmptyButton;
    std::string iconFile;  // for IconFile
    bool flat = false;     // true: the hover frame style; false: no frame
    std::string hint;      // the tool tip, empty when tips are off
};

ButtonLook LookOf(const TBtnRecord& record, const std::filesystem::path& programFolder);

struct GroupMenuState {
    bool renameEnabled = false;
    bool removeEnabled = false;
    bool moveUpEnabled = true;
    bool moveDownEnabled = true;
};

enum class NameCheck { Ok, Exists, Forbidden, ControlCharacter, Empty };
const char* NameCheckMessage(NameCheck check);
// The message for the name: a control character (a tab, a line break) is named.
std::string NameCheckMessage(NameCheck check, std::string_view name);

enum class DeployResult { Done, NotApplicable, NoWriteAccess, MoveFailed };

class ButtonGroups {
public:
    explicit ButtonGroups(GroupFolders folders);

    const GroupFolders& folders() const { return folders_; }

    // Builds the selector's list from the order file and both folders and selects
    // lastUsedGroup (the last entry when it lies beyond the end). Nothing is loaded.
    void BuildList(int lastUsedGroup);
    const std::vector<std::string>& entries() const { return entries_; }
    int selectedIndex() const { return selected_; }
    std::string selectedName() const;

    // Loads the selected group into the records. A group whose file cannot be read gives twenty
    // empty records and no loaded file, so that no later save writes into another group's file;
    // false with the reason in *error then.
    bool LoadBtns(std::string* error = nullptr);
    // Saves the records into the loaded file, for a user group only. Records that are the same
    // as when the group was loaded or last saved are not written again, so that a file the
    // launcher does not read in full keeps its bytes. Before a file whose text was not read in
    // full is replaced, its old content is kept beside it (see keptCopy()). True when nothing
    // was to be done.
    bool SaveBtns(std::string* error = nullptr);
    // The copy of the old group file that the last save kept; empty when none was needed.
    const std::filesystem::path& keptCopy() const { return keptCopy_; }
    // A group chosen in the selector: pending changes are saved, then the group is loaded.
    bool SelectGroup(int index, std::string* error = nullptr);

    NameCheck CheckName(std::string_view name) const;
    // Adds a new empty user group after the others, selects and loads it. The name must have
    // passed CheckName.
    bool AddGroup(const std::string& name, std::string* error = nullptr);
    // Renames the selected user group; the buttons are not reloaded. False when the file could
    // not be renamed (the selector shows the new name all the same).
    bool RenameGroup(const std::string& name);
    // Removes the selected user group (after the user confirmed) and loads the group that takes
    // its place.
    bool RemoveGroup(std::string* error = nullptr);
    void MoveGroupUp();
    void MoveGroupDown();
    GroupMenuState MenuState() const;
    bool WriteOrderFile(std::string* error = nullptr) const;

    // Moves the current user group into the data folder, or the current locked group into the
    // user folder. When the move fails the group stays what it was.
    DeployResult DeployGroup(std::string* error = nullptr);
    DeployResult CheckOutGroup(std::string* error = nullptr);

    ButtonRecords& records() { return records_; }
    const ButtonRecords& records() const { return records_; }
    bool userBtnList() const { return userBtnList_; }
    // The lock sign shows while a locked group is loaded.
    bool showLockSign() const { return !userBtnList_ && !loadedGroupFile_.empty(); }
    const std::filesystem::path& loadedGroupFile() const { return loadedGroupFile_; }
    bool btnsChanged() const { return btnsChanged_; }
    void setBtnsChanged(bool changed) { btnsChanged_ = changed; }

private:
    std::filesystem::path findGroupFile(const std::filesystem::path& folder,
                                        const std::string& name) const;
    bool isUserName(std::string_view name) const;

    GroupFolders folders_;
    std::vector<std::string> entries_;
    int selected_ = -1;
    ButtonRecords records_;
    bool userBtnList_ = false;
    std::filesystem::path loadedGroupFile_;
    bool btnsChanged_ = false;
    // What the group file holds: the records as loaded or last saved, the file they are in and
    // whether they are all of its text.
    ButtonRecords storedRecords_;
    std::filesystem::path storedFile_;
    bool storedWhole_ = true;
    std::filesystem::path keptCopy_;
};

// A free name beside a group file for a copy of its old content: "<name>.bak", else
// "<name>-2.bak", "<name>-3.bak", ... (no name that the group list would take for a group).
std::filesystem::path CopyNameBeside(const std::filesystem::path& groupFile);

// Names (without extension) of the group files of a folder: files whose name contains ".grp"
// in any case, in the order of the folder listing.
std::vector<std::string> GroupNamesIn(const std::filesystem::path& folder);

}  // namespace launcher
