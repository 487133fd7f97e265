// Meshpress: converts one ASCII STL file into STL in its binary form, with the command line and
// the status discipline of Meshflip (see the usage text).

#include <cstdio>
#include <string>
#include <string_view>

#include "solidview/binary_stl.h"
#include "solidview/converter.h"

namespace {

constexpr std::string_view kProgram = "Meshpress";

// Printed to stdout when asked for and to stderr when the arguments are missing.
constexpr const char* kUsage = R"(Usage: Meshpress INPUT.stl TEMPFOLDER OUTPUTFOLDER

Converts the ASCII STL file INPUT.stl into STL in binary form, with the same command line as the
first three arguments of Meshflip and the same status discipline:

  INPUT.stl     the ASCII STL file; it is deleted once the binary file was written
  TEMPFOLDER    folder for the temporary file "meshpress.tmp"
  OUTPUTFOLDER  folder of the output file: the input's name without its last extension, ".stl";
                an existing output file is never overwritten

The status text is left in HKEY_CURRENT_USER\Software\Quillmast, value "handshake" (cleared at
the start of every run): "STLConvert FehlerCode: " followed by one code per step taken,
A (input read), B (temporary folder), C (output folder), D (facets found), E (temporary file
written), F (output written) and G (input deleted), each with 0. for success and 1. for failure;
a complete conversion reads "STLConvert FehlerCode: A0.B0.C0.D0.E0.F0.G0.".

A number of the input that does not parse is a conversion error: nothing is written (E1.), the
input is kept and a message on stderr names the line.

Exit code: 0 for a complete conversion, 1 when a step failed.
)";

}  // namespace

int main(int argc, char** argv) {
    // A missing argument becomes an empty string, so argv is not read past its end and convertStl
    // still gets three texts.
    auto argument = [&](int i) { return std::string(i < argc ? argv[i] : ""); };
    std::string first = argument(1);
    // Tested before the status is cleared, so asking for help converts nothing and leaves the
    // status of an earlier run in place.
    if (first == "--help" || first == "-h" || first == "/?") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc < 2) std::fputs(kUsage, stderr);  // the run still takes place and reports A1.

    // Cleared before any conversion work, so a status from an earlier run cannot be taken for this
    // one's.
    solidview::clearConversionStatus();
    // Only the status prefix, the temporary name, the extension and the head function set this
    // program apart from Meshflip's conversion. binaryStlHead yields no head for a count above 32
    // bits.
    solidview::ConverterKind kind{"STLConvert FehlerCode: ", "meshpress.tmp", ".stl",
                                  solidview::binaryStlHead};
    auto outcome = solidview::convertStl(kind, first, argument(2), argument(3));
    // The outcome becomes the exit code here, so a failed step must reach it through outcome.
    return solidview::finishConversion(kProgram, outcome);
}
