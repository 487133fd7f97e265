// The main window as the program starts it: the start modes, the settings file, the row
// commands, the search, and the open, save and close flows.
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <fstream>
#include <map>

#include "bom/record.h"
#include "bom_ui/forms.h"
#include "bom_ui/grid_model.h"
#include "bom_ui/progress_panel.h"
#include "colorbutton/colorbutton.h"
#include "myfunctions/colors.h"
#include "myfunctions/settings.h"
#include "outlookbtn/outlookbtn.h"
#include "strukton_test_support.h"

using namespace strukton;
using namespace strukton::test;

namespace {

// Lets the start timers (25 ms, started before this call) fire and finish: a later timer is the
// sentinel.
void flushStartTimers() {
    // The wait below ends when this turns true. The sentinel's 60 ms are counted from now, later
    // than the 25 ms of timers already running, so those come due first.
    bool sentinel = false;
    QTimer::singleShot(60, [&] { sentinel = true; });
    // A failed ASSERT returns from this helper only; the calling test goes on with its own checks.
    // The 30 seconds are just the limit for a slow machine.
    ASSERT_TRUE(waitUntil([&] { return sentinel; }, std::chrono::seconds(30)));
}

QColor searchColor(TForm1& form) {
    // Base is the palette's background for text entry, which is where the search shows a hit or a
    // miss.
    return form.Edit1->palette().color(QPalette::Base);
}

// Answers the save-options window: lock or not, with or without the viewer; OK or Cancel.
std::function<bool(QWidget*)> saveOptions(bool lock, bool viewer = false, bool ok = true) {
    // Copies its arguments, since the handler is called long after this function has returned. It
    // gives false for other dialogs and touches nothing on them.
    return [=](QWidget* dialog) {
        auto* options = qobject_cast<TFormSaveOptions*>(dialog);
        if (!options) return false;
        options->CheckBoxLockBOM->setChecked(lock);
        (viewer ? options->RadioButton1 : options->RadioButton2)->setChecked(true);
        // Queued so that the click comes after this handler has returned, once the dialog's own
        // event loop runs.
        QTimer::singleShot(0, ok ? options->ColorButton1 : options->ColorButton2,
                           &QAbstractButton::click);
        return true;
    };
}

// Compares the full name as the grid shows it and returns the first row, or -1 when a filter or
// the view leaves it out. Row numbers change with each build, so the tests look them up again.
int gridRowNamed(TForm1& form, const std::string& name) {
    for (size_t row = 0; row < form.session.grid.rowCount(); ++row)
        if (form.session.grid.cell(row, bom::FieldName) == name) return static_cast<int>(row);
    return -1;
}

}  // namespace

// Starts the program once per row with its own arguments and registry values, waits until the
// start has settled, checks the window, and then closes it to see what is asked, written and
// removed.
TEST(MainWindow, StartModeTable) {
    const std::string ex = "{export}", ms = "macrostart", fixture = " 4711-000+A01+Fixture Box";
    const QString openError = "Strukton - Open Error!";
    struct Case {
        const char* what;
        // Placeholders, because the real paths exist only once the sandbox of the row has been
        // made.
        std::vector<std::string> arguments;  // "{export}", "{box}", "{fom}", "{missing}"
        std::string regKey;
        // The setting alone does not choose Multi Level: the macro start and the container rows
        // have it on and still open Single Level, while the Struktonview row with it does not.
        bool multiBom;
        bool ownContainer;  // the program is a copy named like the container beside it
        bool struktonview;
        // Checked in three places below that have to agree: the view, the menu's check mark and
        // the index of the view list.
        bool multiLevel;
        std::string title;  // after the start
        bool family;
        std::vector<QString> startMessages;
        std::vector<QString> closeAnswers;
        bool iniWritten;
        int builds;
    } cases[] = {
        // clang-format off
        //what                    arguments      regKey          multiBom  own    view   multi  title       family  messages     close   ini    builds
        {"bare",                 {},            "",             false,    false, false, false, "",         false,  {},          {},     true,  0},
        {"macro start",          {ex, ms},      "Strukton",     true,     false, false, false, fixture,    false,  {},          {"No"}, true,  1},
        {"Struktonview",         {ex, ms},      "Struktonview", false,    false, true,  false, fixture,    false,  {},          {},     false, 1},
        {"Struktonview, multi",  {ex, ms},      "Struktonview", true,     false, true,  true,  fixture,    false,  {},          {},     false, 1},
        {"container",            {"{box}"},     "Struktonview", true,     false, false, false, " box.bom", false,  {},          {},     true,  1},
        {"family container",     {"{fom}"},     "",             false,    false, false, false, "",         true,   {},          {},     true,  0},
        {"missing file",         {"{missing}"}, "",             false,    false, false, false, "",         false,  {openError}, {},     true,  0},
        {"own container beside", {},            "",             false,    true,  false, false, " box.bom", false,  {},          {},     true,  1},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sandbox sandbox;
        // Where the macro's export lies: the BOM working folder in the temporary folder.
        const fs::path exportFile = writeFixtureExport(sandbox, "temp/-BOMtemp");
        const fs::path box = writeFixtureContainer(sandbox, "c/box.bom");
        const fs::path fom = sandbox.write("c/family.FOM", "not opened here");
        // The settings have to be in the registry before the window is made. The key alone does
        // not give Struktonview: the container row has it too and starts the normal window.
        MyFunctions::WriteRegString("Tessa", "CurrentRegKey", c.regKey);
        MyFunctions::WriteRegBool("Tessa\\Struktonview", "MultiBOM", c.multiBom);
        StartOptions options;
        // A copy of each argument, as the rows are const and the placeholder is replaced in place.
        for (std::string argument : c.arguments) {
            if (argument == "{export}") argument = exportFile.string();
            if (argument == "{box}") argument = box.string();
            if (argument == "{fom}") argument = fom.string();
            if (argument == "{missing}") argument = sandbox.path("c/gone.bom").string();
            options.arguments.push_back(argument);
        }
        // With no argument, a program file "c/box" beside "c/box.bom" opens that container;
        // "prog/Strukton" has none beside it and starts empty.
        options.programPath = c.ownContainer ? sandbox.write("c/box", "program")
                                             : sandbox.write("prog/Strukton", "program");

        Answerer answerer;
        // The answers for messages of the start have to be ready before the window exists; those
        // for the close are added later, so that one used too early would show.
        answerer.answers.assign(c.startMessages.size(), "OK");
        // This and family are declared before the window, whose handlers hold references to them,
        // and so outlive it.
        int excel = 0;
        fs::path family;
        Window window(options);
        QObject::connect(window.form->SendtoExcel1, &QAction::triggered, [&] { ++excel; });
        // Takes the place of the real opening and only notes the file. The family row expects the
        // path handed over, the main window hidden and no build.
        window.form->openFamilyContainer = [&](const fs::path& file) { family = file; };
        // For rows with no build this has nothing to wait for, so the flush below is what shows
        // that none comes late.
        ASSERT_TRUE(window.waitForBuilds(c.builds));
        flushStartTimers();  // and nothing else follows
        EXPECT_EQ(window.builds, c.builds);
        EXPECT_EQ(window.failedBuilds, 0);
        TForm1& form = *window.form;

        EXPECT_EQ(form.Struktonview, c.struktonview);
        EXPECT_EQ(form.windowTitle(), c.struktonview ? "Struktonview" : "Strukton");
        // isVisibleTo() asks whether the menu would show if its window did. The family row needs
        // this, as its window is hidden and isVisible() would be false.
        EXPECT_EQ(form.menuBar()->isVisibleTo(&form), !c.struktonview);
        EXPECT_EQ(form.view() == bom::View::MultiLevel, c.multiLevel);
        EXPECT_EQ(form.StructureBOM1->isChecked(), c.multiLevel);
        EXPECT_EQ(form.CBViewMode->currentIndex(), c.multiLevel ? 1 : 0);
        EXPECT_EQ(form.ModellName->text().toStdString(), c.title);
        EXPECT_EQ(!family.empty(), c.family);
        if (c.family) {
            EXPECT_EQ(family, fom);
            EXPECT_FALSE(form.isVisible());
        }
        EXPECT_EQ(answerer.captions(), c.startMessages);
        // Struktonview builds, hands the BOM to the Excel export and ends.
        EXPECT_EQ(excel, c.struktonview ? 1 : 0);
        EXPECT_EQ(window.ended, c.struktonview ? 1 : 0);
        // A container opens into a temporary folder of its own.
        if (c.title == " box.bom") {
            EXPECT_EQ(form.session.folder.parent_path(), sandbox.userFolder());
        }

        // A copy, kept because the folder is checked again after the window has closed.
        const fs::path bomFolder = form.session.folder;
        for (const QString& answer : c.closeAnswers)
            answerer.answers.push_back(answer);
        form.close();
        // Together with the count below this pins the dialogue: no answer left over means each
        // expected question came, and the count means no other one did.
        EXPECT_TRUE(answerer.answers.empty());
        EXPECT_EQ(answerer.messages.size(), c.startMessages.size() + c.closeAnswers.size());
        if (!c.closeAnswers.empty()) {
            EXPECT_EQ(answerer.messages.back().text.toStdString(),
                      "BOM has not been saved yet. Save BOM container now?");
        }
        // The settings file is written by the close, except in Struktonview, which leaves none.
        EXPECT_EQ(fs::exists(sandbox.iniFile()), c.iniWritten);
        // The temporary folder (or the macro's working folder) goes with the window; not in
        // Struktonview, which ends without the close steps.
        if (!bomFolder.empty() && (bomFolder.parent_path() == sandbox.userFolder() ||
                                   bomFolder == exportFile.parent_path())) {
            EXPECT_EQ(fs::exists(bomFolder), c.struktonview);
        }
    }
}

