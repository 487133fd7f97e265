#pragma once
// The conversion run that Meshflip (ASCII STL to .vzk3d) and Meshpress (ASCII STL to binary STL)
// share: the steps A to G, their status text for the export macro and the exit code.
//
//   A  the input file exists and was read        B  the temporary folder exists
//   C  the output folder exists                  D  at least one facet was found (after A, B, C)
//   E  the temporary file was written (after D)  F  it was copied to the output file (after D)
//   G  the input file was deleted (only after F succeeded: an input whose output was not written
//      is kept)
// Each step taken adds its letter and "0." or "1." to the status text, and every run leaves its
// status, whatever failed. An output file that exists already is never overwritten (F fails).
// The output's name only ever names a whole file: when the output folder lies on another file
// system than the temporary folder, the copy is written as ".<output name>.<temporary file
// name>.XXXXXX" beside it and renamed when whole; such copies that a killed run left behind are
// removed by the next run with that output folder.
// A number field of the input or an argument that does not parse is a conversion error: nothing
// is written from it, so step E fails, and the message on stderr says which. So is memory that
// runs out for the input or its facets (step A or E fails).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace solidview {

struct ConverterKind {
    std::string_view statusPrefix;     // "VZK3DConvert FehlerCode: "
    std::string_view tempFileName;     // created in the temporary folder
    std::string_view outputExtension;  // replaces the input's last extension
    // The bytes in front of the facet records for that many facets; nullopt when the format
    // cannot hold them.
    std::function<std::optional<std::string>(uint64_t facetCount)> head;
};

struct ConversionOutcome {
    std::string status;  // the prefix followed by the codes of the steps taken
    bool complete = false;
    // The conversion errors, in order: the arguments that did not parse, then the first number
    // field of the input that does not parse (with its line).
    std::vector<std::string> conversionErrors;
    bool argumentError = false;
    uint64_t facetCount = 0;
};

// `argumentErrors`: what the caller found wrong with its own arguments (a colour or a weight that
// does not parse). The steps are still taken, so that the status tells the macro, but nothing is
// written (E1.) and the input is kept.
ConversionOutcome convertStl(const ConverterKind& kind, std::string_view input,
                             std::string_view tempFolder, std::string_view outputFolder,
                             std::vector<std::string> argumentErrors = {});

// The input's file name without its last extension, followed by `extension`
// ("gear.rev.stl" -> "gear.rev.vzk3d"; a name without "." is taken whole).
std::string outputFileName(std::string_view input, std::string_view extension);

// The status value that the export macro reads: HKEY_CURRENT_USER\Software\Quillmast, handshake.
// Cleared at the start of every run, so that a run that ends early never leaves the text of an
// earlier run behind. A failed write is ignored on purpose: the macro then finds no status.
void clearConversionStatus();
void reportConversionStatus(std::string_view status);

// Exit codes: 0 complete conversion, 1 a step failed (the status tells which; a number of the input
// that does not parse fails E), 2 an argument does not parse (the status is left all the same).
constexpr int kExitComplete = 0;
constexpr int kExitStepFailed = 1;
constexpr int kExitArgumentError = 2;

// Reports the outcome (the status value, and each conversion error on stderr) and gives the exit
// code.
int finishConversion(std::string_view program, const ConversionOutcome& outcome);

// Number arguments: optional blanks around, an optional sign. A decimal number is what the STL
// reader takes as one (parseDecimalField), with every "," taken as "." first. On failure nullopt,
// and *problem says why, naming the text as given (at most 80 characters of it).
std::optional<int32_t> parseIntegerArgument(std::string_view text, std::string* problem = nullptr);
std::optional<float> parseDecimalArgument(std::string_view text, std::string* problem = nullptr);

}  // namespace solidview
