/*
 * Keeps the list of button groups, the selected one and its records, and moves group files between
 * the user folder and the data folder. BuildList merges the order file with the files found in
 * both folders; LoadBtns then reads the selected group, and SaveBtns writes it back if it is a
 * user group. The loaded path and records are held beside a second set, the stored ones, which
 * mirrors what was last read from or written to disk. Comparing the two sets tells SaveBtns
 * whether to write and whether to keep a copy first, so code that moves the file must update both
 * paths.
 */
#include "launcher/button_groups.h"

#include <QString>
#include <algorithm>
#include <fstream>
#include <system_error>

#include "launcher/group_file.h"
#include "myfunctions/files.h"
#include "myfunctions/key_rules.h"
#include "platform/codepage.h"

namespace launcher {

namespace fs = std::filesystem;

// An invalid target returns early, with the flat flag and the hint left at their defaults. A valid
// one without an icon gets a picture by the kind of its target.
ButtonLook LookOf(const TBtnRecord& record, const fs::path& programFolder) {
    ButtonLook look;
    const std::string target = ExpandRelPath(record.ToolPath, programFolder);
    if (!IsValidTarget(target)) {
        look.picture = target.empty() ? ButtonPicture::EmptyButton : ButtonPicture::SadButton;
        return look;
    }
    look.flat = true;
    look.hint = record.HintText;
    const std::string icon = ExpandRelPath(record.IconPath, programFolder);
    if (icon.empty()) {
        if (IsUrl(target))
            look.picture = ButtonPicture::WebButton;
        else if (AsciiLower(target.substr(0, 2)) == "c:")
            look.picture = ButtonPicture::CatiaButton;
        else
            look.picture = ButtonPicture::ShellIcon;
        return look;
    }
    std::error_code ec;
    const std::string ext = AsciiLower(Extension(icon));
    if (fs::is_regular_file(icon, ec) && (ext == ".bmp" || ext == ".jpg")) {
        look.picture = ButtonPicture::IconFile;
        look.iconFile = icon;
    } else {
        // An icon path that is set but is not an existing .bmp or .jpg gives no picture at all; it
        // does not fall back to the picture for the target's kind.
        look.picture = ButtonPicture::None;
    }
    return look;
}

const char* NameCheckMessage(NameCheck check) {
    switch (check) {
        case NameCheck::Exists:
            return NameExistsMessage;
        case NameCheck::Forbidden:
            return NameForbiddenMessage;
        case NameCheck::Empty:
            return NameEmptyMessage;
        case NameCheck::ControlCharacter:
        case NameCheck::Ok:
            break;
    }
    return "";
}

// A control character is the one result whose message depends on the name, because the text says
// which character was found. The other results go to the overload above, which gives an empty text
// for Ok.
std::string NameCheckMessage(NameCheck check, std::string_view name) {
    if (check != NameCheck::ControlCharacter) return NameCheckMessage(check);
    const std::optional<char32_t> c = MyFunctions::FirstControlCharacter(name);
    return "Group name contains " + MyFunctions::CharacterName(c.value_or(U'\n')) +
           ". Please use only numbers and letters.";
}

std::vector<std::string> GroupNamesIn(const fs::path& folder) {
    std::vector<std::string> files;
    MyFunctions::ListFiles(folder.string(), GroupFileExtension, files);
    std::vector<std::string> names;
    for (const std::string& file : files)
        names.push_back(fs::path(file).stem().string());
    return names;
}

namespace {

bool containsName(const std::vector<std::string>& names, std::string_view name) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return SameTextIgnoringCase(n, name); });
}

bool moveFile(const fs::path& from, const fs::path& to, std::string* error) {
    std::error_code ec;
    if (!fs::is_regular_file(from, ec)) {
        if (error) *error = from.string() + " does not exist";
        return false;
    }
    // Like the platform's move: an existing file of the same name is never replaced.
    if (fs::exists(to, ec)) {
        if (error) *error = to.string() + " exists already";
        return false;
    }
    fs::rename(from, to, ec);
    if (!ec) return true;
    // Another file system: copy, then remove the source.
    std::error_code copyError;
    // Without an overwrite option the copy fails if the destination exists, in line with the check
    // above.
    fs::copy_file(from, to, copyError);
    // If the source cannot be removed, the fresh copy is deleted again below, so that the group
    // does not end up in both folders.
    if (!copyError && fs::remove(from, copyError) && !copyError) return true;
    fs::remove(to, ec);
    if (error) *error = "Cannot move " + from.string() + " to " + to.string();
    return false;
}

}  // namespace

