/*
 * Drives both progress displays through their public calls over a real main window with one
 * button. Keys, clicks and close requests are posted, not sent, so they wait in the queue until
 * the progress object pumps and its guard sees them. The tests then check the answer of
 * PollCancel, the click count and the visible controls. The last test also asks the X server what
 * the dialog's window requests and what it is granted.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>

#include "meshview/progress/dialog_process.h"
#include "meshview/progress/status_bar_progress.h"
#include "window_hints.h"

#include <testing/wait.h>
#include <testing/window_check.h>

using namespace meshview;

QApplication& App() {
    // QApplication keeps references to argc and argv, so these have to live as long as the
    // application does.
    static int argc = 1;
    static char name[] = "meshview_progress_ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

namespace {

void PostKey(QWidget* target, int key) {
    // postEvent takes ownership of the event, which therefore has to be on the heap.
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
}

void PostClick(QWidget* target) {
    QPointF at(target->width() / 2.0, target->height() / 2.0);
    for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(
            target, new QMouseEvent(type, at, target->mapToGlobal(at), Qt::LeftButton,
                                    Qt::LeftButton, Qt::NoModifier));
}

struct WithApplication {
    // As a base class this runs before the fixture's members are built; a QMainWindow constructed
    // without an application would abort the program.
    WithApplication() { App(); }
};

class ProgressUiTest : public ::testing::Test, private WithApplication {
protected:
    void SetUp() override {
        main.resize(640, 480);
        main.setCentralWidget(button = new QPushButton("Open"));
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        main.show();
        // Handles the events of showing the window now, so that the tests start with it on screen.
        QCoreApplication::processEvents();
    }
    QMainWindow main;
    QPushButton* button = nullptr;
    int clicks = 0;
};

}  // namespace

TEST_F(ProgressUiTest, DialogShowsTheBarInFivePercentSteps) {
    CDialogProcess progress;
    progress.SetParentWindow(&main);
    // Taken after SetParentWindow, which deletes the dialog made by the constructor.
    CProcessIfaceDialog* dialog = progress.Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(progress.GetMode());
    progress.Begin(true);
    // A nested Begin: the dialog must survive the first End below and go with the second.
    progress.Begin(false);
    EXPECT_TRUE(dialog->isVisible());
    progress.SetText(L"%ls", L"Loading ...");
    EXPECT_EQ(dialog->windowTitle(), "Loading ...");
    EXPECT_EQ(dialog->percentText->text(), "Completed   0%");
    for (int p = 1; p <= 4; ++p)
        progress.SetPosition(float(p));
    // At 4 % the bar position is 0.8, cut to 0, so neither the bar nor the text has moved. The
    // next call, with 5, reaches step 1.
    EXPECT_EQ(dialog->percentText->text(), "Completed   0%");
    EXPECT_EQ(dialog->bar->value(), 0);
    progress.SetPosition(5);
    EXPECT_EQ(dialog->percentText->text(), "Completed   5%");
    EXPECT_EQ(dialog->bar->value(), 1);
    progress.SetPosition(100);
    EXPECT_EQ(dialog->percentText->text(), "Completed 100%");
    progress.End();
    EXPECT_TRUE(dialog->isVisible());  // nested: still running
    progress.End();
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(ProgressUiTest, EscapeAndTheCloseBoxCancelOnlyWhileCancellingIsOn) {
    CDialogProcess progress;
    progress.SetParentWindow(&main);
    progress.Begin(true);
    PostKey(progress.Dialog(), Qt::Key_Escape);
    EXPECT_EQ(progress.PollCancel(), kProgressCancelOff);
    progress.SetMode(true, 1, 0);
    PostKey(progress.Dialog(), Qt::Key_Escape);
    EXPECT_EQ(progress.PollCancel(), kProgressCancelled);
    // No new key was posted: the answer repeats because the dialog keeps its cancelled flag until
    // it is shown again.
    EXPECT_EQ(progress.PollCancel(), kProgressCancelled);
    progress.End();

    progress.Begin(true);
    progress.SetMode(true, 1, 0);
    // Proves that the new run does not inherit the cancel of the one before.
    EXPECT_EQ(progress.PollCancel(), kProgressGoOn);
    QCoreApplication::postEvent(progress.Dialog(), new QCloseEvent());
    EXPECT_EQ(progress.PollCancel(), kProgressCancelled);
    EXPECT_TRUE(progress.Dialog()->isVisible());  // it stays until the operation ends
    progress.End();
}

TEST_F(ProgressUiTest, NoOtherCommandRunsWhileALoadPumps) {
    CDialogProcess progress;
    progress.SetParentWindow(&main);
    progress.Begin(true);
    // Both events are aimed at the main window's side, outside the dialog, and are still queued
    // when polling starts.
    PostClick(button);
    QCoreApplication::postEvent(&main, new QCloseEvent());
    for (int i = 0; i < 5; ++i)
        progress.PollCancel();
    EXPECT_EQ(clicks, 0);  // no second "Open" while loading
    EXPECT_TRUE(main.isVisible());
    progress.End();
    PostClick(button);
    QCoreApplication::processEvents();
    // Exactly one click shows that the earlier one was thrown away; had it only been delayed, the
    // count would be 2.
    EXPECT_EQ(clicks, 1);
}

TEST_F(ProgressUiTest, StatusBarShowsLabelAndBarWhileRunning) {
    auto* bar = new CStatusBarProgressInterface(&main);
    main.setStatusBar(bar);
    QCoreApplication::processEvents();
    EXPECT_TRUE(bar->GetMode());
    bar->Begin(true);
    ASSERT_NE(bar->Bar(), nullptr);
    ASSERT_NE(bar->Label(), nullptr);
    const int w = bar->rect().width();
    // The same integer formula as in OnShow, taken from the real width, so the check does not
    // depend on the window being 640 wide.
    EXPECT_EQ(bar->Bar()->geometry().left(), 5 * (w - 2) / 6 + 2);
    bar->SetText(L"%ls", L"Building Mesh Topology...");
    EXPECT_EQ(bar->Label()->text(), "Building Mesh Topology...");
    bar->SetPosition(37.6f);
    EXPECT_EQ(bar->Bar()->value(), 37);
    bar->SetMode(true, 1, 0);
    PostClick(button);
    // Posted to the main window and not to the status bar: the guard filters the whole
    // application, so the receiver does not matter.
    PostKey(&main, Qt::Key_Escape);
    EXPECT_EQ(bar->PollCancel(), kProgressCancelled);
    EXPECT_EQ(clicks, 0);
    bar->End();
    QCoreApplication::processEvents();
    // The accessors return QPointers' contents, which are null once the controls are deleted.
    EXPECT_EQ(bar->Bar(), nullptr);
    EXPECT_EQ(bar->Label(), nullptr);
}

TEST_F(ProgressUiTest, ThePercentageLineShowsWhole) {
    CDialogProcess progress;
    progress.SetParentWindow(&main);
    CProcessIfaceDialog* dialog = progress.Dialog();
    progress.Begin(true);
    progress.SetText(L"%ls", L"Loading ...");
    // One, two and three digits. The values fall on steps 1, 11 and 20, so the bar moves and the
    // text is rewritten each time; 3 would leave it at 0 %.
    for (int percent : {8, 55, 100}) {
        progress.SetPosition(float(percent));
        EXPECT_EQ(dialog->percentText->text(), QString::asprintf("Completed %3d%%", percent));
        // ADD_FAILURE does not end the test, so the remaining percentages are still examined.
        for (const std::string& cut : testing_support::clippedTexts(dialog))
            ADD_FAILURE() << percent << " %: " << cut;
    }
    testing_support::expectShownWhole(dialog, "progress");
    progress.End();
}

// Run again under the window manager (the _wm test), which offers a window's buttons.
TEST_F(ProgressUiTest, TheProgressWindowHasOnlyItsCloseBox) {
    using namespace meshview::testing;
    CDialogProcess progress;
    progress.SetParentWindow(&main);
    progress.Begin(true);
    // winId() creates the native window if there is none yet. On X11 it is the window's id, which
    // fits 32 bits.
    const uint32_t window = uint32_t(progress.Dialog()->winId());
    // What the window asks for: moving and its close box, no minimise or maximise button.
    const std::optional<stMotifHints> hints = MotifHintsOf(window);
    ASSERT_TRUE(hints.has_value());
    // The flags tell which fields count; without this bit the functions value would mean nothing.
    ASSERT_TRUE(hints->flags & kMotifFunctionsGiven);
    // The "all" bit must be clear too, because it reverses the meaning: the other bits would then
    // name what is taken away.
    EXPECT_FALSE(hints->functions &
                 (kMotifFunctionAll | kMotifFunctionMinimize | kMotifFunctionMaximize));
    EXPECT_TRUE(hints->functions & kMotifFunctionClose);
    ASSERT_TRUE(hints->flags & kMotifDecorationsGiven);
    EXPECT_FALSE(hints->decorations & (kMotifDecorAll | kMotifDecorMinimize | kMotifDecorMaximize));
    // What a window manager grants: closing, neither maximising nor resizing. (openbox offers
    // every dialog its minimise button, whatever the window asks.)
    if (WindowManagerRuns()) {
        std::set<std::string> actions;
        // The window manager sets the property in its own time after the window appears, so an
        // empty set means asking again.
        ASSERT_TRUE(testing_support::waitUntil([&] {
            actions = AllowedActionsOf(window);
            return !actions.empty();
        }));
        EXPECT_TRUE(actions.count("_NET_WM_ACTION_CLOSE"));
        for (const char* action : {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
                                   "_NET_WM_ACTION_RESIZE"})
            EXPECT_FALSE(actions.count(action)) << action;
    }
    progress.End();
}
