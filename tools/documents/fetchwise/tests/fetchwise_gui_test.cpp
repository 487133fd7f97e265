// Fetchwise's dialog in real windows, driven in this test program: the folder list and its
// filters, Load against the CATIA stand-in, what a close stores, and the older build against a
// stand-in of the older launcher.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>
#include <fstream>

#include "catia_host/record.h"
#include "fetchwise_form.h"
#include "myfunctions/settings.h"
#include "platform/desktop.h"
#include "testing/display.h"
#include "testing/one_line_fields.h"
#include "testing/tool_dialog_driver.h"
#include "testing/tool_session.h"
#include "testing/window_check.h"

using namespace tool_session;
using namespace std::chrono_literals;
using MyFunctions::ReadRegBool;
using MyFunctions::ReadRegInteger;
using MyFunctions::ReadRegString;
using MyFunctions::WriteRegInteger;
using MyFunctions::WriteRegString;
using testing_support::answerNextMessage;
using testing_support::FormUnderTest;
using testing_support::Scratch;
using testing_support::waitUntilEnded;

namespace {

// A namespace-scope constant is initialised before main runs, so the display check comes ahead of
// the first test. The comma operator discards the call's result and leaves true as the value.
[[maybe_unused]] const bool displayChecked = (testing_support::requireDisplay(), true);

// The key that settingsKey gives Build::Fetchwise for the RegKey "Fetchwise". The tests store
// values under it before they create the form, because the settings are read at show.
const char* const kKey = "Tessa\\Fetchwise";

// Fixes the build, so that FormUnderTest can create the form from the argument list alone.
struct FetchwiseForm : fetchwise::OptionFormTB {
    explicit FetchwiseForm(const QStringList& arguments)
        : OptionFormTB(fetchwise::Build::Fetchwise, arguments) {}
};
// The same for the older build, whose settings lie under another key: values stored under kKey do
// not reach this form.
struct SlaveForm : fetchwise::OptionFormTB {
    explicit SlaveForm(const QStringList& arguments)
        : OptionFormTB(fetchwise::Build::Slave, arguments) {}
};

// The names the list shows in its folder, once the file system model has read them.
QStringList entries(const fetchwise::OptionFormTB& form) {
    const fetchwise::FolderModel* model = form.JamShellList1->model();
    // The model is a tree of the file system, so the rows are counted under the folder's own
    // index. It reads folders in the background; a call that comes too early returns fewer names
    // or none, which is why the tests go through listShows.
    const QModelIndex root = model->index(form.JamShellList1->folder());
    QStringList names;
    for (int row = 0; row < model->rowCount(root); ++row)
        names << model->fileName(model->index(row, 0, root));
    // Sorted by name, so that the comparison does not depend on the order in which the model holds
    // its rows.
    names.sort();
    return names;
}

// Polls for up to 5 seconds until the list holds exactly these names: one entry too many fails as
// well as a missing one. `names` is a copy because it is sorted here in the same way as in
// entries.
bool listShows(const fetchwise::OptionFormTB& form, QStringList names) {
    names.sort();
    return testing_support::waitUntil([&] { return entries(form) == names; }, 5s);
}

// Selects through the selection model instead of the mouse, so the row need not be scrolled into
// view. The ASSERT leaves only this function when the entry is not there; the calling test goes on
// and fails at its next check of the selection.
void select(const fetchwise::OptionFormTB& form, const QString& name) {
    const fetchwise::FolderModel* model = form.JamShellList1->model();
    const QModelIndex entry = model->index(form.JamShellList1->folder() + "/" + name);
    ASSERT_TRUE(entry.isValid()) << name.toStdString();
    // ClearAndSelect replaces the previous selection, so one document is selected at a time; Rows
    // extends it over the columns of the detail list.
    form.JamShellList1->detailView()->selectionModel()->select(
        entry, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// fromStdString reads UTF-8, so the path's bytes have to be UTF-8, as they are for the folder with
// an umlaut in the Load test.
QString q(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// A project folder with documents of each kind and a picture.
std::filesystem::path projectFolder(const Scratch& scratch, const std::string& name) {
    // One character is enough as content: the filter and the Load and Insert buttons go by the
    // name, the extension and whether the file exists.
    for (const char* file : {"Shaft_1.CATPart", "Plate.CATPart", "Frame.CATProduct",
                             "Shaft_1.CATDrawing", "Cover.model"})
        scratch.write(name + "/" + file, "x");
    // 230 x 100 is twice the 115 x 50 that the thumbnail check expects. QImage::save makes no
    // folder, so the picture is saved after the documents have been written there.
    QImage picture(230, 100, QImage::Format_RGB32);
    picture.fill(Qt::green);
    picture.save(q(scratch.path(name + "/view.png")));
    std::filesystem::create_directories(scratch.path(name + "/Sub"));
    return scratch.path(name);
}

}  // namespace

// The folder from the recent folders, filtered by name (in any case) and type; what can be loaded
// and inserted follows the selection; thumbnails preview pictures.
TEST(FetchwiseForm, FilterSelectionAndViews) {
    // Declared first and so destroyed last: the form further down goes away while the session
    // still exists. The other tests keep the same order.
    Session session({});
    const auto folder = projectFolder(session.scratch(), "P1");
    // The recent folders are a count and numbered entries from 0. Path is not stored here, so the
    // test enters the folder through the folder box.
    WriteRegInteger(kKey, "LastPathItemsCount", 1);
    WriteRegString(kKey, "LastPathItems0", folder.string());
    FormUnderTest<FetchwiseForm> open({"Fetchwise"});
    ASSERT_TRUE(open.waitUntilPlaced());
    EXPECT_EQ(open->windowTitle(), "Fetchwise");
    EXPECT_EQ(open->size(), QSize(1024, 600));
    EXPECT_TRUE(open->Parts->isChecked());
    EXPECT_TRUE(open->DetailView->isChecked());

    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the test
    // sends it itself to act as a user who picks the first recent folder.
    emit open->LastPath->activated(0);
    EXPECT_EQ(open->JamShellList1->folder(), q(folder));
    EXPECT_EQ(open->LastPath->currentText(), q(folder));
    // The type filter *.CATPart applies to files alone; the subfolder Sub stays in the list under
    // this and the following filters, so that the user can still move into it.
    ASSERT_TRUE(listShows(*open, {"Plate.CATPart", "Shaft_1.CATPart", "Sub"}));

    // The pattern becomes *SHAFT*.CATPart and still finds Shaft_1.CATPart, since letter case does
    // not count. The text takes effect with the click on the search button.
    open->Edit1->setText("SHAFT");
    QTest::mouseClick(open->SearchBtn, Qt::LeftButton);
    ASSERT_TRUE(listShows(*open, {"Shaft_1.CATPart", "Sub"}));
    // Another type keeps the name filter: *SHAFT*.CATDrawing leaves the one drawing.
    open->Drawings->click();
    ASSERT_TRUE(listShows(*open, {"Shaft_1.CATDrawing", "Sub"}));
    select(*open, "Shaft_1.CATDrawing");
    // A drawing is an existing file, so it can be loaded, but its extension holds none of
    // "catpart", "catproduct" and "model", so it cannot be inserted.
    EXPECT_EQ(open->dateiPfad(), q(folder / "Shaft_1.CATDrawing"));
    EXPECT_TRUE(open->LoadBtn->isEnabled());
    EXPECT_FALSE(open->InsertBtn->isEnabled());

    open->RefreshBtnClick();  // the name filter emptied
    // With an empty name filter and All the pattern is "**", which matches the picture too.
    open->All->click();
    ASSERT_TRUE(listShows(*open, {"Cover.model", "Frame.CATProduct", "Plate.CATPart",
                                  "Shaft_1.CATDrawing", "Shaft_1.CATPart", "Sub", "view.png"}));
    select(*open, "Cover.model");
    EXPECT_TRUE(open->LoadBtn->isEnabled());
    EXPECT_TRUE(open->InsertBtn->isEnabled());
    // A folder exists but is not a file, so loadable refuses it.
    select(*open, "Sub");
    EXPECT_FALSE(open->LoadBtn->isEnabled());

    // A double click opens a folder, the up button goes back; the folder box follows.
    QTreeView* detail = open->JamShellList1->detailView();
    // visualRect is in the viewport's coordinates, which is why the clicks below go to the
    // viewport and not to the view itself. An invalid rectangle would send them to the wrong
    // place, so it is checked first.
    const QRect sub = detail->visualRect(open->JamShellList1->model()->index(q(folder / "Sub")));
    ASSERT_TRUE(sub.isValid());
    // An item view takes a double click as one only if the same item was pressed before it; the
    // single click makes sure of that.
    QTest::mouseClick(detail->viewport(), Qt::LeftButton, {}, sub.center());
    QTest::mouseDClick(detail->viewport(), Qt::LeftButton, {}, sub.center());
    EXPECT_EQ(open->JamShellList1->folder(), q(folder / "Sub"));
    EXPECT_EQ(open->LastPath->currentText(), q(folder / "Sub"));
    QTest::mouseClick(open->UpfolderBtn, Qt::LeftButton);
    EXPECT_EQ(open->JamShellList1->folder(), q(folder));
    EXPECT_EQ(open->LastPath->currentText(), q(folder));

    open->ThumbnailView->click();
    const fetchwise::FolderModel* model = open->JamShellList1->model();
    // The view mode shows in the type of the decoration: a picture's preview is a QPixmap, scaled
    // with its proportions kept (230 x 100 to 115 x 50), while a document's type icon is not a
    // QPixmap.
    const QVariant preview = model->index(q(folder / "view.png")).data(Qt::DecorationRole);
    ASSERT_EQ(preview.typeId(), QMetaType::QPixmap);
    EXPECT_EQ(preview.value<QPixmap>().size(), QSize(115, 50));
    const QVariant typeIcon = model->index(q(folder / "Plate.CATPart")).data(Qt::DecorationRole);
    EXPECT_NE(typeIcon.typeId(), QMetaType::QPixmap);
    // Back in the detail list the same picture file loses its preview, so the model must not go on
    // handing out a pixmap made for the thumbnails.
    open->DetailView->click();
    EXPECT_NE(model->index(q(folder / "view.png")).data(Qt::DecorationRole).typeId(),
              QMetaType::QPixmap);
}

// The name filter holds one line, whatever is pasted (the folder box only shows folders).
TEST(FetchwiseForm, TheNameFilterHoldsOneLine) {
    Session session({});
    FormUnderTest<FetchwiseForm> open({"Fetchwise"});
    ASSERT_TRUE(open.waitUntilPlaced());
    // Comparing the returned names also pins down which fields were examined: a further text field
    // in the dialog would make the lists differ until it is added here.
    EXPECT_EQ(testing_support::expectFieldsHoldOneLine(&*open), std::vector<QString>{"Edit1"});
}

// Thumbnails: a line drawing of one bit per pixel previews as the grey its lines make, not as
// scattered dots; every other entry shows its type's icon, in the detail list too. The Refresh
// button's picture shows without its transparent colour.
TEST(FetchwiseForm, ThumbnailsAndIconsShow) {
    Session session({});
    const auto folder = projectFolder(session.scratch(), "P1");
    // Lines one pixel wide every 10 pixels: each thumbnail pixel covers 10 x 10 pixels, 19 black.
    QImage drawing(1150, 1000, QImage::Format_Mono);
    // Index 0 is white and index 1 black, so fill(0) gives a white sheet and setPixel(x, y, 1)
    // draws on it. In a 10 x 10 square one row and one column are black: 10 + 10 - 1 = 19 pixels,
    // as the crossing counts once.
    drawing.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    drawing.fill(0);
    for (int y = 0; y < drawing.height(); ++y)
        for (int x = 0; x < drawing.width(); ++x)
            if (x % 10 == 3 || y % 10 == 3) drawing.setPixel(x, y, 1);
    ASSERT_TRUE(drawing.save(q(folder / "scan.png")));
    // Makes sure that the file reads back with one bit per pixel. If it had been stored in another
    // format, the preview below would pass without testing the case it is meant for.
    ASSERT_EQ(QImageReader(q(folder / "scan.png")).imageFormat(), QImage::Format_Mono);
    WriteRegInteger(kKey, "LastPathItemsCount", 1);
    WriteRegString(kKey, "LastPathItems0", folder.string());
    FormUnderTest<FetchwiseForm> open({"Fetchwise"});
    ASSERT_TRUE(open.waitUntilPlaced());
    emit open->LastPath->activated(0);
    open->All->click();
    ASSERT_TRUE(
        listShows(*open, {"Cover.model", "Frame.CATProduct", "Plate.CATPart", "Shaft_1.CATDrawing",
                          "Shaft_1.CATPart", "Sub", "view.png", "scan.png"}));
    const fetchwise::FolderModel* model = open->JamShellList1->model();
    // Draws the entry's icon at thumbnail size and looks for one pixel that is not fully
    // transparent. An icon that is missing gives an empty image, the loops do not run and the
    // result is false.
    auto typeIconDraws = [&](const char* name) {
        const QIcon icon = model->index(q(folder / name)).data(Qt::DecorationRole).value<QIcon>();
        const QImage image = icon.pixmap(fetchwise::FolderModel::kThumbnailSize).toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() > 0) return true;
        return false;
    };
    for (const char* name : {"Plate.CATPart", "Sub"})
        EXPECT_TRUE(typeIconDraws(name)) << name << " in the detail list";

    open->ThumbnailView->click();
    for (const char* name : {"Plate.CATPart", "Sub"})
        EXPECT_TRUE(typeIconDraws(name)) << name << " as a thumbnail";
    const QVariant preview = model->index(q(folder / "scan.png")).data(Qt::DecorationRole);
    ASSERT_EQ(preview.typeId(), QMetaType::QPixmap);
    const QImage shown = preview.value<QPixmap>().toImage();
    // 1150 x 1000 shrinks by 10 to 115 x 100, so that one preview pixel stands for one 10 x 10
    // square of the drawing.
    ASSERT_EQ(shown.size(), QSize(115, 100));
    // 81 white pixels of 100 average to 255 x 0.81 = 206.55, about 207. The margin of 16 allows
    // for rounding in the scaling, yet a pixel left black (207 away) or white (48 away) counts as
    // a speckle.
    int speckles = 0;  // pixels far from the 81 % white that the lines leave
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            speckles += std::abs(qGray(shown.pixel(x, y)) - 207) > 16;
    EXPECT_EQ(speckles, 0);

    // Grabs the button as it is painted and counts pure magenta, the picture's transparent colour:
    // a single pixel of it would mean that the mask was not applied.
    const QImage refresh = open->RefreshBtn->grab().toImage();
    int magenta = 0;
    for (int y = 0; y < refresh.height(); ++y)
        for (int x = 0; x < refresh.width(); ++x)
            magenta += refresh.pixelColor(x, y) == QColor(255, 0, 255);
    EXPECT_EQ(magenta, 0);
}

// Load hands CATIA the load macro and wakes it with three Escape pairs; the next start opens
// that folder, first among the recent folders.
TEST(FetchwiseForm, LoadHandsTheMacroToCatiaAndRemembersTheFolder) {
    Session session({});
    ASSERT_TRUE(session.startCatia());
    // The space and the umlaut have to come through the settings, the folder box and the macro
    // unchanged; the umlaut is two bytes in UTF-8 but one in the Windows-1252 macro file.
    const auto folder = projectFolder(session.scratch(), "P1 M\xC3\xBCller");
    WriteRegInteger(kKey, "LastPathItemsCount", 1);
    WriteRegString(kKey, "LastPathItems0", "/elsewhere/a");
    {
        // The inner block destroys this form before the second start further down, so `again` can
        // know the folder only from the stored settings.
        FormUnderTest<FetchwiseForm> open({"Fetchwise"});
        ASSERT_TRUE(open.waitUntilPlaced());
        testing_support::ModalAnswers answers;
        // The answer must be in place before the click: the folder dialog is modal, and the click
        // returns only when the dialog has closed.
        answers.fileAnswer = q(folder);
        QTest::mouseClick(open->OpenProjectBtn, Qt::LeftButton);
        EXPECT_EQ(open->LastPath->currentText(), q(folder));
        ASSERT_TRUE(listShows(*open, {"Plate.CATPart", "Shaft_1.CATPart", "Sub"}));
        select(*open, "Plate.CATPart");
        ASSERT_TRUE(open->LoadBtn->isEnabled());
        ASSERT_TRUE(activateAndWait(session.catiaWindow()));
        open->LoadBtn->click();
        ASSERT_TRUE(waitUntilEnded(*open));
        EXPECT_TRUE(open->rememberThisPath());
    }
    // The settled list is compared with exactly one macro, so a macro handed over twice fails
    // here.
    const auto macros = session.settledMacros();
    ASSERT_EQ(macros.size(), 1u);
    // The text is checked together with the file it came from: Fetchwise writes tmp.catscript in
    // the temporary folder, unlike the older build, which writes into its launcher's folder.
    const std::string path = (folder / "Plate.CATPart").string();
    EXPECT_EQ(macros[0].value("path").toString(), q(session.scratch().temp() / "tmp.catscript"));
    EXPECT_EQ(macros[0].value("content").toString().toStdString(),
              "Sub CATMain()\r\nCATIA.Documents.Open (\"" + path + "\")\r\nEnd Sub\r\n");

    std::vector<QJsonObject> keys;
    // The events are read again at each poll until six are there. The check for exactly six
    // afterwards catches surplus keys that have arrived by then.
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return (keys = catia_host::readEvents("key")).size() >= 6; }, 5s));
    ASSERT_EQ(keys.size(), 6u);
    // Three pairs are six events: 0, 2 and 4 press the key, 1, 3 and 5 release it. A press without
    // its release would leave Escape held down in CATIA.
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].value("key").toString(), "Esc") << i;
        EXPECT_EQ(keys[i].value("type").toString(), i % 2 == 0 ? "down" : "up") << i;
    }

    // Path is stored because a macro was written. The count rises from 1 to 2, as the loaded
    // folder goes in front of the entry that was already there.
    EXPECT_EQ(ReadRegString(kKey, "Path", ""), folder.string());
    EXPECT_EQ(ReadRegInteger(kKey, "LastPathItemsCount", 0), 2);
    FormUnderTest<FetchwiseForm> again({"Fetchwise"});
    ASSERT_TRUE(again.waitUntilPlaced());
    // This start opens the folder from Path without any choice in the box, and the older entry has
    // moved to the second place.
    EXPECT_EQ(again->JamShellList1->folder(), q(folder));
    EXPECT_EQ(again->LastPath->currentText(), q(folder));
    ASSERT_EQ(again->LastPath->count(), 2);
    EXPECT_EQ(again->LastPath->itemText(0), q(folder));
    EXPECT_EQ(again->LastPath->itemText(1), "/elsewhere/a");
    again->CancelBtn->click();
    ASSERT_TRUE(waitUntilEnded(*again));
}

