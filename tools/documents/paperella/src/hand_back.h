#pragma once
// The hand-back to the document macro that started Paperella and waits for it: the file "hs.dat"
// in the temporary folder and the result values under the Paperella key. The macro is woken by
// Escape keys once both are written.

#include <filesystem>
#include <string>
#include <vector>

#include "paperella_types.h"

namespace paperella {

inline constexpr const char* kHandBackFile = "hs.dat";
inline constexpr const char* kCancelled = "abbruch";

// The old comment: the lines of the hand-back file that the macro left (its document's
// history). A run of empty lines becomes one empty line, a single empty line goes; a file that
// a cancelled run left ("abbruch" on its first line) gives none.
std::vector<std::string> oldCommentLines(std::vector<std::string> lines);
// Reads it from the file (in the encoding its byte-order mark names); none when there is no file.
// A file that is there but cannot be read (a folder, a FIFO, ...) gives none either, and *problem
// says which and why.
std::vector<std::string> readOldComment(const std::filesystem::path& handBackFile,
                                        std::string* problem = nullptr);

struct AcceptedHandBack {
    Mode mode = Mode::Blankora;
    std::string argument1;
    std::string argument2;
    std::string typeWord;     // "Part", "Product", "Drawing", "Drawing not associated"
    std::string drawingSize;  // the frame size, empty when none goes with the document
    std::string startUpPath;  // "Tessa Default" for the macro's own start-up document
    std::string designation;  // empty for a drawing
    std::string projectDir;   // empty when no project folder is used
    std::string loadMethod;
    std::string stamp;  // "dd.mm.yyyy hh:nn:ss"
    std::string userName;
    std::vector<std::string> comment;
    std::vector<std::string> oldComment;
};

// Line 1 the result's fields; line 2 when, who and why ("Migrated" for Keepwise); "was:" and the
// old designation where there was one; the comment; the old comment except for Keepwise.
std::vector<std::string> acceptedLines(const AcceptedHandBack& handBack);
inline std::vector<std::string> cancelledLines() {
    return {kCancelled};
}

// "dd.mm.yyyy hh:nn:ss".
std::string handBackStamp(int year, int month, int day, int hour, int minute, int second);

// Writes the lines as Windows-1252 text with CR LF; false with the reason on failure.
bool writeHandBack(const std::filesystem::path& file, const std::vector<std::string>& lines,
                   std::string* error);

// The result values of an accepted designation, in the order the macro may read them.
struct ResultValues {
    std::string projectDir;
    std::string documentType;
    std::string drawingSize;
    std::string startUpDocumentPfad;
    std::string bauteilBenennung;
    std::string partNumber;  // pre-number and number, nothing between
    std::string revision;
    std::string name;
    std::string variant;
};
void writeResultValues(const ResultValues& values);
// After a cancel only the type is written: "abbruch".
void writeCancelledResult();

}  // namespace paperella
