// The matrix window through the real windows: started from the main window, members inserted
// from containers, the search, family containers saved and opened (also through the main
// window's open), crafted containers refused, and the part matrix written to the spreadsheet.
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <fstream>

#include "bom/family.h"
#include "bom/generator.h"
#include "bom/record.h"
#include "bom_ui/form_matrix.h"
#include "bom_ui/progress_panel.h"
#include "colorbutton/colorbutton.h"
#include "myfunctions/colors.h"
#include "outlookbtn/outlookbtn.h"
#include "strukton_test_support.h"
#include "testing/one_line_fields.h"

using namespace strukton;
using namespace strukton::test;
namespace x = platform::excel;

namespace {

const QColor kNormal = MyFunctions::WindowsColor(16119796);
const QColor kRed = MyFunctions::WindowsColor(5329407);

// The fixture as another member of the family: the foil left out, the plate with two instances,
// a part of its own.
std::vector<std::string> otherMemberRecords() {
    std::vector<std::string> records;
    for (const auto& record : fixtureRecords()) {
        if (record.find("+Foil+") != std::string::npos) continue;
        records.push_back(record);
        if (record.find("+Plate+") != std::string::npos)
            records.push_back(replaced(record, "[ROW-ID10]", "[ROW-ID20]"));
    }
    records.push_back(part("gone", 1, "4711-500+A01+Gone+X*IP4711-000+A01+Box.1[ZID1]", "5", "13"));
    return records;
}

fs::path writeMemberContainer(const Sandbox& sandbox, const std::string& name,
                              const std::vector<std::string>& records) {
    const fs::path exportFile = writeFixtureExport(sandbox, "source-" + name, true, records);
    const fs::path container = sandbox.path(name);
    buildAndSave(exportFile.parent_path(), container);
    return container;
}

// A member whose BOM has two versions of a part, its version check left open: the flag as a
// single-level build with the conflict left open leaves it.
fs::path writeMismatchMember(const Sandbox& sandbox) {
    auto conflicting = fixtureRecords();
    conflicting.push_back(
        part("bolt2", 1, "4711-101+A02+Bolt+X*IP4711-000+A01+Box.1[ZID1]", "12", "13"));
    const fs::path mismatch = writeMemberContainer(sandbox, "mismatch.bom", conflicting);
    const fs::path folder = sandbox.path("mismatch-open");
    std::string error;
    EXPECT_TRUE(bom::openContainer(mismatch, folder, bom::containerPassword(), {}, &error))
        << error;
    sandbox.write("mismatch-open/" + std::string(bom::files::kVersionMismatch), "true\r\n");
    EXPECT_TRUE(bom::packContainer(folder, mismatch, bom::containerPassword(), {}, &error))
        << error;
    return mismatch;
}

// The cells a table of the window shows, row by row.
std::vector<std::vector<std::string>> shown(QTableView* table) {
    std::vector<std::vector<std::string>> cells;
    const QAbstractItemModel& model = *table->model();
    for (int r = 0; r < model.rowCount(); ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < model.columnCount(); ++c)
            row.push_back(model.index(r, c).data().toString().toStdString());
        cells.push_back(row);
    }
    return cells;
}

// The matrix row whose name (column 1) contains the text; -1 for none.
int rowNamed(TFormMatrixBOM& matrix, const std::string& text) {
    const auto cells = shown(matrix.StringGrid1);
    for (size_t r = 0; r < cells.size(); ++r)
        if (cells[r][1].find(text) != std::string::npos) return static_cast<int>(r);
    return -1;
}

void writeText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

QColor searchColor(TFormMatrixBOM& matrix) {
    return matrix.Edit1->palette().color(QPalette::Base);
}

// What the family holds that a family container must give back.
struct Snapshot {
    std::vector<std::vector<std::vector<std::string>>> tables;
    std::vector<std::string> members, pictureNames;
    size_t thumbnails = 0;
    int width = 0;
    bool operator==(const Snapshot&) const = default;
};
void PrintTo(const Snapshot& s, std::ostream* os) {
    *os << "width " << s.width << ", thumbnails " << s.thumbnails << ", members";
    for (const auto& m : s.members)
        *os << " [" << m << "]";
    *os << ", pictures " << s.pictureNames.size() << ", tables:";
    for (const auto& table : s.tables) {
        *os << "\n ";
        for (const auto& row : table) {
            *os << " {";
            for (const auto& cell : row)
                *os << cell << "|";
            *os << "}";
        }
    }
}
Snapshot snapshot(TFormMatrixBOM& matrix) {
    Snapshot s;
    for (QTableView* table : {matrix.StringGrid1, matrix.StringGrid2, matrix.StringGrid3,
                              matrix.StringGrid4, matrix.StringGrid5})
        s.tables.push_back(shown(table));
    s.members = matrix.family.ListBoxFamilyMember;
    s.pictureNames = matrix.family.ListBoxImagePosAktuell;
    s.thumbnails = matrix.family.ImageListAktuell.size();
    s.width = matrix.width();
    return s;
}