ButtonGroups::ButtonGroups(GroupFolders folders) : folders_(std::move(folders)) {}

// An index outside the list, such as the -1 of an empty list, gives an empty name, which LoadBtns
// reports as "No group selected".
std::string ButtonGroups::selectedName() const {
    if (selected_ < 0 || selected_ >= static_cast<int>(entries_.size())) return {};
    return entries_[selected_];
}

void ButtonGroups::BuildList(int lastUsedGroup) {
    std::vector<std::string> order;
    ReadLauncherText(folders_.user / OrderFileName, order);  // unreadable: an empty order, silently
    const std::vector<std::string> locked = GroupNamesIn(folders_.data);
    const std::vector<std::string> user = GroupNamesIn(folders_.user);

    entries_.clear();
    // Data groups that the order file does not know come first, then the names in file order, then
    // unknown user groups. With the order B, A, a new data group L and a new user group N, the
    // list is L, B, A, N.
    for (const std::string& name : locked)
        if (!containsName(order, name)) entries_.push_back(name);
    for (const std::string& name : order)
        entries_.push_back(name);
    for (const std::string& name : user)
        if (!containsName(order, name)) entries_.push_back(name);
    // Entries whose group file is gone.
    for (int i = static_cast<int>(entries_.size()) - 1; i >= 0; --i)
        if (!containsName(user, entries_[i]) && !containsName(locked, entries_[i]))
            entries_.erase(entries_.begin() + i);

    // The empty list needs its own case, since clamp requires a lower bound not above the upper
    // one. With 3 entries a last used index of 7 becomes 2, and -1 becomes 0.
    const int count = static_cast<int>(entries_.size());
    if (count == 0)
        selected_ = -1;
    else
        selected_ = std::clamp(lastUsedGroup, 0, count - 1);
}

// Tries the exact name first and scans the folder only when that fails. An empty path means that
// no file fits or that the folder cannot be read.
fs::path ButtonGroups::findGroupFile(const fs::path& folder, const std::string& name) const {
    const fs::path exact = folder / (name + GroupFileExtension);
    std::error_code ec;
    if (fs::is_regular_file(exact, ec)) return exact;
    // The names in the order file may differ in letter case from the files.
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        if (SameTextIgnoringCase(p.filename().string(), name + GroupFileExtension)) return p;
    }
    return {};
}

bool ButtonGroups::isUserName(std::string_view name) const {
    return !findGroupFile(folders_.user, std::string(name)).empty();
}

// Reads the selected group, looking in the user folder before the data folder, so a user file
// hides a data file of the same name. The records and the loaded path are emptied first; after a
// failure SaveBtns therefore has no path and writes nothing.
bool ButtonGroups::LoadBtns(std::string* error) {
    records_ = ButtonRecords{};
    loadedGroupFile_.clear();
    const std::string name = selectedName();
    fs::path file;
    userBtnList_ = false;
    if (!name.empty()) {
        file = findGroupFile(folders_.user, name);
        userBtnList_ = !file.empty();
        if (file.empty()) file = findGroupFile(folders_.data, name);
    }
    if (file.empty()) {
        userBtnList_ = false;
        if (error)
            *error = name.empty() ? "No group selected" : "Group file of " + name + " not found";
        return false;
    }
    // Read into a local, so that a file that fails halfway leaves no partial records in the
    // object.
    ButtonRecords loaded;
    bool whole = true;
    if (!ReadGroupFile(file, loaded, error, &whole)) {
        userBtnList_ = false;
        return false;
    }
    records_ = loaded;
    loadedGroupFile_ = file;
    storedRecords_ = loaded;
    storedFile_ = file;
    storedWhole_ = whole;
    return true;
}

// Gives the first free name in the series "Tools.bak", "Tools-2.bak", "Tools-3.bak". Looking at
// the link itself makes a dangling symbolic link count as taken.
fs::path CopyNameBeside(const fs::path& groupFile) {
    const std::string stem = groupFile.stem().string();
    std::error_code ec;
    for (int n = 1;; ++n) {
        const fs::path copy = groupFile.parent_path() /
                              (n == 1 ? stem + ".bak" : stem + "-" + std::to_string(n) + ".bak");
        if (!fs::exists(fs::symlink_status(copy, ec))) return copy;
    }
}

