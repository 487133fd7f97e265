#pragma once
// Document lists (".vzklist"): the shared files that hand out part numbers and record every
// designation handed out, so that no number, suffix, revision and variant goes out twice.
//
// Line 1 is the counter (the last number handed out), every further line an entry
// "number part + suffix;revision;variant". A list is read in the encoding its byte-order mark
// names and written back in the same one; without a mark it is Windows-1252; lines end in CR LF.
//
// A whole team shares one list folder. The only lock between them is the exclusive open of the
// list: an open-file-description lock on the whole file (which also keeps out a second open in
// the same process), tried after a pause of 100 ms, again and again up to a limit. The list is
// read and written back in place (cut to its length and synced) while the lock is held, so that
// the lock always stands on the file that everybody opens.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "myfunctions/text_encoding.h"
#include "paperella_types.h"

namespace paperella {

// A list is read only when it is a regular file of at most this size: an entry takes some 20 to
// 40 bytes, so that is millions of designations, far more than a team ever hands out.
inline constexpr uint64_t kMaxListBytes = uint64_t(256) << 20;

struct ListText {
    std::vector<std::string> lines;
    MyFunctions::TextEncoding encoding = MyFunctions::TextEncoding::Ansi;
    // How the lines were stored when they were read: a line that is not changed is written back
    // with the same bytes.
    MyFunctions::StoredLines stored;
};

ListText parseList(std::string_view bytes);
std::string serializeList(const ListText& list);

inline constexpr const char* kNewListCounter = "00000000";

// The list of a pre-number in the folder: "DL_<pre-number>.vzklist" with pre-numbers in use
// ("/" and "\" dropped, so that no pre-number names a file elsewhere), else "DL_Tessa.vzklist";
// in the Velmora edition the second preset code has a list of its own and every other
// pre-number uses "DL_VLM.vzklist". Folder and name are joined by exactly one separator.
std::filesystem::path listFileName(const std::string& folder, bool preNumberInUse,
                                   std::string_view preNumber, Edition edition);

// The counter plus 1, padded with "0" on the left to minLength (a longer number is not cut);
// nullopt when the counter is no whole number.
std::optional<std::string> nextNumber(std::string_view counter, int minLength);

// How long to wait for a locked list: the pause before each attempt and the failed attempts after
// which it gives up (fetching a number gives up after the 81st, recording after the 61st).
struct LockPatience {
    int giveUpAfterFailures = 81;
    std::chrono::milliseconds pause{100};
    // Called for each pause; sleeps by default.
    std::function<void(std::chrono::milliseconds)> wait;
};
inline constexpr int kFetchFailures = 81;
inline constexpr int kRecordFailures = 61;

// An open, locked list; released when destroyed.
class LockedList {
public:
    // Refused: the name is no list (a folder, FIFO or device, or a file beyond kMaxListBytes).
    // Unwritable: the list may not be written (a read-only file, folder or file system); no
    // other designer's lock is the cause, so it is not tried again.
    enum class Open { Locked, Missing, GaveUp, Refused, Unwritable };

    LockedList() = default;
    ~LockedList();
    LockedList(const LockedList&) = delete;
    LockedList& operator=(const LockedList&) = delete;

    // Opens the list for reading and writing and locks it; Missing when the file does not exist.
    // Refused or Unwritable, with the reason in *reason, when the name is no list or the list may
    // not be written: neither is tried again.
    Open open(const std::filesystem::path& file, const LockPatience& patience,
              std::string* reason = nullptr);
    bool read(ListText& list, std::string* error) const;
    // Writes the whole list from the start of the file, cuts the file to that length and syncs.
    bool write(const ListText& list, std::string* error) const;
    void release();
    bool isOpen() const { return fd_ >= 0; }

private:
    bool tryOnce(const std::filesystem::path& file, bool& missing, std::string& refused,
                 std::string& unwritable);
    int fd_ = -1;
};

// Creates a new list holding only the counter "00000000". An existing list is left alone (true:
// another designer created it first). False with the reason when it cannot be made.
bool createList(const std::filesystem::path& file, std::string* error);

struct FetchResult {
    enum class Kind { Number, Missing, GaveUp, BadCounter, Failed };
    Kind kind = Kind::Missing;
    std::string number;
    std::vector<std::string> lines;  // the list as loaded, before its counter moved on
    std::string error;
};
// The next number from the list: the counter plus 1 (see nextNumber). With writeBack the list
// keeps it as its new counter; without (renaming and versioning) nothing is written.
FetchResult fetchNextNumber(const std::filesystem::path& file, int minLength, bool writeBack,
                            const LockPatience& patience);

struct RecordResult {
    enum class Kind { Recorded, Duplicate, Missing, GaveUp, Failed };
    Kind kind = Kind::Missing;
    std::vector<std::string> lines;  // the list as loaded
    std::string error;
};
// Appends the entry unless the list holds it already (letter case ignored); with
// rejectDuplicate such a list is left as it is and Duplicate comes back. The list is written
// back in either other case.
RecordResult recordEntry(const std::filesystem::path& file, const std::string& entry,
                         bool rejectDuplicate, const LockPatience& patience);

// The lines of the list whose first field is exactly `numberAndSuffix`, in file order.
std::vector<std::string> usedCombinations(const std::vector<std::string>& lines,
                                          std::string_view numberAndSuffix);
// The number list window's lines: lines without ";" dropped, later duplicates dropped, each ";"
// shown as " - ".
std::vector<std::string> numberListDisplay(std::vector<std::string> lines);

}  // namespace paperella
