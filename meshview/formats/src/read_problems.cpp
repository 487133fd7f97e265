/*
 * Turns what went wrong while reading files into text for the user. Add stores one line per
 * problem, NonFiniteNote words a reason for it, and Text joins the lines.
 */
#include "meshview/core/localisation.h"
#include "meshview/core/wide_text.h"
#include "meshview/formats/formats.h"

namespace meshview {

void stReadProblems::Add(const wchar_t* what, const std::filesystem::path& file,
                         const std::string& reason) {
    // Only `what` is translated; the reason is appended as given and must be UTF-8.
    lines.push_back(Localize(what) + L" \"" + FromUtf8(file.string()) + L"\": " + FromUtf8(reason));
}

std::string NonFiniteNote(size_t facets, size_t vertices) {
    auto counted = [](size_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    // Covers facets skipped with no vertex count to name.
    if (vertices == 0)
        return counted(facets, "facet with a corner that is no finite number was skipped",
                       "facets with a corner that is no finite number were skipped");
    std::string note = counted(vertices, "vertex with a coordinate that is no finite number was",
                               "vertices with a coordinate that is no finite number were") +
                       " skipped";
    // For one vertex and two facets the note ends "was skipped, and the 2 facets that use it".
    if (facets)
        note += ", and the " + counted(facets, "facet that uses", "facets that use") +
                (vertices == 1 ? " it" : " them");
    return note;
}

std::wstring stReadProblems::Text() const {
    std::wstring text;
    for (const std::wstring& line : lines) {
        if (!text.empty()) text += L'\n';
        text += line;
    }
    return text;
}

}  // namespace meshview
