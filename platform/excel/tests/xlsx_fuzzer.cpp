// Feeds arbitrary bytes to the .xlsx reader: it must return an error or a workbook, never crash.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/excel.h"
#include "testing/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The reader works on files, as the zip layer reads them.
    static const std::filesystem::path file = testing_support::fuzzFolder("xlsx") / "in.xlsx";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    platform::excel::Workbook book;
    std::string error;
    if (platform::excel::readXlsx(file, book, &error)) {
        for (int i = 1; i <= book.worksheetCount(); ++i) {
            const auto& sheet = book.worksheet(i);
            for (const auto& picture : sheet.pictures())
                (void)sheet.pictureRect(picture);
        }
    }
    return 0;
}
