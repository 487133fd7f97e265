// The CATIA layer against the running stand-in on the test's X server: main window, wake-up
// keys, automation, and the macro run through the association.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <fstream>

#include "catia_host/programs.h"
#include "catia_host/record.h"
#include "platform/catia.h"
#include "platform/catia_automation.h"
#include "platform/desktop.h"
#include "testing/child.h"
#include "testing/display.h"
#include "testing/scratch.h"
#include "testing/wait.h"

using namespace std::chrono_literals;
using testing_support::Child;
using testing_support::Scratch;
using testing_support::waitUntil;
namespace catia = platform::catia;
namespace desktop = platform::desktop;

namespace {

// Runs while globals are initialised, before the tests start. The comma expression gives the call
// a value to store.
[[maybe_unused]] const bool displayChecked = (testing_support::requireDisplay(), true);

// Three documents, so item 4 is the first out of range; activeDocument 1 is the drawing.
const char* kState = R"({"documents": [
    {"name": "Frame.CATDrawing", "fullName": "/work/Frame.CATDrawing"},
    {"name": "A.CATPart", "fullName": "/work/A.CATPart"},
    {"name": "B.CATProduct", "fullName": "/work/B.CATProduct"}],
  "activeDocument": 1, "activeSheet": {"paperHeight": 841, "paperWidth": 1189}})";

// A running stand-in for one test.
struct RunningHost {
    // Declared before host and so destroyed after it: the folder with state.json outlives the
    // Child that was given its path.
    Scratch scratch;
    std::unique_ptr<Child> host;
    // Stays 0 if no "ready" event comes within 8 seconds. A constructor cannot use ASSERT, so the
    // tests check this field themselves before they rely on the window.
    desktop::WindowHandle window = 0;
    std::string className;

    RunningHost() {
        std::filesystem::path state = scratch.write("state.json", kState);
        host = std::make_unique<Child>(catia_host::hostProgram(),
                                       std::vector<std::string>{"--state", state.string()});
        if (waitUntil([] { return !catia_host::readEvents("ready").empty(); }, 8s))
            window = static_cast<desktop::WindowHandle>(
                catia_host::readEvents("ready").front().value("window").toInteger());
        if (auto info = desktop::windowInfo(window)) className = info->className;
    }
    std::vector<QJsonObject> keys() const { return catia_host::readEvents("key"); }
    // The keys the host got before a sentinel key, which proves that it has handled them all.
    std::vector<QJsonObject> keysBeforeSentinel() const {
        constexpr uint32_t kF12 = 0xffc9;
        desktop::postKeyDown(window, kF12);
        std::vector<QJsonObject> all;
        auto isSentinel = [](const QJsonObject& key) {
            return key.value("key").toString() == "F12";
        };
        // Keys are recorded in the order they are handled, so once F12 is in the log, everything
        // sent before it is there too. This shows that no further key follows without waiting a
        // fixed time for one.
        waitUntil([&] {
            all = keys();
            return std::any_of(all.begin(), all.end(), isSentinel);
        });
        // Cuts the sentinel and whatever follows it. If F12 never came, find_if returns end() and
        // all keys stay, so the caller's count is taken from what was recorded.
        all.erase(std::find_if(all.begin(), all.end(), isSentinel), all.end());
        return all;
    }
};

}  // namespace

// Checks the host's window against the rules the CATIA layer uses to recognise one: class prefix,
// caption, and lookup by class name. The lookup must lead back to the very window that the host
// reported in its "ready" event.
TEST(CatiaHost, WindowsAsCatiaShowsThem) {
    RunningHost catiaHost;
    ASSERT_NE(catiaHost.window, 0u);
    EXPECT_TRUE(catiaHost.className.starts_with("Afx"));
    auto info = desktop::windowInfo(catiaHost.window);
    EXPECT_TRUE(catia::isMainWindowCandidate(info->caption, info->className));
    EXPECT_NE(desktop::findWindow("CATDlgDocument"), 0u);
    EXPECT_EQ(catia::findMainWindow(catiaHost.className), catiaHost.window);

    EXPECT_FALSE(catia::bringToFront("NoSuchClass"));
    ASSERT_TRUE(catia::bringToFront(catiaHost.className));
    // The window manager resizes the window some time after the request, so the width is polled
    // until it fills the work area.
    EXPECT_TRUE(waitUntil(
        [&] { return desktop::windowRect(catiaHost.window)->width == desktop::workArea().width; },
        3s));
}

