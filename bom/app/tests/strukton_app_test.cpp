// Strukton as the user meets it: started by the macro after an export, in Struktonview mode,
// and as a copy beside its container.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "bom/container.h"
#include "bom/family.h"
#include "bom/family_members.h"
#include "bom/generator.h"
#include "bom/record.h"
#include "bom/text_file.h"
#include "myfunctions/settings.h"
#include "platform/desktop.h"
#include "testing/child.h"
#include "testing/display.h"
#include "testing/hostile_files.h"
#include "testing/scratch.h"
#include "testing/wait.h"

namespace fs = std::filesystem;
using testing_support::Child;
using testing_support::ChildOptions;
using testing_support::Scratch;
using testing_support::waitUntil;
using namespace std::chrono_literals;

namespace {

const fs::path kProgram = STRUKTON_PROGRAM;
[[maybe_unused]] const bool displayChecked = (testing_support::requireDisplay(), true);

// A generated export in the BOM working folder of the scratch's temporary folder.
fs::path generatedExport(const Scratch& scratch) {
    const fs::path folder = scratch.temp() / "-BOMtemp";
    bom::GeneratorOptions options;
    options.records = 40;
    options.pictures = 5;
    options.pictureWidth = 80;
    options.pictureHeight = 60;
    std::string error;
    EXPECT_TRUE(bom::generateExportFolder(folder, options, &error)) << error;
    return folder / bom::files::kExport;
}

ChildOptions childOptions(const Scratch& scratch) {
    ChildOptions options;
    // Struktonview hands its spreadsheet over at the end: no desktop program opens it here.
    options.environment = {"XDG_DATA_HOME=" + scratch.path("appdata").string(),
                           "TESSA_EXCEL_OPENER="};
    options.output = scratch.path("strukton.log");
    return options;
}

// The window of that class of a Strukton that runs with the given pid.
platform::desktop::WindowHandle windowOf(pid_t pid, const char* formClass = "TForm1") {
    for (auto handle : platform::desktop::findWindows(formClass))
        if (auto info = platform::desktop::windowInfo(handle);
            info && info->processId == static_cast<uint32_t>(pid))
            return handle;
    return 0;
}

// A family of generated members saved as a family container.
fs::path savedFamily(const Scratch& scratch, size_t members, const std::string& customerId) {
    bom::FamilyMembersOptions options;
    options.members = members;
    options.rows = 30;
    options.pictures = 4;
    std::string error;
    EXPECT_TRUE(bom::writeFamilyMembers(scratch.path("members"), options, &error)) << error;
    EXPECT_TRUE(bom::writeFamilyMemberFolder(scratch.path("first"), 1, options, &error)) << error;
    bom::FamilyIo io = bom::FamilyIo::standard();
    io.userFolder = scratch.path("work");
    bom::FamilyBom family;
    bom::LoadedBom first;
    first.folder = scratch.path("first");
    first.title = " M1.bom";
    first.creationDate = " 01.02.2026 10:11:12";
    EXPECT_TRUE(family.start(first).ok);
    for (size_t m = 2; m <= members; ++m)
        EXPECT_TRUE(
            family.addMemberContainer(scratch.path("members/M" + std::to_string(m) + ".bom"), io)
                .ok);
    const fs::path fom = scratch.path("share/Family.fom");
    fs::create_directories(fom.parent_path());
    EXPECT_TRUE(family.save(fom, customerId, io).ok);
    return fom;
}

// The same, once it shows.
platform::desktop::WindowHandle shownWindowOf(pid_t pid, const char* formClass) {
    return testing_support::waitFor(
        [&]() -> platform::desktop::WindowHandle {
            const auto handle = windowOf(pid, formClass);
            const auto info = handle ? platform::desktop::windowInfo(handle) : std::nullopt;
            return info && info->visible ? handle : 0;
        },
        30s);
}

// Answers a message box as a user at the keyboard does: the box is the active window and gets
// Return from the X server. False when the box did not go.
bool pressReturnIn(platform::desktop::WindowHandle box) {
    namespace desktop = platform::desktop;
    if (!desktop::activate(box) ||
        !waitUntil([&] { return desktop::foregroundWindow() == box; }, 10s))
        return false;
    desktop::postKey(box, 0xff0d);
    return waitUntil([&] { return !desktop::windowExists(box); }, 10s);
}

// The suite's message boxes are windows of this class.
constexpr const char* kMessageForm = "TMessageForm";

}  // namespace

