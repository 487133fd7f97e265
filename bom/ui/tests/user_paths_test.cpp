// What Strukton saves and shows, driven as a user drives it (keys and clicks from the X server):
// names and materials outside the code page through save, close, open and a compare with
// itself; a comment an editor wrote as UTF-8; the row a popup command acts on; what a failed open
// leaves; the value list's reads; Struktonview's fixed progress window.
#include <xcb/xcb.h>

#include <QAction>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableView>
#include <cstdlib>
#include <cstring>
#include <set>

#include "bom/compare.h"
#include "bom/record.h"
#include "bom_ui/edit_forms.h"
#include "bom_ui/form_compare.h"
#include "bom_ui/forms.h"
#include "bom_ui/grid_model.h"
#include "colorbutton/colorbutton.h"
#include "myfunctions/settings.h"
#include "outlookbtn/outlookbtn.h"
#include "platform/desktop.h"
#include "strukton_test_support.h"

using namespace strukton;
using namespace strukton::test;
using testing_support::clickAt;
using testing_support::pressKey;

namespace {

bool click(QWidget* widget) {
    return clickAt(widget, widget->rect().center());
}

int rowNamed(TForm1& form, const std::string& name) {
    for (size_t row = 0; row < form.session.grid.rowCount(); ++row)
        if (form.session.grid.cell(row, bom::FieldName) == name) return static_cast<int>(row);
    return -1;
}

// Where a row of the grid is, in the grid's viewport.
QRect rowRect(TForm1& form, int row) {
    return form.StringGrid1->visualRect(form.gridModel()->index(row, 4));
}

// Saves with Ctrl+S; a new BOM goes to `container` unlocked.
void saveWithCtrlS(Window& window, Answerer& answerer, const fs::path& container) {
    answerer.onDialog = [](QWidget* dialog) {
        auto* options = qobject_cast<TFormSaveOptions*>(dialog);
        if (!options) return false;
        options->CheckBoxLockBOM->setChecked(false);
        QTimer::singleShot(0, options->ColorButton1, &QAbstractButton::click);
        return true;
    };
    window.files.push_back(container);
    EXPECT_TRUE(pressKey(window.form->StringGrid1, Qt::Key_S, Qt::ControlModifier));
    // The input counts as settled once the focus leaves the window, which the save options
    // take as they open: the save may still be under way then.
    EXPECT_TRUE(testing_support::waitUntil([&] { return !window.form->ProjektGeaendert; },
                                           std::chrono::seconds(30)));
    EXPECT_TRUE(fs::exists(container));
}

const std::string kOmega = "\xCE\xA9",
                  kPolish =
                      "Stal \xC5\x81\xC3\xB3"
                      "d\xC5\xBA",
                  kAtLeast = "\xE2\x89\xA5", kChinese = "\xE6\xB5\x8B\xE8\xAF\x95";

// The fixture with names and a material that Windows-1252 lacks, and two parts whose part
// numbers differ only in such characters.
std::vector<std::string> recordsBeyondTheCodePage() {
    std::vector<std::string> records;
    for (std::string record : fixtureRecords()) {
        if (record.find("+Plate+") != std::string::npos)
            record = replaced(record, "+Plate+", "+Plate " + kOmega + "+");
        if (record.find("+Clip+") != std::string::npos)
            record = replaced(record, ";Steel;", ";" + kPolish + ";");
        if (record.find("+Foil+") != std::string::npos)
            record = replaced(record, "+Foil+", "+Foil " + kAtLeast + " 2+");
        records.push_back(record);
    }
    const std::string parent = "*IP4711-000+A01+Box.1[ZID1]";
    records.push_back(part("cn", 1, "4711-600+A01+" + kChinese + "+X" + parent, "7", "13"));
    records.push_back(part("s1", 1, "4711-7" + kOmega + "+A01+Spacer+X" + parent, "2", "14"));
    records.push_back(part("s2", 1, "4711-7\xC5\x81+A01+Spacer+X" + parent, "2", "15"));
    return records;
}

}  // namespace

