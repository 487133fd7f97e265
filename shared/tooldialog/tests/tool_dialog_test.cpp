// The tool dialog base as a real window on the test's X server, next to the window of another
// program (the CATIA stand-in): when its activation steps run, and its logo.

#include "tooldialog/tool_dialog.h"
#include "tooldialog/placement.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "myfunctions/messages.h"
#include "myfunctions/settings.h"
#include "platform/desktop.h"
#include "platform/window_class.h"
#include "testing/display.h"
#include "testing/tool_session.h"
#include "testing/window_check.h"

using namespace tooldialog;
using namespace std::chrono_literals;
using testing_support::waitUntil;
namespace desktop = platform::desktop;

namespace {

[[maybe_unused]] const bool displayChecked = (testing_support::requireDisplay(), true);

QApplication& testApplication() {
    static int argc = 1;
    static char name[] = "tooldialog_gui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);  // never destroyed, see qt_app.h
    return *app;
}

ToolParameters probeParameters() {
    ToolParameters p;
    p.displayTitle = "Probe";
    p.launcherCheck = false;
    p.macroStart = MacroStart::Own;
    return p;
}

// A tool with no options of its own, whose macro start and program end are counted instead of
// done, so that the test program runs on.
class ProbeDialog : public ToolDialog {
public:
    ProbeDialog() : ToolDialog(probeParameters(), {"Probe"}) { setDesignedClientSize(434, 159); }

    int macroStarts = 0;
    bool ended = false;

    using ToolDialog::instantStartBox;
    void information() { showMessage("A message of its own", "Probe", MessageKind::Information); }
    desktop::WindowHandle handle() const {
        return static_cast<desktop::WindowHandle>(windowHandle()->winId());
    }

protected:
    void readToolOptions() override {}
    void writeToolOptions() override {}
    MacroResult ownMacroStart() override {
        ++macroStarts;
        return {MacroOutcome::Started, {}};
    }
    void endProgram() override {
        ended = true;
        hide();
    }
};

// Waits until the dialog is placed and active.
bool openAndActive(ProbeDialog& dialog) {
    return waitUntil([&] { return dialog.state() == DialogState::Open && dialog.isActiveWindow(); },
                     8s);
}

// Every event posted so far has been handled: the dialog's own reaction to an activation is
// posted when the activation arrives.
bool postedEventsHandled(QObject* context) {
    bool handled = false;
    QTimer::singleShot(0, context, [&] { handled = true; });
    return waitUntil([&] { return handled; }, 5s);
}

// Shows one of the dialog's own message boxes and closes it as the user would, through the
// window system.
void showAndCloseOwnMessage(ProbeDialog& dialog) {
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() &&
                platform::desktop::formClassName(w) == MyFunctions::kMessageFormClass)
                desktop::postClose(static_cast<desktop::WindowHandle>(w->windowHandle()->winId()));
    });
    closer.start();
    dialog.information();  // returns once the box is closed
}

}  // namespace

