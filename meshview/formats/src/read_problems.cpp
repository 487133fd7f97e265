#include "meshview/core/localisation.h"
#include "meshview/core/wide_text.h"
#include "meshview/formats/formats.h"

namespace meshview {

void stReadProblems::Add(const wchar_t* what, const std::filesystem::path& file,
                         const std::string& reason) {
    lines.push_back(Localize(what) + L" \"" + FromUtf8(file.string()) + L"\": " + FromUtf8(reason));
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
