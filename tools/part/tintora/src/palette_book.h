#pragma once
// The palettes Tintora offers and the one it has loaded.
//
// Three places hold palettes: the user's folder (editable), the tools folder beside the macro
// (read-only) and, for the central palette, the folder of the central colour table (read-only).
// The list names the palettes of the tools folder, then those of the user folder; a name is
// loaded from the last place that holds it, so a shipped or central palette wins over a user
// palette of the same name.
//
// Every operation returns what became of it; the form shows the messages.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "palette_file.h"

namespace tintora {

struct PalettePlaces {
    std::filesystem::path userFolder;   // CurrentUserPath
    std::filesystem::path toolsFolder;  // CurrentToolPath
    // The central colour table: ColorTabelPath, else the PathColorTabel that the launcher writes.
    std::filesystem::path centralTable;
    bool zephorn = false;  // the edition that names its central palette after the table

    // From the product root; customerId is CustomerID as read at start.
    static PalettePlaces fromProductRoot(const std::string& customerId);
};

inline constexpr const char* kZephornEdition = "zephorn";

// The file `name` + ".cpt" in the folder, its extension in any letter case (as the list finds
// them); nullopt when the folder is not given or holds no such file.
std::optional<std::filesystem::path> findPaletteFile(const std::filesystem::path& folder,
                                                     const std::string& name);

// The list's entries: the names without extension of the files of the tools folder, then of the
// user folder, whose names contain ".cpt" in any letter case; in the Zephorn edition with a
// central table every entry "Tintora" takes the table's name.
std::vector<std::string> listPalettes(const PalettePlaces& places);

// The entry to select for the stored index: the last one when the index lies beyond the list;
// -1 (none) for a negative index or an empty list.
int selectedEntry(int storedIndex, size_t count);

// The palette name rule: each of  ^ ° " % & / ( ) = ? ´ ` ~ * ; . : < > |  becomes "_".
std::string cleanPaletteName(const std::string& name);

class PaletteBook {
public:
    enum class Load {
        Loaded,      // the lines are the palette's
        NoName,      // no entry selected: nothing loaded, the lines stay
        Missing,     // no place holds it: the entry was removed, nothing selected
        Unreadable,  // found but not readable (error()): nothing selected, the entry stays
    };
    enum class Outcome {
        Done,
        Failed,       // a file operation failed; error() says why, nothing changed
        LastPalette,  // the only palette is never deleted
        NotEditable,  // the loaded palette is not the user's, or none is loaded
        Vanished,     // the palette's file is gone; the list keeps its name
        NameExists,   // a file of the new name is in the way; nothing was replaced
    };

    PaletteBook() = default;
    explicit PaletteBook(PalettePlaces places) : places_(std::move(places)) {}

    void setPlaces(PalettePlaces places) { places_ = std::move(places); }
    const PalettePlaces& places() const { return places_; }

    // Builds the list anew and selects the stored index.
    void build(int storedIndex);
    const std::vector<std::string>& entries() const { return entries_; }
    int selected() const { return selected_; }
    // The selected entry's name; empty when none is selected.
    std::string selectedName() const;
    void select(int index);
    // True when an entry equals the name without regard to letter case.
    bool nameTaken(const std::string& name) const;

    // Loads the selected palette.
    Load loadSelected();
    const PaletteLines& lines() const { return lines_; }
    const std::filesystem::path& currentFile() const { return currentFile_; }
    bool editable() const { return editable_; }
    const std::string& error() const { return error_; }

    // Field `number` (1 to 40) as the user set it: its line is rebuilt, and an editable palette
    // is written at once.
    Outcome setField(int number, const CustomField& field);

    // A new palette of 40 white fields in the user folder, appended to the list and selected.
    Outcome newPalette(const std::string& name);
    // The loaded user palette under a new name in its folder; never over an existing file.
    Outcome rename(const std::string& newName);
    // Deletes the loaded user palette and selects the entry before it (the new first when the
    // first went). The caller loads the selection again.
    Outcome deleteSelected();
    // Lines read from elsewhere, stored in the user folder under `name`, appended to the list,
    // selected and loaded.
    Outcome importPalette(const PaletteLines& lines, const std::string& name);
    // The loaded lines written to `path` with its extension changed to ".cpt".
    Outcome exportTo(const std::filesystem::path& path);

private:
    void forgetLoaded();
    Outcome fail(std::string message);

    PalettePlaces places_;
    std::vector<std::string> entries_;
    int selected_ = -1;
    PaletteLines lines_;
    std::filesystem::path currentFile_;
    bool editable_ = false;
    std::string loadedName_;  // the entry the loaded palette was loaded for
    std::string error_;
};

}  // namespace tintora
