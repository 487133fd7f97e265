// The window walk's look at the cells of tables and trees: a cut text or picture is found in any
// column, a text shown whole or shortened on purpose is not.
#include <gtest/gtest.h>

#include <QStandardItemModel>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "testing/forms.h"
#include "testing/window_check.h"

namespace {

using testing_support::clippedTexts;

// Substring search over the report lines: "column 0" matches in whatever row it stands, and an
// empty report mentions nothing, which is what the negative checks rely on.
bool mentions(const std::vector<std::string>& lines, const std::string& what) {
    for (const std::string& line : lines)
        if (line.find(what) != std::string::npos) return true;
    return false;
}

struct TableWindow {
    // Members are built in this order: a QWidget needs the application to exist first, and the
    // table needs its parent window.
    QApplication& app = testing_support::testApplication();
    QWidget window;
    QStandardItemModel model{1, 3};
    QTableView* table = new QTableView(&window);

    TableWindow() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(table);
        table->setObjectName("Grid");
        table->setModel(&model);
        table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Keeps the header from widening the very narrow columns that the tests set, such as 19
        // pixels.
        table->horizontalHeader()->setMinimumSectionSize(1);
        window.resize(500, 200);
    }
    // Call it after items and widths are set. The wait matters because the cells have their final
    // geometry only once the window is laid out and shown.
    std::vector<std::string> shown() {
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return clippedTexts(&window);
    }
};

TEST(WindowCheck, FindsTableCellsThatCutTheirText) {
    const QString date = "05.03.2024 14:22:10";
    struct Case {
        const char* what;
        int column1Width;
        QString toolTip;
        QString text;
        bool cut;
    };
    const std::vector<Case> cases = {
        {"room enough", 200, {}, date, false},
        {"a narrow column", 40, {}, date, true},
        {"shown whole in its tool tip", 40, date, date, false},
        {"shortened by the program", 40, {}, "05.03...", false},
    };
    for (const Case& c : cases) {
        TableWindow w;
        w.model.setItem(0, 0, new QStandardItem("Name"));
        auto* item = new QStandardItem(c.text);
        if (!c.toolTip.isEmpty()) item->setToolTip(c.toolTip);
        w.model.setItem(0, 1, item);
        // Even the widest case takes 60 + 200 + 40 = 300 of the window's 500 pixels, so the list's
        // edge cuts nothing and column 1's own width decides.
        w.table->setColumnWidth(0, 60);
        w.table->setColumnWidth(1, c.column1Width);
        w.table->setColumnWidth(2, 40);
        const auto lines = w.shown();
        EXPECT_EQ(mentions(lines, "row 0 column 1"), c.cut) << c.what;
        EXPECT_FALSE(mentions(lines, "column 0")) << c.what;
    }
}

TEST(WindowCheck, FindsACellThatTheListsEdgeCuts) {
    TableWindow w;
    w.model.setItem(0, 2, new QStandardItem("Last Save Date"));
    // The first two columns fill 450 of 500 pixels, so column 2 starts inside the window and runs
    // past its edge, with no scroll bar to reach the rest.
    w.table->setColumnWidth(0, 300);
    w.table->setColumnWidth(1, 150);
    EXPECT_TRUE(mentions(w.shown(), "cut by the list's edge"));
}

TEST(WindowCheck, FindsAPictureLargerThanItsCell) {
    // At 21 pixels, 20 remain beside the grid line and the picture just fits; at 19, only 18
    // remain.
    for (const int width : {19, 21}) {
        TableWindow w;
        QImage picture(20, 20, QImage::Format_ARGB32);
        picture.fill(Qt::green);
        auto* item = new QStandardItem;
        item->setData(picture, Qt::DecorationRole);
        w.model.setItem(0, 1, item);
        // A grid line takes a pixel of the cell.
        w.table->setColumnWidth(1, width);
        const auto lines = w.shown();
        EXPECT_EQ(mentions(lines, "its picture needs 20 x 20"), width < 21)
            << width << ": " << (lines.empty() ? "" : lines.front());
    }
}

TEST(WindowCheck, FindsTreeItemsCutInAnyColumn) {
    testing_support::testApplication();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto& tree = *new QTreeWidget(&window);
    layout->addWidget(&tree);
    tree.setObjectName("Tree");
    tree.setColumnCount(2);
    tree.setHeaderLabels({"A", "B"});
    auto* top = new QTreeWidgetItem(&tree, QStringList{"Assembly", "x"});
    new QTreeWidgetItem(top, QStringList{"Part", "A long description of a part"});
    // A collapsed parent would leave the long text of its child undisplayed.
    top->setExpanded(true);
    tree.setColumnWidth(0, 150);
    window.resize(260, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(mentions(clippedTexts(&window), "row 0 column 1"));
    // Now the cut changes sides: 250 pixels hold the long description, while the indentation
    // leaves "Assembly" less than the 60 of its column.
    tree.setColumnWidth(0, 60);
    tree.setColumnWidth(1, 250);
    window.resize(400, 200);
    // Lets the resize and the new layout be processed before the second look.
    QTest::qWait(50);
    const auto lines = clippedTexts(&window);
    EXPECT_TRUE(mentions(lines, "\"Assembly\"")) << "the first column is indented";
    EXPECT_FALSE(mentions(lines, "column 1"));
}

}  // namespace
