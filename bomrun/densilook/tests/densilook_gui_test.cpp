// Densilook's window in this process, on a small table and part files written by the test.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTableWidget>
#include <QTest>

#include "colorbutton/colorbutton.h"
#include "densilook_form.h"
#include "fixture.h"
#include "testing/display.h"
#include "testing/forms.h"
#include "testing/hostile_files.h"
#include "testing/message_check.h"
#include "testing/scratch.h"
#include "testing/window_check.h"

using namespace densilook;
using testing_support::Hostile;
using testing_support::Scratch;
using testing_support::waitUntil;

namespace {

std::unique_ptr<TForm1> showForm(const QStringList& arguments) {
    testing_support::testApplication();
    auto form = std::make_unique<TForm1>(arguments, MaterialTable(densilook_test::table()));
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    return form;
}

QString cell(const TForm1& form, int row, int column) {
    const QTableWidgetItem* item = form.StringGrid1->item(row, column);
    return item ? item->text() : QString();
}

bool lookedUp(const TForm1& form) {
    return waitUntil([&] {
        return !form.Material->text().isEmpty() &&
               form.Material->text() != " Daten werden ermittelt...";
    });
}

// Whether the box is wide enough to show all of its text.
bool showsWhole(const QLineEdit* box) {
    const int room = box->contentsRect().width() - box->textMargins().left() -
                     box->textMargins().right() - 2 * 2;
    return box->fontMetrics().horizontalAdvance(box->text()) <= room;
}

}  // namespace

TEST(DensilookWindow, StartedWithAPartShowsItsMaterial) {
    Scratch scratch;
    const auto part = scratch.write("Bracket.CATPart", std::string("head\0QEV111BBBBBB\0tail", 22));
    auto form = showForm({QString::fromStdString(part), "1,2,3", "4711,5"});
    EXPECT_FALSE(form->GetMat->isVisible());
    ASSERT_TRUE(lookedUp(*form));
    EXPECT_EQ(form->Material->text(), " Aluminium   T6");
    EXPECT_EQ(form->windowTitle(), "Densilook - Bracket.CATPart");
    EXPECT_EQ(form->Masse->text(), " 1.2,3");
    EXPECT_EQ(form->Oberflaeche->text(), " 4711,5");
    EXPECT_EQ(cell(*form, 0, 0), "Titel2");
    EXPECT_EQ(cell(*form, 1, 0), "D-BBBBBB");
    EXPECT_EQ(cell(*form, 1, 9), "7,85");
    EXPECT_EQ(form->LabelMatListDate->text(), "14.03.2025");
    testing_support::expectShownWhole(form.get());

    QTest::mouseClick(form->ColorButton2, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), "1.2,3");
    form->StringGrid1->setCurrentCell(1, 0);
    form->copyCell();
    EXPECT_EQ(QApplication::clipboard()->text(), "D-BBBBBB");
}

// The three copy buttons show their picture (carried in the form's library), not a plain face,
// and no magenta of its transparent colour: neither the colour itself nor the shades of the
// shadow drawn on it.
TEST(DensilookWindow, CopyButtonsShowTheirPicture) {
    Scratch scratch;
    const auto part = scratch.write("Bracket.CATPart", std::string("QEV111BBBBBB"));
    auto form = showForm({QString::fromStdString(part), "1", "2"});
    for (QWidget* button :
         {static_cast<QWidget*>(form->ColorButton1), static_cast<QWidget*>(form->ColorButton2),
          static_cast<QWidget*>(form->ColorButton3)}) {
        SCOPED_TRACE(button->objectName().toStdString());
        const QImage face = button->grab().toImage();
        int outline = 0, magenta = 0;
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x) {
                const QColor pixel = face.pixelColor(x, y);
                outline += pixel == QColor(0x40, 0x40, 0x40);  // the pages' outline
                magenta += pixel.red() > 0xC0 && pixel.blue() > 0xC0 && pixel.green() < 0x50;
            }
        EXPECT_GT(outline, 20);
        EXPECT_EQ(magenta, 0);
    }
}

