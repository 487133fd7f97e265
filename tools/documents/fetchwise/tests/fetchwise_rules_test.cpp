/*
 * Checks Fetchwise's rules without opening a window: name patterns, which documents can be loaded
 * or inserted, the macro files byte for byte, widths and placement, and the stored settings. Most
 * tests run a table of cases through one function and print the case that fails. The macro test
 * follows a path from the text builders through the file writer and back from disk, so quoting and
 * encoding are checked together. The settings test builds on its own earlier writes, so its steps
 * must keep their order.
 */
#include "fetchwise_rules.h"

#include <gtest/gtest.h>

#include "myfunctions/settings.h"
#include "testing/scratch.h"

using namespace fetchwise;
using testing_support::Scratch;
using tooldialog::FormPosition;
using tooldialog::ScreenRect;

// The name filter stands between two stars and so matches anywhere in a name. An empty filter is
// not a special case: it gives "**", which matches the same names as a single star.
TEST(FetchwiseRules, FilterPattern) {
    struct Case {
        const char* name;
        FileType type;
        const char* pattern;
    } cases[] = {
        {"shaft", FileType::Parts, "*shaft*.CATPart"},
        {"", FileType::All, "**"},
        {"", FileType::Products, "**.CATProduct"},
        {"A-1", FileType::Drawings, "*A-1*.CATDrawing"},
        {"x", FileType::All, "*x*"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(filterPattern(c.name, c.type), c.pattern) << c.name;
}

// insertable looks at the path alone, so these files need not exist. What counts is the text after
// the last dot: "CATPart" without a dot has no extension, and A.CATPart.bak has the extension
// .bak.
TEST(FetchwiseRules, WhatCanBeInserted) {
    struct Case {
        const char* path;
        bool insertable;
    } cases[] = {
        {"/p/A.CATPart", true},      {"/p/A.catproduct", true}, {"/p/A.model", true},
        {"/p/A.CATDrawing", false},  {"/p/CATPart", false},     {"/p/A.cgr", false},
        {"/p/A.CATPart.bak", false}, {"/p/a.MODEL", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(insertable(c.path), c.insertable) << c.path;

    Scratch scratch;
    EXPECT_TRUE(loadable(scratch.write("A.CATDrawing", "x")));
    // loadable asks the disk instead: a folder, a missing file and an empty path are all refused,
    // while the type of the document does not matter.
    EXPECT_FALSE(loadable(scratch.root()));
    EXPECT_FALSE(loadable(scratch.path("gone.CATPart")));
    EXPECT_FALSE(loadable(""));
}

// The macros byte for byte as CATIA reads them: Windows-1252, CR LF, the path quoted with its
// quotes doubled; a path that could break out of its string is refused.
TEST(FetchwiseRules, MacroBytes) {
    Scratch scratch;
    const auto file = scratch.path("tmp.catscript");
    struct Case {
        std::string path;
        std::string literal;  // as it stands in the file
    } cases[] = {
        {"/p/P1/A.CATPart", "\"/p/P1/A.CATPart\""},
        {"/p/say \"hi\".CATPart", "\"/p/say \"\"hi\"\".CATPart\""},
        {"/p/M\xC3\xBCller/\xC3\x84.CATPart", "\"/p/M\xFCller/\xC4.CATPart\""},
    };
    for (const Case& c : cases) {
        // Both macros go to the same file in turn. From the second case on, the short load macro
        // replaces the longer insert macro, so any remainder of the old text would show in the
        // comparison.
        ASSERT_TRUE(writeMacroFile(file, *loadMacro(c.path)));
        EXPECT_EQ(Scratch::read(file),
                  "Sub CATMain()\r\nCATIA.Documents.Open (" + c.literal + ")\r\nEnd Sub\r\n");

        ASSERT_TRUE(writeMacroFile(file, *insertMacro(c.path)));
        const std::string title = "\"Quillmast - Fetchwise\"";
        // The path stands in the insert macro twice, in the comparison with the target product's
        // own file and in the array of components, and must be quoted the same way in both.
        EXPECT_EQ(
            Scratch::read(file),
            "Sub CATMain()\r\n"
            "on error resume next\r\n"
            "set selection1 = CATIA.ActiveDocument.Selection\r\n"
            "selection1.Clear\r\n"
            "selection1.Search \"CATProductSearch.Product,in\"\r\n"
            "set ZielProduct = selection1.Item(1).Value\r\n"
            "selection1.Clear\r\n"
            "if TypeName(ZielProduct.ReferenceProduct.Parent) <> \"ProductDocument\" then\r\n"
            "MsgBox \"Insert not possible for activated document type. Please activate a product "
            "in order to insert documents. Or use button [Load] to open document in a seperate "
            "windows.\",48," +
                title +
                "\r\n"
                "exit Sub\r\n"
                "end if\r\n"
                "if ZielProduct.ReferenceProduct.Parent.FullName = " +
                c.literal +
                " then\r\n"
                "MsgBox \"Product to be importet is the same as target product!\",48," +
                title +
                "\r\n"
                "exit Sub\r\n"
                "end if\r\n"
                "dim arrayOfVariantOfBSTR1(0)\r\n"
                "arrayOfVariantOfBSTR1(0) =  (" +
                c.literal +
                ")\r\n"
                "ZielProduct.Products.AddComponentsFromFiles arrayOfVariantOfBSTR1, \"All\"\r\n"
                "End Sub\r\n")
            << c.path;
    }
    // In order: a quote followed by line breaks that would start a new statement, a lone line
    // feed, and a character that Windows-1252 does not have. Both builders must return nullopt.
    for (const char* path : {"/p/a\"\r\nCreateObject(\"x\")\r\n'.CATPart", "/p/a\nb.CATPart",
                             "/p/\xE4\xB8\xAD.CATPart"}) {
        EXPECT_FALSE(loadMacro(path)) << path;
        EXPECT_FALSE(insertMacro(path)) << path;
    }
    std::string error;
    // The writer does not create missing folders; it returns false and fills in the reason.
    EXPECT_FALSE(writeMacroFile(scratch.path("no/such/folder/tmp.catscript"), "x", &error));
    EXPECT_FALSE(error.empty());
}

// For a form 1008 wide the upper limit is 1008 - 122 = 886. Dragging also raises 100 to the
// minimum of 250, whereas painting leaves 100 alone.
TEST(FetchwiseRules, FolderBoxWidth) {
    EXPECT_EQ(dragBoxWidth(100, 1008), 250);
    EXPECT_EQ(dragBoxWidth(300, 1008), 300);
    EXPECT_EQ(dragBoxWidth(2000, 1008), 886);
    EXPECT_EQ(paintBoxWidth(100, 1008), 100);
    EXPECT_EQ(paintBoxWidth(900, 1008), 886);
}

// The expected pairs are top, then left, for a form of 1000 x 600. Under the first launcher the
// top is 20 + 40 + 10 = 70. The one at 1500 would put the left at 1200, so it moves to 1920 - 25 -
// 1000 = 895; the one at 600 would put the top at 650, so it moves to 1080 - 30 - 600 = 450.
TEST(FetchwiseRules, OlderBuildPlacement) {
    const ScreenRect screen{0, 0, 1920, 1080};
    struct Case {
        std::optional<ScreenRect> launcher;
        FormPosition expected;
    } cases[] = {
        {std::nullopt, {240, 460}},                    // centred on the screen
        {ScreenRect{100, 20, 1000, 40}, {70, 100}},    // under it, centred on it
        {ScreenRect{1500, 20, 400, 40}, {70, 895}},    // right edge 25 inside
        {ScreenRect{-800, 20, 400, 40}, {70, 25}},     // no negative left
        {ScreenRect{100, 600, 1000, 40}, {450, 100}},  // bottom 30 inside
    };
    for (const Case& c : cases)
        EXPECT_EQ(slavePlacement(c.launcher, 1000, 600, screen), c.expected)
            << (c.launcher ? c.launcher->left : -1);
}

TEST(FetchwiseRules, SettingsKeys) {
    EXPECT_EQ(settingsKey(Build::Fetchwise, "Fetchwise"), "Tessa\\Fetchwise");
    EXPECT_EQ(settingsKey(Build::Slave, "Fetchwise_slave"), "TessaFetchwise_slave");
}

TEST(FetchwiseRules, OptionsRoundTripAndDefaults) {
    Scratch scratch;
    const std::string key = "Tessa\\Fetchwise";
    EXPECT_EQ(readOptions(key), Options{});

    // Each value differs from its default, so a field that is left out when writing or reading
    // breaks the comparison.
    Options o;
    o.width = 800;
    o.height = 500;
    o.searchString = "shaft";
    o.fileType = FileType::Drawings;
    o.columnWidth0 = 321;
    o.view = ViewMode::Thumbnail;
    o.lastPathWidth = 300;
    o.path = "/p/P1";
    o.recentFolders = {"/p/P1", "/p/P2"};
    writeOptions(key, o, false);
    Options back = readOptions(key);
    EXPECT_EQ(back.path, "");  // written only when a macro was written
    back.path = o.path;
    EXPECT_EQ(back, o);
    writeOptions(key, o, true);
    EXPECT_EQ(readOptions(key), o);

    // Radio buttons: the last one stored true wins; none true keeps the designed one.
    using MyFunctions::WriteRegBool;
    // Drawings is still true from the write above, hence its reset. Parts and All are now both
    // true, and All wins as the last in the table.
    WriteRegBool(key, "Parts", true);
    WriteRegBool(key, "All", true);
    WriteRegBool(key, "Drawings", false);
    EXPECT_EQ(readOptions(key).fileType, FileType::All);
    for (const char* name : {"Parts", "Products", "Drawings", "All"})
        WriteRegBool(key, name, false);
    EXPECT_EQ(readOptions(key).fileType, FileType::Parts);
    // Thumbnail was stored before; with all three false the view falls back to Detail and not to
    // the earlier choice.
    for (const char* name : {"DetailView", "CascadeView", "ThumbnailView"})
        WriteRegBool(key, name, false);
    EXPECT_EQ(readOptions(key).view, ViewMode::Detail);

    // At most 8 recent folders are taken.
    MyFunctions::WriteRegInteger(key, "LastPathItemsCount", 12);
    for (int i = 0; i < 12; ++i)
        MyFunctions::WriteRegString(key, "LastPathItems" + std::to_string(i),
                                    "/p/" + std::to_string(i));
    EXPECT_EQ(readOptions(key).recentFolders.size(), 8u);
    EXPECT_EQ(readOptions(key).recentFolders.front(), "/p/0");
}
