// Fuzz target: material lists (".mat") are registered from anywhere and edited by hand: any bytes
// must read and pass or fail the list check without harm; a list that passes must show, filter
// and take an edit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "material_list.h"
#include "testing/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = testing_support::fuzzInputFile("substro-list", "Fuzz.mat", data, size);
    std::vector<std::string> lines;
    if (substro::readMaterialList(file, lines) != substro::ListFile::Read) return 0;
    if (substro::checkMaterialList(lines) != substro::ListCheck::Ok) return 0;
    (void)substro::columnTitles(lines);
    substro::MaterialList list;
    list.load(lines);
    const std::vector<size_t> shown = list.shownLines(std::nullopt, "");
    const std::vector<std::string> groups = list.groups(shown);
    for (size_t line : shown) {
        (void)substro::rowCells(lines.at(line));
        (void)substro::extraValues(lines.at(line));
    }
    if (!groups.empty()) (void)list.shownLines(groups.front(), substro::filterText("a*"));
    if (lines.size() > 2) {
        list.moveDown(1);
        list.remove(lines.size() - 1);
        list.undo();
    }
    return 0;
}
