// The bar as the user meets it: real windows on the test's X server, the data group as
// delivered, real tool programs and the CATIA stand-in.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "form_intro.h"
#include "form_toolbar.h"
#include "launcher/group_file.h"
#include "launcher_ui/form_group_name.h"
#include "launcher_ui/form_help.h"
#include "launcher_ui/form_set_button.h"
#include "launcher_ui/form_settings.h"
#include "myfunctions/settings.h"
#include "outlookbtn/outlookbtn.h"
#include "platform/desktop.h"
#include "platform/image.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/window_class.h"
#include "testing/child.h"
#include "testing/display.h"
#include "testing/scratch.h"
#include "testing/tool_session.h"
#include "testing/user_input.h"
#include "testing/wait.h"
#include "testing/window_check.h"

namespace fs = std::filesystem;
namespace desktop = platform::desktop;
using namespace std::chrono_literals;
using tessa_app::TFormToolBar;
using testing_support::Child;
using testing_support::Scratch;
using testing_support::waitUntil;

namespace {

// An install folder as the installer lays it out: the launcher's Data folder as staged, and the
// tools that this build has in Tools.
struct Install {
    Install() {
        fs::create_directories(folder / "Data");
        fs::create_directories(folder / "Tools");
        for (const char* file : {"Client.ini", "Tessa Tools.grp"})
            fs::copy_file(fs::path(LAUNCHER_DATA_DIR) / file, folder / "Data" / file);
        struct ToolFiles {
            const char* name;
            const char* program;
            const char* macro;
            const char* folder;
        };
        const std::vector<ToolFiles> tools = {
#ifdef SLOTMARK_PROGRAM
            {"Slotmark", SLOTMARK_PROGRAM, SLOTMARK_MACRO, SLOTMARK_FOLDER},
#endif
#ifdef PURGEON_PROGRAM
            {"Purgeon", PURGEON_PROGRAM, PURGEON_MACRO, PURGEON_FOLDER},
#endif
        };
        for (const ToolFiles& tool : tools) {
            const std::string name = tool.name;
            fs::copy_file(tool.program, folder / "Tools" / name);
            fs::copy_file(tool.macro, folder / "Tools" / (name + ".CATScript"));
            for (const char* extension : {".bmp", ".txt"})
                fs::copy_file(fs::path(tool.folder) / (name + extension),
                              folder / "Tools" / (name + extension));
        }
        const char* previous = std::getenv("XDG_DATA_HOME");
        if (previous) previousDataHome = previous;
        ::setenv("XDG_DATA_HOME", appData.c_str(), 1);
    }
    ~Install() {
        if (previousDataHome.empty())
            ::unsetenv("XDG_DATA_HOME");
        else
            ::setenv("XDG_DATA_HOME", previousDataHome.c_str(), 1);
    }
    Scratch scratch;
    fs::path folder = scratch.path("Tessa");
    fs::path appData = scratch.path("appdata");
    std::string previousDataHome;
};

// The bar in this process, on a clock and a mouse that the test moves.
struct Bar {
    explicit Bar(const std::function<void(Install&)>& prepare = {},
                 const std::function<void(tessa_app::ToolBarOptions&)>& configure = {}) {
        if (prepare) prepare(install);
        tessa_app::ToolBarOptions options;
        options.programFolder = install.folder;
        options.appDataFolder = install.appData;
        options.intro = false;
        options.runTimers = false;
        options.clock = [this] { return clock; };
        options.cursor = [this] { return cursor; };
        options.message = [this](launcher::MessageKind, const QString& title, const QString& text) {
            messages.push_back(title + ": " + text);
        };
        options.confirm = [](const QString&, const QString&) { return true; };
        if (configure) configure(options);
        bar = std::make_unique<TFormToolBar>(options);
        bar->startUp();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    }
    ~Bar() {
        if (bar) bar->close();
    }
    // Moves the clock on in small steps, running the bar's timers as they come due.
    void advance(int64_t milliseconds) {
        for (int64_t end = clock + milliseconds; clock < end;) {
            clock += 5;
            bar->advanceMotion();
        }
        QApplication::processEvents();
    }
    Install install;
    int64_t clock = 0;
    QPoint cursor{-500, -500};
    std::vector<QString> messages;
    std::unique_ptr<TFormToolBar> bar;
};

// The bar and its start picture are pictures with controls lying on them: their texts must show
// whole; a PNG of each is left under its name.
void expectTextsWhole(const QWidget* window, const std::string& name) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window->windowHandle()));
    QTest::qWait(100);
    for (const std::string& clipped : testing_support::clippedTexts(window))
        ADD_FAILURE() << name << ": " << clipped;
    testing_support::saveWindowPicture(
        window, "window-" + window->windowTitle().toStdString() + " - " + name);
}

// The same on the walk's screens, where the window's title bar must stand in the free part of
// the screen and no picture may show the magenta of a transparent colour; its controls lie on
// its pictures by design.
void lookAtPictureWindow(const QWidget* window, const std::string& name) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window->windowHandle()));
    if (const std::string off = testing_support::titleBarOffTheScreen(window); !off.empty())
        ADD_FAILURE() << name << ": " << off;
    QTest::qWait(100);
    for (const std::string& clipped : testing_support::clippedTexts(window))
        ADD_FAILURE() << name << ": " << clipped;
    const QImage shown = testing_support::onScreen(window);
    for (const std::string& magenta : testing_support::magentaPixels(window, shown))
        ADD_FAILURE() << name << ": " << magenta;
    testing_support::saveWindowPicture(shown, "window-" + name);
}

std::vector<std::string> commandLineOf(uint32_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::vector<std::string> arguments;
    std::string argument;
    while (std::getline(in, argument, '\0'))
        arguments.push_back(argument);
    return arguments;
}

}  // namespace

