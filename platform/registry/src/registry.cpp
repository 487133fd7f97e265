#include "platform/registry.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QString>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/codepage.h"
#include "platform/message_text.h"

namespace platform::registry {
namespace {

// How long a call waits for the store while another program works on it.
constexpr int kBusyTimeoutMs = 15000;
// A write empties the journal into the store file once it holds more than this: every call reads
// the whole journal when it opens the store, and every emptying waits for the disk twice.
constexpr off_t kJournalBytes = 256 * 1024;

const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS keys ("
    "  fold TEXT PRIMARY KEY,"  // folded full path, root included
    "  path TEXT NOT NULL,"     // the path as first written
    "  parent TEXT NOT NULL"    // folded full path of the parent, '' for a root
    ") WITHOUT ROWID;"
    "CREATE INDEX IF NOT EXISTS keys_parent ON keys(parent);"
    "CREATE TABLE IF NOT EXISTS vals ("
    "  key TEXT NOT NULL,"   // folded full path of the key
    "  fold TEXT NOT NULL,"  // folded value name
    "  name TEXT NOT NULL,"  // the name as first written
    "  type INTEGER NOT NULL,"
    "  data BLOB NOT NULL,"
    "  PRIMARY KEY (key, fold)"
    ") WITHOUT ROWID;";

std::string fold(std::string_view text) {
    // Plain ASCII names are by far the most common: fold them without Qt's Unicode tables, which
    // cost a fresh process more than the whole SQLite read.
    bool ascii = true;
    for (char c : text)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
        std::string out(text);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
        .toCaseFolded()
        .toStdString();
}

bool setError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

// Windows' limits, which the suite's settings were written for: a key lies at most 512 levels
// below its root, and the name of one level has at most 255 characters. Beyond them a key path
// is refused (keeping every ancestor's full path makes the store grow with the square of the
// depth).
constexpr size_t kMaxKeyDepth = 512;
constexpr size_t kMaxKeyNameLength = 255;

// A key below a root, split into its components; empty components at either end are dropped,
// so "Tessa" and "Tessa\" are one key.
struct KeyPath {
    std::vector<std::string> parts;  // root name first
    std::string problem;             // why the path names no key; empty when it does

    std::string joined(size_t count) const {
        std::string out;
        for (size_t i = 0; i < count; ++i) {
            if (i) out += '\\';
            out += parts[i];
        }
        return out;
    }
    std::string full() const { return joined(parts.size()); }
    std::string folded() const { return fold(full()); }
    bool valid() const { return problem.empty(); }
    // True when the path names no key; the reason then goes to *error.
    bool refused(std::string* error) const {
        if (valid()) return false;
        setError(error, problem);
        return true;
    }
};

KeyPath makeKeyPath(Root root, std::string_view key) {
    KeyPath path;
    path.parts.push_back(rootName(root));
    size_t begin = 0;
    while (begin < key.size() && key[begin] == '\\')
        ++begin;
    size_t end = key.size();
    while (end > begin && key[end - 1] == '\\')
        --end;
    key = key.substr(begin, end - begin);
    if (key.empty()) return path;
    auto refuse = [&](const std::string& why) {
        path.problem = "invalid key path " +
                       platform::quotedForMessage(path.parts.front() + "\\" + std::string(key)) +
                       ": " + why;
        return path;
    };
    size_t levels = static_cast<size_t>(std::count(key.begin(), key.end(), '\\')) + 1;
    if (levels > kMaxKeyDepth)
        return refuse(std::to_string(levels) + " levels deep, at most " +
                      std::to_string(kMaxKeyDepth) + " are allowed");
    size_t start = 0;
    while (true) {
        size_t sep = key.find('\\', start);
        std::string_view part =
            key.substr(start, sep == std::string_view::npos ? key.npos : sep - start);
        if (part.empty()) return refuse("an empty key name");
        if (part.size() > kMaxKeyNameLength && platform::utf16Length(part) > kMaxKeyNameLength)
            return refuse("the key name " + platform::quotedForMessage(part) + " has " +
                          std::to_string(platform::utf16Length(part)) + " characters, at most " +
                          std::to_string(kMaxKeyNameLength) + " are allowed");
        path.parts.emplace_back(part);
        if (sep == std::string_view::npos) break;
        start = sep + 1;
    }
    return path;
}

std::vector<uint8_t> encode(const Value& value) {
    std::vector<uint8_t> data;
    auto appendNumber = [&](uint64_t number, int bytes) {
        for (int i = 0; i < bytes; ++i)
            data.push_back(static_cast<uint8_t>(number >> (8 * i)));
    };
    switch (value.type) {
        case ValueType::String:
        case ValueType::ExpandString:
            data.assign(value.text.begin(), value.text.end());
            break;
        case ValueType::Dword:
            appendNumber(value.number & 0xFFFFFFFFu, 4);
            break;
        case ValueType::Qword:
            appendNumber(value.number, 8);
            break;
        case ValueType::MultiString:
            for (const auto& s : value.strings) {
                data.insert(data.end(), s.begin(), s.end());
                data.push_back(0);
            }
            break;
        case ValueType::Binary:
        case ValueType::None:
            data = value.bytes;
            break;
    }
    return data;
}

Value decode(int type, const uint8_t* data, size_t size) {
    Value value;
    value.type = static_cast<ValueType>(type);
    auto number = [&](size_t bytes) {
        uint64_t n = 0;
        for (size_t i = 0; i < bytes && i < size; ++i)
            n |= static_cast<uint64_t>(data[i]) << (8 * i);
        return n;
    };
    switch (value.type) {
        case ValueType::String:
        case ValueType::ExpandString:
            value.text.assign(reinterpret_cast<const char*>(data), size);
            break;
        case ValueType::Dword:
            value.number = number(4);
            break;
        case ValueType::Qword:
            value.number = number(8);
            break;
        case ValueType::MultiString: {
            std::string current;
            for (size_t i = 0; i < size; ++i) {
                if (data[i] == 0) {
                    value.strings.push_back(current);
                    current.clear();
                } else {
                    current += static_cast<char>(data[i]);
                }
            }
            if (!current.empty()) value.strings.push_back(current);
            break;
        }
        default:
            value.bytes.assign(data, data + size);
            break;
    }
    return value;
}

// SQLite's message for the connection's last error, with the system's reason where a system call
// failed ("disk I/O error" alone does not say that the disk is full).
std::string sqliteMessage(sqlite3* db) {
    std::string message = sqlite3_errmsg(db);
    const int code = sqlite3_errcode(db) & 0xff;
    const int system = sqlite3_system_errno(db);
    if (system != 0 && (code == SQLITE_IOERR || code == SQLITE_CANTOPEN || code == SQLITE_FULL ||
                        code == SQLITE_READONLY || code == SQLITE_PERM))
        message += std::string(" (") + std::strerror(system) + ")";
    return message;
}

// How the store stays whole while many programs use it.
//
// SQLite's own locks are POSIX record locks, which a process loses whenever any of its descriptors
// of a file is closed, and a file dialog that shows the store's folder opens and closes the files
// there. Another process may then take itself for the last user and fold in and remove the
// journal under a connection that still has it open, start the shared index over, or write at the
// same time. So between processes the store does not rely on SQLite's locks:
// - Every call takes an exclusive flock() on a file of its own beside the store (the store's name
//   and "-lock") before it opens the store, and lets go of it after it has closed the store again.
//   A flock() belongs to the open file description and survives the close of every other
//   descriptor, so the calls of all processes and threads follow one another, and no process has
//   the store's files open while another one works on them.
// - No connection folds the journal into the store file when it closes, so the journal files are
//   never removed. A write empties the journal into the store file once it holds more than
//   kJournalBytes, under the lock as everything else.
// - With an empty journal the store file is the whole store, and nobody changes it while the lock
//   is held: a read then opens it as an immutable file, which needs nothing beside it (a read-only
//   folder, a full disk, no lock file).
// SQLite's locks still work as ever among programs of earlier versions, which take no flock().

// The exclusive lock of one call on the store. The lock file is never removed: a lock on a
// removed file would exclude nobody.
class StoreLock {
public:
    StoreLock() = default;
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    ~StoreLock() { release(); }

    enum class Result { Locked, Unavailable, Failed };

    // Takes the lock of `store`. Unavailable: the lock file can neither be opened nor be made
    // (a read-only folder or a full disk), with the reason in *error. Failed: another program holds
    // the lock too long, or the lock cannot be taken at all.
    Result acquire(const std::string& store, std::string* error) {
        path_ = store + "-lock";
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
        while (true) {
            int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
            if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM || errno == ENOSPC ||
                           errno == EDQUOT)) {
                // An existing lock file serves read-only as well: flock() needs no write access.
                const int why = errno;
                fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
                if (fd < 0) errno = why;
            }
            if (fd < 0) {
                setError(error,
                         "its lock file " + path_ + " cannot be made: " + std::strerror(errno));
                return Result::Unavailable;
            }
            struct stat locked {};
            if (::fstat(fd, &locked) != 0) {
                setError(error, "its lock file " + path_ + ": " + std::strerror(errno));
                ::close(fd);
                return Result::Failed;
            }
            const FileId id{locked.st_dev, locked.st_ino};
            auto& held = heldLocks();
            // A call made inside another one of this thread (a read inside an update's change)
            // works under the lock that the outer call holds.
            if (std::find(held.begin(), held.end(), id) != held.end()) {
                ::close(fd);
                return Result::Locked;
            }
            int why = 0;
            if (!lockWithin(fd, deadline, why)) {
                if (why == ETIMEDOUT)
                    setError(error, "another program has kept it locked for more than " +
                                        std::to_string(kBusyTimeoutMs / 1000) + " seconds");
                else
                    setError(error,
                             "its lock file " + path_ + " cannot be locked: " + std::strerror(why));
                return Result::Failed;
            }
            // Still the file that the path names? One removed or replaced meanwhile excludes
            // nobody: lock the one there now.
            struct stat named {};
            if (::stat(path_.c_str(), &named) == 0 && named.st_dev == id.device &&
                named.st_ino == id.inode) {
                fd_ = fd;
                id_ = id;
                held.push_back(id);
                return Result::Locked;
            }
            ::flock(fd, LOCK_UN);
            ::close(fd);
        }
    }

