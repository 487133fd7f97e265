#include "bom/container.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "bom/thumbnails.h"
#include "bom_test_util.h"
#include "myfunctions/settings.h"
#include "testing/small_disk.h"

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

// A container's directory tells what it unpacks to; a bomb is refused before anything is written:
// four entries of 1 GiB in a file of a few hundred bytes, a family container of more files than
// it holds. Files that are damaged, not too large, are told apart.
TEST(Container, BombsAreRefusedBeforeAnythingIsWritten) {
    Scratch scratch;
    std::vector<std::pair<std::string, uint32_t>> gigabytes, many;
    for (int i = 0; i < 4; ++i)
        gigabytes.emplace_back("zeros" + std::to_string(i) + ".bin", uint32_t(1) << 30);
    for (int i = 0; i < 65; ++i)
        many.emplace_back("list" + std::to_string(i) + ".txt", 10);
    writeAnnouncingZip(scratch.path("bomb.bom"), gigabytes);
    writeAnnouncingZip(scratch.path("many.fom"), many);
    ASSERT_LT(fs::file_size(scratch.path("bomb.bom")), 1000u);
    struct Case {
        const char* file;
        ContainerKind kind;
        OpenFailure why;
        const char* message;
    };
    const Case cases[] = {
        {"bomb.bom", ContainerKind::Bom, OpenFailure::TooLarge,
         "\"bomb.bom\" would unpack to 4.3 GB, more than the 1.1 GB it may unpack to."},
        {"many.fom", ContainerKind::Family, OpenFailure::TooLarge,
         "\"many.fom\" holds 65 files, more than the 64 it may hold."},
        // As a BOM container it may hold that many: its made-up entries are damaged.
        {"many.fom", ContainerKind::Bom, OpenFailure::Damaged, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const fs::path folder = scratch.path(std::string("open-") + c.file);
        std::string error;
        OpenFailure why = OpenFailure::None;
        EXPECT_FALSE(openContainer(scratch.path(c.file), folder, containerPassword(), {}, &error,
                                   &why, c.kind));
        EXPECT_EQ(why, c.why);
        if (c.why == OpenFailure::TooLarge) {
            EXPECT_EQ(error, c.message);
            EXPECT_FALSE(fs::exists(folder));
        }
    }
}

// What a container unpacks to must fit into the free space of the disk, with room to spare.
TEST(Container, AContainerOpensOnlyWhereItFits) {
    Scratch scratch;
    testing_support::SmallDisk small(scratch.path("small"), 40 << 20);
    testing_support::SmallDisk large(scratch.path("large"), 64 << 20);
    if (!small.mounted()) GTEST_SKIP() << small.why();
    ASSERT_TRUE(large.mounted()) << large.why();
    // 20 MiB of zeros pack to a few KB.
    const fs::path zeros = scratch.write("bom/zeros.bin", "");
    fs::resize_file(zeros, 20 << 20);
    scratch.write("bom/Strukton.dat", "Box\r\n");
    std::string error;
    const fs::path container = scratch.path("zeros.bom");
    ASSERT_TRUE(packContainer(scratch.path("bom"), container, containerPassword(), {}, &error))
        << error;
    ASSERT_LT(fs::file_size(container), 200000u);

    OpenFailure why = OpenFailure::None;
    EXPECT_FALSE(openContainer(container, small.folder() / "-BOMTemp_1", containerPassword(), {},
                               &error, &why));
    EXPECT_EQ(why, OpenFailure::TooLarge);
    EXPECT_EQ(error.rfind("There is not enough free space to unpack \"zeros.bom\": it needs 21.0 "
                          "MB and 33.6 MB to spare, but only ",
                          0),
              0u)
        << error;
    EXPECT_NE(error.find(" are free in \"" + (small.folder() / "-BOMTemp_1").string() + "\"."),
              std::string::npos)
        << error;
    EXPECT_TRUE(fs::is_empty(small.folder()));

    ASSERT_TRUE(openContainer(container, large.folder() / "-BOMTemp_1", containerPassword(), {},
                              &error, &why))
        << error;
    EXPECT_EQ(why, OpenFailure::None);
    EXPECT_EQ(fs::file_size(large.folder() / "-BOMTemp_1" / "zeros.bin"), 20u << 20);
}

// A BOM whose last build failed is not saved over its container: that container would open to
// the same failure every time.
TEST(Container, AFailedBuildIsNotSaved) {
    Built built;
    makeBom(built);
    const fs::path container = built.scratch.path("Box.bom");
    std::string error;
    ASSERT_TRUE(saveContainer(built.session, {container, false, true, "tester"}, {}, &error))
        << error;
    const std::string saved = Scratch::read(container);

    built.session.replaceRecord(1, "top;zero;1;;Top.1[ZID1]*IP;0;;;;;;; ;[*P][ROW-ID1]");
    BuildEnvironment environment;
    ASSERT_FALSE(build(built.session, environment).ok);
    ASSERT_EQ(built.session.buildFailure, "'zero' is not a valid integer value");
    for (bool saveAs : {false, true}) {
        EXPECT_FALSE(saveContainer(built.session, {container, saveAs, true, "tester"}, {}, &error));
        EXPECT_EQ(error, unbuiltSaveMessage("'zero' is not a valid integer value"));
        EXPECT_EQ(Scratch::read(container), saved);
    }
    EXPECT_NE(error.find("The container keeps what it holds."), std::string::npos);
}

// Two users save one container: a save sees that the other saved since it was opened, replaces it
// only with the stamp agreed to, and never saves over a container that was locked since.
TEST(Container, AnotherUsersSaveIsSeen) {
    Built first;
    makeBom(first);
    BomSession& a = first.session;
    const fs::path shared = first.scratch.path("share/shared.bom");
    fs::create_directories(shared.parent_path());
    std::string error;
    ASSERT_TRUE(saveContainer(a, {shared, false, true, "anna"}, {}, &error)) << error;
    EXPECT_EQ(a.containerStamp, fileStamp(shared));

    // B opens it as the main window does: the stamp, then the folder.
    auto open = [&](BomSession& session, const std::string& folder) {
        session.containerStamp = fileStamp(shared);
        session.folder = first.scratch.path(folder);
        ASSERT_TRUE(openContainer(shared, session.folder, containerPassword(), {}, &error))
            << error;
        session.container = shared;
        ASSERT_TRUE(session.loadRecords(&error)) << error;
        ASSERT_TRUE(build(session, {}).ok);
    };
    BomSession b;
    open(b, "b");
    EXPECT_EQ(saveConflict(b, shared).kind, SaveConflict::None);

    ASSERT_TRUE(saveContainer(a, {shared, false, true, "anna"}, {}, &error)) << error;
    const SaveConflict changed = saveConflict(b, shared);
    EXPECT_EQ(changed.kind, SaveConflict::ChangedSince);
    EXPECT_EQ(changed.found, fileStamp(shared));
    // What B agreed to replace is not what lies there by the time its container is complete.
    const std::string annas = Scratch::read(shared);
    EXPECT_FALSE(saveContainer(b, {shared, false, true, "bert", b.containerStamp}, {}, &error));
    EXPECT_NE(error.find("was saved by someone else while this BOM was being saved"),
              std::string::npos)
        << error;
    EXPECT_EQ(Scratch::read(shared), annas);
    ASSERT_TRUE(saveContainer(b, {shared, false, true, "bert", changed.found}, {}, &error))
        << error;
    EXPECT_EQ(b.containerStamp, fileStamp(shared));
    EXPECT_EQ(saveConflict(b, shared).kind, SaveConflict::None);

    // A saves it locked (after agreeing to replace B's); A's own locked save is A's to save over,
    // B's window never saves over it.
    ASSERT_EQ(saveConflict(a, shared).kind, SaveConflict::ChangedSince);
    ASSERT_TRUE(saveContainer(a, {shared, true, true, "anna", fileStamp(shared)}, {}, &error))
        << error;
    EXPECT_TRUE(isLockedContainer(shared));
    EXPECT_EQ(saveConflict(a, shared).kind, SaveConflict::None);
    EXPECT_EQ(saveConflict(b, shared).kind, SaveConflict::LockedNow);
    // Nor does any other window save over it, under any name of it.
    BomSession c;
    c.container = first.scratch.path("share/../share/shared.bom");
    EXPECT_EQ(saveConflict(c, shared).kind, SaveConflict::LockedNow);
    // A window that opened it locked has seen its lock (Save as may unlock it).
    BomSession d;
    open(d, "d");
    EXPECT_EQ(saveConflict(d, shared).kind, SaveConflict::None);
    // A new name, or a file that is no container, is free.
    EXPECT_EQ(saveConflict(b, first.scratch.path("share/other.bom")).kind, SaveConflict::None);
    EXPECT_FALSE(isLockedContainer(first.scratch.write("share/text.bom", "no zip")));
}

// A save that fills the disk says so, keeps the container it would have replaced and leaves no
// part of the new one behind.
TEST(Container, ASaveOntoAFullDiskSaysSo) {
    Built built;
    makeBom(built);
    testing_support::SmallDisk disk(built.scratch.path("share"), 256 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    const fs::path container = disk.folder() / "b1.bom";
    std::string error;
    ASSERT_TRUE(saveContainer(built.session, {container, false, true, "tester"}, {}, &error))
        << error;
    const std::string saved = Scratch::read(container);
    // A thumbnail cache that does not pack.
    std::string noise(2 << 20, '\0');
    uint32_t x = 88172645u;
    for (char& c : noise) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        c = static_cast<char>(x);
    }
    built.scratch.write("bom/ImageListe.img", noise);
    EXPECT_FALSE(saveContainer(built.session, {container, false, true, "tester"}, {}, &error));
    EXPECT_EQ(error, "Cannot write \"" + container.string() + "\": No space left on device");
    EXPECT_EQ(Scratch::read(container), saved);
    EXPECT_EQ(std::distance(fs::directory_iterator(disk.folder()), fs::directory_iterator()), 1);
}
