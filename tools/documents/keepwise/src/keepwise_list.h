#pragma once
// Keepwise_slave's document list: the documents that the save macro lists in the hand-back file,
// as the dialog shows them, the migration toggle, the warning before Apply and the statuses that
// Apply writes back.
//
// A line of the hand-back file: name;status;access;owner;last save date;path. Status is "saved",
// "modified" or "new"; access "yes" when the document may be written. The dialog writes back
// field 1 (the status) of each line it shows; every other byte stays.

#include <string>
#include <string_view>
#include <vector>

#include "myfunctions/hand_back.h"
#include "tooldialog/parameters.h"

namespace keepwise {

tooldialog::ToolParameters parameters();

// False exactly when the name's 9th and 13th characters are both "+": the name is in the suite's
// nomenclature already ("12345678+001+SHAFT+240305.CATPart").
bool IsMigratable(std::string_view name);

struct DocumentRow {
    std::string name;
    std::string status;
    std::string access;
    std::string owner;
    std::string date;
    std::string path;
    int line = -1;  // the line of the hand-back file the row came from; -1: none
    bool operator==(const DocumentRow&) const = default;
};

struct DocumentList {
    std::vector<DocumentRow> rows;
    bool drawingListed = false;  // a path holds "catdrawing" (any case): PDF files can be made
};

// The rows of the hand-back file in file order. With `filterModified`, lines that hold ";saved;"
// after their first character are left out. Then for every row: a "modified" document with
// access "yes" whose file is read-only shows "write-protected"; a document without a file on
// disk becomes "new" with access "-"; a "modified" document shows its file's date (DateTimeToStr
// of GetFileDate). A single row without a name is blank and tied to no line.
DocumentList loadDocuments(const MyFunctions::HandBackFile& file, bool filterModified);

enum class StatusIcon { White, Green, Yellow, Red, Blue };
// Each later rule overrides the earlier ones: white; green when modified; yellow when modified and
// owned by someone other than "none" and `user`; red when modified without access "yes"; blue
// when new.
StatusIcon statusIconOf(const DocumentRow& row, const std::string& user);
// The picture of the icon: "white", "green", "yellow", "red", "blue".
const char* pictureName(StatusIcon icon);

// The migrate button acts on the row: its path names a file in a folder and its name is
// migratable.
bool canMigrate(const DocumentRow& row);
// One row migrated, or migrated back: a row that is not "new" becomes "new"; a "new" row becomes
// "modified" when it has a file ("-" access means none), else "saved".
void migrate(DocumentRow& row);
// Every migratable row, the same way, except that a "new" row without a folder in its path stays
// "new".
void migrateAll(std::vector<DocumentRow>& rows);

// The question before Apply, empty when there is none: documents that are modified but will not
// be saved (with `protectionHint`), and documents that are modified and owned by another user
// while they may be written (with `ownerHint`). Lines break with line feed, carriage return.
std::string warningText(const std::vector<DocumentRow>& rows, bool protectionHint, bool ownerHint,
                        const std::string& user);

// Field 1 of each row's line becomes the row's status; lines without a row stay as they are.
void applyStatuses(MyFunctions::HandBackFile& file, const std::vector<DocumentRow>& rows);

}  // namespace keepwise
