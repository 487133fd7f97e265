// Strukton as the user meets it: started by the macro after an export, in Struktonview mode,
// and as a copy beside its container.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <filesystem>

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