namespace {

// Every file below a folder with its bytes.
std::map<std::string, std::string> filesBelow(const fs::path& folder) {
    // Keyed by the path relative to the folder, so that two snapshots of one folder, or of two
    // folders with the same content, can be compared name by name.
    std::map<std::string, std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(folder))
        if (item.is_regular_file())
            files[item.path().lexically_relative(folder).string()] = Scratch::read(item.path());
    return files;
}

// The files of `before` are all there with the same bytes (a build may add its own).
void expectKept(const fs::path& folder, const std::map<std::string, std::string>& before) {
    // Stops here when the folder is gone, because walking a missing directory would throw instead
    // of reporting which folder was lost.
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    const auto after = filesBelow(folder);
    for (const auto& [name, bytes] : before) {
        const auto found = after.find(name);
        EXPECT_TRUE(found != after.end() && found->second == bytes) << folder / name;
    }
}

}  // namespace

// Takes snapshots of folders whose names merely resemble the program's temporary ones, runs it
// through opening, closing and the start's clean-up, and expects each file back unchanged, while
// the folders the program made itself disappear.
TEST(MainWindow, FoldersOfTheUserNamedLikeTemporaryOnesSurviveOpenCloseAndStart) {
    Sandbox sandbox;
    // A container kept in "Work-bomtemp-2024", an export kept in "Q3-BOMtemplates", each beside
    // files of the user's; folders of the user's in the user folder, old enough for the clean-up.
    const fs::path work = sandbox.path("home/Work-bomtemp-2024");
    const fs::path project = writeFixtureContainer(sandbox, "home/Work-bomtemp-2024/project.bom");
    sandbox.write("home/Work-bomtemp-2024/notes.txt", "keep me\r\n");
    sandbox.write("home/Work-bomtemp-2024/old/offer.pdf", "%PDF-1.4");
    const fs::path templates = sandbox.path("home/Q3-BOMtemplates");
    const fs::path exportFile = writeFixtureExport(sandbox, "home/Q3-BOMtemplates");
    sandbox.write("home/Q3-BOMtemplates/template.xlsx", "PK");
    const fs::path userKept = sandbox.userFolder() / "Q3-BOMtemplates";
    const fs::path userKeptToo = sandbox.userFolder() / "Work-bomtemp-2024";
    const fs::path stale = sandbox.userFolder() / "-BOMTemp_123456789";  // left by a crash
    // The three folders get the same content and the same age, so the name is all that sets the
    // stale one apart.
    for (const fs::path& folder : {userKept, userKeptToo, stale}) {
        fs::create_directories(folder);
        std::ofstream(folder / "Strukton.dat") << "mine";
        // Has to come after the file is written, since adding a file renews the folder's own time.
        // The stream above is a temporary and is closed by then.
        fs::last_write_time(folder, fs::file_time_type::clock::now() - std::chrono::hours(48));
    }
    // Taken before a window exists. One snapshot serves both kept folders, because the loop gave
    // them the same single file.
    const auto workBefore = filesBelow(work), templatesBefore = filesBelow(templates),
               userBefore = filesBelow(sandbox.userFolder() / "Q3-BOMtemplates");
    const fs::path program = sandbox.write("prog/Strukton", "");
    MyFunctions::WriteRegString("Tessa", "CurrentRegKey", "Strukton");
    Answerer answerer;

    {
        // The container opens from its folder and the folder stays, through the close.
        Window window({{project.string()}, program});
        ASSERT_TRUE(window.waitForBuilds(1));
        EXPECT_EQ(window.failedBuilds, 0);
        EXPECT_TRUE(answerer.messages.empty());
        EXPECT_EQ(window.form->ModellName->text().toStdString(), " project.bom");
        // A copy, because the folder's removal is checked after the close.
        const fs::path unpacked = window.form->session.folder;
        EXPECT_EQ(unpacked.parent_path(), sandbox.userFolder());
        window.form->close();
        EXPECT_FALSE(fs::exists(unpacked));  // the program's own folder goes
        expectKept(work, workBefore);
    }
    // The start's clean-up took only the stale temporary folder.
    EXPECT_FALSE(fs::exists(stale));
    expectKept(userKept, userBefore);
    expectKept(userKeptToo, userBefore);

    {
        // Built where the export lies; closed with "No" to the save question.
        Window window({{exportFile.string(), "macrostart"}, program});
        ASSERT_TRUE(window.waitForBuilds(1));
        answerer.answers = {"No"};
        window.form->close();
        EXPECT_TRUE(answerer.answers.empty());
        expectKept(templates, templatesBefore);
    }
    {
        // Another container opened over it: "No" to saving first.
        Window window({{exportFile.string(), "macrostart"}, program});
        ASSERT_TRUE(window.waitForBuilds(1));
        // Queues the file the open dialog will return; it has to be there before OpenBtnClick()
        // asks for it.
        window.files.push_back(project);
        answerer.answers = {"No"};
        window.form->OpenBtnClick();
        ASSERT_TRUE(window.waitForBuilds(2));
        EXPECT_TRUE(answerer.answers.empty());
        // Checked before the close as well as after it, because opening another BOM clears up the
        // previous one's folder by itself.
        expectKept(templates, templatesBefore);
        window.form->close();
    }
    expectKept(templates, templatesBefore);
    expectKept(work, workBefore);

    // A container the user keeps in the working folder opens from there and stays.
    const fs::path kept = sandbox.temp() / "-BOMtemp" / "kept.bom";
    fs::create_directories(kept.parent_path());
    fs::copy_file(project, kept);
    // The snapshot follows the copy, so it holds kept.bom itself.
    const auto keptBefore = filesBelow(kept.parent_path());
    {
        Window window({{kept.string()}, program});
        ASSERT_TRUE(window.waitForBuilds(1));
        EXPECT_EQ(window.form->ModellName->text().toStdString(), " kept.bom");
        window.form->close();
    }
    expectKept(kept.parent_path(), keptBefore);
}