// The main window with a container opened, and the files its matrix window is given.
struct Family {
    Sandbox sandbox;
    fs::path box = writeFixtureContainer(sandbox, "box.bom");
    std::unique_ptr<Window> window;
    std::deque<fs::path> files;  // answers to the matrix window's file dialogs
    std::vector<std::pair<FamilyFileRequest, std::string>> requests;
    Answerer answerer;

    // With the container opened, or started without a BOM.
    explicit Family(bool open = true) {
        std::vector<std::string> arguments;
        if (open) arguments = {box.string()};
        window = std::make_unique<Window>(
            StartOptions{arguments, sandbox.write("prog/Strukton", "program")});
        matrix().chooseFile = [this](FamilyFileRequest request, const std::string& proposal) {
            requests.emplace_back(request, proposal);
            if (files.empty()) return fs::path();
            fs::path file = files.front();
            files.pop_front();
            return file;
        };
    }
    ~Family() {
        matrix().hide();
        window.reset();
    }
    TForm1& form() { return *window->form; }
    TFormMatrixBOM& matrix() { return *window->form->FormMatrixBOM; }
    void insert(const fs::path& container) {
        files.push_back(container);
        QTest::mouseClick(matrix().CompareBtn, Qt::LeftButton);
    }
};

}  // namespace

TEST(MatrixWindow, FromTheMainWindowWithMembersSearchAndBack) {
    Family f;
    ASSERT_TRUE(f.window->waitForBuilds(1));
    const fs::path second = writeMemberContainer(f.sandbox, "second.bom", otherMemberRecords());
    const fs::path third = writeMemberContainer(f.sandbox, "third.bom", fixtureRecords());

    // The view selector's third entry starts the matrix in place of the main window.
    f.form().CBViewMode->setCurrentIndex(2);
    f.form().CBViewModeChange(2);
    TFormMatrixBOM& matrix = f.matrix();
    ASSERT_TRUE(matrix.isVisible());
    EXPECT_FALSE(f.form().isVisible());
    EXPECT_EQ(matrix.windowTitle(), "Matrix BOM");
    EXPECT_EQ(matrix.StringGrid1->model()->columnCount(), 3);
    EXPECT_EQ(matrix.width(), bom::kFamilyWindowWidth - 18);

    f.insert(second);
    f.insert(third);
    EXPECT_TRUE(f.answerer.messages.empty());
    testing_support::expectShownWhole(&matrix);
    EXPECT_EQ(f.requests.size(), 2u);
    EXPECT_EQ(f.requests[0].first, FamilyFileRequest::InsertBom);
    EXPECT_EQ(shown(matrix.StringGrid2),
              (std::vector<std::vector<std::string>>{{" Part Image", " Part Number",
                                                      " Family Member 1", " Family Member 2",
                                                      " Family Member 3", " Total Amount"}}));
    const auto cells = shown(matrix.StringGrid1);
    auto rowOf = [&](const std::string& name) {
        const int r = rowNamed(matrix, name);
        EXPECT_GE(r, 0) << name;
        return r < 0 ? std::vector<std::string>(6) : cells[static_cast<size_t>(r)];
    };
    EXPECT_EQ(rowOf("+Bolt+")[2], rowOf("+Bolt+")[4]);
    EXPECT_EQ(rowOf("+Foil+"),
              (std::vector<std::string>{"foil", "4711-400+A01+Foil+X", "1", "", "1", "2"}));
    EXPECT_EQ(rowOf("+Gone+"),
              (std::vector<std::string>{"gone", "4711-500+A01+Gone+X", "", "1", "", "1"}));
    EXPECT_NE(rowOf("+Frame")[1].find(" (AY)+"), std::string::npos);  // the product's name
    for (const auto& row : cells) {
        int sum = 0;
        for (size_t c = 2; c + 1 < row.size(); ++c)
            sum += row[c].empty() ? 0 : std::stoi(row[c]);
        EXPECT_EQ(row.back(), std::to_string(sum)) << row[1];
    }
    // The tables scroll sideways together in the scroll box; the window takes their width: the
    // second member widened them by 266 pixels, the third by 133.
    const int tables = matrix.family.StringGrid1.width;
    EXPECT_EQ(tables, 607 + 266 + 133);
    for (QTableView* table : {matrix.StringGrid1, matrix.StringGrid2, matrix.StringGrid3,
                              matrix.StringGrid4, matrix.StringGrid5}) {
        EXPECT_EQ(table->width(), tables);
        EXPECT_EQ(table->parentWidget(), matrix.ScrollBox1->widget());
    }
    EXPECT_EQ(matrix.width(), matrix.family.windowWidth - 18);

    // The search continues below the found row, then misses without wrapping round.
    matrix.Edit1->setText("Bolt");
    matrix.SearchBtn->click();
    EXPECT_EQ(matrix.currentRow(), rowNamed(matrix, "+Bolt+"));
    EXPECT_EQ(searchColor(matrix), kNormal);

    // Back to the main window, the view selector on the view in force.
    matrix.CloseBtn->click();
    EXPECT_FALSE(matrix.isVisible());
    EXPECT_TRUE(f.form().isVisible());
    EXPECT_EQ(f.form().CBViewMode->currentIndex(),
              f.form().view() == bom::View::SingleLevel ? 0 : 1);
    EXPECT_EQ(f.form().CBViewMode->currentText(), "Singel Level BOM");
    EXPECT_TRUE(f.answerer.messages.empty());
}