// A part file that cannot be read says so instead of reading as a part without material.
TEST(DensilookWindow, UnreadablePartFileSaysSo) {
    Scratch scratch;
    std::vector<std::string> parts{scratch.path("missing.CATPart").string(),
                                   scratch.path("").string()};
    for (const Hostile kind : testing_support::kHostileKinds) {
        parts.push_back(
            scratch.path(std::string(testing_support::describe(kind)) + ".CATPart").string());
        testing_support::makeHostile(kind, parts.back(), kMaxPartFileBytes);
    }
    for (const std::string& part : parts) {
        SCOPED_TRACE(part);
        auto form = showForm({QString::fromStdString(part), "1", "2"});
        ASSERT_TRUE(lookedUp(*form));
        EXPECT_TRUE(form->Material->text().startsWith(" Cannot read the part file: "))
            << form->Material->text().toStdString();
        EXPECT_EQ(cell(*form, 1, 0), "");
    }
}

TEST(DensilookWindow, TwoKeysWarnAndShowTheFirst) {
    Scratch scratch;
    const auto part = scratch.write("Two.CATPart", "QEV111AAAAAA and later QEV111CCCCCC");
    auto seen = testing_support::lookAtAndAnswerNextMessage();
    auto form = showForm({QString::fromStdString(part)});
    ASSERT_TRUE(lookedUp(*form));
    ASSERT_TRUE(waitUntil([&] { return seen->shown; }));
    EXPECT_EQ(seen->title, "Densilook-Material");
    EXPECT_EQ(seen->text, QString::fromUtf8("Es wurde mehr als ein Material gefunden.\n"
                                            "Angezeigt wird nur das zuerst gefundene, bitte "
                                            "Prüfen!"));
    EXPECT_EQ(form->Material->text(), QString::fromUtf8(" Stähl  Werk 1 vergütet"));
}

// A long material text widens the window until all of it shows, and one too long for the screen
// beside the mass and surface puts them below it; the window never gets narrower than it was made
// and stays on the screen.
TEST(DensilookWindow, TheWholeMaterialTextShows) {
    Scratch scratch;
    struct Case {
        const char* key;
        bool below;  // the mass and surface below the material
    };
    for (const Case& c : {Case{"QEV111UNKNWN", false}, Case{"QEV111LLLLLL", true}}) {
        SCOPED_TRACE(c.key);
        const auto part = scratch.write("Long.CATPart", c.key);
        auto form = showForm({QString::fromStdString(part), "1", "2"});
        ASSERT_TRUE(lookedUp(*form));
        if (std::string(c.key) == "QEV111UNKNWN") {
            EXPECT_EQ(form->Material->text(),
                      "QEV111UNKNWN --> Material unknown. Please update to latest version!");
        }
        EXPECT_TRUE(showsWhole(form->Material)) << form->Material->width() << " px for \""
                                                << form->Material->text().toStdString() << "\"";
        if (c.below) EXPECT_GT(form->MassGroup->y(), form->MaterialGroup->y());
        EXPECT_GE(form->width(), 800);
        EXPECT_GE(form->height(), 191);
        const QRect screen = form->screen()->availableGeometry();
        EXPECT_LE(form->width(), std::max(800, screen.width()));
        // The start of the text, where its end would hide what the box is about.
        EXPECT_EQ(form->Material->cursorPosition(), 0);
        testing_support::expectShownWhole(form.get());
    }
}

