// Solidscope's form and OpenGL view in real windows (under Xvfb): start-up with its arguments,
// settings and errors, the picture of a cube, the timers on a hand-driven clock, the centre of
// rotation picked on the part, and the program itself.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QOpenGLContext>
#include <QScreen>
#include <QTest>
#include <clocale>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>

#include "form_main.h"
#include "gl_view.h"
#include "memory_limit.h"
#include "platform/desktop.h"
#include "scope_meshes.h"
#include "scope_viewer.h"
#include "solidview/scope/settings.h"
#include "solidview/vzk3d.h"
#include "testing/child.h"
#include "testing/display.h"
#include "testing/forms.h"
#include "testing/hostile_files.h"
#include "testing/scratch.h"
#include "testing/wait.h"
#include "testing/window_check.h"

using namespace solidview::scope;
using solidscope::TForm1;
using testing_support::Scratch;

using namespace scope_test;

TEST(SolidscopeStart, InformationLinesAndThePartFromTheArguments) {
    Scratch scratch;
    const std::string cube = writeCube(scratch).string();
    struct Case {
        std::vector<std::string> arguments;
        QStringList lines;
        bool german = false;
    } cases[] = {
        {{}, {" ", " ", " "}},
        {{cube, "Gear", "S235", "12,5"}, {"Part Name: Gear", "Material: S235", "Weight: 12.50"}},
        {{cube, "Gear", "S235", "12,5"},
         {"Part Name: Gear", "Material: S235", "Weight: 12.50"},
         true},
        {{cube, "-1", "S235", "-1"}, {" ", "Material: S235", " "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.size() > 1 ? c.arguments[1] + (c.german ? " de" : "") : "none");
        if (c.german) std::setlocale(LC_ALL, "de_DE.UTF-8");
        Viewer viewer(scratch, c.arguments);
        EXPECT_TRUE(viewer.form->informationLines().isEmpty()) << "nothing before the load";
        viewer.load();
        std::setlocale(LC_ALL, "C");
        EXPECT_EQ(viewer.form->informationLines(), c.lines);
        ASSERT_TRUE(viewer.form->viewLoaded());
        const TCW3D& part = *viewer.form->parts().current();
        EXPECT_EQ(part.name, c.arguments.empty() ? "DemoVZK3D.vzk3d" : "cube.vzk3d");
        EXPECT_FALSE(part.featureEdges.empty());
        if (!c.arguments.empty()) {
            EXPECT_EQ(part.material, c.arguments[2]);
            EXPECT_EQ(part.weight, c.arguments[3] == "-1" ? -1.0f : 12.5f);
            EXPECT_EQ(viewer.form->camera().zoom, -43.25f) << "fitted: diagonal 173 / 4";
        }
    }
}

TEST(SolidscopeStart, AWeightThatIsNoNumberLeavesItsLineBlankWithAnErrorBox) {
    Scratch scratch;
    Viewer viewer(scratch, {writeCube(scratch).string(), "Gear", "S235", "12kg"});
    auto message = testing_support::answerNextMessage("OK");
    viewer.load();
    EXPECT_TRUE(message->shown);
    EXPECT_EQ(message->icon, QMessageBox::Critical);
    EXPECT_EQ(message->text, "\"12kg\" is not a valid floating point value");
    EXPECT_EQ(viewer.form->informationLines(),
              (QStringList{"Part Name: Gear", "Material: S235", " "}));
    EXPECT_TRUE(viewer.form->viewLoaded());
}

TEST(SolidscopeStart, AMissingFileShowsAnErrorAndAnEmptyInertView) {
    Scratch scratch;
    Viewer viewer(scratch, {scratch.path("nowhere.vzk3d").string(), "Gear"});
    auto message = testing_support::answerNextMessage("OK");
    viewer.load();
    EXPECT_TRUE(message->shown);
    EXPECT_NE(message->text.indexOf("nowhere.vzk3d"), -1) << message->text.toStdString();
    EXPECT_EQ(viewer.form->informationLines(), (QStringList{"Part Name: Gear", " ", " "}));
    EXPECT_FALSE(viewer.form->viewLoaded());
    EXPECT_EQ(viewer.form->parts().size(), 1u) << "the part stays in the list, without data";

    const Camera before = viewer.form->camera();
    QWidget* view = viewer.form->view();
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(view, QPoint(200, 150));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(200, 150));
    EXPECT_EQ(viewer.form->camera().side, before.side);
    EXPECT_EQ(viewer.form->camera().up, before.up);
    // The background only: white.
    const QImage picture = viewer.picture();
    EXPECT_EQ(countPixels(picture, Qt::white), picture.width() * picture.height());
}

