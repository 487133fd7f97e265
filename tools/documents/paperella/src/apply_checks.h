#pragma once
// The checks of Apply in the designation dialog, in their order: the first that fails gives its
// message and the boxes to mark, and the dialog stays open with nothing written. When all pass,
// the designation and its list entry are ready to be recorded.

#include <functional>
#include <string>
#include <vector>

#include "designation.h"
#include "paperella_settings.h"
#include "paperella_types.h"

namespace paperella {

enum class Box { PreNumber, PartNumber, Suffix, Revision, Name, Variant, ProjectDir };

enum class MessageKind { Warning, Error, Information, Confirmation };

struct CheckMessage {
    std::string text;
    std::string title;
    MessageKind kind = MessageKind::Error;
    bool yesNo = false;  // a question (Yes opens the settings), else OK only
};

struct ApplyInput {
    Mode mode = Mode::Blankora;
    Edition edition = Edition::Standard;
    DocType type = DocType::Part;
    Nomenclature rules;
    bool startUpIndexValid = true;
    bool projectDirChecked = false;
    bool placeholderShown = false;  // "Same as Top-Product" stands in for the folder
    std::string projectDir;
    // The boxes, changed where Apply changes them (emptied, cleaned, the variant dated).
    Designation boxes;
    std::string comment;
    std::string oldDesignation;  // argument 2 as received
    // The boxes as the dialog showed them (presets, argument 2 in the modes that parse it): a box
    // that still holds that text keeps it; what the user entered must be what the box takes.
    Designation shown;
    std::string today;  // "yymmdd"
    std::function<bool(const std::string&)> folderExists;
    std::function<bool(const std::string&)> folderWritable;
    // Finds the list that the designation belongs to (the list of its pre-number, as the boxes
    // hold it now) and, when that list does not exist yet, fetches the next number, which may
    // change the pre-number and number boxes.
    std::function<void(Designation&)> findList;
};

struct ApplyOutcome {
    enum class Kind { Stopped, DrawingAccepted, Passed };
    Kind kind = Kind::Stopped;
    CheckMessage message;
    std::vector<Box> marked;
    bool offerSettings = false;  // Yes opens the settings dialog
    bool enableNewNumber = false;
    std::string designation;      // BauteilBenennung
    std::string entry;            // the document list's entry
    std::string numberAndSuffix;  // first field of the entry
};

// Runs the checks up to the document list. Drawings are handed back at once, before any box is
// checked; the modes that keep an existing document's type unhandled never take that shortcut.
ApplyOutcome runApplyChecks(ApplyInput& input);

}  // namespace paperella
