/*
 * Turns the lines of the hand-back file into rows, decides what may be done with each row, and
 * puts the resulting statuses back. loadDocuments corrects what the file says by what is on disk;
 * the icon, the migration and the warning then work from the row's text fields alone. Each row
 * carries the number of its line, and applyStatuses relies on it to find the way back when lines
 * were filtered out. A row with line -1 belongs to no line and is passed over by migration and
 * write-back.
 */
#include "keepwise_list.h"

#include <algorithm>
#include <filesystem>

#include "myfunctions/fields.h"
#include "myfunctions/files.h"
#include "platform/codepage.h"

namespace keepwise {

using namespace tooldialog;

ToolParameters parameters() {
    ToolParameters p;
    p.displayTitle = "keepwise";  // the application's title; the form's caption is "Keepwise"
    // The flag reads 1 while the dialog is open and becomes 0 on Apply, so a cancelled dialog
    // leaves it at 1.
    p.abortFlag = AbortFlag::UserAbort;
    p.abortFlagWrite = AbortFlagWrite::ShowAndApply;
    p.closer = false;
    // Without a running launcher the tool ends at its first activation and leaves the list in
    // place.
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

bool IsMigratable(std::string_view name) {
    // Counted in code points, so an umlaut before the plus signs takes one place, not two bytes.
    // The size test protects both index accesses: "Part7.CATPart" has exactly 13 characters, its
    // ninth is "T", and it is migratable. An empty name is migratable as well, which is why
    // callers also test the line.
    const std::u32string characters = platform::utf8ToCodePoints(name);
    return !(characters.size() >= 13 && characters[8] == U'+' && characters[12] == U'+');
}

namespace {

bool holdsFolder(const std::string& path) {
    return path.find('/') != std::string::npos;
}

bool isFile(const std::string& path) {
    // The error_code overload reports failures without throwing, so an unreachable path simply
    // counts as no file, as a folder does.
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

std::string lower(std::string text) {
    // The cast to unsigned char matters: tolower is undefined for negative values, which bytes of
    // UTF-8 text can have.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool ownedByAnother(const std::string& owner, const std::string& user) {
    return owner != "-" && owner != "none" && owner != user;
}

}  // namespace

DocumentList loadDocuments(const MyFunctions::HandBackFile& file, bool filterModified) {
    using MyFunctions::GetField;
    DocumentList list;
    for (size_t i = 0; i < file.size(); ++i) {
        const std::string line = file.line(i);
        // Works on the raw line, before the disk is consulted: a "saved" line whose file is gone
        // is dropped here and never becomes "new". Starting at position 1 keeps a line that begins
        // with ";saved;", that is, one with an empty name.
        if (filterModified && line.find(";saved;", 1) != std::string::npos) continue;
        DocumentRow row{GetField(line, 0),
                        GetField(line, 1),
                        GetField(line, 2),
                        GetField(line, 3),
                        GetField(line, 4),
                        GetField(line, 5),
                        int(i)};
        list.rows.push_back(std::move(row));
    }
    for (DocumentRow& row : list.rows) {
        if (lower(row.path).find("catdrawing") != std::string::npos) list.drawingListed = true;
        if (isFile(row.path)) {
            if (row.status == "modified" && row.access == "yes" &&
                MyFunctions::FileIsReadOnly(row.path))
                row.access = "write-protected";
        } else {
            // Overrides whatever the file said, "saved" included. The "-" is what migrate later
            // reads as having no file.
            row.status = "new";
            row.access = "-";
        }
        // Tested after the correction above, so the date is asked only for files that exist.
        if (row.status == "modified")
            row.date = MyFunctions::DateTimeToStr(MyFunctions::GetFileDate(row.path));
    }
    // Comes after the loop, which would otherwise mark the blank row as "new" with access "-".
    if (list.rows.size() == 1 && list.rows.front().name.empty()) list.rows.front() = DocumentRow{};
    return list;
}

StatusIcon statusIconOf(const DocumentRow& row, const std::string& user) {
    StatusIcon icon = StatusIcon::White;
    if (row.status == "modified") {
        icon = StatusIcon::Green;
        if (row.owner != "none" && row.owner != user) icon = StatusIcon::Yellow;
        // Must follow the owner test: a modified document of another user that is also
        // write-protected turns yellow first and ends red.
        if (row.access != "yes") icon = StatusIcon::Red;
    }
    if (row.status == "new") icon = StatusIcon::Blue;
    return icon;
}

const char* pictureName(StatusIcon icon) {
    switch (icon) {
        case StatusIcon::White:
            return "white";
        case StatusIcon::Green:
            return "green";
        case StatusIcon::Yellow:
            return "yellow";
        case StatusIcon::Red:
            return "red";
        case StatusIcon::Blue:
            return "blue";
    }
    // Reached only by a value outside the enumerators.
    return "white";
}

bool canMigrate(const DocumentRow& row) {
    return row.line >= 0 && holdsFolder(row.path) && IsMigratable(row.name);
}

// The earlier status is not remembered: a "saved" row with access "yes" becomes "new", and a
// second call makes it "modified".
void migrate(DocumentRow& row) {
    if (row.status != "new")
        row.status = "new";
    else
        row.status = row.access != "-" ? "modified" : "saved";
}

void migrateAll(std::vector<DocumentRow>& rows) {
    for (DocumentRow& row : rows) {
        if (row.line < 0 || !IsMigratable(row.name)) continue;
        // Each row is switched by its own status, so a mixed list does not end up uniform.
        if (row.status == "new" && !holdsFolder(row.path)) continue;
        migrate(row);
    }
}

std::string warningText(const std::vector<DocumentRow>& rows, bool protectionHint, bool ownerHint,
                        const std::string& user) {
    const std::string lineBreak = "\n\r";
    std::string text;
    if (protectionHint && std::any_of(rows.begin(), rows.end(), [](const DocumentRow& row) {
            return row.status == "modified" && row.access != "yes";
        }))
        text = "One or more documents are modified but write protected and will not be saved!";
    // A row counts for one text at most, since this one needs access "yes" and the first needs
    // anything else. Both texts appear when different rows cause them.
    if (ownerHint && std::any_of(rows.begin(), rows.end(), [&](const DocumentRow& row) {
            return row.status == "modified" && row.access == "yes" &&
                   ownedByAnother(row.owner, user);
        })) {
        if (!text.empty()) text += lineBreak + " " + lineBreak;
        text += "At least one document is modified and owned by another user." + lineBreak +
                "Change ownership and continue?";
    }
    return text;
}

// The bounds test matters because the file is loaded afresh before Apply and may hold fewer lines
// than when the rows were made.
void applyStatuses(MyFunctions::HandBackFile& file, const std::vector<DocumentRow>& rows) {
    for (const DocumentRow& row : rows)
        if (row.line >= 0 && size_t(row.line) < file.size())
            file.setField(size_t(row.line), 1, row.status);
}

}  // namespace keepwise
