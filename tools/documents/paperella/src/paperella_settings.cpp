/*
 * Moves the dialog's settings between memory and the values under kPaperellaKey, and supplies each
 * edition's number rules and the dialog's start parameters. readSettings and writeSettings name
 * the same stored values, so a name changed in one must change in the other or the stored value is
 * no longer found. Lists go through writeNumbered and readNumbered as a count plus numbered
 * entries. An empty start-up list stays empty in the settings; startUpPaths puts the default entry
 * in when the list is shown.
 */
#include "paperella_settings.h"

#include "myfunctions/settings.h"

namespace paperella {

using namespace MyFunctions;

namespace {

// Indexed as startUpListOf numbers the types: parts 0, products 1, drawings 2. Both name tables
// and startUpDocuments must keep this order.
const char* const kStartUpCountNames[3] = {"StartupPartsCount", "StartupProductsCount",
                                           "StartupDrawingsCount"};
const char* const kStartUpValueNames[3] = {"StartupPart", "StartupProduct", "StartupDrawing"};

// Reads entries valueName0, valueName1 and so on up to the stored count, and stops once `limit`
// values are kept. A missing, zero or negative count gives an empty list. With skipEmpty, empty
// entries are dropped and do not use up the limit; without it they stay, so that later entries
// keep their positions.
std::vector<std::string> readNumbered(const char* countName, const std::string& valueName,
                                      size_t limit, bool skipEmpty) {
    std::vector<std::string> values;
    const int count = ReadRegInteger(kPaperellaKey, countName, 0);
    // A count beyond the values the key holds was not written by the dialog (a hand or a damaged
    // store left it): the list ends at its first entry missing, instead of holding the dialog up
    // for hours reading entries that are not there.
    const bool countHolds = count <= RegValueCount(kPaperellaKey);
    for (int i = 0; i < count && values.size() < limit; ++i) {
        std::string value = ReadRegString(kPaperellaKey, valueName + std::to_string(i), "");
        // With a count of 1000000, 30 values in the key and entries 0 to 2 filled, entry 3 reads
        // as empty and the list ends with three values.
        if (value.empty() && !countHolds) break;
        if (skipEmpty && value.empty()) continue;
        values.push_back(std::move(value));
    }
    return values;
}

// Entries of an earlier, longer list are not deleted: going from five values to three leaves
// entries 3 and 4 in the key. The new count keeps readNumbered from reaching them, so the count
// must be written with every list.
void writeNumbered(const char* countName, const std::string& valueName,
                   const std::vector<std::string>& values) {
    WriteRegInteger(kPaperellaKey, countName, int32_t(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        WriteRegString(kPaperellaKey, valueName + std::to_string(i), values[i]);
}

}  // namespace

// The result holds at least one entry, so index 0 exists even when nothing is stored.
std::vector<std::string> startUpPaths(std::vector<std::string> stored) {
    if (stored.empty()) stored.push_back(kStartUpDefault);
    return stored;
}

// "/start/frame.v2.part" gives "frame.v2". Without a "/" the search returns npos, and npos + 1
// wraps to 0, so the whole path is the name; without a "." the whole name stays.
std::string startUpName(std::string_view path) {
    if (path == kStartUpDefault) return std::string(path);
    std::string_view name = path.substr(path.find_last_of('/') + 1);
    return std::string(name.substr(0, name.find_last_of('.')));
}

// Fields that are not set here keep the defaults of ToolParameters.
tooldialog::ToolParameters dialogParameters() {
    using namespace tooldialog;
    ToolParameters p;
    p.displayTitle = "Paperella";
    p.abortFlag = AbortFlag::UserAbort;
    p.abortFlagWrite = AbortFlagWrite::ShowAndApply;
    p.closer = false;
    p.launcherCheck = false;
    p.instantStart = false;
    p.positionKey = PositionKey::NamedKey;
    p.positionKeyName = "Paperella";
    p.clamping = Clamping::Own;
    p.macroStart = MacroStart::None;
    p.wakeUp = WakeUp::Triple50WhenCancelledThenOnce;
    p.maxNewInstances = kNoSingleInstanceGuard;
    p.storedSize = StoredSize::None;
    p.activationSteps = ActivationSteps::FirstActivationOnly;
    p.formClass = "TForm1";
    return p;
}

// Dorventa starts with a five-character pre-number, a four-character number and no suffix. Other
// editions take the defaults of Nomenclature: eight characters, a suffix and no pre-number.
Nomenclature firstRunNomenclature(Edition edition) {
    Nomenclature n;
    if (edition == Edition::Dorventa) {
        n.preNumber = true;
        n.suffix = false;
        n.partNumberMin = n.partNumberMax = 4;
        n.preNumberMin = n.preNumberMax = 5;
    }
    return n;
}

// Not the same as a first run outside Dorventa: there the number length goes from 8 to 4 and the
// suffix is switched off. Each field set here is written out, so changing the defaults in
// Nomenclature does not move them.
Nomenclature resetNomenclature(Edition edition) {
    Nomenclature n;
    n.preNumber = edition == Edition::Dorventa;
    n.suffix = false;
    n.partNumberMin = n.partNumberMax = 4;
    n.preNumberMin = n.preNumberMax = edition == Edition::Dorventa ? 5 : 2;
    n.suffixMax = 1;
    return n;
}

PaperellaSettings readSettings(Edition edition) {
    // These rules stand in value by value: a key that holds only some of the number rules gets the
    // rest from the edition's first run.
    const Nomenclature first = firstRunNomenclature(edition);
    PaperellaSettings s;
    s.documentListPfad = ReadRegString(kPaperellaKey, "DocumentListPfad", "");
    s.documentType = ReadRegInteger(kPaperellaKey, "DocumentType", 0);
    s.drawingSize = ReadRegInteger(kPaperellaKey, "DrawingSize", 0);
    for (int i = 0; i < 3; ++i)
        s.startUpDocPos[size_t(i)] =
            ReadRegInteger(kPaperellaKey, ("StartUpDocPos" + std::to_string(i)).c_str(), 0);
    s.autoArchive = ReadRegBool(kPaperellaKey, "AutoArchive", false);
    Nomenclature& n = s.nomenclature;
    n.suffix = ReadRegBool(kPaperellaKey, "Suffix", first.suffix);
    n.preNumber = ReadRegBool(kPaperellaKey, "PreNumber", first.preNumber);
    n.custom = ReadRegBool(kPaperellaKey, "CustomNomenclature", false);
    n.partNumberMin = ReadRegInteger(kPaperellaKey, "PartNumberMin", first.partNumberMin);
    n.partNumberMax = ReadRegInteger(kPaperellaKey, "PartNumberMax", first.partNumberMax);
    n.preNumberMin = ReadRegInteger(kPaperellaKey, "PreNumberMin", first.preNumberMin);
    n.preNumberMax = ReadRegInteger(kPaperellaKey, "PreNumberMax", first.preNumberMax);
    n.suffixMax = ReadRegInteger(kPaperellaKey, "PreSuffixMax", first.suffixMax);
    n.partNumberOnlyNumber = ReadRegBool(kPaperellaKey, "PartNumberOnlyNumber", false);
    s.useProjectDir = ReadRegBool(kPaperellaKey, "UseProjectDir", true);
    s.projectDirText = ReadRegString(kPaperellaKey, "ComboBoxProjectDirText", "");
    // Empty folders are skipped before the limit counts, so up to eight usable ones are found even
    // when empty entries lie between them.
    s.recentProjectDirs =
        readNumbered("ComboBoxProjectDirCount", "ComboBoxProjectDir", kRecentProjectFolders, true);
    s.sameAsTopProduct = ReadRegBool(kPaperellaKey, "SameAsTopProduct", false);
    // size_t(-1) is the largest size_t, in effect no limit. Empty entries are kept here, unlike in
    // the folder list.
    for (size_t i = 0; i < 3; ++i)
        s.startUpDocuments[i] =
            readNumbered(kStartUpCountNames[i], kStartUpValueNames[i], size_t(-1), false);
    s.preNumberItemIndex = ReadRegInteger(kPaperellaKey, "EditPartNumber1ItemIndext", 0);
    s.preNumberText = ReadRegString(kPaperellaKey, "EditPartNumber1",
                                    edition == Edition::Dorventa ? kDorventaPreNumbers[0] : "");
    return s;
}

// A value whose condition is false is left out, not cleared: the key keeps what an earlier close
// stored, and the next readSettings returns that.
void writeSettings(const PaperellaSettings& s, const WriteConditions& conditions) {
    WriteRegString(kPaperellaKey, "DocumentListPfad", s.documentListPfad);
    if (conditions.documentType) WriteRegInteger(kPaperellaKey, "DocumentType", s.documentType);
    WriteRegInteger(kPaperellaKey, "DrawingSize", s.drawingSize);
    for (int i = 0; i < 3; ++i)
        WriteRegInteger(kPaperellaKey, ("StartUpDocPos" + std::to_string(i)).c_str(),
                        s.startUpDocPos[size_t(i)]);
    WriteRegBool(kPaperellaKey, "AutoArchive", s.autoArchive);
    const Nomenclature& n = s.nomenclature;
    WriteRegBool(kPaperellaKey, "Suffix", n.suffix);
    WriteRegBool(kPaperellaKey, "PreNumber", n.preNumber);
    WriteRegBool(kPaperellaKey, "CustomNomenclature", n.custom);
    WriteRegInteger(kPaperellaKey, "PartNumberMin", n.partNumberMin);
    WriteRegInteger(kPaperellaKey, "PartNumberMax", n.partNumberMax);
    WriteRegInteger(kPaperellaKey, "PreNumberMin", n.preNumberMin);
    WriteRegInteger(kPaperellaKey, "PreNumberMax", n.preNumberMax);
    WriteRegInteger(kPaperellaKey, "PreSuffixMax", n.suffixMax);
    WriteRegBool(kPaperellaKey, "PartNumberOnlyNumber", n.partNumberOnlyNumber);
    if (conditions.useProjectDir) WriteRegBool(kPaperellaKey, "UseProjectDir", s.useProjectDir);
    // The folder text and the list of recent folders are written together or not at all, so the
    // two stay from the same close.
    if (conditions.projectDir) {
        WriteRegString(kPaperellaKey, "ComboBoxProjectDirText", s.projectDirText);
        writeNumbered("ComboBoxProjectDirCount", "ComboBoxProjectDir", s.recentProjectDirs);
    }
    WriteRegBool(kPaperellaKey, "SameAsTopProduct", s.sameAsTopProduct);
    for (size_t i = 0; i < 3; ++i)
        writeNumbered(kStartUpCountNames[i], kStartUpValueNames[i], s.startUpDocuments[i]);
    WriteRegInteger(kPaperellaKey, "EditPartNumber1ItemIndext", s.preNumberItemIndex);
    WriteRegString(kPaperellaKey, "EditPartNumber1", s.preNumberText);
}

}  // namespace paperella
