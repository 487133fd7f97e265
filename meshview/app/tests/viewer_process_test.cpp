// FacetraViewer as the bill of materials starts it: real processes with the test's own settings
// store, one copy per user, the command line's file shown in the caption, second starts handing
// their command line over.
#include <gtest/gtest.h>
#include <signal.h>

#include <platform/desktop.h>

#include <testing/child.h>
#include <testing/hostile_files.h>
#include <testing/scratch.h>
#include <testing/wait.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>

#include "meshview/core/settings_store.h"
#include "meshview/formats/formats.h"
#include "test_meshes.h"

using namespace std::chrono_literals;
using testing_support::Child;
using testing_support::Scratch;
using testing_support::waitUntil;
namespace fs = std::filesystem;
namespace desktop = platform::desktop;

namespace {

// The visible top-level windows of a process, by caption.
std::vector<desktop::WindowInfo> WindowsOf(pid_t pid) {
    std::vector<desktop::WindowInfo> found;
    for (const desktop::WindowInfo& window : desktop::topLevelWindows())
        if (window.processId == uint32_t(pid) && window.visible) found.push_back(window);
    return found;
}

// The main window's caption (a message box is captioned "FacetraViewer").
std::optional<std::string> CaptionOf(pid_t pid) {
    for (const desktop::WindowInfo& window : WindowsOf(pid))
        if (window.caption != "FacetraViewer") return window.caption;
    return std::nullopt;
}

bool CaptionBecomes(pid_t pid, const std::string& caption) {
    return waitUntil([&] { return CaptionOf(pid) == caption; }, 30s);
}

// Waits for a message box of the process (captioned "FacetraViewer"), closes it and waits until
// it is gone; false when none came.
bool AnswerMessageBox(pid_t pid) {
    desktop::WindowHandle box = 0;
    auto find = [&] {
        box = 0;
        for (const desktop::WindowInfo& window : WindowsOf(pid))
            if (window.caption == "FacetraViewer") box = window.handle;
        return box != 0;
    };
    if (!waitUntil(find, 30s)) return false;
    desktop::postClose(box);
    return waitUntil([&] { return !find(); }, 30s);
}

class ViewerProcessTest : public ::testing::Test {
protected:
    std::unique_ptr<Child> Start(const std::vector<std::string>& arguments) {
        return std::make_unique<Child>(FACETRA_VIEWER, arguments);
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        const fs::path file = scratch.path(name);
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file.string();
    }
    Scratch scratch;
};

TEST_F(ViewerProcessTest, TheCommandLinesLastFileIsShownUnderTheDocumentsName) {
    struct Case {
        std::vector<std::string> files;
        std::string caption;
    };
    const Case cases[] = {
        {{}, "Orvane 3D Viewer"},
        {{"my \"part\" 1.stl"}, "my \"part\" 1.stl - my \"part\" 1.stl"},
        {{"a.stl", "b.STL"}, "b.STL - a.stl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        std::vector<std::string> arguments;
        for (const std::string& file : c.files)
            arguments.push_back(Write(file, meshview::testing::BinaryStlBox()));
        auto viewer = Start(arguments);
        EXPECT_TRUE(CaptionBecomes(viewer->pid(), c.caption))
            << CaptionOf(viewer->pid()).value_or("");
        EXPECT_EQ(WindowsOf(viewer->pid()).size(), 1u);
        viewer->stop();
    }
}

TEST_F(ViewerProcessTest, AMissingFileIsNamedAndTheProgramEnds) {
    const std::string missing = scratch.path("gone.stl").string();
    auto viewer = Start({missing});
    desktop::WindowHandle box = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const desktop::WindowInfo& window : WindowsOf(viewer->pid()))
                if (window.caption == "FacetraViewer") box = window.handle;
            return box != 0;
        },
        30s));
    EXPECT_EQ(CaptionOf(viewer->pid()), std::nullopt);  // no main window
    desktop::postClose(box);
    EXPECT_EQ(viewer->wait(30s), 0);
}