TEST(MatrixWindow, SearchStartsBelowTheTopRowMissesRedAndSwallowsEnter) {
    Family f;
    ASSERT_TRUE(f.window->waitForBuilds(1));
    f.form().MatrixBOM1->trigger();
    TFormMatrixBOM& matrix = f.matrix();
    ASSERT_TRUE(matrix.isVisible());
    const int rows = matrix.StringGrid1->model()->rowCount();
    ASSERT_GE(rows, 3);
    const std::string topName = shown(matrix.StringGrid1)[0][1];

    // Every row holds "4711-": a new word finds row 1, the same word the rows below, one by one.
    matrix.Edit1->setText("4711-");
    for (int expected = 1; expected < rows; ++expected) {
        matrix.SearchBtnClick();
        EXPECT_EQ(matrix.currentRow(), expected);
        EXPECT_EQ(searchColor(matrix), kNormal);
    }
    // Past the last row: no wrap, red, the row stays.
    matrix.SearchBtnClick();
    EXPECT_EQ(matrix.currentRow(), rows - 1);
    EXPECT_EQ(searchColor(matrix), kRed);

    // A key brings the normal colour back; a new word never finds the top row.
    QTest::keyClick(matrix.Edit1, Qt::Key_End);
    EXPECT_EQ(searchColor(matrix), kNormal);
    matrix.Edit1->setText(QString::fromStdString(topName));
    matrix.SearchBtnClick();
    EXPECT_EQ(searchColor(matrix), kRed);
    matrix.Edit1->setText("");
    EXPECT_EQ(searchColor(matrix), kNormal);  // a change of the text
    matrix.SearchBtnClick();
    EXPECT_EQ(searchColor(matrix), kRed);  // empty text

    // A click on the matrix brings the normal colour back.
    const QRect cell = matrix.StringGrid1->visualRect(matrix.StringGrid1->model()->index(0, 1));
    QTest::mouseClick(matrix.StringGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(searchColor(matrix), kNormal);
    EXPECT_EQ(matrix.currentRow(), 0);

    // Enter searches and goes no further than the edit.
    struct KeySpy : QObject {
        int returns = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::KeyPress &&
                static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return)
                ++returns;
            return false;
        }
    } spy;
    matrix.installEventFilter(&spy);
    matrix.GroupBox1->installEventFilter(&spy);
    matrix.Edit1->setText("Clip");
    matrix.Edit1->setFocus();
    QTest::keyClick(matrix.Edit1, Qt::Key_Return);
    EXPECT_EQ(matrix.currentRow(), rowNamed(matrix, "+Clip+"));
    EXPECT_EQ(spy.returns, 0);
    matrix.removeEventFilter(&spy);
    matrix.GroupBox1->removeEventFilter(&spy);
    EXPECT_TRUE(f.answerer.messages.empty());
}