TEST(ToolBar, ComesUpWithItsClassAndTheDataGroup) {
    Bar f;
    TFormToolBar& bar = *f.bar;
    desktop::WindowHandle window = 0;
    ASSERT_TRUE(waitUntil([&] { return (window = desktop::findWindow("TFormToolBar")) != 0; }, 5s));
    const auto info = desktop::windowInfo(window);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->caption, "Tessa");
    EXPECT_TRUE(info->visible);
    EXPECT_EQ(bar.size(), QSize(425, 70));
    // A fresh machine: the bar is centred on the 1600 x 1200 screen.
    EXPECT_EQ(bar.pos(), QPoint(588, 565));

    EXPECT_EQ(bar.CBGroup->currentText(), "Tessa Tools");
    EXPECT_TRUE(bar.ILocked->isVisible());
    const std::vector<std::pair<QString, TOutlookBtn::BStyle>> expected = {
#ifdef SLOTMARK_PROGRAM
        {"Slotmark", TOutlookBtn::bsMSOffice},
#else
        {"", TOutlookBtn::bsNone},
#endif
#ifdef PURGEON_PROGRAM
        {"Purgeon", TOutlookBtn::bsMSOffice},
#else
        {"", TOutlookBtn::bsNone},  // no Purgeon in this build: its macro is missing
#endif
        {"", TOutlookBtn::bsNone},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(bar.Btn[i]->toolTip(), expected[i].first);
        EXPECT_EQ(bar.Btn[i]->style(), expected[i].second);
        EXPECT_FALSE(bar.Btn[i]->bitmap().isNull());
    }
    EXPECT_EQ(MyFunctions::ReadRegString("Tessa", "CurrentUserPath", ""),
              (f.install.appData / "Tessa").string());
    EXPECT_EQ(MyFunctions::ReadRegString("Tessa", "CustomerID", ""), "tessa");
    EXPECT_TRUE(f.messages.empty()) << f.messages.front().toStdString();
    expectTextsWhole(&bar, "bar");
    for (const QLabel* picture :
         {static_cast<QLabel*>(bar.Image1), static_cast<QLabel*>(bar.Image2),
          static_cast<QLabel*>(bar.ImageEnd)})
        EXPECT_FALSE(testing_support::showsOneColour(picture))
            << picture->objectName().toStdString();

    // A picture of the bar for a person to look at.
    const char* buildDir = std::getenv("TESSA_TEST_BINARY_DIR");
    const fs::path folder = fs::path(buildDir ? buildDir : ".") / "screenshots";
    fs::create_directories(folder);
    const QImage shot = bar.grab().toImage();
    EXPECT_TRUE(shot.save(QString::fromStdString((folder / "launcher_toolbar.png").string())));
    bar.FormIntro->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.FormIntro));
    expectTextsWhole(bar.FormIntro, "start picture");
    EXPECT_FALSE(testing_support::showsOneColour(bar.FormIntro->findChild<QLabel*>()));
    EXPECT_TRUE(bar.FormIntro->grab().toImage().save(
        QString::fromStdString((folder / "launcher_intro.png").string())));
    bar.FormIntro->close();
}

TEST(ToolBar, VerticalDragSwallowsTheNextClickHorizontalDoesNot) {
    struct Case {
        QPoint move;
        bool swallowed;
    };
    for (const Case c : {Case{{40, 0}, false}, Case{{-30, 9}, true}, Case{{0, -1}, true}}) {
        SCOPED_TRACE(c.move.x() * 100 + c.move.y());
        // Button 3's target becomes one that is missing: a start then shows its message. It goes
        // into the group file, since the bar reloads its group whenever it is activated.
        Bar f([](Install& install) {
            const fs::path file = install.folder / "Data" / "Tessa Tools.grp";
            std::string text = Scratch::read(file);
            size_t line = 0;
            for (int i = 0; i < 12; ++i)
                line = text.find("\r\n", line) + 2;
            text.replace(line, text.find("\r\n", line) - line, "<RelPath>Tools/Gone.CATScript");
            std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        });
        TFormToolBar& bar = *f.bar;
        ASSERT_EQ(bar.groups().records()[2].ToolPath, "<RelPath>Tools/Gone.CATScript");
        const QPoint start = bar.pos();
        f.cursor = start + QPoint(200, 3);
        QTest::mousePress(bar.Image1, Qt::LeftButton, {}, QPoint(185, 3));
        f.cursor += c.move;
        f.advance(60);
        QTest::mouseRelease(bar.Image1, Qt::LeftButton, {}, QPoint(185, 3) + c.move);
        EXPECT_EQ(bar.pos(), start + c.move);

        MyFunctions::WriteRegString("Tessa", "CurrentRegKey", "-");
        f.messages.clear();
        QTest::mouseClick(bar.Btn[2], Qt::LeftButton);
        EXPECT_EQ(MyFunctions::ReadRegString("Tessa", "CurrentRegKey", ""),
                  c.swallowed ? "-" : "Gone");
        EXPECT_EQ(f.messages.empty(), c.swallowed);
        // The click after that starts again.
        QTest::mouseClick(bar.Btn[2], Qt::LeftButton);
        EXPECT_EQ(MyFunctions::ReadRegString("Tessa", "CurrentRegKey", ""), "Gone");
    }
}

TEST(ToolBar, ParksAtTheTopAndComesBackAfterHalfASecondOnTheStrip) {
    Bar f;
    TFormToolBar& bar = *f.bar;
    const int left = bar.pos().x();
    bar.SlideToTopClick();
    f.advance(20);
    EXPECT_LT(bar.pos().y(), 0);  // sliding up from the top edge
    EXPECT_GT(bar.pos().y(), -67);
    f.advance(500);
    EXPECT_EQ(bar.pos(), QPoint(left, 3 - 70));
    EXPECT_TRUE(bar.motion().parked());
    const desktop::WindowHandle window = desktop::findWindow("TFormToolBar");
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto rect = desktop::windowRect(window);
            return rect && rect->top == -67;
        },
        2s));

    // A short visit to the strip does not bring it back.
    f.cursor = QPoint(left + 100, 1);
    f.advance(300);
    f.cursor = QPoint(left + 100, 400);
    f.advance(400);
    EXPECT_TRUE(bar.motion().parked());
    // Resting on it for half a second does, at once and in full.
    f.cursor = QPoint(left + 100, 1);
    f.advance(450);
    EXPECT_TRUE(bar.motion().parked());
    f.advance(150);
    EXPECT_FALSE(bar.motion().parked());
    EXPECT_EQ(bar.pos(), QPoint(left, 0));
}

