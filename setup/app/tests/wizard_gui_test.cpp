#include <gtest/gtest.h>

#include <algorithm>

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include "platform/desktop.h"
#include "platform/process.h"
#include "platform/zip.h"
#include "testing/child.h"
#include "testing/display.h"
#include "testing/forms.h"
#include "testing/message_check.h"
#include "testing/one_line_fields.h"
#include "testing/scratch.h"
#include "testing/small_disk.h"
#include "testing/user_input.h"
#include "testing/wait.h"
#include "testing/window_check.h"
#include "wizard.h"

namespace fs = std::filesystem;
using namespace testing_support;
using namespace tessasetup;

namespace {

// The program's name in most tests: a "Tessa" running elsewhere on the machine would block the
// wizard's first window.
Configuration ownConfiguration() {
    Configuration configuration;
    configuration.dateiName = "Tessa-" + std::to_string(::getpid());
    return configuration;
}

// The carried files of a small suite, made once per test in the scratch folder.
struct Carried {
    explicit Carried(const Scratch& scratch, const std::string& program, int extraFiles = 0) {
        std::vector<platform::zip::Entry> entries;
        auto add = [&](const std::string& name, const std::string& content, bool program) {
            fs::path file = scratch.write("fixture/" + name, content);
            if (program) fs::permissions(file, fs::perms(0755));
            entries.push_back({name, file});
        };
        // The program leaves a mark when it starts.
        add(program, "#!/bin/sh\ntouch \"$HOME/started\"\n", true);
        add("icon.ico", "icon", false);
        for (int i = 0; i < extraFiles; ++i)
            add("Data/file" + std::to_string(i) + ".txt", std::string(2000, 'x'), false);
        add("Tools/readme.txt", "help", false);
        add(".hidden", "dot", false);
        std::string error;
        const fs::path archive = scratch.path("suite.zip");
        EXPECT_TRUE(platform::zip::writeArchive(archive, entries, "", {}, &error)) << error;
        zip = Scratch::read(archive);
        auto bytes = [](const std::string& s) {
            return reinterpret_cast<const unsigned char*>(s.data());
        };
        table = {
            {"ZIPArchive", bytes(zip), bytes(zip) + zip.size(), resources::Kind::File},
            {"Lizenz", bytes(license), bytes(license) + license.size(), resources::Kind::File},
            {"Uninstaller", bytes(uninstaller), bytes(uninstaller) + uninstaller.size(),
             resources::Kind::Program},
        };
    }
    std::string zip;
    std::string license = "The agreement\r\n";
    std::string uninstaller = "#!/bin/sh\nexit 0\n";
    std::vector<resources::Resource> table;
};

// Looks at a page as expectShownWhole does; the pages share their caption, so the picture of
// each is also kept under the page's name.
void lookAt(QWidget* page) {
    expectShownWhole(page);
    saveWindowPicture(page, "window-" + page->windowTitle().toStdString() + " - " +
                                page->objectName().toStdString());
}

void click(QWidget* page, const char* name) {
    ASSERT_TRUE(clickButton(page, name)) << name;
}

}  // namespace