TEST(MatrixWindow, TheSearchFieldHoldsOneLine) {
    Family f;
    ASSERT_TRUE(f.window->waitForBuilds(1));
    f.form().MatrixBOM1->trigger();
    ASSERT_TRUE(f.matrix().isVisible());
    EXPECT_EQ(testing_support::expectFieldsHoldOneLine(&f.matrix()).size(), 1u);
}

TEST(MatrixWindow, FamilyContainerSavedAndOpenedThroughBothWindows) {
    Family f;
    ASSERT_TRUE(f.window->waitForBuilds(1));
    f.form().MatrixBOM1->trigger();
    TFormMatrixBOM& matrix = f.matrix();
    ASSERT_TRUE(matrix.isVisible());
    f.insert(writeMemberContainer(f.sandbox, "second.bom", otherMemberRecords()));
    const Snapshot saved = snapshot(matrix);
    ASSERT_EQ(saved.members.size(), 2u);

    // The progress panel tells what the zip work does while it runs.
    struct PanelTexts : QObject {
        std::vector<QString> texts;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Show)
                texts.push_back(static_cast<ProgressPanel*>(watched)->text()->text());
            return false;
        }
    } panel;
    matrix.Progressbar->installEventFilter(&panel);

    const fs::path fom = f.sandbox.path("out/family.fom");
    fs::create_directories(fom.parent_path());
    f.files.push_back(fom);
    QTest::mouseClick(matrix.SaveProjectBtn, Qt::LeftButton);
    ASSERT_TRUE(fs::exists(fom));
    EXPECT_EQ(f.requests.back().first, FamilyFileRequest::SaveFamily);
    EXPECT_EQ(f.requests.back().second, matrix.family.proposedFileName());
    EXPECT_FALSE(matrix.Progressbar->isVisible());
    // The zip work's folders are gone.
    for (const auto& entry : fs::directory_iterator(f.sandbox.userFolder()))
        EXPECT_EQ(entry.path().filename().string().find("-FOMTemp"), std::string::npos);

    // Emptied, then opened again through the window's own open.
    matrix.ResetListsClick();
    EXPECT_NE(snapshot(matrix), saved);
    f.files.push_back(fom);
    QTest::mouseClick(matrix.OpenBtn, Qt::LeftButton);
    EXPECT_EQ(f.requests.back().first, FamilyFileRequest::OpenFamily);
    EXPECT_EQ(snapshot(matrix), saved);
    EXPECT_TRUE(f.answerer.messages.empty());
    EXPECT_EQ(panel.texts, (std::vector<QString>{" Compressing Family BOM container...",
                                                 " Decompressing Family BOM container..."}));
    matrix.Progressbar->removeEventFilter(&panel);

    // A main window without a BOM hands the family container to its matrix window.
    Family other(false);
    other.window->files.push_back(fom);
    other.form().OpenBtnClick();
    EXPECT_TRUE(other.matrix().isVisible());
    EXPECT_FALSE(other.form().isVisible());
    EXPECT_EQ(snapshot(other.matrix()), saved);
    EXPECT_EQ(other.form().session.header.customerId, f.form().session.header.customerId);
    EXPECT_TRUE(other.answerer.messages.empty());
    other.matrix().close();
    EXPECT_TRUE(other.form().isVisible());
}

TEST(MatrixWindow, WithoutABomTheMatrixAsksForAFamilyContainer) {
    Family f(false);
    f.form().MatrixBOM1->trigger();
    ASSERT_TRUE(f.matrix().isVisible());
    EXPECT_FALSE(f.form().isVisible());
    ASSERT_EQ(f.requests.size(), 1u);
    EXPECT_EQ(f.requests[0].first, FamilyFileRequest::OpenFamily);
    EXPECT_EQ(f.matrix().StringGrid1->model()->columnCount(), 3);
    EXPECT_EQ(shown(f.matrix().StringGrid2),
              (std::vector<std::vector<std::string>>{
                  {" Part Image", " Part Number", " Family Member 1"}}));
    EXPECT_EQ(shown(f.matrix().StringGrid5)[0][0], " Amount:");
    f.matrix().close();
    EXPECT_TRUE(f.form().isVisible());
}

