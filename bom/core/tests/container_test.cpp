#include "bom/container.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "bom_test_util.h"
#include "myfunctions/settings.h"

using namespace bom;
using namespace bom::test;
using testing_support::Scratch;
namespace fs = std::filesystem;

namespace {

// A built BOM folder with markers and per-part files.
void makeBom(Built& built) {
    buildFolder(built,
                {"Box", product("top", 0, "Top.1[ZID1]*IP", "1"),
                 part("p", 1, "4711+A01+Geh\xC3\xA4use*IPTop.1[ZID1]", "1,5", "2")},
                View::SingleLevel, "velmora");
    ASSERT_TRUE(built.outcome.ok) << built.outcome.error;
    built.scratch.write("bom/p.jpg", std::string(3000, '\x7F'));
    built.scratch.write("bom/p.txt", "Kommentar");
    built.scratch.write("bom/BOMNotLocked.vzk", "");
}

std::map<std::string, std::string> folderFiles(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& item : fs::directory_iterator(folder))
        files[item.path().filename().string()] = Scratch::read(item.path());
    return files;
}

void setAge(const fs::path& path, std::chrono::hours age) {
    fs::last_write_time(path, fs::file_time_type::clock::now() - age);
}

}  // namespace

TEST(Container, SaveThenOpenGivesTheSameFolder) {
    Built built;
    makeBom(built);
    fs::path container = built.scratch.path("out/Box.bom");
    fs::create_directories(container.parent_path());
    SaveRequest request{container, false, true, "tester"};
    std::string error;
    ASSERT_TRUE(saveContainer(built.session, request, {}, &error)) << error;
    EXPECT_EQ(built.session.container, container);

    fs::path opened = built.scratch.path("opened");
    std::vector<double> progress;
    ASSERT_TRUE(openContainer(
        container, opened, containerPassword(), [&](double p) { progress.push_back(p); }, &error))
        << error;
    EXPECT_EQ(folderFiles(opened), folderFiles(built.session.folder));
    EXPECT_FALSE(progress.empty());
    EXPECT_NE(Scratch::read(opened / "Strukton.dat").find("1,5;"), std::string::npos);
    EXPECT_EQ(Scratch::read(opened / "versionmissmatch.vzk"), "false\r\n");

    // The default password is the one every stored container was written with.
    EXPECT_EQ(std::system(("unzip -qq -P QRVm -d '" + built.scratch.path("unzip").string() + "' '" +
                           container.string() + "'")
                              .c_str()),
              0);
    EXPECT_EQ(Scratch::read(built.scratch.path("unzip/p.txt")), "Kommentar");

    BomSession reopened;
    reopened.folder = opened;
    ASSERT_TRUE(reopened.loadRecords(&error));
    EXPECT_EQ(reopened.records.lines, built.session.records.lines);
}

TEST(Container, PasswordIsASetting) {
    Scratch scratch;
    EXPECT_EQ(containerPassword(), "QRVm");
    ASSERT_TRUE(MyFunctions::WriteRegString(kSettingsKey, kPasswordValue, "other"));
    EXPECT_EQ(containerPassword(), "other");
}

TEST(Container, SaveAsSetsLockAndCreator) {
    for (bool lock : {true, false}) {
        Built built;
        makeBom(built);
        if (lock == false) fs::remove(built.session.folder / files::kNotLocked);
        SaveRequest request{built.scratch.path("new.bom"), true, lock, "bert"};
        std::string error;
        ASSERT_TRUE(saveContainer(built.session, request, {}, &error)) << error;
        fs::path opened = built.scratch.path("opened");
        ASSERT_TRUE(openContainer(request.container, opened, "QRVm", {}, &error)) << error;
        EXPECT_EQ(fs::exists(opened / files::kNotLocked), !lock);
        EXPECT_EQ(Scratch::read(opened / files::kCreator), " bert\r\n");
        EXPECT_EQ(built.session.header.creator, " bert");
    }
}

TEST(Container, SaveStopsWhenTheExportFileCannotBeWritten) {
    Built built;
    makeBom(built);
    fs::path container = built.scratch.path("keep.bom");
    std::string error;
    ASSERT_TRUE(saveContainer(built.session, {container, false, true, ""}, {}, &error));
    std::string before = Scratch::read(container);
    built.session.container.clear();
    // Strukton.dat taken by a folder: the write fails.
    fs::remove(built.session.exportFile());
    fs::create_directory(built.session.exportFile());
    EXPECT_FALSE(saveContainer(built.session, {container, true, true, "x"}, {}, &error));
    EXPECT_NE(error.find("Strukton.dat"), std::string::npos) << error;
    EXPECT_TRUE(built.session.container.empty());
    EXPECT_EQ(Scratch::read(container), before);
}

TEST(Container, OpenFailsOnWrongPasswordAndDamage) {
    Built built;
    makeBom(built);
    fs::path container = built.scratch.path("box.bom");
    std::string error;
    ASSERT_TRUE(saveContainer(built.session, {container, false, true, ""}, {}, &error));
    EXPECT_FALSE(openContainer(container, built.scratch.path("a"), "nope", {}, &error));
    EXPECT_FALSE(openContainer(built.scratch.write("junk.bom", "PK\x03\x04junk"),
                               built.scratch.path("b"), "QRVm", {}, &error));
}

TEST(Container, TemporaryFoldersAreUniqueAndCleanedByAge) {
    Scratch scratch;
    fs::path user = scratch.path("user");
    std::string error;
    auto first = TempBomFolder::create(user, &error);
    auto second = TempBomFolder::create(user, &error);
    ASSERT_TRUE(first && second) << error;
    EXPECT_NE(first->path(), second->path());
    EXPECT_EQ(first->path().filename().string().rfind("-BOMTemp_", 0), 0u);
    EXPECT_TRUE(isTemporaryBomFolder(first->path()));

    fs::path stale = user / "-BOMtemp_123456789";  // left by a crashed run
    fs::path young = user / "-BOMTemp_223456789";
    fs::path other = user / "keep-me";
    for (const auto& folder : {stale, young, other}) {
        fs::create_directories(folder);
        scratch.write((folder / "Strukton.dat").lexically_relative(scratch.root()).string(), "x");
    }
    setAge(stale, std::chrono::hours(13));
    setAge(young, std::chrono::hours(11));
    setAge(other, std::chrono::hours(48));
    setAge(first->path(), std::chrono::hours(48));  // old, but its Strukton still runs

    EXPECT_EQ(deleteOldTempFolders(user, std::chrono::system_clock::now()), 1);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(young));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_TRUE(fs::exists(first->path()));

    fs::path firstPath = first->path();
    first.reset();  // its Strukton ended without removing it
    EXPECT_EQ(deleteOldTempFolders(user, std::chrono::system_clock::now()), 1);
    EXPECT_FALSE(fs::exists(firstPath));
    EXPECT_TRUE(second->remove());
    EXPECT_FALSE(fs::exists(second->path()));
}

TEST(Container, FamilyContainersByExtension) {
    EXPECT_TRUE(isFamilyContainer("/x/a.FOM"));
    EXPECT_TRUE(isFamilyContainer("a.fom"));
    EXPECT_FALSE(isFamilyContainer("a.bom"));
    EXPECT_FALSE(isFamilyContainer("fom"));
}