TEST(ToolBar, CloseStoresPlaceGroupAndOrderAndTheNextStartUsesThem) {
    Bar f;
    f.bar->motion().setPosition({300, 40});
    f.bar->advanceMotion();
    f.bar->close();
    f.bar.reset();
    EXPECT_EQ(MyFunctions::ReadRegInteger("Tessa", "Left", 0), 300);
    EXPECT_EQ(MyFunctions::ReadRegInteger("Tessa", "Top", 0), 40);
    EXPECT_EQ(MyFunctions::ReadRegInteger("Tessa", "LastUsedGroup", -1), 0);
    EXPECT_FALSE(MyFunctions::ReadRegBool("Tessa", "TrackingServer", true));
    std::vector<std::string> order;
    ASSERT_TRUE(launcher::ReadTextLines(f.install.appData / "Tessa/CBGroupList.dat", order));
    EXPECT_EQ(order, std::vector<std::string>{"Tessa Tools"});
    // The locked group was not written; Client.ini keeps what was shipped.
    EXPECT_EQ(Scratch::read(f.install.folder / "Data/Client.ini"),
              Scratch::read(fs::path(LAUNCHER_DATA_DIR) / "Client.ini"));
    EXPECT_EQ(Scratch::read(f.install.folder / "Data/Tessa Tools.grp"),
              Scratch::read(fs::path(LAUNCHER_DATA_DIR) / "Tessa Tools.grp"));

    // A bar parked at close comes back 25 pixels from the top.
    MyFunctions::WriteRegInteger("Tessa", "Top", -67);
    tessa_app::ToolBarOptions options;
    options.programFolder = f.install.folder;
    options.appDataFolder = f.install.appData;
    options.intro = false;
    options.runTimers = false;
    options.message = [](launcher::MessageKind, const QString&, const QString&) {};
    TFormToolBar again(options);
    again.startUp();
    EXPECT_EQ(again.pos(), QPoint(300, 25));
    again.close();
}

TEST(ToolBar, LockedGroupMenuOffersOnlyWhatApplies) {
    Bar f;
    TFormToolBar& bar = *f.bar;
    bar.CurrentBtn = 20;  // empty button of a locked group: nothing to show
    bar.BtnPopupPopup();
    for (QAction* action : bar.BtnPopup->actions())
        EXPECT_FALSE(action->isVisible()) << action->text().toStdString();
#ifdef SLOTMARK_PROGRAM
    bar.CurrentBtn = 1;
    bar.BtnPopupPopup();
    EXPECT_TRUE(bar.Options1->isVisible() && bar.Options1->isEnabled());
    EXPECT_TRUE(bar.Help1->isVisible() && bar.Help1->isEnabled());
    EXPECT_TRUE(bar.Resettoolwindowposition1->isVisible());
    EXPECT_FALSE(bar.AddTool1->isVisible());
    EXPECT_FALSE(bar.RemoveTool1->isVisible());
    EXPECT_FALSE(bar.MoveRight1->isVisible());
    // "Help" on a ".txt" document opens the viewer titled with the tool tip.
    bar.Help1Click();
    EXPECT_TRUE(bar.FormHelp->isVisible());
    EXPECT_EQ(bar.FormHelp->windowTitle(), "Slotmark");
    bar.FormHelp->close();
#endif
}

TEST(ToolBar, UserGroupEditsArePendingUntilTheNextActivationSavesThem) {
    Bar f;
    TFormToolBar& bar = *f.bar;
    // A user group with two buttons; the selector lists it after the locked group.
    launcher::ButtonRecords records;
    records[0] = {"https://example.org", "", "", "Web"};
    records[1] = {"c:Plane", "", "", "Plane"};
    ASSERT_TRUE(launcher::WriteGroupFile(f.install.appData / "Tessa/Mine.grp", records));
    bar.groups().BuildList(0);
    bar.CBGroup->clear();
    for (const std::string& name : bar.groups().entries())
        bar.CBGroup->addItem(QString::fromStdString(name));
    ASSERT_EQ(bar.CBGroup->count(), 2);
    bar.CBGroupSelect(1);
    EXPECT_FALSE(bar.ILocked->isVisible());
    EXPECT_EQ(bar.Btn[0]->toolTip(), "Web");

    bar.CurrentBtn = 1;
    bar.MoveRight1Click(true);
    EXPECT_EQ(bar.Btn[0]->toolTip(), "Plane");
    EXPECT_EQ(bar.Btn[1]->toolTip(), "Web");
    bar.CurrentBtn = 2;
    bar.RemoveTool1Click();
    EXPECT_EQ(bar.Btn[1]->style(), TOutlookBtn::bsNone);
    EXPECT_TRUE(bar.groups().btnsChanged());
    // Another program took the front and gave it back: the change is saved, then reloaded.
    bar.FormActivate();
    launcher::ButtonRecords stored;
    ASSERT_TRUE(launcher::ReadGroupFile(f.install.appData / "Tessa/Mine.grp", stored));
    EXPECT_EQ(stored[0].ToolPath, "c:Plane");
    EXPECT_EQ(stored[1].ToolPath, "");
    EXPECT_EQ(stored[1].HelpPath, "");
    EXPECT_EQ(bar.Btn[0]->toolTip(), "Plane");
}

// Runs `step` inside the modal loop of the dialog that the next call opens.
void whileShowing(QWidget* dialog, std::function<void()> step) {
    QTimer::singleShot(0, dialog, [dialog, step] {
        EXPECT_TRUE(dialog->isVisible());
        step();
    });
}

TEST(ToolBar, GroupMenuEditorAndDeploymentWorkThroughTheBar) {
    Bar f;
    TFormToolBar& bar = *f.bar;
    // "Add..." with a new name: an empty user group after the locked one.
    whileShowing(bar.FormGroupName, [&] {
        bar.FormGroupName->Edit1->setText("Mine");
        bar.FormGroupName->ApplyBtnClick();
    });
    bar.AddGroup1Click();
    ASSERT_EQ(bar.CBGroup->count(), 2);
    EXPECT_EQ(bar.CBGroup->currentText(), "Mine");
    EXPECT_FALSE(bar.ILocked->isVisible());
    std::vector<std::string> lines;
    ASSERT_TRUE(launcher::ReadTextLines(f.install.appData / "Tessa/Mine.grp", lines));
    EXPECT_EQ(lines.size(), 120u);
    EXPECT_EQ(bar.Btn[0]->style(), TOutlookBtn::bsNone);

    // "Add/Modify Tool..." on button 1 stores a CATIA command and shows it.
    bar.CurrentBtn = 1;
    whileShowing(bar.FormSetButton, [&] {
        bar.FormSetButton->EToolPath->setText("c:Plane");
        bar.FormSetButton->EHint->setText("Plane");
        bar.FormSetButton->ApplyBtnClick();
    });
    bar.AddTool1Click();
    EXPECT_EQ(bar.Btn[0]->toolTip(), "Plane");
    EXPECT_EQ(bar.Btn[0]->style(), TOutlookBtn::bsMSOffice);
    ASSERT_TRUE(launcher::ReadTextLines(f.install.appData / "Tessa/Mine.grp", lines));
    EXPECT_EQ(lines.at(0), "c:Plane");

    // "Rename", then "Move Up" before the locked group.
    whileShowing(bar.FormGroupName, [&] {
        bar.FormGroupName->Edit1->setText("Yours");
        bar.FormGroupName->ApplyBtnClick();
    });
    bar.RenameGroup1Click();
    bar.MoveGroupUp1Click();
    EXPECT_EQ(bar.CBGroup->itemText(0), "Yours");
    EXPECT_EQ(bar.CBGroup->currentIndex(), 0);
    EXPECT_TRUE(fs::exists(f.install.appData / "Tessa/Yours.grp"));

    // "Deploy current group" in the settings makes it a locked group: the lock sign shows.
    whileShowing(bar.FormSettings, [&] { bar.FormSettings->DeployGrpBtnClick(); });
    bar.Settings1Click();
    EXPECT_TRUE(bar.ILocked->isVisible());
    EXPECT_TRUE(fs::exists(f.install.folder / "Data/Yours.grp"));
    EXPECT_FALSE(fs::exists(f.install.appData / "Tessa/Yours.grp"));
    EXPECT_TRUE(f.messages.empty()) << f.messages.front().toStdString();
}