TEST(Wizard, UserNamesWithSpecialCharactersEndTheProgram) {
    requireDisplay();
    testApplication();
    const struct {
        std::string name;
        bool refused;
    } cases[] = {
        {"", false},  {"plain", false}, {"ä", true},          {"ß", true},
        {"a(", true}, {"b)", true},     {"with blank", true}, {"twenty characters x", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch scratch(Scratch::Home::Own);
        Carried carried(scratch, ownConfiguration().dateiName);
        TFormMain form(ownConfiguration(), carried.table);
        form.userName = c.name;
        form.show();
        auto seen = c.refused ? lookAtAndAnswerNextMessage("OK") : nullptr;
        click(&form, "OKBtn");
        if (c.refused) {
            EXPECT_EQ(seen->title, "Setup Fatal Error");
            EXPECT_TRUE(seen->text.startsWith("The current user name contains special character"));
            EXPECT_FALSE(form.FormWelcome->isVisible());
            spendQuitRequest();
        } else {
            EXPECT_TRUE(form.FormWelcome->isVisible());
            EXPECT_TRUE(fs::exists(scratch.temp() / "tmp.zip"));
            form.FormWelcome->hide();
        }
    }
}

TEST(Wizard, InstallsThroughThePages) {
    requireDisplay();
    testApplication();
    // The install folder below the home shows whole.
    Scratch scratch(Scratch::Home::OwnShort);
    Carried carried(scratch, ownConfiguration().dateiName);
    TFormMain form(ownConfiguration(), carried.table);
    form.userName = "plain";
    form.centreOnScreen();  // as the program starts: the pages, centred on it, on the screen
    form.show();
    lookAt(&form);
    click(&form, "OKBtn");
    ASSERT_TRUE(form.FormWelcome->isVisible());
    lookAt(form.FormWelcome);
    click(form.FormWelcome, "NextBtn");
    ASSERT_TRUE(form.FormLicense->isVisible());
    lookAt(form.FormLicense);
    EXPECT_FALSE(form.FormLicense->button("NextBtn")->isEnabled());
    form.FormLicense->RBAccept->click();
    EXPECT_TRUE(form.FormLicense->button("NextBtn")->isEnabled());
    click(form.FormLicense, "NextBtn");

    // A typed folder that does not exist gives way to the default when the page shows again.
    const QString standard = QString::fromStdString(scratch.home().string() + "/.local/opt/" +
                                                    ownConfiguration().dateiName);
    EXPECT_EQ(form.FormInstDirectory->Edit1->text(), standard);
    form.FormInstDirectory->Edit1->setText(QString::fromStdString(scratch.path("typed").string()));
    click(form.FormInstDirectory, "BackBtn");
    EXPECT_TRUE(form.FormLicense->RBAccept->isChecked());  // kept on Back
    click(form.FormLicense, "NextBtn");
    EXPECT_EQ(form.FormInstDirectory->Edit1->text(), standard);
    lookAt(form.FormInstDirectory);
    EXPECT_EQ(testing_support::expectFieldsHoldOneLine(form.FormInstDirectory).size(), 1u);

    // Special characters keep the page.
    form.FormInstDirectory->Edit1->setText("/tmp/with blank");
    auto seen = lookAtAndAnswerNextMessage("OK");
    click(form.FormInstDirectory, "NextBtn");
    EXPECT_EQ(seen->title, "Setup");
    EXPECT_TRUE(form.FormInstDirectory->isVisible());
    // A folder pasted with its line break is taken without it.
    form.FormInstDirectory->Edit1->clear();
    ASSERT_TRUE(testing_support::pasteWithCtrlV(form.FormInstDirectory->Edit1, standard + "\r\n"));
    click(form.FormInstDirectory, "NextBtn");
    ASSERT_TRUE(form.FormOptions->isVisible());
    lookAt(form.FormOptions);
    EXPECT_FALSE(form.FormOptions->CBAssociation->isVisible());  // Extension "-"
    form.FormOptions->CBDesktop->setChecked(false);
    click(form.FormOptions, "NextBtn");
    ASSERT_TRUE(form.FormOverview->isVisible());
    lookAt(form.FormOverview);
    EXPECT_EQ(form.FormOverview->Memo1->toPlainText(),
              "Destination location:\n   " + standard +
                  "/...\n\nDesktop  shortcut:\n   false\n\nStart menu shortcut:\n   true\n\n"
                  "File association:\n   false\n");

    // "No" to the exit question keeps the page.
    auto no = lookAtAndAnswerNextMessage("No");
    click(form.FormOverview, "CancelBtn");
    EXPECT_EQ(no->title, "Exit Setup");
    EXPECT_TRUE(form.FormOverview->isVisible());

    click(form.FormOverview, "InstallBtn");
    ASSERT_TRUE(waitUntil([&] { return form.FormFinish->isVisible(); }, std::chrono::seconds(20)));
    const fs::path folder = standard.toStdString();
    EXPECT_TRUE(fs::exists(folder / ownConfiguration().dateiName));
    EXPECT_TRUE(fs::exists(folder / "uninstall"));
    EXPECT_TRUE(fs::exists(folder / "uninstall.log"));
    EXPECT_FALSE(fs::exists(scratch.home() / "Desktop/Tessarix.desktop"));
    // "All users", as preset: every user's menu.
    EXPECT_TRUE(fs::exists(scratch.systemData() / "applications" / ownConfiguration().dateiName /
                           "Tessarix.desktop"));
    EXPECT_TRUE(form.FormFinish->CBLaunch->isChecked());
    lookAt(form.FormFinish);
    click(form.FormFinish, "FinishBtn");
    EXPECT_TRUE(waitUntil([&] { return fs::exists(scratch.home() / "started"); }));
    spendQuitRequest();
}

TEST(Wizard, YesToTheExitQuestionDuringExtractionRemovesOnlyANewFolder) {
    requireDisplay();
    testApplication();
    for (bool existed : {false, true}) {
        SCOPED_TRACE(existed ? "existing folder" : "new folder");
        Scratch scratch(Scratch::Home::Own);
        Carried carried(scratch, ownConfiguration().dateiName, 400);
        const fs::path folder = scratch.path("Suite");
        if (existed) scratch.write("Suite/notes.txt", "the user's");
        TFormMain form(ownConfiguration(), carried.table);
        form.userName = "plain";
        click(&form, "OKBtn");
        form.FormWelcome->hide();
        form.FormInstDirectory->Edit1->setText(QString::fromStdString(folder.string()));
        form.FormInstDirectory->DirExists = existed;
        // Cancel as soon as the first entries are out; "Yes" stops the extraction, which waits
        // for the answer: the progress page is looked at meanwhile.
        auto yes = std::make_shared<SeenMessage>();
        whenModalShows<QMessageBox>([&form, yes](QMessageBox* box) {
            lookAt(form.FormProgress);
            yes->shown = true;
            yes->title = box->windowTitle();
            for (QAbstractButton* button : box->buttons())
                if (button->text().remove('&') == "Yes") button->click();
        });
        int polls = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            ++polls;
            if (fs::exists(folder / ownConfiguration().dateiName) &&
                form.FormProgress->isVisible()) {
                poll.stop();
                click(form.FormProgress, "CancelBtn");
            }
        });
        poll.start(1);
        form.FormProgress->show();
        ASSERT_TRUE(
            waitUntil([&] { return !form.FormProgress->isVisible(); }, std::chrono::seconds(20)));
        EXPECT_EQ(yes->title, "Exit Setup");
        EXPECT_EQ(fs::exists(folder), existed);
        if (existed) {
            EXPECT_EQ(Scratch::read(folder / "notes.txt"), "the user's");
        }
        EXPECT_FALSE(fs::exists(folder / "uninstall.log"));
        spendQuitRequest();
    }
}