TEST(Strukton, StruktonviewBuildsAndEndsWithoutAWindowToWorkIn) {
    Scratch scratch;
    const fs::path exportFile = generatedExport(scratch);
    ASSERT_TRUE(MyFunctions::WriteRegString("Tessa", "CurrentRegKey", "Struktonview"));
    ASSERT_TRUE(MyFunctions::WriteRegBool("Tessa\\Struktonview", "MultiBOM", true));
    Child strukton(kProgram, {exportFile.string(), "macrostart"}, childOptions(scratch));
    ASSERT_TRUE(strukton.started());
    EXPECT_EQ(strukton.wait(60s), 0) << Scratch::read(scratch.path("strukton.log"));
    // Built in the Multi Level view, no settings file, the working folder left as it was.
    const std::string forCompare = Scratch::read(exportFile.parent_path() / "forcompare.dat");
    EXPECT_EQ(forCompare.rfind("top;0;", 0), 0u) << forCompare.substr(0, 80);
    EXPECT_FALSE(fs::exists(scratch.path("appdata/Strukton/strukton.ini")));
    EXPECT_TRUE(fs::exists(exportFile));
}

// An export file that is no file (a folder, a FIFO, a device) or larger than any export neither
// holds the start up nor is read without end: the error names it, and Struktonview then ends.
TEST(Strukton, AnExportThatIsNoExportFileIsReported) {
    Scratch scratch;
    const fs::path folder = scratch.temp() / "-BOMtemp";
    const fs::path exportFile = folder / bom::files::kExport;
    ASSERT_TRUE(MyFunctions::WriteRegString("Tessa", "CurrentRegKey", "Struktonview"));
    for (const testing_support::Hostile kind : testing_support::kHostileKinds) {
        SCOPED_TRACE(testing_support::describe(kind));
        fs::remove_all(folder);
        testing_support::makeHostile(kind, exportFile, bom::kMaxBomFileBytes);
        Child strukton(kProgram, {exportFile.string(), "macrostart"}, childOptions(scratch));
        ASSERT_TRUE(strukton.started());
        const auto box =
            testing_support::waitFor([&] { return windowOf(strukton.pid(), "TMessageForm"); }, 30s);
        ASSERT_NE(box, 0u) << (strukton.running() ? "no message" : "the program ended");
        platform::desktop::postClose(box);
        EXPECT_EQ(strukton.wait(30s), 0) << Scratch::read(scratch.path("strukton.log"));
    }
}

TEST(Strukton, MacroStartShowsTheBuiltBom) {
    Scratch scratch;
    const fs::path exportFile = generatedExport(scratch);
    ASSERT_TRUE(MyFunctions::WriteRegString("Tessa", "CurrentRegKey", "Strukton"));
    Child strukton(kProgram, {exportFile.string(), "macrostart"}, childOptions(scratch));
    ASSERT_TRUE(strukton.started());
    const auto window = testing_support::waitFor([&] { return windowOf(strukton.pid()); }, 30s);
    ASSERT_NE(window, 0u) << Scratch::read(scratch.path("strukton.log"));
    EXPECT_EQ(platform::desktop::windowInfo(window)->caption, "Strukton");
    EXPECT_TRUE(
        waitUntil([&] { return fs::exists(exportFile.parent_path() / "forcompare.dat"); }, 30s));
    const std::string forCompare = Scratch::read(exportFile.parent_path() / "forcompare.dat");
    EXPECT_EQ(forCompare.rfind("top;;", 0), 0u) << forCompare.substr(0, 80);  // single level
    strukton.stop();
}

