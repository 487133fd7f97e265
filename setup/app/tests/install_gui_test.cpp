// The built TessaSetup, carrying the staged suite, installs into a fresh home: started as its own
// process and driven from outside with the keyboard, as a user would, page by page up to Finish,
// which starts the installed launcher.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/process.h"
#include "testing/child.h"
#include "testing/display.h"
#include "testing/scratch.h"
#include "testing/wait.h"

namespace fs = std::filesystem;
namespace desktop = platform::desktop;
using namespace testing_support;
using namespace std::chrono_literals;

namespace {

[[maybe_unused]] const bool displayChecked = (requireDisplay(), true);

constexpr uint32_t kTab = 0xff09;
constexpr uint32_t kSpace = 0x20;

// Generous: a loaded machine may take long to start a program or unpack the suite.
constexpr auto kPageTimeout = 60s;
constexpr auto kInstallTimeout = 180s;

const std::string kCaption = "Tessarix - Setup";

// The visible windows of the process: its pages, and any message box it shows.
std::vector<desktop::WindowInfo> visibleWindowsOf(pid_t pid) {
    std::vector<desktop::WindowInfo> windows;
    for (const desktop::WindowInfo& w : desktop::topLevelWindows())
        if (w.processId == uint32_t(pid) && w.visible) windows.push_back(w);
    return windows;
}

// All windows of the process, hidden ones included: a page's window stays once it was shown.
std::set<desktop::WindowHandle> windowsOf(pid_t pid) {
    std::set<desktop::WindowHandle> windows;
    for (const desktop::WindowInfo& w : desktop::topLevelWindows())
        if (w.processId == uint32_t(pid)) windows.insert(w.handle);
    return windows;
}

// Follows the wizard from page to page: each page is a window of its own, shown once.
class Wizard {
public:
    explicit Wizard(pid_t pid) : pid_(pid) {}

    // Waits for a window the wizard has not shown before; 0 (and the caption of what showed
    // instead, when anything did) after the timeout.
    desktop::WindowHandle nextPage(std::chrono::milliseconds timeout = kPageTimeout) {
        desktop::WindowHandle page = 0;
        waitUntil(
            [&] {
                for (const desktop::WindowInfo& w : visibleWindowsOf(pid_))
                    if (!seen_.contains(w.handle)) {
                        seen_.insert(w.handle);
                        page = w.handle;
                        caption_ = w.caption;
                        return true;
                    }
                return false;
            },
            timeout);
        return page;
    }
    // The next page, checked by its caption: a message box in its place fails with its own.
    ::testing::AssertionResult next(desktop::WindowHandle& page,
                                    std::chrono::milliseconds timeout = kPageTimeout) {
        page = nextPage(timeout);
        if (page == 0) return ::testing::AssertionFailure() << "no further window";
        if (caption_ != kCaption)
            return ::testing::AssertionFailure() << "a window \"" << caption_ << "\" instead";
        return ::testing::AssertionSuccess();
    }

private:
    pid_t pid_;
    std::set<desktop::WindowHandle> seen_;
    std::string caption_;
};

// Gives the page the input focus, then types the keys into it.
::testing::AssertionResult type(desktop::WindowHandle page, std::initializer_list<uint32_t> keys) {
    desktop::activate(page);
    if (!waitUntil([&] { return desktop::foregroundWindow() == page; }, kPageTimeout))
        return ::testing::AssertionFailure() << "the page did not take the focus";
    for (uint32_t key : keys)
        if (!desktop::postKey(page, key))
            return ::testing::AssertionFailure() << "key " << key << " not sent";
    return ::testing::AssertionSuccess();
}

bool isExecutableFile(const fs::path& file) {
    std::error_code ec;
    return fs::is_regular_file(file, ec) &&
           (fs::status(file, ec).permissions() & fs::perms::owner_exec) != fs::perms::none;
}

// The processes started from below `folder`, or that mention `text` on their command line.
std::vector<uint32_t> processesOf(const fs::path& folder, const std::string& text) {
    std::vector<uint32_t> ids;
    for (const platform::process::ProcessInfo& p : platform::process::listProcesses()) {
        const std::string program = p.program.string();
        if (program.starts_with(folder.string() + "/")) ids.push_back(p.id);
    }
    for (pid_t pid : processesMentioning(text))
        if (std::find(ids.begin(), ids.end(), uint32_t(pid)) == ids.end()) ids.push_back(pid);
    return ids;
}

}  // namespace