// Changes widths in one window, closes it, and expects a second window started with the same
// options to read them back from the settings file.
TEST(MainWindow, SettingsFileRestoresHeaderAndCompareColumns) {
    Sandbox sandbox;
    StartOptions options{{}, sandbox.write("prog/Strukton", "")};
    {
        Window first(options);
        // Each column gets a width of its own, 21 to 31, so that a mix-up of columns would show.
        // They are set on StringGrid2 only, yet both grids have them after the restart.
        for (int column = 1; column <= 11; ++column)
            first.form->StringGrid2->setColumnWidth(column, 20 + column);
        // What the compare window records of its grid.
        first.form->settings.compareColumns = {101, 102, 103, 104};
        first.form->settings.compareDoColumnsWidth = true;
        first.form->resize(1100, 640);
        // The close writes the file; the end of the block then removes the first window before the
        // second one reads it.
        first.form->close();
    }
    ASSERT_TRUE(fs::exists(sandbox.iniFile()));
    Window second(options);
    TForm1& form = *second.form;
    for (int column = 1; column <= 11; ++column) {
        EXPECT_EQ(form.StringGrid2->columnWidth(column), 20 + column) << column;
        EXPECT_EQ(form.StringGrid1->columnWidth(column), 20 + column) << column;
    }
    // Columns 0 and 12 were not touched above, so these are the window's own widths. The picture
    // column differs by one between the two grids.
    EXPECT_EQ(form.StringGrid2->columnWidth(0), 132);
    EXPECT_EQ(form.StringGrid1->columnWidth(0), 131);
    EXPECT_EQ(form.StringGrid2->columnWidth(12), 2000);
    EXPECT_TRUE(form.settings.compareDoColumnsWidth);
    EXPECT_EQ(form.settings.compareColumns, (std::array<int, 4>{101, 102, 103, 104}));
    EXPECT_EQ(form.width(), 1100);
    form.close();
}

// Runs the same selections on a locked and an unlocked container. Showing things depends on what
// the row has; changing them also needs the BOM unlocked.
TEST(MainWindow, RowSelectionDrivesThePopupAndTheButtons) {
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "unlocked");
        Sandbox sandbox;
        const fs::path box = writeFixtureContainer(sandbox, "box.bom", locked);
        Window window({{box.string()}, sandbox.write("prog/Strukton", "")});
        ASSERT_TRUE(window.waitForBuilds(1));
        TForm1& form = *window.form;
        EXPECT_EQ(form.BOMLocked(), locked);
        EXPECT_EQ(form.SaveProjectBtn->isEnabled(), !locked);
        EXPECT_EQ(form.MirrorBtn->isEnabled(), !locked);

        // The plate has a drawing and a comment, so both can be shown, and adding a second comment
        // is not offered even when unlocked. Merging stays off, as it is a part.
        form.selectRow(gridRowNamed(form, "4711-200+A01+Plate+X"));
        testing_support::expectShownWhole(&form);
        // The messages are called "Strukton" as well: the window's picture under a name of its own.
        testing_support::saveWindowPicture(&form, "window-Strukton main window");
        EXPECT_TRUE(form.ShowDrawing1->isEnabled());
        EXPECT_TRUE(form.View2DBtn->isEnabled());
        EXPECT_TRUE(form.FormDetails->View2DBtn->isEnabled());
        EXPECT_TRUE(form.Show3DBtn->isEnabled());
        EXPECT_TRUE(form.ShowCommentBtn->isEnabled());
        EXPECT_EQ(form.RemoveDrawing1->isEnabled(), !locked);
        EXPECT_EQ(form.ModifyValues1->isEnabled(), !locked);
        EXPECT_FALSE(form.AddComment1->isEnabled());
        EXPECT_FALSE(form.MergeProduct1->isEnabled());

        // The clip is the opposite case: no drawing and no comment, so 2D is off and the lock
        // alone decides about adding a comment.
        form.selectRow(gridRowNamed(form, "4711-300+A01+Clip+LH"));
        EXPECT_FALSE(form.View2DBtn->isEnabled());
        EXPECT_FALSE(form.ShowEditComment1->isEnabled());
        EXPECT_EQ(form.AddComment1->isEnabled(), !locked);

        // The top row: the mirrored viewer beside the BOM offers its 3D view.
        form.selectRow(0);
        EXPECT_FALSE(form.Show3DBtn->isEnabled());
        // Sandbox::write() takes a path below the sandbox root, so the session folder's full path
        // is made relative first.
        sandbox.write(
            (form.session.folder / "SolidscopeM.exe").lexically_relative(sandbox.root()).string(),
            "viewer");
        // The row is still the selected one, so the click handler is called directly to work the
        // buttons out again now that the viewer exists.
        form.StringGrid1Click();
        EXPECT_TRUE(form.Show3DBtn->isEnabled());
        EXPECT_FALSE(form.MergeProduct1->isEnabled());

        // A removed row offers nothing but its files' buttons.
        const int plate = gridRowNamed(form, "4711-200+A01+Plate+X");
        // The mark goes on without a build; the selection that follows makes the buttons take it
        // into account.
        form.gridModel()->setCell(
            plate, bom::kTagTailCell,
            std::string(form.session.grid.cell(plate, bom::kTagTailCell)) + "[Removed]");
        form.selectRow(plate);
        EXPECT_FALSE(form.Details1->isEnabled());
        // Image1 is a menu, so it is enabled or disabled through its menu action.
        EXPECT_FALSE(form.Image1->menuAction()->isEnabled());
        EXPECT_FALSE(form.ModifyValues1->isEnabled());
        EXPECT_TRUE(form.View2DBtn->isEnabled());
        form.close();
    }
}