TEST(MatrixWindow, RefusedMembersAndCraftedFamilyContainers) {
    Family f;
    ASSERT_TRUE(f.window->waitForBuilds(1));
    f.form().MatrixBOM1->trigger();
    TFormMatrixBOM& matrix = f.matrix();
    ASSERT_TRUE(matrix.isVisible());
    const Snapshot before = snapshot(matrix);

    // Members: a damaged container, and one whose BOM has version conflicts.
    const fs::path mismatch = writeMismatchMember(f.sandbox);
    f.answerer.answers = {"OK", "OK"};
    f.insert(f.sandbox.write("damaged.bom", "not a container"));
    f.insert(mismatch);
    ASSERT_EQ(f.answerer.messages.size(), 2u);
    EXPECT_EQ(f.answerer.messages[0].caption, "Strukton - Import Error!");
    EXPECT_EQ(f.answerer.messages[0].text.toStdString(), bom::kOpenFailedMessage);
    EXPECT_EQ(f.answerer.messages[1].text.toStdString(),
              "Selected BOM contains version mismatch issues. Please open the BOM single and fix "
              "this issues first!");
    EXPECT_EQ(snapshot(matrix), before);

    // A family container of one member: loads, without the top product weights.
    const fs::path single = f.sandbox.path("single.fom");
    f.files.push_back(single);
    matrix.SaveProjectBtnClick();
    f.answerer.messages.clear();
    f.answerer.answers = {"OK"};
    f.files.push_back(single);
    matrix.OpenBtnClick();
    ASSERT_EQ(f.answerer.messages.size(), 1u);
    EXPECT_EQ(f.answerer.messages[0].text,
              "Top product weights are not available in this Family BOM.");
    Snapshot reloaded = snapshot(matrix);
    reloaded.width = before.width;  // a loaded family is as wide as its tables say
    EXPECT_EQ(reloaded, before);

    // Crafted containers: the family's files unpacked, one changed, packed again.
    std::string error;
    ASSERT_TRUE(bom::openContainer(single, f.sandbox.path("single-open"), bom::containerPassword(),
                                   {}, &error))
        << error;
    struct Crafted {
        const char* name;
        const char* file;      // in the container; empty: the container itself
        const char* contents;  // nullptr: the file left out
        const char* caption;   // of the message that refuses it
    };
    const std::vector<Crafted> crafted = {
        {"no zip", "", "PK but not a zip", "Strukton - Open Error!"},
        {"counts that are no numbers", "StringGrid1.txt", "x;y;z\r\n", "Strukton - Open Error!"},
        {"more rows than lines", "StringGrid1.txt", "3;1000;607\r\n", "Strukton - Open Error!"},
        {"a table left out", "StringGrid3.txt", nullptr, "Strukton"},
    };
    for (const Crafted& c : crafted) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string("crafted-") + c.name;
        const fs::path fom = f.sandbox.path(name + ".fom");
        if (std::string(c.file).empty()) {
            f.sandbox.write(name + ".fom", c.contents);
        } else {
            const fs::path folder = f.sandbox.path(name);
            fs::copy(f.sandbox.path("single-open"), folder, fs::copy_options::recursive);
            if (c.contents)
                f.sandbox.write(name + "/" + c.file, c.contents);
            else
                fs::remove(folder / c.file);
            ASSERT_TRUE(bom::packContainer(folder, fom, bom::containerPassword(), {}, &error))
                << error;
        }
        f.answerer.messages.clear();
        f.answerer.answers = {"OK", "OK", "OK"};
        f.files.push_back(fom);
        matrix.OpenBtnClick();
        ASSERT_FALSE(f.answerer.messages.empty());
        EXPECT_EQ(f.answerer.messages[0].caption.toStdString(), c.caption);
        EXPECT_FALSE(matrix.Progressbar->isVisible());
        // Nothing of a refused container is shown.
        EXPECT_LE(matrix.StringGrid1->model()->rowCount(), 1);
    }
    f.answerer.answers.clear();
}

