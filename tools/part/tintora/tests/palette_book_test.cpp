/*
 * Runs the palette list and its commands against real files and checks both what the book reports
 * and what is left on disk. A test lays out its folders with Places, writes palettes and builds a
 * book from a stored index; a load then comes before fields are read or edited, unless a command
 * has just made the palette current. The list is taken when the book is built, so files added or
 * removed later stand for changes made behind its back.
 */
#include "palette_book.h"

#include <gtest/gtest.h>

#include "myfunctions/settings.h"
#include "testing/scratch.h"

using namespace tintora;
using testing_support::Scratch;
namespace fs = std::filesystem;

namespace {

using Book = PaletteBook;

// A user folder, a tools folder and a central folder in the test's scratch folder.
struct Places {
    // Must stay the first member: members are initialised in the order of their declaration, and
    // the three paths below are made from it.
    Scratch scratch;
    fs::path user = scratch.path("user");
    fs::path tools = scratch.path("tools");
    fs::path central = scratch.path("central");

    Places() {
        for (const fs::path& folder : {user, tools, central})
            fs::create_directories(folder);
    }
    PalettePlaces places() const { return {user, tools, {}, false}; }
    // A palette whose first line holds the colour text.
    fs::path palette(const fs::path& folder, const std::string& fileName,
                     const std::string& firstColour = "clRed") const {
        // Starts from the lines of a new palette and changes only the first, so one colour text is
        // enough to tell which file a book has loaded.
        PaletteLines lines = newPaletteLines();
        lines[0] = "1;;;" + firstColour;
        const fs::path file = folder / fileName;
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that must return one.
        EXPECT_TRUE(writePaletteFile(file, lines, nullptr));
        return file;
    }
    Book bookWith(PalettePlaces p, int storedIndex = 0) const {
        Book book(std::move(p));
        book.build(storedIndex);
        return book;
    }
};

std::string firstColourOf(const Book& book) {
    return ColorToString(fieldOfLine(book.lines(), 1).colour);
}

}  // namespace

TEST(PaletteFile, NewPaletteIsFortyNumberedWhiteLines) {
    Places f;
    Book book = f.bookWith(f.places());
    ASSERT_EQ(book.newPalette("Mine"), Book::Outcome::Done);
    std::string expected;
    for (int n = 1; n <= 40; ++n)
        expected += std::to_string(n) + ";;;clWhite\r\n";
    EXPECT_EQ(Scratch::read(f.user / "Mine.cpt"), expected);
    EXPECT_EQ(book.entries(), std::vector<std::string>{"Mine"});
    // The new palette is selected and open to edits at once, with no call of loadSelected().
    EXPECT_EQ(book.selected(), 0);
    EXPECT_TRUE(book.editable());
    EXPECT_EQ(book.currentFile(), f.user / "Mine.cpt");
}

TEST(PaletteFile, FieldsOfLinesThatAreShortOrBroken) {
    // A line holds its number, the caption, a second text and the colour, in that order. Without a
    // readable colour the caption is dropped too, so "4;Nothing" gives the default field.
    const PaletteLines lines = {
        "1;Steel;Brushed;$0091C3A0", "2;Grey;;clSilver", "3;Odd;;clSteel", "4;Nothing", "5",
    };
    const std::pair<int, CustomField> cases[] = {
        {1, {0x0091C3A0, "Steel", "Brushed"}},
        {2, {0x00C0C0C0, "Grey", ""}},
        {3, {}},  // a colour text that names no colour: white, no caption
        {4, {}},
        {5, {}},
        {6, {}},  // past the end of the file
        {40, {}},
    };
    for (const auto& [number, field] : cases)
        EXPECT_EQ(fieldOfLine(lines, number), field) << number;
}

TEST(PaletteFile, SettingAFieldBeyondAShortFileFillsTheLinesBefore) {
    PaletteLines lines = {"1;A;;clRed"};
    setFieldLine(lines, 4, {0x00787878, "Dark", "Tip"});
    EXPECT_EQ(lines,
              (PaletteLines{"1;A;;clRed", "2;;;clWhite", "3;;;clWhite", "4;Dark;Tip;$00787878"}));
}

