#pragma once
// The title-block exchange between Cartouchier_slave and its macro. The macro writes, for each
// field of the drawing's title block and of its linked 3D document, the value the block holds
// ("#Tessa_DRW_<field>_CurrValue") and the value it offers ("#Tessa_DRW_<field>_ActValue") into
// the tool key; the dialog writes the final "_ActValue" values back at Apply. Derivable fields sit
// under locks: automatic (the offered value) or manual (the held value, editable).

#include <array>
#include <map>
#include <string>
#include <vector>

#include "tooldialog/parameters.h"

namespace cartouchier {

tooldialog::ToolParameters parameters();

std::string currValueName(const std::string& field);  // "#Tessa_DRW_<field>_CurrValue"
std::string actValueName(const std::string& field);   // "#Tessa_DRW_<field>_ActValue"

enum class Lock { PartNumber, SymPartNumber, Surface, Volume, Weight, Material, Creator, Approver };

struct LockSpec {
    Lock lock;
    const char* button;    // the lock button's name
    const char* hint;      // its tool tip
    const char* storedAs;  // boolean in the tool key, true for manual
    bool defaultManual;
    std::vector<const char*> fields;  // for the material: entry 1 of the combo box
};

const std::array<LockSpec, 8>& lockSpecs();
const LockSpec& specOf(Lock lock);

// The lock states of the last run (true: manual), in the order of lockSpecs().
using LockStates = std::array<bool, 8>;
LockStates readLocks(const std::string& toolKey);
void writeLocks(const std::string& toolKey, const LockStates& states);

// Reads the macro's values from the tool key; a missing value reads as empty.
class Exchange {
public:
    explicit Exchange(std::string toolKey) : toolKey_(std::move(toolKey)) {}
    std::string curr(const std::string& field) const;
    std::string act(const std::string& field) const;

    // What a field under a lock shows: in the manual state the value the block holds; in the
    // automatic state the offered value, for creator and approver the user and today's date.
    std::string locked(Lock lock, const std::string& field, bool manual, const std::string& user,
                       const std::string& today) const;

private:
    std::string toolKey_;
};

// The letter of the status list that a held status selects: "A" and "P" themselves, anything
// else "D".
std::string statusEntry(const std::string& held);

// The fields whose "_ActValue" Apply writes, in the order it writes them.
const std::vector<const char*>& appliedFields();
// Writes the values (by field name) of appliedFields() in that order; a field without a value is
// written empty.
void writeActValues(const std::string& toolKey, const std::map<std::string, std::string>& values);

// The date separator of the locale: the first character of its short date format ("dd.MM.yy" ->
// ".") that is no letter, quote or blank; when that has none (a format like "d MMM yyyy"), the
// first such character of its numeric date format as the C library writes it ("%m/%d/%y" -> "/");
// "/" when neither has one. A blank is no date separator.
std::string dateSeparator(const std::string& shortDateFormat,
                          const std::string& numericDateFormat = {});

// What tolerance, surface, volume and weight take of typed or pasted text: digits, "," and ".".
std::string numberKey(char32_t typed);
// Year, month and day with leading zeros, joined by the separator ("2024.05.07").
std::string dateText(int year, int month, int day, const std::string& separator);

}  // namespace cartouchier
