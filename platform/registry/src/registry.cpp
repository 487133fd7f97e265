#include "platform/registry.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/codepage.h"
#include "platform/message_text.h"

namespace platform::registry {
namespace {

constexpr int kBusyTimeoutMs = 15000;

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

// The store connection of this thread, kept open from one call to the next: opening the store
// (the file, its schema, the shared WAL index) costs more than most reads. Each call still runs in
// a transaction of its own, so it sees everything any process committed before it began. The
// connection serves again only while the path names the same file in the same process; after a
// failure it is closed, and the next call opens the store afresh.
class OpenStore {
public:
    OpenStore() = default;
    OpenStore(const OpenStore&) = delete;
    OpenStore& operator=(const OpenStore&) = delete;
    ~OpenStore() { forget(); }

    // The connection to `file` (whose current state is `now`), or null when it must be opened.
    // A call made while another one of this thread still holds the connection (a read inside an
    // update's change) gets a connection of its own, so that it cannot end the other's transaction.
    sqlite3* reuse(const std::string& file, const struct stat& now) {
        if (inUse_) return nullptr;
        if (db_ && (file != file_ || process_ != ::getpid() || now.st_dev != device_ ||
                    now.st_ino != inode_)) {
            // The path now names another file, which may share its journal files' names with the
            // one this connection has open: closing must not checkpoint into them.
            if (process_ == ::getpid())
                sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            forget();
        }
        if (db_) inUse_ = true;
        return db_;
    }
    // Kept only when no other call of this thread holds the kept connection.
    void keep(sqlite3* db, const std::string& file) {
        if (inUse_) return;
        forget();
        struct stat now {};
        if (::stat(file.c_str(), &now) != 0) return;  // not kept: the call closes it
        db_ = db;
        file_ = file;
        device_ = now.st_dev;
        inode_ = now.st_ino;
        process_ = ::getpid();
        writable_ = false;
        inUse_ = true;
    }
    void release() { inUse_ = false; }
    // Drops the connection; one inherited from the parent of a forked process is left alone.
    void forget() {
        if (inUse_) return;  // an outer call still works on it; it goes when that call ends
        if (db_ && process_ == ::getpid()) sqlite3_close_v2(db_);
        db_ = nullptr;
        file_.clear();
    }
    bool owns(sqlite3* db) const { return db && db == db_; }
    // Set up for writing (WAL journal, synchronous mode) once per connection.
    bool writable() const { return writable_; }
    void setWritable() { writable_ = true; }

private:
    sqlite3* db_ = nullptr;
    std::string file_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    pid_t process_ = 0;
    bool writable_ = false;
    bool inUse_ = false;
};

OpenStore& openStore() {
    thread_local OpenStore store;
    return store;
}

// The store for a single call: the thread's open connection, or a new one that stays open after.
class Connection {
public:
    ~Connection() {
        for (sqlite3_stmt* statement : statements_)
            sqlite3_finalize(statement);
        if (!db_) return;
        if (!openStore().owns(db_)) {
            sqlite3_close_v2(db_);
            return;
        }
        // A transaction left open by a failed call would hold an old snapshot for the next one.
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        openStore().release();
        if (failed_ || !sqlite3_get_autocommit(db_)) openStore().forget();
    }

    // Opens for reading. Sets `missing` when there is no store file yet (not an error).
    bool openForReading(const std::filesystem::path& file, bool& missing, std::string* error) {
        struct stat now {};
        missing = ::stat(file.c_str(), &now) != 0;
        if (missing) {
            openStore().forget();
            return false;
        }
        // Read-write without create: a WAL reader may need to create the shared-memory file.
        return open(file, now, SQLITE_OPEN_READWRITE, error);
    }

    bool openForWriting(const std::filesystem::path& file, std::string* error) {
        std::error_code ec;
        if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
        struct stat now {};
        if (::stat(file.c_str(), &now) != 0) now = {};
        if (!open(file, now, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error)) return false;
        if (openStore().owns(db_) && openStore().writable()) return true;
        std::string mode;
        if (!queryText("PRAGMA journal_mode", mode, error)) return false;
        if (mode != "wal" && !queryText("PRAGMA journal_mode=WAL", mode, error)) return false;
        if (!exec("PRAGMA synchronous=NORMAL", error)) return false;
        if (openStore().owns(db_)) openStore().setWritable();
        return true;
    }

    bool exec(const char* sql, std::string* error) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            std::string text = message ? message : sqlite3_errmsg(db_);
            sqlite3_free(message);
            failed_ = true;
            return setError(error, "registry store " + file_ + ": " + text);
        }
        return true;
    }

    // Starts a write transaction and makes sure the tables exist.
    bool beginWrite(std::string* error) {
        return exec("BEGIN IMMEDIATE", error) && exec(kSchema, error);
    }
    bool commit(std::string* error) {
        if (exec("COMMIT", error)) return true;
        exec("ROLLBACK", nullptr);
        return false;
    }
    void rollback() { exec("ROLLBACK", nullptr); }

    // Prepares a statement, owned by the connection. Returns null on failure; a missing table
    // (a store that was never written) sets `noTables` instead of an error.
    sqlite3_stmt* prepare(const char* sql, std::string* error, bool* noTables = nullptr) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) {
            std::string message = sqlite3_errmsg(db_);
            if (noTables && message.rfind("no such table", 0) == 0) {
                *noTables = true;
                return nullptr;
            }
            failed_ = true;
            setError(error, "registry store " + file_ + ": " + message);
            return nullptr;
        }
        statements_.push_back(statement);
        return statement;
    }

    bool stepError(std::string* error) {
        failed_ = true;
        return setError(error, "registry store " + file_ + ": " + sqlite3_errmsg(db_));
    }

private:
    bool open(const std::filesystem::path& file, const struct stat& now, int flags,
              std::string* error) {
        file_ = file.string();
        if (S_ISDIR(now.st_mode)) {
            openStore().forget();
            return setError(error, "registry store " + file_ + " is a folder, not a file");
        }
        db_ = openStore().reuse(file_, now);
        if (db_) return true;
        if (sqlite3_open_v2(file_.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK) {
            failed_ = true;
            return setError(error, "cannot open registry store " + file_ + ": " +
                                       (db_ ? sqlite3_errmsg(db_) : "out of memory"));
        }
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        openStore().keep(db_, file_);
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

    sqlite3* db_ = nullptr;
    std::string file_;
    bool failed_ = false;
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

// Runs `body` inside one write transaction on a fresh connection.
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