// A BOM whose names and materials Windows-1252 cannot hold, saved, closed, opened again and
// compared with its own container, shows no change; its compare file keeps the characters.
TEST(UserPaths, CharactersBeyondTheCodePageCompareUnchangedWithTheSavedContainer) {
    Sandbox sandbox;
    const std::vector<std::string> records = recordsBeyondTheCodePage();
    const fs::path exportFile = writeFixtureExport(sandbox, "-BOMtemp", true, records);
    std::string error;
    ASSERT_TRUE(bom::writeTextLines(exportFile, records, &error, bom::TextEncoding::Utf8Bom))
        << error;
    const fs::path program = sandbox.write("prog/Strukton", "");
    const fs::path container = sandbox.path("out/box.bom");
    fs::create_directories(container.parent_path());
    Answerer answerer;
    {
        Window window({{exportFile.string(), "macrostart"}, program});
        ASSERT_TRUE(window.waitForBuilds(1));
        saveWithCtrlS(window, answerer, container);
        window.form->close();
    }

    Window window({{container.string()}, program});
    ASSERT_TRUE(window.waitForBuilds(1));
    TForm1& form = *window.form;
    EXPECT_GE(rowNamed(form, "4711-200+A01+Plate " + kOmega + "+X"), 0);
    EXPECT_GE(rowNamed(form, "4711-600+A01+" + kChinese + "+X"), 0);
    window.files.push_back(container);
    ASSERT_TRUE(click(form.CompareBtn));
    TFormCompare* compare = form.FormCompare;
    ASSERT_TRUE(compare && compare->isVisible());
    EXPECT_TRUE(answerer.messages.empty());
    // One unchanged row per part below the top product, each under its own name.
    std::vector<std::string> listed, names;
    for (int r = 0; r < compare->model()->rowCount(); ++r) {
        const bom::CompareRow* row = compare->model()->rowAt(r);
        EXPECT_EQ(row->mark, "") << row->name;
        listed.push_back(row->name);
    }
    for (size_t row = 1; row < form.session.grid.rowCount(); ++row)
        names.emplace_back(form.session.grid.cell(row, bom::FieldName));
    EXPECT_EQ(listed, names);
    // The saved compare file holds the characters: UTF-8 with its mark.
    const std::string saved = Scratch::read(form.CompContainerPfad / "forcompare.dat");
    EXPECT_EQ(saved.rfind("\xEF\xBB\xBF", 0), 0u);
    EXPECT_NE(saved.find(kPolish), std::string::npos);
    compare->close();
    form.close();
}

// A comment an editor wrote as UTF-8 without a mark shows its characters, is edited with the
// keys, and goes back into the container as UTF-8 without a mark.
TEST(UserPaths, ACommentInUtf8WithoutAMarkKeepsItsCharacters) {
    Sandbox sandbox;
    const fs::path exportFile = writeFixtureExport(sandbox, "source");
    sandbox.write("source/plate.txt", "First line " + kAtLeast + " " + kOmega + " " + kChinese +
                                          "\n\nZweite Zeile gr\xC3\xBCn\n");
    const fs::path container = sandbox.path("box.bom");
    buildAndSave(exportFile.parent_path(), container);
    const fs::path program = sandbox.write("prog/Strukton", "");
    const QString shownFirst = QString::fromStdString(
        "First line " + kAtLeast + " " + kOmega + " " + kChinese + "\nZweite Zeile gr\xC3\xBCn");
    const std::string written = "First line " + kAtLeast + " " + kOmega + " " + kChinese +
                                "\r\nZweite Zeile gr\xC3\xBCn ok\r\n";

    // The comment window of the plate, opened with its button; `edit` types at the end and
    // accepts, else it is closed.
    auto showComment = [](Window& window, Answerer& answerer, bool edit) {
        TForm1& form = *window.form;
        QString shown;
        answerer.onDialog = [&](QWidget* dialog) {
            auto* comment = qobject_cast<TFormComment*>(dialog);
            if (!comment) return false;
            shown = comment->Memo1->toPlainText();
            if (edit) {
                EXPECT_TRUE(pressKey(comment->Memo1, Qt::Key_End, Qt::ControlModifier));
                EXPECT_TRUE(testing_support::typeKeys(comment->Memo1, " ok"));
            }
            EXPECT_TRUE(click(edit ? comment->CancelBtn : comment->SaveBtn));  // Accept / Close
            return true;
        };
        const int plate = rowNamed(form, "4711-200+A01+Plate+X");
        form.selectRow(plate);
        EXPECT_TRUE(clickAt(form.StringGrid1->viewport(), rowRect(form, plate).center()));
        EXPECT_TRUE(click(form.ShowCommentBtn));
        answerer.onDialog = nullptr;
        return shown;
    };

    Answerer answerer;
    {
        Window window({{container.string()}, program});
        ASSERT_TRUE(window.waitForBuilds(1));
        EXPECT_EQ(showComment(window, answerer, true), shownFirst);
        EXPECT_EQ(Scratch::read(window.form->session.folder / "plate.txt"), written);
        EXPECT_TRUE(window.form->ProjektGeaendert);
        saveWithCtrlS(window, answerer, container);
        window.form->close();
    }
    Window window({{container.string()}, program});
    ASSERT_TRUE(window.waitForBuilds(1));
    EXPECT_EQ(Scratch::read(window.form->session.folder / "plate.txt"), written);
    EXPECT_EQ(showComment(window, answerer, false), shownFirst + " ok");
    EXPECT_TRUE(answerer.messages.empty());
    window.form->close();
}