TEST(ToolBar, RenewTimerReportsToTheToolbarServerWhenEnabled) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QByteArray received;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* peer = server.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, [&, peer] {
            received += peer->readAll();
            if (received.endsWith("\r\n")) {
                peer->write("renewed ok\r\n");
                peer->disconnectFromHost();
            }
        });
    });
    Bar f([&](Install& install) {
        std::ofstream(install.folder / "Data/Client.ini", std::ios::binary)
            << "[Server]\r\nPort=" << server.serverPort()
            << "\r\nHost=127.0.0.1\r\nTalkToServer=1\r\n";
    });
    TFormToolBar& bar = *f.bar;
    // Starting with the client enabled ticks the box and sends nothing: the renew line below is
    // the only line the server ever gets.
    EXPECT_TRUE(bar.FormSettings->CBServer->isChecked());
    EXPECT_EQ(bar.TimerRenew.interval(), 5000);

    QSignalSpy answered(bar.FormSettings, &launcher_ui::TFormSettings::serverAnswered);
    bar.TimerRenewTimer();
    ASSERT_TRUE(answered.wait(5000));
    EXPECT_TRUE(received.endsWith(";Toolbar renewed\r\n")) << received.toStdString();
    EXPECT_EQ(received.count("\r\n"), 1) << received.toStdString();
    EXPECT_EQ(bar.FormSettings->Serverantwort->text(), "renewed ok");
    EXPECT_EQ(bar.TimerRenew.interval(), 60000);
}

TEST(ToolBar, TrayIconMenuExitClosesTheBarWhereATrayRuns) {
    if (!fs::exists("/usr/bin/trayer")) GTEST_SKIP() << "no trayer to host a tray";
    Child trayer("/usr/bin/trayer", {});
    if (!waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 5s))
        GTEST_SKIP() << "trayer did not provide a tray";
    Bar f;
    TFormToolBar& bar = *f.bar;
    ASSERT_NE(bar.TrayIcon1, nullptr);
    EXPECT_TRUE(bar.TrayIcon1->isVisible());
    QStringList entries;
    for (QAction* action : bar.TrayMenu->actions())
        entries << action->text();
    EXPECT_EQ(entries, (QStringList{"Exit", "Bring to Front"}));
    QSignalSpy closed(&bar, &TFormToolBar::barClosed);
    bar.TrayMenu->actions().front()->trigger();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(bar.TrayIcon1->isVisible());
    EXPECT_NE(MyFunctions::ReadRegInteger("Tessa", "Left", -1), -1);
}

#ifdef SLOTMARK_PROGRAM
TEST(ToolBar, SlotmarkButtonStartsTheToolWhichHandsItsMacroToCatia) {
    Bar f;
    ASSERT_TRUE(catia_host::registerCatScriptAssociation(catia_host::hostProgram()));
    Child catia(catia_host::hostProgram(), {});
    ASSERT_TRUE(waitUntil([] { return !catia_host::readEvents("ready").empty(); }, 8s));
    const auto catiaWindow = static_cast<desktop::WindowHandle>(
        catia_host::readEvents("ready").front().value("window").toInteger());
    const std::string catiaClass = desktop::windowInfo(catiaWindow)->className;

    QTest::mouseClick(f.bar->Btn[0], Qt::LeftButton);
    // Only this test's Slotmark: other test programs run theirs at the same time.
    const fs::path tools = f.install.folder / "Tools";
    std::vector<pid_t> started;
    ASSERT_TRUE(waitUntil(
        [&] { return !(started = testing_support::processesMentioning(tools.string())).empty(); },
        5s));
    EXPECT_EQ(commandLineOf(started.front()),
              (std::vector<std::string>{(tools / "Slotmark").string(), "Slotmark"}));
    EXPECT_EQ(MyFunctions::ReadRegString("Tessa", "CurrentRegKey", ""), "Slotmark");
    EXPECT_EQ(MyFunctions::ReadRegString("Tessa", "CurrentToolPath", ""), tools.string());
    EXPECT_EQ(MyFunctions::ReadRegString("Tessa", "CurrentExt", ""), ".CATScript");
    EXPECT_FALSE(MyFunctions::ReadRegBool("Tessa", "GUIOnly", true));
    EXPECT_FALSE(MyFunctions::ReadRegBool("Tessa", "UserAbbort", true));
    EXPECT_EQ(MyFunctions::ReadRegString("Tessa", "CatiaHwnd1", ""), catiaClass);
    // With one CATIA window the second and third class are written as empty texts.
    for (const char* name : {"CatiaHwnd2", "CatiaHwnd3"}) {
        const auto value = platform::registry::Registry().value(
            platform::registry::Root::CurrentUser, "Software\\Tessa", name);
        ASSERT_TRUE(value) << name;
        EXPECT_EQ(value->text, "") << name;
    }
    EXPECT_TRUE(f.messages.empty()) << f.messages.front().toStdString();

    // Apply in the tool's dialog hands the macro to CATIA.
    desktop::WindowHandle dialog = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const desktop::WindowInfo& w : desktop::topLevelWindows())
                if (w.className == "TOptionFormTB" && w.visible) dialog = w.handle;
            return dialog != 0;
        },
        8s));
    ASSERT_TRUE(tool_session::activateAndWait(dialog));
    // Return: Apply.
    ASSERT_TRUE(tool_session::pressReturnUntil(
        dialog, [] { return !catia_host::readEvents("macro").empty(); }, 8));
    // CATIA gets the plain macro, not the scrambled file of the Tools folder.
    std::ifstream plain(fs::path(SLOTMARK_FOLDER) / "Slotmark.CATScript");
    std::string firstLine;
    std::getline(plain, firstLine);
    if (!firstLine.empty() && firstLine.back() == '\r') firstLine.pop_back();
    ASSERT_FALSE(firstLine.empty());
    const QString content = catia_host::readEvents("macro").front().value("content").toString();
    EXPECT_TRUE(content.contains(QString::fromStdString(firstLine))) << content.toStdString();
    for (pid_t pid : testing_support::processesMentioning(tools.string()))
        platform::process::endProcess(uint32_t(pid));
}
#endif

