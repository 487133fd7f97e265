// Densilook's window in this process, on a small table and part files written by the test.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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

// The three copy buttons show their picture (carried in the form's library), not a plain face.
TEST(DensilookWindow, CopyButtonsShowTheirPicture) {
    Scratch scratch;
    const auto part = scratch.write("Bracket.CATPart", std::string("QEV111BBBBBB"));
    auto form = showForm({QString::fromStdString(part), "1", "2"});
    for (QWidget* button :
         {static_cast<QWidget*>(form->ColorButton1), static_cast<QWidget*>(form->ColorButton2),
          static_cast<QWidget*>(form->ColorButton3)}) {
        const QImage face = button->grab().toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x)
                colours.insert(face.pixel(x, y));
        // A face with a frame has a few colours; the glyph brings many more.
        EXPECT_GT(colours.size(), 6) << button->objectName().toStdString();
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

// A long material text widens the window until all of it shows; the window never gets narrower
// than it was made.
TEST(DensilookWindow, TheWholeMaterialTextShows) {
    Scratch scratch;
    const auto part = scratch.write("Unknown.CATPart", "QEV111UNKNWN");
    auto form = showForm({QString::fromStdString(part), "1", "2"});
    ASSERT_TRUE(lookedUp(*form));
    EXPECT_EQ(form->Material->text(),
              "QEV111UNKNWN --> Material unknown. Please update to latest version!");
    EXPECT_TRUE(showsWhole(form->Material))
        << form->Material->width() << " px for \"" << form->Material->text().toStdString() << "\"";
    EXPECT_GE(form->width(), 800);
    EXPECT_GE(form->height(), 191);
    // The start of the text, where its end would hide what the box is about.
    EXPECT_EQ(form->Material->cursorPosition(), 0);
    testing_support::expectShownWhole(form.get());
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

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    testing_support::requireDisplay();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
