// Strukton as the user meets it: started by the macro after an export, in Struktonview mode,
// and as a copy beside its container.
#include <gtest/gtest.h>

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
    // A family of two generated members, saved as a family container.
    bom::FamilyMembersOptions options;
    options.members = 2;
    options.rows = 30;
    options.pictures = 4;
    std::string error;
    ASSERT_TRUE(bom::writeFamilyMembers(scratch.path("members"), options, &error)) << error;
    ASSERT_TRUE(bom::writeFamilyMemberFolder(scratch.path("first"), 1, options, &error)) << error;
    bom::FamilyIo io = bom::FamilyIo::standard();
    io.userFolder = scratch.path("work");
    bom::FamilyBom family;
    bom::LoadedBom first;
    first.folder = scratch.path("first");
    first.title = " M1.bom";
    first.creationDate = " 01.02.2026 10:11:12";
    ASSERT_TRUE(family.start(first).ok);
    ASSERT_TRUE(family.addMemberContainer(scratch.path("members/M2.bom"), io).ok);
    const fs::path fom = scratch.path("share/Family.fom");
    fs::create_directories(fom.parent_path());
    ASSERT_TRUE(family.save(fom, "", io).ok);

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