// Follows one window through a series of searches where each step starts from the row and colour
// the one before left behind, so the order of the steps matters.
TEST(MainWindow, SearchRepeatsDoesNotWrapAndNeverFindsTheTopRowByANewWord) {
    Sandbox sandbox;
    const fs::path box = writeFixtureContainer(sandbox, "box.bom");
    Window window({{box.string()}, sandbox.write("prog/Strukton", "")});
    ASSERT_TRUE(window.waitForBuilds(1));
    TForm1& form = *window.form;
    const QColor normal = MyFunctions::WindowsColor(16119796);
    const QColor notFound = MyFunctions::WindowsColor(5329407);

    form.Edit1->setText("4711");  // every row holds it, row 0 too
    form.SearchBtnClick();
    // The top row is current after the build and holds the text too, but the search starts below
    // it, at row 1. The same word again goes on from there to row 2.
    EXPECT_EQ(form.currentRow(), 1);
    EXPECT_EQ(searchColor(form), normal);
    form.SearchBtnClick();
    EXPECT_EQ(form.currentRow(), 2);
    const int last = static_cast<int>(form.session.grid.rowCount()) - 1;
    // Puts the search at its end: the next one finds nothing further, keeps the row and colours
    // the field.
    form.selectRow(last);
    form.SearchBtnClick();  // after the last match: no wrap
    EXPECT_EQ(form.currentRow(), last);
    EXPECT_EQ(searchColor(form), notFound);
    form.Edit1->setText("box");            // only the top row's name holds it
    EXPECT_EQ(searchColor(form), normal);  // a change of the text resets the colour
    // The top row does hold this word, yet it counts as not found, and the selection stays on the
    // last row.
    form.SearchBtnClick();
    EXPECT_EQ(searchColor(form), notFound);
    EXPECT_EQ(form.currentRow(), last);
    form.Edit1->clear();
    // An empty text is a miss as well, although any cell would contain it.
    form.SearchBtnClick();
    EXPECT_EQ(searchColor(form), notFound);
    // Upper case on purpose: the match ignores case. Enter in the field does the same as the
    // search button.
    form.Edit1->setText("CLIP");
    emit form.Edit1->returnPressed();
    EXPECT_EQ(form.session.grid.cell(form.currentRow(), bom::FieldName), "4711-300+A01+Clip+LH");
    form.close();
}

// Saves while the Multi Level view is up and then unpacks the container into another folder, to
// see that the rows inside are Single Level ones and that the window has switched over too.
TEST(MainWindow, SaveFromMultiLevelSavesSingleLevelRows) {
    Sandbox sandbox;
    const fs::path exportFile = writeFixtureExport(sandbox, "temp/-BOMtemp");
    Window window({{exportFile.string(), "macrostart"}, sandbox.write("prog/Strukton", "")});
    ASSERT_TRUE(window.waitForBuilds(1));
    TForm1& form = *window.form;
    form.CBViewModeChange(1);
    ASSERT_TRUE(window.waitForBuilds(2));
    EXPECT_EQ(form.view(), bom::View::MultiLevel);
    // The folder itself tells which view it was last built in. This is the state a plain copy into
    // the container would carry along.
    EXPECT_FALSE(bom::builtInSingleLevel(form.session.folder));

    Answerer answerer;
    // The options window and the file dialog both come up inside the save call, so their answers
    // have to be set before it.
    answerer.onDialog = saveOptions(false);
    const fs::path container = sandbox.path("out/fixture.bom");
    fs::create_directories(container.parent_path());
    window.files.push_back(container);
    ASSERT_TRUE(form.SaveProjectBtnClick());  // a new BOM: Save as
    ASSERT_EQ(window.requests.size(), 1u);
    EXPECT_EQ(window.requests[0].second, "4711-000+A01+Fixture Box");  // the proposed name
    EXPECT_EQ(form.view(), bom::View::SingleLevel);
    EXPECT_TRUE(form.QuantityBOM1->isChecked());
    EXPECT_EQ(form.CBViewMode->currentIndex(), 0);
    EXPECT_FALSE(form.NeuesProjekt);
    EXPECT_EQ(form.ModellName->text(), " fixture.bom");

    // Unpacked apart from the session's folder, so that the checks read the container and not the
    // files the window works on.
    const fs::path opened = sandbox.path("opened");
    std::string error;
    ASSERT_TRUE(bom::openContainer(container, opened, bom::containerPassword(), {}, &error))
        << error;
    EXPECT_TRUE(bom::builtInSingleLevel(opened));
    EXPECT_TRUE(fs::exists(opened / bom::files::kNotLocked));  // "Lock BOM" was unchecked
    // The working folder of the macro run goes at close; the saved BOM asks nothing.
    const fs::path working = form.session.folder;
    form.close();
    // Covers the save and the close together: neither brought a message.
    EXPECT_TRUE(answerer.messages.empty());
    EXPECT_FALSE(fs::exists(working));
}