TEST(SolidscopeStart, TheNavigationStyleComesFromTheSettingsFileInAnyCase) {
    struct Case {
        const char* text;
        bool asCatia;
    } cases[] = {{"[steuernwiecatia]\r\nChecked=1\r\n", true},
                 {"[SteuernWieCatia]\r\ncHeCkEd=1\r\n", true},
                 {"[steuernwiecatia]\r\nChecked=0\r\n", false},
                 {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Scratch scratch;
        scratch.write("vzk3d.ini", c.text);
        Viewer viewer(scratch, {writeCube(scratch).string()});
        EXPECT_EQ(viewer.form->RadioButton2->isChecked(), c.asCatia);
        EXPECT_EQ(viewer.form->RadioButton1->isChecked(), !c.asCatia);
        EXPECT_EQ(viewer.form->navigator().style,
                  c.asCatia ? NavigationStyle::AsCatia : NavigationStyle::Typical);
    }
}

TEST(SolidscopeStart, AFontThatWillNotLoadIsReportedOnceAfterTwoAttempts) {
    Scratch scratch;
    std::filesystem::create_directories(scratch.path("bare"));
    auto fontMessage = testing_support::answerNextMessage("OK");
    Viewer viewer(scratch, {writeCube(scratch).string(), "Gear"}, scratch.path("bare"));
    EXPECT_TRUE(fontMessage->shown);
    EXPECT_EQ(fontMessage->text, TForm1::kFontFailed);
    EXPECT_EQ(viewer.form->fontLoadAttempts(), 2);
    // The view still works, with the form's font for its texts.
    viewer.load();
    EXPECT_TRUE(viewer.form->viewLoaded());
    EXPECT_GT(countPixels(viewer.picture(), Qt::black, QRect(5, 5, 200, 30), 60), 0);
}

TEST(SolidscopeTimers, WelcomeTextAndContinuousDrawingStopAfterTenSecondsAndAResizeRestarts) {
    Scratch scratch;
    Viewer viewer(scratch, {writeCube(scratch).string()});
    TForm1& form = *viewer.form;
    auto& clock = viewer.clock;
    EXPECT_EQ(form.Label3->text(), TForm1::kWelcome);
    EXPECT_TRUE(clock.timerEnabled(form.timer1()));
    viewer.load();
    EXPECT_FALSE(clock.timerEnabled(form.timer3())) << "the load runs once";
    clock.advance(8998);
    EXPECT_EQ(form.Label3->text(), TForm1::kWelcome);
    EXPECT_TRUE(clock.timerEnabled(form.timer1()));
    clock.advance(2);
    EXPECT_EQ(form.Label3->text(), "");
    EXPECT_FALSE(clock.timerEnabled(form.timer1()));
    EXPECT_FALSE(clock.timerEnabled(form.timer2()));

    form.resize(form.width() + 40, form.height() + 20);
    EXPECT_TRUE(testing_support::waitUntil([&] { return clock.timerEnabled(form.timer1()); }));
    EXPECT_TRUE(clock.timerEnabled(form.timer2()));
    clock.advance(10000);
    EXPECT_FALSE(clock.timerEnabled(form.timer1()));
}

TEST(SolidscopeView, APictureOfTheCubeWithItsEdgesAndOverlays) {
    Scratch scratch;
    Viewer viewer(scratch, {writeCube(scratch).string(), "Gear", "S235", "12,5"});
    viewer.load();
    TForm1& form = *viewer.form;
    const QColor edge(51, 51, 51), face(200, 120, 40);
    const QRect textArea(5, 5, 200, 50);

    QImage picture = viewer.picture();
    const int w = picture.width(), h = picture.height();
    const QRect triadArea(w - 80, h - 80, 80, 80);
    const QRect partArea(w / 4, h / 6, w / 2, 2 * h / 3);  // clear of the texts and the axes
    EXPECT_GT(countPixels(picture, edge, partArea, 30), 200) << "the outline";
    EXPECT_GT(countPixels(picture, Qt::black, textArea, 60), 50) << "the information lines";
    EXPECT_GT(countPixels(picture, QColor(204, 0, 0), triadArea, 40), 10) << "the x axis";
    EXPECT_EQ(countPixels(picture, Qt::blue, {}, 10), 0) << "no rotation ball";
    EXPECT_TRUE(form.windowTitle().endsWith(" (OpenGL: no error)"))
        << form.windowTitle().toStdString();
    EXPECT_TRUE(form.windowTitle().startsWith("VZK 3D VIEWER - Version 22nd of June"));
    // A picture for people.
    const int frames = form.view()->framesDrawn();
    form.drawFrame();
    EXPECT_TRUE(testing_support::waitUntil([&] { return form.view()->framesDrawn() > frames; }));
    QApplication::processEvents();
    if (const char* folder = std::getenv("TESSA_TEST_BINARY_DIR"))
        form.screen()->grabWindow(form.winId()).save(QString(folder) + "/solidscope_cube.png");

    form.CheckBox5->setChecked(false);
    picture = viewer.picture();
    EXPECT_LT(countPixels(picture, edge, partArea, 30), 20) << "no outline";
    EXPECT_GT(countPixels(picture, face, {}, 120), 1000) << "the shaded faces stay";

    form.CheckBox1->setChecked(false);
    form.CheckBox2->setChecked(false);
    picture = viewer.picture();
    EXPECT_EQ(countPixels(picture, Qt::black, textArea, 60), 0);
    EXPECT_EQ(countPixels(picture, QColor(204, 0, 0), triadArea, 40), 0);

    form.CheckBox6->setChecked(true);
    picture = viewer.picture();
    const int radius = std::min(w, h) / 2 - 10;
    EXPECT_EQ(form.renderer().ballRadius(), radius);
    // Each circle is seen as an ellipse whose long axis is the radius.
    double farthest = 0;
    int ballPixels = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (c.blue() > 200 && c.red() < 60 && c.green() < 60) {
                ++ballPixels;
                farthest = std::max(farthest, std::hypot(x - w / 2.0, y - h / 2.0));
            }
        }
    EXPECT_GT(ballPixels, 100);
    EXPECT_NEAR(farthest, radius, 2.5);
}