// Going to another program and coming back leaves the dialog where the user moved it, and a
// ticked InstantStart does not start the macro. A secondary form or a message box of its own
// closing runs the steps again: the dialog goes back to its stored place, and InstantStart acts.
TEST(ToolDialogWindow, StepsRunAgainOnlyFromItsOwnWindows) {
    testApplication();
    tool_session::Session session({});
    ASSERT_TRUE(session.startCatia());
    const QPoint stored(300, 200);
    MyFunctions::WriteRegInteger("Tessa\\Probe", "Left", stored.x());
    MyFunctions::WriteRegInteger("Tessa\\Probe", "Top", stored.y());
    ProbeDialog dialog;
    dialog.show();
    ASSERT_TRUE(openAndActive(dialog));
    const QPoint moved(150, 290);
    dialog.move(moved);
    ASSERT_TRUE(waitUntil([&] { return dialog.pos() == moved; }, 5s));
    dialog.instantStartBox()->setChecked(true);

    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(desktop::activate(session.catiaWindow()));
        // The program hears that it lost the front a moment after the input focus left it.
        ASSERT_TRUE(waitUntil([] { return QGuiApplication::focusWindow() == nullptr; }, 5s));
        ASSERT_TRUE(desktop::activate(dialog.handle()));
        ASSERT_TRUE(waitUntil([&] { return dialog.isActiveWindow(); }, 5s));
        ASSERT_TRUE(postedEventsHandled(&dialog));
        EXPECT_EQ(dialog.pos(), moved) << "round " << round;
        EXPECT_EQ(dialog.macroStarts, 0) << "round " << round;
        EXPECT_EQ(dialog.state(), DialogState::Open) << "round " << round;
    }

    dialog.instantStartBox()->setChecked(false);
    const auto backAtItsPlace = [&] {
        return waitUntil([&] { return dialog.geometry().topLeft() == stored; }, 5s);
    };
    // A secondary form closes, and the dialog gets the focus back (without a window manager, as
    // here, from the test).
    if (!desktop::windowManagerRunning()) {
        {
            QDialog secondary(&dialog);
            secondary.resize(200, 100);
            QTimer closer;
            closer.setInterval(20);
            QObject::connect(&closer, &QTimer::timeout, [&] {
                if (secondary.isActiveWindow())
                    desktop::postClose(
                        static_cast<desktop::WindowHandle>(secondary.windowHandle()->winId()));
            });
            closer.start();
            secondary.exec();
        }
        desktop::activate(dialog.handle());
        ASSERT_TRUE(waitUntil([&] { return dialog.isActiveWindow(); }, 5s));
        ASSERT_TRUE(postedEventsHandled(&dialog));
        EXPECT_TRUE(backAtItsPlace());
        EXPECT_EQ(dialog.state(), DialogState::Open);
        dialog.move(moved);
        ASSERT_TRUE(waitUntil([&] { return dialog.pos() == moved; }, 5s));
    }

    showAndCloseOwnMessage(dialog);
    EXPECT_TRUE(backAtItsPlace());
    EXPECT_EQ(dialog.macroStarts, 0);
    EXPECT_EQ(dialog.state(), DialogState::Open);

    dialog.instantStartBox()->setChecked(true);
    showAndCloseOwnMessage(dialog);
    EXPECT_EQ(dialog.macroStarts, 1);
    EXPECT_EQ(dialog.state(), DialogState::Ended);
    EXPECT_TRUE(dialog.ended);
}

// Closed and opened again, the dialog comes back to the same place, with or without a window
// manager around it.
TEST(ToolDialogWindow, StoredPlaceHoldsFromStartToStart) {
    testApplication();
    tool_session::Session session({});
    MyFunctions::WriteRegInteger("Tessa\\Probe", "Left", 300);
    MyFunctions::WriteRegInteger("Tessa\\Probe", "Top", 200);
    for (int start = 0; start < 3; ++start) {
        ProbeDialog dialog;
        dialog.show();
        ASSERT_TRUE(openAndActive(dialog));
        ASSERT_TRUE(waitUntil([&] { return dialog.geometry().topLeft() == QPoint(300, 200); }, 5s))
            << "start " << start;
        dialog.close();
        ASSERT_TRUE(dialog.ended);
        EXPECT_EQ(MyFunctions::ReadRegInteger("Tessa\\Probe", "Left", 0), 300) << "start " << start;
        EXPECT_EQ(MyFunctions::ReadRegInteger("Tessa\\Probe", "Top", 0), 200) << "start " << start;
    }
}

