// The document tools as their macros start them, with a folder or a FIFO where the macro's
// hand-back file "hs.dat" should be: each says so in a message and runs on instead of aborting or
// waiting, and Paperella still wakes the waiting macro when it closes.

#include <gtest/gtest.h>

#include "catia_host/record.h"
#include "testing/display.h"
#include "testing/hostile_files.h"
#include "testing/tool_session.h"

using namespace tool_session;
using namespace std::chrono_literals;
using testing_support::Hostile;
using testing_support::Scratch;
namespace desktop = platform::desktop;
namespace fs = std::filesystem;

namespace {

[[maybe_unused]] const bool displayChecked = (testing_support::requireDisplay(), true);

size_t escapes(const char* type) {
    size_t count = 0;
    for (const QJsonObject& key : catia_host::readEvents("key"))
        count += key.value("key").toString() == "Esc" && key.value("type").toString() == type;
    return count;
}

// Closes the tool's dialog, and every message box it shows on the way, until the tool ends.
// The exit code (nullopt when it still runs after the deadline) and the boxes closed.
struct Ending {
    std::optional<int> exitCode;
    int boxes = 0;
};
Ending closeUntilEnded(Child& tool, const std::string& formClass) {
    Ending ending;
    desktop::WindowHandle closed = 0;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto code = tool.wait(0ms)) {
            ending.exitCode = code;
            break;
        }
        if (const desktop::WindowHandle box = messageBoxOf(tool.pid())) {
            EXPECT_TRUE(answerMessageBox(box));
            ++ending.boxes;
            continue;
        }
        for (const desktop::WindowInfo& w : desktop::topLevelWindows())
            if (w.processId == uint32_t(tool.pid()) && w.className == formClass && w.visible &&
                w.handle != closed) {
                desktop::postClose(w.handle);
                closed = w.handle;
            }
        testing_support::pollPause();
    }
    return ending;
}

struct Tool {
    const char* name;
    ToolFiles files;
    std::vector<std::string> arguments;
    const char* formClass;
    bool wakesTheMacro;
};

std::vector<Tool> documentTools() {
    std::vector<Tool> tools;
#ifdef PAPERELLA_PROGRAM
    tools.push_back(
        {"Paperella", ToolFiles{PAPERELLA_PROGRAM, "", ""}, {"Blankora"}, "TForm1", true});
#endif
#ifdef KEEPWISE_SLAVE_PROGRAM
    tools.push_back({"Keepwise_slave",
                     ToolFiles{KEEPWISE_SLAVE_PROGRAM, "", ""},
                     {"Keepwise"},
                     "TOptionFormTB",
                     false});
#endif
#ifdef ARCHIVON_SLAVE_PROGRAM
    tools.push_back({"Archivon_slave",
                     ToolFiles{ARCHIVON_SLAVE_PROGRAM, "", ""},
                     {"Archivon"},
                     "TOptionFormTB",
                     false});
#endif
#ifdef SWAPWELL_SLAVE_PROGRAM
    tools.push_back({"Swapwell_slave",
                     ToolFiles{SWAPWELL_SLAVE_PROGRAM, "", ""},
                     {"Swapwell"},
                     "TOptionFormTB",
                     false});
#endif
    return tools;
}

}  // namespace

TEST(UnreadableHandBack, EachDocumentToolSaysSoAndEndsAsCancelled) {
    const auto tools = documentTools();
    ASSERT_FALSE(tools.empty());
    for (const Tool& tool : tools) {
        for (const Hostile kind : {Hostile::Folder, Hostile::Fifo}) {
            SCOPED_TRACE(std::string(tool.name) + ", " + testing_support::describe(kind));
            const bool fifo = kind == Hostile::Fifo;
            Session session({tool.files});
            ASSERT_TRUE(session.startCatia());
            ASSERT_TRUE(session.startLauncher());
            const fs::path handBack = session.scratch().temp() / "hs.dat";
            testing_support::makeHostile(kind, handBack);
            // A folder with something in it, which must stay.
            if (!fifo) fs::create_directories(handBack / "kept");
            auto program = session.startTool(tool.name, tool.arguments);

            // The reason comes in a message, once the dialog stands: nothing waited or aborted.
            desktop::WindowHandle box = 0;
            ASSERT_TRUE(waitUntil([&] { return (box = messageBoxOf(program->pid())) != 0; }, 20s))
                << "the tool " << (program->running() ? "shows no message" : "ended");
            ASSERT_TRUE(answerMessageBox(box));
            ASSERT_NE(session.waitForDialog(*program, 8s, tool.formClass), 0u);

            const Ending ending = closeUntilEnded(*program, tool.formClass);
            EXPECT_EQ(ending.exitCode, 0);
            if (fifo) {
                EXPECT_EQ(ending.boxes, 0);
            } else {
                // A folder is never deleted; Paperella says that its answer could not be written.
                EXPECT_TRUE(fs::is_directory(handBack / "kept"));
                EXPECT_EQ(ending.boxes, tool.wakesTheMacro ? 1 : 0);
            }
            if (tool.wakesTheMacro) {
                // Woken as after any cancel: three Escapes down and up, then one more down.
                EXPECT_TRUE(waitUntil([] { return escapes("down") == 4; }));
                EXPECT_EQ(escapes("up"), 3u);
                if (fifo) {
                    EXPECT_EQ(Scratch::read(handBack), "abbruch\r\n");
                }
            } else {
                EXPECT_TRUE(keySentinelArrived(session.catiaWindow()));
                EXPECT_EQ(escapes("down"), 0u);
            }
        }
    }
}
