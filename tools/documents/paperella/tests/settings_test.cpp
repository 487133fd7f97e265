#include "paperella_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "myfunctions/settings.h"
#include "testing/scratch.h"

using namespace paperella;
using MyFunctions::WriteRegInteger;
using MyFunctions::WriteRegString;

// The lists as the dialog wrote them come back as they were, an empty entry kept in its place;
// a count that a hand or a damaged store made far larger than the entries there ends the list at
// its first missing entry, at once.
TEST(PaperellaSettings, NumberedListsReadAsWrittenAndEndWhereAWrongCountFindsNothing) {
    testing_support::Scratch scratch;
    WriteRegInteger(kPaperellaKey, "StartupPartsCount", 3);
    WriteRegString(kPaperellaKey, "StartupPart0", "Tessa Default");
    WriteRegString(kPaperellaKey, "StartupPart1", "");
    WriteRegString(kPaperellaKey, "StartupPart2", "/t/Bracket.CATPart");
    WriteRegInteger(kPaperellaKey, "StartupDrawingsCount", 2147483647);
    WriteRegString(kPaperellaKey, "StartupDrawing0", "Tessa Default");
    WriteRegString(kPaperellaKey, "StartupDrawing1", "/t/Frame.CATDrawing");
    WriteRegInteger(kPaperellaKey, "ComboBoxProjectDirCount", 2147483647);
    WriteRegString(kPaperellaKey, "ComboBoxProjectDir0", "/projects/a");

    const PaperellaSettings settings = readSettings(Edition::Standard);
    EXPECT_EQ(settings.startUpDocuments[0],
              (std::vector<std::string>{"Tessa Default", "", "/t/Bracket.CATPart"}));
    EXPECT_EQ(settings.startUpDocuments[2],
              (std::vector<std::string>{"Tessa Default", "/t/Frame.CATDrawing"}));
    EXPECT_EQ(settings.recentProjectDirs, std::vector<std::string>{"/projects/a"});
}

// A start-up list names its documents by file name without folder and last extension; an empty
// list holds the default entry alone.
TEST(StartUpList, NamesAndTheDefaultEntry) {
    const std::pair<const char*, const char*> names[] = {
        {"Tessa Default", "Tessa Default"},
        {"/t/Bracket.CATPart", "Bracket"},
        {"/t/v1.2/Shaft.old.CATPart", "Shaft.old"},
        {"/t/NoExtension", "NoExtension"},
        {"/t/folder/", ""},
        {"Plain.CATDrawing", "Plain"},
    };
    for (const auto& [path, name] : names)
        EXPECT_EQ(startUpName(path), name) << path;
    EXPECT_EQ(startUpPaths({}), std::vector<std::string>{"Tessa Default"});
    EXPECT_EQ(startUpPaths({"/t/a.CATPart"}), std::vector<std::string>{"/t/a.CATPart"});
}