TEST(Strukton, ACopyNamedLikeItsContainerOpensIt) {
    Scratch scratch;
    const fs::path exportFile = generatedExport(scratch);
    bom::BomSession session;
    session.folder = exportFile.parent_path();
    std::string error;
    ASSERT_TRUE(session.loadRecords(&error)) << error;
    ASSERT_TRUE(bom::build(session, {}).ok);
    const fs::path container = scratch.path("share/Gearbox.bom");
    fs::create_directories(container.parent_path());
    ASSERT_TRUE(bom::saveContainer(session, {container, false, true, "someone"}, {}, &error))
        << error;
    const fs::path copy = container.parent_path() / "Gearbox";
    fs::copy_file(kProgram, copy);

    Child strukton(copy, {}, childOptions(scratch));
    ASSERT_TRUE(strukton.started());
    ASSERT_NE(testing_support::waitFor([&] { return windowOf(strukton.pid()); }, 30s), 0u)
        << Scratch::read(scratch.path("strukton.log"));
    // The container opens into a temporary folder of its own, and is built there.
    auto opened = [&] {
        std::error_code ec;
        for (const auto& item : fs::directory_iterator(scratch.path("appdata/Tessa"), ec))
            if (item.path().filename().string().rfind("-BOMTemp_", 0) == 0 &&
                fs::exists(item.path() / "forcompare.dat"))
                return true;
        return false;
    };
    EXPECT_TRUE(waitUntil(opened, 30s));
    strukton.stop();
}

TEST(Strukton, AFamilyContainerAsArgumentOpensInTheMatrixWindow) {
    Scratch scratch;
    const fs::path fom = savedFamily(scratch, 2, "");

    ASSERT_TRUE(MyFunctions::WriteRegString("Tessa", "CurrentRegKey", "Strukton"));
    Child strukton(kProgram, {fom.string()}, childOptions(scratch));
    ASSERT_TRUE(strukton.started());
    // The matrix window shows in place of the main window; it says that the family container
    // carries no customer identifier.
    const auto matrix =
        testing_support::waitFor([&] { return windowOf(strukton.pid(), "TFormMatrixBOM"); }, 30s);
    ASSERT_NE(matrix, 0u) << Scratch::read(scratch.path("strukton.log"));
    EXPECT_TRUE(waitUntil([&] { return platform::desktop::windowInfo(matrix)->visible; }, 30s));
    EXPECT_EQ(platform::desktop::windowInfo(matrix)->caption, "Matrix BOM");
    const auto main = windowOf(strukton.pid());
    EXPECT_TRUE(main == 0 || !platform::desktop::windowInfo(main)->visible);
    strukton.stop();
}