// A name that is no mesh file (a folder, a FIFO, a device, a file larger than any mesh) is named
// like a missing one, at once: the program neither waits for the FIFO's writer nor reads the
// device until the memory runs out.
TEST_F(ViewerProcessTest, ANameThatIsNoMeshFileIsNamedAndTheProgramEnds) {
    for (const testing_support::Hostile kind : testing_support::kHostileKinds) {
        SCOPED_TRACE(testing_support::describe(kind));
        const fs::path mesh = scratch.path(std::string(testing_support::describe(kind)) + ".stl");
        testing_support::makeHostile(kind, mesh, meshview::kMaxMeshFileBytes);
        auto viewer = Start({mesh.string()});
        desktop::WindowHandle box = 0;
        ASSERT_TRUE(waitUntil(
            [&] {
                for (const desktop::WindowInfo& window : WindowsOf(viewer->pid()))
                    if (window.caption == "FacetraViewer") box = window.handle;
                return box != 0 || !viewer->running();
            },
            30s));
        ASSERT_NE(box, 0u) << "the program ended without a message";
        EXPECT_EQ(CaptionOf(viewer->pid()), std::nullopt);
        desktop::postClose(box);
        EXPECT_EQ(viewer->wait(30s), 0);
    }
}

// A running copy handed a name that is no mesh file says why, as a start on it does, and goes
// on with what it showed before; so for every extension it reads.
TEST_F(ViewerProcessTest, ARunningCopySaysWhyItCannotLoadAFile) {
    const std::string box = Write("box.stl", meshview::testing::BinaryStlBox());
    auto viewer = Start({box});
    ASSERT_TRUE(CaptionBecomes(viewer->pid(), "box.stl - box.stl"));
    for (const char* extension : {".obj", ".stl", ".rsm"})
        for (const testing_support::Hostile kind : testing_support::kHostileKinds) {
            SCOPED_TRACE(std::string(testing_support::describe(kind)) + extension);
            const fs::path mesh =
                scratch.path(std::string(testing_support::describe(kind)) + extension);
            testing_support::makeHostile(kind, mesh, meshview::kMaxMeshFileBytes);
            EXPECT_EQ(Start({mesh.string()})->wait(30s), 0);
            EXPECT_TRUE(AnswerMessageBox(viewer->pid()));
            EXPECT_EQ(CaptionOf(viewer->pid()), "box.stl - box.stl");
        }
    viewer->stop();
}

