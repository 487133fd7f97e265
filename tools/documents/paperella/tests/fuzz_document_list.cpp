// Fuzz target: document lists lie in a folder the whole team shares, so any bytes may be found
// there. They must read, count on and take a new entry without harm, through the locked file as
// the dialog does it.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "document_list.h"
#include "testing/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    paperella::ListText list = paperella::parseList(bytes);
    (void)paperella::serializeList(list);
    if (!list.lines.empty()) {
        (void)paperella::nextNumber(list.lines.front(), 8);
        (void)paperella::usedCombinations(list.lines, list.lines.back().substr(0, 9));
    }
    (void)paperella::numberListDisplay(list.lines);

    // A pause that does not wait: the list is the fuzz target's own.
    const paperella::LockPatience patience{1, std::chrono::milliseconds(0), [](auto) {}};
    const auto file =
        testing_support::fuzzInputFile("paperella-list", "DL_Tessa.vzklist", data, size);
    (void)paperella::fetchNextNumber(file, 8, true, patience);
    (void)paperella::recordEntry(file, "00000001;A;1", true, patience);
    (void)paperella::recordEntry(file, "00000002;B;", false, patience);
    return 0;
}
