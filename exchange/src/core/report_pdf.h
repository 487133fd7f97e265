#pragma once
// The report as PDF: pages of 593 x 842 points, up to 50 report lines a page in a fixed-width
// font, the company logo at the top, "Page" and the page number at the bottom.

#include <QImage>
#include <filesystem>
#include <string>
#include <vector>

namespace exchange {

inline constexpr int kLinesPerPage = 50;

// Renders the first `count` lines (all when larger) into the PDF file. The logo (may be null) is
// drawn at its own size, cut to 200 x 40 points. The author goes into the document information
// (what a viewer shows as the author) and its metadata, the creator is "Quillmast". False with
// the reason.
bool renderReportPdf(const std::vector<std::string>& lines, size_t count,
                     const std::filesystem::path& file, const QImage& logo,
                     const std::string& author, std::string* error);

}  // namespace exchange
