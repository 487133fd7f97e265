// The spreadsheet outputs as the main window runs them: the transfer dialog, the pending update,
// the flowchart's view change and Struktonview's unattended export.
#include <QAction>
#include <QComboBox>
#include <QRadioButton>

#include "bom_ui/excel_export.h"
#include "colorbutton/colorbutton.h"
#include "myfunctions/settings.h"
#include "strukton_test_support.h"

using namespace strukton;
using namespace strukton::test;
namespace x = platform::excel;

namespace {

// A failed read is recorded with the reader's own error text and the book is returned all the
// same. EXPECT is needed here because gtest's ASSERT macros return without a value and so do not
// compile in a function that returns one.
x::Workbook readBook(const fs::path& file) {
    x::Workbook book;
    std::string error;
    EXPECT_TRUE(x::readXlsx(file, book, &error)) << error;
    return book;
}

// A window with the fixture BOM built.
struct Opened {
    // Members are initialised in the order they stand, and each step needs the one before: the
    // export is written into the sandbox, then the registry key is set, then the window starts on
    // both. Destruction runs the other way, so the window is gone before its sandbox.
    Sandbox sandbox;
    fs::path exportFile = writeFixtureExport(sandbox);
    // The value carries nothing. The member exists so that the registry write runs between writing
    // the export and constructing the window.
    bool started = [] {
        MyFunctions::WriteRegString("Tessa", "CurrentRegKey", "Strukton");
        return true;
    }();
    Window window{StartOptions{{exportFile.string(), "macrostart"},
                               sandbox.write("prog/Strukton", "program")}};
    Answerer answerer;

    // Returns once the first build is counted, so a test starts with a built BOM and a build count
    // of 1.
    Opened() { EXPECT_TRUE(window.waitForBuilds(1)); }
    TForm1& form() { return *window.form; }
    // Answers the transfer dialog with the mode, Apply or Cancel.
    void transfer(bool hidden, bool apply) {
        // Copies hidden and apply, because the handler runs after transfer() has returned and
        // references to them would dangle. A dialog of another type gives false, meaning it was
        // not handled here. A second call to transfer() replaces the handler.
        answerer.onDialog = [=](QWidget* dialog) {
            auto* mode = qobject_cast<TFormTransferMode*>(dialog);
            if (!mode) return false;
            (hidden ? mode->HiddenTrans : mode->ShownTrans)->setChecked(true);
            (apply ? mode->ApplyBtn : mode->CancelBtn)->click();
            return true;
        };
    }
};

}  // namespace

TEST(ExcelWindow, TransferDialogCancelStopsApplyHandsOver) {
    Opened o;
    o.transfer(true, false);
    o.form().SendtoExcel1->trigger();
    EXPECT_TRUE(o.sandbox.excelOpened.empty());

    // Hidden or shown, the sheet ends up opened; the choice stays for the next export.
    o.transfer(true, true);
    // The first export came from the menu action, this one from the button, so both ways in are
    // covered.
    o.form().SendToExcelBtn->click();
    // A count of 1 after two runs also confirms that the cancelled one opened nothing. ASSERT
    // protects the [0] below.
    ASSERT_EQ(o.sandbox.excelOpened.size(), 1u);
    EXPECT_TRUE(o.form().excelExports->FormTransferMode->HiddenTrans->isChecked());
    const x::Workbook book = readBook(o.sandbox.excelOpened[0]);
    const x::Worksheet& sheet = book.worksheet(1);
    EXPECT_EQ(sheet.cell(4, 2)->value.toString(), "Qty.");  // Single Level
    EXPECT_EQ(sheet.cell(2, 1)->value.toString(),
              "Source:  4711-000+A01+Fixture Box - 01.02.2026 10:11:12");
    // One picture for each grid row. This fixture has no logos, which would add to the count.
    EXPECT_EQ(sheet.pictures().size(), o.form().session.grid.rowCount());
    EXPECT_TRUE(o.answerer.messages.empty());
    // Nothing was written beside the BOM.
    EXPECT_FALSE(fs::exists(o.form().session.folder / "temp.bmp"));
}

