/*
 * Holds Sheetbinder's start parameters, the reading and writing of its stored options, and the
 * name tests behind the dialog. Apart from listing the open documents, which queries CATIA, the
 * name functions work on plain strings.
 */
#include "sheetbinder_options.h"

#include <algorithm>
#include <cctype>

#include "myfunctions/settings.h"

namespace sheetbinder {

using namespace tooldialog;

ToolParameters parameters() {
    ToolParameters p;
    p.displayTitle = "Sheetbinder";
    p.abortFlag = AbortFlag::UserAbbort;
    p.closer = true;
    p.launcherCheck = true;
    p.instantStart = false;
    p.positionKey = PositionKey::ToolKey;
    p.clamping = Clamping::PrimaryScreen;
    p.macroStart = MacroStart::FullWithoutFront;
    p.wakeUp = WakeUp::None;
    p.maxNewInstances = 0;
    p.storedSize = StoredSize::RestoreAndStore;
    return p;
}

Options readOptions(const std::string& toolKey) {
    using namespace MyFunctions;
    // The fallbacks match the initial values in Options. The key names must stay the same as in
    // writeOptions(), or stored choices would be read back as defaults.
    return {ReadRegBool(toolKey, "RBViewByView", true), ReadRegBool(toolKey, "RBAllViews", false),
            ReadRegString(toolKey, "PointedDocumentPath", "")};
}

void writeOptions(const std::string& toolKey, const Options& o) {
    using namespace MyFunctions;
    WriteRegBool(toolKey, "RBViewByView", o.viewByView);
    WriteRegBool(toolKey, "RBAllViews", o.allViews);
    WriteRegString(toolKey, "PointedDocumentPath", o.pointedDocumentPath);
}

bool isPartOrProduct(const std::string& name) {
    for (const char* kind : {".CATPart", ".CATProduct"}) {
        const size_t at = name.find(kind);
        // Something must precede the extension: "a.CATPart" is found at 1 and passes, ".CATPart"
        // at 0 does not.
        if (at != std::string::npos && at >= 1) return true;
    }
    return false;
}

std::vector<std::string> openPartsAndProducts(platform::catia::Application& catia) {
    std::vector<std::string> names;
    const int count = catia.documentCount();
    // CATIA numbers its documents from 1, so the last index is count itself.
    for (int i = 1; i <= count; ++i) {
        std::string name = catia.documentName(i);
        if (isPartOrProduct(name)) names.push_back(std::move(name));
    }
    return names;
}

namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

}  // namespace

std::vector<std::string> filtered(const std::vector<std::string>& names,
                                  const std::string& filter) {
    if (filter.empty()) return names;
    const std::string wanted = lower(filter);
    std::vector<std::string> kept;
    // Only the comparison uses lower case; the names are returned in their own spelling.
    for (const std::string& name : names)
        if (lower(name).find(wanted) != std::string::npos) kept.push_back(name);
    return kept;
}

bool isDrawing(const std::string& activeDocumentName) {
    return lower(activeDocumentName).find(".catdrawing") != std::string::npos;
}

std::string folderOf(const std::string& fullName) {
    const size_t slash = fullName.rfind('/');
    // "/parts/a.CATPart" gives "/parts/".
    return slash == std::string::npos ? std::string() : fullName.substr(0, slash + 1);
}

bool isBlank(const std::string& text) {
    // Empty text counts as blank too, but a tab does not.
    return text.find_first_not_of(' ') == std::string::npos;
}

}  // namespace sheetbinder
