#pragma once
// The temporary folder that every program of the suite (and the CATIA stand-in) shares.
//
// It is $TEMP when that is set, else the private folder "tessa-<uid>" under $TMPDIR or /tmp. The
// private folder is created with mode 0700 and used only when it is a real folder owned by this
// user and closed to others, because fixed names such as tmp.catscript and hs.dat in a shared
// folder could be planted by another user.

#include <filesystem>
#include <string>

namespace platform {

// The temporary folder, created when missing. Empty on failure, with the reason in *error.
std::filesystem::path tempFolder(std::string* error = nullptr);

}  // namespace platform