TEST(ExcelWindow, PendingUpdateIsBuiltFirst) {
    Opened o;
    o.form().setUpdateBomEnabled(true);
    o.transfer(false, true);
    o.form().SendtoExcel1->trigger();
    // Opened already waited for build 1, so 2 means the export ran one more. There is no wait in
    // between: the build has to be finished by the time trigger() returns.
    EXPECT_EQ(o.window.builds, 2);
    EXPECT_EQ(o.sandbox.excelOpened.size(), 1u);
}

TEST(ExcelWindow, FlowchartLeavesMultiLevelView) {
    Opened o;
    // Without this starting point the check for MultiLevel below would pass even if the flowchart
    // changed nothing.
    ASSERT_EQ(o.form().view(), bom::View::SingleLevel);
    o.form().AssemblyChartBtn->click();
    EXPECT_EQ(o.form().view(), bom::View::MultiLevel);
    // The combo box has to follow the view, index 1 standing for MultiLevel.
    EXPECT_EQ(o.form().CBViewMode->currentIndex(), 1);
    ASSERT_EQ(o.sandbox.excelOpened.size(), 1u);  // the data run opens nothing
    const x::Workbook chart = readBook(o.sandbox.excelOpened[0]);
    const x::Cell* top = chart.worksheet(1).cell(2, 1);
    // cell() gives a pointer, so the test stops here on null rather than dereferencing it below.
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->value.toString(), "4711-000");  // a name without variant is the variant
    EXPECT_TRUE(top->style.bottom.visible());
    // The data run's workbook stays in the temp folder under this fixed name.
    EXPECT_TRUE(fs::exists(o.sandbox.temp() / "tmp.xlsx"));
    EXPECT_TRUE(o.answerer.messages.empty());
}

TEST(ExcelWindow, WithoutBomNothingIsWrittenOrDrawn) {
    Sandbox sandbox;
    // An earlier run's data is never drawn.
    sandbox.write("temp/tmp.xlsx", "old");
    // With an empty argument list no BOM is loaded, so there is no build to wait for.
    Window window{StartOptions{{}, sandbox.write("prog/Strukton", "program")}};
    Answerer answerer;
    // One answer for each of the three commands below, each of which is expected to show one
    // message.
    answerer.answers = {"OK", "OK", "OK"};
    window.form->AssemblyChartBtn->click();
    window.form->SendtoExcel1->trigger();
    window.form->ExcelCommentList1->trigger();
    EXPECT_TRUE(sandbox.excelOpened.empty());
    ASSERT_EQ(answerer.messages.size(), 3u);
    for (const auto& m : answerer.messages)
        EXPECT_EQ(m.text.toStdString(), "Please open BOM first!");
}

TEST(ExcelWindow, CommentListFromTheMenu) {
    Opened o;
    // Written after the build, so the text has to be read when the list is exported. One value
    // follows its colon with a space and the other without; both are expected bare, as "C" and
    // "Welded", with no space or line ending left.
    o.sandbox.write("-BOMtemp/plate.txt", "Revision: C\r\nDescription:Welded\r\n");
    o.form().ExcelCommentList1->trigger();
    ASSERT_EQ(o.sandbox.excelOpened.size(), 1u);
    const x::Workbook book = readBook(o.sandbox.excelOpened[0]);
    const x::Worksheet& sheet = book.worksheet(1);
    // Keeps the test from passing when no row matches, as the checks inside the loop would then
    // not run at all.
    bool found = false;
    // Starts below the first row and runs through the last used one, lastCell().first being its
    // row number.
    for (int r = 2; r <= sheet.lastCell().first; ++r)
        if (const x::Cell* name = sheet.cell(r, 1);
            name && name->value.toString().starts_with("4711-200")) {
            found = true;
            EXPECT_EQ(sheet.cell(r, 2)->value.toString(), "C");
            EXPECT_EQ(sheet.cell(r, 5)->value.toString(), "Welded");
        }
    EXPECT_TRUE(found);
}