// Runs Save as for combinations of the lock state at the start, the option chosen and a file
// picked or not, and looks at the marker file, whose presence means not locked.
TEST(MainWindow, SaveOptionsAndTheLockMarker) {
    struct Case {
        // The first two are about the lock; the third false means the file dialog was cancelled
        // after OK in the options.
        bool startLocked, lock, fileChosen;
        bool markerAfter;
    } cases[] = {
        {false, true, true, false},  {false, false, true, true},
        {false, true, false, true},   // cancelled file dialog: the marker stays as it was
        {true, false, false, false},  // ... also when the BOM was locked
        {true, false, true, true},    // Save as on a locked BOM writes an unlocked container
    };
    for (const Case& c : cases) {
        // Names the row by its three flags: "101" is a locked BOM, saved unlocked, with a file
        // chosen.
        SCOPED_TRACE(std::to_string(c.startLocked) + std::to_string(c.lock) +
                     std::to_string(c.fileChosen));
        Sandbox sandbox;
        // The helper takes "not locked", hence the negation: a BOM that starts locked gets no
        // marker.
        const fs::path exportFile = writeFixtureExport(sandbox, "-BOMtemp", !c.startLocked);
        Window window({{exportFile.string(), "macrostart"}, sandbox.write("prog/Strukton", "")});
        ASSERT_TRUE(window.waitForBuilds(1));
        TForm1& form = *window.form;
        Answerer answerer;
        answerer.onDialog = saveOptions(c.lock);
        if (c.fileChosen) window.files.push_back(sandbox.path("saved.bom"));
        EXPECT_EQ(form.Saveas1Click(), c.fileChosen);
        const fs::path marker = form.session.folder / bom::files::kNotLocked;
        EXPECT_EQ(fs::exists(marker), c.markerAfter);
        // False even when the file dialog was cancelled: Abbruch belongs to the options window
        // alone, which was left with OK.
        EXPECT_EQ(form.FormSaveOptions->Abbruch, false);
        // The window keeps its lock state until the container is opened again.
        EXPECT_EQ(form.BOMLocked(), c.startLocked);
        // Without a file nothing was saved, so the BOM still counts as new and the close asks once
        // more.
        EXPECT_EQ(form.NeuesProjekt, !c.fileChosen);
        if (!c.fileChosen) answerer.answers.push_back("No");  // still unsaved at close
        form.close();
        EXPECT_TRUE(answerer.answers.empty());
    }
    // Cancel in the options: nothing is asked for and nothing saved.
    Sandbox sandbox;
    const fs::path exportFile = writeFixtureExport(sandbox);
    Window window({{exportFile.string(), "macrostart"}, sandbox.write("prog/Strukton", "")});
    ASSERT_TRUE(window.waitForBuilds(1));
    Answerer answerer;
    // Lock is chosen but the window is left with Cancel, so the choice must have no effect: the
    // marker is still there afterwards.
    answerer.onDialog = saveOptions(true, false, false);
    EXPECT_FALSE(window.form->Saveas1Click());
    EXPECT_TRUE(window.form->FormSaveOptions->Abbruch);
    EXPECT_TRUE(window.requests.empty());
    EXPECT_TRUE(fs::exists(window.form->session.folder / bom::files::kNotLocked));
    answerer.answers.push_back("No");
    window.form->close();
}

// Opens one container over another and then a damaged one, checking after each what is left of the
// folder before it.
TEST(MainWindow, ASecondOpenRemovesTheFirstTemporaryFolder) {
    Sandbox sandbox;
    const fs::path first = writeFixtureContainer(sandbox, "a.bom");
    const fs::path second = writeFixtureContainer(sandbox, "b.bom", true);
    Window window({{first.string()}, sandbox.write("prog/Strukton", "")});
    ASSERT_TRUE(window.waitForBuilds(1));
    TForm1& form = *window.form;
    // A copy of the path, as the session's own changes to the new folder with the second open.
    const fs::path firstFolder = form.session.folder;
    EXPECT_TRUE(fs::exists(firstFolder));
    EXPECT_EQ(firstFolder.parent_path(), sandbox.userFolder());

    window.files.push_back(second);
    form.Open1->trigger();
    ASSERT_TRUE(window.waitForBuilds(2));
    EXPECT_FALSE(fs::exists(firstFolder));
    EXPECT_TRUE(fs::exists(form.session.folder));
    EXPECT_NE(form.session.folder, firstFolder);
    EXPECT_EQ(form.ModellName->text(), " b.bom");
    EXPECT_TRUE(form.BOMLocked());
    EXPECT_EQ(window.requests.at(0).first, FileRequest::OpenContainer);

    // A damaged container: the warning, and an empty window that saves nothing.
    Answerer answerer;
    // One answer for the failed open, one for the attempt to save the empty window further down.
    answerer.answers = {"OK", "OK"};
    window.files.push_back(sandbox.write("broken.bom", "PK\x03\x04 not a container"));
    form.Open1->trigger();
    // A failed open ends in no build to wait for, so the test waits for the warning instead.
    ASSERT_TRUE(waitUntil([&] { return !answerer.messages.empty(); }));
    EXPECT_EQ(answerer.messages[0].text.toStdString(), bom::kOpenFailedMessage);
    EXPECT_EQ(form.ModellName->text(), "");
    EXPECT_FALSE(form.Save1Click());
    EXPECT_EQ(answerer.messages.back().text, "Please open BOM first!");
    // The failed open and the refused save both leave the damaged file byte for byte as it was.
    EXPECT_EQ(sandbox.read(sandbox.path("broken.bom")), "PK\x03\x04 not a container");
    form.close();
}

// Saves with the viewer option on and expects a copy of the program next to the container.
TEST(MainWindow, SaveWithTheViewerCopiesTheProgramBesideTheContainer) {
    Sandbox sandbox;
    const fs::path exportFile = writeFixtureExport(sandbox);
    // The program file holds a known text, so the copy can be recognised as the one given as
    // programPath.
    const fs::path program = sandbox.write("prog/Strukton", "the running program");
    Window window({{exportFile.string(), "macrostart"}, program});
    ASSERT_TRUE(window.waitForBuilds(1));
    Answerer answerer;
    answerer.onDialog = saveOptions(true, true);
    window.files.push_back(sandbox.path("out/Box.bom"));
    fs::create_directories(sandbox.path("out"));
    ASSERT_TRUE(window.form->Saveas1Click());
    // The copy is named like the container without its ending. The start table shows the use of
    // this: a program started under such a name opens the container beside it.
    EXPECT_EQ(Scratch::read(sandbox.path("out/Box")), "the running program");
    EXPECT_TRUE(fs::exists(sandbox.path("out/Box.bom")));
    window.form->close();
}

