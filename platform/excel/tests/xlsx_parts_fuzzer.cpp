// Feeds arbitrary XML to the .xlsx reader's part parsers: the input is split at "\n--\n" into the
// sheet, the styles, the shared strings and the drawing of an otherwise valid workbook, so the
// fuzzer reaches the XML handling that a broken zip container would hide.

#include <minizip/zip.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/excel.h"
#include "testing/fuzz_folder.h"

namespace {

// Adds one stored entry (method 0, level 0), so the part's bytes go into the zip uncompressed. An
// entry that cannot be opened is left out without stopping the run.
void add(zipFile zip, const char* name, std::string_view data) {
    zip_fileinfo info{};
    if (zipOpenNewFileInZip(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, 0, 0) != ZIP_OK)
        return;
    zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size()));
    zipCloseFileInZip(zip);
}

}  // namespace

// The separators are consumed from the front, so the pieces fill the sheet, styles, shared strings
// and drawing in that order.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path file = testing_support::fuzzFolder("xlsx-parts") / "in.xlsx";
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts;
    // Stops after three cuts, so a fourth separator stays inside the drawing text. "A\n--\nB"
    // gives parts "A" and "B"; the 4 skipped bytes are the separator itself.
    for (size_t at; parts.size() < 3 && (at = input.find("\n--\n")) != std::string_view::npos;) {
        parts.push_back(input.substr(0, at));
        input.remove_prefix(at + 4);
    }
    parts.push_back(input);
    // Pads missing parts with empty views, which keeps parts[0] to parts[3] valid below.
    parts.resize(4);

    zipFile zip = zipOpen(file.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return 0;
    add(zip, "xl/workbook.xml",
        "<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets></workbook>");
    add(zip, "xl/_rels/workbook.xml.rels",
        "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"x/styles\" Target=\"styles.xml\"/>"
        "<Relationship Id=\"rId3\" Type=\"x/sharedStrings\" Target=\"sharedStrings.xml\"/>"
        "</Relationships>");
    add(zip, "xl/worksheets/_rels/sheet1.xml.rels",
        "<Relationships><Relationship Id=\"rId1\" Target=\"../drawings/drawing1.xml\"/>"
        "</Relationships>");
    add(zip, "xl/worksheets/sheet1.xml", parts[0]);
    add(zip, "xl/styles.xml", parts[1]);
    add(zip, "xl/sharedStrings.xml", parts[2]);
    add(zip, "xl/drawings/drawing1.xml", parts[3]);
    // Closing writes the zip's central directory, so it must come before the reader opens the
    // file.
    zipClose(zip, nullptr);

    platform::excel::Workbook book;
    std::string error;
    if (platform::excel::readXlsx(file, book, &error)) {
        // Index 1 relies on the fixed workbook.xml above, which declares one sheet.
        const auto& sheet = book.worksheet(1);
        for (const auto& picture : sheet.pictures())
            (void)sheet.pictureRect(picture);
        (void)sheet.lastCell();
    }
    return 0;
}