// Struktonview hands one workbook to the spreadsheet program and ends, unattended.
TEST(ExcelWindow, StruktonviewExportsAndEnds) {
    Sandbox sandbox;
    // Clears the opener held in the process, so that the export goes through the program named in
    // TESSA_EXCEL_OPENER. What was opened is therefore read from the log and not from
    // sandbox.excelOpened.
    x::setOpener(nullptr);
    const fs::path log = sandbox.path("opened.jsonl");
    ::setenv("TESSA_EXCEL_OPENER", (fs::path(VIEWER_STANDINS) / "recording_opener").c_str(), 1);
    ::setenv("TESSA_VIEWER_LOG", log.c_str(), 1);
    // Has to be set before the window is constructed, as this key makes it run as Struktonview.
    MyFunctions::WriteRegString("Tessa", "CurrentRegKey", "Struktonview");
    MyFunctions::WriteRegBool("Tessa\\Struktonview", "MultiBOM", true);
    const fs::path exportFile = writeFixtureExport(sandbox);
    {
        Window window{StartOptions{{exportFile.string(), "macrostart"},
                                   sandbox.write("prog/Strukton", "program")}};
        ASSERT_TRUE(waitUntil([&] { return window.ended == 1; }, std::chrono::seconds(30)));
        // The log is written by a separate program, which may still be running when the window has
        // ended, hence a second wait.
        EXPECT_TRUE(
            waitUntil([&] { return !Scratch::read(log).empty(); }, std::chrono::seconds(10)));
    }
    ::unsetenv("TESSA_EXCEL_OPENER");
    ::unsetenv("TESSA_VIEWER_LOG");
    const std::string logged = Scratch::read(log);
    // The opener logs one line per call, so one newline means one workbook was handed over.
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
    const auto handed = sandbox.temp() / "excel";
    ASSERT_TRUE(fs::is_directory(handed));
    std::vector<fs::path> books;
    for (const auto& entry : fs::directory_iterator(handed))
        books.push_back(entry.path());
    ASSERT_EQ(books.size(), 1u);
    // Compares the file name alone, not the whole path.
    EXPECT_NE(logged.find(books[0].filename().string()), std::string::npos);
    const x::Workbook book = readBook(books[0]);
    EXPECT_EQ(book.worksheet(1).cell(1, 1)->value.toString(), "Struktonview");
    // The same cell holds "Qty." in the Single Level export above; here the sheet has a level
    // column in that place.
    EXPECT_EQ(book.worksheet(1).cell(4, 2)->value.toString(), "Level");
}

namespace {

// The velmora edition's export with its first logo only, built in a window whose transfer dialog
// is applied.
struct WithoutSecondLogo {
    Sandbox sandbox;
    // The fixture export comes first because logo1.bmp is filled with the bytes of its top.jpg.
    // logo2.bmp is left out on purpose, and all of this is in place before the window below starts
    // building.
    fs::path exportFile = [this] {
        const fs::path file = writeFixtureExport(sandbox);
        sandbox.write("-BOMtemp/customerid.vzk", "velmora");
        sandbox.write("-BOMtemp/logo1.bmp", Scratch::read(sandbox.path("-BOMtemp/top.jpg")));
        MyFunctions::WriteRegString("Tessa", "CurrentRegKey", "Strukton");
        return file;
    }();
    Window window{StartOptions{{exportFile.string(), "macrostart"},
                               sandbox.write("prog/Strukton", "program")}};
    Answerer answerer;