// The Close button's picture is higher than the button: it is drawn inside the button's edge,
// whose lines show above and below it as on the same button without a picture.
TEST(SolidscopeView, TheCloseGlyphLeavesTheButtonsEdgeWhole) {
    Scratch scratch;
    Viewer viewer(scratch, {});
    TColorButton* close = viewer.form->CloseButton;
    const QImage withGlyph = close->grab().toImage();
    EXPECT_GT(countPixels(withGlyph, QColor(200, 40, 40), {}, 40), 20) << "the red cross shows";
    close->setGlyph(QImage());
    const QImage plain = close->grab().toImage();
    ASSERT_EQ(withGlyph.size(), plain.size());
    const int w = plain.width(), h = plain.height();
    int differing = 0;
    for (int y : {0, 1, h - 2, h - 1})
        for (int x = 0; x < w; ++x)
            differing += withGlyph.pixel(x, y) != plain.pixel(x, y);
    for (int x : {0, 1, w - 2, w - 1})
        for (int y = 0; y < h; ++y)
            differing += withGlyph.pixel(x, y) != plain.pixel(x, y);
    EXPECT_EQ(differing, 0) << "edge pixels painted over by the picture";
}

TEST(SolidscopeView, APartWhoseFileCarriesNoNormalsIsLitAsOneThatDoes) {
    // Many STL writers leave every facet normal at 0 0 0; Meshflip keeps them so.
    Scratch scratch;
    const Mesh withNormals = cube(100);
    Mesh without = withNormals;
    std::fill(without.normals.begin(), without.normals.end(), 0.0f);
    QImage pictures[2];
    int i = 0;
    for (const Mesh* mesh : std::initializer_list<const Mesh*>{&withNormals, &without}) {
        const auto file = scratch.path("cube" + std::to_string(i) + ".vzk3d");
        writePart(file, *mesh);
        Viewer viewer(scratch, {file.string()});
        viewer.load();
        viewer.form->SB7ISO1Click();
        pictures[i++] = viewer.picture();
    }
    ASSERT_EQ(pictures[0].size(), pictures[1].size());
    int differing = 0;
    for (int y = 0; y < pictures[0].height(); ++y)
        for (int x = 0; x < pictures[0].width(); ++x) {
            const QColor a = pictures[0].pixelColor(x, y), b = pictures[1].pixelColor(x, y);
            differing += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                             std::abs(a.blue() - b.blue()) >
                         12;
        }
    EXPECT_LT(differing, 50) << "the faces are shaded as with their normals";
    // Lit, not the dark silhouette of the ambient light alone.
    int lit = 0;
    for (int y = 0; y < pictures[1].height(); ++y)
        for (int x = 0; x < pictures[1].width(); ++x) {
            const QColor c = pictures[1].pixelColor(x, y);
            lit += c.red() > 100 && c.blue() < 100;
        }
    EXPECT_GT(lit, 5000);
}

