/*
 * Holds the title block's data rules apart from the dialog: the lock table, the names under which
 * values are exchanged with the macro, and the date and number formats. Exchange reads two values
 * per field, curr and act, and locked() chooses between them by the lock's state. writeActValues
 * returns the result under the same act names that were read at the start, so a write replaces the
 * incoming values.
 */
#include "title_block.h"

#include <cctype>
#include <cstdio>
#include <stdexcept>

#include "myfunctions/settings.h"

namespace cartouchier {

using namespace tooldialog;

// Both main and the dialog's constructor call this, so the program and the form work with the same
// settings.
ToolParameters parameters() {
    ToolParameters p;
    p.displayTitle = "Cartouchier";
    p.abortFlag = AbortFlag::UserAbort;
    p.closer = true;
    p.launcherCheck = true;
    p.instantStart = false;
    p.positionKey = PositionKey::ToolKey;
    p.clamping = Clamping::PrimaryScreen;
    p.macroStart = MacroStart::None;
    p.wakeUp = WakeUp::Once;
    p.maxNewInstances = 1;
    p.storedSize = StoredSize::RestoreOnly;
    // The macro that started the tool waits for its key, also when the tool ends at once.
    p.wakeUpWithoutLauncher = true;
    return p;
}

// For "Scale" this gives "#Tessa_DRW_Scale_CurrValue". The macro uses the same names, so the
// spelling must not change on one side only.
std::string currValueName(const std::string& field) {
    return "#Tessa_DRW_" + field + "_CurrValue";
}

std::string actValueName(const std::string& field) {
    return "#Tessa_DRW_" + field + "_ActValue";
}

// The row order is part of the contract: readLocks and writeLocks use the row number as the index,
// while the dialog uses the Lock value. Creator and approver start in the manual state, the other
// six locks closed. The names in the last column must be registered fields of the dialog.
const std::array<LockSpec, 8>& lockSpecs() {
    static const std::array<LockSpec, 8> specs = {{
        {Lock::PartNumber,
         "PartNumberBtn",
         "Auto update part number",
         "Lock_PartNumber",
         false,
         {"PartNumber", "PartRev", "PartVer"}},
        {Lock::SymPartNumber,
         "SymPartNumberBtn",
         "Auto update sym. part number",
         "Lock_SymPartNumber",
         false,
         {"SymPartNumber", "SymPartRev", "SymPartVer"}},
        {Lock::Surface,
         "SurfaceBtn",
         "Auto update part surface (wetted area)",
         "Lock_Surface",
         false,
         {"Surface"}},
        {Lock::Volume, "VolumeBtn", "Auto update part volume", "Lock_Volume", false, {"Volume"}},
        {Lock::Weight, "WeightBtn", "Auto update part weight", "Lock_Weight", false, {"Weight"}},
        {Lock::Material,
         "MaterialBtn",
         "Auto update part material",
         "Lock_Material",
         false,
         {"Material"}},
        {Lock::Creator,
         "CreatorBtn",
         "Auto update creator and creation date",
         "Lock_Creator",
         true,
         {"Creator", "Create_Date"}},
        {Lock::Approver,
         "ApproverBtn",
         "Auto update approver and approving date",
         "Lock_Approver",
         true,
         {"Approver", "Approve_Date"}},
    }};
    return specs;
}

const LockSpec& specOf(Lock lock) {
    for (const LockSpec& spec : lockSpecs())
        if (spec.lock == lock) return spec;
    throw std::logic_error("unknown lock");
}

// A true state means manual. A lock with no stored value takes its default from the table.
LockStates readLocks(const std::string& toolKey) {
    LockStates states{};
    for (size_t i = 0; i < lockSpecs().size(); ++i)
        states[i] = MyFunctions::ReadRegBool(toolKey, lockSpecs()[i].storedAs,
                                             lockSpecs()[i].defaultManual);
    return states;
}

void writeLocks(const std::string& toolKey, const LockStates& states) {
    for (size_t i = 0; i < lockSpecs().size(); ++i)
        MyFunctions::WriteRegBool(toolKey, lockSpecs()[i].storedAs, states[i]);
}

std::string Exchange::curr(const std::string& field) const {
    return MyFunctions::ReadRegString(toolKey_, currValueName(field), "");
}

std::string Exchange::act(const std::string& field) const {
    return MyFunctions::ReadRegString(toolKey_, actValueName(field), "");
}

// The manual state wins for every lock. Otherwise creator and approver ignore the exchange:
// "Create_Date" contains "_Date" and gets today, "Creator" gets the user.
std::string Exchange::locked(Lock lock, const std::string& field, bool manual,
                             const std::string& user, const std::string& today) const {
    if (manual) return curr(field);
    if (lock == Lock::Creator || lock == Lock::Approver)
        return field.find("_Date") != std::string::npos ? today : user;
    return act(field);
}

// An empty or unknown status becomes "D", so the result is one of the three entries in the
// dialog's list.
std::string statusEntry(const std::string& held) {
    return held == "A" || held == "P" ? held : "D";
}

const std::vector<const char*>& appliedFields() {
    static const std::vector<const char*> fields = {
        "Name",          "Name_de",      "Tolerance",  "Scale",      "Creator",     "Create_Date",
        "Approver",      "Approve_Date", "Status",     "PartNumber", "PartRev",     "PartVer",
        "SymPartNumber", "SymPartRev",   "SymPartVer", "Material",   "Material_de", "Treatment",
        "Treatment_de",  "Surface",      "Volume",     "Weight"};
    return fields;
}

// Fields absent from the map are written as empty text, so no old value remains. Map names outside
// appliedFields are ignored.
void writeActValues(const std::string& toolKey, const std::map<std::string, std::string>& values) {
    for (const char* field : appliedFields()) {
        const auto found = values.find(field);
        MyFunctions::WriteRegString(toolKey, actValueName(field),
                                    found == values.end() ? std::string() : found->second);
    }
}

std::string dateSeparator(const std::string& shortDateFormat,
                          const std::string& numericDateFormat) {
    // The cast keeps isalpha and isspace defined for negative chars. Bytes from 0x80 up are
    // refused because one byte of a UTF-8 character is not valid text.
    auto separator = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x80 && !std::isalpha(byte) && !std::isspace(byte) && c != '\'';
    };
    for (char c : shortDateFormat)
        if (separator(c)) return std::string(1, c);
    // In "%d.%m.%Y" the pair "%d" is skipped and "." is returned. A format such as "%F" has no
    // separator of its own and ends at "/".
    for (size_t i = 0; i < numericDateFormat.size(); ++i) {
        if (numericDateFormat[i] == '%') {
            ++i;  // a conversion such as %d or %Y
            continue;
        }
        if (separator(numericDateFormat[i])) return std::string(1, numericDateFormat[i]);
    }
    return "/";
}

// Letters, spaces and signs, minus included, give an empty result. Only single characters are
// judged, so "1,2.3" passes.
std::string numberKey(char32_t typed) {
    if ((typed >= '0' && typed <= '9') || typed == ',' || typed == '.')
        return std::string(1, char(typed));
    return {};
}

// Padding keeps the width constant: 2024, 3, 5 with "." gives "2024.03.05".
std::string dateText(int year, int month, int day, const std::string& separator) {
    char yearText[16];
    char monthText[16];
    char dayText[16];
    std::snprintf(yearText, sizeof yearText, "%04d", year);
    std::snprintf(monthText, sizeof monthText, "%02d", month);
    std::snprintf(dayText, sizeof dayText, "%02d", day);
    return yearText + separator + monthText + separator + dayText;
}

}  // namespace cartouchier
