/*
 * Checks the stored options and the helpers that sort and filter document names, without opening a
 * window. One test writes options under a tool key and reads them back; the others compare results
 * for literal names. Letter case counts for the part and product check, but not for the drawing
 * check or the filter.
 */
#include "sheetbinder_options.h"

#include <gtest/gtest.h>

#include "testing/scratch.h"

using testing_support::Scratch;

TEST(SheetbinderOptions, DefaultsAndRoundTrip) {
    Scratch scratch;
    sheetbinder::Options options = sheetbinder::readOptions("Tessa\\Sheetbinder");
    EXPECT_TRUE(options.viewByView);
    EXPECT_FALSE(options.allViews);
    EXPECT_EQ(options.pointedDocumentPath, "");
    // Each value differs from its default, so one that was not stored would come back as the
    // default and fail below.
    sheetbinder::writeOptions("Tessa\\Sheetbinder", {false, true, " Bracket.CATPart "});
    options = sheetbinder::readOptions("Tessa\\Sheetbinder");
    EXPECT_FALSE(options.viewByView);
    EXPECT_TRUE(options.allViews);
    EXPECT_EQ(options.pointedDocumentPath, " Bracket.CATPart ");  // blanks kept
}

TEST(SheetbinderOptions, OnlyPartsAndProductsAreListed) {
    // A match needs something before the extension but not the extension at the end: x.CATPart.bak
    // counts, .CATPart alone does not.
    const std::pair<const char*, bool> cases[] = {
        {"A.CATPart", true},         {"B.CATProduct", true},
        {"Frame.CATDrawing", false}, {"a.catpart", false},
        {".CATPart", false},         {"x.CATPart.bak", true},
        {"Mesh.cgr", false},         {"", false},
    };
    for (const auto& [name, listed] : cases)
        EXPECT_EQ(sheetbinder::isPartOrProduct(name), listed) << name;
}

TEST(SheetbinderOptions, FilterIgnoresLetterCaseAndKeepsTheOrder) {
    const std::vector<std::string> names = {"B.CATProduct", "A.CATPart", "Ba.CATPart"};
    // Matches inside the name too: Ba.CATPart contains a.cat from its second letter.
    EXPECT_EQ(sheetbinder::filtered(names, "a.cat"),
              (std::vector<std::string>{"A.CATPart", "Ba.CATPart"}));
    EXPECT_EQ(sheetbinder::filtered(names, "PRODUCT"), (std::vector<std::string>{"B.CATProduct"}));
    EXPECT_EQ(sheetbinder::filtered(names, ""), names);
    EXPECT_TRUE(sheetbinder::filtered(names, "zz").empty());
}

TEST(SheetbinderOptions, DrawingCheckFolderAndBlanks) {
    EXPECT_TRUE(sheetbinder::isDrawing("Sheet.CATDrawing"));
    EXPECT_TRUE(sheetbinder::isDrawing("sheet.catdrawing"));
    EXPECT_FALSE(sheetbinder::isDrawing("A.CATPart"));
    EXPECT_EQ(sheetbinder::folderOf("/work/drawings/Frame.CATDrawing"), "/work/drawings/");
    EXPECT_EQ(sheetbinder::folderOf("Frame.CATDrawing"), "");
    EXPECT_TRUE(sheetbinder::isBlank(""));
    EXPECT_TRUE(sheetbinder::isBlank("   "));
    EXPECT_FALSE(sheetbinder::isBlank(" a "));
}