// A path that would break out of its string in the macro is not handed over: the file is named,
// nothing is opened, the dialog still closes.
TEST(FetchwiseForm, PathWithALineBreakIsRefused) {
    Session session({});
    ASSERT_TRUE(session.startCatia());
    // A line break is allowed in a file name here, so the document exists and Load is offered for
    // it; it is loadMacro that refuses the path, by returning nullopt.
    const auto file = session.scratch().write("P1/a\nb.CATPart", "x");
    FormUnderTest<FetchwiseForm> open({"Fetchwise"});
    ASSERT_TRUE(open.waitUntilPlaced());
    open->JamShellList1->setFolder(q(file.parent_path()));
    ASSERT_TRUE(listShows(*open, {"a\nb.CATPart"}));
    select(*open, "a\nb.CATPart");
    // The answer is arranged before the click, because the message is modal and the click would
    // otherwise wait for a user.
    auto seen = answerNextMessage("OK");
    open->LoadBtn->click();
    ASSERT_TRUE(seen->shown);
    EXPECT_TRUE(seen->text.contains("tmp.catscript")) << seen->text.toStdString();
    ASSERT_TRUE(waitUntilEnded(*open));
    // rememberThisPath follows the writing of the macro, not the press of Load. It stays false
    // here, so Path is not stored and the read below gives back its default, "unset".
    EXPECT_FALSE(open->rememberThisPath());
    EXPECT_TRUE(session.settledMacros().empty());
    EXPECT_FALSE(std::filesystem::exists(session.scratch().temp() / "tmp.catscript"));
    EXPECT_EQ(ReadRegString(kKey, "Path", "unset"), "unset");
}

