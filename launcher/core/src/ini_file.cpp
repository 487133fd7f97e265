#include "launcher/ini_file.h"

namespace launcher {

ClientSettings ReadClientIni(const std::filesystem::path& file) {
    IniFile ini;
    ini.load(file);  // a missing file gives the defaults
    ClientSettings settings;
    settings.Port = ini.readString("Server", "Port", settings.Port);
    settings.Host = ini.readString("Server", "Host", settings.Host);
    // Read as a number, as the platform's boolean INI reader does: any number but 0 is true.
    settings.TalkToServer = ini.readInteger("Server", "TalkToServer", 0) != 0;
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