TEST(PalettePlaces, SameNameInUserAndToolsFoldersIsListedTwiceAndLoadsReadOnly) {
    Places f;
    f.palette(f.tools, "Tintora.cpt", "$00787878");
    f.palette(f.user, "Tintora.cpt", "clRed");
    f.palette(f.user, "Mine.cpt", "clLime");
    Book book = f.bookWith(f.places(), 1);
    EXPECT_EQ(book.entries(), (std::vector<std::string>{"Tintora", "Mine", "Tintora"}));
    // Entries 0 and 2 share a name, and a load goes by that name, with the tools folder before the
    // user folder. Entry 2 therefore shows the grey of the tools file and not the user's red, and
    // it is closed to edits.
    for (int index : {0, 2}) {
        book.select(index);
        ASSERT_EQ(book.loadSelected(), Book::Load::Loaded);
        EXPECT_EQ(book.currentFile(), f.tools / "Tintora.cpt");
        EXPECT_FALSE(book.editable());
        EXPECT_EQ(firstColourOf(book), "$00787878");
    }
    book.select(1);
    ASSERT_EQ(book.loadSelected(), Book::Load::Loaded);
    EXPECT_TRUE(book.editable());
    // A read-only palette is never written: an edited field stays on screen only.
    book.select(0);
    ASSERT_EQ(book.loadSelected(), Book::Load::Loaded);
    EXPECT_EQ(book.setField(1, {0x000000FF, "X", ""}), Book::Outcome::NotEditable);
    // Fourteen characters cover "1;;;", the nine of the colour text and the CR, so the check also
    // shows that the caption "X" did not reach the file.
    EXPECT_EQ(Scratch::read(f.tools / "Tintora.cpt").substr(0, 14), "1;;;$00787878\r");
}

// The central palette's path: ColorTabelPath, else the PathColorTabel that the launcher writes;
// its name replaces "Tintora" only in the Zephorn edition.
TEST(PalettePlaces, CentralPaletteByEditionAndValue) {
    struct Case {
        const char* edition;
        const char* value;
        std::vector<std::string> entries;
        bool fromCentral;
    };
    const Case cases[] = {
        {"zephorn", "PathColorTabel", {"Farben", "Mine"}, true},
        {"zephorn", "ColorTabelPath", {"Farben", "Mine"}, true},
        {"Zephorn", "PathColorTabel", {"Tintora", "Mine"}, false},  // the edition is exact
        {"taldor", "PathColorTabel", {"Tintora", "Mine"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edition) + " " + c.value);
        Places f;
        // The tools palette is there in each case, so its absence from the list shows that the
        // central one took its place.
        f.palette(f.tools, "Tintora.cpt", "$00787878");
        f.palette(f.user, "Mine.cpt");
        f.palette(f.central, "Farben.cpt", "clNavy");
        MyFunctions::WriteRegString("Tessa", "CurrentUserPath", f.user.string());
        MyFunctions::WriteRegString("Tessa", "CurrentToolPath", f.tools.string());
        MyFunctions::WriteRegString("Tessa", c.value, (f.central / "Farben.cpt").string());
        Book book = f.bookWith(PalettePlaces::fromProductRoot(c.edition), 0);
        EXPECT_EQ(book.entries(), c.entries);
        ASSERT_EQ(book.loadSelected(), Book::Load::Loaded);
        EXPECT_EQ(book.currentFile(),
                  c.fromCentral ? f.central / "Farben.cpt" : f.tools / "Tintora.cpt");
        EXPECT_FALSE(book.editable());
    }
}

TEST(PalettePlaces, StoredIndexTable) {
    // An index past the end falls back to the last entry: 99 of 3 gives 2. A negative index ends
    // as -1, nothing selected, and so does any index into an empty list.
    const std::tuple<int, size_t, int> cases[] = {
        {0, 3, 0}, {2, 3, 2}, {3, 3, 2}, {99, 3, 2}, {-1, 3, -1}, {0, 0, -1}, {5, 0, -1},
    };
    for (auto [stored, count, expected] : cases)
        EXPECT_EQ(selectedEntry(stored, count), expected) << stored << " of " << count;
}

TEST(PalettePlaces, UpperCaseExtensionIsListedAndLoads) {
    Places f;
    f.palette(f.user, "Loud.CPT", "clAqua");
    Book book = f.bookWith(f.places());
    EXPECT_EQ(book.entries(), std::vector<std::string>{"Loud"});
    ASSERT_EQ(book.loadSelected(), Book::Load::Loaded);
    // The entry drops the extension, but the path keeps the spelling found on disk. A path rebuilt
    // with ".cpt" would differ here and would not open where file names are case-sensitive.
    EXPECT_EQ(book.currentFile(), f.user / "Loud.CPT");
    EXPECT_EQ(firstColourOf(book), "clAqua");
    EXPECT_TRUE(book.editable());
}