// Cancel keeps Path but stores the rest; a recent folder that is gone goes on Yes.
TEST(FetchwiseForm, CancelStoresAllButThePathAndDeletedFolderGoesOnYes) {
    Session session({});
    const auto folder = projectFolder(session.scratch(), "P1");
    // Only the path is formed; the folder is never created, so picking this entry brings up the
    // question.
    const std::string gone = session.scratch().path("gone").string();
    WriteRegString(kKey, "Path", folder.string());
    WriteRegInteger(kKey, "LastPathItemsCount", 2);
    WriteRegString(kKey, "LastPathItems0", gone);
    WriteRegString(kKey, "LastPathItems1", folder.string());
    WriteRegInteger(kKey, "LastPathWidth", 300);
    FormUnderTest<FetchwiseForm> open({"Fetchwise"});
    ASSERT_TRUE(open.waitUntilPlaced());
    EXPECT_EQ(open->JamShellList1->folder(), q(folder));
    // 300 lies between the least width of 250 and the form's width less 122 (1024 - 122 = 902), so
    // the stored width is used as it is.
    EXPECT_EQ(open->LastPath->width(), 300);

    // Yes removes the entry from the box at once; the shorter list reaches the settings at the
    // close, as the count of 1 at the end shows.
    auto seen = answerNextMessage("Yes");
    emit open->LastPath->activated(0);
    ASSERT_TRUE(seen->shown);
    EXPECT_EQ(seen->title, "Quillmast - Dierctory not found");
    EXPECT_EQ(seen->text,
              "Selected directory does not exist. Would you like to delete this entry?");
    ASSERT_EQ(open->LastPath->count(), 1);
    EXPECT_EQ(open->LastPath->itemText(0), q(folder));

    // The search button is not pressed: what is stored at the close is the text in the field,
    // whether or not it has been applied to the list.
    open->Edit1->setText("shaft");
    open->Products->click();
    open->ThumbnailView->click();
    open->resize(900, 500);
    // Escape pressed in the name filter closes the dialog in the same way as Cancel.
    QTest::keyClick(open->Edit1, Qt::Key_Escape);
    ASSERT_TRUE(waitUntilEnded(*open));

    EXPECT_EQ(ReadRegString(kKey, "Path", ""), folder.string());
    EXPECT_EQ(ReadRegString(kKey, "SearchString", ""), "shaft");
    // The type and the view are stored as one Boolean for each radio button, so the one left
    // behind must be written as false. Each default is the opposite of the expected value, so a
    // value that was not written fails too.
    EXPECT_TRUE(ReadRegBool(kKey, "Products", false));
    EXPECT_FALSE(ReadRegBool(kKey, "Parts", true));
    EXPECT_TRUE(ReadRegBool(kKey, "ThumbnailView", false));
    EXPECT_FALSE(ReadRegBool(kKey, "DetailView", true));
    EXPECT_EQ(ReadRegInteger(kKey, "LastPathWidth", 0), 300);
    EXPECT_EQ(ReadRegInteger(kKey, "Width", 0), 900);
    EXPECT_EQ(ReadRegInteger(kKey, "LastPathItemsCount", 0), 1);
    EXPECT_EQ(ReadRegString(kKey, "LastPathItems0", ""), folder.string());
}

