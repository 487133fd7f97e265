#include "platform/catia.h"
#include "platform/process.h"
#include "platform/shell.h"

namespace platform::catia {

bool runMacro(const std::filesystem::path& macro, std::string* error) {
    return shell::open(macro.string(), {}, {}, error);
}

std::optional<std::filesystem::path> installationFolder() {
    for (uint32_t id : process::findProcesses("cnext")) {
        if (auto program = process::programPath(id)) {
            if (auto folder = installationFolderOf(*program)) return folder;
        }
    }
    return std::nullopt;
}

}  // namespace platform::catia
