/*
 * Reads and writes preferences by converting between the registry layer's typed UTF-8 values and
 * the raw byte form that callers use. Reading goes from RegQueryValue through RawBytes to UTF-16LE
 * or little-endian bytes, and RegReadString and RegReadInt build on that. Writing takes the
 * opposite way: RegWriteInt makes a text, RegWriteString makes raw bytes, and RegWriteValue turns
 * them into a typed value with ValueFromRaw. RawBytes and ValueFromRaw must stay inverse to each
 * other, or stored values change on a round trip.
 */
#include "meshview/core/settings_store.h"

#include <climits>
#include <cstring>
#include <cwctype>
#include <optional>

#include <platform/codepage.h>

#include "meshview/core/wide_text.h"

namespace meshview {

namespace reg = platform::registry;

namespace {

// Limits both the piece and the whole path to 1023 characters. A path of 1020 characters given 10
// more keeps the first 3 of them; no error is reported.
void AppendCut(std::wstring& path, std::wstring_view piece) {
    path.append(piece.substr(0, kRegistryNameChars));
    if (path.size() > kRegistryNameChars) path.resize(kRegistryNameChars);
}

// A null subKey means the application's own key.
std::string FullKeyName(const stRegistryKey& key, const wchar_t* subKey) {
    std::wstring name = key.keyPath;
    if (subKey) {
        AppendCut(name, L"\\");
        AppendCut(name, subKey);
    }
    return ToUtf8(name);
}

// Appends the text and a two-byte terminator, so even an empty text yields two bytes. MultiString
// relies on this to separate its entries.
void AppendUtf16(std::vector<uint8_t>& out, std::string_view utf8) {
    for (char32_t c : platform::utf8ToCodePoints(utf8)) {
        auto put = [&](uint16_t unit) {
            out.push_back(static_cast<uint8_t>(unit & 0xFF));
            out.push_back(static_cast<uint8_t>(unit >> 8));
        };
        // Code points above U+FFFF need a surrogate pair. For U+1F600 the remainder is 0xF600,
        // which gives the units D83D and DE00, stored as 3D D8 00 DE.
        if (c >= 0x10000) {
            c -= 0x10000;
            put(static_cast<uint16_t>(0xD800 + (c >> 10)));
            put(static_cast<uint16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            put(static_cast<uint16_t>(c));
        }
    }
    out.push_back(0);
    out.push_back(0);
}

// UTF-16LE units up to the first terminator (or the end), as UTF-8.
std::string Utf16ToUtf8(const uint8_t* data, size_t size, size_t* consumed = nullptr) {
    std::string out;
    size_t i = 0;
    // Stops before an odd last byte, which cannot form a unit.
    for (; i + 1 < size; i += 2) {
        char32_t unit = data[i] | (data[i + 1] << 8);
        if (unit == 0) {
            // Counts the terminator as consumed, so that a caller walking a string list lands on
            // the next entry.
            i += 2;
            break;
        }
        // Joins a pair only when a complete second unit is present and is a low surrogate;
        // otherwise the lone unit is passed on as it is. D83D and DE00 give 0x10000 + 0xF400 +
        // 0x200 = 0x1F600.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < size) {
            char32_t low = data[i + 2] | (data[i + 3] << 8);
            if (low >= 0xDC00 && low < 0xE000) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        platform::appendUtf8(out, unit);
    }
    if (consumed) *consumed = i;
    return out;
}

std::vector<uint8_t> RawBytes(const reg::Value& value) {
    std::vector<uint8_t> raw;
    switch (value.type) {
        case reg::ValueType::String:
        case reg::ValueType::ExpandString:
            AppendUtf16(raw, value.text);
            break;
        case reg::ValueType::MultiString:
            for (const std::string& s : value.strings)
                AppendUtf16(raw, s);
            // An extra zero unit ends the list. The entries "a" and "b" take 4 bytes each, so the
            // whole value has 10 bytes.
            raw.push_back(0);
            raw.push_back(0);
            break;
        case reg::ValueType::Dword:
            // Lowest byte first, independent of the machine's byte order: 258 becomes 02 01 00 00.
            for (int i = 0; i < 4; ++i)
                raw.push_back(static_cast<uint8_t>(value.number >> (8 * i)));
            break;
        case reg::ValueType::Qword:
            for (int i = 0; i < 8; ++i)
                raw.push_back(static_cast<uint8_t>(value.number >> (8 * i)));
            break;
        default:
            raw = value.bytes;
            break;
    }
    return raw;
}

// Gives no value when a number has too few bytes or the type is not handled here, which makes
// RegWriteValue fail. Bytes beyond the 4 or 8 of a number are ignored.
std::optional<reg::Value> ValueFromRaw(reg::ValueType type, const uint8_t* data, uint32_t size) {
    uint64_t number = 0;
    switch (type) {
        case reg::ValueType::String:
            return reg::Value::string(Utf16ToUtf8(data, size));
        case reg::ValueType::ExpandString:
            return reg::Value::expandString(Utf16ToUtf8(data, size));
        case reg::ValueType::MultiString: {
            std::vector<std::string> strings;
            size_t at = 0;
            // A zero unit at the start of an entry ends the list, so an empty string cannot be
            // stored inside one. Each pass consumes at least two bytes, so the loop ends even when
            // the final terminator is absent.
            while (at + 1 < size && (data[at] | data[at + 1]) != 0) {
                size_t used = 0;
                strings.push_back(Utf16ToUtf8(data + at, size - at, &used));
                at += used;
            }
            return reg::Value::multiString(std::move(strings));
        }
        case reg::ValueType::Dword:
            if (size < 4) return std::nullopt;
            for (int i = 0; i < 4; ++i)
                number |= uint64_t(data[i]) << (8 * i);
            return reg::Value::dword(static_cast<uint32_t>(number));
        case reg::ValueType::Qword:
            if (size < 8) return std::nullopt;
            for (int i = 0; i < 8; ++i)
                number |= uint64_t(data[i]) << (8 * i);
            return reg::Value::qword(number);
        case reg::ValueType::Binary:
            return reg::Value::binary(std::vector<uint8_t>(data, data + size));
        default:
            return std::nullopt;
    }
}

}  // namespace

// Company "A" and application "B" give SOFTWARE, A and B joined by backslashes. A null company
// leaves out its level and separator.
void InitRegistryPath(stRegistryKey& key, const wchar_t* application, const wchar_t* company) {
    key.root = reg::Root::CurrentUser;
    key.keyPath.clear();
    AppendCut(key.keyPath, L"SOFTWARE\\");
    if (company) {
        AppendCut(key.keyPath, company);
        AppendCut(key.keyPath, L"\\");
    }
    if (application) AppendCut(key.keyPath, application);
    key.applicationName = application ? CutText(application, kRegistryNameChars) : L"";
}

bool RegQueryValue(const stRegistryKey& key, const wchar_t* subKey, const wchar_t* valueName,
                   void* buffer, uint32_t& bufferSize, reg::ValueType& type) {
    reg::Registry registry;
    std::string fullKey = FullKeyName(key, subKey);
    if (!registry.keyExists(key.root, fullKey)) return false;
    // Lets a caller tell a missing value from a missing key: only when the key exists is `type`
    // overwritten on failure.
    type = reg::ValueType::None;
    std::optional<reg::Value> value =
        registry.value(key.root, fullKey, valueName ? ToUtf8(valueName) : std::string());
    if (!value) return false;
    std::vector<uint8_t> raw = RawBytes(*value);
    // Shrinks the size only when the value fits with room to spare. If the value is too large,
    // bufferSize keeps the caller's figure, so it does not tell how much room is needed.
    if (raw.size() < bufferSize) bufferSize = static_cast<uint32_t>(raw.size());
    if (raw.size() > bufferSize) return false;
    if (!raw.empty()) std::memcpy(buffer, raw.data(), raw.size());
    type = value->type;
    return true;
}

bool RegReadString(const stRegistryKey& key, const wchar_t* subKey, const wchar_t* valueName,
                   std::wstring& text) {
    // Room for 1023 UTF-16 units and the terminator. A longer value fails in RegQueryValue instead
    // of being cut, and characters above U+FFFF count as two units.
    uint8_t buffer[2048] = {};
    uint32_t size = sizeof(buffer);
    reg::ValueType type = reg::ValueType::None;
    // An ExpandString is refused too, so text with unexpanded variables is not returned as plain
    // text.
    if (!RegQueryValue(key, subKey, valueName, buffer, size, type) ||
        type != reg::ValueType::String)
        return false;
    buffer[sizeof(buffer) - 2] = 0;
    buffer[sizeof(buffer) - 1] = 0;
    text = FromUtf8(Utf16ToUtf8(buffer, sizeof(buffer)));
    return true;
}

// Returns true once the text was read, even if it holds no number, so a true result does not prove
// that `value` was set. A text such as " -12px" gives -12, since reading stops at the first
// character that is no digit.
bool RegReadInt(const stRegistryKey& key, const wchar_t* subKey, const wchar_t* valueName,
                int& value) {
    std::wstring text;
    if (!RegReadString(key, subKey, valueName, text)) return false;
    // "%d": leading white space, an optional sign, then digits; no digits leaves the value.
    size_t i = 0;
    while (i < text.size() && std::iswspace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
    if (i >= text.size() || text[i] < L'0' || text[i] > L'9') return true;
    long long number = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        number = number * 10 + (text[i] - L'0');
        // Holding the number at 2147483648 keeps long digit strings from overflowing. It is one
        // above INT_MAX so that INT_MIN can still be reached after negation; a positive number is
        // cut to 2147483647 below.
        if (number > INT_MAX + 1LL) number = INT_MAX + 1LL;
    }
    if (negative) number = -number;
    value = static_cast<int>(number < INT_MIN ? INT_MIN : number > INT_MAX ? INT_MAX : number);
    return true;
}

bool RegWriteValue(const stRegistryKey& key, const wchar_t* subKey, const wchar_t* valueName,
                   reg::ValueType type, const void* data, uint32_t size) {
    std::optional<reg::Value> value =
        ValueFromRaw(type, static_cast<const uint8_t*>(data), data ? size : 0);
    if (!value) return false;
    reg::Registry registry;
    return registry.setValue(key.root, FullKeyName(key, subKey),
                             valueName ? ToUtf8(valueName) : std::string(), *value);
}

bool RegWriteInt(const stRegistryKey& key, const wchar_t* subKey, const wchar_t* valueName,
                 int value) {
    // Stored as text, not as a Dword, because RegReadInt accepts only a String value.
    return RegWriteString(key, subKey, valueName, std::to_wstring(value));
}

// The length is not limited here, yet RegReadString cannot read back a text of more than 1023
// UTF-16 units.
bool RegWriteString(const stRegistryKey& key, const wchar_t* subKey, const wchar_t* valueName,
                    const std::wstring& text) {
    std::vector<uint8_t> raw;
    AppendUtf16(raw, ToUtf8(text));
    return RegWriteValue(key, subKey, valueName, reg::ValueType::String, raw.data(),
                         static_cast<uint32_t>(raw.size()));
}

}  // namespace meshview