// A right click on the last row that the grid shows only in part makes that row current where it
// is; the popup's commands act on it, and what they change is saved for it.
TEST(UserPaths, PopupCommandsActOnTheRowRightClicked) {
    Sandbox sandbox;
    const fs::path box = writeFixtureContainer(sandbox, "box.bom");
    const fs::path program = sandbox.write("prog/Strukton", "");
    Answerer answerer;
    std::string clickedKey, belowKey, clickedName;
    {
        Window window({{box.string()}, program});
        ASSERT_TRUE(window.waitForBuilds(1));
        TForm1& form = *window.form;
        // Half a row below the last whole one.
        const int viewport = form.StringGrid1->viewport()->height();
        form.resize(form.width(), form.height() + (350 - viewport));
        ASSERT_TRUE(waitUntil([&] { return form.StringGrid1->viewport()->height() == 350; }));
        QScrollBar* scroll = form.StringGrid1->verticalScrollBar();
        scroll->setValue(0);
        int partial = -1;
        for (int row = 0; row < form.gridModel()->rowCount(); ++row) {
            const QRect r = rowRect(form, row);
            if (r.top() < 350 && r.bottom() >= 350) partial = row;
        }
        ASSERT_GT(partial, 0);
        ASSERT_LT(partial + 1, form.gridModel()->rowCount());
        clickedKey = form.session.grid.rowKey(partial);
        belowKey = form.session.grid.rowKey(partial + 1);
        clickedName = std::string(form.session.grid.cell(partial, bom::FieldName));
        // Each command chosen with the mouse from the menu of a right click on that row (each
        // click a little to the right of the one before: two at one place are a double click).
        int clicks = 0;
        auto choose = [&](QAction* action) {
            const QPoint inView(rowRect(form, partial).left() + 20 + 30 * clicks++,
                                rowRect(form, partial).top() + 20);
            ASSERT_TRUE(clickAt(form.StringGrid1->viewport(), inView, Qt::RightButton));
            ASSERT_EQ(QApplication::activePopupWidget(), form.PopupMenu1);
            EXPECT_EQ(form.currentRow(), partial);
            EXPECT_EQ(form.StringGrid1->selectionModel()->selectedRows().value(0).row(), partial);
            EXPECT_EQ(scroll->value(), 0);
            ASSERT_TRUE(action->isEnabled());
            ASSERT_TRUE(clickAt(form.PopupMenu1, form.PopupMenu1->actionGeometry(action).center()));
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        };
        QApplication::clipboard()->clear();
        choose(form.CopyPartNumbertoClipboard1);
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
                  bom::PartNumberRules(form.session.header.customerId).GetPartNumber(clickedName));
        choose(form.ToggleShowHide1);
        saveWithCtrlS(window, answerer, box);
        form.close();
    }
    Window window({{box.string()}, program});
    ASSERT_TRUE(window.waitForBuilds(1));
    TForm1& form = *window.form;
    const bom::LineList& records = form.session.records.lines;
    for (size_t line = 1; line < records.size(); ++line) {
        const std::string_view record = records[line];
        const bool hidden = bom::contains(record, "[~Hidden]");
        if (bom::contains(record, clickedKey)) {
            EXPECT_TRUE(hidden) << record;
        }
        if (bom::contains(record, belowKey)) {
            EXPECT_FALSE(hidden) << record;
        }
    }
    EXPECT_TRUE(answerer.messages.empty());
    form.close();
}