TEST(SolidscopeView, AQuickMiddleClickRecentresOnThePartNotOnTheBackground) {
    Scratch scratch;
    Viewer viewer(scratch, {writeCube(scratch).string()});
    viewer.load();
    TForm1& form = *viewer.form;
    form.SB1AVOClick();  // from the top: the cube's top face fills the middle
    QWidget* view = form.view();
    const QPoint middle(view->width() / 2 + 20, view->height() / 2 - 15);
    const Vec3d pivot = form.camera().pivot;

    auto click = [&](QPoint at, uint32_t heldMs) {
        QTest::mousePress(view, Qt::MiddleButton, {}, at);
        viewer.clock.advance(heldMs);
        QTest::mouseRelease(view, Qt::MiddleButton, {}, at);
    };
    click(QPoint(5, 5), 100);  // the background
    EXPECT_EQ(form.camera().pivot, pivot);
    click(middle, 450);  // too slow
    EXPECT_EQ(form.camera().pivot, pivot);
    click(middle, 100);
    const Vec3d picked = form.camera().pivot;
    EXPECT_NE(picked, pivot);
    EXPECT_NEAR(picked.z, 100, 0.5) << "on the top face";
    EXPECT_GT(picked.x, 0);
    EXPECT_LT(picked.x, 100);
    EXPECT_GT(picked.y, 0);
    EXPECT_LT(picked.y, 100);
    EXPECT_EQ(form.camera().panX, 0);
    // The clicked point is now in the middle of the view.
    EXPECT_EQ(form.view()->PickPart(view->width() / 2, view->height() / 2), 0);
    const Vec3d again = form.view()->UnprojectCursor(view->width() / 2, view->height() / 2);
    EXPECT_NEAR(again.x, picked.x, 1.0);
    EXPECT_NEAR(again.y, picked.y, 1.0);
}