// Without the older launcher there is no folder to hand the macro to: a failed write, named.
TEST(FetchwiseSlave, WithoutTheOlderLauncherNothingIsWritten) {
    Session session({});
    const auto folder = projectFolder(session.scratch(), "P1");
    // The older build's key has no separator after "Tessa". Path is stored, so the form opens on
    // the folder without a choice in the box.
    WriteRegString("TessaFetchwise_slave", "Path", folder.string());
    FormUnderTest<SlaveForm> open({"Fetchwise_slave"});
    ASSERT_TRUE(open.waitUntilPlaced());
    ASSERT_TRUE(listShows(*open, {"Plate.CATPart", "Shaft_1.CATPart", "Sub"}));
    select(*open, "Plate.CATPart");
    auto seen = answerNextMessage("OK");
    open->LoadBtn->click();
    ASSERT_TRUE(seen->shown);
    EXPECT_TRUE(seen->text.contains("ToolBarStart.CatScript")) << seen->text.toStdString();
    ASSERT_TRUE(waitUntilEnded(*open));
    EXPECT_FALSE(open->rememberThisPath());
    // A relative path: without a launcher folder in front of it, the bare file name would end up
    // in the working directory.
    EXPECT_FALSE(std::filesystem::exists("ToolBarStart.CatScript"));
}