TEST(SetupInstall, InstallsTheSuiteIntoAFreshHomeAndStartsTessa) {
    Scratch scratch(Scratch::Home::Own);
    const fs::path folder = scratch.home() / ".local" / "opt" / "Tessa";
    // The launcher and what it starts run on after the installer: ended whatever the outcome.
    struct EndStarted {
        const Scratch& scratch;
        fs::path folder;
        ~EndStarted() {
            for (uint32_t id : processesOf(folder, scratch.root().string()))
                platform::process::endProcess(id, 2000);
            waitUntil([&] { return processesOf(folder, scratch.root().string()).empty(); }, 30s);
        }
    } endStarted{scratch, folder};

    Child setup(SETUP_PROGRAM, {},
                {.environment = {"QT_QPA_PLATFORM=xcb"}, .output = scratch.path("setup.log")});
    ASSERT_TRUE(setup.started());
    Wizard wizard(setup.pid());

    // The first window: the language box has the focus; OK unpacks the carried suite.
    desktop::WindowHandle page = 0;
    ASSERT_TRUE(wizard.next(page)) << "first window";
    ASSERT_TRUE(type(page, {kTab, kSpace}));

    // Welcome: Next has the focus
    ASSERT_TRUE(wizard.next(page)) << "welcome page";
    ASSERT_TRUE(type(page, {kSpace}));

    // License: from the agreement text to "I accept", which enables Next; Tab leaves the pair of
    // choices at once, past Back to Next.
    ASSERT_TRUE(wizard.next(page)) << "license page";
    ASSERT_TRUE(type(page, {kTab, kSpace, kTab, kTab, kSpace}));

    // Destination: the default folder below the fresh home; from the folder's field to Next.
    ASSERT_TRUE(wizard.next(page)) << "destination page";
    ASSERT_TRUE(type(page, {kTab, kTab, kTab, kSpace}));

    // Tasks as they are preset: from the menu box past the scope, the desktop box and Back to
    // Next (the suite has no file association to offer).
    ASSERT_TRUE(wizard.next(page)) << "tasks page";
    ASSERT_TRUE(type(page, {kTab, kTab, kTab, kTab, kSpace}));

    // Ready to install: from the overview to Install
    ASSERT_TRUE(wizard.next(page)) << "overview page";
    const std::set<desktop::WindowHandle> before = windowsOf(setup.pid());
    ASSERT_TRUE(type(page, {kTab, kTab, kSpace}));

    // The progress page, then the finish page in its place (however briefly the first showed).
    std::optional<desktop::WindowInfo> shown;
    ASSERT_TRUE(waitUntil(
        [&] {
            int fresh = 0;
            shown.reset();
            for (const desktop::WindowInfo& w : desktop::topLevelWindows())
                if (w.processId == uint32_t(setup.pid()) && !before.contains(w.handle)) {
                    ++fresh;
                    if (w.visible) shown = w;
                }
            return fresh >= 2 && shown;
        },
        kInstallTimeout))
        << "the install did not finish";
    ASSERT_EQ(shown->caption, kCaption);
    page = shown->handle;  // "Launch" is ticked

    EXPECT_TRUE(isExecutableFile(folder / "Tessa"));
    bool toolProgram = false;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder / "Tools", ec))
        toolProgram = toolProgram || isExecutableFile(entry.path());
    EXPECT_TRUE(toolProgram) << "no program in " << (folder / "Tools");
    EXPECT_TRUE(fs::is_regular_file(folder / "uninstall.log"));

    ASSERT_TRUE(type(page, {kTab, kSpace}));
    EXPECT_EQ(setup.wait(kPageTimeout), 0);
    EXPECT_FALSE(fs::exists(scratch.temp() / "tmp.zip"));
    const fs::path launcher = folder / "Tessa";
    EXPECT_TRUE(waitUntil(
        [&] {
            for (uint32_t id : platform::process::findProcesses("Tessa"))
                if (platform::process::programPath(id) == launcher) return true;
            return false;
        },
        kPageTimeout))
        << "Finish did not start " << launcher;
}