    void release() {
        if (fd_ < 0) return;
        auto& held = heldLocks();
        held.erase(std::find(held.begin(), held.end(), id_));
        // Unlocked explicitly: a child forked meanwhile shares the descriptor's lock.
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }

private:
    struct FileId {
        dev_t device;
        ino_t inode;
        bool operator==(const FileId&) const = default;
    };
    // The lock files whose locks this thread holds.
    static std::vector<FileId>& heldLocks() {
        thread_local std::vector<FileId> held;
        return held;
    }

    // Waits for the lock on `fd` until `deadline`; sets `why` (ETIMEDOUT when it passed) on
    // failure, when `fd` is closed or left to the waiting thread. The wait blocks in the kernel, so
    // the waiting processes take turns as soon as the holder lets go, and it runs on a thread of
    // its own so that it can be given up: a program stopped while it holds the lock (in a
    // debugger) fails the others' calls after the timeout instead of hanging them.
    static bool lockWithin(int fd, std::chrono::steady_clock::time_point deadline, int& why) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK) {
            why = errno;
            ::close(fd);
            return false;
        }
        struct Wait {
            std::mutex mutex;
            std::condition_variable done;
            bool finished = false;
            bool abandoned = false;
            int error = 0;
        };
        auto wait = std::make_shared<Wait>();
        auto waiter = [wait, fd] {
            int rc;
            do
                rc = ::flock(fd, LOCK_EX);
            while (rc != 0 && errno == EINTR);
            const int error = rc == 0 ? 0 : errno;
            std::lock_guard guard(wait->mutex);
            if (wait->abandoned) {  // the caller has given up: the descriptor is ours to close
                ::close(fd);
                return;
            }
            wait->finished = true;
            wait->error = error;
            wait->done.notify_one();
        };
        try {
            std::thread(waiter).detach();
        } catch (const std::system_error&) {
            waiter();  // no thread to be had: wait here, without the timeout
        }
        std::unique_lock guard(wait->mutex);
        if (!wait->done.wait_until(guard, deadline, [&] { return wait->finished; })) {
            wait->abandoned = true;
            why = ETIMEDOUT;
            return false;
        }
        if (wait->error == 0) return true;
        why = wait->error;
        ::close(fd);
        return false;
    }

    std::string path_;
    int fd_ = -1;
    FileId id_{};
};

