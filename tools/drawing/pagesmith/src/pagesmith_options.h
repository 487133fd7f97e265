#pragma once
// Pagesmith's options in its tool key: which drawings the PDF macro converts (the active one, all
// of the session, or all within a folder) and the folder that receives the PDF files; and the
// check of the two folders before they are stored.

#include <string>

#include "tooldialog/parameters.h"

namespace pagesmith {

struct Options {
    bool rbActiveOnly = true;
    bool rbAll = false;
    bool rbFolder = false;
    std::string sourceDir;
    std::string targetDir;
};

tooldialog::ToolParameters parameters();

Options readOptions(const std::string& toolKey);
void writeOptions(const std::string& toolKey, const Options& options);

// A folder text as the macro expects it: a non-empty text gets a final "/" when it has none; an
// empty text stays empty (and names no folder).
std::string withFinalSeparator(const std::string& folder);

// The check of Apply on folder texts that already have their final separator: the message that
// tells the user what to mend, or an empty text when both folders will do. The source folder
// counts only in the folder mode; the target folder must exist and take new files.
std::string checkFolders(bool folderMode, const std::string& sourceDir,
                         const std::string& targetDir);

inline constexpr const char* kSourceMissing =
    "Selected source folder dos not exist! Please select a valid source folder.";
inline constexpr const char* kTargetMissing =
    "Selected target folder dos not exist! Please select a valid taget folder.";
inline constexpr const char* kTargetNotWritable =
    "You do not have sufficient rights, to write to the selected target folder. Please select a "
    "valid target drive or folder.";
inline constexpr const char* kCheckTitle = "Tessa - Error!";

// Shown before the folder mode takes effect: the macro opens every drawing of the folder.
inline constexpr const char* kFolderWarning =
    "If drawing is already loaded - Risk of data lost!\n\rPlease save and close all drawings "
    "first.\n\r\n\rNo check for loadable release level!";
inline constexpr const char* kFolderWarningTitle = "Tessa - Warning!";

}  // namespace pagesmith