// A full disk is said as the system says it, where the archive is written out and where the
// suite is unpacked; after the unpacking failed the user goes back (what it unpacked into a new
// folder goes) or ends Setup.
TEST(Wizard, FullDiskSaysWhyAndLetsTheUserGoBack) {
    requireDisplay();
    testApplication();
    Scratch scratch(Scratch::Home::Own);
    Carried carried(scratch, ownConfiguration().dateiName, 400);
    SmallDisk disk(scratch.path("disk"), 64 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    {
        // The temporary folder on a full disk: the first window stays.
        SmallDisk temp(scratch.path("small temp"), 16 * 1024);
        ASSERT_TRUE(temp.mounted()) << temp.why();
        ::setenv("TEMP", temp.folder().c_str(), 1);
        TFormMain form(ownConfiguration(), carried.table);
        form.userName = "plain";
        form.show();
        auto seen = lookAtAndAnswerNextMessage();
        click(&form, "OKBtn");
        ::setenv("TEMP", scratch.temp().c_str(), 1);
        ASSERT_TRUE(seen->shown);
        EXPECT_EQ(seen->title, "Setup");
        EXPECT_TRUE(seen->text.contains("No space left on device")) << seen->text.toStdString();
        EXPECT_FALSE(form.FormWelcome->isVisible());
        EXPECT_TRUE(form.isVisible());
    }
    const fs::path folder = disk.folder() / "Suite";
    TFormMain form(ownConfiguration(), carried.table);
    form.userName = "plain";
    click(&form, "OKBtn");
    form.FormWelcome->hide();
    form.FormInstDirectory->Edit1->setText(QString::fromStdString(folder.string()));
    form.FormInstDirectory->DirExists = false;
    auto seen = lookAtAndAnswerNextMessage();
    form.FormProgress->show();
    ASSERT_TRUE(waitUntil([&] { return seen->shown; }, std::chrono::seconds(20)));
    EXPECT_EQ(seen->title, "Setup");
    EXPECT_TRUE(seen->text.contains("No space left on device")) << seen->text.toStdString();
    QPushButton* back = form.FormProgress->button("BackBtn");
    ASSERT_TRUE(back);
    ASSERT_TRUE(waitUntil([&] { return back->isVisible(); }));
    lookAt(form.FormProgress);
    click(form.FormProgress, "BackBtn");
    EXPECT_TRUE(form.FormOverview->isVisible());
    EXPECT_FALSE(form.FormProgress->isVisible());
    EXPECT_FALSE(fs::exists(folder));
    // The carried archive waits for another try, into another folder.
    EXPECT_TRUE(fs::exists(form.ZIPPath));
    form.FormOverview->hide();
}

// Shows the destination page as "Next >" on the agreement page shows it.
void toDestination(TFormMain& form) {
    form.userName = "plain";
    form.show();
    click(&form, "OKBtn");
    form.FormWelcome->hide();
    form.FormInstDirectory->show();
}

// Types the folder into the emptied field with the keyboard and presses "Next >".
void typeFolder(TFormInstDirectory& page, const QString& folder) {
    page.Edit1->clear();
    QTest::keyClicks(page.Edit1, folder);
    click(&page, "NextBtn");
}

// Only the programs of the install itself count as running: a program of the same name from
// another folder blocks neither OK nor the destination, the installed one blocks both.
TEST(Wizard, RunningProgramsOfTheInstallBlock) {
    requireDisplay();
    testApplication();
    Scratch scratch(Scratch::Home::Own);
    Carried carried(scratch, "Tessa");
    auto becomes = [](const Child& child, const fs::path& program) {
        return waitUntil(
            [&] { return platform::process::programPath(uint32_t(child.pid())) == program; });
    };
    const fs::path elsewhere = idleProgramNamed(scratch.path("bin"), "Tessa");
    Child decoy(elsewhere, {"600"});
    ASSERT_TRUE(becomes(decoy, elsewhere));
    {
        TFormMain form(Configuration{}, carried.table);
        toDestination(form);
        EXPECT_FALSE(form.isEnabled());  // OK went on
        // The chosen folder's program runs: the page stays.
        const fs::path chosen = scratch.path("Suite");
        const fs::path program = idleProgramNamed(chosen, "Tessa");
        Child installed(program, {"600"});
        ASSERT_TRUE(becomes(installed, program));
        auto running = answerNextMessage("OK");
        typeFolder(*form.FormInstDirectory, QString::fromStdString(chosen.string()));
        ASSERT_TRUE(running->shown);
        EXPECT_EQ(running->title, "Pondkex");
        EXPECT_EQ(running->text,
                  "A components of a prior installation is currently running. Please close all "
                  "components before continue!");
        EXPECT_EQ(running->icon, QMessageBox::Critical);
        EXPECT_TRUE(form.FormInstDirectory->isVisible());
        EXPECT_FALSE(form.FormOptions->isVisible());
        form.FormInstDirectory->hide();
    }
    // The default folder's program runs: OK refuses.
    const fs::path standard = fs::path(defaultInstallFolder(Configuration{})) / "Tessa";
    fs::create_directories(standard.parent_path());
    idleProgramNamed(standard.parent_path(), "Tessa");
    Child installed(standard, {"600"});
    ASSERT_TRUE(becomes(installed, standard));
    TFormMain form(Configuration{}, carried.table);
    form.userName = "plain";
    form.show();
    auto seen = answerNextMessage("OK");
    click(&form, "OKBtn");
    EXPECT_EQ(seen->title, "Pondkex");
    EXPECT_FALSE(form.FormWelcome->isVisible());
    EXPECT_TRUE(form.isEnabled());
}

// Folders typed as users type them are installed as full paths, shown so on the page; what
// cannot be a full path, or holds blanks, keeps the page with a message.
TEST(Wizard, TypedFoldersBecomeFullPaths) {
    requireDisplay();
    testApplication();
    const fs::path working = fs::current_path();
    const struct {
        QString typed;
        std::string folder;  // below the scratch home ("~") or the working folder ("."); "" refused
        QString message;     // the start of the refusal
    } cases[] = {
        {"~/apps/Suite", "~/apps/Suite", ""},
        {"./Suite-typed", "./Suite-typed", ""},
        {"Suite-typed", "./Suite-typed", ""},
        {"~/my apps/Suite", "", "The current installation path contains special character"},
        {"~no-such-user-of-this-machine/Suite", "", "The installation path cannot be used"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        Scratch scratch(Scratch::Home::Own);
        Carried carried(scratch, ownConfiguration().dateiName);
        TFormMain form(ownConfiguration(), carried.table);
        toDestination(form);
        auto seen = c.folder.empty() ? answerNextMessage("OK") : nullptr;
        typeFolder(*form.FormInstDirectory, c.typed);
        if (c.folder.empty()) {
            EXPECT_EQ(seen->title, "Setup");
            EXPECT_TRUE(seen->text.startsWith(c.message)) << seen->text.toStdString();
            EXPECT_TRUE(form.FormInstDirectory->isVisible());
            form.FormInstDirectory->hide();
            continue;
        }
        const fs::path expected =
            (c.folder[0] == '~' ? scratch.home() : working) / c.folder.substr(2);
        ASSERT_TRUE(form.FormOptions->isVisible());
        EXPECT_EQ(form.FormInstDirectory->Edit1->text().toStdString(), expected.string());
        form.FormOptions->hide();
        form.FormOverview->show();
        EXPECT_TRUE(form.FormOverview->Memo1->toPlainText().contains(
            QString::fromStdString("   " + expected.string() + "/...")));
        form.FormOverview->hide();
        // Nothing is written before Install.
        EXPECT_FALSE(fs::exists(expected));
    }
}

// A link in the chosen folder is refused before anything is written.
TEST(Wizard, ALinkInTheFolderKeepsThePage) {
    requireDisplay();
    testApplication();
    Scratch scratch(Scratch::Home::Own);
    Carried carried(scratch, ownConfiguration().dateiName);
    scratch.write("elsewhere/readme.txt", "the user's");
    fs::create_directories(scratch.path("Suite"));
    fs::create_directory_symlink(scratch.path("elsewhere"), scratch.path("Suite/Tools"));
    TFormMain form(ownConfiguration(), carried.table);
    toDestination(form);
    auto seen = answerNextMessage("OK");
    typeFolder(*form.FormInstDirectory, QString::fromStdString(scratch.path("Suite").string()));
    ASSERT_TRUE(seen->shown);
    EXPECT_EQ(seen->title, "Setup");
    EXPECT_EQ(seen->text.toStdString(),
              "The destination folder holds a link: " + scratch.path("Suite/Tools").string() +
                  "\n\rSetup does not install through links. Please choose another folder!");
    EXPECT_TRUE(form.FormInstDirectory->isVisible());
    EXPECT_EQ(Scratch::read(scratch.path("elsewhere/readme.txt")), "the user's");
}

// "All users" without the rights for every user's menu: the files are installed, and the
// registration message says that the menu entry is missing.
TEST(Wizard, AllUsersWithoutTheRights) {
    requireDisplay();
    testApplication();
    Scratch scratch(Scratch::Home::Own);
    scratch.write("blocked", "a file, not a folder");
    ::setenv("XDG_DATA_DIRS", scratch.path("blocked/share").c_str(), 1);
    Carried carried(scratch, ownConfiguration().dateiName);
    TFormMain form(ownConfiguration(), carried.table);
    toDestination(form);
    typeFolder(*form.FormInstDirectory, QString::fromStdString(scratch.path("Suite").string()));
    ASSERT_TRUE(form.FormOptions->isVisible());
    EXPECT_TRUE(form.FormOptions->RBAllUsers->isChecked());
    form.FormOptions->CBDesktop->setChecked(false);
    form.FormOptions->hide();
    auto seen = answerNextMessage("OK");
    form.FormProgress->show();
    ASSERT_TRUE(waitUntil([&] { return form.FormFinish->isVisible(); }, std::chrono::seconds(20)));
    EXPECT_EQ(seen->title, "Setup");
    EXPECT_EQ(seen->text,
              "The software registration failed. You do not have sufficient rights.\n\rHowever "
              "the program files are successfully installed.");
    EXPECT_TRUE(fs::exists(scratch.path("Suite") / ownConfiguration().dateiName));
    EXPECT_FALSE(
        fs::exists(scratch.home() / ".local/share/applications" / ownConfiguration().dateiName));
    form.FormFinish->CBLaunch->setChecked(false);
    click(form.FormFinish, "FinishBtn");
    spendQuitRequest();
}

// The carried suite written out for the install does not outlive the program, however it ends.
TEST(Wizard, TheArchiveGoesWhenTheProgramEnds) {
    requireDisplay();
    testApplication();
    for (const char* end : {"exit question", "after a refusal"}) {
        SCOPED_TRACE(end);
        Scratch scratch(Scratch::Home::Own);
        Carried carried(scratch, "Tessa");
        std::unique_ptr<Child> running;
        if (std::string(end) == "after a refusal") {
            const fs::path folder = defaultInstallFolder(Configuration{});
            fs::create_directories(folder);
            running = std::make_unique<Child>(idleProgramNamed(folder, "Tessa"),
                                              std::vector<std::string>{"600"});
            ASSERT_TRUE(waitUntil([&] {
                return platform::process::programPath(uint32_t(running->pid())) ==
                       fs::path(folder) / "Tessa";
            }));
        }
        TFormMain form(Configuration{}, carried.table);
        form.userName = "plain";
        form.show();
        auto refused = running ? answerNextMessage("OK") : nullptr;
        click(&form, "OKBtn");
        EXPECT_TRUE(fs::exists(scratch.temp() / "tmp.zip"));
        auto yes = answerNextMessage("Yes");
        if (running) {
            ASSERT_TRUE(refused->shown);
            click(&form, "AbbortBtn");
        } else {
            click(form.FormWelcome, "CancelBtn");
        }
        EXPECT_EQ(yes->title, "Exit Setup");
        EXPECT_FALSE(fs::exists(scratch.temp() / "tmp.zip"));
        spendQuitRequest();
    }
}

TEST(Wizard, NoKeepsEachPageAndTheMenuBoxDisablesTheScope) {
    requireDisplay();
    testApplication();
    Scratch scratch(Scratch::Home::Own);
    Carried carried(scratch, ownConfiguration().dateiName);
    TFormMain form(ownConfiguration(), carried.table);
    for (Page* page :
         std::initializer_list<Page*>{form.FormWelcome, form.FormLicense, form.FormInstDirectory,
                                      form.FormOptions, form.FormOverview}) {
        SCOPED_TRACE(page->objectName().toStdString());
        page->show();
        auto no = answerNextMessage("No");
        click(page, "CancelBtn");
        EXPECT_EQ(no->title, "Exit Setup");
        EXPECT_TRUE(page->isVisible());
        page->hide();
    }
    // This product's menu scope is fixed: the first click on the menu box disables it, ticked or
    // not; the association follows the scope.
    TFormOptions& options = *form.FormOptions;
    EXPECT_TRUE(options.RBAllUsers->isEnabled());
    options.CBMenu->click();
    EXPECT_FALSE(options.RBAllUsers->isEnabled());
    options.CBMenu->click();
    EXPECT_TRUE(options.CBMenu->isChecked());
    EXPECT_FALSE(options.RBCurrentUserOnly->isEnabled());
    options.RBCurrentUserOnly->setEnabled(true);
    options.RBCurrentUserOnly->click();
    EXPECT_FALSE(options.CBAssociation->isEnabled());
    options.RBAllUsers->setEnabled(true);
    options.RBAllUsers->click();
    EXPECT_TRUE(options.CBAssociation->isEnabled());
}

// The first window opens centred on the screen, and every page centred on the first window, also
// under a window manager (where a window placed by its frame would land elsewhere).
TEST(Wizard, PagesOpenCentredOnTheFirstWindow) {
    requireDisplay();
    testApplication();
    Scratch scratch(Scratch::Home::Own);
    Carried carried(scratch, ownConfiguration().dateiName);
    TFormMain form(ownConfiguration(), carried.table);
    form.userName = "plain";
    form.centreOnScreen();
    form.show();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const auto centredOn = [](const QRect& area, const QWidget* window) {
        return waitUntil([&] {
            const QPoint offset = window->geometry().center() - area.center();
            return window->isVisible() && offset.manhattanLength() <= 2;
        });
    };
    EXPECT_TRUE(centredOn(screen, &form)) << form.geometry().x() << "," << form.geometry().y();
    const QRect first = form.geometry();
    click(&form, "OKBtn");
    EXPECT_TRUE(centredOn(first, form.FormWelcome));
    click(form.FormWelcome, "NextBtn");
    EXPECT_TRUE(centredOn(first, form.FormLicense));
    click(form.FormLicense, "BackBtn");
    EXPECT_TRUE(centredOn(first, form.FormWelcome));
    form.FormWelcome->hide();
    form.hide();
}

// The page stays in front after each of its messages: the first window, disabled behind the
// pages, never comes over it. The pages share one size, so the wizard stands still from page to
// page, and the finish page keeps "your" on its first line.
TEST(Wizard, PagesStayInFrontAfterTheirMessagesAndShareOneSize) {
    requireDisplay();
    testApplication();
    Scratch scratch(Scratch::Home::Own);
    Carried carried(scratch, ownConfiguration().dateiName);
    TFormMain form(ownConfiguration(), carried.table);
    form.userName = "plain";
    form.centreOnScreen();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    click(&form, "OKBtn");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.FormWelcome));
    click(form.FormWelcome, "NextBtn");
    form.FormLicense->RBAccept->click();
    click(form.FormLicense, "NextBtn");
    TFormInstDirectory& page = *form.FormInstDirectory;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    const QSize size = page.size();
    for (QWidget* other :
         std::initializer_list<QWidget*>{form.FormWelcome, form.FormLicense, form.FormOptions,
                                         form.FormOverview, form.FormProgress, form.FormFinish})
        EXPECT_EQ(other->size(), size) << other->objectName().toStdString();

    const auto handle = [](const QWidget* window) {
        return platform::desktop::WindowHandle(window->windowHandle()->winId());
    };
    // In front of the first window, and the window that has the keyboard.
    const auto inFront = [&] {
        return waitUntil([&] {
            const auto windows = platform::desktop::topLevelWindows();
            const auto at = [&](const QWidget* window) {
                return std::find_if(windows.begin(), windows.end(),
                                    [&](const auto& w) { return w.handle == handle(window); });
            };
            return at(&page) < at(&form) && platform::desktop::foregroundWindow() == handle(&page);
        });
    };
    auto special = answerNextMessage("OK");
    typeFolder(page, QString::fromStdString(scratch.path("with blank").string()));
    ASSERT_TRUE(special->shown);
    EXPECT_TRUE(inFront()) << "after the special characters";
    auto exit = answerNextMessage("No");
    click(&page, "CancelBtn");
    ASSERT_TRUE(exit->shown);
    EXPECT_TRUE(inFront()) << "after the exit question";
    EXPECT_TRUE(page.isVisible());

    // The finish page's first line is one line.
    const QLabel* done = nullptr;
    for (const QLabel* label : form.FormFinish->findChildren<QLabel*>())
        if (label->text().startsWith("Setup has finished")) done = label;
    ASSERT_NE(done, nullptr);
    EXPECT_FALSE(done->wordWrap());
    EXPECT_GE(form.FormFinish->width(), done->sizeHint().width() + 210);
    page.hide();
    form.hide();
}

