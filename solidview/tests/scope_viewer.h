#pragma once
// A Solidscope form in the test program, on a hand-driven clock, and pixel counting on its
// pictures. For GUI test programs only.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cmath>
#include <memory>

#include "form_main.h"
#include "gl_view.h"
#include "scope_meshes.h"
#include "testing/display.h"
#include "testing/forms.h"
#include "testing/scratch.h"

namespace scope_test {

using solidscope::TForm1;
using testing_support::Scratch;

[[maybe_unused]] inline const bool displayChecked = (testing_support::requireDisplay(), true);

inline QApplication& application() {
    static const bool formatSet = (solidscope::useViewSurfaceFormat(), true);
    (void)formatSet;
    return testing_support::testApplication();
}

inline const std::filesystem::path kProgramFolder =
    SOLIDSCOPE_FOLDER;  // the demo part and the font

// A form on a hand-driven clock, shown; its part is loaded by advancing the clock one second.
class Viewer {
public:
    Viewer(const Scratch& scratch, std::vector<std::string> arguments,
           std::filesystem::path programFolder = kProgramFolder) {
        application();
        solidscope::StartOptions options;
        options.arguments = std::move(arguments);
        options.programFolder = std::move(programFolder);
        options.settingsFile = scratch.path("vzk3d.ini");
        options.clock = &clock;
        form = std::make_unique<TForm1>(options);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    ~Viewer() {
        form->close();
        form.reset();
        testing_support::spendQuitRequest();
    }
    void load() { clock.advance(1000); }
    QImage picture() { return form->view()->grabFramebuffer(); }

    solidview::scope::ManualClock clock;
    std::unique_ptr<TForm1> form;
};

// Pixels of the picture that match the colour (within a few levels).
inline int countPixels(const QImage& image, QColor colour, QRect area = {}, int tolerance = 6) {
    if (area.isNull()) area = image.rect();
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= tolerance &&
                std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance)
                ++count;
        }
    return count;
}

inline std::filesystem::path writeCube(const Scratch& scratch) {
    const auto file = scratch.path("parts/cube.vzk3d");
    scope_test::writePart(file, scope_test::cube(100), {200, 120, 40}, 0.5f, "S235");
    return file;
}

}  // namespace scope_test
