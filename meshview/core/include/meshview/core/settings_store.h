#pragma once
// The viewer's preferences below its own key of the current user's registry store. Value types
// are those of the registry layer (platform::registry::ValueType).
// Integers are kept as decimal text; a failing read leaves the caller's default in place.

#include <platform/registry.h>

#include <cstdint>
#include <string>

namespace meshview {

constexpr size_t kRegistryNameChars = 1023;

struct stRegistryKey {
    platform::registry::Root root = platform::registry::Root::CurrentUser;
    std::wstring keyPath;          // "SOFTWARE\company\application", at most 1023 characters
    std::wstring applicationName;  // at most 1023 characters
};

// The program's own key: company "Orvane3D", application "FacetraViewer".
inline constexpr const wchar_t* kViewerCompany = L"Orvane3D";
inline constexpr const wchar_t* kViewerApplication = L"FacetraViewer";

void InitRegistryPath(stRegistryKey& key, const wchar_t* application, const wchar_t* company);

// The raw value. String values come as UTF-16LE with their terminator, as the registry keeps
// them. `bufferSize` is the buffer's size in bytes on entry and the value's size on success; a
// value larger than the buffer fails.
bool RegQueryValue(const stRegistryKey& key, const wchar_t* subKey, const wchar_t* valueName,
                   void* buffer, uint32_t& bufferSize, platform::registry::ValueType& type);
// A REG_SZ value of up to 1023 characters.
bool RegReadString(const stRegistryKey& key, const wchar_t* subKey, const wchar_t* valueName,
                   std::wstring& text);
// A REG_SZ decimal integer; a text that does not begin with a number leaves `value` unchanged.
bool RegReadInt(const stRegistryKey& key, const wchar_t* subKey, const wchar_t* valueName,
                int& value);
// `data` holds `size` bytes in the raw form RegQueryValue gives (UTF-16LE for strings).
bool RegWriteValue(const stRegistryKey& key, const wchar_t* subKey, const wchar_t* valueName,
                   platform::registry::ValueType type, const void* data, uint32_t size);
bool RegWriteInt(const stRegistryKey& key, const wchar_t* subKey, const wchar_t* valueName,
                 int value);
// Writes a REG_SZ text (terminator included), as the settings dialog stores names.
bool RegWriteString(const stRegistryKey& key, const wchar_t* subKey, const wchar_t* valueName,
                    const std::wstring& text);

}  // namespace meshview