// The logo: a picture with transparent parts, at the bottom left, through which the form's
// colour shows.
TEST(ToolDialogWindow, LogoIsATransparentPictureBottomLeft) {
    testApplication();
    tool_session::Session session({});
    ProbeDialog dialog;
    dialog.show();
    ASSERT_TRUE(openAndActive(dialog));

    auto* logo = dialog.findChild<QLabel*>("Logo");
    ASSERT_NE(logo, nullptr);
    ASSERT_TRUE(logo->isVisible());
    const QImage picture = logo->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(picture.isNull());
    ASSERT_TRUE(picture.hasAlphaChannel());
    QPoint clear(-1, -1), solid(-1, -1);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const int alpha = qAlpha(picture.pixel(x, y));
            if (alpha == 0 && clear.x() < 0) clear = {x, y};
            if (alpha == 255 && solid.x() < 0) solid = {x, y};
        }
    ASSERT_GE(clear.x(), 0) << "no transparent pixel";
    ASSERT_GE(solid.x(), 0) << "no opaque pixel";

    // Bottom left: in the lowest row of the dialog, left of the buttons, within the margins.
    const QRect client = dialog.rect();
    const QRect at = logo->geometry();
    EXPECT_LE(at.left(), 10);
    EXPECT_LE(client.bottom() - at.bottom(), 10);
    auto* apply = dialog.findChild<QPushButton*>("ApplyBtn");
    ASSERT_NE(apply, nullptr);
    EXPECT_LT(at.right(), apply->geometry().left());
    EXPECT_GT(at.top(), client.height() / 2);

    // As drawn: the form's colour where the picture is clear, the picture where it is opaque.
    const QImage shown = dialog.grab().toImage();
    const QPoint offset = at.topLeft() + logo->contentsRect().topLeft();
    const QColor form = dialog.palette().color(QPalette::Window);
    EXPECT_EQ(QColor(shown.pixel(offset + clear)).rgb(), form.rgb());
    EXPECT_EQ(QColor(shown.pixel(offset + solid)).rgb(), QColor(picture.pixel(solid)).rgb());
}

// The dialog's own messages leave it where it was placed (centred, no stored place), with or
// without a window manager, and its logo as it was on the screen: transparent where the picture
// is clear.
TEST(ToolDialogWindow, PlaceAndLogoHoldAcrossItsOwnMessages) {
    testApplication();
    tool_session::Session session({});
    ProbeDialog dialog;
    dialog.show();
    ASSERT_TRUE(openAndActive(dialog));
    auto* logo = dialog.findChild<QLabel*>("Logo");
    ASSERT_NE(logo, nullptr);
    // Centred by its client area on the primary screen.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const ScreenRect primary{screen.x(), screen.y(), screen.width(), screen.height()};
    const FormPosition centre =
        placeForm({}, {}, dialog.width(), dialog.height(), primary, primary);
    const QPoint placed(centre.left, centre.top);
    ASSERT_TRUE(waitUntil([&] { return dialog.geometry().topLeft() == placed; }, 5s))
        << dialog.geometry().x() << "," << dialog.geometry().y();
    const QColor form = dialog.palette().color(QPalette::Window);
    const QImage picture = logo->pixmap().toImage();
    const QPoint clear = [&] {
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (qAlpha(picture.pixel(x, y)) == 0) return QPoint(x, y);
        return QPoint(-1, -1);
    }();
    ASSERT_GE(clear.x(), 0);
    const QPoint inLogo = logo->contentsRect().topLeft() + clear;
    for (int message = 0; message < 2; ++message) {
        SCOPED_TRACE("message " + std::to_string(message));
        showAndCloseOwnMessage(dialog);
        // The focus back on the dialog as the user would get it, by a click on the dialog, where
        // it does not come back by itself (never without a window manager; late on a busy one,
        // which may also let a click pass: the user then clicks again).
        bool active = waitUntil([&] { return dialog.isActiveWindow(); }, 1s);
        for (int click = 0; click < 10 && !active; ++click) {
            desktop::activate(dialog.handle());
            active = waitUntil([&] { return dialog.isActiveWindow(); }, 2s);
        }
        ASSERT_TRUE(active);
        ASSERT_TRUE(postedEventsHandled(&dialog));
        QPoint seen = placed;
        EXPECT_FALSE(waitUntil(
            [&] {
                seen = dialog.geometry().topLeft();
                return seen != placed;
            },
            300ms))
            << seen.x() << "," << seen.y() << " placed " << placed.x() << "," << placed.y();
        EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_TRUE(waitUntil(
            [&] { return testing_support::onScreen(logo).pixelColor(inLogo) == form; }, 2s))
            << testing_support::onScreen(logo).pixelColor(inLogo).name().toStdString();
    }
}
