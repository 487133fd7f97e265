// tessareg: look into and change the registry store from the command line.
//
//   tessareg query KEY [NAME]             one value's data, or all values and sub-keys of KEY
//   tessareg set KEY NAME TYPE VALUE      TYPE: REG_SZ REG_EXPAND_SZ REG_DWORD REG_QWORD
//                                               REG_BINARY (hex bytes) REG_MULTI_SZ (parts
//                                               separated by \0)
//   tessareg delete KEY [NAME]            a value, or the key with everything below it
//   tessareg export [KEY]                 KEY (default: all roots) and below, in .reg text form
//
// KEY is written like HKCU\Software\Tessa. An empty NAME ("") is the key's default value.
// Exit code: 0 done, 1 no such key or value, 2 bad call or store failure; with 1 and 2 stderr
// says why.

#include <charconv>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "platform/message_text.h"
#include "platform/registry.h"

using namespace platform::registry;

namespace {

// Prints the call forms and returns exit code 2, so main can end with it for an empty, unknown or
// wrongly sized command.
int usage() {
    std::cerr << "usage: tessareg query KEY [NAME]\n"
                 "       tessareg set KEY NAME TYPE VALUE\n"
                 "       tessareg delete KEY [NAME]\n"
                 "       tessareg export [KEY]\n"
                 "KEY like HKCU\\Software\\Tessa; the store is $TESSA_REGISTRY or "
                 "~/.config/tessa/registry.db\n";
    return 2;
}

// Returns the exit code instead of ending the program, so that main leaves by its own return and
// the store is still destroyed.
int fail(const std::string& message) {
    std::cerr << "tessareg: " << message << "\n";
    return 2;
}

// A key or value that is not there: said on stderr, exit code 1.
int notFound(const std::string& message) {
    std::cerr << "tessareg: " << message << "\n";
    return 1;
}

std::string noKey(const std::string& key) {
    return "no key " + platform::quotedForMessage(key);
}

// Two lowercase digits for each byte, with the separator between bytes but not at the ends: 0x0a
// and 0xff with "," give 0a,ff. No bytes give an empty text.
std::string hexBytes(const std::vector<uint8_t>& bytes, const char* separator) {
    std::string out;
    char buffer[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buffer, sizeof buffer, "%02x", bytes[i]);
        if (i) out += separator;
        out += buffer;
    }
    return out;
}

// The type decides which member of the value holds the data: text, number, strings or, for the
// types without a case of their own, bytes.
std::string dataText(const Value& value) {
    switch (value.type) {
        case ValueType::String:
        case ValueType::ExpandString:
            return value.text;
        case ValueType::Dword:
        case ValueType::Qword:
            return std::to_string(value.number);
        // The parts are joined with the two characters backslash and 0, not with a zero byte: "a"
        // and "b" print as a\0b, the form parseValue splits again.
        case ValueType::MultiString: {
            std::string out;
            for (size_t i = 0; i < value.strings.size(); ++i)
                out += (i ? "\\0" : "") + value.strings[i];
            return out;
        }
        default:
            return hexBytes(value.bytes, " ");
    }
}

// Takes the whole text as decimal, or as hex after 0x, and gives nothing for an empty text,
// trailing characters or a number out of range. max is both the limit and a bit mask, so it must
// be all ones in its low bits, like the two values parseValue passes.
std::optional<uint64_t> parseNumber(const std::string& text, uint64_t max) {
    uint64_t number = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    int base = 10;
    // At least one digit must follow the prefix. A bare "0x" stays decimal and is refused because
    // parsing stops at the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        begin += 2;
        base = 16;
    }
    bool negative = base == 10 && begin != end && *begin == '-';
    if (negative) {
        int64_t signedNumber = 0;
        auto [ptr, ec] = std::from_chars(begin, end, signedNumber);
        // For a max of 0xFFFFFFFF the lowest number allowed is -2147483647 - 1 = -2147483648. The
        // 1 is subtracted last because for a 64-bit max the positive 2^63 would not fit in
        // int64_t.
        if (ec != std::errc() || ptr != end || signedNumber < -static_cast<int64_t>(max / 2) - 1)
            return std::nullopt;
        // The mask cuts the two's complement form to the width of max: -2 with 0xFFFFFFFF gives
        // 0xFFFFFFFE.
        return static_cast<uint64_t>(signedNumber) & max;
    }
    auto [ptr, ec] = std::from_chars(begin, end, number, base);
    if (ec != std::errc() || ptr != end || begin == end || number > max) return std::nullopt;
    return number;
}

