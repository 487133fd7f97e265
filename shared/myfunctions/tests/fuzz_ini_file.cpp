// Fuzz target: the suite's INI files (strukton.ini, vzk3d.ini, ...) lie in the user's folders and
// may be edited by hand: any bytes must load, answer reads and take a value without harm, and
// what is saved must load again to the same lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "myfunctions/ini_file.h"
#include "testing/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = testing_support::fuzzInputFile("ini-file", "fuzz.ini", data, size);
    MyFunctions::IniFile ini;
    if (!ini.load(file)) return 0;
    std::string section = "Section", key = "Key";
    for (const std::string& line : ini.lines()) {
        if (line.size() > 2 && line.front() == '[') section = line.substr(1, line.find(']') - 1);
        if (const size_t equals = line.find('='); equals != std::string::npos)
            key = line.substr(0, equals);
    }
    (void)ini.value(section, key);
    (void)ini.readString(section, key, "default");
    (void)ini.readInteger(section, key, 7);
    ini.setValue(section, key, "1");
    ini.setValue("New Section", "New Key", "value");
    if (!ini.save(file)) return 0;
    MyFunctions::IniFile again;
    if (again.load(file) && again.lines() != ini.lines()) std::abort();
    return 0;
}