namespace {

std::string manyLines(int count, const std::string& text) {
    std::string bytes;
    for (int i = 0; i < count; ++i)
        bytes += text + "\r\n";
    return bytes;
}

// The user group "Mine" with these bytes, selected at start (after the locked group).
std::function<void(Install&)> userGroup(const std::string& bytes) {
    return [bytes](Install& install) {
        install.scratch.write("appdata/Tessa/Mine.grp", bytes);
        MyFunctions::WriteRegInteger("Tessa", "LastUsedGroup", 1);
    };
}

std::string launcherGroupBytes(const launcher::ButtonRecords& records) {
    std::string bytes;
    for (const std::string& line : launcher::GroupLines(records))
        bytes += line + "\r\n";
    return bytes;
}

}  // namespace

// Starting the bar and closing it, with activations between, writes no group file: a file the
// launcher reads only in part keeps every byte.
TEST(ToolBar, PlainStartAndCloseLeaveAUserGroupFileAsItWas) {
    launcher::ButtonRecords records;
    records[0] = {"https://example.org", "", "", "Web"};
    std::string spareLines = launcherGroupBytes(records);
    // The first spare line of block 1, after the help document line.
    spareLines.replace(spareLines.find("Web\r\n\r\n") + 7, 2, "my own note\r\n");
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"10,000 lines", manyLines(10000, "https://example.org")},
        {"10 MB", manyLines(10, std::string(1 << 20, 'x'))},
        {"text in the lines the launcher skips", spareLines},
        {"control and undefined bytes",
         "c:Plane\x81\x01" + std::string(1, '\0') + "\r\n\r\nEbene\r\n"},
        {"a group as the launcher writes it", launcherGroupBytes(records)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bar f(userGroup(c.bytes));
        TFormToolBar& bar = *f.bar;
        ASSERT_EQ(bar.CBGroup->currentText(), "Mine");
        EXPECT_FALSE(bar.ILocked->isVisible());
        // Another program took the front and gave it back.
        bar.FormActivate();
        bar.close();
        EXPECT_EQ(Scratch::read(f.install.appData / "Tessa/Mine.grp"), c.bytes);
        EXPECT_FALSE(fs::exists(f.install.appData / "Tessa/Mine.bak"));
        EXPECT_TRUE(f.messages.empty()) << f.messages.front().toStdString();
    }

    // A change is saved in the launcher's layout, and the file it did not read in full is kept.
    const std::string before = manyLines(10000, "https://example.org");
    Bar f(userGroup(before));
    f.bar->CurrentBtn = 1;
    f.bar->RemoveTool1Click();
    f.bar->close();
    std::vector<std::string> lines;
    ASSERT_TRUE(launcher::ReadTextLines(f.install.appData / "Tessa/Mine.grp", lines));
    ASSERT_EQ(lines.size(), 120u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[6], "https://example.org");
    EXPECT_EQ(Scratch::read(f.install.appData / "Tessa/Mine.bak"), before);
}

// The CATIA whose command pictures the editor shows is this user's, also when another user on
// the machine started a CATIA of another installation after it.
TEST(ToolBar, TypedCommandTakesItsPictureFromThisUsersCatia) {
    Bar f(userGroup(launcherGroupBytes({})));
    TFormToolBar& bar = *f.bar;
    const fs::path icon = "resources/graphic/icons/normal/I_Plane.bmp";
    auto picture = [](const fs::path& file, uint32_t colour) {
        fs::create_directories(file.parent_path());
        ASSERT_TRUE(
            platform::image::writeBmp(file, platform::image::Image::filled(24, 24, colour)));
    };
    const fs::path mine = f.install.scratch.path("CATIA mine");
    picture(mine / icon, 0xff00aa00);
    Child catia(testing_support::idleProgramNamed(mine / "code/bin", "cnext"), {"60"});
    ASSERT_TRUE(waitUntil([&] {
        return platform::process::programPath(uint32_t(catia.pid())) == mine / "code/bin/cnext";
    }));
    testing_support::OtherUsersProgram theirs("CATIA theirs/code/bin/cnext");
    if (!theirs.started()) GTEST_SKIP() << theirs.why();
    ASSERT_GT(theirs.pid(), catia.pid());
    const fs::path theirInstallation = theirs.program().parent_path().parent_path().parent_path();
    picture(theirInstallation / icon, 0xffaa0000);

    QString shown;
    bar.CurrentBtn = 1;
    whileShowing(bar.FormSetButton, [&] {
        launcher_ui::TFormSetButton* editor = bar.FormSetButton;
        EXPECT_TRUE(testing_support::typeKeys(editor->EToolPath, "c:Plane"));
        EXPECT_TRUE(waitUntil([&] { return !editor->EIconPath->text().isEmpty(); }, 5s));
        shown = editor->EIconPath->text();
        editor->CancelBtn->click();
    });
    bar.AddTool1Click();
    EXPECT_EQ(shown.toStdString(), (mine / icon).string());
}

// "Reset tool window position" wakes the waiting macro as the tool dialogs do: three times
// Escape down, 50 ms, Escape up, 50 ms.
TEST(ToolBar, ResetToolWindowPositionWakesCatiaWithTheToolDialogsTiming) {
    launcher::ButtonRecords records;
    records[0] = {"<RelPath>Tools/Twinnel.CATScript", "", "", "Twinnel"};
    Bar f(userGroup(launcherGroupBytes(records)));
    Child catia(catia_host::hostProgram(), {});
    ASSERT_TRUE(waitUntil([] { return !catia_host::readEvents("ready").empty(); }, 8s));
    const auto catiaWindow = static_cast<desktop::WindowHandle>(
        catia_host::readEvents("ready").front().value("window").toInteger());
    MyFunctions::WriteRegString("Tessa", "CatiaHwnd1", desktop::windowInfo(catiaWindow)->className);
    MyFunctions::WriteRegInteger("Tessa\\Paperella", "Top", 10);
    MyFunctions::WriteRegInteger("Tessa\\Paperella", "Left", 20);
    // The keys land in the focused window of the stand-in, as they would after the tool's
    // dialog closed.
    ASSERT_TRUE(tool_session::activateAndWait(catiaWindow));

    f.bar->CurrentBtn = 1;
    const auto start = std::chrono::steady_clock::now();
    f.bar->Resettoolwindowposition1Click();
    // 50 ms after each of the six keys, timed where they are sent: the stand-in's receiving times
    // bunch up when it is held up.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 6 * 50ms);
    std::vector<QJsonObject> keys;
    ASSERT_TRUE(waitUntil([&] { return (keys = catia_host::readEvents("key")).size() >= 6; }, 5s));
    ASSERT_EQ(keys.size(), 6u);
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(keys[i].value("key").toString(), "Esc");
        EXPECT_EQ(keys[i].value("type").toString(), i % 2 == 0 ? "down" : "up");
    }
    EXPECT_TRUE(MyFunctions::ReadRegBool("Tessa", "UserAbbort", false));
    EXPECT_FALSE(tool_session::stored("Tessa\\Paperella", "Top"));
    EXPECT_FALSE(tool_session::stored("Tessa\\Paperella", "Left"));
}

