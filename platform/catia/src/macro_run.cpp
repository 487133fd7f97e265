#include "platform/catia.h"
#include "platform/process.h"
#include "platform/shell.h"

namespace platform::catia {

bool runMacro(const std::filesystem::path& macro, std::string* error) {
    return shell::open(macro.string(), {}, {}, error);
}

std::optional<std::filesystem::path> installationFolder() {
    // This user's CATIA, the last one started when there are several.
    const std::vector<uint32_t> ids = process::findProcesses("cnext");
    for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
        if (auto program = process::programPath(*id)) {
            if (auto folder = installationFolderOf(*program)) return folder;
        }
    }
    return std::nullopt;
}

}  // namespace platform::catia