TEST(SolidscopeProgram, DrawsThePartAndEndsWhenClosed) {
    Scratch scratch;
    application();
    testing_support::Child viewer(SOLIDSCOPE_PROGRAM,
                                  {writeCube(scratch).string(), "Gear", "S235", "12,5"},
                                  {{"XDG_DATA_HOME=" + scratch.path("data").string()}, false, {}});
    // The caption names the OpenGL state once a frame is drawn.
    platform::desktop::WindowHandle window{};
    ASSERT_TRUE(testing_support::waitUntil(
        [&] {
            window = platform::desktop::findWindow(
                "TForm1", "VZK 3D VIEWER - Version 22nd of June (OpenGL: no error)");
            return window != platform::desktop::WindowHandle{};
        },
        std::chrono::seconds(20)));
    EXPECT_TRUE(std::filesystem::exists(scratch.path("data/vzk3d")));
    platform::desktop::postClose(window);
    EXPECT_EQ(viewer.wait(std::chrono::seconds(10)), 0);
}

namespace {

// The program shows its error box beside its window (not instead of it); both are closed in
// turn, and the program ends as usual.
void expectErrorBoxThenClose(testing_support::Child& viewer, std::chrono::seconds deadline) {
    const auto windowOf = [&](const char* formClass) {
        for (const auto& w : platform::desktop::topLevelWindows())
            if (w.processId == uint32_t(viewer.pid()) && w.className == formClass && w.visible)
                return w.handle;
        return platform::desktop::WindowHandle{};
    };
    platform::desktop::WindowHandle box{};
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return (box = windowOf("TMessageForm")) != platform::desktop::WindowHandle{}; },
        deadline))
        << (viewer.running() ? "no error box" : "the program ended");
    const platform::desktop::WindowHandle window = windowOf("TForm1");
    EXPECT_NE(window, platform::desktop::WindowHandle{});
    platform::desktop::postClose(box);
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return windowOf("TMessageForm") == platform::desktop::WindowHandle{}; }));
    platform::desktop::postClose(window);
    EXPECT_EQ(viewer.wait(std::chrono::seconds(10)), 0);
}

}  // namespace

// Started on a name that is no part file (a folder, a FIFO, a device, a file larger than any part
// file), the program says so in its error box once its window stands, instead of aborting or
// waiting for the FIFO's writer, and ends as usual when it is closed.
TEST(SolidscopeProgram, ANameThatIsNoPartFileIsReported) {
    Scratch scratch;
    application();
    for (const testing_support::Hostile kind : testing_support::kHostileKinds) {
        SCOPED_TRACE(testing_support::describe(kind));
        const std::filesystem::path part =
            scratch.path(std::string(testing_support::describe(kind)) + ".vzk3d");
        testing_support::makeHostile(kind, part, solidview::kMaxVzk3dBytes);
        testing_support::Child viewer(
            SOLIDSCOPE_PROGRAM, {part.string(), "Gear", "S235", "12,5"},
            {{"XDG_DATA_HOME=" + scratch.path("data").string()}, false, {}});
        expectErrorBoxThenClose(viewer, std::chrono::seconds(30));
    }
}

// A part file within the program's bound whose facets need more memory than the machine gives
// (some 43 million, 1.5 GB for each of two arrays) is reported in the error box, naming the
// file, instead of ending the program. The program runs with an address space that leaves room
// for its own work but not for such a part, so that the allocation fails at once.
TEST(SolidscopeProgram, APartTooLargeForTheMemoryIsReported) {
    SKIP_WHERE_A_FAILED_ALLOCATION_ENDS_THE_PROGRAM();
    Scratch scratch;
    application();
    const std::vector<std::string> environment{"XDG_DATA_HOME=" + scratch.path("data").string()};
    // What the program takes with a small part.
    uint64_t peak = 0;
    {
        testing_support::Child viewer(SOLIDSCOPE_PROGRAM, {writeCube(scratch).string()},
                                      {environment, false, {}});
        ASSERT_TRUE(testing_support::waitUntil(
            [&] {
                return platform::desktop::findWindow(
                           "TForm1", "VZK 3D VIEWER - Version 22nd of June (OpenGL: no error)") !=
                       platform::desktop::WindowHandle{};
            },
            std::chrono::seconds(20)));
        peak = solidview_test::memoryBytes(std::to_string(viewer.pid()), "VmPeak");
        viewer.stop();
    }
    ASSERT_GT(peak, 0u);

    const std::filesystem::path part = scratch.path("large.vzk3d");
    const int32_t facets = 42900000;
    {
        std::string head = *solidview::vzk3dHead(solidview::Vzk3dStamp{}, 0);
        std::memcpy(head.data() + 84, &facets, 4);
        std::ofstream(part, std::ios::binary) << head;
    }
    std::filesystem::resize_file(part, 104 + 50 * uint64_t(facets));
    ASSERT_LT(std::filesystem::file_size(part), solidview::kMaxVzk3dBytes);
    testing_support::Child viewer("prlimit",
                                  {"--as=" + std::to_string(peak + (uint64_t(768) << 20)), "--",
                                   SOLIDSCOPE_PROGRAM, part.string(), "Gear", "S235", "12,5"},
                                  {environment, false, {}});
    expectErrorBoxThenClose(viewer, std::chrono::seconds(60));
}

