#pragma once
// File and folder routines. None shows a message; failures come back as false, an empty list, an
// empty string or 0, except CreateEmptyFile, which throws InOutError.
//
// Entries of a folder are taken in name order (without regard to letter case), so lists and
// searches come out the same on every file system.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace MyFunctions {

// The input/output error that CreateEmptyFile raises to its caller.
class InOutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Local date and time as days since 30 December 1899, the time of day as fraction; 0 is none.
using TDateTime = double;

// True when a file can be created in Dir. Tests with a new, uniquely named file that it removes
// again; nothing already in Dir is touched.
bool IsDirectoryWritable(std::string_view dir);

// Deletes a file, or a folder with everything in it (a link is removed, never followed). True on
// success; false for a missing path. Refuses the empty path, "/", the home folder and every folder
// above it.
bool DeletePath(std::string_view path);

// List := the full paths of the files (not folders; hidden ones included) of Dir whose names
// contain Filter, compared without regard to letter case. An empty Filter lists nothing.
void ListFiles(std::string_view dir, std::string_view filter, std::vector<std::string>& list);
// As ListFiles for the sub-folders of Dir; hidden folders (names beginning with ".") are left out,
// but the entries "." and ".." are names like any other.
void ListSubDirectories(std::string_view dir, std::string_view filter,
                        std::vector<std::string>& list);

// Adds to List the full paths of the entries of Pattern's folder that match its mask ("*" and "?"
// wildcards, letter case ignored; "*" also matches folders, any other mask files only), then walks
// into the sub-folders in the same way, depth first: a folder's own matches before those of its
// sub-folders. Entries whose names begin with "." are neither listed nor entered; the folders
// above Pattern's folder may have such names. Links to folders are not entered. Mode 0 (the only
// mode) adds the bare path. Pattern must have a folder part, else nothing is added.
void FindFilesRecursive(std::string_view pattern, std::vector<std::string>& list, int mode = 0);

// True when the file name matches the Windows file mask: "*" any run, "?" one character, letter
// case ignored; "*.*" matches every name, with or without a dot.
bool MatchesFileMask(std::string_view mask, std::string_view name);

// The last-write time of the file (or of the first entry matching a mask), to the millisecond.
TDateTime GetFileDateTime(std::string_view path);
// The same in two-second steps (an odd second reads as the even second before it, no
// milliseconds), as directory entries stored it.
TDateTime GetFileDate(std::string_view path);

// The date and time in the system's date and time format (the C library's locale, "%x %X"); the
// time is left out when it is midnight exactly. Empty for 0 (no date).
std::string DateTimeToStr(TDateTime value);

// Read-only as the suite means it: the file's mode has no write permission bit at all. (Whether
// this process could write to it is another question: root writes to anything.) False for a
// missing file.
bool FileIsReadOnly(std::string_view path);
// Read-only: every write bit cleared. Writable: the write bits that the process's umask allows
// are added. Read and execute bits stay. False with the reason in *error.
bool SetFileReadOnly(std::string_view path, bool readOnly, std::string* error = nullptr);

// Creates the file, or truncates an existing one to zero length. Throws InOutError on failure.
void CreateEmptyFile(std::string_view path);

// The path of a shell special folder (Windows CSIDL number); empty when there is none.
std::string GetSpecialFolderPath(int csidl);

// Conversions between local time (seconds since 1970 with milliseconds) and TDateTime.
TDateTime UnixToDateTime(double secondsSinceEpoch);

}  // namespace MyFunctions