TEST(StruktonWindows, AMessageOverTheMatrixWindowLeavesTheProgramRunning) {
    // The matrix window stands in place of the hidden main window. Answering a message there
    // goes back to the matrix window; the program ends when the user closes it.
    struct Case {
        const char* what;
        std::function<fs::path(Scratch&)> family;
    };
    const Case cases[] = {
        {"a one-member family saved earlier: the top-product weights are not available",
         [](Scratch& scratch) { return savedFamily(scratch, 1, "taldor"); }},
        {"a corrupted family container",
         [](Scratch& scratch) { return scratch.write("Broken.fom", "PK\x03\x04 not a zip"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch scratch;
        const fs::path fom = c.family(scratch);
        ASSERT_TRUE(MyFunctions::WriteRegString("Tessa", "CurrentRegKey", "Strukton"));
        Child strukton(kProgram, {fom.string()}, childOptions(scratch));
        ASSERT_TRUE(strukton.started());
        const auto matrix = shownWindowOf(strukton.pid(), "TFormMatrixBOM");
        ASSERT_NE(matrix, 0u) << Scratch::read(scratch.path("strukton.log"));
        const auto box = shownWindowOf(strukton.pid(), kMessageForm);
        ASSERT_NE(box, 0u);
        ASSERT_TRUE(pressReturnIn(box));

        // Still there: closing the matrix window brings the main window back ...
        ASSERT_TRUE(platform::desktop::postClose(matrix));
        ASSERT_NE(shownWindowOf(strukton.pid(), "TForm1"), 0u)
            << "ended with " << strukton.wait(0s).value_or(-1);
        EXPECT_TRUE(strukton.running());
        // ... and closing that ends the program.
        ASSERT_TRUE(platform::desktop::postClose(windowOf(strukton.pid())));
        EXPECT_EQ(strukton.wait(30s), 0) << Scratch::read(scratch.path("strukton.log"));
    }
}

namespace {

QGuiApplication& guiApplication() {
    static int argc = 1;
    static char name[] = "strukton_app_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    return *app;
}

// The rows (top to bottom, in window coordinates) of the picture of a window in which most of a
// line across its middle has the colour of selected rows.
std::vector<int> highlightedLines(platform::desktop::WindowHandle window) {
    guiApplication();
    const auto rect = platform::desktop::windowRect(window);
    if (!rect) return {};
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, rect->left, rect->top, rect->width, rect->height)
                            .toImage();
    const QPalette palette = QGuiApplication::palette();
    const QRgb active = palette.color(QPalette::Active, QPalette::Highlight).rgb();
    const QRgb inactive = palette.color(QPalette::Inactive, QPalette::Highlight).rgb();
    std::vector<int> lines;
    for (int y = 0; y < shot.height(); ++y) {
        int marked = 0, counted = 0;
        for (int x = shot.width() / 4; x < shot.width() * 3 / 4; x += 4, ++counted) {
            const QRgb pixel = shot.pixel(x, y) | 0xFF000000u;
            marked += pixel == (active | 0xFF000000u) || pixel == (inactive | 0xFF000000u);
        }
        if (counted && marked * 2 > counted) lines.push_back(y);
    }
    return lines;
}

}  // namespace

TEST(StruktonWindows, AfterTheBuildTheTopRowIsHighlighted) {
    Scratch scratch;
    const fs::path folder = scratch.temp() / "-BOMtemp";
    bom::GeneratorOptions options;
    options.records = 600;  // parts that share part numbers: the build shows the version check
    options.pictures = 3;
    options.pictureWidth = 80;
    options.pictureHeight = 60;
    std::string error;
    ASSERT_TRUE(bom::generateExportFolder(folder, options, &error)) << error;
    ASSERT_TRUE(MyFunctions::WriteRegString("Tessa", "CurrentRegKey", "Strukton"));
    Child strukton(kProgram, {(folder / bom::files::kExport).string(), "macrostart"},
                   childOptions(scratch));
    ASSERT_TRUE(strukton.started());
    const auto window = shownWindowOf(strukton.pid(), "TForm1");
    ASSERT_NE(window, 0u) << Scratch::read(scratch.path("strukton.log"));
    // The version check is closed, conflicts left (Return: "continue anyway"); the main window
    // is the active one again when the build ends.
    const auto check = shownWindowOf(strukton.pid(), "TFormVersionCheck");
    ASSERT_NE(check, 0u);
    ASSERT_TRUE(platform::desktop::postClose(check));
    const auto question = shownWindowOf(strukton.pid(), kMessageForm);
    ASSERT_NE(question, 0u);
    ASSERT_TRUE(pressReturnIn(question));
    ASSERT_TRUE(waitUntil([&] { return fs::exists(folder / "forcompare.dat"); }, 60s));
    // One band as high as a row (100 pixels), just below the header above the grid.
    std::vector<int> band;
    EXPECT_TRUE(waitUntil(
        [&] {
            band = highlightedLines(window);
            return band.size() >= 90;
        },
        10s))
        << band.size() << " lines highlighted";
    if (!band.empty()) {
        EXPECT_LE(band.size(), 101u);
        EXPECT_EQ(band.back() - band.front() + 1, static_cast<int>(band.size()));
        EXPECT_LT(band.front(), 220);
    }
    strukton.stop();
}

namespace {

// A container of a generated BOM in the scratch folder's "share" folder; `extra` bytes of noise
// in one more file make its save take a while.
fs::path savedContainer(const Scratch& scratch, const std::string& name, size_t extra = 0) {
    const fs::path exportFile = generatedExport(scratch);
    if (extra > 0) {
        std::string noise(extra, '\0');
        uint32_t x = 2463534242u;
        for (char& c : noise) {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            c = static_cast<char>(x);
        }
        std::ofstream(exportFile.parent_path() / "big.CATPart", std::ios::binary) << noise;
    }
    bom::BomSession session;
    session.folder = exportFile.parent_path();
    std::string error;
    EXPECT_TRUE(session.loadRecords(&error)) << error;
    EXPECT_TRUE(bom::build(session, {}).ok);
    const fs::path container = scratch.path("share/" + name);
    fs::create_directories(container.parent_path());
    EXPECT_TRUE(bom::saveContainer(session, {container, false, false, "someone"}, {}, &error))
        << error;
    fs::remove_all(exportFile.parent_path());
    return container;
}

// Each user a Strukton of their own settings and application data, on the shared folder.
ChildOptions userOptions(const Scratch& scratch, const std::string& user) {
    ChildOptions options = childOptions(scratch);
    for (std::string& variable : options.environment)
        if (variable.rfind("XDG_DATA_HOME=", 0) == 0)
            variable = "XDG_DATA_HOME=" + scratch.path("appdata-" + user).string();
    options.environment.push_back("TESSA_REGISTRY=" + scratch.path(user + ".db").string());
    options.output = scratch.path(user + ".log");
    return options;
}

// The temporary BOM folder of the user's Strukton once its build has written forcompare.dat.
fs::path builtFolder(const Scratch& scratch, const std::string& user) {
    fs::path found;
    waitUntil(
        [&] {
            std::error_code ec;
            for (const auto& item :
                 fs::directory_iterator(scratch.path("appdata-" + user + "/Tessa"), ec))
                if (item.path().filename().string().rfind("-BOMTemp_", 0) == 0 &&
                    fs::exists(item.path() / "forcompare.dat"))
                    found = item.path();
            return !found.empty();
        },
        60s);
    return found;
}

// Clicks the "Save BOM container" button of the main window (the fourth in the header, below the
// menu bar) until `done`: a click while the window is still busy is not taken.
bool clickSaveUntil(platform::desktop::WindowHandle window, const std::function<bool()>& done) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (!platform::desktop::postClickAt(window, {140, 98})) return false;
        if (waitUntil(done, 2s)) return true;
    }
    return false;
}

bool sameStamp(const fs::path& file, const bom::FileStamp& stamp) {
    return bom::fileStamp(file) == stamp;
}

}  // namespace