TEST(MatrixWindow, ExcelButtonWritesThePartMatrix) {
    Family f;
    ASSERT_TRUE(f.window->waitForBuilds(1));
    f.form().MatrixBOM1->trigger();
    TFormMatrixBOM& matrix = f.matrix();
    f.insert(writeMemberContainer(f.sandbox, "second.bom", otherMemberRecords()));
    QTest::mouseClick(matrix.SendToExcelBtn, Qt::LeftButton);
    ASSERT_EQ(f.sandbox.excelOpened.size(), 1u);
    x::Workbook book;
    std::string error;
    ASSERT_TRUE(x::readXlsx(f.sandbox.excelOpened[0], book, &error)) << error;
    const x::Worksheet& sheet = book.worksheet(1);
    auto text = [&](int row, int column) {
        const auto* cell = sheet.cell(row, column);
        return cell ? cell->value.toString() : std::string();
    };
    EXPECT_EQ(text(1, 1), "Tessa - Part Matrix");
    EXPECT_EQ(text(2, 1), "Matrix Member 1: ");
    EXPECT_EQ(text(3, 2), matrix.family.ListBoxFamilyMember[1]);
    // Below the four heading rows: titles, pictures, part numbers, weights, amounts, then the
    // matrix rows with their quantities from column 8 on.
    EXPECT_EQ(text(5, 8), " Family Member 1");
    EXPECT_EQ(text(5, 10), " Total Amount");
    const int gone = rowNamed(matrix, "+Gone+");
    ASSERT_GE(gone, 0);
    EXPECT_EQ(text(gone + 10, 2), "4711-500");
    EXPECT_EQ(text(gone + 10, 9), "1");
    EXPECT_EQ(text(gone + 10, 10), "1");
    const size_t rows = static_cast<size_t>(matrix.StringGrid1->model()->rowCount());
    EXPECT_EQ(sheet.pictures().size(), rows + 2);  // every row and both top products
    EXPECT_TRUE(f.answerer.messages.empty());
}

TEST(MatrixWindow, GeneratedFamiliesSavedAndReopened) {
    Family f;
    ASSERT_TRUE(f.window->waitForBuilds(1));
    std::vector<fs::path> members;
    for (unsigned seed : {1u, 2u}) {
        const fs::path folder = f.sandbox.path("generated-" + std::to_string(seed));
        bom::GeneratorOptions options;
        options.records = 150;
        options.pictures = 8;
        options.seed = seed;
        std::string error;
        ASSERT_TRUE(bom::generateExportFolder(folder, options, &error)) << error;
        members.push_back(f.sandbox.path("generated-" + std::to_string(seed) + ".bom"));
        // Built, its version conflicts taken as settled, and saved.
        bom::BomSession session;
        session.folder = folder;
        bom::ThumbnailList thumbnails;
        session.thumbnails = &thumbnails;
        ASSERT_TRUE(session.loadRecords(&error)) << error;
        ASSERT_TRUE(bom::build(session, {}).ok);
        ASSERT_TRUE(bom::writeTextLines(folder / bom::files::kVersionMismatch, {"false"}, &error));
        ASSERT_TRUE(
            bom::saveContainer(session, {members.back(), false, false, "designer"}, {}, &error))
            << error;
    }
    f.form().MatrixBOM1->trigger();
    TFormMatrixBOM& matrix = f.matrix();
    for (const fs::path& member : members)
        f.insert(member);
    EXPECT_TRUE(f.answerer.messages.empty());
    ASSERT_EQ(matrix.family.memberCount(), 3u);
    EXPECT_EQ(matrix.StringGrid1->model()->columnCount(), 6);
    const Snapshot saved = snapshot(matrix);
    // In a narrower window the scroll box scrolls the tables sideways together.
    matrix.resize(matrix.minimumWidth(), matrix.height());
    ASSERT_TRUE(matrix.ScrollBox1->horizontalScrollBar()->isVisible());
    matrix.ScrollBox1->horizontalScrollBar()->setValue(200);
    EXPECT_EQ(matrix.StringGrid1->mapTo(matrix.ScrollBox1, QPoint()).x(), -200);
    EXPECT_EQ(matrix.StringGrid2->mapTo(matrix.ScrollBox1, QPoint()).x(),
              matrix.StringGrid1->mapTo(matrix.ScrollBox1, QPoint()).x());
    // The matrix's vertical bar stays at the right edge of what the box shows, and scrolls it.
    QScrollBar& bar = *matrix.MatrixScrollBar;
    EXPECT_TRUE(bar.isVisible());
    EXPECT_LE(bar.geometry().right(), matrix.ScrollBox1->geometry().right());
    EXPECT_GT(bar.geometry().left(), matrix.ScrollBox1->geometry().right() - 40);
    bar.setValue(2);
    EXPECT_EQ(matrix.StringGrid1->verticalScrollBar()->value(), 2);
    matrix.StringGrid1->scrollTo(matrix.StringGrid1->model()->index(10, 0),
                                 QAbstractItemView::PositionAtTop);
    EXPECT_EQ(bar.value(), matrix.StringGrid1->verticalScrollBar()->value());

    const fs::path fom = f.sandbox.path("generated.fom");
    f.files.push_back(fom);
    matrix.SaveProjectBtnClick();
    matrix.ResetListsClick();
    f.files.push_back(fom);
    matrix.OpenBtnClick();
    EXPECT_EQ(snapshot(matrix), saved);
    EXPECT_TRUE(f.answerer.messages.empty());
}