// Exports the grid twice to text, first with plain content and then with one cell the ANSI code
// page cannot hold, and reads the files back to compare lines and encoding.
TEST(MainWindow, TextExportWritesCellsWithSeparatorsAndDecimalCommas) {
    Sandbox sandbox;
    const fs::path box = writeFixtureContainer(sandbox, "box.bom");
    Window window({{box.string()}, sandbox.write("prog/Strukton", "")});
    ASSERT_TRUE(window.waitForBuilds(1));
    window.files.push_back(sandbox.path("grid.txt"));
    window.form->Saveastextfile3->trigger();
    bom::TextLines text;
    std::string error;
    ASSERT_TRUE(bom::readTextLines(sandbox.path("grid.txt"), text, &error)) << error;
    // One line per grid row plus the heading, so grid row n is found at line n + 1 below.
    ASSERT_EQ(text.lines.size(), window.form->session.grid.rowCount() + 1);
    // rfind() with position 0 tests for a prefix without searching the rest of the line.
    EXPECT_EQ(text.lines[0].rfind(" Image; Level; Qty.;", 0), 0u);
    const int bolt = gridRowNamed(*window.form, "4711-101+A01+Bolt+X");
    const std::string& line = text.lines[bolt + 1];
    // A separator follows each cell, the last one included, so 14 of them stand for 14 cells.
    EXPECT_EQ(std::count(line.begin(), line.end(), ';'), 14);
    EXPECT_NE(line.find(";75 (12,5);"), std::string::npos) << line;
    // The last 10 characters are just the length of "[ROW-ID3];".
    EXPECT_EQ(line.substr(line.size() - 10), "[ROW-ID3];");  // the tag tail last
    EXPECT_EQ(text.encoding, bom::TextEncoding::Ansi);

    // A cell holding a character the code page lacks keeps it: the file goes as UTF-8.
    window.form->session.grid.setCell(bolt, 5, "Bolt \xE2\x89\xA5 M8 \xCE\xA9");
    window.files.push_back(sandbox.path("grid2.txt"));
    window.form->Saveastextfile3->trigger();
    ASSERT_TRUE(bom::readTextLines(sandbox.path("grid2.txt"), text, &error)) << error;
    EXPECT_EQ(text.encoding, bom::TextEncoding::Utf8Bom);
    EXPECT_NE(text.lines[bolt + 1].find("Bolt \xE2\x89\xA5 M8 \xCE\xA9"), std::string::npos)
        << text.lines[bolt + 1];
    window.form->close();
}

// Reads the summary line in Single Level, then opens the details from Multi Level rows, once by
// the menu action and once by a double click, and compares the texts.
TEST(MainWindow, DetailsAndSummary) {
    Sandbox sandbox;
    const fs::path box = writeFixtureContainer(sandbox, "box.bom");
    Window window({{box.string()}, sandbox.write("prog/Strukton", "")});
    ASSERT_TRUE(window.waitForBuilds(1));
    TForm1& form = *window.form;
    // Single Level: the summary under the grid.
    EXPECT_EQ(form.LabelVorkommen->text().toStdString(),
              "Product contains 9 part/s and 2 subproduct/s in total (including multiple "
              "usage) - Double click products or parts to get more details.");

    form.CBViewModeChange(1);
    ASSERT_TRUE(window.waitForBuilds(2));
    const int bolt = gridRowNamed(form, "4711-101+A01+Bolt+X");
    ASSERT_GE(bolt, 0);
    QString inParent, overall;
    Answerer answerer;
    // The texts are copied out while the dialog exists, and the click that closes it is queued.
    // The variables keep the last details shown, so each check has to follow its own opening.
    answerer.onDialog = [&](QWidget* dialog) {
        auto* details = qobject_cast<TFormDetails*>(dialog);
        if (!details) return false;
        inParent = details->Label2->text();
        overall = details->Label3->text();
        QTimer::singleShot(0, details->OKBtn, &QAbstractButton::click);
        return true;
    };
    form.selectRow(bolt);
    form.Details1->trigger();
    EXPECT_EQ(inParent.toStdString(),
              "3  times at this specific position, in its belonging Product --->    "
              "4711-100+A01+Frame");
    EXPECT_EQ(overall.toStdString(), "6  times in the overall structure --->    4711-000+A01+Box");
    form.selectRow(gridRowNamed(form, "4711-300+A01+Clip+LH"));
    form.StringGrid1DblClick();
    // The double click opens the same window as the action, and a count of one is worded "time"
    // instead of "times".
    EXPECT_EQ(inParent.toStdString(),
              "1  time at this specific position, in its belonging Product --->    "
              "4711-000+A01+Box");
    // Copies the part number only, the name up to its first plus sign: "4711-300" of
    // "4711-300+A01+Clip+LH".
    form.CopyPartNumbertoClipboard1->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "4711-300");
    form.close();
}

