// The main frame inside the test program, on the viewer's own application object: loading by
// extension, the keys of the two tables, Save As, and loads asked for while one runs.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSurfaceFormat>
#include <QTest>
#include <QUrl>

#include <testing/forms.h>
#include <testing/hostile_files.h>
#include <testing/message_check.h>
#include <testing/scratch.h>
#include <testing/small_disk.h>
#include <testing/wait.h>
#include <testing/window_check.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "full_screen.h"
#include "meshview/render/gl_renderer.h"
#include "settings_dialog.h"
#include "test_meshes.h"
#include "viewer_app.h"
#include "x_keyboard.h"

using namespace meshview;
using namespace meshview::testing;
using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// Returns the pointer itself by reference, so that ProgramScratch can fill it and TearDown can
// empty it. It is null until the folder is first asked for.
testing_support::Scratch*& ProgramScratchPointer() {
    static testing_support::Scratch* scratch = nullptr;
    return scratch;
}

// Made on first use and kept on the heap, so the folder's end is set by TearDown and not by the
// order in which static objects are destroyed.
testing_support::Scratch& ProgramScratch() {
    if (!ProgramScratchPointer()) ProgramScratchPointer() = new testing_support::Scratch();
    return *ProgramScratchPointer();
}

// The application is made once and stays to the end; its scratch folder goes when the tests have
// run, so that no run leaves one behind.
class RemoveProgramScratch : public ::testing::Environment {
public:
    // The pointer is set to null before the folder is deleted, so nothing can reach it through the
    // pointer afterwards. If no test asked for the folder, this deletes a null pointer, which does
    // nothing.
    void TearDown() override { delete std::exchange(ProgramScratchPointer(), nullptr); }
};
// The variable exists for its initialiser, which registers the environment before main starts
// running tests. GoogleTest takes ownership of the object and deletes it itself, so nothing here
// may delete it.
[[maybe_unused]] const ::testing::Environment* const kRemoveProgramScratch =
    ::testing::AddGlobalTestEnvironment(new RemoveProgramScratch);

}  // namespace

// Kept outside the unnamed namespace because settings_dialog_test.cpp declares the same function
// and links to this definition. Both files therefore work on one application, one frame and one
// settings store.
CFacetraViewerApp& TestApp();
CFacetraViewerApp& TestApp() {
    // The lambda runs on the first call only; later calls return the same object. Qt allows one
    // application object per process, so a test must come here and not construct its own.
    static CFacetraViewerApp* app = [] {
        ProgramScratch();
        // QApplication keeps a reference to argc and uses argv for as long as it lives, so both
        // are static; locals of the lambda would be gone once it returned. With argc at 1 the
        // command line names no file to open.
        static int argc = 1;
        static char name[] = "meshview_app_gui_tests";
        static char* argv[] = {name, nullptr};
        // The default surface format has to be in place before the application and its first
        // OpenGL widget are made, because widgets take it over when they are created.
        QSurfaceFormat::setDefaultFormat(ViewerSurfaceFormat());
        auto* created = new CFacetraViewerApp(argc, argv);
        created->InitInstance();
        return created;
    }();
    return *app;
}

