#pragma once
// The recipients list: one business partner a record, fields separated by ";":
//   0 name, 1 e-mail address, 2 "FTP=true" or "FTP=false", 3 FTP address (host, optionally "/"
//   and a folder), 4 FTP user, 5 FTP password (scrambled; empty on file, see credentials.h),
//   6 FTP port, 7 company.
// Kept in "RecipientList.dat" in the user folder: UTF-8 with a byte-order mark and CR LF written;
// read in the encoding its byte-order mark names (Windows-1252 without one).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace exchange {

enum RecipientField {
    kName = 0,
    kEMail = 1,
    kFtpFlag = 2,
    kFtpAddress = 3,
    kFtpUser = 4,
    kFtpPassword = 5,
    kFtpPort = 6,
    kCompany = 7,
};

inline constexpr const char* kRecipientListName = "RecipientList.dat";
inline constexpr const char* kFtpTrue = "FTP=true";
inline constexpr const char* kFtpFalse = "FTP=false";

// The user folder: CurrentUserPath of the product root (the launcher writes it), else "Tessa"
// under the user's application-data folder.
std::filesystem::path userFolder();

// The list as read, and whether it may be written back: only a list that was read, or that did
// not exist, is ever replaced.
struct RecipientFile {
    enum class State { Absent, Read, Unreadable };
    std::vector<std::string> records;
    State state = State::Absent;
    std::string error;  // why it could not be read
};

// The list is read only when it is a regular file of at most this size (some 50 000 recipients);
// a folder, FIFO or device under the name is refused without waiting or reading.
inline constexpr uint64_t kMaxRecipientListBytes = uint64_t(16) << 20;
RecipientFile loadRecipients(const std::filesystem::path& file);
// Writes the records whole through a temporary file renamed into place, creating a missing
// folder. Refuses a list that could not be read. False with the reason.
bool saveRecipients(const std::filesystem::path& file, const RecipientFile& list,
                    const std::vector<std::string>& records, std::string* error);

// Text of a file in the encoding of its byte-order mark (UTF-8, UTF-16 LE or BE), else
// Windows-1252, split into lines (CR LF, LF or CR).
std::vector<std::string> decodeLines(const std::string& bytes);
// UTF-8 with a byte-order mark, every line ended by CR LF.
std::string encodeLines(const std::vector<std::string>& lines);

// An FTP address split at its first "/": the host, and the folder with its leading "/" and a
// trailing "/" (empty when there is none).
struct FtpTarget {
    std::string host;
    std::string folder;
};
FtpTarget splitFtpAddress(const std::string& address);

bool isFtpRecord(const std::string& record);

// A password as field 5 holds it in memory: scrambled to 20 characters, never holding ";".
std::string scrambledPassword(const std::string& plain);

}  // namespace exchange
