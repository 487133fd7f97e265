/*
 * Keeps the list of palettes, the selected entry and the lines of the loaded palette, and carries
 * out the file operations on them. build fills the list and sets the selection, and loadSelected
 * then reads the file and decides whether it may be edited. Selection and loaded palette are
 * separate states: rename and deleteSelected compare the selected name with loadedName_ before
 * they touch currentFile_. Operations that can fail clear error_ first and change the list only
 * after the file operation has succeeded.
 */
#include "palette_book.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "myfunctions/files.h"
#include "myfunctions/settings.h"
#include "myfunctions/text_lines.h"
#include "platform/codepage.h"

namespace tintora {

namespace fs = std::filesystem;

namespace {

// The name without its last extension, as the list shows it ("a.b.cpt" -> "a.b", ".cpt" -> "").
std::string withoutExtension(const std::string& fileName) {
    const size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

bool isFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Looks at the entry itself without following links, so a link whose target is gone still counts
// as taken, though isFile says no to it.
bool nameInUse(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// Renames within a folder, never over an existing file (a plain rename would replace it).
// 0, or the error number.
int renameWithoutReplacing(const fs::path& from, const fs::path& to) {
    // Check and rename are one step in the kernel, so a file created after the caller's own check
    // is not overwritten; it comes back as EEXIST.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the no-replace rename: a new link fails when the name is taken.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    if (::unlink(from.c_str()) == 0) return 0;
    // Saved before the next unlink can overwrite errno. That unlink takes the new link away again,
    // so the file keeps only its old name.
    const int failure = errno;
    ::unlink(to.c_str());
    return failure;
}

}  // namespace

// An empty path stands for a place that is not known; findPaletteFile and listPalettes skip it.
PalettePlaces PalettePlaces::fromProductRoot(const std::string& customerId) {
    PalettePlaces places;
    places.userFolder = MyFunctions::ReadRegString("Tessa", "CurrentUserPath", "");
    places.toolsFolder = MyFunctions::ReadRegString("Tessa", "CurrentToolPath", "");
    std::string central = MyFunctions::ReadRegString("Tessa", "ColorTabelPath", "");
    if (central.empty()) central = MyFunctions::ReadRegString("Tessa", "PathColorTabel", "");
    places.centralTable = central;
    places.zephorn = customerId == kZephornEdition;
    return places;
}

std::optional<fs::path> findPaletteFile(const fs::path& folder, const std::string& name) {
    if (folder.empty()) return std::nullopt;
    const std::string fileName = name + kPaletteExtension;
    // The exact spelling goes first: where "a.cpt" and "A.CPT" both exist, asking for "a" gives
    // the former.
    if (isFile(folder / fileName)) return folder / fileName;
    std::vector<std::string> files;
    MyFunctions::ListFiles(folder.string(), kPaletteExtension, files);
    for (const std::string& file : files) {
        const fs::path path(file);
        if (MyFunctions::SameTextIgnoringCase(path.filename().string(), fileName) && isFile(path))
            return path;
    }
    return std::nullopt;
}

std::vector<std::string> listPalettes(const PalettePlaces& places) {
    std::vector<std::string> entries;
    // Duplicates are kept: a name held by both folders is listed twice, and both entries load the
    // same file.
    for (const fs::path& folder : {places.toolsFolder, places.userFolder}) {
        if (folder.empty()) continue;
        std::vector<std::string> files;
        MyFunctions::ListFiles(folder.string(), kPaletteExtension, files);
        for (const std::string& file : files)
            entries.push_back(withoutExtension(fs::path(file).filename().string()));
    }
    if (places.zephorn && !places.centralTable.empty()) {
        // The entry takes the central table's name so that loadSelected, which searches by entry
        // name, can find that table in its folder.
        const std::string central = withoutExtension(places.centralTable.filename().string());
        for (std::string& entry : entries)
            if (entry == kShippedPalette) entry = central;
    }
    return entries;
}

int selectedEntry(int storedIndex, size_t count) {
    // Negative values must be caught before the cast to size_t, which would make them huge and
    // select the last entry. With 5 entries, 9 gives 4 and -1 stays -1.
    if (count == 0 || storedIndex < 0) return -1;
    return size_t(storedIndex) >= count ? int(count) - 1 : storedIndex;
}

std::string cleanPaletteName(const std::string& name) {
    static const std::u32string kRefused = U"^\u00B0\"%&/()=?\u00B4`~*;.:<>|";
    // Works on code points because the degree sign and the acute accent take two bytes in UTF-8;
    // each becomes a single "_". As dots go too, "a.b" becomes "a_b", and withoutExtension later
    // gets the same name back from the file.
    std::u32string text = platform::utf8ToCodePoints(name);
    for (char32_t& c : text)
        if (kRefused.find(c) != std::u32string::npos) c = U'_';
    return platform::codePointsToUtf8(text);
}

// Leaves the loaded palette as it was; loadSelected has to follow for the lines to match the new
// selection.
void PaletteBook::build(int storedIndex) {
    entries_ = listPalettes(places_);
    selected_ = selectedEntry(storedIndex, entries_.size());
}

std::string PaletteBook::selectedName() const {
    return selected_ >= 0 ? entries_[size_t(selected_)] : std::string();
}

void PaletteBook::select(int index) {
    // An index outside the list selects nothing; it is not moved to the last entry as
    // selectedEntry does.
    selected_ = index >= 0 && size_t(index) < entries_.size() ? index : -1;
}

bool PaletteBook::nameTaken(const std::string& name) const {
    for (const std::string& entry : entries_)
        if (MyFunctions::SameTextIgnoringCase(entry, name)) return true;
    return false;
}

// Without an editable palette, rename, deleteSelected and setField answer NotEditable. The lines
// stay, so there is still something to show.
void PaletteBook::forgetLoaded() {
    currentFile_.clear();
    editable_ = false;
    loadedName_.clear();
}

PaletteBook::Load PaletteBook::loadSelected() {
    error_.clear();
    if (selected_ < 0) return Load::NoName;
    const std::string name = selectedName();
    // The places in this order; the last that holds the palette is the one read.
    std::optional<fs::path> file;
    bool editable = false;
    // Each hit replaces file and flag together. A palette is editable only when no later place
    // holds its name: "Blue" in both the user and the tools folder loads the tools file,
    // read-only.
    if (auto user = findPaletteFile(places_.userFolder, name)) file = user, editable = true;
    if (auto tools = findPaletteFile(places_.toolsFolder, name)) file = tools, editable = false;
    if (!places_.centralTable.empty())
        if (auto central = findPaletteFile(places_.centralTable.parent_path(), name))
            file = central, editable = false;

    if (!file) {
        if (name.empty()) return Load::NoName;
        // The entries behind it move up by one, so the old index would point at a different
        // palette.
        entries_.erase(entries_.begin() + selected_);
        selected_ = -1;
        forgetLoaded();
        return Load::Missing;
    }
    // Read into a local first: a file that cannot be read leaves lines_ untouched.
    PaletteLines lines;
    if (!readPaletteFile(*file, lines, &error_)) {
        selected_ = -1;
        forgetLoaded();
        return Load::Unreadable;
    }
    lines_ = std::move(lines);
    currentFile_ = *file;
    editable_ = editable;
    loadedName_ = name;
    return Load::Loaded;
}

PaletteBook::Outcome PaletteBook::fail(std::string message) {
    error_ = std::move(message);
    return Outcome::Failed;
}

PaletteBook::Outcome PaletteBook::setField(int number, const CustomField& field) {
    error_.clear();
    // The line changes in memory for a read-only palette too; only the file is left alone, and
    // exportTo writes the changed lines.
    setFieldLine(lines_, number, field);
    if (!editable_) return Outcome::NotEditable;
    if (!writePaletteFile(currentFile_, lines_, &error_)) return Outcome::Failed;
    return Outcome::Done;
}

PaletteBook::Outcome PaletteBook::newPalette(const std::string& name) {
    return importPalette(newPaletteLines(), name);
}

// Also does the work of newPalette. The list, selection and loaded state change only after the
// file is written, so a failure leaves them as they were. Only the file name is checked here;
// nameTaken checks the list.
PaletteBook::Outcome PaletteBook::importPalette(const PaletteLines& lines,
                                                const std::string& name) {
    error_.clear();
    if (places_.userFolder.empty()) return fail("No user folder is known.");
    const fs::path file = places_.userFolder / (name + kPaletteExtension);
    if (nameInUse(file)) return Outcome::NameExists;
    std::error_code ec;
    fs::create_directories(places_.userFolder, ec);
    if (!writePaletteFile(file, lines, &error_)) return Outcome::Failed;
    entries_.push_back(name);
    selected_ = int(entries_.size()) - 1;
    // The book now stands as if loadSelected had read the new file, without reading it.
    lines_ = lines;
    currentFile_ = file;
    editable_ = true;
    loadedName_ = name;
    return Outcome::Done;
}

PaletteBook::Outcome PaletteBook::rename(const std::string& newName) {
    error_.clear();
    // select may have moved on since the last load; currentFile_ then belongs to another entry.
    if (!editable_ || selectedName() != loadedName_) return Outcome::NotEditable;
    if (!isFile(currentFile_)) return Outcome::Vanished;
    const fs::path target = currentFile_.parent_path() / (newName + kPaletteExtension);
    if (nameInUse(target)) return Outcome::NameExists;
    if (const int failure = renameWithoutReplacing(currentFile_, target)) {
        // The target was free a moment ago, but another program may have created it since.
        if (failure == EEXIST) return Outcome::NameExists;
        return fail(std::strerror(failure));
    }
    entries_[size_t(selected_)] = newName;
    currentFile_ = target;
    loadedName_ = newName;
    return Outcome::Done;
}

PaletteBook::Outcome PaletteBook::deleteSelected() {
    error_.clear();
    if (!editable_ || selectedName() != loadedName_) return Outcome::NotEditable;
    if (entries_.size() <= 1) return Outcome::LastPalette;
    std::error_code ec;
    // remove returns false without an error when the file is already gone; the entry is then
    // dropped as after a normal delete.
    if (!fs::remove(currentFile_, ec) && ec) return fail(ec.message());
    entries_.erase(entries_.begin() + selected_);
    // The list still has an entry, as the last palette is refused above: deleting index 3 selects
    // 2, deleting 0 selects the new 0.
    selected_ = selected_ > 0 ? selected_ - 1 : 0;
    forgetLoaded();
    return Outcome::Done;
}

PaletteBook::Outcome PaletteBook::exportTo(const fs::path& path) {
    error_.clear();
    fs::path target = path;
    target.replace_extension(kPaletteExtension);
    if (!writePaletteFile(target, lines_, &error_)) return Outcome::Failed;
    return Outcome::Done;
}

}  // namespace tintora