// Adds a second version of the bolt, so the build finds a conflict and opens the check. One pass
// closes it with the conflict left, the other renames the part and expects a second build without
// conflict.
TEST(MainWindow, VersionCheckLeftOpenOrResolved) {
    auto records = fixtureRecords();
    // The bolt is in the fixture as A01; the same number and name as A02 makes the conflict. It
    // hangs directly below the top product.
    records.push_back(
        part("bolt2", 1, "4711-101+A02+Bolt+X*IP4711-000+A01+Box.1[ZID1]", "12", "13"));
    for (bool resolve : {false, true}) {
        SCOPED_TRACE(resolve ? "resolved" : "left open");
        Sandbox sandbox;
        const fs::path exportFile = writeFixtureExport(sandbox, "-BOMtemp", true, records);
        Answerer answerer;
        std::vector<std::string> shown;
        answerer.onDialog = [&](QWidget* dialog) {
            auto* check = qobject_cast<TFormVersionCheck*>(dialog);
            if (!check) return false;
            shown = check->entries().names;
            // check is captured by value, as it is a local of the handler, which has returned when
            // the timer fires. The rest is captured by reference and lives as long as this pass of
            // the loop.
            QTimer::singleShot(0, check, [&, check] {
                if (resolve) {
                    // Entry 1 is the A02 version, in the order of the list checked below.
                    check->ListBox1->setCurrentRow(1);
                    check->ListBox1DblClick();
                } else {
                    // Closing asks; "No" keeps the window, "Yes" leaves the conflict.
                    answerer.answers = {"No", "Yes"};
                    check->reject();
                    EXPECT_TRUE(check->isVisible());
                    check->reject();
                }
            });
            return true;
        };
        Window window({{exportFile.string(), "macrostart"}, sandbox.write("prog/Strukton", "")});
        TForm1& form = *window.form;
        // Stands in for the window that edits names. It is set after the window is made but before
        // waitForBuilds() lets the build and its check run.
        form.FormVersionCheck->editNameAndVersion = [&]() -> std::optional<std::string> {
            // The name edit renames the second version to the first.
            for (size_t line = 1; line < form.session.records.lines.size(); ++line) {
                std::string record(form.session.records.lines[line]);
                const size_t at = record.find("4711-101+A02+");
                if (at == std::string::npos) continue;
                // 13 is the length of "4711-101+A02+"; both versions are equally long, so the rest
                // of the record keeps its place.
                record.replace(at, 13, "4711-101+A01+");
                form.gridModel()->replaceRecord(line, record);
            }
            return "4711-101+A01+Bolt+X";
        };
        // A resolved conflict makes the BOM build again, which is the second build; left open, the
        // first one stands.
        ASSERT_TRUE(window.waitForBuilds(resolve ? 2 : 1));
        EXPECT_EQ(shown, (std::vector<std::string>{"4711-101+A01+Bolt+X", "4711-101+A02+Bolt+X"}));
        // The outcome is kept in the BOM folder as a line of its own: "true" while versions still
        // differ, "false" once they agree.
        EXPECT_EQ(Scratch::read(form.session.folder / bom::files::kVersionMismatch),
                  resolve ? "false\r\n" : "true\r\n");
        if (!resolve) {
            EXPECT_EQ(answerer.captions(),
                      (std::vector<QString>{"Version Check failed", "Version Check failed"}));
        } else {
            EXPECT_TRUE(answerer.messages.empty());  // an empty list closes without asking
        }
        answerer.answers = {"No"};
        form.close();
    }
}

// Switches the none-volume filter on and off and then mirrors the product; each of the three steps
// causes one build, which the growing counts wait for.
TEST(MainWindow, MirrorTheProductAndHideNoneVolumes) {
    Sandbox sandbox;
    const fs::path exportFile = writeFixtureExport(sandbox);
    Window window({{exportFile.string(), "macrostart"}, sandbox.write("prog/Strukton", "")});
    ASSERT_TRUE(window.waitForBuilds(1));
    TForm1& form = *window.form;
    const int foil = gridRowNamed(form, "4711-400+A01+Foil+X");
    // The foil has to be in the grid first, or its absence after the filter would prove nothing.
    ASSERT_GE(foil, 0);

    // Without none-volume rows in the grid; the records keep them.
    form.HidePartsProductswithhintNoneVolume1->trigger();
    ASSERT_TRUE(window.waitForBuilds(2));
    EXPECT_TRUE(form.HidePartsProductswithhintNoneVolume1->isChecked());
    EXPECT_EQ(gridRowNamed(form, "4711-400+A01+Foil+X"), -1);
    // The filter works on the grid rows only; had the record gone too, the next step could not
    // bring the row back.
    EXPECT_TRUE(std::any_of(form.session.records.lines.begin(), form.session.records.lines.end(),
                            [](std::string_view r) { return bom::contains(r, "Foil"); }));
    form.HideNoneVolumeBtnClick();
    ASSERT_TRUE(window.waitForBuilds(3));
    EXPECT_GE(gridRowNamed(form, "4711-400+A01+Foil+X"), 0);

    // Mirroring asks, offers to save the new BOM first (No), flips every mirror flag and
    // rebuilds; the BOM counts as new again.
    Answerer answerer;
    // Used in the order of the questions: Yes to the mirroring, No to saving first. The captions
    // below confirm that order.
    answerer.answers = {"Yes", "No"};
    form.SymmetryProduct1->trigger();
    ASSERT_TRUE(window.waitForBuilds(4));
    EXPECT_EQ(answerer.captions(),
              (std::vector<QString>{"Strukton", "Strukton - modified or new..."}));
    // Looked up again, as the builds since then may have given the rows other numbers.
    const int clip = gridRowNamed(form, "4711-300+A01+Clip+LH");
    ASSERT_GE(clip, 0);
    // The flag is turned over, not just set: the clip ends without it and the plate with it.
    EXPECT_EQ(form.session.grid.cell(clip, bom::FieldMirror), "");
    EXPECT_EQ(form.session.grid.cell(gridRowNamed(form, "4711-200+A01+Plate+X"), bom::FieldMirror),
              "X");
    EXPECT_TRUE(form.NeuesProjekt);
    answerer.answers = {"No"};
    form.close();
}

TEST(MainWindow, AfterABuildTheTopRowIsHighlightedAndInView) {
    // Each rebuild the user starts, from a grid scrolled down to its last row: the new grid
    // shows its top row highlighted, and the row commands act on that row.
    Sandbox sandbox;
    const fs::path exportFile = writeFixtureExport(sandbox);
    Window window({{exportFile.string(), "macrostart"}, sandbox.write("prog/Strukton", "")});
    ASSERT_TRUE(window.waitForBuilds(1));
    TForm1& form = *window.form;
    // Keys and shortcuts such as Ctrl+S reach only the active window, so the test waits until the
    // system has made it so.
    form.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return form.isActiveWindow(); }));
    Answerer answerer;
    answerer.onDialog = saveOptions(false);
    const fs::path container = sandbox.path("out/fixture.bom");
    fs::create_directories(container.parent_path());

    // Each step causes exactly one build and starts from the view the one before left, so the list
    // keys have a neighbour to move to: down to Multi Level, up to Single Level, down again. The
    // save comes from Multi Level and so has to build as well.
    struct Step {
        const char* what;
        std::function<void()> act;
    } steps[] = {
        {"Multi Level from the view list", [&] { QTest::keyClick(form.CBViewMode, Qt::Key_Down); }},
        {"the none-volume filter",
         [&] { QTest::mouseClick(form.HideNoneVolumesBtn, Qt::LeftButton); }},
        {"Single Level from the view list", [&] { QTest::keyClick(form.CBViewMode, Qt::Key_Up); }},
        {"Multi Level again", [&] { QTest::keyClick(form.CBViewMode, Qt::Key_Down); }},
        {"a save, which builds the Single Level rows",
         [&] {
             window.files.push_back(container);
             QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
         }},
    };
    for (int n = 0; n < static_cast<int>(std::size(steps)); ++n) {
        const Step& step = steps[n];
        SCOPED_TRACE(step.what);
        form.StringGrid1->setFocus();
        // Moves the current row and the scroll position to the end. Both are asserted, since a
        // grid already at its top would pass the checks below without the build doing anything.
        QTest::keyClick(form.StringGrid1, Qt::Key_End, Qt::ControlModifier);
        ASSERT_GT(form.currentRow(), 0);
        ASSERT_GT(form.StringGrid1->verticalScrollBar()->value(), 0);
        step.act();
        // The first build came from the start, so step n finishes with build n + 2.
        ASSERT_TRUE(window.waitForBuilds(n + 2));
        // Selection and current row are separate things in Qt: the first is what is highlighted,
        // the second what the row commands use. Both have to be on row 0.
        const QModelIndexList selected = form.StringGrid1->selectionModel()->selectedRows();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected.front().row(), 0);
        EXPECT_EQ(form.currentRow(), 0);
        const QRect top = form.StringGrid1->visualRect(form.gridModel()->index(0, 1));
        EXPECT_TRUE(form.StringGrid1->viewport()->rect().contains(top.topLeft())) << top.y();
        // The commands have been worked out for the new row, not just the highlight moved.
        EXPECT_TRUE(form.ShowImgBtn->isEnabled());
    }
    form.close();
}

