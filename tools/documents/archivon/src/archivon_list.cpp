/*
 * Turns the lines of a hand-back file into document rows and switches the write protection of the
 * files behind them. loadDocuments builds the rows; releaseRows later changes the files and
 * rewrites each row's state from what the disk then says. Both reach the disk through the
 * FilePermissions passed in, so a caller can substitute its own. The caller keeps the rows and the
 * memo between calls, and releaseRows compares its count of "no-yes" rows with that memo to decide
 * on the reload message.
 */
#include "archivon_list.h"

#include <algorithm>
#include <filesystem>

#include "myfunctions/fields.h"
#include "myfunctions/files.h"

namespace archivon {

using namespace tooldialog;

ToolParameters parameters() {
    ToolParameters p;
    p.displayTitle = "archivon";  // the application's title; the form's caption is "Archivon"
    p.abortFlag = AbortFlag::None;
    p.closer = false;
    p.launcherCheck = true;
    p.instantStart = false;
    p.positionKey = PositionKey::ToolKey;
    p.clamping = Clamping::PrimaryScreen;
    p.macroStart = MacroStart::None;
    p.wakeUp = WakeUp::None;
    p.storedSize = StoredSize::RestoreAndStore;
    // The steps run at every activation: also when one of its own messages gives the focus
    // back.
    p.activationSteps = ActivationSteps::EveryActivation;
    return p;
}

bool FilePermissions::exists(const std::string& path) {
    // With an error_code a path that cannot be examined does not throw; it counts as not existing,
    // as do an empty path and a folder.
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

bool FilePermissions::isReadOnly(const std::string& path) {
    return MyFunctions::FileIsReadOnly(path);
}

bool FilePermissions::setReadOnly(const std::string& path, bool readOnly, std::string* error) {
    return MyFunctions::SetFileReadOnly(path, readOnly, error);
}

namespace {

std::string writeState(FilePermissions& files, const std::string& path) {
    return files.isReadOnly(path) ? "-no" : "-yes";
}

}  // namespace

std::vector<DocumentRow> loadDocuments(const MyFunctions::HandBackFile& file,
                                       FilePermissions& files) {
    using MyFunctions::GetField;
    std::vector<DocumentRow> rows;
    for (const std::string& line : file.lines()) {
        DocumentRow row{GetField(line, 0), GetField(line, 1), GetField(line, 2), GetField(line, 3),
                        GetField(line, 4)};
        if (!files.exists(row.path)) {
            row.status = "new";
            row.state = "new";
        } else {
            // The access comes from the line and the suffix from the disk: "no" on a writable file
            // becomes "no-yes".
            row.state += writeState(files, row.path);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

const char* pictureName(const std::string& state) {
    if (state == "yes-yes") return "green";
    if (state == "no-yes") return "green_red";
    if (state == "new") return "green_blue";
    return "red";
}

int countToReload(const std::vector<DocumentRow>& rows) {
    return int(std::count_if(rows.begin(), rows.end(),
                             [](const DocumentRow& row) { return row.state == "no-yes"; }));
}

ReleaseOutcome releaseRows(std::vector<DocumentRow>& rows, const std::vector<int>& selected,
                           bool release, int& unreleasedMemo, FilePermissions& files) {
    ReleaseOutcome outcome;
    for (int index : selected) {
        if (index < 0 || index >= int(rows.size())) continue;
        DocumentRow& row = rows[size_t(index)];
        if (!files.exists(row.path)) continue;
        std::string error;
        // A failure is noted and the loop goes on, so the remaining rows are still handled and
        // this row's state is read back too.
        if (!files.setReadOnly(row.path, release, &error))
            outcome.failures.push_back(error.empty() ? row.path : error);
        // What the file is now, whether the change took or not.
        row.state = row.state.substr(0, row.state.find('-')) + writeState(files, row.path);
    }
    const int toReload = countToReload(rows);
    // Going from 0 to 1 or from 1 to 2 raises the message; a count still at 1 does not.
    outcome.reloadMessage = !release && toReload > 0 && toReload != unreleasedMemo;
    // Stored after a release as well, so a later unrelease is measured against the lowered count.
    unreleasedMemo = toReload;
    return outcome;
}

std::string failureMessage(const std::vector<std::string>& failures) {
    std::string text = "The write protection of these files could not be changed:";
    for (const std::string& failure : failures)
        text += "\n\r" + failure;
    return text;
}

}  // namespace archivon