// The window walk: every page of the wizard, and each of its messages once: the exit question,
// a folder that cannot be used, one with blanks, one that holds a link, one whose program runs,
// one that exists; the registration without the rights; the folder that cannot be made; a user
// name with special characters and a missing temporary folder.
TEST(Walk, SetupPagesAndMessages) {
    requireDisplay();
    testApplication();  // before the walk puts its rule in force on the application
    TESSA_WALK_ONLY();
    Scratch scratch(Scratch::Home::OwnShort);
    scratch.write("blocked", "a file, not a folder");
    const std::string dataFolders =
        std::getenv("XDG_DATA_DIRS") ? std::getenv("XDG_DATA_DIRS") : "";
    ::setenv("XDG_DATA_DIRS", scratch.path("blocked/share").c_str(), 1);
    const std::string name = ownConfiguration().dateiName;
    Carried carried(scratch, name);
    {
        TFormMain form(ownConfiguration(), carried.table);
        form.userName = "plain";
        form.centreOnScreen();
        form.show();
        lookAt(&form);
        click(&form, "OKBtn");
        ASSERT_TRUE(form.FormWelcome->isVisible());
        lookAt(form.FormWelcome);
        auto no = answerNextMessage("No");
        click(form.FormWelcome, "CancelBtn");
        EXPECT_TRUE(no->shown);
        click(form.FormWelcome, "NextBtn");
        ASSERT_TRUE(form.FormLicense->isVisible());
        lookAt(form.FormLicense);
        form.FormLicense->RBAccept->click();
        click(form.FormLicense, "NextBtn");
        TFormInstDirectory& page = *form.FormInstDirectory;
        ASSERT_TRUE(page.isVisible());
        lookAt(&page);

        fs::create_directories(scratch.path("Linked"));
        fs::create_directory_symlink(scratch.path("blocked"), scratch.path("Linked/Tools"));
        const fs::path running = scratch.path("Running");
        Child installed(idleProgramNamed(running, name), {"600"});
        ASSERT_TRUE(waitUntil([&] {
            return platform::process::programPath(uint32_t(installed.pid())) == running / name;
        }));
        for (const fs::path& folder :
             {fs::path("~no-such-user-of-this-machine/Suite"), scratch.path("with blank"),
              scratch.path("Linked"), running}) {
            SCOPED_TRACE(folder.string());
            auto refused = answerNextMessage("OK");
            typeFolder(page, QString::fromStdString(folder.string()));
            EXPECT_TRUE(refused->shown);
            ASSERT_TRUE(page.isVisible());
        }
        fs::create_directories(scratch.path("Suite"));
        auto exists = answerNextMessage("Yes");
        typeFolder(page, QString::fromStdString(scratch.path("Suite").string()));
        EXPECT_TRUE(exists->shown);
        ASSERT_TRUE(form.FormOptions->isVisible());
        lookAt(form.FormOptions);
        form.FormOptions->CBDesktop->setChecked(false);
        click(form.FormOptions, "NextBtn");
        ASSERT_TRUE(form.FormOverview->isVisible());
        lookAt(form.FormOverview);
        // The registration's message comes while the progress page shows.
        auto noRights = std::make_shared<SeenMessage>();
        whenModalShows<QMessageBox>([&form, noRights](QMessageBox* box) {
            lookAt(form.FormProgress);
            keepAndAnswer(box, "OK", *noRights);
        });
        click(form.FormOverview, "InstallBtn");
        ASSERT_TRUE(
            waitUntil([&] { return form.FormFinish->isVisible(); }, std::chrono::seconds(20)));
        EXPECT_TRUE(noRights->shown);
        lookAt(form.FormFinish);
        form.FormFinish->CBLaunch->setChecked(false);
        click(form.FormFinish, "FinishBtn");
        spendQuitRequest();
    }
    {
        TFormMain form(ownConfiguration(), carried.table);
        toDestination(form);
        typeFolder(*form.FormInstDirectory,
                   QString::fromStdString(scratch.path("blocked/Suite").string()));
        ASSERT_TRUE(form.FormOptions->isVisible());
        form.FormOptions->hide();
        auto notMade = answerNextMessage("OK");
        form.FormProgress->show();
        ASSERT_TRUE(waitUntil([&] { return notMade->shown; }, std::chrono::seconds(20)));
        spendQuitRequest();
    }
    ::setenv("XDG_DATA_DIRS", dataFolders.c_str(), 1);
    // A temporary folder below a file cannot be made.
    for (const char* user : {"with blank", "plain"}) {
        SCOPED_TRACE(user);
        const std::string temp = std::getenv("TEMP") ? std::getenv("TEMP") : "";
        if (std::string(user) == "plain") ::setenv("TEMP", scratch.path("blocked/temp").c_str(), 1);
        TFormMain form(ownConfiguration(), carried.table);
        form.userName = user;
        form.show();
        auto refused = answerNextMessage("OK");
        click(&form, "OKBtn");
        ::setenv("TEMP", temp.c_str(), 1);
        EXPECT_TRUE(refused->shown);
        spendQuitRequest();
    }
}
