#include "paperella_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace paperella;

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