namespace {

CFacetraViewerApp& App() {
    return TestApp();
}

class MainFrameTest : public ::testing::Test {
protected:
    // The frame is shared by all tests of this fixture, so a mesh, a mode or a view direction left
    // by one test is still there in the next. A failed ASSERT here keeps the test's body from
    // running.
    void SetUp() override {
        frame = App().MainFrame();
        ASSERT_NE(frame, nullptr);
        frame->show();
        view = frame->GetAppView();
        ASSERT_TRUE(testing_support::waitUntil([&] { return view->isVisible(); }));
        // The folder is named after the test alone, without its suite, so files of different tests
        // stay apart as long as no two tests using this scratch folder share a name.
        folder =
            ProgramScratch().path(::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    // Folders within the name are made too, so "dir.x/part.Stl" works. The stream is a temporary
    // that closes at the end of its statement, so all bytes are in the file before its path is
    // returned.
    fs::path Write(const std::string& name, const std::string& bytes) {
        const fs::path file = folder / name;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    QString Q(const fs::path& path) { return QString::fromStdString(path.string()); }
    // A view without a mesh counts as 0 triangles, so callers can compare the count without
    // checking for null first.
    uint32_t ShownTriangles() {
        cTexturedMesh* mesh = view->GetMeshObject();
        return mesh ? mesh->GetTriangleCount() : 0;
    }
    void Key(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(target, key, modifiers);
    }
    CMainFrame* frame = nullptr;
    CFacetraViewerView* view = nullptr;
    fs::path folder;
};

// Looks keys up in the merged table without pressing any. A key matches only with exactly the
// modifiers of its entry: W finds the wire frame command, Shift+W finds nothing.
TEST(KeyTable, TheFramesEntryWinsAndOnlyExactModifiersMatch) {
    App();
    // A separate view, not the frame's, supplies the view's half of the table. A widget needs a
    // running application, which is why App() is called first although its result is not used.
    CFacetraViewerView view;  // its actions still carry their keys
    const auto table = MergeAccelerators(FrameAccelerators(), ViewAccelerators(view));
    EXPECT_EQ(FindAccelerator(table, Qt::Key_Delete, Qt::NoModifier), 40005u);
    EXPECT_EQ(FindAccelerator(table, Qt::Key_F11, Qt::ControlModifier | Qt::ShiftModifier),
              uint32_t(kCmdEngineInformation));
    // Ctrl+Z does have an entry. What pressing it does is checked in
    // KeysOnTheViewRunTheViewsCommandsAndCtrlZDoesNothing, where it changes neither the mesh nor
    // the wire frame.
    EXPECT_EQ(FindAccelerator(table, Qt::Key_Z, Qt::ControlModifier), 57643u);
    EXPECT_EQ(FindAccelerator(table, Qt::Key_W, Qt::NoModifier), uint32_t(kCmdToggleWireFrame));
    EXPECT_EQ(FindAccelerator(table, Qt::Key_W, Qt::ShiftModifier), std::nullopt);
    EXPECT_EQ(FindAccelerator(table, Qt::Key_F, Qt::ControlModifier), 32797u);
    // The keypad flag counts as a modifier as well: Ctrl+Minus alone finds nothing, while the same
    // keys with the keypad flag zoom out.
    EXPECT_EQ(FindAccelerator(table, Qt::Key_Minus, Qt::ControlModifier), std::nullopt);
    EXPECT_EQ(FindAccelerator(table, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier),
              uint32_t(kCmdZoomOut));
    EXPECT_EQ(FindAccelerator(table, Qt::Key_Left, Qt::KeypadModifier), uint32_t(kCmdTurnLeft));
    EXPECT_EQ(FindAccelerator(table, Qt::Key_F11, Qt::NoModifier), uint32_t(kCmdToggleFullScreen));
}

TEST_F(MainFrameTest, TheReaderFollowsTheExtensionOfThePath) {
    struct Case {
        std::string name;
        std::string bytes;
        bool loads;
    };
    // The extension is whatever follows the last dot of the whole path, in upper or lower case.
    // The bytes do not decide: "a.sab2" and "dir.stl/part" hold a valid STL box and are still
    // refused.
    const Case cases[] = {
        {"PART.STL", BinaryStlBox(), true},
        {"dir.x/part.Stl", BinaryStlBox(), true},
        {"a.obj", ObjBox(), true},
        {"a.sab2", BinaryStlBox(), false},
        {"dir.stl/part", BinaryStlBox(), false},  // the extension is ".stl/part"
        {"broken.rsm", std::string(400, 'x'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = Write(c.name, c.bytes);
        std::shared_ptr<SeenMessage> message;
        // The answer must be arranged before the load, since the message is modal and LoadMeshFile
        // does not return until it is closed. The shared record is filled in when the message
        // appears.
        if (!c.loads) message = answerNextMessage("OK");
        const QString before = frame->windowTitle();
        frame->LoadMeshFile(Q(file));
        if (c.loads) {
            // A box has six sides of two triangles each, which makes 12.
            EXPECT_EQ(ShownTriangles(), 12u);
            EXPECT_TRUE(frame->windowTitle().startsWith(Q(file.filename()) + " - "));
        } else {
            ASSERT_TRUE(message->shown);
            EXPECT_TRUE(message->text.startsWith("Failed to load the file"));
            EXPECT_EQ(message->title, "FacetraViewer");
            EXPECT_EQ(view->GetMeshObject(), nullptr);  // the scene was emptied before reading
            EXPECT_EQ(frame->windowTitle(), before);
        }
    }
}

// The file is well-formed ASCII STL but without a facet. The message has to name the file; the
// full wording for such a file is checked in
// AFileThatCannotBeShownIsRefusedWithItsReasonOnEveryWayIn.
TEST_F(MainFrameTest, ReasonsOfTheReaderAreShownBesideTheMessage) {
    const fs::path file = Write("short.stl", "solid x\nendsolid x\n");
    auto message = answerNextMessage("OK");
    frame->LoadMeshFile(Q(file));
    ASSERT_TRUE(message->shown);
    EXPECT_TRUE(message->text.contains("short.stl")) << message->text.toStdString();
}

// A load that fails leaves nothing of the mesh that was shown: neither the mesh nor its size and
// counts in the information panel.
TEST_F(MainFrameTest, AFailedLoadClearsTheInformationPanel) {
    frame->LoadMeshFile(Q(Write("box.stl", BinaryStlBox())));
    ASSERT_TRUE(view->InfoPanel()->IsVisible());
    // STL stores three corners for each facet, so the file holds 12 * 3 = 36 of them. The panel
    // shows 8 because equal corners are merged into one vertex.
    EXPECT_EQ(view->InfoPanel()->GetVertexText()->GetText(), L"8");
    auto message = answerNextMessage("OK");
    frame->LoadMeshFile(Q(Write("broken.stl", std::string(40, 'x'))));
    ASSERT_TRUE(message->shown);
    EXPECT_EQ(view->GetMeshObject(), nullptr);
    EXPECT_FALSE(view->InfoPanel()->IsVisible());
    // A good load after the failed one brings the panel back. The box has a side of 20 here, where
    // the default is 10, so the text cannot be left over from the first mesh.
    frame->LoadMeshFile(Q(Write("again.stl", BinaryStlBox(20))));
    ASSERT_TRUE(view->InfoPanel()->IsVisible());
    EXPECT_EQ(view->InfoPanel()->GetExtentText(0)->GetText(), L"20.000 mm");
}

// What a reader left out of a mesh it loaded is said once the mesh is shown: a binary file cut
// short, facets with corners that are no finite numbers.
TEST_F(MainFrameTest, WhatALoadLeftOutIsSaidBesideTheMeshShown) {
    // A binary STL file has an 80-byte header, a 4-byte facet count and 50 bytes for each facet.
    // Cut to 84 + 8 * 50 = 484 bytes, it holds 8 whole facets while its count still says 12.
    std::string cut = BinaryStlBox();
    cut.resize(84 + 8 * 50);
    std::string corrupt = BinaryStlBox();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Facet 3 (counted from 0) starts at 84 + 150 = 234. The 12 bytes after that are its normal,
    // so byte 246 is the x of its first corner. One bad corner costs the whole facet, which leaves
    // 11.
    std::memcpy(corrupt.data() + 84 + 3 * 50 + 12, &nan, 4);
    struct Case {
        std::string name, bytes;
        uint32_t triangles;
        QString note;
    } cases[] = {
        {"cut.stl", cut, 8, "it is cut short: 8 of the 12 facets its header counts were read"},
        {"corrupt.stl", corrupt, 11, "1 facet with a corner that is no finite number was skipped"},
        {"corrupt.obj", ObjBox() + "v nan 0 0\nv inf 1 1\nf -1 1 2\n", 12,
         "2 vertices with a coordinate that is no finite number were skipped, and the 1 facet "
         "that uses them"},
    };
    // Each file loads in part, so a message and a mesh are both expected. In the OBJ case the
    // index -1 means the last vertex, the one with "inf"; that added facet goes and the box keeps
    // its 12.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = Write(c.name, c.bytes);
        auto message = lookAtAndAnswerNextMessage("OK");
        frame->LoadMeshFile(Q(file));
        ASSERT_TRUE(message->shown);
        EXPECT_EQ(message->text, "Not all of the file could be loaded:\n\nMesh file \"" + Q(file) +
                                     "\": " + c.note);
        EXPECT_EQ(ShownTriangles(), c.triangles);
        EXPECT_TRUE(frame->windowTitle().startsWith(Q(file.filename()) + " - "));
        // The extent is still that of the whole box: the 8 facets left in the cut file span the
        // full width, and the skipped numbers do not enter the size.
        EXPECT_EQ(view->InfoPanel()->GetExtentText(0)->GetText(), L"10.000 mm");
    }
}

// A name that is no mesh file, or a file without a facet, is refused with the reason, whichever
// way it comes in and whatever its kind; the same text for each.
TEST_F(MainFrameTest, AFileThatCannotBeShownIsRefusedWithItsReasonOnEveryWayIn) {
    // Each case makes its file system entry through a function, because a folder, a FIFO or a
    // device cannot be written as bytes the way Write does it.
    struct Case {
        std::string name;
        std::function<void(const fs::path&)> make;
        QString reason;
    } cases[] = {
        {"folder.obj", [](const fs::path& p) { makeHostile(Hostile::Folder, p); },
         "it is a folder, not a file"},
        {"fifo.obj", [](const fs::path& p) { makeHostile(Hostile::Fifo, p); },
         "it is a FIFO, not a file"},
        {"device.obj", [](const fs::path& p) { makeHostile(Hostile::Device, p); },
         "it is a device, not a file"},
        {"folder.stl", [](const fs::path& p) { makeHostile(Hostile::Folder, p); },
         "it is a folder, not a file"},
        {"nul.stl",
         [](const fs::path& p) {
             // The text start is followed by zero bytes up to 1 GiB. resize_file extends the file
             // without writing the zeros out, so on file systems with sparse files it takes hardly
             // any disk space. The stream is closed by then, so its text comes first.
             std::ofstream(p, std::ios::binary) << "solid x ";
             fs::resize_file(p, uint64_t(1) << 30);
         },
         "it holds no facet"},
        {"vertices.obj", [](const fs::path& p) { std::ofstream(p) << "v 0 0 0\nv 1 0 0\n"; },
         "it holds no facet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = folder / c.name;
        c.make(file);
        const QString expected =
            "Failed to load the file\n\nMesh file \"" + Q(file) + "\": " + c.reason;
        for (const char* way : {"command line", "drop"}) {
            SCOPED_TRACE(way);
            // A good box is loaded before every attempt. Without it the scene could be empty
            // already, and the checks for no mesh and no panel would pass whatever the refusal
            // did.
            frame->LoadMeshFile(Q(Write("box.stl", BinaryStlBox())));
            auto message = answerNextMessage("OK");
            if (std::string(way) == "drop") {
                QMimeData mime;
                mime.setUrls({QUrl::fromLocalFile(Q(file))});
                // The enter event has to be sent first and be accepted: Qt hands a drop to the
                // widget that took the drag, not simply to the receiver named in sendEvent. Both
                // events keep a pointer to `mime`, which must outlive them.
                QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, {});
                QApplication::sendEvent(frame, &enter);
                QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, {});
                QApplication::sendEvent(frame, &drop);
            } else {
                frame->OnOpenCommandLine(Q(file));
            }
            ASSERT_TRUE(message->shown);
            EXPECT_EQ(message->text, expected);
            EXPECT_EQ(view->GetMeshObject(), nullptr);
            EXPECT_FALSE(view->InfoPanel()->IsVisible());
        }
    }
}

// The first W toggles the wire frame, Ctrl+Z and Delete must leave that state and the mesh alone,
// and the second W toggles it back. This also leaves the shared scene as the test found it.
TEST_F(MainFrameTest, KeysOnTheViewRunTheViewsCommandsAndCtrlZDoesNothing) {
    frame->LoadMeshFile(Q(Write("box.stl", BinaryStlBox())));
    auto* scene = static_cast<cScene*>(&frame->Document().Scene());
    const bool wire = scene->IsWireFrameOn();
    Key(view, Qt::Key_W);
    EXPECT_NE(scene->IsWireFrameOn(), wire);
    Key(view, Qt::Key_Z, Qt::ControlModifier);
    Key(view, Qt::Key_Delete);
    EXPECT_NE(scene->IsWireFrameOn(), wire);
    EXPECT_EQ(ShownTriangles(), 12u);
    Key(view, Qt::Key_W);
    EXPECT_EQ(scene->IsWireFrameOn(), wire);
}

// W is the view's key for the wire frame, but in a text field it must stay a letter. The test
// checks both sides: the field receives "w" and the scene's wire frame does not change.
TEST_F(MainFrameTest, TypingIntoTheOpenDialogsNameFieldInsertsTheLetters) {
    const fs::path box = Write("box.stl", BinaryStlBox());
    frame->LoadMeshFile(Q(box));
    auto* scene = static_cast<cScene*>(&frame->Document().Scene());
    const bool wire = scene->IsWireFrameOn();
    QString typed;
    // Arranged before Ctrl+O, because the key click does not return while the dialog is open.
    // "fileNameEdit" is the name field of Qt's own file dialog; if it is not found, `typed` stays
    // empty and the test fails.
    whenModalShows<QFileDialog>([&](QFileDialog* dialog) {
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (name) {
            QTest::keyClick(name, Qt::Key_W);
            typed = name->text();
        }
        dialog->reject();
    });
    Key(view, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(typed, "w");
    EXPECT_EQ(scene->IsWireFrameOn(), wire);
}

TEST_F(MainFrameTest, SaveAsWritesStlOnlyAndCtrlSNeverWritesTheOpenFile) {
    const std::string original = BinaryStlBox();
    const fs::path open = Write("open.stl", original);
    frame->LoadMeshFile(Q(open));

    // Ctrl+S is Save As: cancelled, the open file stays as it was.
    whenModalShows<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    Key(view, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(testing_support::Scratch::read(open), original);

    // Saves through the real dialog. `filter` is a position in its list of file types: 0 gives
    // binary STL, 1 gives ASCII. QFileDialog::accept is protected, so it is invoked by name
    // through the meta-object.
    auto saveAs = [&](const fs::path& target, int filter) {
        whenModalShows<QFileDialog>([target, filter](QFileDialog* dialog) {
            dialog->selectNameFilter(dialog->nameFilters()[filter]);
            dialog->selectFile(QString::fromStdString(target.string()));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        frame->OnFileSaveAs();
    };
    saveAs(folder / "binary.stl", 0);
    // A binary file of 12 facets has exactly 84 + 12 * 50 = 684 bytes, so the size alone tells it
    // from the ASCII form.
    EXPECT_EQ(fs::file_size(folder / "binary.stl"), 84u + 12u * 50u);
    saveAs(folder / "ascii.stl", 1);
    // Searching backwards from position 0 can only match at the very start, so this is a test for
    // the prefix "solid".
    EXPECT_EQ(testing_support::Scratch::read(folder / "ascii.stl").rfind("solid", 0), 0u);

    // A name that does not end in .stl is refused with a message even though an STL file type is
    // selected, and no file is made.
    auto message = answerNextMessage("OK");
    saveAs(folder / "mesh.txt", 0);
    EXPECT_TRUE(message->shown);
    EXPECT_FALSE(fs::exists(folder / "mesh.txt"));
}

// Save As onto a file the user set up keeps it as set: its permissions, and a link stays a link
// to the file that is replaced.
TEST_F(MainFrameTest, SaveAsOverAFileKeepsItsPermissionsAndItsLink) {
    frame->LoadMeshFile(Q(Write("open.stl", BinaryStlBox())));
    const fs::path target = Write("target.stl", "the earlier file");
    // Read and write for the owner, read for the group, nothing for others. A newly made file
    // would get 0644 under the common umask 022, so replacing the file without restoring its mode
    // would show.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const fs::path link = folder / "link.stl";
    // The link's target is a relative name, which the system resolves from the folder of the link
    // and not from the current folder.
    fs::create_symlink("target.stl", link);
    for (const fs::path& chosen : {target, link}) {
        SCOPED_TRACE(chosen.filename().string());
        // Two answers are arranged for one save: the file dialog itself, and the question about
        // replacing that it asks while being accepted. Both must be ready before OnFileSaveAs,
        // which blocks until they are done.
        auto replace = answerNextMessage("Yes");  // the dialog asks before replacing
        whenModalShows<QFileDialog>([chosen](QFileDialog* dialog) {
            dialog->selectFile(QString::fromStdString(chosen.string()));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        frame->OnFileSaveAs();
        EXPECT_EQ(fs::file_size(target), 84u + 12u * 50u);
        // fs::status follows a link, so it reports the mode of the file behind it, while
        // fs::is_symlink looks at the link itself. Together they show that the save went through
        // the link and did not replace it.
        EXPECT_EQ(fs::status(target).permissions(),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        EXPECT_TRUE(fs::is_symlink(link));
    }
}

// A save that fails says what the system said.
TEST_F(MainFrameTest, AFailedSaveSaysWhy) {
    frame->LoadMeshFile(Q(Write("open.stl", BinaryStlBox())));
    // Needs a small file system of its own to mount. Where the machine does not allow that, the
    // test is skipped with the reason and does not fail.
    SmallDisk disk(folder / "disk", 16 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    disk.fill(256);
    const fs::path target = disk.folder() / "full.stl";
    auto message = answerNextMessage("OK");
    whenModalShows<QFileDialog>([target](QFileDialog* dialog) {
        dialog->selectFile(QString::fromStdString(target.string()));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    frame->OnFileSaveAs();
    ASSERT_TRUE(message->shown);
    EXPECT_TRUE(message->text.startsWith("Failed to save the file \""))
        << message->text.toStdString();
    // The last line is the system's English text for a full disk. The following check makes sure
    // that no partly written file stays under the chosen name.
    EXPECT_TRUE(message->text.endsWith("full.stl\".\n\nNo space left on device"))
        << message->text.toStdString();
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(MainFrameTest, LoadsAskedForDuringALoadWaitAndCollapseIntoTheLast) {
    const QString first = Q(Write("first.stl", BinaryStlBox(1)));
    const QString second = Q(Write("second.stl", BinaryStlBox(2)));
    const QString third = Q(Write("third.stl", BinaryStlBox(3)));
    std::vector<QString> finished;
    bool nested = false;
    // The handler runs inside LoadMeshFile and holds references to locals of this test, while the
    // frame lives on. It must therefore be disconnected before the test ends.
    auto connection =
        QObject::connect(frame, &CMainFrame::loadFinished, [&](const QString& path, bool) {
            finished.push_back(path);
            if (path == first) {
                // Still inside the first load: both wait, and only the last is loaded.
                frame->LoadMeshFile(second);
                frame->LoadMeshFile(third);
                // If a load asked for here ran at once, it would add its path to `finished` before
                // returning, and the size would no longer be 1.
                nested = finished.size() != 1;
            }
        });
    frame->LoadMeshFile(first);
    QObject::disconnect(connection);
    EXPECT_FALSE(nested);
    // The second path is overwritten by the third while both wait, so it never finishes. The third
    // is already in the list when LoadMeshFile(first) returns, so a caller gets control back only
    // after the waiting load as well.
    EXPECT_EQ(finished, (std::vector<QString>{first, third}));
    EXPECT_FALSE(frame->IsLoading());
    EXPECT_TRUE(frame->windowTitle().startsWith("third.stl - "));
}

// The close is asked for from inside the signal, while the load is still running. The frame must
// stay visible until the handler has ended and be hidden once LoadMeshFile returns.
TEST_F(MainFrameTest, ACloseDuringALoadClosesAfterIt) {
    const QString file = Q(Write("box.stl", BinaryStlBox()));
    bool visibleAtEnd = true;
    auto connection = QObject::connect(frame, &CMainFrame::loadFinished, [&](const QString&, bool) {
        frame->close();
        visibleAtEnd = frame->isVisible();
    });
    frame->LoadMeshFile(file);
    QObject::disconnect(connection);
    EXPECT_TRUE(visibleAtEnd);  // the close waited
    EXPECT_FALSE(frame->isVisible());
    // Closing the last window makes Qt ask the application to quit. That request has to be used up
    // here, or it would end the event loop of a later test. The frame is shown again for the same
    // reason: later tests share it.
    spendQuitRequest();
    frame->show();
}

// Counts the pixels that are not exactly equal. Pictures of different size give INT_MAX, so a
// comparison made before the view has its old size back fails and waitUntil tries again.
int DifferingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return INT_MAX;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

TEST(FullScreenScreen, TheScreenWithMostOfTheWindowElseTheNearest) {
    const std::vector<QRect> two{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    struct Case {
        QRect window;
        int screen;
    };
    // The second window spans x 1800 to 2600, with 120 pixels on the left screen and 680 on the
    // right. The third spans 1500 to 2300, with 420 on the left and 380 on the right.
    const Case cases[] = {
        {QRect(100, 100, 800, 600), 0},
        {QRect(1800, 100, 800, 600), 1},  // mostly on the right one
        {QRect(1500, 100, 800, 600), 0},  // mostly on the left one
        {QRect(4000, 100, 300, 300), 1},  // on none: the nearest
        {QRect(-900, -900, 300, 300), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseScreen(c.window, two), c.screen);
    // With no screen at all there is no index to return, so the answer is -1 and a caller has to
    // check for it.
    EXPECT_EQ(ChooseScreen(QRect(0, 0, 10, 10), {}), -1);
}

TEST_F(MainFrameTest, FullScreenGivesTheViewBackWithItsPlaceFocusAndPicture) {
    frame->LoadMeshFile(Q(Write("box.stl", BinaryStlBox())));
    cFullScreenHostWnd* host = frame->FullScreenWindow();
    // Place and picture are taken before the first change and serve all three rounds, so a small
    // shift that added up from round to round would be noticed too.
    const QRect place = view->geometry();
    const QImage before = view->grabFramebuffer();
    // Checks the way back. Parent, central widget and focus must be right at once; geometry and
    // picture may come later, when the layout and the new context have done their work, so those
    // are waited for.
    auto expectBack = [&](const char* how) {
        SCOPED_TRACE(how);
        EXPECT_FALSE(host->IsOn());
        EXPECT_FALSE(host->isVisible());
        EXPECT_EQ(view->window(), frame);
        EXPECT_EQ(frame->centralWidget(), view);
        EXPECT_TRUE(waitUntil([&] { return view->geometry() == place; }));
        EXPECT_EQ(frame->focusWidget(), view);
        // The same picture (a couple of pixels of the overlay's anti-aliasing may differ
        // with the new context).
        EXPECT_TRUE(
            waitUntil([&] { return DifferingPixels(view->grabFramebuffer(), before) < 16; }));
    };
    // F11 goes to the view while it is still in the frame; afterwards the view's window is the
    // host. The later F11 and Escape reach the view there, which shows that its keys work in full
    // screen too.
    auto enter = [&] {
        Key(view, Qt::Key_F11);
        ASSERT_TRUE(host->IsOn());
        EXPECT_EQ(view->window(), host);
        EXPECT_EQ(host->geometry(), QGuiApplication::primaryScreen()->geometry());
        EXPECT_TRUE(waitUntil([&] { return view->size() == host->size(); }));
    };
    enter();
    Key(view, Qt::Key_F11);
    expectBack("F11");
    enter();
    Key(view, Qt::Key_Escape);
    expectBack("Escape");
    enter();
    // Closing the host window directly must also return the view to the frame, just as the keys
    // do.
    host->close();
    expectBack("close");
}

TEST_F(MainFrameTest, PictureOfTheWindowWithAMesh) {
    frame->LoadMeshFile(Q(Write("part.stl", BinaryStlBox())));
    ASSERT_EQ(ShownTriangles(), 12u);
    const QImage picture = frame->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    const char* binary = std::getenv("TESSA_TEST_BINARY_DIR");
    // This local folder hides the fixture's one. The picture goes to the named folder, or to the
    // current one if the variable is not set, so it is still there after the scratch folder has
    // been deleted.
    const fs::path folder = fs::path(binary ? binary : ".") / "screenshots";
    fs::create_directories(folder);
    EXPECT_TRUE(picture.save(QString::fromStdString((folder / "facetraviewer.png").string())));
}

TEST_F(MainFrameTest, ADropLoadsItsFirstFileWholeAndWaitsForARunningLoad) {
    std::string longName = "dropped";
    // Each step adds 61 characters until the folder and name reach 300. The length is built from
    // many short folders because file systems limit a single name, commonly to 255 bytes.
    while (folder.string().size() + longName.size() < 300)
        longName += "/" + std::string(60, 'x');
    const QString first = Q(Write(longName + "/first.stl", BinaryStlBox()));
    ASSERT_GT(first.size(), 300);
    const QString second = Q(Write("second.stl", BinaryStlBox()));
    auto drop = [&](const QList<QUrl>& urls) {
        QMimeData mime;
        mime.setUrls(urls);
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(frame, &enter);
        QDropEvent event(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(frame, &event);
    };
    std::vector<QString> finished;
    auto connection =
        QObject::connect(frame, &CMainFrame::loadFinished, [&](const QString& path, bool) {
            finished.push_back(path);
            // The guard on the size matters: the second drop ends in a loadFinished too, and
            // without the guard every load would drop the file again without end.
            if (finished.size() == 1) drop({QUrl::fromLocalFile(first)});  // during the load
        });
    drop({QUrl::fromLocalFile(second), QUrl::fromLocalFile(first), QUrl::fromLocalFile(first)});
    QObject::disconnect(connection);
    // The first drop carries three files and loads only second.stl. The one dropped during that
    // load waits and follows it. Any further file taken from the first drop would add an entry
    // here.
    EXPECT_EQ(finished, (std::vector<QString>{second, first}));
    EXPECT_TRUE(frame->windowTitle().startsWith("first.stl - "));
}

// The square 0..10 in the plane z = 0, its corners anticlockwise seen from +z: an open surface.
const char* kOpenSquare = "v 0 0 0\nv 10 0 0\nv 10 10 0\nv 0 10 0\nf 1 2 3\nf 1 3 4\n";

}  // namespace

TEST_F(MainFrameTest, AnOpenSurfaceSeenFromBehindShowsItsBackColour) {
    frame->LoadMeshFile(Q(Write("square.obj", kOpenSquare)));
    ASSERT_EQ(ShownTriangles(), 2u);
    ISceneObject* object = frame->Document().Scene().FirstObject();
    ASSERT_NE(object, nullptr);
    // The front in a grey, the back in an orange.
    object->GetDecorator().front = stColour::FromBytes(120, 120, 120);
    object->GetDecorator().back = stColour::FromBytes(255, 128, 0);
    // The overlay is switched off so that its pixels are not counted. SetEnabled returns the
    // earlier state, which is put back after the two pictures, since the view is shared.
    const int overlay = view->Overlay().SetEnabled(0);
    auto picture = [&](uint32_t command) {
        view->RouteCommand(command);
        view->Redraw(0);
        return view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    };
    const QImage fromAbove = picture(kCmdTopView), fromBelow = picture(kCmdBottomView);
    view->Overlay().SetEnabled(overlay);
    // Pixels of each side's colour, however the light brightens them.
    auto count = [](const QImage& image, auto match) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += match(image.pixelColor(x, y));
        return n;
    };
    // The orange 255, 128, 0 has a red to blue distance of 255 and passes. The grey has almost
    // equal channels and cannot pass, so no pixel counts for both sides.
    auto orange = [](QColor c) { return c.red() - c.blue() > 100 && c.green() > 100; };
    // The front colour is 120 in each channel and counts only from a red above 200, so the test
    // relies on the light brightening it.
    auto grey = [](QColor c) {
        return c.red() > 200 && std::abs(c.red() - c.blue()) < 10 &&
               std::abs(c.red() - c.green()) < 10;
    };
    const int front = count(fromAbove, grey);
    // The lower bound makes the next comparisons mean something: with an empty picture `front`
    // would be 0, and nearly any count from below would do.
    EXPECT_GT(front, 20000) << "the front side from above";
    EXPECT_EQ(count(fromAbove, orange), 0);
    // Both views look at the same square, so the back must cover at least about nine tenths of the
    // front's pixels. The tenth allows for small differences in the picture.
    EXPECT_GT(count(fromBelow, orange), front * 9 / 10) << "the back side from below";
}

TEST_F(MainFrameTest, CtrlNMakesAnUntitledDocumentAndGivesTheViewItsFirstUpdate) {
    frame->LoadMeshFile(Q(Write("box.stl", BinaryStlBox())));
    // The view is put into zoom mode first, and the ASSERT confirms it. Otherwise the later check
    // for the base mode would hold without Ctrl+N doing anything.
    view->SetZoomMode();
    ASSERT_NE(view->GetActiveModeCode(), view->GetBaseModeCode());
    Key(view, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(frame->Document().Title(), "Untitled");
    EXPECT_TRUE(frame->windowTitle().endsWith(" - Untitled"));
    EXPECT_EQ(view->GetActiveModeCode(), view->GetBaseModeCode()) << "the resting mode again";
    EXPECT_EQ(ShownTriangles(), 12u) << "the scene keeps what it shows";
}

TEST_F(MainFrameTest, TheStatusBarsLockPanesFollowTheLockKeys) {
    // The panes are found by their object names, which here equal the text they show while the
    // lock is on. An empty text means that the lock is off.
    auto pane = [&](const char* name) { return frame->StatusBar()->findChild<QLabel*>(name); };
    for (const char* name : {"CAP", "NUM", "SCRL"}) {
        ASSERT_NE(pane(name), nullptr) << name;
        EXPECT_TRUE(pane(name)->isVisible()) << name;
    }
    // Caps Lock pressed on the keyboard of the test's display, the key as the view gets it.
    auto tapCapsLock = [&] {
        ASSERT_TRUE(TapCapsLock());
        // The tap on the display changes the lock itself; the click delivers the key event to the
        // view, after which the pane is checked at once, without waiting.
        QTest::keyClick(view, Qt::Key_CapsLock);
    };
    // Caps Lock may already be on when the test starts, so the expected texts depend on the state
    // found. The second tap returns the keyboard to that state.
    const bool before = !pane("CAP")->text().isEmpty();
    tapCapsLock();
    EXPECT_EQ(pane("CAP")->text(), before ? "" : "CAP");
    tapCapsLock();
    EXPECT_EQ(pane("CAP")->text(), before ? "CAP" : "");
}

// The window walk: the main window with a mesh and its information panel, the progress window,
// the settings window that "Customize Colour Appearance" opens (with a language whose name is
// long), its colour chooser, the render engine's window, and the messages: a file that cannot be
// loaded, one loaded in part, a Save As to a name that is no STL file or onto a full disk, the
// restart notice.
class Walk : public MainFrameTest {};

TEST_F(Walk, FacetraViewerWindowsAndMessages) {
    TESSA_WALK_ONLY();
    std::string cut = BinaryStlBox();
    cut.resize(84 + 8 * 50);
    // The first file holds only the word "solid" and fails; the second is cut after 8 of 12 facets
    // and loads in part. Each brings up one message, and the long name with umlauts tests the
    // wording's layout.
    for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"broken.stl", "solid"},
                                      {"Getriebegehäuse Deckel links (Stand März).stl", cut}}) {
        SCOPED_TRACE(name);
        auto message = answerNextMessage("OK");
        frame->LoadMeshFile(Q(Write(name, bytes)));
        EXPECT_TRUE(message->shown);
    }
    frame->LoadMeshFile(Q(Write("Getriebegehäuse Deckel rechts.stl", BinaryStlBox())));
    ASSERT_TRUE(view->InfoPanel()->IsVisible());
    expectShownWhole(frame, "FacetraViewer with a mesh");

    CDialogProcess& progress = frame->Progress();
    // The progress window is driven by hand, without a load. It has to be begun before its dialog
    // can be looked at, and End comes before the next windows open.
    progress.Begin(true);
    progress.SetText(L"Loading ...");
    progress.SetPosition(55);
    ASSERT_NE(progress.Dialog(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return progress.Dialog()->isVisible(); }));
    expectShownWhole(progress.Dialog(), "FacetraViewer progress");
    progress.End();

    whenModalShows<QFileDialog>([this](QFileDialog* dialog) {
        dialog->selectFile(Q(folder / "Getriebegehäuse Deckel rechts.txt"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    auto notStl = answerNextMessage("OK");
    frame->OnFileSaveAs();
    EXPECT_TRUE(notStl->shown);
    // A save onto a full disk, where the machine lets the test make one.
    SmallDisk disk(folder / "disk", 16 * 1024);
    if (disk.mounted()) {
        disk.fill(256);
        const fs::path full = disk.folder() / "Getriebegehäuse Deckel rechts.stl";
        whenModalShows<QFileDialog>([full](QFileDialog* dialog) {
            dialog->selectFile(QString::fromStdString(full.string()));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        auto failed = answerNextMessage("OK");
        frame->OnFileSaveAs();
        EXPECT_TRUE(failed->shown);
    }

    const fs::path program = folder / "program";
    // The language file is written before the settings window is made with this program folder, so
    // that the long name is in its list from the start.
    fs::create_directories(program / "Language");
    std::u16string text =
        u"\uFEFFLANGUAGE=Deutsch (Deutschland, Österreich, Schweiz, Liechtenstein) - "
        u"Übersetzung der Oberfläche\r\n";
    std::ofstream(program / "Language" / "deutsch.lng", std::ios::binary)
        .write(reinterpret_cast<const char*>(text.data()), std::streamsize(text.size() * 2));
    CColorSettingsDialog settings(view, program);
    settings.show();
    expectShownWhole(&settings);
    whenModalShows<QColorDialog>([](QColorDialog* chooser) {
        expectShownWhole(chooser, "FacetraViewer colour chooser");
        chooser->reject();
    });
    settings.ChooseColour();
    {
        // The inner block destroys the engine window before the walk goes on with the settings
        // window.
        cRenderEngineInfoDlg engine(view->GetRenderer(), view);
        engine.show();
        expectShownWhole(&engine, "FacetraViewer render engine");
    }
    const int language = settings.LanguageList()->currentIndex();
    // Picks a row other than the current one, 0 if row 1 is selected and 1 otherwise, because the
    // restart notice expected below appears only when OK has a language change to store.
    settings.LanguageList()->setCurrentIndex(language == 1 ? 0 : 1);
    auto notice = answerNextMessage("OK");
    settings.accept();
    EXPECT_TRUE(notice->shown);
}
