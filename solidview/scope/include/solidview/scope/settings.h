#pragma once
// The viewer's settings file: "vzk3d.ini" in the folder "vzk3d" of the user's application data.
// Section and key names compare without regard to letter case.
//
//   [steuernwiecatia]
//   Checked=1          the navigation style: 1 = "as CATIA ", 0 = "typical" (default)

#include <filesystem>
#include <string>

namespace solidview::scope {

// The folder "vzk3d" under the application data, created when missing (a failure is left for
// the file's reading and writing to meet).
std::filesystem::path SettingsFolder();
std::filesystem::path SettingsFile();

// True for "as CATIA ": the integer value of `Checked` is not 0. A missing file, section or key,
// or a value that is no whole number, gives false.
bool ReadNavigationStyle(const std::filesystem::path& file);
// Writes `Checked` as 1 or 0; the file's other lines stay.
bool WriteNavigationStyle(const std::filesystem::path& file, bool asCatia,
                          std::string* error = nullptr);

}  // namespace solidview::scope