#ifdef PAPERELLA_PROGRAM
// The dialog of a running Paperella, once it stands on the screen.
desktop::WindowHandle paperellaDialog(pid_t pid) {
    for (const desktop::WindowInfo& window : desktop::topLevelWindows())
        if (window.processId == uint32_t(pid) && window.className == "TForm1" && window.visible)
            if (auto rect = desktop::windowRect(window.handle); rect && rect->left >= 0)
                return window.handle;
    return 0;
}

// "Reset tool window position" on a document macro's button ends the running Paperella of its
// installation and forgets its place: the next start opens centred on the screen. So it does for
// a macro the user keeps in a folder of their own. A Paperella run from another folder (another
// copy of the suite) is not the bar's to end.
TEST(ToolBar, ResetOnADocumentMacroEndsPaperellaAndForgetsItsPlace) {
    launcher::ButtonRecords records;
    records[0] = {"<RelPath>Tools/Mondrel.CATScript", "", "", "Mondrel"};
    Bar f([&](Install& install) {
        records[1] = {install.scratch.path("my macros/Blankora.CATScript").string(), "", "",
                      "Blankora"};
        userGroup(launcherGroupBytes(records))(install);
    });
    const fs::path installed = f.install.folder / "Tools" / "Paperella";
    fs::copy_file(PAPERELLA_PROGRAM, installed);
    const std::vector<std::string> arguments = {"Mondrel", "00000007L+001+SHAFT+230101"};
    Child other(testing_support::idleProgramNamed(f.install.scratch.path("elsewhere"), "Paperella"),
                {"30"});
    desktop::WindowHandle dialog = 0;
    for (int button : {1, 2}) {
        SCOPED_TRACE(records[button - 1].ToolPath);
        MyFunctions::WriteRegInteger("Tessa\\Paperella", "Top", 10);
        MyFunctions::WriteRegInteger("Tessa\\Paperella", "Left", 20);
        Child first(installed, arguments);
        ASSERT_TRUE(waitUntil([&] { return (dialog = paperellaDialog(first.pid())) != 0; }, 8s));
        EXPECT_EQ(desktop::windowRect(dialog)->left, 20);
        EXPECT_EQ(desktop::windowRect(dialog)->top, 10);

        f.bar->CurrentBtn = button;
        f.bar->Resettoolwindowposition1Click();
        // The bar reaps the program it ended (it is this test's child): only its absence tells.
        EXPECT_TRUE(waitUntil([&] { return !platform::process::isRunning(first.pid()); }, 10s));
        EXPECT_TRUE(other.running());
        EXPECT_FALSE(tool_session::stored("Tessa\\Paperella", "Top"));
        EXPECT_FALSE(tool_session::stored("Tessa\\Paperella", "Left"));
    }

    Child second(installed, arguments);
    ASSERT_TRUE(waitUntil([&] { return (dialog = paperellaDialog(second.pid())) != 0; }, 8s));
    const desktop::Rect screen = desktop::primaryScreen();
    const desktop::Rect placed = *desktop::windowRect(dialog);
    EXPECT_NEAR(placed.left, screen.left + (screen.width - placed.width) / 2, 2);
    // Centred as the form was designed, before Mondrel gave up the height of its hidden groups.
    EXPECT_NEAR(placed.top, screen.top + (screen.height - placed.height - 138) / 2, 2);
    desktop::postClose(dialog);
    EXPECT_TRUE(second.wait(10s).has_value());
}
#endif

// Above 96 pixels per inch the warning shows at every activation until its box is ticked; the
// activation that its own close brings does not show it again, so OK cannot bring it back
// without end.
TEST(ToolBar, ScaleWarningReturnsAtActivationsButNotFromItsOwnClose) {
    struct Seen {
        QString caption, className, text;
        bool icon = false;
        int height = 0;
        QRect checkBox;
    };
    std::vector<Seen> seen;
    bool tick = false;
    // Answers each warning as it shows, with or without the tick, by its OK button.
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(w);
            // As the user does: once it is in front.
            if (!dialog || dialog->objectName() != "ScaleWarning" || !dialog->isActiveWindow())
                continue;
            Seen s;
            s.caption = dialog->windowTitle();
            s.className = platform::desktop::formClassName(dialog);
            const QLabel* icon = dialog->findChild<QLabel*>("Image");
            s.icon = icon && !icon->pixmap().isNull();
            s.text = dialog->findChild<QLabel*>("Message")->text();
            s.height = dialog->height();
            auto* box = dialog->findChild<QCheckBox*>();
            s.checkBox = box->geometry();
            seen.push_back(s);
            box->setChecked(tick);
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        }
    });
    answer.start();

    int ppi = 96;
    Bar f({},
          [&](tessa_app::ToolBarOptions& options) { options.pixelsPerInch = [&] { return ppi; }; });
    TFormToolBar& bar = *f.bar;
    bar.FormActivate();
    EXPECT_TRUE(seen.empty());  // never at 96

    ppi = 120;
    bar.FormActivate();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, "Display Resolution Scale Warning");
    EXPECT_EQ(seen[0].className, "TMessageForm");
    EXPECT_TRUE(seen[0].icon);
    EXPECT_TRUE(
        seen[0].text.startsWith("Your display resolution Scale is set above 100% (>96DPI)."));
    EXPECT_EQ(seen[0].height, 248);
    EXPECT_EQ(seen[0].checkBox.topLeft(), QPoint(12, 140));
    // The close gives the front back to the bar: that activation passes without the warning.
    ASSERT_TRUE(waitUntil([&] { return bar.isActiveWindow(); }, 5s));
    EXPECT_EQ(seen.size(), 1u);

    // The next activation (the user coming back from another program) shows it again.
    bar.FormActivate();
    EXPECT_EQ(seen.size(), 2u);
    ASSERT_TRUE(waitUntil([&] { return bar.isActiveWindow(); }, 5s));
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_TRUE(MyFunctions::ReadRegBool("Tessa", "ShowDisplayResolutionInfo", true));

    // Ticked: never again.
    tick = true;
    bar.FormActivate();
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_FALSE(MyFunctions::ReadRegBool("Tessa", "ShowDisplayResolutionInfo", true));
    bar.FormActivate();
    EXPECT_EQ(seen.size(), 3u);
}

