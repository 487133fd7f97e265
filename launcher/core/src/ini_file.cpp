#include "launcher/ini_file.h"

#include <stdexcept>

#include "launcher/btn_record.h"
#include "launcher/group_file.h"

namespace launcher {

namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The section name of a header line, or nullopt.
std::optional<std::string_view> headerName(std::string_view line) {
    line = trimmed(line);
    if (line.size() < 2 || line.front() != '[') return std::nullopt;
    size_t close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return trimmed(line.substr(1, close - 1));
}

}  // namespace

bool IniFile::load(const std::filesystem::path& file, std::string* error) {
    return ReadTextLines(file, lines_, error);
}

bool IniFile::save(const std::filesystem::path& file, std::string* error) const {
    return WriteTextLines(file, lines_, error);
}

int IniFile::sectionLine(std::string_view section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        auto name = headerName(lines_[i]);
        if (name && SameTextIgnoringCase(*name, section)) return static_cast<int>(i);
    }
    return -1;
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
    int header = sectionLine(section);
    if (header < 0) return std::nullopt;
    for (size_t i = header + 1; i < lines_.size() && !headerName(lines_[i]); ++i) {
        std::string_view line = lines_[i];
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        if (SameTextIgnoringCase(trimmed(line.substr(0, eq)), key))
            return std::string(trimmed(line.substr(eq + 1)));
    }
    return std::nullopt;
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    auto v = value(section, key);
    return v ? *v : std::string(defaultValue);
}

void IniFile::setValue(std::string_view section, std::string_view key, std::string_view value) {
    std::string entry = std::string(key) + "=" + std::string(value);
    int header = sectionLine(section);
    if (header < 0) {
        lines_.push_back("[" + std::string(section) + "]");
        lines_.push_back(entry);
        return;
    }
    size_t end = header + 1;
    for (; end < lines_.size() && !headerName(lines_[end]); ++end) {
        std::string_view line = lines_[end];
        size_t eq = line.find('=');
        if (eq != std::string_view::npos &&
            SameTextIgnoringCase(trimmed(line.substr(0, eq)), key)) {
            lines_[end] = entry;
            return;
        }
    }
    // After the section's last entry, before any blank lines that end it.
    while (end > static_cast<size_t>(header) + 1 && trimmed(lines_[end - 1]).empty())
        --end;
    lines_.insert(lines_.begin() + end, entry);
}

ClientSettings ReadClientIni(const std::filesystem::path& file) {
    IniFile ini;
    ini.load(file);  // a missing file gives the defaults
    ClientSettings settings;
    settings.Port = ini.readString("Server", "Port", settings.Port);
    settings.Host = ini.readString("Server", "Host", settings.Host);
    // Read as a number, as the platform's boolean INI reader does: any number but 0 is true.
    const std::string talk = ini.readString("Server", "TalkToServer", "0");
    try {
        size_t used = 0;
        settings.TalkToServer = std::stol(talk, &used) != 0 && used == talk.size();
    } catch (const std::exception&) {
        settings.TalkToServer = false;
    }
    return settings;
}

bool WriteClientIni(const std::filesystem::path& file, const ClientSettings& settings,
                    std::string* error) {
    IniFile ini;
    ini.load(file);
    ini.setValue("Server", "Port", settings.Port);
    ini.setValue("Server", "Host", settings.Host.empty() ? "Localhost" : settings.Host);
    ini.setValue("Server", "TalkToServer", settings.TalkToServer ? "1" : "0");
    return ini.save(file, error);
}

std::string DefaultClientIniText() {
    return "[Server]\r\nPort=5000\r\nHost=Localhost\r\nTalkToServer=0\r\n";
}

}  // namespace launcher