// A logout ends Strukton as a close does, without the save question: the temporary folder of an
// opened container and the working folder of a new BOM are removed, the settings written. So it
// does when the close's own question is open.
TEST(Strukton, TheEndOfTheSessionEndsStruktonAsACloseDoes) {
    struct Case {
        const char* what;
        bool macroStart;
        bool closeAsked;
    };
    const Case cases[] = {{"an opened container", false, false},
                          {"a new BOM of a macro run", true, false},
                          {"a new BOM whose save question is open", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch scratch;
        ASSERT_TRUE(MyFunctions::WriteRegString("Tessa", "CurrentRegKey", "Strukton"));
        fs::path folder;
        std::vector<std::string> arguments;
        if (c.macroStart) {
            const fs::path exportFile = generatedExport(scratch);
            folder = exportFile.parent_path();
            arguments = {exportFile.string(), "macrostart"};
        } else {
            arguments = {savedContainer(scratch, "Gearbox.bom").string()};
        }
        Child strukton(kProgram, arguments, userOptions(scratch, "anna"));
        ASSERT_TRUE(strukton.started());
        if (!c.macroStart) folder = builtFolder(scratch, "anna");
        ASSERT_TRUE(waitUntil([&] { return fs::exists(folder / "forcompare.dat"); }, 60s))
            << Scratch::read(scratch.path("anna.log"));
        const auto window = shownWindowOf(strukton.pid(), "TForm1");
        ASSERT_NE(window, 0u);
        if (c.closeAsked) {
            // "BOM has not been saved yet. Save BOM container now?" (a close while the build still
            // runs is not taken: it is asked again)
            auto question = [&] {
                const auto box = windowOf(strukton.pid(), kMessageForm);
                const auto info = box ? platform::desktop::windowInfo(box) : std::nullopt;
                return info && info->visible;
            };
            bool asked = false;
            for (int attempt = 0; attempt < 15 && !asked; ++attempt) {
                ASSERT_TRUE(platform::desktop::postClose(window));
                asked = waitUntil(question, 2s);
            }
            ASSERT_TRUE(asked);
        }
        ASSERT_EQ(::kill(strukton.pid(), SIGTERM), 0);
        EXPECT_EQ(strukton.wait(30s), 0) << Scratch::read(scratch.path("anna.log"));
        EXPECT_FALSE(fs::exists(folder));
        EXPECT_TRUE(fs::exists(scratch.path("appdata-anna/Strukton/strukton.ini")));
    }
}

// A save killed midway leaves its temporary file beside the container; the next save removes it.
TEST(Strukton, TheNextSaveRemovesWhatAKilledSaveLeft) {
    Scratch scratch;
    ASSERT_TRUE(MyFunctions::WriteRegString("Tessa", "CurrentRegKey", "Strukton"));
    const fs::path container = savedContainer(scratch, "b1.bom", 16 << 20);
    const fs::path share = container.parent_path();
    auto leftovers = [&] {
        std::vector<fs::path> found;
        for (const auto& item : fs::directory_iterator(share))
            if (item.path().filename().string().rfind("b1.bom.part", 0) == 0)
                found.push_back(item.path());
        return found;
    };

    {
        Child strukton(kProgram, {container.string()}, userOptions(scratch, "anna"));
        ASSERT_TRUE(strukton.started());
        ASSERT_FALSE(builtFolder(scratch, "anna").empty());
        const auto window = shownWindowOf(strukton.pid(), "TForm1");
        ASSERT_NE(window, 0u);
        // The save is stopped the moment its file is made (the test waits in poll() for it, and
        // the file takes a while to fill), then killed.
        const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, share.c_str(), IN_CREATE), 0);
        bool created = false;
        for (int attempt = 0; attempt < 20 && !created; ++attempt) {
            ASSERT_TRUE(platform::desktop::postClickAt(window, {140, 98}));
            pollfd ready{watch, POLLIN, 0};
            while (!created && ::poll(&ready, 1, 2000) > 0) {
                alignas(inotify_event) char buffer[4096];
                const ssize_t n = ::read(watch, buffer, sizeof buffer);
                for (char* at = buffer; n > 0 && at < buffer + n;) {
                    auto* event = reinterpret_cast<inotify_event*>(at);
                    if (event->len && std::string(event->name).rfind("b1.bom.part", 0) == 0)
                        created = true;
                    at += sizeof(inotify_event) + event->len;
                }
            }
        }
        ASSERT_TRUE(created);
        ::kill(strukton.pid(), SIGSTOP);
        ::close(watch);
        ASSERT_EQ(::kill(strukton.pid(), SIGKILL), 0);
        EXPECT_EQ(strukton.wait(30s), 128 + SIGKILL);
    }
    ASSERT_EQ(leftovers().size(), 1u);

    const bom::FileStamp before = bom::fileStamp(container);
    Child again(kProgram, {container.string()}, userOptions(scratch, "bert"));
    ASSERT_TRUE(again.started());
    ASSERT_FALSE(builtFolder(scratch, "bert").empty());
    const auto window = shownWindowOf(again.pid(), "TForm1");
    ASSERT_TRUE(clickSaveUntil(window, [&] { return !sameStamp(container, before); }));
    EXPECT_TRUE(waitUntil([&] { return leftovers().empty(); }, 10s));
    again.stop();
}

