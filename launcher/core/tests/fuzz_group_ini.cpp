// Group files, order files and INI files come from outside: any bytes must read without harm.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "launcher/group_file.h"
#include "launcher/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines = launcher::LauncherTextLines(bytes);
    launcher::ButtonRecords records = launcher::RecordsFromLines(lines);
    (void)launcher::GroupLines(records);
    launcher::IniFile ini;
    ini.setLines(std::move(lines));
    (void)ini.readString("Server", "Port", "5000");
    ini.setValue("Server", "Host", "Localhost");
    (void)ini.value("server", "host");
    return 0;
}
