#pragma once
// Sheetbinder's options in its tool key (how the views are relinked and the new pointed
// document) and what it asks the running CATIA: the open parts and products, and the active
// document.

#include <string>
#include <vector>

#include "platform/catia_automation.h"
#include "tooldialog/parameters.h"

namespace sheetbinder {

struct Options {
    bool viewByView = true;
    bool allViews = false;
    // The name of an open document as CATIA reports it, or the full path of a file.
    std::string pointedDocumentPath;
};

tooldialog::ToolParameters parameters();

Options readOptions(const std::string& toolKey);
void writeOptions(const std::string& toolKey, const Options& options);

// A part or product: the name holds ".CATPart" or ".CATProduct" (letter case counts) after its
// first character.
bool isPartOrProduct(const std::string& documentName);
// The parts and products open in CATIA, in CATIA's order. Throws AutomationError.
std::vector<std::string> openPartsAndProducts(platform::catia::Application& catia);
// The names that contain the filter text, letter case ignored, in their order; all of them for an
// empty filter.
std::vector<std::string> filtered(const std::vector<std::string>& names, const std::string& filter);

// The active document is a drawing: its name, letter case ignored, holds ".catdrawing".
bool isDrawing(const std::string& activeDocumentName);
// The folder of a full file path, with its final separator; empty when the path has none.
std::string folderOf(const std::string& fullName);
// Nothing is chosen when the text holds nothing but blanks.
bool isBlank(const std::string& text);

inline constexpr const char* kNotADrawing = "This macro applies to drawing documents only.!";
inline constexpr const char* kNotADrawingTitle = "Sheetbinder";
inline constexpr const char* kNothingChosen = "Please select \"New Pointed Document\" first!";
inline constexpr const char* kNothingChosenTitle = "Error!";

}  // namespace sheetbinder
