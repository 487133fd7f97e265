/*
 * Reads and changes the shared document lists while holding a lock on the file. fetchNextNumber
 * and recordEntry each make one round: openAndRead locks and loads the list, the lines are changed
 * in memory, LockedList::write puts the whole text back, and the lock falls when the local
 * LockedList is destroyed. Reading and writing must stay within one such round, or another
 * designer's change could be overwritten. No lock is held between a fetch and a later record, and
 * a missing list is reported, not made; createList does that separately.
 */
#include "document_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <thread>

#include "myfunctions/fields.h"
#include "myfunctions/lists.h"
#include "myfunctions/text_lines.h"
#include "platform/regular_file.h"

namespace paperella {
namespace fs = std::filesystem;
namespace {

// Returns false so that a caller can set the message and leave in one statement; error may be
// null.
bool fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

// Takes the cause from errno, so it must be called before another call can change that value.
std::string reason(const fs::path& file, const char* what) {
    return std::string(what) + " \"" + file.string() + "\": " + std::strerror(errno);
}

// pwrite may store only part of the bytes, so the loop goes on from where it stopped. An
// interrupted call is repeated, while a result of 0 counts as failure, since it would otherwise
// loop forever.
bool writeAll(int fd, const std::string& bytes, off_t offset) {
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd, bytes.data() + written, bytes.size() - written, offset + off_t(written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += size_t(n);
    }
    return true;
}

}  // namespace

ListText parseList(std::string_view bytes) {
    ListText list;
    // The encoding and the stored bytes belong to these lines and must travel with them, because
    // serializeList hands all three back to the encoder.
    list.lines = MyFunctions::decodeLines(bytes, &list.encoding, &list.stored);
    return list;
}

std::string serializeList(const ListText& list) {
    return MyFunctions::encodeLines(list.lines, list.encoding, list.stored);
}

fs::path listFileName(const std::string& folder, bool preNumberInUse, std::string_view preNumber,
                      Edition edition) {
    std::string name;
    if (edition == Edition::Velmora) {
        name = preNumber == kVelmoraPreNumbers[1] ? kVelmoraPreNumbers[1] : "VLM";
    } else if (preNumberInUse) {
        // Dropping the separators means that "A/B" and "AB" share the list "DL_AB.vzklist".
        for (char c : preNumber)
            if (c != '/' && c != '\\') name += c;
    } else {
        name = "Tessa";
    }
    std::string path = folder;
    if (path.empty() || path.back() != '/') path += '/';
    return path + "DL_" + name + ".vzklist";
}

std::optional<std::string> nextNumber(std::string_view counter, int minLength) {
    // The limit of 18 digits keeps the value and its successor within a long long.
    if (counter.empty() || counter.size() > 18) return std::nullopt;
    long long value = 0;
    for (char c : counter) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    std::string number = std::to_string(value + 1);
    // The padding comes from minLength alone, not from the counter: "0041" gives "00000042" with 8
    // and "42" with 1, and "99" with 2 grows to "100".
    if (int(number.size()) < minLength) number.insert(0, size_t(minLength) - number.size(), '0');
    return number;
}

LockedList::~LockedList() {
    release();
}

// Makes one attempt without waiting. When it returns false with missing, refused and unwritable
// all unset, the list may just be locked, and open tries again.
bool LockedList::tryOnce(const fs::path& file, bool& missing, std::string& refused,
                         std::string& unwritable) {
    std::string reason;
    // A write lock needs a descriptor open for writing, hence O_RDWR even for a caller that only
    // reads. After release() the descriptor has no owner, so each path below must close it or
    // store it in fd_.
    const int fd = platform::openRegularFile(file, kMaxListBytes, &reason, O_RDWR).release();
    if (fd < 0) {
        missing = errno == ENOENT;
        // No other designer's lock makes a folder, FIFO or huge file a list: no use waiting.
        if (errno == EISDIR || errno == EINVAL || errno == EFBIG) refused = reason;
        // Nor a list that may not be written (a read-only file, folder or file system).
        if (errno == EACCES || errno == EPERM || errno == EROFS) unwritable = std::strerror(errno);
        return false;
    }
    // The braces set every field to zero; locks of the F_OFD kind require l_pid to be 0.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // the whole file, however long it grows
    // This call fails at once when someone else holds the lock; the waiting is done in open, which
    // can therefore give up.
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

LockedList::Open LockedList::open(const fs::path& file, const LockPatience& patience,
                                  std::string* reason) {
    // An object holds one list at a time: a lock still held is dropped first, or its descriptor
    // would be lost when fd_ is overwritten.
    release();
    for (int failures = 0;;) {
        // The pause comes before the first attempt too, so even a free list costs one pause; 81
        // failures at 100 ms mean about 8 seconds before GaveUp.
        if (patience.wait)
            patience.wait(patience.pause);
        else
            std::this_thread::sleep_for(patience.pause);
        bool missing = false;
        std::string refused, unwritable;
        if (tryOnce(file, missing, refused, unwritable)) return Open::Locked;
        if (missing) return Open::Missing;
        if (!refused.empty()) {
            if (reason) *reason = refused;
            return Open::Refused;
        }
        if (!unwritable.empty()) {
            if (reason) *reason = unwritable;
            return Open::Unwritable;
        }
        // The failure is counted before the comparison, so a limit of 81 ends at the 81st failed
        // attempt, and a limit of 0 still allows one.
        if (++failures >= patience.giveUpAfterFailures) return Open::GaveUp;
    }
}

bool LockedList::read(ListText& list, std::string* error) const {
    std::string bytes;
    char chunk[1 << 14];
    // The offset is passed with each call, so reading starts at the beginning of the file wherever
    // its file position stands.
    for (off_t offset = 0;;) {
        const ssize_t n = ::pread(fd_, chunk, sizeof chunk, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            return fail(error,
                        "Cannot read the document list: " + std::string(std::strerror(errno)));
        if (n == 0) break;
        // The file may have grown since its size was checked at opening. bytes never exceeds the
        // limit, so the subtraction cannot wrap around.
        if (uint64_t(n) > kMaxListBytes - bytes.size())
            return fail(error, "Cannot read the document list: it grew beyond the " +
                                   platform::byteCountText(kMaxListBytes) +
                                   " a file of its kind can hold");
        bytes.append(chunk, size_t(n));
        offset += n;
    }
    // The caller's list is replaced only after the whole file was read; on a failure it keeps its
    // old content.
    list = parseList(bytes);
    return true;
}

bool LockedList::write(const ListText& list, std::string* error) const {
    const std::string bytes = serializeList(list);
    // Room for the whole text first, so that a full disk fails before a byte is overwritten
    // (not every file system can reserve; the write then simply goes ahead).
    if (!bytes.empty()) {
        // posix_fallocate returns its error instead of setting errno, which is why errno is set by
        // hand below. It rejects a length of 0, hence the test for an empty text.
        const int reserved = ::posix_fallocate(fd_, 0, off_t(bytes.size()));
        if (reserved == ENOSPC || reserved == EDQUOT || reserved == EFBIG) {
            errno = reserved;
            return fail(error,
                        "Cannot write the document list: " + std::string(std::strerror(errno)));
        }
    }
    // The order matters: the cut removes what is left of a longer old text, and the sync comes
    // last so that it covers both steps before the lock is given up. The chain stops at the first
    // failure, so errno names that step.
    if (!writeAll(fd_, bytes, 0) || ::ftruncate(fd_, off_t(bytes.size())) != 0 || ::fsync(fd_) != 0)
        return fail(error, "Cannot write the document list: " + std::string(std::strerror(errno)));
    return true;
}

// Closing the descriptor also gives up the lock. Setting fd_ to -1 makes a second call, such as
// the destructor's, do nothing.
void LockedList::release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool createList(const fs::path& file, std::string* error) {
    // Written whole under a private name and linked into place: nobody ever opens a list that is
    // still empty, and a list another designer made meanwhile is never replaced.
    static std::mt19937_64 random{std::random_device{}()};
    // The private file lies in the same folder because a hard link cannot cross file systems.
    fs::path partial = file;
    partial += ".new" + std::to_string(random() % 1000000000);
    // O_EXCL makes a name that is already taken an error, so another designer's private file is
    // not overwritten.
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return fail(error, reason(file, "Cannot create"));
    const std::string bytes =
        serializeList({{kNewListCounter}, MyFunctions::TextEncoding::Ansi, {}});
    bool ok = writeAll(fd, bytes, 0) && ::fsync(fd) == 0;
    // Some file systems report a failed write only at close, so its result counts too.
    if (::close(fd) != 0) ok = false;
    // Unlike rename, link does not replace an existing file but fails with EEXIST, which counts as
    // success here because a list is then in place.
    if (ok && ::link(partial.c_str(), file.c_str()) != 0 && errno != EEXIST) ok = false;
    const int saved = errno;
    ::unlink(partial.c_str());
    // unlink may have changed errno, and the message below needs the cause of the earlier failure.
    errno = saved;
    if (!ok) return fail(error, reason(file, "Cannot create"));
    return true;
}

// Opens and locks the list and reads it; otherwise the result says why not (Missing, GaveUp or
// Failed, which both result kinds name alike). The lines as loaded go into the result.
template <typename Result>
bool openAndRead(LockedList& list, const fs::path& file, const LockPatience& patience,
                 ListText& text, Result& result) {
    std::string reason;
    switch (list.open(file, patience, &reason)) {
        case LockedList::Open::Missing:
            result.kind = Result::Kind::Missing;
            return false;
        case LockedList::Open::GaveUp:
            result.kind = Result::Kind::GaveUp;
            return false;
        case LockedList::Open::Refused:
            result.kind = Result::Kind::Failed;
            result.error = "Cannot read the document list: " + reason;
            return false;
        case LockedList::Open::Unwritable:
            result.kind = Result::Kind::Failed;
            result.error = "The document list cannot be written: " + reason +
                           ". Trying again will not help: the list, its folder or its drive "
                           "must be made writable, or another list folder chosen.";
            return false;
        case LockedList::Open::Locked:
            break;
    }
    if (!list.read(text, &result.error)) {
        result.kind = Result::Kind::Failed;
        return false;
    }
    // Copied before the callers change text, so the result shows neither the new counter nor the
    // new entry.
    result.lines = text.lines;
    return true;
}

FetchResult fetchNextNumber(const fs::path& file, int minLength, bool writeBack,
                            const LockPatience& patience) {
    FetchResult result;
    LockedList list;
    ListText text;
    if (!openAndRead(list, file, patience, text, result)) return result;
    const auto number = text.lines.empty() ? std::nullopt : nextNumber(text.lines[0], minLength);
    if (!number) {
        result.kind = FetchResult::Kind::BadCounter;
        return result;
    }
    // With the counter "00000041" and minLength 8, "00000042" is stored and returned. Without
    // writeBack the number is not reserved, and the next caller gets the same one.
    if (writeBack) {
        text.lines[0] = *number;
        if (!list.write(text, &result.error)) {
            result.kind = FetchResult::Kind::Failed;
            return result;
        }
    }
    result.kind = FetchResult::Kind::Number;
    result.number = *number;
    return result;
}

RecordResult recordEntry(const fs::path& file, const std::string& entry, bool rejectDuplicate,
                         const LockPatience& patience) {
    RecordResult result;
    LockedList list;
    ListText text;
    if (!openAndRead(list, file, patience, text, result)) return result;
    // Compares whole lines: "1234l;001;230101" matches "1234L;001;230101", but another revision or
    // variant makes a new entry. Search and append happen under one lock, so two designers cannot
    // both find the same entry free.
    const bool listed = std::any_of(text.lines.begin(), text.lines.end(), [&](const auto& line) {
        return MyFunctions::SameTextIgnoringCase(line, entry);
    });
    if (listed && rejectDuplicate) {
        result.kind = RecordResult::Kind::Duplicate;
        return result;
    }
    // An entry that is already listed and allowed is not added again; the list is written back
    // with its lines unchanged and the result is still Recorded.
    if (!listed) text.lines.push_back(entry);
    if (!list.write(text, &result.error)) {
        result.kind = RecordResult::Kind::Failed;
        return result;
    }
    result.kind = RecordResult::Kind::Recorded;
    return result;
}

// Letter case counts here, unlike in recordEntry: "1234L" finds "1234L;001;230101" but not
// "1234l;001;230101".
std::vector<std::string> usedCombinations(const std::vector<std::string>& lines,
                                          std::string_view numberAndSuffix) {
    std::vector<std::string> used;
    for (const std::string& line : lines)
        if (MyFunctions::GetFieldSep(line, ';', 0) == numberAndSuffix) used.push_back(line);
    return used;
}

std::vector<std::string> numberListDisplay(std::vector<std::string> lines) {
    std::erase_if(lines,
                  [](const std::string& line) { return line.find(';') == std::string::npos; });
    MyFunctions::RemoveDuplicates(lines);
    // Turns "1234L;001;230101" into "1234L - 001 - 230101"; the lines are a copy, so the caller's
    // list keeps its separators.
    for (std::string& line : lines) {
        std::string shown;
        for (char c : line)
            shown += c == ';' ? std::string(" - ") : std::string(1, c);
        line = shown;
    }
    return lines;
}

}  // namespace paperella
