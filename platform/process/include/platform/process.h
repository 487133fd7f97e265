#pragma once
// Processes of this machine, read from /proc, and starting programs without waiting.
//
// A process's name is the file name of its program (the executable behind /proc/<pid>/exe; for
// processes of other users, whose program path cannot be read, the first word of the command
// line). Names are compared exactly: "Tessa" never matches "Tessa2" or "tessa". A name asked for
// with ".exe" (any letter case) at its end is taken without it.
//
// Whether given files run is answered by their paths instead (runningPrograms): a name alone
// says nothing about which copy of a program runs, and anyone can start a process under any name.
//
// A look-up by name, and the ids of a program to end, are this user's processes only (those whose
// real user id is this process's): on a machine that several users share, one user's tools must
// never find, talk to or end another user's programs.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::process {

struct ProcessInfo {
    uint32_t id = 0;
    std::string name;               // program file name
    std::filesystem::path program;  // full program path; empty when it cannot be read
    std::optional<uint32_t> user;   // the real user id; nullopt when it cannot be read
};

// This program's path and folder.
std::filesystem::path ownProgramPath();
std::filesystem::path ownProgramFolder();

// "Pictorama.EXE" -> "Pictorama"; other names unchanged.
std::string withoutExe(std::string_view name);

// All processes, in ascending id order. `processes` is the folder of the process entries, laid out
// as /proc.
std::vector<ProcessInfo> listProcesses(const std::filesystem::path& processes = "/proc");
// The ids of this user's processes whose name equals `name` (".exe" dropped), in ascending order;
// none for an empty name.
std::vector<uint32_t> findProcesses(std::string_view name,
                                    const std::filesystem::path& processes = "/proc");
// Those of `programs` that a process other than this one runs now, in their order: a process
// counts when its program (/proc/<id>/exe) is one of these files, their paths taken with links
// resolved. A program of the same name started from another folder does not count, and neither
// does a process whose program cannot be read (another user's, without the rights to look),
// whatever its command line says. `processes` is the folder of the process entries, laid out as
// /proc.
std::vector<std::filesystem::path> runningPrograms(
    const std::vector<std::filesystem::path>& programs,
    const std::filesystem::path& processes = "/proc");
// The ids of this user's processes other than this one that run `program`, found as
// runningPrograms finds them, in ascending order.
std::vector<uint32_t> processesRunning(const std::filesystem::path& program,
                                       const std::filesystem::path& processes = "/proc");
// The program path of a running process; nullopt when it is gone or cannot be read.
std::optional<std::filesystem::path> programPath(uint32_t id);
bool isRunning(uint32_t id);

// Ends the process: asks it to terminate and, when it is still running after `grace`
// milliseconds, kills it. True when it has ended. Id 0 and this process itself are refused.
bool endProcess(uint32_t id, int graceMilliseconds = 1000, std::string* error = nullptr);

// Starts `program` with `arguments` (no shell in between), detached: it runs on in its own session
// after this process ends and is never waited for. A program without "/" is searched in $PATH.
// Returns its id, or nullopt with the reason in *error (also when the program cannot be run).
std::optional<uint32_t> startDetached(const std::filesystem::path& program,
                                      const std::vector<std::string>& arguments,
                                      const std::filesystem::path& workingFolder = {},
                                      std::string* error = nullptr);

}  // namespace platform::process