// Turns one command-line argument into a value of the given type. Nothing comes back both for
// malformed text and for a type without a case here, so main reports the two alike.
std::optional<Value> parseValue(ValueType type, const std::string& text) {
    switch (type) {
        case ValueType::String:
            return Value::string(text);
        case ValueType::ExpandString:
            return Value::expandString(text);
        case ValueType::Dword:
            if (auto n = parseNumber(text, 0xFFFFFFFFull))
                return Value::dword(static_cast<uint32_t>(*n));
            return std::nullopt;
        case ValueType::Qword:
            if (auto n = parseNumber(text, ~0ull)) return Value::qword(*n);
            return std::nullopt;
        case ValueType::MultiString: {
            std::vector<std::string> parts;
            size_t start = 0;
            // Each separator ends one part, so n separators give n + 1 parts: a\0b gives two, a
            // trailing \0 adds an empty one, and an empty text gives a single empty part.
            while (true) {
                size_t sep = text.find("\\0", start);
                parts.push_back(text.substr(start, sep == std::string::npos ? sep : sep - start));
                if (sep == std::string::npos) break;
                start = sep + 2;
            }
            return Value::multiString(parts);
        }
        // Spaces and commas are dropped first, so "0a ff", "0a,ff" and "0aff" give the same two
        // bytes, and what query or export printed can be passed back. An empty text gives a value
        // of no bytes.
        case ValueType::Binary: {
            std::vector<uint8_t> bytes;
            std::string digits;
            for (char c : text)
                if (!std::isspace(static_cast<unsigned char>(c)) && c != ',') digits += c;
            // An even count ensures that the loop below finds both digits of each pair.
            if (digits.size() % 2) return std::nullopt;
            for (size_t i = 0; i < digits.size(); i += 2) {
                uint8_t byte = 0;
                auto [ptr, ec] =
                    std::from_chars(digits.data() + i, digits.data() + i + 2, byte, 16);
                // For "1g" from_chars reads the 1 and reports no error, so the end position has to
                // be checked as well.
                if (ec != std::errc() || ptr != digits.data() + i + 2) return std::nullopt;
                bytes.push_back(byte);
            }
            return Value::binary(bytes);
        }
        default:
            return std::nullopt;
    }
}

// Puts a backslash before each quote and backslash, so C:\a is written as "C:\\a".
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// One value as a line of the export. The default value, whose name is empty, is written as an
// unquoted @, which keeps it apart from a value really named "@".
std::string exportLine(const NamedValue& named) {
    std::string name = named.name.empty() ? "@" : quoted(named.name);
    const Value& v = named.value;
    char buffer[32];
    switch (v.type) {
        case ValueType::String:
            return name + "=" + quoted(v.text);
        case ValueType::Dword:
            // Padded to eight digits: 10 becomes dword:0000000a. Even a full 64-bit number would
            // fit the buffer.
            std::snprintf(buffer, sizeof buffer, "dword:%08llx",
                          static_cast<unsigned long long>(v.number));
            return name + "=" + buffer;
        case ValueType::Qword:
            return name + "=qword:" + std::to_string(v.number);
        case ValueType::ExpandString:
            return name + "=expand:" + quoted(v.text);
        // The parts are joined first and quoted afterwards, so the separator's backslash is
        // doubled too: "a" and "b" become multi:"a\\0b".
        case ValueType::MultiString:
            return name + "=multi:" + quoted(dataText(v));
        default:
            return name + "=hex(" + std::to_string(static_cast<int>(v.type)) +
                   "):" + hexBytes(v.bytes, ",");
    }
}