#ifdef WINDOW_PEER
// The older build against a stand-in of the older launcher: placed under its window, the macro
// written into the launcher's program folder and one click on its button; settings under its
// own key.
TEST(FetchwiseSlave, HandsTheMacroToTheOlderLauncher) {
    Session session({});
    const auto folder = projectFolder(session.scratch(), "P1");
    const auto home = session.scratch().path("Quillmast");
    std::filesystem::create_directories(home);
    std::filesystem::copy_file(WINDOW_PEER, home / "quillmast");
    const auto log = session.scratch().path("quillmast.log");
    testing_support::ChildOptions options;
    // Keeps the child's input open, so that the test can end it with "quit".
    options.input = true;
    testing_support::Child launcher(home / "quillmast",
                                    {log.string(), "TForm1:Quillmast:child=TColorButton"}, options);
    // Counts the lines equal to `line`. The log is opened afresh at each call, so lines the
    // launcher has added since are seen; a log that does not exist yet counts as 0.
    auto logged = [&](const std::string& line) {
        std::ifstream in(log);
        int count = 0;
        for (std::string l; std::getline(in, l);)
            count += l == line;
        return count;
    };
    // The window can be looked up only after the launcher has reported ready.
    ASSERT_TRUE(testing_support::waitUntil([&] { return logged("ready") == 1; }, 10s));
    const auto launcherRect =
        platform::desktop::windowRect(platform::desktop::findWindow("TForm1", "Quillmast"));
    ASSERT_TRUE(launcherRect);

    const std::string key = "TessaFetchwise_slave";
    WriteRegString(key, "Path", folder.string());
    WriteRegInteger(key, "Width", 700);
    // A low form leaves room under the launcher. If its bottom came closer than 30 pixels to the
    // screen's, slavePlacement would move it up and the 10-pixel gap checked below would not hold.
    WriteRegInteger(key, "Height", 400);
    {
        FormUnderTest<SlaveForm> open({"Fetchwise_slave"});
        ASSERT_TRUE(open.waitUntilPlaced());
        EXPECT_EQ(open->settingsKey(), key);
        EXPECT_EQ(open->geometry().top(), launcherRect->bottom() + 10);
        ASSERT_TRUE(listShows(*open, {"Plate.CATPart", "Shaft_1.CATPart", "Sub"}));
        select(*open, "Shaft_1.CATPart");
        open->InsertBtn->click();
        ASSERT_TRUE(waitUntilEnded(*open));
    }
    // The click is logged by another process, hence the wait. The macro is read after it, as the
    // click is the signal that the file is there.
    ASSERT_TRUE(testing_support::waitUntil([&] { return logged("click TColorButton") == 1; }, 5s));
    const std::string macro = Scratch::read(home / "ToolBarStart.CatScript");
    // Only the line with the document's path is checked; the whole text of the insert macro is
    // compared in the rules test.
    EXPECT_NE(macro.find("arrayOfVariantOfBSTR1(0) =  (\"" + (folder / "Shaft_1.CATPart").string() +
                         "\")\r\n"),
              std::string::npos)
        << macro;
    EXPECT_FALSE(std::filesystem::exists(session.scratch().temp() / "tmp.catscript"));
    EXPECT_EQ(ReadRegString(key, "Path", ""), folder.string());
    // No recent folders were stored beforehand, so the single entry is the folder the document was
    // inserted from.
    EXPECT_EQ(ReadRegInteger(key, "LastPathItemsCount", 0), 1);
    // Neither the key of Fetchwise nor one with a separator has been written to, so the two builds
    // do not change each other's settings.
    EXPECT_FALSE(stored(kKey, "Width"));
    EXPECT_FALSE(stored("Tessa\\Fetchwise_slave", "Width"));
    // Once the launcher has ended, every click that reached it is in its log.
    launcher.send("quit");
    launcher.wait(5s);
    EXPECT_EQ(logged("click TColorButton"), 1);
}
#endif