// Returns true without writing when the group is not a user group, when no file is loaded or when
// nothing differs from the disk. A file with text beyond the records thus stays untouched until a
// button really changes; the first real save copies it aside and leaves the copy's path in
// keptCopy_.
bool ButtonGroups::SaveBtns(std::string* error) {
    keptCopy_.clear();
    if (!userBtnList_ || loadedGroupFile_.empty()) return true;
    const bool sameFile = loadedGroupFile_ == storedFile_;
    if (sameFile && records_ == storedRecords_) {
        btnsChanged_ = false;
        return true;
    }
    // A file whose text is not all in the records (or that was never read: a failed rename
    // left another file at the new name) is kept, so that nothing the user wrote there is lost.
    std::error_code ec;
    if ((!sameFile || !storedWhole_) && fs::exists(loadedGroupFile_, ec)) {
        const fs::path copy = CopyNameBeside(loadedGroupFile_);
        fs::copy_file(loadedGroupFile_, copy, fs::copy_options::none, ec);
        if (ec) {
            if (error)
                *error = "Cannot keep a copy of " + loadedGroupFile_.string() + " as " +
                         copy.string() + ": " + ec.message() + "; the group is not saved";
            return false;
        }
        keptCopy_ = copy;
    }
    if (!WriteGroupFile(loadedGroupFile_, records_, error)) return false;
    // From here on the file holds exactly these records, so the next save needs no further copy.
    storedRecords_ = records_;
    storedFile_ = loadedGroupFile_;
    storedWhole_ = true;
    btnsChanged_ = false;
    return true;
}

// Saving has to come before LoadBtns, which replaces the records and the loaded path. An index out
// of range keeps the selection and reloads it, while -1 clears it. If both steps fail, the save
// error is the one reported.
bool ButtonGroups::SelectGroup(int index, std::string* error) {
    bool saved = true;
    std::string saveError;
    if (btnsChanged_) saved = SaveBtns(&saveError);
    if (index >= -1 && index < static_cast<int>(entries_.size())) selected_ = index;
    bool loaded = LoadBtns(error);
    if (!saved) {
        if (error) *error = saveError;
        return false;
    }
    return loaded;
}

// The first matching problem wins, so a name already in the list is reported as existing whatever
// it contains. An empty name counts as Empty too, because all_of is true for an empty range.
NameCheck ButtonGroups::CheckName(std::string_view name) const {
    if (containsName(entries_, name)) return NameCheck::Exists;
    for (char32_t c : platform::utf8ToCodePoints(name))
        if (ForbiddenNameCharacters.find(c) != std::u32string_view::npos)
            return NameCheck::Forbidden;
    // A name is a file name and a line of the order file.
    if (MyFunctions::FirstControlCharacter(name)) return NameCheck::ControlCharacter;
    if (std::all_of(name.begin(), name.end(), [](char c) { return c == ' '; }))
        return NameCheck::Empty;
    return NameCheck::Ok;
}

// Does not run CheckName itself: the caller must have checked the name, which becomes a file name
// here.
bool ButtonGroups::AddGroup(const std::string& name, std::string* error) {
    std::string saveError;
    const bool saved = SaveBtns(&saveError);
    if (!saved) {
        // The current group's changes would be lost with the switch: keep it.
        if (error) *error = saveError;
        return false;
    }
    const fs::path file = folders_.user / (name + GroupFileExtension);
    std::error_code ec;
    fs::create_directories(folders_.user, ec);
    // Creates the group as a file of GroupFileLines empty lines, which LoadBtns below reads back
    // as empty buttons.
    if (!WriteTextLines(file, std::vector<std::string>(GroupFileLines), error)) return false;
    entries_.push_back(name);
    selected_ = static_cast<int>(entries_.size()) - 1;
    return LoadBtns(error);
}