// Under the older launcher the window stands 10 pixels below it, centred on it, and held on the
// primary monitor wherever that monitor stands on the desktop.
TEST(DensilookWindow, UnderTheLauncherHeldOnThePrimaryMonitor) {
    const QSize size(800, 191);
    const QRect alone(0, 0, 1920, 1080);
    const QRect right(1920, 0, 1280, 1024);  // the primary monitor right of another one
    struct Case {
        QRect launcher;
        QRect screen;
        QPoint expected;
    };
    for (const Case& c : {
             Case{QRect(500, 0, 600, 70), alone, QPoint(400, 80)},
             Case{QRect(1700, 0, 200, 70), alone, QPoint(1920 - 800 - 25, 80)},
             Case{QRect(-300, 0, 200, 70), alone, QPoint(25, 80)},
             Case{QRect(500, 1000, 600, 70), alone, QPoint(400, 1080 - 191 - 30)},
             Case{QRect(2240, 0, 600, 70), right, QPoint(2140, 80)},
             Case{QRect(3000, 0, 200, 70), right, QPoint(1920 + 1280 - 800 - 25, 80)},
             Case{QRect(1800, 0, 200, 70), right, QPoint(1920 + 25, 80)},
             Case{QRect(2240, 960, 600, 70), right, QPoint(2140, 1024 - 191 - 30)},
         }) {
        EXPECT_EQ(placeUnderLauncher(c.launcher, size, c.screen), c.expected)
            << c.launcher.x() << "," << c.launcher.y() << " on " << c.screen.x();
    }
}

TEST(DensilookWindow, DamagedKeyLeavesTheTitleRowAlone) {
    Scratch scratch;
    const auto part = scratch.write("Bad.CATPart",
                                    "QEV111AA\x01"
                                    "AAA");
    auto form = showForm({QString::fromStdString(part)});
    ASSERT_TRUE(lookedUp(*form));
    EXPECT_EQ(form->Material->text(), "Material entry corrupt or not readable!");
    EXPECT_EQ(form->StringGrid1->rowCount(), 1);
    EXPECT_EQ(form->Masse->text(), "  n/a");
}

// Without arguments the window waits for a part to be chosen; a second part without a key does
// not show the first part's material again.
TEST(DensilookWindow, WithoutArgumentsAPartIsChosen) {
    Scratch scratch;
    const auto withKey = scratch.write("A.CATPart", "QEV111ZZZZZZ");
    const auto withoutKey = scratch.write("B.CATPart", "nothing");
    auto form = showForm({});
    EXPECT_TRUE(form->GetMat->isVisible());
    EXPECT_TRUE(form->Material->text().isEmpty());
    testing_support::ModalAnswers answers;
    answers.fileAnswer = QString::fromStdString(withKey);
    QTest::mouseClick(form->GetMat, Qt::LeftButton);
    EXPECT_EQ(form->Material->text(), " Elastomer  Werk 9 vulkanisiert");
    EXPECT_EQ(form->Masse->text(), "  n/a");
    EXPECT_EQ(form->Oberflaeche->text(), "  n/a");
    answers.fileAnswer = QString::fromStdString(withoutKey);
    QTest::mouseClick(form->GetMat, Qt::LeftButton);
    EXPECT_EQ(form->Material->text(), " Material entry not found!");
    EXPECT_EQ(form->windowTitle(), "Densilook - B.CATPart");
}

// The window walk: one window, first waiting for a part, then with two keys in the part (the
// warning) and with the longest text the lookup shows.
TEST(Walk, DensilookWindows) {
    TESSA_WALK_ONLY();
    Scratch scratch;
    const auto twoKeys = scratch.write("Two.CATPart", "QEV111AAAAAA and later QEV111CCCCCC");
    const auto unknown = scratch.write("Unknown.CATPart", "QEV111UNKNWN");
    auto form = showForm({});
    testing_support::expectShownWhole(form.get(), "Densilook waiting for a part");
    // The warning of two keys is looked at as the walk's answers meet it.
    testing_support::ModalAnswers answers;
    for (const auto& part : {twoKeys, unknown}) {
        answers.fileAnswer = QString::fromStdString(part.string());
        QTest::mouseClick(form->GetMat, Qt::LeftButton);
        ASSERT_TRUE(lookedUp(*form));
    }
    ASSERT_EQ(answers.messages.size(), 1u);
    testing_support::expectShownWhole(form.get());
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    testing_support::requireDisplay();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