// The window walk: the browser on a project folder in both views, its folder dialog, and each of
// its messages.
TEST(Walk, FetchwiseWindows) {
    TESSA_WALK_ONLY();
    Session session({});
    ASSERT_TRUE(session.startCatia());
    // The long folder name makes the folder box and the messages show a long path, the case where
    // text is most easily cut off.
    const auto folder = projectFolder(session.scratch(), "1234 gearbox housing left side");
    session.scratch().write("1234 gearbox housing left side/a\nb.CATPart", "x");
    // The order matters below: entry 0 brings up the question about the missing folder, entry 1
    // goes back to the project folder.
    WriteRegInteger(kKey, "LastPathItemsCount", 2);
    WriteRegString(kKey, "LastPathItems0", session.scratch().path("gone").string());
    WriteRegString(kKey, "LastPathItems1", folder.string());
    WriteRegString(kKey, "Path", folder.string());
    // The folder box as wide as a user drags it for such a folder.
    WriteRegInteger(kKey, "LastPathWidth", 460);
    FormUnderTest<FetchwiseForm> open({"Fetchwise"});
    ASSERT_TRUE(open.waitUntilPlaced()) << open->x() << "," << open->y() << " " << open->width()
                                        << "x" << open->height() << " state " << int(open->state());
    open->All->click();
    ASSERT_TRUE(
        listShows(*open, {"Cover.model", "Frame.CATProduct", "Plate.CATPart", "Shaft_1.CATDrawing",
                          "Shaft_1.CATPart", "Sub", "view.png", "a\nb.CATPart"}));
    testing_support::expectShownWhole(&*open, "Fetchwise - details");
    open->ThumbnailView->click();
    testing_support::expectShownWhole(&*open, "Fetchwise - thumbnails");
    open->DetailView->click();

    bool chosen = false;
    // Set up before the click, since the modal dialog holds the click until it closes. reject
    // leaves the folder as it was.
    testing_support::whenModalShows<QFileDialog>([&](QFileDialog* choose) {
        testing_support::expectShownWhole(choose);
        chosen = true;
        choose->reject();
    });
    QTest::mouseClick(open->OpenProjectBtn, Qt::LeftButton);
    // Without this check a dialog that never appeared would pass, because the examination inside
    // the callback would simply not run.
    EXPECT_TRUE(chosen);

    // A recent folder that is gone.
    auto gone = answerNextMessage("No");
    emit open->LastPath->activated(0);
    ASSERT_TRUE(gone->shown);
    // The macro that cannot be written for a path with a line break.
    emit open->LastPath->activated(1);
    ASSERT_TRUE(
        testing_support::waitUntil([&] { return entries(*open).contains("a\nb.CATPart"); }));
    select(*open, "a\nb.CATPart");
    // Load comes last in the walk because it closes the dialog even when the macro is refused.
    auto refused = answerNextMessage("OK");
    open->LoadBtn->click();
    ASSERT_TRUE(refused->shown);
    EXPECT_TRUE(waitUntilEnded(*open));
}