// "file:" URI of a path, for the open parameters that only a URI can carry.
std::string fileUri(const std::string& file) {
    std::error_code ec;
    std::string path = std::filesystem::absolute(file, ec).string();
    if (ec) path = file;
    std::string uri = "file://";
    static const char* const hex = "0123456789ABCDEF";
    for (unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || std::strchr("/-._~", c);
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

// True when a journal beside the store holds something, which the store file then may lack.
bool journalHoldsData(const std::string& file) {
    for (const char* suffix : {"-wal", "-journal"}) {
        struct stat journal {};
        if (::stat((file + suffix).c_str(), &journal) == 0 && journal.st_size > 0) return true;
    }
    return false;
}

// The store for a single call: opened under the store's lock when the call begins, closed when it
// ends, so that no process holds the store's files between calls.
class Connection {
public:
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
        for (sqlite3_stmt* statement : statements_)
            sqlite3_finalize(statement);
        if (!db_) return;
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db_);
        // The lock goes after the connection is closed (members are destroyed after this body).
    }

    // Opens for reading. Sets `missing` when there is no store file (not an error).
    bool openForReading(const std::filesystem::path& file, bool& missing, std::string* error) {
        file_ = file.string();
        struct stat now {};
        missing = ::stat(file_.c_str(), &now) != 0;
        if (missing) return false;
        if (S_ISDIR(now.st_mode)) return setError(error, folderMessage());
        std::string why;
        // Where no lock file can be made (a read-only folder, a full disk), no program can write
        // the store either: it is read without the lock.
        if (lock_.acquire(file_, &why) == StoreLock::Result::Failed)
            return setError(error, "cannot read registry store " + file_ + ": " + why);
        missing = ::stat(file_.c_str(), &now) != 0;
        if (missing) return false;
        if (journalHoldsData(file_)) return open(file_, SQLITE_OPEN_READWRITE, error);
        return open(fileUri(file_) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, error);
    }

    bool openForWriting(const std::filesystem::path& file, std::string* error) {
        file_ = file.string();
        std::error_code ec;
        if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
        struct stat now {};
        if (::stat(file_.c_str(), &now) == 0 && S_ISDIR(now.st_mode))
            return setError(error, folderMessage());
        std::string why;
        if (lock_.acquire(file_, &why) != StoreLock::Result::Locked)
            return setError(error, "cannot open registry store " + file_ + " for writing: " + why);
        if (!open(file_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error)) return false;
        if (sqlite3_db_readonly(db_, "main") == 1) {  // SQLite took it read-only instead
            const std::string why =
                ::access(file_.c_str(), W_OK) != 0 ? std::strerror(errno) : "opened read-only";
            return setError(error, "cannot write registry store " + file_ + ": " + why);
        }
        std::string mode;
        if (!queryText("PRAGMA journal_mode", mode, error)) return false;
        if (mode != "wal" && !queryText("PRAGMA journal_mode=WAL", mode, error)) return false;
        return exec("PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0", error);
    }

    bool exec(const char* sql, std::string* error) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            return setError(error, "registry store " + file_ + ": " + sqliteMessage(db_));
        return true;
    }

    // Starts a write transaction and makes sure the tables exist.
    bool beginWrite(std::string* error) {
        return exec("BEGIN IMMEDIATE", error) && exec(kSchema, error);
    }
    bool commit(std::string* error) {
        if (!exec("COMMIT", error)) {
            exec("ROLLBACK", nullptr);
            return false;
        }
        // The write is stored. Emptying the journal may fail (a full disk); the next write tries
        // again. A statement left unreset would keep reading and hold the journal as it is.
        for (sqlite3_stmt* statement : statements_)
            sqlite3_reset(statement);
        struct stat journal {};
        if (::stat((file_ + "-wal").c_str(), &journal) == 0 && journal.st_size > kJournalBytes)
            sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        return true;
    }
    void rollback() { exec("ROLLBACK", nullptr); }

    // Prepares a statement, owned by the connection. Returns null on failure; a missing table
    // (a store that was never written) sets `noTables` instead of an error.
    sqlite3_stmt* prepare(const char* sql, std::string* error, bool* noTables = nullptr) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) {
            std::string message = sqliteMessage(db_);
            if (noTables && message.rfind("no such table", 0) == 0) {
                *noTables = true;
                return nullptr;
            }
            setError(error, "registry store " + file_ + ": " + message);
            return nullptr;
        }
        statements_.push_back(statement);
        return statement;
    }

    bool stepError(std::string* error) {
        return setError(error, "registry store " + file_ + ": " + sqliteMessage(db_));
    }

