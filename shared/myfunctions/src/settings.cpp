/*
 * Reads and writes typed values below the Software branch of the current user's part of the
 * registry. Reads and writes go through two small helpers that add the prefix and build a Registry
 * for that one call, so nothing is kept here between calls. The readers answer with the caller's
 * default when a value is absent or has another type, so a caller can't tell these cases from a
 * stored value equal to the default.
 */
#include "myfunctions/settings.h"

#include <algorithm>
#include <cstdint>

#include "platform/registry.h"

namespace MyFunctions {
namespace {

using platform::registry::Registry;
using platform::registry::Root;
using platform::registry::Value;
using platform::registry::ValueType;

std::string softwareKey(std::string_view key) {
    std::string path = "Software\\";
    path += key;
    return path;
}

std::optional<Value> read(std::string_view key, std::string_view name) {
    return Registry().value(Root::CurrentUser, softwareKey(key), name);
}

bool write(std::string_view key, std::string_view name, const Value& value) {
    return Registry().setValue(Root::CurrentUser, softwareKey(key), name, value);
}

}  // namespace

bool WriteRegString(std::string_view key, std::string_view name, std::string_view value) {
    return write(key, name, Value::string(std::string(value)));
}

bool WriteRegInteger(std::string_view key, std::string_view name, int32_t value) {
    // The cast keeps the bits: -1 is stored as 4294967295, and the casts in ReadRegInteger turn
    // that back into -1.
    return write(key, name, Value::dword(static_cast<uint32_t>(value)));
}

bool WriteRegBool(std::string_view key, std::string_view name, bool value) {
    return write(key, name, Value::dword(value ? 1 : 0));
}

std::string ReadRegString(std::string_view key, std::string_view name,
                          std::string_view defaultValue) {
    auto value = read(key, name);
    // An empty stored text counts as absent too, so it yields the default.
    if (!value || (value->type != ValueType::String && value->type != ValueType::ExpandString) ||
        value->text.empty())
        return std::string(defaultValue);
    return value->text;
}

int32_t ReadRegInteger(std::string_view key, std::string_view name, int32_t defaultValue) {
    auto value = read(key, name);
    if (!value || value->type != ValueType::Dword) return defaultValue;
    return static_cast<int32_t>(static_cast<uint32_t>(value->number));
}

bool ReadRegBool(std::string_view key, std::string_view name, bool defaultValue) {
    auto value = read(key, name);
    if (!value || value->type != ValueType::Dword) return defaultValue;
    return value->number != 0;
}

int32_t RegValueCount(std::string_view key) {
    const size_t count = Registry().values(Root::CurrentUser, softwareKey(key)).size();
    // Clamped first, because a larger size_t could come out negative after the cast.
    return static_cast<int32_t>(std::min<size_t>(count, INT32_MAX));
}

}  // namespace MyFunctions