// A settings store that cannot be used: the bar runs on its defaults and says once, naming the
// file and the reason, that settings will not be kept.
TEST(ToolBar, UnusableSettingsStoreIsSaidOnce) {
    const struct {
        const char* what;
        std::function<void(const Scratch&)> spoil;
        const char* reason;
    } cases[] = {
        {"a folder", [](const Scratch& s) { fs::create_directories(s.registry()); },
         "is a folder, not a file"},
        {"no database", [](const Scratch& s) { s.write("registry.db", "no database here"); },
         "not a database"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bar f([&](Install& install) { c.spoil(install.scratch); });
        TFormToolBar& bar = *f.bar;
        EXPECT_EQ(bar.pos(), QPoint(588, 565));  // centred: the default place
        EXPECT_EQ(bar.CBGroup->currentText(), "Tessa Tools");
        bar.FormActivate();
        bar.FormActivate();
        ASSERT_EQ(f.messages.size(), 1u);
        const std::string message = f.messages.front().toStdString();
        EXPECT_TRUE(message.starts_with("Tessa: ")) << message;
        EXPECT_NE(message.find(f.install.scratch.registry().string()), std::string::npos)
            << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_NE(message.find("will not be kept"), std::string::npos) << message;
    }
}

// A program that the bar cannot start is reported, not passed over in silence.
TEST(ToolBar, AToolProgramThatCannotStartShowsAnError) {
    launcher::ButtonRecords records;
    records[0] = {"<RelPath>Tools/Broken.CATScript", "", "", "Broken"};
    Bar f([&](Install& install) {
        userGroup(launcherGroupBytes(records))(install);
        install.scratch.write("Tessa/Tools/Broken.CATScript", "x");
        // Executable, but no program the system can run.
        const fs::path program = install.scratch.write("Tessa/Tools/Broken", "no program\n");
        fs::permissions(program, fs::perms::owner_all);
    });
    QTest::mouseClick(f.bar->Btn[0], Qt::LeftButton);
    const std::string program = (f.install.folder / "Tools/Broken").string();
    const auto it = std::find_if(f.messages.begin(), f.messages.end(), [&](const QString& m) {
        return m.toStdString().find(program) != std::string::npos;
    });
    ASSERT_NE(it, f.messages.end());
    EXPECT_TRUE(it->startsWith("Tessa: cannot start ")) << it->toStdString();
    EXPECT_TRUE(it->endsWith("Exec format error")) << it->toStdString();
}

TEST(TessaProgram, ComesUpOnDefaultsOnceWithAndWithoutTheStartPicture) {
    for (const bool intro : {true, false}) {
        SCOPED_TRACE(intro);
        Install install;
        fs::copy_file(TESSA_PROGRAM, install.folder / "Tessa");
        Child tessa(install.folder / "Tessa",
                    intro ? std::vector<std::string>{} : std::vector<std::string>{"-nointro"});
        bool sawIntro = false;
        desktop::WindowHandle window = 0;
        ASSERT_TRUE(waitUntil(
            [&] {
                for (const desktop::WindowInfo& w : desktop::topLevelWindows())
                    if (w.className == "TFormIntro" && w.visible) sawIntro = true;
                return (window = desktop::findWindow("TFormToolBar")) != 0 &&
                       desktop::windowInfo(window)->visible;
            },
            10s));
        EXPECT_EQ(sawIntro, intro);
        // A second start ends at once and leaves the running bar alone.
        Child second(install.folder / "Tessa", {"-nointro"});
        EXPECT_EQ(second.wait(5s), 0);
        EXPECT_EQ(desktop::findWindows("TFormToolBar").size(), 1u);

        // The close through the window, and the end of the session, store the bar's place and
        // the group order.
        const auto rect = desktop::windowRect(window);
        ASSERT_TRUE(rect);
        if (intro)
            EXPECT_TRUE(desktop::postClose(window));
        else
            ::kill(tessa.pid(), SIGTERM);
        EXPECT_EQ(tessa.wait(5s), 0);
        EXPECT_EQ(MyFunctions::ReadRegInteger("Tessa", "Left", -1), rect->left);
        EXPECT_EQ(MyFunctions::ReadRegInteger("Tessa", "Top", -1), rect->top);
        EXPECT_TRUE(fs::exists(install.appData / "Tessa/CBGroupList.dat"));
    }
}

// On a screen scaled to 125 % the warning shows, with the height of 120 pixels per inch. OK
// without the tick gives the front back to the bar without bringing the warning back: a warning
// shown again would hold the bar's close that follows.
TEST(TessaProgram, ScaledScreenShowsTheScaleWarning) {
    Install install;
    fs::copy_file(TESSA_PROGRAM, install.folder / "Tessa");
    testing_support::ChildOptions scaled;
    scaled.environment = {"QT_SCALE_FACTOR=1.25"};
    Child tessa(install.folder / "Tessa", {"-nointro"}, scaled);
    const auto warning = [&] {
        const desktop::WindowHandle box = tool_session::messageBoxOf(tessa.pid());
        const auto info = desktop::windowInfo(box);
        return info && info->caption == "Display Resolution Scale Warning" ? box : 0;
    };
    desktop::WindowHandle box = 0;
    ASSERT_TRUE(waitUntil([&] { return (box = warning()) != 0; }, 10s));
    const auto rect = desktop::windowRect(box);
    ASSERT_TRUE(rect);
    EXPECT_NEAR(rect->height, 248, 1);
    ASSERT_TRUE(tool_session::pressReturnUntil(box, [&] { return warning() == 0; }));
    const desktop::WindowHandle bar = desktop::findWindow("TFormToolBar");
    ASSERT_NE(bar, 0u);
    EXPECT_TRUE(waitUntil([&] { return desktop::foregroundWindow() == bar; }, 5s));

    ASSERT_TRUE(desktop::postClose(bar));
    bool warnedAgain = false;
    EXPECT_TRUE(waitUntil(
        [&] {
            warnedAgain = warnedAgain || warning() != 0;
            return !tessa.running();
        },
        5s));
    EXPECT_FALSE(warnedAgain);
    EXPECT_EQ(tessa.wait(1s), 0);
    EXPECT_TRUE(MyFunctions::ReadRegBool("Tessa", "ShowDisplayResolutionInfo", true));

    // The end of the session while the warning shows still closes the bar, storing its place.
    MyFunctions::WriteRegInteger("Tessa", "Left", -1);
    Child again(install.folder / "Tessa", {"-nointro"}, scaled);
    ASSERT_TRUE(waitUntil([&] { return tool_session::messageBoxOf(again.pid()) != 0; }, 10s));
    ::kill(again.pid(), SIGTERM);
    EXPECT_EQ(again.wait(5s), 0);
    EXPECT_NE(MyFunctions::ReadRegInteger("Tessa", "Left", -1), -1);
}

TEST(TessaProgram, SpecialCharactersInItsPathEndItAfterOneMessageEach) {
    Install install;
    const fs::path folder = install.scratch.path("Program Files (x86)/Tessa");
    fs::create_directories(folder);
    fs::copy_file(TESSA_PROGRAM, folder / "Tessa");
    Child tessa(folder / "Tessa", {"-nointro"});
    // Each message is answered with Return (OK) until it is gone; each counts once.
    std::set<desktop::WindowHandle> messages;
    const bool ended = waitUntil(
        [&] {
            if (!tessa.running()) return true;
            for (const desktop::WindowInfo& w : desktop::topLevelWindows()) {
                if (w.processId != uint32_t(tessa.pid()) || !w.visible ||
                    w.caption != "Tessa - Special Character Error" || messages.count(w.handle))
                    continue;
                messages.insert(w.handle);
                tool_session::activateAndWait(w.handle);
                tool_session::pressReturnUntil(w.handle, [&] {
                    const auto info = desktop::windowInfo(w.handle);
                    return !info || !info->visible;
                });
            }
            return false;
        },
        15s);
    EXPECT_TRUE(ended);
    // A blank and both brackets: three messages, then the program ends through its close.
    EXPECT_EQ(messages.size(), 3u);
    EXPECT_EQ(tessa.wait(1s), 0);
    EXPECT_NE(MyFunctions::ReadRegInteger("Tessa", "Left", -1), -1);
}

// The window walk: the bar and its start picture, the dialogs the bar opens, its scale warning
// and the messages of its menus and buttons, each in the suite's own message box at the mouse.
TEST(Walk, LauncherWindows) {
    TESSA_WALK_ONLY();
    launcher::ButtonRecords records;
    records[0] = {"<RelPath>Tools/Broken.CATScript", "", "", "Broken"};
    records[1] = {"<RelPath>Tools/Missing.CATScript", "", "", "Missing"};
    records[2] = {"https://example.org/machine-elements", "", "", "Machine elements"};
    int ppi = 96;
    Bar f(
        [&](Install& install) {
            userGroup(launcherGroupBytes(records))(install);
            install.scratch.write("Tessa/Tools/Broken.CATScript", "x");
            // Executable, but no program the system can run.
            const fs::path program = install.scratch.write("Tessa/Tools/Broken", "no program\n");
            fs::permissions(program, fs::perms::owner_all);
        },
        [&](tessa_app::ToolBarOptions& options) {
            options.message = nullptr;
            options.confirm = nullptr;
            options.pixelsPerInch = [&] { return ppi; };
        });
    TFormToolBar& bar = *f.bar;
    f.cursor = bar.geometry().center();
    lookAtPictureWindow(&bar, "Tessa bar");
    bar.FormIntro->show();
    lookAtPictureWindow(bar.FormIntro, "Tessa start picture");
    bar.FormIntro->close();

    // The dialogs of the menus, each looked at while it waits for the user.
    whileShowing(bar.FormGroupName, [&] {
        bar.FormGroupName->Edit1->setText("Machine Elements");
        testing_support::expectShownWhole(bar.FormGroupName);
        bar.FormGroupName->CancelBtn->click();
    });
    bar.AddGroup1Click();
    bar.CurrentBtn = 5;
    whileShowing(bar.FormSetButton, [&] {
        bar.FormSetButton->EToolPath->setText("/opt/Tessa/Tools/Slot_Mark.CATScript");
        bar.FormSetButton->EHint->setText("Slot Mark");
        testing_support::expectShownWhole(bar.FormSetButton, "Add-Modify Tool");
        bar.FormSetButton->CancelBtn->click();
    });
    bar.AddTool1Click();
    whileShowing(bar.FormSettings, [&] {
        testing_support::expectShownWhole(bar.FormSettings);
        bar.FormSettings->CancelBtn->click();
    });
    bar.Settings1Click();

    // The scale warning, answered once it is in front.
    bool lookedAtWarning = false;
    QTimer warning;
    warning.setInterval(20);
    QObject::connect(&warning, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(w);
            if (!dialog || dialog->objectName() != "ScaleWarning" || !dialog->isVisible() ||
                lookedAtWarning)
                continue;
            lookedAtWarning = true;
            testing_support::expectShownWhole(dialog);
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        }
    });
    warning.start();
    // Above 96 pixels per inch, as a screen at this display scale has them.
    ppi = std::max(120, qRound(96 * bar.devicePixelRatioF()));
    bar.FormActivate();
    EXPECT_TRUE(lookedAtWarning);
    warning.stop();
    ppi = 96;
    ASSERT_TRUE(waitUntil([&] { return bar.isActiveWindow(); }, 5s));

    // The messages: a program that cannot start, a missing tool, a missing help document, and the
    // questions before a tool and a group are removed.
    testing_support::ModalAnswers answers;
    QTest::mouseClick(bar.Btn[0], Qt::LeftButton);
    QTest::mouseClick(bar.Btn[1], Qt::LeftButton);
    bar.CurrentBtn = 3;
    bar.Help1Click();
    bar.RemoveTool1Click();
    bar.RemoveGroup1Click();
    std::string seen;
    for (const auto& message : answers.messages)
        seen += "\n" + message.title.toStdString() + ": " + message.text.toStdString();
    // Each start says first that CATIA's window class is not known, as no CATIA runs.
    EXPECT_EQ(answers.messages.size(), 7u) << seen;
}

// The message of a settings store that cannot be used, at the bar's start.
TEST(Walk, LauncherSettingsStoreMessage) {
    TESSA_WALK_ONLY();
    testing_support::ModalAnswers answers;
    Bar f([](Install& install) { fs::create_directories(install.scratch.registry()); },
          [](tessa_app::ToolBarOptions& options) {
              options.message = nullptr;
              options.pixelsPerInch = [] { return 96; };  // the scale warning is walked above
          });
    ASSERT_TRUE(waitUntil([&] { return !answers.messages.empty(); }, 5s));
    EXPECT_TRUE(answers.messages.front().text.contains("will not be kept"));
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    testing_support::requireDisplay();
    // The one application of the program, which the harness's helpers use as well.
    testing_support::testApplication();
    return RUN_ALL_TESTS();
}