// An open that fails leaves nothing of the BOM shown before to act on: no hints, no row
// buttons, no row for the popup.
TEST(UserPaths, AFailedOpenLeavesNothingOfTheBomBefore) {
    Sandbox sandbox;
    const fs::path box = writeFixtureContainer(sandbox, "box.bom");
    const fs::path program = sandbox.write("prog/Strukton", "");
    sandbox.write("no-records/date.vzk", " 01.02.2026 10:11:12\r\n");
    std::string error;
    ASSERT_TRUE(bom::packContainer(sandbox.path("no-records"), sandbox.path("no-records.bom"),
                                   bom::containerPassword(), {}, &error))
        << error;
    const struct {
        const char* what;
        fs::path file;
    } cases[] = {
        {"no container at all", sandbox.write("garbage.bom", "not a container")},
        {"a container without its records", sandbox.path("no-records.bom")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Window window({{box.string()}, program});
        ASSERT_TRUE(window.waitForBuilds(1));
        TForm1& form = *window.form;
        const int plate = rowNamed(form, "4711-200+A01+Plate+X");
        form.selectRow(plate);
        ASSERT_TRUE(clickAt(form.StringGrid1->viewport(), rowRect(form, plate).center()));
        ASSERT_NE(form.Hinweise->text(), "000");
        ASSERT_TRUE(form.ShowCommentBtn->isEnabled() && form.Show3DBtn->isEnabled() &&
                    form.ShowImgBtn->isEnabled());

        Answerer answerer;
        answerer.answers = {"OK"};
        window.files.push_back(c.file);
        ASSERT_TRUE(click(form.OpenBtn));
        ASSERT_EQ(answerer.messages.size(), 1u);
        EXPECT_EQ(form.gridModel()->rowCount(), 0);
        EXPECT_EQ(form.currentRow(), -1);
        EXPECT_EQ(form.Hinweise->text(), "000");
        EXPECT_FALSE(form.Hinweise->styleSheet().contains("background"));
        for (TOutlookBtn* button :
             {form.ShowImgBtn, form.ShowCommentBtn, form.View2DBtn, form.Show3DBtn})
            EXPECT_FALSE(button->isEnabled()) << button->toolTip().toStdString();
        EXPECT_FALSE(form.RefreshBtn->isEnabled());
        EXPECT_FALSE(form.ShowEditComment1->isEnabled());
        EXPECT_FALSE(form.Show3DData1->isEnabled());
        form.close();
    }
}

// With the value list showing, every click on a row reads it, also on the row that is current
// already.
TEST(UserPaths, TheValueListReadsTheRowClickedEvenWhenItIsCurrent) {
    Sandbox sandbox;
    const fs::path box = writeFixtureContainer(sandbox, "box.bom");
    Window window({{box.string()}, sandbox.write("prog/Strukton", "")});
    ASSERT_TRUE(window.waitForBuilds(1));
    TForm1& form = *window.form;
    TFormValueList& values = *form.FormValueList;
    Answerer answerer;
    form.ShowValueList1->trigger();
    ASSERT_TRUE(values.isVisible());
    // At the screen's right edge, away from the grid's rows.
    values.move(form.screen()->geometry().right() - values.frameGeometry().width(), 0);
    QLineEdit* material = values.fieldEdits[bom::FieldMaterial];
    // Each click a little to the right of the one before: two at one place would be a double
    // click, which opens the details.
    int clicks = 0;
    auto clickRow = [&](int row) {
        form.selectRow(row);
        const QRect r = rowRect(form, row);
        const QPoint at(r.left() + 20 + 30 * clicks++, r.center().y());
        ASSERT_EQ(QApplication::widgetAt(form.StringGrid1->viewport()->mapToGlobal(at)),
                  form.StringGrid1->viewport());
        ASSERT_TRUE(clickAt(form.StringGrid1->viewport(), at));
    };

    // Opened, it reads nothing; a click on the current row reads it.
    EXPECT_EQ(form.currentRow(), 0);
    EXPECT_EQ(values.EditROWID->text(), "");
    clickRow(0);
    EXPECT_EQ(values.EditROWID->text(), "[*P][ROW-ID1]");
    // A box typed into shows the record again after a click on its row.
    const int plate = rowNamed(form, "4711-200+A01+Plate+X");
    clickRow(plate);
    EXPECT_EQ(material->text(), "Steel");
    ASSERT_TRUE(testing_support::typeKeys(material, "X"));
    EXPECT_EQ(material->text(), "SteelX");
    clickRow(plate);
    EXPECT_EQ(values.EditGridPos->text(), QString::number(plate));
    EXPECT_EQ(material->text(), "Steel");
    EXPECT_TRUE(answerer.messages.empty());
    values.close();
    form.close();
}

namespace {

// A window's property of 32-bit items, read from the X server; empty when it is not set.
std::vector<uint32_t> windowProperty(xcb_connection_t* c, WId window, const char* name) {
    std::vector<uint32_t> items;
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    if (!atom) return items;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c,
                               xcb_get_property(c, 0, static_cast<xcb_window_t>(window), atom->atom,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
                               nullptr);
    std::free(atom);
    if (!reply) return items;
    if (reply->format == 32) {
        const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        items.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return items;
}

// What the window asks of the window manager and what the manager allows it.
struct WindowManagerView {
    uint32_t mwmFlags = 0, mwmFunctions = 0, mwmDecorations = 0;  // _MOTIF_WM_HINTS
    std::set<std::string> allowed;  // _NET_WM_ALLOWED_ACTIONS (none without a manager)
};

WindowManagerView windowManagerView(WId window) {
    WindowManagerView view;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return view;
    }
    const std::vector<uint32_t> hints = windowProperty(c, window, "_MOTIF_WM_HINTS");
    if (hints.size() >= 3) {
        view.mwmFlags = hints[0];
        view.mwmFunctions = hints[1];
        view.mwmDecorations = hints[2];
    }
    for (uint32_t atom : windowProperty(c, window, "_NET_WM_ALLOWED_ACTIONS")) {
        xcb_get_atom_name_reply_t* name =
            xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr);
        if (!name) continue;
        view.allowed.emplace(xcb_get_atom_name_name(name),
                             static_cast<size_t>(xcb_get_atom_name_name_length(name)));
        std::free(name);
    }
    xcb_disconnect(c);
    return view;
}

}  // namespace