private:
    std::string folderMessage() const {
        return "registry store " + file_ + " is a folder, not a file";
    }

    // Opens `name` (the file, or a URI of it) for this call.
    bool open(const std::string& name, int flags, std::string* error) {
        if (sqlite3_open_v2(name.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK) {
            return setError(error, "cannot open registry store " + file_ + ": " +
                                       (db_ ? sqliteMessage(db_) : "out of memory"));
        }
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        return true;
    }

    bool queryText(const char* sql, std::string& result, std::string* error) {
        sqlite3_stmt* statement = prepare(sql, error);
        if (!statement) return false;
        int rc = sqlite3_step(statement);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return stepError(error);
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(statement, 0);
            result = text ? reinterpret_cast<const char*>(text) : "";
        }
        sqlite3_reset(statement);  // an unfinished statement would hold a read transaction open
        return true;
    }

    StoreLock lock_;
    sqlite3* db_ = nullptr;
    std::string file_;
    std::vector<sqlite3_stmt*> statements_;
};

void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
}

// Inserts the key and its missing ancestors.
bool insertKeyChain(Connection& db, const KeyPath& path, std::string* error) {
    sqlite3_stmt* insert =
        db.prepare("INSERT OR IGNORE INTO keys(fold, path, parent) VALUES(?1, ?2, ?3)", error);
    if (!insert) return false;
    std::string parentFold;
    for (size_t count = 1; count <= path.parts.size(); ++count) {
        std::string full = path.joined(count);
        std::string folded = fold(full);
        sqlite3_reset(insert);
        bindText(insert, 1, folded);
        bindText(insert, 2, full);
        bindText(insert, 3, parentFold);
        if (sqlite3_step(insert) != SQLITE_DONE) return db.stepError(error);
        parentFold = folded;
    }
    return true;
}