namespace {

// Where the user clicks a control of Solidscope's window: the same form in this program, of the
// same size, tells where the control lies; the options panel is opened first when asked.
platform::desktop::Point clickPoint(const QString& control, bool optionsShown) {
    Scratch scratch;
    Viewer viewer(scratch, {});
    viewer.form->setOptionsPanelShown(optionsShown);
    auto* widget = viewer.form->findChild<QWidget*>(control);
    EXPECT_NE(widget, nullptr) << control.toStdString();
    if (!widget) return {};
    const QPoint centre = widget->mapTo(viewer.form.get(), widget->rect().center());
    return {centre.x(), centre.y()};
}

// Solidscope started as Strukton starts it, on the part with its name, material and weight.
struct RunningViewer {
    explicit RunningViewer(const std::filesystem::path& part)
        : child(SOLIDSCOPE_PROGRAM, {part.string(), "Gear", "S235", "12,5"}) {
        // The caption names the OpenGL state once the first frame is drawn.
        EXPECT_TRUE(testing_support::waitUntil(
            [&] {
                for (auto handle : platform::desktop::findWindows("TForm1")) {
                    const auto info = platform::desktop::windowInfo(handle);
                    if (info && info->processId == uint32_t(child.pid()) &&
                        info->caption == "VZK 3D VIEWER - Version 22nd of June (OpenGL: no error)")
                        window = handle;
                }
                return window != 0;
            },
            std::chrono::seconds(20)));
    }
    void close() {
        EXPECT_TRUE(platform::desktop::postClose(window));
        EXPECT_EQ(child.wait(std::chrono::seconds(10)), 0);
    }
    testing_support::Child child;
    platform::desktop::WindowHandle window = 0;
};

// The stored navigation style once the options panel is closed: the "Checked=" line of the
// settings file, waited for.
std::string storedNavigationStyle(const std::filesystem::path& file) {
    std::string line;
    testing_support::waitUntil(
        [&] {
            std::error_code ec;
            if (!std::filesystem::exists(file, ec)) return false;
            const std::string text = Scratch::read(file);
            const auto at = text.find("Checked=");
            if (at == std::string::npos || text.find('\n', at) == std::string::npos) return false;
            line = text.substr(at, text.find('\n', at) - at);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return true;
        },
        std::chrono::seconds(10));
    return line;
}

}  // namespace

