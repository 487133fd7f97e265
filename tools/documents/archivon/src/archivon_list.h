#pragma once
// Archivon_slave's document list: the documents that the release macro lists in the hand-back
// file, their write state on disk, and releasing (write protection on) and unreleasing (off).
//
// A line of the hand-back file: name;status;owner;write access as loaded in CATIA ("yes" or
// "no");path. The dialog only reads the file. A row's state joins the access as loaded, "-" and
// the file's own write state ("yes-yes", "no-yes", "yes-no", ...), or is "new" for a row without
// a file on disk.

#include <string>
#include <vector>

#include "myfunctions/hand_back.h"
#include "tooldialog/parameters.h"

namespace archivon {

tooldialog::ToolParameters parameters();

struct DocumentRow {
    std::string name;
    std::string status;
    std::string owner;
    std::string state;
    std::string path;
    bool operator==(const DocumentRow&) const = default;
};

// Where the rows meet the file system: whether a document file exists, whether it is read-only,
// and the change of its write protection.
class FilePermissions {
public:
    virtual ~FilePermissions() = default;
    virtual bool exists(const std::string& path);
    virtual bool isReadOnly(const std::string& path);
    // False with the reason in *error.
    virtual bool setReadOnly(const std::string& path, bool readOnly, std::string* error);
};

// The rows in file order: a row without a file becomes status and state "new"; any other gets
// "-no" (read-only file) or "-yes" (writable) behind its access.
std::vector<DocumentRow> loadDocuments(const MyFunctions::HandBackFile& file,
                                       FilePermissions& files);

// The picture of a state: "green" (yes-yes), "green_red" (no-yes: to be reloaded in CATIA),
// "green_blue" (new), "red" for every other (released).
const char* pictureName(const std::string& state);

// The rows in state "no-yes".
int countToReload(const std::vector<DocumentRow>& rows);

inline constexpr const char* kReloadMessage =
    "At least one document has been unreleased.\n\rBut in order to have write access you need to "
    "reload this files in Catia.";

struct ReleaseOutcome {
    bool reloadMessage = false;         // show kReloadMessage
    std::vector<std::string> failures;  // "path: reason" of each file left as it was
};

// Releases (write protection on) or unreleases the files of the selected rows that exist; each
// such row then shows its access as loaded and the write state read back from its file.
// `unreleasedMemo` is the number of "no-yes" rows after the last load or action: after an
// unrelease that leaves a different number, at least one, the reload message is due.
ReleaseOutcome releaseRows(std::vector<DocumentRow>& rows, const std::vector<int>& selected,
                           bool release, int& unreleasedMemo, FilePermissions& files);

// One message naming every file whose write protection could not be changed.
std::string failureMessage(const std::vector<std::string>& failures);

}  // namespace archivon