std::optional<Value> readValue(Connection& db, const std::string& keyFold,
                               const std::string& nameFold, std::string* error, bool& failed) {
    bool noTables = false;
    sqlite3_stmt* select =
        db.prepare("SELECT type, data FROM vals WHERE key = ?1 AND fold = ?2", error, &noTables);
    if (!select) {
        failed = !noTables;
        return std::nullopt;
    }
    bindText(select, 1, keyFold);
    bindText(select, 2, nameFold);
    int rc = sqlite3_step(select);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) {
        failed = true;
        db.stepError(error);
        return std::nullopt;
    }
    const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(select, 1));
    return decode(sqlite3_column_int(select, 0), data,
                  static_cast<size_t>(sqlite3_column_bytes(select, 1)));
}

bool writeValue(Connection& db, const KeyPath& path, std::string_view name, const Value& value,
                std::string* error) {
    if (!insertKeyChain(db, path, error)) return false;
    sqlite3_stmt* upsert = db.prepare(
        "INSERT INTO vals(key, fold, name, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
        "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data",
        error);
    if (!upsert) return false;
    std::vector<uint8_t> data = encode(value);
    bindText(upsert, 1, path.folded());
    bindText(upsert, 2, fold(name));
    bindText(upsert, 3, std::string(name));
    sqlite3_bind_int(upsert, 4, static_cast<int>(value.type));
    // An empty vector has no data pointer, and a null pointer would bind NULL: bind an empty blob.
    if (data.empty())
        sqlite3_bind_zeroblob(upsert, 5, 0);
    else
        sqlite3_bind_blob(upsert, 5, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(upsert) != SQLITE_DONE) return db.stepError(error);
    return true;
}

// Runs `body` inside one write transaction on a connection of its own.
template <typename Body>
bool writeTransaction(const std::filesystem::path& file, const KeyPath& path, std::string* error,
                      Body body) {
    if (path.refused(error)) return false;
    Connection db;
    if (!db.openForWriting(file, error) || !db.beginWrite(error)) return false;
    if (!body(db)) {
        db.rollback();
        return false;
    }
    return db.commit(error);
}

}  // namespace

