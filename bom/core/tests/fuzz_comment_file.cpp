// Fuzz target: a part's comment file travels in containers and may be written by anyone: any
// bytes must read into the comment window's lines and the comment list's values, and be saved
// again from the window, without harm.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bom/excel_sheets.h"
#include "bom/text_file.h"
#include "testing/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = testing_support::fuzzInputFile("bom-comment", "4711.txt", data, size);
    bom::CommentLines lines;
    std::string error;
    if (!bom::readCommentLines(file, lines, &error)) return 0;
    (void)bom::commentListValues(lines.lines);
    // The window shows the lines that are not empty, and saves what it shows as it was read.
    std::vector<std::string> shown;
    for (const std::string& line : lines.lines)
        if (!line.empty()) shown.push_back(line);
    bom::writeCommentLines(file, shown, lines.encoding, &error);
    return 0;
}
