#pragma once
// Finding the running CATIA by its windows, and checking the ".CATScript" file association that
// CATIA needs to run the suite's macros.

#include <cstdint>
#include <string>
#include <vector>

namespace launcher {

struct TopLevelWindow {
    uint64_t handle = 0;
    std::string className;
    std::string caption;
    bool visible = true;
};

inline constexpr const char* NoCatiaWindowTitle = "Tessa - Could not determine CATIA class name!";
inline constexpr const char* NoCatiaWindowMessage =
    "Make sure CATIA as well as Windows runs properly. May restart you computer and try again."
    "\n\r\n\r"
    "Please contact your system administrator in case you see this message constantly.";
inline constexpr const char* AssociationErrorTitle =
    "Tessa - Windows file type registration issue!";
inline constexpr const char* AssociationErrorMessage =
    "The File type CATScript is not properly registered on you computer."
    "\n\r\n\r"
    "Please refer to the Tessa help document or contact your system administrator.";

// The window classes of the running CATIA, in window-list order: for every visible window whose
// "caption:class" text holds "CATIA" in any case, its class when it begins "Afx" (behind
// ":Afx:") and when it begins "CATDlg" (behind ":CATDlgDocument").
std::vector<std::string> FindCatiaClasses(const std::vector<TopLevelWindow>& windows);

enum class AssociationCheck {
    Right,            // the open command runs CATIA's program with its macro switch
    Wrong,            // it does not: nothing starts, nothing is shown
    RegistryFailure,  // the user's own choice could not be removed: the error is shown
};

// Checks the association (GetAssociatedProgram) and removes the user's own choice for
// ".CATScript" files from the registry store, so that the registered association applies again.
AssociationCheck CheckCatScriptAssociation();

}  // namespace launcher
