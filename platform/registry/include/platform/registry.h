#pragma once
// The registry stand-in: a per-user store of keys and typed values under three roots.
//
// Key and value names are case-insensitive (full Unicode case folding); keys are "\"-separated
// paths below a root. Everything lives in one SQLite file in WAL mode. Every call opens the store,
// does its work in a transaction of its own and closes the store again, all under an exclusive
// lock on a file beside the store ("registry.db-lock"), so calls of all processes and threads
// follow one another: each sees everything stored before it began, no program has the store's
// files open while another one works on them, and whatever descriptors of these files a process
// opens and closes besides, nothing one program wrote is lost or undone by another. Writes run in
// BEGIN IMMEDIATE transactions, and read-modify-write goes through update().
//
// The file is $TESSA_REGISTRY when set, else $XDG_CONFIG_HOME/tessa/registry.db (default
// ~/.config/tessa/registry.db). A missing file reads as an empty store and is created by the
// first write. A store that can be read but not written (a read-only folder, a full disk) is read
// as usual, and writing to it fails with the reason. A corrupt or unreadable file makes every call
// fail; it is never replaced.
//
// Key paths keep Windows' limits: at most 512 levels below the root, each name at most 255
// characters (UTF-16 code units) long. Every call refuses a path beyond them, with an error that
// names it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::registry {

enum class Root { CurrentUser, ClassesRoot, LocalMachine };

// Numbers as the Windows registry has them, so exported values read familiar.
enum class ValueType : int {
    None = 0,
    String = 1,        // REG_SZ
    ExpandString = 2,  // REG_EXPAND_SZ, stored and returned unexpanded
    Binary = 3,        // REG_BINARY
    Dword = 4,         // REG_DWORD
    MultiString = 7,   // REG_MULTI_SZ
    Qword = 11,        // REG_QWORD
};

struct Value {
    ValueType type = ValueType::None;
    std::string text;                  // String, ExpandString (UTF-8)
    std::vector<std::string> strings;  // MultiString
    uint64_t number = 0;               // Dword (32 bits), Qword
    std::vector<uint8_t> bytes;        // Binary

    static Value string(std::string text);
    static Value expandString(std::string text);
    static Value dword(uint32_t number);
    static Value qword(uint64_t number);
    static Value binary(std::vector<uint8_t> bytes);
    static Value multiString(std::vector<std::string> strings);

    bool operator==(const Value&) const = default;
};

struct NamedValue {
    std::string name;
    Value value;
};

// "REG_SZ" etc. for a type, and back; nullopt for an unknown name.
std::string typeName(ValueType type);
std::optional<ValueType> typeFromName(std::string_view name);

// Splits "HKCU\Software\Tessa" (or "HKEY_CURRENT_USER\...") into root and key below it.
std::optional<std::pair<Root, std::string>> parseKeyPath(std::string_view path);
std::string rootName(Root root);

class Registry {
public:
    // $TESSA_REGISTRY, else $XDG_CONFIG_HOME/tessa/registry.db, else ~/.config/tessa/registry.db.
    static std::filesystem::path defaultFile();

    explicit Registry(std::filesystem::path file = defaultFile());
    const std::filesystem::path& file() const { return file_; }

    // Readers. A missing store, key or value is no error: they give nullopt, false or nothing.
    // On a real failure (corrupt store, bad key path) they give the same and set *error.
    std::optional<Value> value(Root root, std::string_view key, std::string_view name,
                               std::string* error = nullptr) const;
    bool keyExists(Root root, std::string_view key, std::string* error = nullptr) const;
    std::vector<std::string> subKeys(Root root, std::string_view key,
                                     std::string* error = nullptr) const;
    std::vector<NamedValue> values(Root root, std::string_view key,
                                   std::string* error = nullptr) const;

    // Writers: true on success, false with *error set otherwise. Missing parent keys are created.
    bool createKey(Root root, std::string_view key, std::string* error = nullptr);
    bool setValue(Root root, std::string_view key, std::string_view name, const Value& value,
                  std::string* error = nullptr);
    // Deleting a value or key that does not exist succeeds.
    bool deleteValue(Root root, std::string_view key, std::string_view name,
                     std::string* error = nullptr);
    // Deletes the key with all its values and sub-keys. A root itself cannot be deleted.
    bool deleteKey(Root root, std::string_view key, std::string* error = nullptr);

    // Reads the value and writes what `change` returns, in one transaction that no other process
    // can interleave with. `change` returning nullopt leaves the value as it is.
    using Change = std::function<std::optional<Value>(const std::optional<Value>& current)>;
    bool update(Root root, std::string_view key, std::string_view name, const Change& change,
                std::string* error = nullptr);

private:
    std::filesystem::path file_;
};

}  // namespace platform::registry
