/*
 * Reads and writes the part values and recent lists in the tool key, and holds the text rules for
 * model types, dimensions and dates. These functions know nothing of the widgets: the dialog
 * passes texts in and shows or stores what comes back. Values are normalised on writing, not on
 * reading, so a dimension appears in the dialog just as the macro left it.
 */
#include "attribo_options.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "myfunctions/settings.h"

namespace attribo {

using namespace tooldialog;
using MyFunctions::ReadRegBool;
using MyFunctions::ReadRegString;
using MyFunctions::WriteRegString;

// Used both by main and by the dialog's constructor, so the program start and the dialog work with
// the same settings.
ToolParameters parameters() {
    ToolParameters p;
    p.displayTitle = "Attribo";
    p.abortFlag = AbortFlag::UserAbort;  // UserAbbort is written true at show besides
    p.closer = true;
    p.launcherCheck = true;
    p.instantStart = false;
    p.positionKey = PositionKey::ToolKey;
    p.clamping = Clamping::PrimaryScreen;
    p.macroStart = MacroStart::None;
    p.wakeUp = WakeUp::Once;
    // The macro waits for the Escape also when the tool ends for want of a launcher window.
    p.wakeUpWithoutLauncher = true;
    p.maxNewInstances = 1;
    p.storedSize = StoredSize::None;
    return p;
}

// A missing value becomes an empty text and so an empty field. The names must match those in
// writeParameters, or a value would be read from one place and stored in another.
Parameters readParameters(const std::string& key) {
    Parameters p;
    p.modelType = ReadRegString(key, "#Tessa_ModelType", "");
    p.commodity = ReadRegString(key, "#Tessa_Commodity", "");
    p.milestone = ReadRegString(key, "#Tessa_Milestone", "");
    p.dueDate = ReadRegString(key, "#Tessa_DueDate", "");
    p.thickness = ReadRegString(key, "#Tessa_Thickness", "");
    p.diameter = ReadRegString(key, "#Tessa_Diameter", "");
    p.length = ReadRegString(key, "#Tessa_Length", "");
    p.width = ReadRegString(key, "#Tessa_Width", "");
    p.height = ReadRegString(key, "#Tessa_Height", "");
    return p;
}

void writeParameters(const std::string& key, const Parameters& p) {
    WriteRegString(key, "#Tessa_ModelType", p.modelType);
    WriteRegString(key, "#Tessa_Width", dimensionText(p.width));
    WriteRegString(key, "#Tessa_Height", dimensionText(p.height));
    WriteRegString(key, "#Tessa_Length", dimensionText(p.length));
    WriteRegString(key, "#Tessa_Thickness", dimensionText(p.thickness));
    WriteRegString(key, "#Tessa_Diameter", dimensionText(p.diameter));
    WriteRegString(key, "#Tessa_Commodity", p.commodity);
    WriteRegString(key, "#Tessa_Milestone", p.milestone);
    WriteRegString(key, "#Tessa_DueDate", p.dueDate);
}

bool materialExists(const std::string& key) {
    return ReadRegBool(key, "MatExists", true);
}

std::string modelTypeText(const std::string& entry) {
    // Without a "[" find returns npos and substr takes the whole text, so an already shortened
    // "Kinematic" comes back unchanged.
    std::string text = entry.substr(0, entry.find('['));
    for (int i = 0; i < 20 && !text.empty() && text.back() == ' '; ++i)
        text.pop_back();
    return text;
}

std::string dimensionText(std::string text) {
    if (const size_t comma = text.find(','); comma != std::string::npos) text[comma] = '.';
    return text;
}

std::string dimensionKey(char32_t c) {
    // The comparison leaves ASCII characters alone, so the cast to char loses nothing. The empty
    // text below refuses the character.
    if ((c >= '0' && c <= '9') || c == ',' || c == '.') return std::string(1, char(c));
    return {};
}

std::vector<std::string> readRecent(const std::string& key, const std::string& prefix) {
    std::vector<std::string> list;
    for (int k = 0; k < kRecentEntries; ++k) {
        std::string entry = ReadRegString(key, prefix + std::to_string(k), "");
        // Skipping closes gaps: "M0", "", "M2" gives a list of two in which "M2" has index 1.
        if (!entry.empty()) list.push_back(std::move(entry));
    }
    return list;
}

void addRecent(std::vector<std::string>& list, const std::string& entry) {
    // An entry already present keeps its place and does not become the newest. The list grows by
    // one at most, so one erase is enough: M0 to M4 with M9 added becomes M1 to M4 and M9.
    if (std::find(list.begin(), list.end(), entry) == list.end()) list.push_back(entry);
    if (int(list.size()) > kRecentEntries) list.erase(list.begin());
}

void writeRecent(const std::string& key, const std::string& prefix,
                 const std::vector<std::string>& list) {
    for (size_t i = 0; i < list.size(); ++i)
        WriteRegString(key, prefix + std::to_string(i), list[i]);
}

bool isValidDate(const std::string& text) {
    // dd.mm.yyyy: day and month of one or two digits, a year of four.
    unsigned day = 0, month = 0, year = 0;
    int used = 0;
    // %n stores how many characters were read and is not counted in the result, hence 3. Comparing
    // it with the length refuses anything after the year.
    if (std::sscanf(text.c_str(), "%2u.%2u.%4u%n", &day, &month, &year, &used) != 3) return false;
    if (used != int(text.size())) return false;
    const size_t yearStart = text.rfind('.') + 1;
    // %4u also takes fewer digits; this refuses "24.12.25", where only two follow the last dot.
    if (text.size() - yearStart != 4) return false;
    // %u skips blanks and takes a sign, so " 1.02.2024" and "+1.02.2024" get this far and are
    // refused here.
    for (char c : text)
        if (c != '.' && (c < '0' || c > '9')) return false;
    using namespace std::chrono;
    // ok() knows the length of each month and leap years: 29.02.2024 passes, 31.02.2024 does not.
    return year_month_day{std::chrono::year(int(year)), std::chrono::month(month),
                          std::chrono::day(day)}
        .ok();
}

std::string formatDate(int year, int month, int day) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", day, month, year);
    return text;
}

std::optional<std::pair<int, int>> dateSelection(const std::string& text, int caret) {
    // The fixed positions below hold only for two-digit days and months; "1.2.2024" has 8
    // characters and gets no selection.
    if (text.size() != 10) return std::nullopt;
    if (caret < 2) return std::pair{0, 2};
    if (caret >= 3 && caret <= 5) return std::pair{3, 2};
    if (caret >= 6) return std::pair{6, 4};
    return std::nullopt;  // right after the day
}

}  // namespace attribo