// Each wake-up variant: the exact key sequence the host records, and the pauses the sender keeps
// (timed where the keys are sent: the host's receiving times bunch up when it is held up).
TEST(CatiaHost, WakeUpKeys) {
    RunningHost catiaHost;
    ASSERT_NE(catiaHost.window, 0u);
    desktop::activate(catiaHost.window);

    // Once: a single key-down, no release.
    ASSERT_TRUE(catia::wakeUpOnce(catiaHost.className));
    auto keys = catiaHost.keysBeforeSentinel();
    // Exactly one event shows that no key-up followed the key-down.
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].value("type").toString(), "down");
    EXPECT_EQ(keys[0].value("key").toString(), "Esc");

    for (auto pause : {50ms, 75ms}) {
        // Empties the log so that each round counts from zero; without this the keys of the round
        // before would be counted too. The "ready" event goes with it, which does no harm as the
        // window handle was read at the start.
        std::filesystem::remove(catia_host::recordPath());
        // Six pauses of 50 ms take at least 300 ms, of 75 ms at least 450 ms. There is no upper
        // limit, since a busy machine may take longer.
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(catia::wakeUpTriple(catiaHost.className, pause));
        // A pause after each of the six keys.
        EXPECT_GE(std::chrono::steady_clock::now() - start, 6 * pause);
        ASSERT_TRUE(waitUntil([&] { return catiaHost.keys().size() >= 6; }, 3s));
        // Read once more after the wait, so that a seventh key recorded by then fails the exact
        // count.
        keys = catiaHost.keys();
        ASSERT_EQ(keys.size(), 6u);
        for (size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(keys[i].value("key").toString(), "Esc");
            // Down and up alternate from index 0: 0, 2 and 4 are presses, 1, 3 and 5 releases.
            EXPECT_EQ(keys[i].value("type").toString(), i % 2 == 0 ? "down" : "up");
        }
    }
    EXPECT_FALSE(catia::wakeUpOnce(""));
}

// Reads the state through automation calls, then changes the file and at last stops the host, all
// with the same running program. The order matters: the last step leaves nothing to ask.
TEST(CatiaHost, AutomationAnswersFromItsState) {
    RunningHost catiaHost;
    ASSERT_NE(catiaHost.window, 0u);
    catia::Application app = catia::Application::running();
    ASSERT_EQ(app.documentCount(), 3);
    // Items count from 1, so 2 is A.CATPart, the second entry of kState.
    EXPECT_EQ(app.documentName(2), "A.CATPart");
    EXPECT_EQ(app.documentFullName(3), "/work/B.CATProduct");
    EXPECT_EQ(app.activeDocumentName(), "Frame.CATDrawing");
    EXPECT_EQ(app.activeDocumentFullName(), "/work/Frame.CATDrawing");
    EXPECT_EQ(app.activeSheetPaperHeight(), 841.0);
    EXPECT_EQ(app.activeSheetPaperWidth(), 1189.0);
    EXPECT_THROW(app.documentName(4), catia::AutomationError);

    // The state is read anew for every call.
    catiaHost.scratch.write("state.json", R"({"documents": []})");
    // The same Application object sees the new file; an empty list is a count of 0, while asking
    // for the active document throws.
    EXPECT_EQ(app.documentCount(), 0);
    EXPECT_THROW(app.activeDocumentName(), catia::AutomationError);

    catiaHost.host->stop();
    EXPECT_THROW(catia::Application::running(), catia::AutomationError);
}

TEST(CatiaHost, InstallationFolderOfTheRunningHost) {
    RunningHost catiaHost;
    ASSERT_NE(catiaHost.window, 0u);
    // Other tests may run a stand-in of another build at the same time: any one will do.
    auto folder = catia::installationFolder();
    // An assertion, because the next line dereferences the optional.
    ASSERT_TRUE(folder);
    EXPECT_TRUE(std::filesystem::exists(*folder / "code/bin/cnext"));
}

TEST(CatiaHost, MacroAndCommandThroughTheAssociation) {
    RunningHost catiaHost;
    ASSERT_TRUE(catia_host::registerCatScriptAssociation(catia_host::hostProgram()));
    std::filesystem::path macro = catiaHost.scratch.write("m.CATScript", "MsgBox \"hi\"\r\n");
    ASSERT_TRUE(catia::runMacro(macro));
    std::string error;
    // An empty path means that the file could not be written; error then holds the text for the
    // failure message.
    std::filesystem::path command = catia::writeCommandFile("Hide/Show", &error);
    ASSERT_FALSE(command.empty()) << error;
    ASSERT_TRUE(catia::runMacro(command));
    // Both macros are handed over before either is awaited, so their events may arrive in any
    // order.
    ASSERT_TRUE(waitUntil([] { return catia_host::readEvents("macro").size() >= 2; }, 5s));
    auto macros = catia_host::readEvents("macro");
    // Sorting by path gives a fixed order for the index checks below, which expect m.CATScript
    // first and the command file second.
    std::sort(macros.begin(), macros.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a.value("path").toString() < b.value("path").toString();
    });
    // The CR LF must arrive unchanged, so the content is compared byte for byte with what was
    // written.
    EXPECT_EQ(macros[0].value("content").toString(), "MsgBox \"hi\"\r\n");
    // The command name "Hide/Show" becomes a one-line macro that starts it, with no line break at
    // its end.
    EXPECT_EQ(macros[1].value("content").toString(), "CATIA.StartCommand (\"Hide/Show\")");
    EXPECT_TRUE(macros[1].value("arguments").toArray().contains("-macro"));
}
