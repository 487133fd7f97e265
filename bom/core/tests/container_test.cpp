#include "bom/container.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "bom/thumbnails.h"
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

// A two-record BOM built with a real thumbnail list.
void buildWithThumbnails(Built& built, ThumbnailList& thumbnails) {
    built.session.thumbnails = &thumbnails;
    buildFolder(built,
                {"Box", product("top", 0, "Top.1[ZID1]*IP", "1"),
                 part("p", 1, "4711+A01+Plate*IPTop.1[ZID1]", "2", "2")},
                View::SingleLevel, "");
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
    EXPECT_EQ(first->path().parent_path(), user);

    auto family = TempBomFolder::create(user, &error, kFomTempPrefix);
    ASSERT_TRUE(family) << error;
    EXPECT_EQ(family->path().filename().string().rfind("-FOMTemp_", 0), 0u);

    fs::path stale = user / "-BOMtemp_123456789";  // left by a crashed run
    fs::path staleFamily = user / "-FOMTemp_323456789";
    fs::path young = user / "-BOMTemp_223456789";
    // The user's own folders, whatever their names hold.
    const fs::path others[] = {user / "keep-me", user / "Work-bomtemp-2024",
                               user / "Q3-BOMtemplates"};
    for (const auto& folder : {stale, staleFamily, young, others[0], others[1], others[2]}) {
        fs::create_directories(folder);
        scratch.write((folder / "Strukton.dat").lexically_relative(scratch.root()).string(), "x");
    }
    setAge(stale, std::chrono::hours(13));
    setAge(staleFamily, std::chrono::hours(13));
    setAge(young, std::chrono::hours(11));
    for (const auto& other : others)
        setAge(other, std::chrono::hours(48));
    setAge(first->path(), std::chrono::hours(48));  // old, but its Strukton still runs
    setAge(family->path(), std::chrono::hours(48));

    EXPECT_EQ(deleteOldTempFolders(user, std::chrono::system_clock::now()), 2);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_FALSE(fs::exists(staleFamily));
    EXPECT_TRUE(fs::exists(family->path()));
    EXPECT_TRUE(fs::exists(young));
    for (const auto& other : others)
        EXPECT_EQ(Scratch::read(other / "Strukton.dat"), "x") << other;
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

TEST(Container, OnlySingleLevelRowsArePacked) {
    Built built;
    buildFolder(built,
                {"Box", product("top", 0, "Top.1[ZID1]*IP", "1"),
                 part("p", 1, "4711+A01+Plate*IPTop.1[ZID1]", "2", "2")},
                View::MultiLevel, "");
    ASSERT_TRUE(built.outcome.ok) << built.outcome.error;
    fs::path container = built.scratch.path("box.bom");
    std::string error;
    EXPECT_FALSE(builtInSingleLevel(built.session.folder));
    EXPECT_FALSE(saveContainer(built.session, {container, false, true, ""}, {}, &error));
    EXPECT_NE(error.find("Single Level"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(container));
    EXPECT_TRUE(built.session.container.empty());

    // Without any compare file there is nothing to pack either.
    fs::remove(built.session.folder / files::kForCompare);
    EXPECT_FALSE(saveContainer(built.session, {container, false, true, ""}, {}, &error));

    built.session.view = View::SingleLevel;
    ASSERT_TRUE(build(built.session, {}).ok);
    EXPECT_TRUE(builtInSingleLevel(built.session.folder));
    ASSERT_TRUE(saveContainer(built.session, {container, false, true, ""}, {}, &error)) << error;
}

// A line break that reached a record field (a value of an older version) is named with its field
// and part: the save says what to mend, not that the BOM was built in another view, and nothing
// is written.
TEST(Container, ALineBreakInARecordFieldIsNamedAndNothingIsSaved) {
    Built built;
    makeBom(built);
    Cells cells = splitRecord(built.session.records.lines[2]);
    cells[FieldMaterial] = "St_eel\r\nX 1.4301";
    built.session.replaceRecord(2, joinCells(cells));
    const std::string exportBefore = Scratch::read(built.session.exportFile());
    const fs::path container = built.scratch.path("box.bom");
    std::string error;
    EXPECT_FALSE(saveContainer(built.session, {container, false, true, ""}, {}, &error));
    EXPECT_EQ(error,
              "The Material of \"4711+A01+Geh\xC3\xA4use\" holds a carriage return (CR). Please "
              "change it with \"Modify Values\" and save again.");
    EXPECT_FALSE(fs::exists(container));
    EXPECT_EQ(Scratch::read(built.session.exportFile()), exportBefore);
}

TEST(Container, FailedSaveAsLeavesCreatorLockAndHeader) {
    Built built;
    makeBom(built);
    const fs::path folder = built.session.folder;
    const std::string creatorBefore = Scratch::read(folder / files::kCreator);
    const std::string headerBefore = built.session.header.creator;

    // The export file cannot be written: nothing else is touched.
    fs::remove(built.session.exportFile());
    fs::create_directory(built.session.exportFile());
    std::string error;
    EXPECT_FALSE(saveContainer(built.session, {built.scratch.path("a.bom"), true, true, "bert"}, {},
                               &error));
    EXPECT_EQ(Scratch::read(folder / files::kCreator), creatorBefore);
    EXPECT_EQ(built.session.header.creator, headerBefore);
    EXPECT_TRUE(fs::exists(folder / files::kNotLocked));
    fs::remove(built.session.exportFile());

    // The archive cannot be written (its folder is missing): the creator and the lock marker are
    // put back.
    EXPECT_FALSE(saveContainer(
        built.session, {built.scratch.path("missing/b.bom"), true, true, "bert"}, {}, &error));
    EXPECT_EQ(Scratch::read(folder / files::kCreator), creatorBefore);
    EXPECT_EQ(built.session.header.creator, headerBefore);
    EXPECT_TRUE(fs::exists(folder / files::kNotLocked));
    EXPECT_TRUE(built.session.container.empty());
}

TEST(Container, ThumbnailsScaledInTheBuildReachTheCacheAtSave) {
    Built built;
    std::string error;
    fs::path folder = built.scratch.path("bom");
    fs::create_directories(folder);
    ASSERT_TRUE(platform::image::writeJpeg(
        folder / "p.jpg", platform::image::Image::filled(64, 32, 0xFF2040C0u), 90, &error))
        << error;
    // A cache of another format: unreadable, so the build scales and the save rewrites it.
    built.scratch.write("bom/ImageListe.img", "TPF0 foreign image list stream");
    built.scratch.write("bom/ImageListe.txt", "p.jpg\r\n");
    ThumbnailList thumbnails;
    buildWithThumbnails(built, thumbnails);
    ASSERT_TRUE(built.outcome.ok) << built.outcome.error;
    EXPECT_TRUE(thumbnails.made());
    EXPECT_TRUE(thumbnails.cacheStale());

    fs::path container = built.scratch.path("box.bom");
    ASSERT_TRUE(saveContainer(built.session, {container, false, true, ""}, {}, &error)) << error;
    EXPECT_FALSE(thumbnails.cacheStale());
    fs::path opened = built.scratch.path("opened");
    ASSERT_TRUE(openContainer(container, opened, containerPassword(), {}, &error)) << error;
    ThumbnailList reopened;
    ASSERT_TRUE(reopened.make(opened, nullptr, &error)) << error;
    EXPECT_FALSE(reopened.made());  // read from the cache, not scaled
    ASSERT_EQ(reopened.thumbnails().size(), 1u);
    EXPECT_EQ(reopened.thumbnails()[0].pixels, thumbnails.thumbnails()[0].pixels);
}

TEST(Container, APictureThatCannotBeLoadedEndsTheBuild) {
    Built built;
    built.scratch.write("bom/broken.jpg", "not a picture");
    ThumbnailList thumbnails;
    buildWithThumbnails(built, thumbnails);
    EXPECT_FALSE(built.outcome.ok);
    EXPECT_NE(built.outcome.error.find("broken.jpg"), std::string::npos) << built.outcome.error;
    EXPECT_FALSE(fs::exists(built.scratch.path("bom") / files::kForCompare));
}