// A user of the running program chooses the CATIA navigation in the options panel; the choice is
// in the settings file when the panel closes, and the next start of the program takes it from
// there: closing the panel again, without touching the choice, stores it anew.
TEST(SolidscopeProgram, TheNavigationStyleChosenInTheOptionsSurvivesARestart) {
    Scratch scratch(Scratch::Home::Own);
    application();
    const auto options = clickPoint("SpeedButton6", false);
    const auto asCatia = clickPoint("RadioButton2", true);
    const auto closeOptions = clickPoint("Button9", true);
    const auto part = writeCube(scratch);
    const std::filesystem::path settings = SettingsFile();
    ASSERT_EQ(settings.parent_path().parent_path(), scratch.home() / ".local" / "share");
    ASSERT_FALSE(std::filesystem::exists(settings));

    {
        RunningViewer viewer(part);
        ASSERT_NE(viewer.window, 0u);
        const auto rect = platform::desktop::windowRect(viewer.window);
        ASSERT_TRUE(rect);
        EXPECT_EQ(rect->width, 882);
        EXPECT_EQ(rect->height, 601);
        ASSERT_TRUE(platform::desktop::postClickAt(viewer.window, options));
        ASSERT_TRUE(platform::desktop::postClickAt(viewer.window, asCatia));
        ASSERT_TRUE(platform::desktop::postClickAt(viewer.window, closeOptions));
        EXPECT_EQ(storedNavigationStyle(settings), "Checked=1");
        viewer.close();
    }
    {
        RunningViewer viewer(part);
        ASSERT_NE(viewer.window, 0u);
        // The style was read when the window was shown; what the panel stores now is what the
        // program holds.
        ASSERT_TRUE(std::filesystem::remove(settings));
        ASSERT_TRUE(platform::desktop::postClickAt(viewer.window, options));
        ASSERT_TRUE(platform::desktop::postClickAt(viewer.window, closeOptions));
        EXPECT_EQ(storedNavigationStyle(settings), "Checked=1");
        viewer.close();
    }
}

TEST(SolidscopeProgram, WithoutOpenGlItEndsWithAnErrorLine) {
    Scratch scratch;
    testing_support::Child viewer(
        SOLIDSCOPE_PROGRAM, {},
        {{"QT_XCB_GL_INTEGRATION=none", "XDG_DATA_HOME=" + scratch.path("data").string()},
         false,
         scratch.path("output.txt")});
    const auto code = viewer.wait(std::chrono::seconds(20));
    ASSERT_TRUE(code);
    EXPECT_NE(*code, 0);
    EXPECT_NE(Scratch::read(scratch.path("output.txt")).find("no OpenGL context"),
              std::string::npos);
}

// The window walk: the window with a part, with its options panel and in section mode, and its
// messages: an error (a part file that is missing, with a weight that is no number), the font
// that will not load and the function that is not yet there.
TEST(Walk, SolidscopeWindowAndMessages) {
    application();  // before the walk puts its rule in force on the application
    TESSA_WALK_ONLY();
    Scratch scratch;
    {
        Viewer viewer(scratch, {writeCube(scratch).string(), "Gear", "S235", "12,5"});
        viewer.load();
        // However narrow the screen made the window, each tool button lies inside it.
        for (TOutlookBtn* button : viewer.form->toolButtons) {
            if (!button->isVisibleTo(viewer.form.get())) continue;
            const QRect place(button->mapTo(viewer.form.get(), QPoint(0, 0)), button->size());
            EXPECT_TRUE(viewer.form->rect().contains(place))
                << button->objectName().toStdString() << " at " << place.x() << " in "
                << viewer.form->width();
        }
        testing_support::expectShownWhole(viewer.form.get(), "Solidscope with a part");
        viewer.form->setOptionsPanelShown(true);
        testing_support::expectShownWhole(viewer.form.get(), "Solidscope with its options");
        viewer.form->Button1Click();
        testing_support::expectShownWhole(viewer.form.get(),
                                          "Solidscope in section mode with its options");
        viewer.form->setOptionsPanelShown(false);
        testing_support::expectShownWhole(viewer.form.get(), "Solidscope in section mode");
        viewer.form->Button1Click();
        auto notYet = testing_support::answerNextMessage("OK");
        viewer.form->SpeedButton11Click();
        EXPECT_TRUE(notYet->shown);
    }
    {
        Viewer viewer(
            scratch,
            {scratch.path("a folder of parts that is not there/Gearbox housing.vzk3d").string(),
             "Gear", "S235", "12kg"});
        testing_support::ModalAnswers answers;
        viewer.load();
        EXPECT_EQ(answers.messages.size(), 2u);
    }
    std::filesystem::create_directories(scratch.path("bare"));
    auto fontMessage = testing_support::answerNextMessage("OK");
    Viewer viewer(scratch, {}, scratch.path("bare"));
    EXPECT_TRUE(fontMessage->shown);
}