// Takes the window from its designed size to one too small both ways, and then scrolls to each
// control in turn to see that it can be shown whole.
TEST(MainWindow, AWindowSmallerThanItsBandsScrollsThemWhole) {
    Sandbox sandbox;
    const fs::path box = writeFixtureContainer(sandbox, "box.bom");
    Window window({{box.string()}, sandbox.write("prog/Strukton", "")});
    ASSERT_TRUE(window.waitForBuilds(1));
    TForm1& form = *window.form;
    auto* scroller = qobject_cast<QScrollArea*>(form.centralWidget());
    ASSERT_NE(scroller, nullptr);
    QWidget* bands = form.Logo->parentWidget();
    QWidget* header = form.ModellName->parentWidget();

    // As designed: no scroll bar, the bands fill the window.
    form.resize(1024, 672);
    // A resize reaches the layout through events, so the sizes are waited for and not read at
    // once.
    ASSERT_TRUE(waitUntil([&] { return bands->size() == scroller->viewport()->size(); }));
    EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(scroller->verticalScrollBar()->isVisible());
    EXPECT_EQ(bands->width(), 1024);

    // Smaller than the bands both ways (as a small screen at a large scale fits it): each
    // control keeps its size and can be scrolled into sight whole; the grid keeps one row.
    form.setMinimumSize(0, 0);
    form.resize(760, 260);
    ASSERT_TRUE(waitUntil([&] {
        return scroller->horizontalScrollBar()->isVisible() &&
               scroller->verticalScrollBar()->isVisible();
    }));
    // The bands keep their full 1024 pixels in a window of 760; the scroll area takes up the
    // difference.
    EXPECT_EQ(bands->width(), 1024);
    EXPECT_GE(form.StringGrid1->viewport()->height(), 100);
    std::vector<QWidget*> controls = {form.Logo, form.LabelVorkommen, form.HelpBtn, form.CloseBtn,
                                      form.StringGrid2};
    // Adds the header's visible controls by themselves, so one added to the header later is
    // checked too. Direct children only, which leaves out the inner parts of compound controls.
    for (QWidget* child : header->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible()) controls.push_back(child);
    const QRect inSight = scroller->viewport()->rect();
    for (QWidget* control : controls) {
        SCOPED_TRACE(control->metaObject()->className() + (" " + control->toolTip()).toStdString());
        // The place within the bands does not depend on the scroll position, unlike the one within
        // the viewport checked after scrolling.
        const QRect place(control->mapTo(bands, QPoint()), control->size());
        EXPECT_TRUE(bands->rect().contains(place));
        // A control wider than the viewport cannot be in sight whole, so for it the check against
        // the bands is all there is.
        if (control->width() > inSight.width()) continue;
        // ensureVisible() takes a point and margins around it: the centre with half the size on
        // each side covers the control. The extra 1 makes up for the halving of odd sizes: 101
        // wide gives 50 + 1.
        scroller->ensureVisible(place.center().x(), place.center().y(), place.width() / 2 + 1,
                                place.height() / 2 + 1);
        EXPECT_TRUE(inSight.contains(
            QRect(control->mapTo(scroller->viewport(), QPoint()), control->size())));
    }
    // The progress shows in the middle of what is in sight, wherever the bands are scrolled.
    form.Progressbar->start("Generating Bill of Material...", 1);
    EXPECT_TRUE(scroller->rect().contains(form.Progressbar->geometry()));
    form.Progressbar->finish();
    form.close();
}

// The window walk: the version check with two versions of a part, the question when it is closed
// with the conflict left, and the question of a BOM not saved at the close.
TEST(Walk, StruktonVersionCheck) {
    app();  // the rule of the walk\'s screens is put on the application
    TESSA_WALK_ONLY();
    auto records = fixtureRecords();
    records.push_back(
        part("bolt2", 1, "4711-101+A02+Bolt+X*IP4711-000+A01+Box.1[ZID1]", "12", "13"));
    Sandbox sandbox;
    const fs::path exportFile = writeFixtureExport(sandbox, "-BOMtemp", true, records);
    Answerer answerer;
    answerer.onDialog = [&](QWidget* dialog) {
        auto* check = qobject_cast<TFormVersionCheck*>(dialog);
        if (!check) return false;
        // Set when the check opens, for the question its closing raises; the click itself is
        // queued so that the dialog is up by then.
        answerer.answers = {"Yes"};
        QTimer::singleShot(0, check, [check] { check->reject(); });
        return true;
    };
    Window window({{exportFile.string(), "macrostart"}, sandbox.write("prog/Strukton", "")});
    ASSERT_TRUE(window.waitForBuilds(1));
    testing_support::expectShownWhole(window.form.get(), "Strukton after a macro start");
    // Replaces the used answers with the one for the unsaved BOM, asked by the close.
    answerer.answers = {"No"};
    window.form->close();
    // One message from the version check and one from the close.
    EXPECT_EQ(answerer.messages.size(), 2u);
    EXPECT_TRUE(answerer.answers.empty());
}