// Prints the key's section and then, by recursion, those of its sub-keys, depth first. The error
// text must be empty on entry, as leftover text would count as a failure here. Sections printed
// before a failure stay on the output.
bool exportKey(const Registry& store, Root root, const std::string& key, std::string* error) {
    std::string full = rootName(root) + (key.empty() ? "" : "\\" + key);
    std::vector<NamedValue> values = store.values(root, key, error);
    if (error && !error->empty()) return false;
    std::cout << "[" << full << "]\n";
    for (const auto& named : values)
        std::cout << exportLine(named) << "\n";
    std::cout << "\n";
    for (const auto& sub : store.subKeys(root, key, error)) {
        // Directly under a root the key is empty, and joining it as usual would start the path
        // with a backslash.
        if (!exportKey(store, root, key.empty() ? sub : key + "\\" + sub, error)) return false;
    }
    // A failed listing of sub-keys may leave the loop with nothing to do, so the error is checked
    // once more after it.
    return !(error && !error->empty());
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage();
    const std::string& command = args[0];
    Registry store;
    // Shared by the store calls below. Text in it marks a failure, which is how a missing key or
    // value is told from a store that could not be read.
    std::string error;

    // Reports an unknown root itself, so its callers only have to return 2.
    auto keyArgument = [&](size_t index) -> std::optional<std::pair<Root, std::string>> {
        if (index >= args.size()) return std::nullopt;
        auto parsed = parseKeyPath(args[index]);
        if (!parsed) std::cerr << "tessareg: unknown root in " << args[index] << "\n";
        return parsed;
    };

    if (command == "query" && (args.size() == 2 || args.size() == 3)) {
        auto key = keyArgument(1);
        if (!key) return 2;
        if (args.size() == 3) {
            auto value = store.value(key->first, key->second, args[2], &error);
            if (!error.empty()) return fail(error);
            // A missing value is no error by itself. The second question finds out whether the key
            // is missing too, so that the message names the right one.
            if (!value) {
                bool keyThere = store.keyExists(key->first, key->second, &error);
                if (!error.empty()) return fail(error);
                if (!keyThere) return notFound(noKey(args[1]));
                return notFound((args[2].empty()
                                     ? std::string("no default value")
                                     : "no value " + platform::quotedForMessage(args[2])) +
                                " in " + platform::quotedForMessage(args[1]));
            }
            std::cout << dataText(*value) << "\n";
            return 0;
        }
        // False can mean a missing key or a failed read; only the error text tells exit code 1
        // from 2.
        if (!store.keyExists(key->first, key->second, &error))
            return error.empty() ? notFound(noKey(args[1])) : fail(error);
        for (const auto& named : store.values(key->first, key->second, &error))
            std::cout << (named.name.empty() ? "(Default)" : named.name) << "\t"
                      << typeName(named.value.type) << "\t" << dataText(named.value) << "\n";
        // The trailing backslash marks a sub-key, as value lines have tab-separated columns
        // instead.
        for (const auto& sub : store.subKeys(key->first, key->second, &error))
            std::cout << sub << "\\\n";
        return error.empty() ? 0 : fail(error);
    }
    if (command == "set" && args.size() == 5) {
        auto key = keyArgument(1);
        if (!key) return 2;
        auto type = typeFromName(args[3]);
        if (!type) return fail("unknown type " + args[3]);
        auto value = parseValue(*type, args[4]);
        if (!value) return fail("\"" + args[4] + "\" is no " + args[3] + " value");
        return store.setValue(key->first, key->second, args[2], *value, &error) ? 0 : fail(error);
    }
    if (command == "delete" && (args.size() == 2 || args.size() == 3)) {
        auto key = keyArgument(1);
        if (!key) return 2;
        bool done = args.size() == 3 ? store.deleteValue(key->first, key->second, args[2], &error)
                                     : store.deleteKey(key->first, key->second, &error);
        return done ? 0 : fail(error);
    }
    if (command == "export" && args.size() <= 2) {
        if (args.size() == 2) {
            auto key = keyArgument(1);
            if (!key) return 2;
            // Asked before anything is printed, so a missing key gives exit code 1 and no empty
            // section.
            if (!store.keyExists(key->first, key->second, &error))
                return error.empty() ? notFound(noKey(args[1])) : fail(error);
            return exportKey(store, key->first, key->second, &error) ? 0 : fail(error);
        }
        // An empty key stands for the root itself. The first root that fails ends the export.
        for (Root root : {Root::CurrentUser, Root::ClassesRoot, Root::LocalMachine})
            if (!exportKey(store, root, "", &error)) return fail(error);
        return 0;
    }
    return usage();
}
