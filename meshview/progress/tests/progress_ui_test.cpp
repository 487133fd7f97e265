#include <gtest/gtest.h>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>

#include "meshview/progress/dialog_process.h"
#include "meshview/progress/status_bar_progress.h"

using namespace meshview;

QApplication& App() {
    static int argc = 1;
    static char name[] = "meshview_progress_ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

namespace {

void PostKey(QWidget* target, int key) {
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
    WithApplication() { App(); }
};

class ProgressUiTest : public ::testing::Test, private WithApplication {
protected:
    void SetUp() override {
        main.resize(640, 480);
        main.setCentralWidget(button = new QPushButton("Open"));
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        main.show();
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
    CProcessIfaceDialog* dialog = progress.Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(progress.GetMode());
    progress.Begin(true);
    progress.Begin(false);
    EXPECT_TRUE(dialog->isVisible());
    progress.SetText(L"%ls", L"Loading ...");
    EXPECT_EQ(dialog->windowTitle(), "Loading ...");
    EXPECT_EQ(dialog->percentText->text(), "Completed   0%");
    for (int p = 1; p <= 4; ++p)
        progress.SetPosition(float(p));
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
    EXPECT_EQ(progress.PollCancel(), kProgressCancelled);
    progress.End();

    progress.Begin(true);
    progress.SetMode(true, 1, 0);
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
    PostClick(button);
    QCoreApplication::postEvent(&main, new QCloseEvent());
    for (int i = 0; i < 5; ++i)
        progress.PollCancel();
    EXPECT_EQ(clicks, 0);  // no second "Open" while loading
    EXPECT_TRUE(main.isVisible());
    progress.End();
    PostClick(button);
    QCoreApplication::processEvents();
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
    EXPECT_EQ(bar->Bar()->geometry().left(), 5 * (w - 2) / 6 + 2);
    bar->SetText(L"%ls", L"Building Mesh Topology...");
    EXPECT_EQ(bar->Label()->text(), "Building Mesh Topology...");
    bar->SetPosition(37.6f);
    EXPECT_EQ(bar->Bar()->value(), 37);
    bar->SetMode(true, 1, 0);
    PostClick(button);
    PostKey(&main, Qt::Key_Escape);
    EXPECT_EQ(bar->PollCancel(), kProgressCancelled);
    EXPECT_EQ(clicks, 0);
    bar->End();
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->Bar(), nullptr);
    EXPECT_EQ(bar->Label(), nullptr);
}
