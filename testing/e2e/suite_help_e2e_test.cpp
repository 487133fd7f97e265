// The suite's help document as the installed suite carries it: the button of the shipped group
// opens it from the bar, and it holds the help of every tool on the bar.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>

#include "form_toolbar.h"
#include "launcher/group_file.h"
#include "myfunctions/scramble.h"
#include "outlookbtn/outlookbtn.h"
#include "platform/registry.h"
#include "testing/display.h"
#include "testing/scratch.h"
#include "testing/wait.h"

namespace fs = std::filesystem;
using platform::registry::Registry;
using platform::registry::Root;
using platform::registry::Value;
using testing_support::Scratch;
using testing_support::waitUntil;

namespace {

const std::string kRelPath = "<RelPath>";

std::string output(const std::string& command) {
    std::string text;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    char buffer[4096];
    while (pipe && fgets(buffer, sizeof buffer, pipe.get()))
        text += buffer;
    return text;
}

// The text of a help text file: its lines, without their ends.
std::vector<std::string> linesOf(const fs::path& file) {
    std::vector<std::string> lines;
    EXPECT_TRUE(launcher::ReadTextLines(file, lines)) << file;
    return lines;
}

}  // namespace

TEST(SuiteHelp, TheShippedGroupsButtonOpensTheHelpOfEveryToolOnTheBar) {
    Scratch scratch;
    // The install as the installer lays it out: its data folder, and the files that the buttons
    // of the shipped group name.
    const fs::path stage = SETUP_STAGE;
    const fs::path install = scratch.path("Tessa");
    fs::create_directories(install);
    fs::copy(stage / "Data", install / "Data", fs::copy_options::recursive);
    launcher::ButtonRecords records;
    ASSERT_TRUE(launcher::ReadGroupFile(install / "Data/Tessa Tools.grp", records));
    std::optional<size_t> help;
    for (size_t i = 0; i < records.size(); ++i) {
        const launcher::TBtnRecord& r = records[i];
        if (r.ToolPath == kRelPath + "Tools/Tessa_Help.CATScript") help = i;
        for (const std::string& path : {r.ToolPath, r.IconPath, r.HelpPath}) {
            if (!path.starts_with(kRelPath)) continue;
            const fs::path relative = path.substr(kRelPath.size());
            fs::create_directories((install / relative).parent_path());
            fs::copy_file(stage / relative, install / relative, fs::copy_options::skip_existing);
        }
    }
    ASSERT_TRUE(help) << "the shipped group has no button for the help document";
    EXPECT_EQ(records[*help],
              (launcher::TBtnRecord{kRelPath + "Tools/Tessa_Help.CATScript",
                                    kRelPath + "Tools/Tessa_Help.bmp",
                                    kRelPath + "Tools/Tessa_Help.pdf", "Tessa Help"}));
    // Delivered scrambled, as every macro of the suite.
    EXPECT_TRUE(MyFunctions::IsScrambledFile(install / "Tools/Tessa_Help.CATScript"));

    // Documents of the kind open with the recording opener.
    Registry registry;
    ASSERT_TRUE(registry.setValue(Root::ClassesRoot, ".pdf", "", Value::string("Test.Pdf")));
    ASSERT_TRUE(registry.setValue(
        Root::ClassesRoot, "Test.Pdf\\shell\\open\\command", "",
        Value::string("\"" + (fs::path(VIEWER_STANDINS) / "recording_opener").string() +
                      "\" \"%1\"")));
    const fs::path log = scratch.path("opened.jsonl");
    ::setenv("TESSA_VIEWER_LOG", log.c_str(), 1);

    tessa_app::ToolBarOptions options;
    options.programFolder = install;
    options.appDataFolder = scratch.path("appdata");
    options.intro = false;
    options.runTimers = false;
    std::vector<QString> messages;
    options.message = [&](launcher::MessageKind, const QString& title, const QString& text) {
        messages.push_back(title + ": " + text);
    };
    {
        tessa_app::TFormToolBar bar(options);
        bar.startUp();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
        TOutlookBtn* button = bar.Btn[*help];
        EXPECT_EQ(button->toolTip(), "Tessa Help");
        EXPECT_EQ(button->style(), TOutlookBtn::bsMSOffice);
        // Its own picture: more than one colour.
        const QImage picture = button->bitmap();
        EXPECT_EQ(picture.size(), QSize(24, 24));
        std::set<QRgb> colours;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                colours.insert(picture.pixel(x, y));
        EXPECT_GT(colours.size(), 2u);
        QTest::mouseClick(button, Qt::LeftButton);
        const std::string opened = "\"" + (install / "Tools/Tessa_Help.pdf").string() + "\"";
        EXPECT_TRUE(waitUntil([&] { return Scratch::read(log).find(opened) != std::string::npos; }))
            << Scratch::read(log);
        // "Help" in its menu opens the same document.
        fs::remove(log);
        bar.CurrentBtn = int(*help) + 1;
        bar.Help1Click();
        EXPECT_TRUE(waitUntil([&] { return Scratch::read(log).find(opened) != std::string::npos; }))
            << Scratch::read(log);
        EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
        bar.close();
    }
    ::unsetenv("TESSA_VIEWER_LOG");

    // The document holds the help of every tool on the bar: its name and its first lines.
    const std::string text =
        output("pdftotext -layout '" + (install / "Tools/Tessa_Help.pdf").string() + "' -");
    EXPECT_NE(text.find("Tessa Help"), std::string::npos) << text;
    size_t tools = 0;
    for (const launcher::TBtnRecord& r : records) {
        if (!r.HelpPath.ends_with(".txt")) continue;
        SCOPED_TRACE(r.HelpPath);
        const std::vector<std::string> lines =
            linesOf(install / r.HelpPath.substr(kRelPath.size()));
        ASSERT_GE(lines.size(), 3u);
        EXPECT_NE(text.find(lines[0]), std::string::npos);
        // The first line of the help itself, as far as it goes before a wrap.
        EXPECT_NE(text.find(lines[2].substr(0, 30)), std::string::npos) << lines[2];
        ++tools;
    }
    EXPECT_GE(tools, 15u);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    testing_support::requireDisplay();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