// The list entry and the loaded path take the new name even if the file could not be renamed, and
// the result tells which happened. After a failure the loaded and stored paths differ, which makes
// SaveBtns write although the records are unchanged.
bool ButtonGroups::RenameGroup(const std::string& name) {
    if (!userBtnList_ || selected_ < 0) return false;
    const fs::path target = folders_.user / (name + GroupFileExtension);
    bool renamed = false;
    std::error_code ec;
    if (!loadedGroupFile_.empty() && !fs::exists(target, ec)) {
        fs::rename(loadedGroupFile_, target, ec);
        renamed = !ec;
    }
    entries_[selected_] = name;
    loadedGroupFile_ = target;
    // The file's content moved with it; after a failed rename the next save writes the new file.
    if (renamed) storedFile_ = target;
    return renamed;
}

bool ButtonGroups::RemoveGroup(std::string* error) {
    if (!userBtnList_ || selected_ < 0) return false;
    for (TBtnRecord& r : records_) {
        r.ToolPath.clear();
        r.IconPath.clear();
        r.HintText.clear();
    }
    std::error_code ec;
    // A file that is already gone sets no error, so the entry is still removed from the list.
    if (!loadedGroupFile_.empty()) fs::remove(loadedGroupFile_, ec);
    if (ec) {
        if (error) *error = "Cannot delete " + loadedGroupFile_.string() + ": " + ec.message();
        return false;
    }
    // The index now points at the group that followed. When the last of three is removed it steps
    // back from 2 to 1; when the only one is removed it becomes -1, and the failing LoadBtns below
    // still counts as success.
    entries_.erase(entries_.begin() + selected_);
    if (selected_ >= static_cast<int>(entries_.size()))
        selected_ = static_cast<int>(entries_.size()) - 1;
    btnsChanged_ = false;
    return LoadBtns(error) || entries_.empty();
}

// Both moves change the list in memory and let the selection follow the group, so the loaded
// records remain the right ones.
void ButtonGroups::MoveGroupUp() {
    if (selected_ <= 0 || selected_ >= static_cast<int>(entries_.size())) return;
    std::swap(entries_[selected_], entries_[selected_ - 1]);
    --selected_;
}

void ButtonGroups::MoveGroupDown() {
    if (selected_ < 0 || selected_ >= static_cast<int>(entries_.size()) - 1) return;
    std::swap(entries_[selected_], entries_[selected_ + 1]);
    ++selected_;
}

GroupMenuState ButtonGroups::MenuState() const {
    GroupMenuState state;
    state.renameEnabled = state.removeEnabled = userBtnList_;
    state.moveUpEnabled = selected_ != 0;
    state.moveDownEnabled = selected_ != static_cast<int>(entries_.size()) - 1;
    return state;
}

// BuildList reads this file at its next run. The methods that change the list do not call this, so
// the caller must do so for a new order to last.
bool ButtonGroups::WriteOrderFile(std::string* error) const {
    std::error_code ec;
    fs::create_directories(folders_.user, ec);
    return WriteLauncherText(folders_.user / OrderFileName, entries_, error);
}

DeployResult ButtonGroups::DeployGroup(std::string* error) {
    if (!userBtnList_ || loadedGroupFile_.empty()) return DeployResult::NotApplicable;
    if (!MyFunctions::IsDirectoryWritable(folders_.data.string()))
        return DeployResult::NoWriteAccess;
    // Saved before the move, so that the file arriving in the data folder holds the current
    // records.
    if (!SaveBtns(error)) return DeployResult::MoveFailed;
    const fs::path target = folders_.data / loadedGroupFile_.filename();
    if (!moveFile(loadedGroupFile_, target, error)) return DeployResult::MoveFailed;
    // Both paths follow the file; otherwise a later save would take it for an unread file and copy
    // it aside.
    loadedGroupFile_ = storedFile_ = target;
    userBtnList_ = false;
    return DeployResult::Done;
}

// The reverse of DeployGroup. It needs no save first, since SaveBtns does not write a group of the
// data folder.
DeployResult ButtonGroups::CheckOutGroup(std::string* error) {
    if (userBtnList_ || loadedGroupFile_.empty()) return DeployResult::NotApplicable;
    std::error_code ec;
    fs::create_directories(folders_.user, ec);
    const fs::path target = folders_.user / loadedGroupFile_.filename();
    if (!moveFile(loadedGroupFile_, target, error)) return DeployResult::MoveFailed;
    loadedGroupFile_ = storedFile_ = target;
    userBtnList_ = true;
    return DeployResult::Done;
}

}  // namespace launcher
