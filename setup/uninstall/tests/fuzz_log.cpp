// Fuzz target: uninstall.log lies in the install folder, where anyone who may write there may
// have changed it: any bytes must read into the log's header and items, and pass the check for
// running programs that comes before the removal, without harm. (Removing
// what a log names is not fuzzed here: on this machine that would remove real files if it ever
// went wrong. Its limits are tested on logs made for the purpose.)
#include <cstddef>
#include <cstdint>

#include "testing/fuzz_folder.h"
#include "uninstaller.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = testing_support::fuzzInputFile("uninstall-log", "uninstall.log", data, size);
    const auto self = file.parent_path() / "uninstall";
    if (const auto log = uninstaller::readLog(uninstaller::logBeside(self)))
        (void)uninstaller::runningComponents(*log, self);
    return 0;
}
