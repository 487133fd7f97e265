/*
 * Turns the outcome of the dialog into what the caller reads: lines of text for the hand-back file
 * and string values under one registry key. Comment lines from an earlier hand-back are read and
 * tidied first, and acceptedLines() can then place them below the new ones. A cancelled run is
 * marked with kCancelled, which oldCommentLines() also recognises when it meets it as a first
 * line.
 */
#include "hand_back.h"

#include <cstdio>

#include "myfunctions/hand_back.h"
#include "myfunctions/settings.h"
#include "myfunctions/text_lines.h"
#include "paperella_settings.h"

namespace paperella {

// A lone empty line disappears and a longer run shrinks to one: a, "", b, "", "", c becomes a, b,
// "", c. Walking backwards keeps the indexes still to come valid after an erase. The first line is
// not removed by either walk, and lists of no or one line skip them.
std::vector<std::string> oldCommentLines(std::vector<std::string> lines) {
    // Two walks from the last line to the second: single empty lines go first, then every empty
    // line after another empty one.
    for (size_t i = lines.size(); i-- > 1;)
        if (lines[i].empty() && !lines[i - 1].empty()) lines.erase(lines.begin() + long(i));
    for (size_t i = lines.size(); i-- > 1;)
        if (lines[i].empty() && lines[i - 1].empty()) lines.erase(lines.begin() + long(i));
    // A file left by a cancelled run holds no comment to carry on.
    if (!lines.empty() && lines.front() == kCancelled) lines.clear();
    return lines;
}

std::vector<std::string> readOldComment(const std::filesystem::path& handBackFile,
                                        std::string* problem) {
    MyFunctions::HandBackFile file;
    std::string error;
    if (!file.load(handBackFile, &error)) {
        // No hand-back from the macro is no earlier comment; one that cannot be read is reported.
        std::error_code ec;
        // exists() must run first, as it sets ec. A missing file gives false with no error and
        // stays silent, while a failed lookup gives false with ec set and is reported. problem may
        // be null and is otherwise left untouched.
        if (problem && (std::filesystem::exists(handBackFile, ec) || ec)) *problem = error;
        return {};
    }
    return oldCommentLines(file.lines());
}

// The order is fixed: the document fields, the stamp line, the earlier designation where the mode
// has one, then the new comment above the old. Keepwise writes "Migrated" in the stamp line and
// leaves the old comment out.
std::vector<std::string> acceptedLines(const AcceptedHandBack& h) {
    std::vector<std::string> lines;
    lines.push_back(h.typeWord + ";" + h.drawingSize + ";" + h.startUpPath + ";" + h.designation +
                    ";" + h.projectDir + ";" + h.loadMethod);
    lines.push_back(h.stamp + " - " + h.userName + " - " +
                    (h.mode == Mode::Keepwise ? std::string("Migrated") : h.argument1));
    if (h.mode == Mode::Twinnel || takesExistingDesignation(h.mode))
        lines.push_back("was:" + h.argument2);
    lines.insert(lines.end(), h.comment.begin(), h.comment.end());
    if (h.mode != Mode::Keepwise)
        lines.insert(lines.end(), h.oldComment.begin(), h.oldComment.end());
    return lines;
}

// Takes the year first but prints the day first, padded with zeros: hour 9 and minute 7 give
// 09:07. The usual 19 characters fit easily, and snprintf cuts longer text instead of overrunning
// the buffer.
std::string handBackStamp(int year, int month, int day, int hour, int minute, int second) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", day, month, year, hour,
                  minute, second);
    return text;
}

bool writeHandBack(const std::filesystem::path& file, const std::vector<std::string>& lines,
                   std::string* error) {
    return MyFunctions::WriteTextLines(file, lines, error);
}

// Empty strings are written too, so that no value of an earlier run remains beside the new ones.
void writeResultValues(const ResultValues& v) {
    using MyFunctions::WriteRegString;
    WriteRegString(kPaperellaKey, "sProjectDir", v.projectDir);
    WriteRegString(kPaperellaKey, "sDocumentType", v.documentType);
    WriteRegString(kPaperellaKey, "sDrawingSize", v.drawingSize);
    WriteRegString(kPaperellaKey, "sStartUpDocumentPfad", v.startUpDocumentPfad);
    WriteRegString(kPaperellaKey, "sBauteilBenennung", v.bauteilBenennung);
    WriteRegString(kPaperellaKey, "sPartNumber", v.partNumber);
    WriteRegString(kPaperellaKey, "sRevision", v.revision);
    WriteRegString(kPaperellaKey, "sName", v.name);
    WriteRegString(kPaperellaKey, "sVariant", v.variant);
}

// Touches the document type alone; the other eight values keep what an earlier run wrote, so they
// mean nothing while this one reads kCancelled.
void writeCancelledResult() {
    MyFunctions::WriteRegString(kPaperellaKey, "sDocumentType", kCancelled);
}

}  // namespace paperella