// Struktonview's progress window has a fixed border with the system menu alone: it asks the
// window manager for no minimise and maximise buttons and functions and keeps one size, so the
// manager lets it be moved and closed but not resized or maximised. (openbox keeps its minimise
// button whatever a window asks.) The main window of a normal start allows all of these.
TEST(UserPaths, StruktonviewWindowIsFixed) {
    constexpr uint32_t kFunctionsGiven = 1, kDecorationsGiven = 2, kAll = 1;
    constexpr uint32_t kMinimizeFunction = 8, kMaximizeFunction = 16;
    constexpr uint32_t kMinimizeButton = 32, kMaximizeButton = 64;
    for (bool struktonview : {false, true}) {
        SCOPED_TRACE(struktonview ? "Struktonview" : "Strukton");
        Sandbox sandbox;
        MyFunctions::WriteRegString("Tessa", "CurrentRegKey",
                                    struktonview ? "Struktonview" : "Strukton");
        const fs::path exportFile = writeFixtureExport(sandbox);
        Window window({{exportFile.string(), "macrostart"}, sandbox.write("prog/Strukton", "")});
        ASSERT_TRUE(window.waitForBuilds(1));
        TForm1& form = *window.form;
        // A macro start's BOM is not saved yet: closing asks.
        Answerer answerer;
        if (!struktonview) answerer.answers = {"No"};
        EXPECT_EQ(form.Struktonview, struktonview);
        EXPECT_EQ(form.minimumSize() == form.maximumSize(), struktonview);
        const bool managed = platform::desktop::windowManagerRunning();
        WindowManagerView view;
        ASSERT_TRUE(waitUntil([&] {
            view = windowManagerView(form.winId());
            return !managed || !view.allowed.empty();
        }));
        if (struktonview) {
            EXPECT_TRUE(view.mwmFlags & kFunctionsGiven);
            EXPECT_FALSE(view.mwmFunctions & (kAll | kMinimizeFunction | kMaximizeFunction));
            EXPECT_TRUE(view.mwmFlags & kDecorationsGiven);
            EXPECT_FALSE(view.mwmDecorations & (kAll | kMinimizeButton | kMaximizeButton));
        }
        if (managed) {
            EXPECT_TRUE(view.allowed.count("_NET_WM_ACTION_MOVE"));
            EXPECT_TRUE(view.allowed.count("_NET_WM_ACTION_CLOSE"));
            for (const char* action : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                                       "_NET_WM_ACTION_MAXIMIZE_VERT"})
                EXPECT_EQ(view.allowed.count(action) == 1, !struktonview) << action;
        }
        form.close();
        EXPECT_TRUE(answerer.answers.empty());
    }
}
