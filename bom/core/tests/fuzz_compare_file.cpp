// Fuzz target: the compare file (forcompare.dat) and the date (date.vzk) of an older container the
// user picks to compare with: any bytes must pass the date rule, compare against a loaded BOM and
// give every row's marks and both sides of the details window without harm.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bom/compare.h"
#include "bom/text_file.h"
#include "testing/fuzz_folder.h"

namespace {

// Rows of a loaded BOM as its compare file holds them.
const std::vector<std::string> kLoaded = {
    "top;1;1;;0000-00000+A01+Machine+X;12.5;;;;;;; ;[*P][ROW-ID1];",
    "p1;1;12;;4001-00001+A02+Bolt+X;;116.0;AlMg3 0.5;0.00785;X;X;; ;[ROW-ID2];",
    "p2;1;5;;4002-00002+A01+Plate+X;;842.3;PA6.6 GF30;0.00785;;X;; ;[ROW-ID3];",
    "p3;1;6;;4003-00003+A01+Cover+X;481.0;;;;;X;; ;[*P][ROW-ID4];",
    "p6;1;9;;4006-00006+A03+Clip+X;;605.4;PA6.6 GF30;0.00785;X;X;; "
    ";[ROW-ID7][CompValue198.25;53;3];",
    "p9;1;2;;Sketch without number;;1.0;;;;;; ;[ROW-ID8];",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string date = input.ConsumeRandomLengthString(64);
    const std::string compareBytes = input.ConsumeRemainingBytesAsString();
    const auto dateFile = testing_support::fuzzInputFile(
        "bom-compare", "date.vzk", reinterpret_cast<const uint8_t*>(date.data()), date.size());
    const auto compareFile = testing_support::fuzzInputFile(
        "bom-compare", "forcompare.dat", reinterpret_cast<const uint8_t*>(compareBytes.data()),
        compareBytes.size());

    std::string oldDate, error;
    if (!bom::readTextFile(dateFile, oldDate, &error)) return 0;
    (void)bom::checkCompareDates(oldDate, "01.02.2024 10:11:12");
    (void)bom::dateText(oldDate);
    bom::TextLines oldLines;
    if (!bom::readTextLines(compareFile, oldLines, &error)) return 0;

    for (const char* customer : {"taldor", "velmora"}) {
        const bom::CompareResult result =
            bom::compareBoms(oldLines.lines, kLoaded, bom::PartNumberRules(customer));
        for (const bom::CompareRow& row : result.rows) {
            (void)bom::markIcon(row.mark);
            (void)bom::litMarks(row.mark);
            (void)bom::detailsSide(result.oldLine(row.name), compareFile.parent_path());
            (void)bom::detailsSide(result.newLine(row.name), compareFile.parent_path());
        }
    }
    return 0;
}