Value Value::string(std::string text) {
    Value v;
    v.type = ValueType::String;
    v.text = std::move(text);
    return v;
}
Value Value::expandString(std::string text) {
    Value v = string(std::move(text));
    v.type = ValueType::ExpandString;
    return v;
}
Value Value::dword(uint32_t number) {
    Value v;
    v.type = ValueType::Dword;
    v.number = number;
    return v;
}
Value Value::qword(uint64_t number) {
    Value v;
    v.type = ValueType::Qword;
    v.number = number;
    return v;
}
Value Value::binary(std::vector<uint8_t> bytes) {
    Value v;
    v.type = ValueType::Binary;
    v.bytes = std::move(bytes);
    return v;
}
Value Value::multiString(std::vector<std::string> strings) {
    Value v;
    v.type = ValueType::MultiString;
    v.strings = std::move(strings);
    return v;
}

namespace {
const std::pair<ValueType, const char*> kTypeNames[] = {
    {ValueType::None, "REG_NONE"},
    {ValueType::String, "REG_SZ"},
    {ValueType::ExpandString, "REG_EXPAND_SZ"},
    {ValueType::Binary, "REG_BINARY"},
    {ValueType::Dword, "REG_DWORD"},
    {ValueType::MultiString, "REG_MULTI_SZ"},
    {ValueType::Qword, "REG_QWORD"},
};
const std::pair<Root, const char*> kRoots[] = {
    {Root::CurrentUser, "HKEY_CURRENT_USER"},
    {Root::ClassesRoot, "HKEY_CLASSES_ROOT"},
    {Root::LocalMachine, "HKEY_LOCAL_MACHINE"},
};
const std::pair<Root, const char*> kRootAbbreviations[] = {
    {Root::CurrentUser, "HKCU"}, {Root::ClassesRoot, "HKCR"}, {Root::LocalMachine, "HKLM"}};

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
}  // namespace

std::string typeName(ValueType type) {
    for (const auto& [t, name] : kTypeNames)
        if (t == type) return name;
    return "REG_" + std::to_string(static_cast<int>(type));
}

std::optional<ValueType> typeFromName(std::string_view name) {
    for (const auto& [t, n] : kTypeNames)
        if (equalsIgnoringAsciiCase(name, n)) return t;
    return std::nullopt;
}

std::string rootName(Root root) {
    for (const auto& [r, name] : kRoots)
        if (r == root) return name;
    return {};
}

std::optional<std::pair<Root, std::string>> parseKeyPath(std::string_view path) {
    size_t sep = path.find('\\');
    std::string_view head = path.substr(0, sep);
    std::string_view rest =
        sep == std::string_view::npos ? std::string_view{} : path.substr(sep + 1);
    for (const auto& [root, name] : kRoots)
        if (equalsIgnoringAsciiCase(head, name)) return std::make_pair(root, std::string(rest));
    for (const auto& [root, name] : kRootAbbreviations)
        if (equalsIgnoringAsciiCase(head, name)) return std::make_pair(root, std::string(rest));
    return std::nullopt;
}

std::filesystem::path Registry::defaultFile() {
    if (const char* file = std::getenv("TESSA_REGISTRY"); file && *file) return file;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return std::filesystem::path(config) / "tessa" / "registry.db";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/tmp") / ".config" / "tessa" /
           "registry.db";
}

Registry::Registry(std::filesystem::path file) : file_(std::move(file)) {}

std::optional<Value> Registry::value(Root root, std::string_view key, std::string_view name,
                                     std::string* error) const {
    KeyPath path = makeKeyPath(root, key);
    if (path.refused(error)) return std::nullopt;
    Connection db;
    bool missing = false;
    if (!db.openForReading(file_, missing, error)) return std::nullopt;
    bool failed = false;
    return readValue(db, path.folded(), fold(name), error, failed);
}

bool Registry::keyExists(Root root, std::string_view key, std::string* error) const {
    KeyPath path = makeKeyPath(root, key);
    if (path.refused(error)) return false;
    if (path.parts.size() == 1) return true;  // the roots always exist
    Connection db;
    bool missing = false;
    if (!db.openForReading(file_, missing, error)) return false;
    bool noTables = false;
    sqlite3_stmt* select = db.prepare("SELECT 1 FROM keys WHERE fold = ?1", error, &noTables);
    if (!select) return false;
    bindText(select, 1, path.folded());
    int rc = sqlite3_step(select);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return db.stepError(error);
    return rc == SQLITE_ROW;
}