// Files that load only in part, or not at all for want of a facet, say so when they come: a
// binary file cut short, corners that are no finite numbers, a text head before nothing but
// zeros. What loads is shown under the file's name.
TEST_F(ViewerProcessTest, WhatAFileLacksIsSaidWhenItLoads) {
    std::string cut = meshview::testing::BinaryStlBox();
    cut.resize(84 + 8 * 50);
    const std::string corrupt =
        meshview::testing::ObjBox() + "v nan 0 0\nv inf 1 1\nf -1 -2 1\nf 1 2 -1\n";
    const std::string zeros = Write("zeros.stl", "solid x ");
    fs::resize_file(zeros, uint64_t(1) << 30);
    struct Case {
        std::string file;
        std::string caption;
    } cases[] = {
        {Write("cut.stl", cut), "cut.stl - cut.stl"},
        {Write("corrupt.obj", corrupt), "corrupt.obj - corrupt.obj"},
        {zeros, "Orvane 3D Viewer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto viewer = Start({c.file});
        EXPECT_TRUE(AnswerMessageBox(viewer->pid()));
        EXPECT_TRUE(CaptionBecomes(viewer->pid(), c.caption))
            << CaptionOf(viewer->pid()).value_or("");
        viewer->stop();
    }
}

TEST_F(ViewerProcessTest, ASecondStartHandsItsWholeCommandLineOver) {
    const std::string first = Write("first.stl", meshview::testing::BinaryStlBox());
    auto viewer = Start({first});
    ASSERT_TRUE(CaptionBecomes(viewer->pid(), "first.stl - first.stl"));

    // A path of 300 characters (more below a deep scratch folder) arrives whole.
    std::string folder = "folder";
    while ((scratch.root() / folder).native().size() < 200)
        folder += "/" + std::string(40, 'd');
    const std::string prefix = scratch.root().string() + "/" + folder + "/";
    const size_t fill = prefix.size() + 8 < 300 ? 300 - prefix.size() - 8 : 0;
    const std::string name = "long" + std::string(fill, 'n') + ".stl";
    const std::string longPath = Write(folder + "/" + name, meshview::testing::BinaryStlBox());
    ASSERT_GE(longPath.size(), 300u);
    auto second = Start({longPath});
    EXPECT_EQ(second->wait(30s), 0);
    EXPECT_TRUE(CaptionBecomes(viewer->pid(), name + " - first.stl"));
    EXPECT_EQ(WindowsOf(viewer->pid()).size(), 1u);

    // Without arguments the kept path is shown again; the caption stays.
    auto third = Start({});
    EXPECT_EQ(third->wait(30s), 0);
    EXPECT_TRUE(CaptionBecomes(viewer->pid(), name + " - first.stl"));
    viewer->stop();
}

TEST_F(ViewerProcessTest, SecondStartsDuringALargeLoadAreAllTakenAndTheLastIsShown) {
    // A binary STL of 300 000 separate triangles: long enough to load that the starts below
    // arrive while it loads.
    const uint32_t count = 300000;
    std::string bytes(80, ' ');
    bytes.append(reinterpret_cast<const char*>(&count), 4);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(0, 100);
    for (uint32_t i = 0; i < count; ++i) {
        float record[12] = {};
        for (int k = 3; k < 12; ++k)
            record[k] = coordinate(random);
        bytes.append(reinterpret_cast<const char*>(record), sizeof record);
        bytes.append(2, '\0');
    }
    const std::string big = Write("big.stl", bytes);
    std::vector<std::string> later;
    for (int i = 1; i <= 5; ++i)
        later.push_back(Write("c" + std::to_string(i) + ".stl", meshview::testing::BinaryStlBox()));

    auto viewer = Start({big});
    ASSERT_TRUE(waitUntil([&] { return CaptionOf(viewer->pid()).has_value(); }, 30s));
    for (const std::string& path : later)
        EXPECT_EQ(Start({path})->wait(90s), 0);
    EXPECT_TRUE(CaptionBecomes(viewer->pid(), "c5.stl - big.stl"));
    EXPECT_EQ(WindowsOf(viewer->pid()).size(), 1u);
    viewer->stop();
}

TEST_F(ViewerProcessTest, RelativePathsAreTakenInTheFolderOfTheStartThatNamedThem) {
    // Both starts work in folders of their own and name their files relative to them.
    Write("one/first.stl", meshview::testing::BinaryStlBox());
    Write("two/parts/second.stl", meshview::testing::BinaryStlBox(20));
    auto startIn = [&](const std::string& folder, const std::string& file) {
        return std::make_unique<Child>(
            "env",
            std::vector<std::string>{"-C", scratch.path(folder).string(), FACETRA_VIEWER, file});
    };
    auto viewer = startIn("one", "first.stl");
    ASSERT_TRUE(CaptionBecomes(viewer->pid(), "first.stl - first.stl"));
    auto second = startIn("two", "parts/second.stl");
    EXPECT_EQ(second->wait(30s), 0);
    EXPECT_TRUE(CaptionBecomes(viewer->pid(), "second.stl - first.stl"));
    EXPECT_EQ(WindowsOf(viewer->pid()).size(), 1u) << "no message about a missing file";

    // The recent files hold the whole path.
    meshview::stRegistryKey profile;
    meshview::InitRegistryPath(profile, L"FacetraViewer", L"FacetraViewer");
    std::wstring recent;
    EXPECT_TRUE(meshview::RegReadString(profile, L"Recent File List", L"File1", recent));
    EXPECT_TRUE(fs::path(recent).is_absolute()) << fs::path(recent);
    std::error_code ec;
    EXPECT_TRUE(fs::equivalent(fs::path(recent), scratch.path("one/first.stl"), ec));
    viewer->stop();
}

TEST_F(ViewerProcessTest, AStartAfterTheRunningCopyWasKilledIsTheRunningCopy) {
    const std::string file = Write("part.stl", meshview::testing::BinaryStlBox());
    auto killed = Start({file});
    ASSERT_TRUE(CaptionBecomes(killed->pid(), "part.stl - part.stl"));
    ::kill(killed->pid(), SIGKILL);
    killed->wait(30s);
    auto viewer = Start({file});
    EXPECT_TRUE(CaptionBecomes(viewer->pid(), "part.stl - part.stl"));
    viewer->stop();
}

}  // namespace