    WithoutSecondLogo() {
        EXPECT_TRUE(window.waitForBuilds(1));
        // Applies the dialog with whichever mode it already shows, unlike Opened::transfer, which
        // picks one.
        answerer.onDialog = [](QWidget* dialog) {
            auto* mode = qobject_cast<TFormTransferMode*>(dialog);
            if (mode) mode->ApplyBtn->click();
            return mode != nullptr;
        };
    }
};

}  // namespace

// A missing logo is named, ends the export with the error, and what was written is still shown.
TEST(ExcelWindow, MissingLogoEndsTheExportShowingWhatWasWritten) {
    WithoutSecondLogo f;
    // std::tie makes a tuple of references, so these names refer to the fixture's own members and
    // nothing is copied.
    auto [sandbox, window, answerer] = std::tie(f.sandbox, f.window, f.answerer);
    answerer.answers = {"OK", "OK"};
    window.form->SendtoExcel1->trigger();
    // The order matters: first the message naming the file, then the general one that closes the
    // export.
    ASSERT_EQ(answerer.messages.size(), 2u);
    EXPECT_EQ(answerer.messages[0].text.toStdString(),
              "Missing Logo -> " + (window.form->session.folder / "logo2.bmp").string());
    EXPECT_EQ(answerer.messages[1].text.toStdString(),
              "Errors occurred while transfer data to Excel!");
    ASSERT_EQ(sandbox.excelOpened.size(), 1u);
    const x::Workbook book = readBook(sandbox.excelOpened[0]);
    // A picture for each row plus the first logo: a grid of 5 rows would give 6.
    EXPECT_EQ(book.worksheet(1).pictures().size(), window.form->session.grid.rowCount() + 1);
}

// The window walk: the transfer dialog, the spreadsheet messages (no BOM, a missing logo and the
// error it ends the export with), and Struktonview's progress window while it builds and exports.
TEST(Walk, StruktonExcelAndStruktonviewWindows) {
    app();  // the rule of the walk\'s screens is put on the application
    TESSA_WALK_ONLY();
    {
        Sandbox sandbox;
        Window window{StartOptions{{}, sandbox.write("prog/Strukton", "program")}};
        Answerer answerer;
        answerer.answers = {"OK"};
        window.form->SendtoExcel1->trigger();
        // An empty queue shows that the message did appear and took its answer.
        EXPECT_TRUE(answerer.answers.empty());
    }
    {
        WithoutSecondLogo f;
        f.answerer.answers = {"OK", "OK"};
        f.window.form->SendtoExcel1->trigger();
        EXPECT_TRUE(f.answerer.answers.empty());
        // The macro start's BOM is not saved: closing asks.
        f.answerer.answers = {"No"};
        f.window.form->close();
        // The "No" has been used up, so closing did ask.
        EXPECT_TRUE(f.answerer.answers.empty());
    }
    Sandbox sandbox;
    x::setOpener(nullptr);
    ::setenv("TESSA_EXCEL_OPENER", (fs::path(VIEWER_STANDINS) / "recording_opener").c_str(), 1);
    ::setenv("TESSA_VIEWER_LOG", sandbox.path("opened.jsonl").c_str(), 1);
    MyFunctions::WriteRegString("Tessa", "CurrentRegKey", "Struktonview");
    const fs::path exportFile = writeFixtureExport(sandbox);
    {
        Window window{StartOptions{{exportFile.string(), "macrostart"},
                                   sandbox.write("prog/Strukton", "program")}};
        // Checked straight after construction, before the wait below, since the window is on
        // screen just while it builds and exports.
        testing_support::expectShownWhole(window.form.get(), "Struktonview building");
        // The run has to end while the two environment variables are still set, because they
        // direct its export to the recording program.
        ASSERT_TRUE(waitUntil([&] { return window.ended == 1; }, std::chrono::seconds(30)));
    }
    ::unsetenv("TESSA_EXCEL_OPENER");
    ::unsetenv("TESSA_VIEWER_LOG");
}