std::vector<std::string> Registry::subKeys(Root root, std::string_view key,
                                           std::string* error) const {
    std::vector<std::string> result;
    KeyPath path = makeKeyPath(root, key);
    if (path.refused(error)) return result;
    Connection db;
    bool missing = false;
    if (!db.openForReading(file_, missing, error)) return result;
    bool noTables = false;
    sqlite3_stmt* select =
        db.prepare("SELECT path FROM keys WHERE parent = ?1 ORDER BY fold", error, &noTables);
    if (!select) return result;
    bindText(select, 1, path.folded());
    int rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        std::string full = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        result.push_back(full.substr(full.rfind('\\') + 1));
    }
    if (rc != SQLITE_DONE) db.stepError(error);
    return result;
}

std::vector<NamedValue> Registry::values(Root root, std::string_view key,
                                         std::string* error) const {
    std::vector<NamedValue> result;
    KeyPath path = makeKeyPath(root, key);
    if (path.refused(error)) return result;
    Connection db;
    bool missing = false;
    if (!db.openForReading(file_, missing, error)) return result;
    bool noTables = false;
    sqlite3_stmt* select = db.prepare(
        "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY fold", error, &noTables);
    if (!select) return result;
    bindText(select, 1, path.folded());
    int rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(select, 2));
        result.push_back({reinterpret_cast<const char*>(sqlite3_column_text(select, 0)),
                          decode(sqlite3_column_int(select, 1), data,
                                 static_cast<size_t>(sqlite3_column_bytes(select, 2)))});
    }
    if (rc != SQLITE_DONE) db.stepError(error);
    return result;
}

bool Registry::createKey(Root root, std::string_view key, std::string* error) {
    KeyPath path = makeKeyPath(root, key);
    return writeTransaction(file_, path, error,
                            [&](Connection& db) { return insertKeyChain(db, path, error); });
}

bool Registry::setValue(Root root, std::string_view key, std::string_view name, const Value& value,
                        std::string* error) {
    KeyPath path = makeKeyPath(root, key);
    return writeTransaction(file_, path, error, [&](Connection& db) {
        return writeValue(db, path, name, value, error);
    });
}

bool Registry::deleteValue(Root root, std::string_view key, std::string_view name,
                           std::string* error) {
    KeyPath path = makeKeyPath(root, key);
    return writeTransaction(file_, path, error, [&](Connection& db) {
        sqlite3_stmt* remove = db.prepare("DELETE FROM vals WHERE key = ?1 AND fold = ?2", error);
        if (!remove) return false;
        bindText(remove, 1, path.folded());
        bindText(remove, 2, fold(name));
        return sqlite3_step(remove) == SQLITE_DONE || db.stepError(error);
    });
}

bool Registry::deleteKey(Root root, std::string_view key, std::string* error) {
    KeyPath path = makeKeyPath(root, key);
    if (path.refused(error)) return false;
    if (path.parts.size() == 1) return setError(error, "a root key cannot be deleted");
    return writeTransaction(file_, path, error, [&](Connection& db) {
        // Everything whose folded path is the key itself or starts with it and a backslash;
        // ']' is the character after '\', so the range holds exactly the key's descendants.
        std::string self = path.folded();
        std::string low = self + "\\";
        std::string high = self + "]";
        for (const char* sql : {"DELETE FROM vals WHERE key = ?1 OR (key >= ?2 AND key < ?3)",
                                "DELETE FROM keys WHERE fold = ?1 OR (fold >= ?2 AND fold < ?3)"}) {
            sqlite3_stmt* remove = db.prepare(sql, error);
            if (!remove) return false;
            bindText(remove, 1, self);
            bindText(remove, 2, low);
            bindText(remove, 3, high);
            if (sqlite3_step(remove) != SQLITE_DONE) return db.stepError(error);
        }
        return true;
    });
}

bool Registry::update(Root root, std::string_view key, std::string_view name, const Change& change,
                      std::string* error) {
    KeyPath path = makeKeyPath(root, key);
    return writeTransaction(file_, path, error, [&](Connection& db) {
        bool failed = false;
        std::optional<Value> current = readValue(db, path.folded(), fold(name), error, failed);
        if (failed) return false;
        std::optional<Value> next = change(current);
        if (!next) return true;
        return writeValue(db, path, name, *next, error);
    });
}

}  // namespace platform::registry