TEST(MatrixWindow, StartAsksForVersionCheckSaveAndSingleLevel) {
    Family f;
    ASSERT_TRUE(f.window->waitForBuilds(1));
    TForm1& form = f.form();
    const fs::path flag = form.session.folder / bom::files::kVersionMismatch;

    // A flag left "true": the message, then the version check, which finds nothing open now.
    writeText(flag, "true\r\n");
    f.answerer.answers = {"OK"};
    form.MatrixBOM1->trigger();
    EXPECT_FALSE(f.matrix().isVisible());
    ASSERT_EQ(f.answerer.messages.size(), 1u);
    EXPECT_EQ(f.answerer.messages[0].text,
              "This BOM contains version mismatch issues. Please fix this issues first!");
    EXPECT_EQ(Scratch::read(flag), "false\r\n");

    // A flag that cannot be read: the error, no matrix.
    fs::remove(flag);
    f.answerer.answers = {"OK"};
    form.MatrixBOM1->trigger();
    EXPECT_FALSE(f.matrix().isVisible());
    EXPECT_EQ(f.answerer.messages.size(), 2u);
    writeText(flag, "false\r\n");

    // A changed BOM is saved first, or the matrix does not start.
    form.ProjektGeaendert = true;
    f.answerer.answers = {"No"};
    form.MatrixBOM1->trigger();
    EXPECT_FALSE(f.matrix().isVisible());
    EXPECT_EQ(f.answerer.messages.back().caption, "Strukton - BOM container not saved...");

    // From the Multi Level view the BOM is built in the Single Level view first.
    form.CBViewModeChange(1);
    const int builds = f.window->builds;
    f.answerer.answers = {"Yes"};
    form.MatrixBOM1->trigger();
    EXPECT_TRUE(f.matrix().isVisible());
    EXPECT_FALSE(form.ProjektGeaendert);
    EXPECT_EQ(form.view(), bom::View::SingleLevel);
    EXPECT_GT(f.window->builds, builds);
    EXPECT_TRUE(f.answerer.answers.empty());
    f.matrix().close();
    EXPECT_EQ(form.CBViewMode->currentIndex(), 0);
}

TEST(MatrixWindow, PaintsThumbnailsCentredQuantitiesAndBoldProducts) {
    // Centred on the 132-pixel column: a half pixel goes to the even neighbour.
    const std::pair<int, int> centred[] = {{10, 61}, {11, 60}, {13, 60}, {0, 66}, {132, 0}};
    for (const auto& [width, left] : centred)
        EXPECT_EQ(MatrixCellPainter::centredLeft(width), left) << width;

    Family f;
    ASSERT_TRUE(f.window->waitForBuilds(1));
    f.form().MatrixBOM1->trigger();
    TFormMatrixBOM& matrix = f.matrix();
    ASSERT_TRUE(matrix.isVisible());
    QTableView& grid = *matrix.StringGrid1;
    auto cellImage = [](QTableView& table, int row, int column) {
        const QRect cell = table.visualRect(table.model()->index(row, column));
        return table.viewport()->grab(cell).toImage();
    };
    auto pixelsOf = [](const QImage& image, QRgb colour) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAbs(qRed(image.pixel(x, y)) - qRed(colour)) < 24 &&
                    qAbs(qGreen(image.pixel(x, y)) - qGreen(colour)) < 24 &&
                    qAbs(qBlue(image.pixel(x, y)) - qBlue(colour)) < 24)
                    ++count;
        return count;
    };
    // The bolt's green picture covers its image cell; the foil has none.
    const int bolt = rowNamed(matrix, "+Bolt+"), foil = rowNamed(matrix, "+Foil+");
    grid.scrollTo(grid.model()->index(bolt, 0));
    EXPECT_GT(pixelsOf(cellImage(grid, bolt, 0), 0xFF30A040u), 132 * 100 / 2);
    grid.scrollTo(grid.model()->index(foil, 0));
    EXPECT_EQ(pixelsOf(cellImage(grid, foil, 0), 0xFF30A040u), 0);
    // The top product's blue picture above member 1's column.
    EXPECT_GT(pixelsOf(cellImage(*matrix.StringGrid3, 0, 2), 0xFF2050C0u), 132 * 100 / 2);

    // Texts 41 pixels down; a quantity centred on its column, a name 5 pixels in; the product
    // row bold, wider than the same text plain.
    auto inked = [](const QImage& image) {
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 100) box |= QRect(x, y, 1, 1);
        return box;
    };
    grid.clearSelection();
    grid.setCurrentIndex(QModelIndex());
    const QRect quantity = inked(cellImage(grid, foil, 2));
    EXPECT_GE(quantity.top(), 41);
    EXPECT_NEAR(quantity.center().x(), 66, 2);
    const QRect name = inked(cellImage(grid, foil, 1));
    EXPECT_NEAR(name.left(), 5, 1);
    const int frame = rowNamed(matrix, " (AY)+");
    ASSERT_GE(frame, 0);
    grid.scrollTo(grid.model()->index(frame, 0));
    const QString frameName = grid.model()->index(frame, 1).data().toString();
    QFont bold = grid.font();
    bold.setBold(true);
    const QRect boldName = inked(cellImage(grid, frame, 1));
    EXPECT_NEAR(boldName.width(), QFontMetrics(bold).boundingRect(frameName).width(), 3);
    EXPECT_GT(boldName.width(), QFontMetrics(grid.font()).boundingRect(frameName).width());
}

