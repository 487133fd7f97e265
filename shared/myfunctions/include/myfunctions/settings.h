#pragma once
// Settings under HKEY_CURRENT_USER\Software: the only way the programs touch their settings.
//
// Key is relative to Software ("Tessa" for the product root, "Tessa\Slotmark" for a tool key; a
// trailing "\" addresses the same key). Each call reads or writes one value on its own, and sees
// whatever another process stored before it. Readers never fail: a missing key or value, a value
// of another kind, any store failure and, for strings, an empty string give the caller's default.
// Writers create missing keys and return false on any failure. Nothing is shown to the user:
// callers rely on the defaults, so these failures are swallowed on purpose.

#include <cstdint>
#include <string>
#include <string_view>

namespace MyFunctions {

bool WriteRegString(std::string_view key, std::string_view name, std::string_view value);
bool WriteRegInteger(std::string_view key, std::string_view name, int32_t value);
bool WriteRegBool(std::string_view key, std::string_view name, bool value);

std::string ReadRegString(std::string_view key, std::string_view name,
                          std::string_view defaultValue);
int32_t ReadRegInteger(std::string_view key, std::string_view name, int32_t defaultValue);
bool ReadRegBool(std::string_view key, std::string_view name, bool defaultValue);

// The number of values stored under the key (0 when it has none or cannot be read): no list of
// numbered values under it holds more entries than that, whatever count is stored beside them.
int32_t RegValueCount(std::string_view key);

}  // namespace MyFunctions