// Two designers, each with a Strukton of their own, open one container. The second save asks
// before it replaces the first one's (Return keeps it and offers Save as); a container locked by
// another user since is never saved over.
TEST(Strukton, TwoUsersDoNotSaveOverEachOtherWithoutAWord) {
    Scratch scratch;
    ASSERT_TRUE(MyFunctions::WriteRegString("Tessa", "CurrentRegKey", "Strukton"));
    const fs::path shared = savedContainer(scratch, "shared.bom");
    Child anna(kProgram, {shared.string()}, userOptions(scratch, "anna"));
    Child bert(kProgram, {shared.string()}, userOptions(scratch, "bert"));
    ASSERT_TRUE(anna.started() && bert.started());
    ASSERT_FALSE(builtFolder(scratch, "anna").empty());
    ASSERT_FALSE(builtFolder(scratch, "bert").empty());
    const auto annasWindow = shownWindowOf(anna.pid(), "TForm1");
    const auto bertsWindow = shownWindowOf(bert.pid(), "TForm1");
    ASSERT_TRUE(annasWindow && bertsWindow);

    const bom::FileStamp opened = bom::fileStamp(shared);
    ASSERT_TRUE(clickSaveUntil(annasWindow, [&] { return !sameStamp(shared, opened); }));
    const std::string annas = Scratch::read(shared);

    // Bert's save asks; Return (No) keeps Anna's and offers Save as, which Bert cancels.
    auto question = [&]() -> platform::desktop::WindowHandle {
        const auto box = windowOf(bert.pid(), kMessageForm);
        const auto info = box ? platform::desktop::windowInfo(box) : std::nullopt;
        return info && info->visible ? box : 0;
    };
    ASSERT_TRUE(clickSaveUntil(bertsWindow, [&] { return question() != 0; }));
    EXPECT_EQ(platform::desktop::windowInfo(question())->caption,
              "Strukton - BOM container changed");
    ASSERT_TRUE(pressReturnIn(question()));
    const auto options = shownWindowOf(bert.pid(), "TFormSaveOptions");
    ASSERT_NE(options, 0u);
    ASSERT_TRUE(platform::desktop::postClose(options));
    ASSERT_TRUE(waitUntil([&] { return !platform::desktop::windowExists(options); }, 10s));
    EXPECT_EQ(Scratch::read(shared), annas);

    // Anna, here through the core, saves it locked; Bert's window, still open, does not save over
    // it.
    bom::BomSession session;
    session.folder = scratch.path("annas-lock");
    std::string error;
    ASSERT_TRUE(bom::openContainer(shared, session.folder, bom::containerPassword(), {}, &error));
    ASSERT_TRUE(session.loadRecords(&error)) << error;
    ASSERT_TRUE(bom::build(session, {}).ok);
    ASSERT_TRUE(bom::saveContainer(session, {shared, true, true, "anna", bom::fileStamp(shared)},
                                   {}, &error))
        << error;
    const std::string locked = Scratch::read(shared);
    ASSERT_TRUE(clickSaveUntil(bertsWindow, [&] { return question() != 0; }));
    EXPECT_EQ(platform::desktop::windowInfo(question())->caption,
              "Strukton - BOM container locked");
    ASSERT_TRUE(pressReturnIn(question()));  // Yes: another name, then cancelled
    const auto again = shownWindowOf(bert.pid(), "TFormSaveOptions");
    ASSERT_NE(again, 0u);
    ASSERT_TRUE(platform::desktop::postClose(again));
    ASSERT_TRUE(waitUntil([&] { return !platform::desktop::windowExists(again); }, 10s));
    EXPECT_EQ(Scratch::read(shared), locked);
    EXPECT_TRUE(bom::isLockedContainer(shared));
    anna.stop();
    bert.stop();
}