TEST(PalettePlaces, VanishedPaletteIsRemovedAndTheLinesStay) {
    Places f;
    f.palette(f.user, "A.cpt", "clRed");
    const fs::path b = f.palette(f.user, "B.cpt", "clLime");
    Book book = f.bookWith(f.places(), 0);
    ASSERT_EQ(book.loadSelected(), Book::Load::Loaded);
    // B goes after the list was built, so the book still offers it and notices the loss only at
    // the load.
    fs::remove(b);
    book.select(1);
    EXPECT_EQ(book.loadSelected(), Book::Load::Missing);
    EXPECT_EQ(book.entries(), std::vector<std::string>{"A"});
    EXPECT_EQ(book.selected(), -1);
    EXPECT_EQ(firstColourOf(book), "clRed");  // what the fields showed
    // Nothing is loaded any more: no file is written or deleted on its behalf.
    EXPECT_FALSE(book.editable());
    EXPECT_EQ(book.setField(1, {}), Book::Outcome::NotEditable);
    EXPECT_EQ(book.loadSelected(), Book::Load::NoName);
}

TEST(PaletteCommands, DeleteTable) {
    struct Case {
        std::vector<std::string> palettes;
        int selected;
        Book::Outcome outcome;
        std::vector<std::string> entriesAfter;
        int selectedAfter;
    };
    // After a deletion the entry before it is selected, or the new first one if there is none
    // before: with C at 2 gone, 1 selects B. A palette that is the last one left is refused and
    // keeps its file.
    const Case cases[] = {
        {{"A", "B", "C"}, 1, Book::Outcome::Done, {"A", "C"}, 0},
        {{"A", "B", "C"}, 0, Book::Outcome::Done, {"B", "C"}, 0},
        {{"A", "B", "C"}, 2, Book::Outcome::Done, {"A", "B"}, 1},
        {{"A"}, 0, Book::Outcome::LastPalette, {"A"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        Places f;
        for (const std::string& name : c.palettes)
            f.palette(f.user, name + ".cpt");
        Book book = f.bookWith(f.places(), c.selected);
        ASSERT_EQ(book.loadSelected(), Book::Load::Loaded);
        // Taken before the deletion, because selectedName() answers for the newly selected entry
        // afterwards.
        const std::string deleted = book.selectedName();
        EXPECT_EQ(book.deleteSelected(), c.outcome);
        EXPECT_EQ(book.entries(), c.entriesAfter);
        EXPECT_EQ(book.selected(), c.selectedAfter);
        EXPECT_EQ(fs::exists(f.user / (deleted + ".cpt")), c.outcome != Book::Outcome::Done);
        EXPECT_EQ(book.loadSelected(), Book::Load::Loaded);
    }
}

TEST(PaletteCommands, ReadOnlyPalettesAreNeitherRenamedNorDeleted) {
    Places f;
    f.palette(f.tools, "Tintora.cpt");
    // With a second palette in the list, the refusal to delete must come from the read-only state
    // and not from the rule for the last palette.
    f.palette(f.user, "Mine.cpt");
    Book book = f.bookWith(f.places(), 0);
    ASSERT_EQ(book.loadSelected(), Book::Load::Loaded);
    EXPECT_EQ(book.rename("Other"), Book::Outcome::NotEditable);
    EXPECT_EQ(book.deleteSelected(), Book::Outcome::NotEditable);
    EXPECT_TRUE(fs::exists(f.tools / "Tintora.cpt"));
    EXPECT_EQ(book.entries(), (std::vector<std::string>{"Tintora", "Mine"}));
}

TEST(PaletteCommands, RenameKeepsEveryFile) {
    struct Case {
        const char* name;
        bool otherFileInTheWay;  // "Taken.cpt", not in the list
        bool vanished;
        Book::Outcome outcome;
    };
    const Case cases[] = {
        {"Fresh", false, false, Book::Outcome::Done},
        {"Taken", true, false, Book::Outcome::NameExists},
        {"Fresh", false, true, Book::Outcome::Vanished},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Places f;
        const fs::path mine = f.palette(f.user, "Mine.cpt", "clRed");
        Book book = f.bookWith(f.places(), 0);
        ASSERT_EQ(book.loadSelected(), Book::Load::Loaded);
        // Written after the list was built, so the book can learn of it only by looking at the
        // disk when it renames.
        if (c.otherFileInTheWay) f.scratch.write("user/Taken.cpt", "1;;;clLime\r\n");
        if (c.vanished) fs::remove(mine);

        EXPECT_EQ(book.rename(c.name), c.outcome);
        const fs::path renamed = f.user / (std::string(c.name) + ".cpt");
        if (c.outcome == Book::Outcome::Done) {
            EXPECT_EQ(book.entries(), std::vector<std::string>{c.name});
            EXPECT_EQ(book.currentFile(), renamed);
            EXPECT_FALSE(fs::exists(mine));
            EXPECT_EQ(Scratch::read(renamed).substr(0, 11), "1;;;clRed\r\n");
            // Further edits go to the file under its new name.
            EXPECT_EQ(book.setField(2, {0x00787878, "", ""}), Book::Outcome::Done);
            EXPECT_NE(Scratch::read(renamed).find("2;;;$00787878\r\n"), std::string::npos);
        } else {
            // A refused rename leaves the book as it was. Even a vanished file keeps its entry
            // here, unlike at a load, which removes it.
            EXPECT_EQ(book.entries(), std::vector<std::string>{"Mine"});
            EXPECT_EQ(book.currentFile(), mine);
            EXPECT_EQ(fs::exists(mine), !c.vanished);
        }
        if (c.otherFileInTheWay) {
            EXPECT_EQ(Scratch::read(renamed), "1;;;clLime\r\n");
        }
    }
}

TEST(PaletteCommands, ImportThenExportIsByteExact) {
    Places f;
    f.palette(f.user, "Mine.cpt");
    // Windows-1252 letters, an empty label, more and fewer fields than usual.
    std::string bytes = "1;Gr\xFCn;Z\xE4h;$0000FF00\r\n2;;;clWhite\r\n3;x;y;z;w\r\n4\r\n";
    for (int n = 5; n <= 40; ++n)
        bytes += std::to_string(n) + ";;;$00A0B0C0\r\n";
    const fs::path outside = f.scratch.write("elsewhere/Shared.cpt", bytes);

    Book book = f.bookWith(f.places(), 0);
    ASSERT_EQ(book.loadSelected(), Book::Load::Loaded);
    PaletteLines lines;
    ASSERT_TRUE(readPaletteFile(outside, lines, nullptr));
    EXPECT_EQ(fieldOfLine(lines, 1).caption, "Gr\u00fcn");
    ASSERT_EQ(book.importPalette(lines, "Shared"), Book::Outcome::Done);
    EXPECT_EQ(book.entries(), (std::vector<std::string>{"Mine", "Shared"}));
    EXPECT_EQ(book.selectedName(), "Shared");
    EXPECT_EQ(book.currentFile(), f.user / "Shared.cpt");
    EXPECT_EQ(Scratch::read(f.user / "Shared.cpt"), bytes);

    // Exporting creates no folder, so the same call fails first and works once "out" exists.
    ASSERT_EQ(book.exportTo(f.scratch.path("out/Copy.txt")), Book::Outcome::Failed);  // no folder
    fs::create_directories(f.scratch.path("out"));
    ASSERT_EQ(book.exportTo(f.scratch.path("out/Copy.txt")), Book::Outcome::Done);
    // The extension of the chosen name is replaced, so "Copy.txt" is written as "Copy.cpt" and
    // nothing appears under the typed name.
    EXPECT_EQ(Scratch::read(f.scratch.path("out/Copy.cpt")), bytes);
    EXPECT_FALSE(fs::exists(f.scratch.path("out/Copy.txt")));

    // An import under a name whose file is already there replaces nothing.
    f.scratch.write("user/Other.cpt", "keep");
    EXPECT_EQ(book.importPalette(lines, "Other"), Book::Outcome::NameExists);
    EXPECT_EQ(Scratch::read(f.user / "Other.cpt"), "keep");
}

TEST(PaletteCommands, NameRule) {
    // Each refused character becomes one underscore, the degree sign and the acute accent
    // included, although these take two bytes each in UTF-8: the rule works by character and not
    // by byte. Umlauts, spaces, "-" and "#" stay.
    const std::pair<const char*, const char*> cases[] = {
        {"Body/Paint?", "Body_Paint_"},
        {"v1.2", "v1_2"},
        {"^\u00B0\"%&/()=?\u00B4`~*;.:<>|", "____________________"},
        {"Gr\u00FCn Blau-2 #3", "Gr\u00FCn Blau-2 #3"},
    };
    for (auto [typed, cleaned] : cases)
        EXPECT_EQ(cleanPaletteName(typed), cleaned) << typed;

    Places f;
    f.palette(f.user, "Mine.cpt");
    f.palette(f.tools, "Tintora.cpt");
    Book book = f.bookWith(f.places());
    // Letter case is ignored, as Windows does for file names, and palettes of the tools folder
    // count as well. The whole name is compared, so "Mine2" is free beside "Mine".
    EXPECT_TRUE(book.nameTaken("MINE"));
    EXPECT_TRUE(book.nameTaken("tintora"));
    EXPECT_FALSE(book.nameTaken("Mine2"));
}