// The logo stands whole in the band below the tables, also once the user made the window taller
// or as low as it goes.
TEST(MatrixWindow, TheLogoShowsWholeBelowTheTables) {
    Family f;
    ASSERT_TRUE(f.window->waitForBuilds(1));
    f.form().MatrixBOM1->trigger();
    TFormMatrixBOM& matrix = f.matrix();
    ASSERT_TRUE(matrix.isVisible());
    ASSERT_GT(matrix.Logo->height(), 30);
    for (const int height : {matrix.height(), matrix.height() + 150, matrix.minimumHeight()}) {
        SCOPED_TRACE(height);
        matrix.resize(matrix.width(), height);
        ASSERT_TRUE(testing_support::waitUntil([&] { return matrix.height() == height; }));
        EXPECT_TRUE(matrix.rect().contains(matrix.Logo->geometry()));
        EXPECT_GE(matrix.Logo->y(), matrix.ScrollBox1->geometry().bottom());
    }
    testing_support::expectShownWhole(&matrix);
}

// The window walk: the matrix window with three members, its search that misses, and its
// messages: members it refuses, a family container without weights, the start's refusals.
TEST(Walk, StruktonMatrixWindow) {
    app();  // the rule of the walk\'s screens is put on the application
    TESSA_WALK_ONLY();
    {
        Family f;
        ASSERT_TRUE(f.window->waitForBuilds(1));
        TForm1& form = f.form();
        const fs::path flag = form.session.folder / bom::files::kVersionMismatch;
        writeText(flag, "true\r\n");
        f.answerer.answers = {"OK"};
        form.MatrixBOM1->trigger();
        form.ProjektGeaendert = true;
        f.answerer.answers = {"No"};
        form.MatrixBOM1->trigger();
        form.ProjektGeaendert = false;

        form.MatrixBOM1->trigger();
        TFormMatrixBOM& matrix = f.matrix();
        ASSERT_TRUE(matrix.isVisible());
        f.insert(writeMemberContainer(f.sandbox, "second.bom", otherMemberRecords()));
        f.insert(writeMemberContainer(f.sandbox, "third.bom", fixtureRecords()));
        testing_support::expectShownWhole(&matrix, "Matrix BOM with three members");
        matrix.Edit1->setText("Housing");
        matrix.SearchBtnClick();
        testing_support::expectShownWhole(&matrix, "Matrix BOM after a search that missed");

        const fs::path mismatch = writeMismatchMember(f.sandbox);
        f.answerer.answers = {"OK", "OK"};
        f.insert(f.sandbox.write("damaged.bom", "not a container"));
        f.insert(mismatch);
        matrix.close();
        EXPECT_TRUE(f.answerer.answers.empty());
    }

    // A family container of one member opens without the top product weights.
    Family single;
    ASSERT_TRUE(single.window->waitForBuilds(1));
    single.form().MatrixBOM1->trigger();
    const fs::path fom = single.sandbox.path("single.fom");
    single.files.push_back(fom);
    single.matrix().SaveProjectBtnClick();
    single.answerer.answers = {"OK"};
    single.files.push_back(fom);
    single.matrix().OpenBtnClick();
    EXPECT_TRUE(single.answerer.answers.empty());
}
