// Pictorama in real windows: started without a picture, and its view driven in this process.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>

#include "pictorama_form.h"
#include "platform/image.h"
#include "testing/display.h"
#include "testing/forms.h"
#include "testing/message_check.h"
#include "testing/tool_session.h"
#include "testing/window_check.h"

using namespace pictorama;
using testing_support::Child;
using testing_support::Scratch;
using testing_support::waitUntil;
namespace desktop = platform::desktop;

namespace {

std::filesystem::path writePicture(const Scratch& scratch, const char* name) {
    platform::image::Image image = platform::image::Image::filled(400, 300, 0xff336699);
    const auto file = scratch.path(name);
    EXPECT_TRUE(platform::image::writeJpeg(file, image));
    return file;
}

void wheel(QWidget* form, int delta) {
    const QPointF at(form->width() / 2.0, form->height() / 2.0);
    QWheelEvent event(at, form->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form, &event);
}

struct ShownForm {
    explicit ShownForm(const std::filesystem::path& picture)
        : form((testing_support::testApplication(),
                std::make_unique<TForm1>(QStringList{QString::fromStdString(picture)}))) {
        form->FormShow();
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    std::unique_ptr<TForm1> form;
};

}  // namespace

namespace {

// Pictures that cannot be read: a JPEG cut short, an empty file, text under a picture's name.
struct BrokenPicture {
    const char* what;
    std::filesystem::path file;
};
std::vector<BrokenPicture> brokenPictures(const Scratch& scratch) {
    const std::string whole = Scratch::read(writePicture(scratch, "whole.jpg"));
    return {
        {"cut JPEG", scratch.write("cut.jpg", whole.substr(0, whole.size() / 2))},
        {"empty file", scratch.write("empty.jpg", "")},
        {"text", scratch.write("text.jpg", "no picture\r\n")},
    };
}

}  // namespace

// Without a picture, with one that does not exist, or with one that cannot be read: the message,
// then the end, and no window (an empty one would say nothing).
TEST(PictoramaProgram, NoPictureToShowEndsAfterTheMessage) {
    Scratch scratch;
    struct Case {
        std::string what;
        std::vector<std::string> arguments;
        int exitCode;
    };
    std::vector<Case> cases = {{"no argument", {}, 0},
                               {"missing file", {scratch.path("none.jpg").string()}, 0}};
    for (const BrokenPicture& broken : brokenPictures(scratch))
        cases.push_back({broken.what, {broken.file.string()}, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Child pictorama(PICTORAMA_PROGRAM, c.arguments);
        const auto box =
            testing_support::waitFor([&] { return tool_session::messageBoxOf(pictorama.pid()); });
        ASSERT_NE(box, 0u);
        EXPECT_EQ(desktop::windowInfo(box)->caption, "Pictorama");
        for (const desktop::WindowInfo& w : desktop::topLevelWindows())
            EXPECT_FALSE(w.processId == uint32_t(pictorama.pid()) && w.className == "TForm1" &&
                         w.visible);
        ASSERT_TRUE(tool_session::answerMessageBox(box));
        EXPECT_EQ(pictorama.wait(std::chrono::seconds(5)), c.exitCode);
    }
}

// What the message says: the picture reader's own error, as Copy to Clipboard shows it.
TEST(PictoramaView, PictureThatCannotBeReadShowsTheReadersError) {
    Scratch scratch;
    testing_support::testApplication();
    for (const BrokenPicture& broken : brokenPictures(scratch)) {
        SCOPED_TRACE(broken.what);
        std::string readerError;
        platform::image::Image ignored;
        ASSERT_FALSE(platform::image::readAny(broken.file, ignored, &readerError));
        TForm1 form(QStringList{QString::fromStdString(broken.file.string())});
        auto seen = testing_support::lookAtAndAnswerNextMessage();
        EXPECT_FALSE(form.FormShow());
        ASSERT_TRUE(seen->shown);
        EXPECT_EQ(seen->text.toStdString(), readerError);
        EXPECT_NE(readerError.find(broken.file.string()), std::string::npos);
        EXPECT_EQ(seen->icon, QMessageBox::Critical);
        EXPECT_TRUE(form.ImgView1->picture().isNull());
    }
}

TEST(PictoramaView, WheelZoomsWithinItsLimits) {
    Scratch scratch;
    ShownForm shown(writePicture(scratch, "part.jpg"));
    TForm1* form = shown.form.get();
    EXPECT_EQ(form->ImgView1->picture().size(), QSize(400, 300));
    EXPECT_EQ(form->position(), 50);
    for (int notch = 0; notch < 15; ++notch)
        wheel(form, -120);
    EXPECT_EQ(form->position(), 200);
    EXPECT_DOUBLE_EQ(form->ImgView1->scale(), 4.0);
    wheel(form, -120);
    EXPECT_EQ(form->position(), 200);
    wheel(form, 120);
    EXPECT_EQ(form->position(), 190);
    EXPECT_FALSE(form->TrackBar1->isVisible());
}

// A zoom drag of 100 pixels upwards adds 50; a pan drag moves the enlarged picture.
TEST(PictoramaView, ZoomAndPanDrags) {
    Scratch scratch;
    ShownForm shown(writePicture(scratch, "part.jpg"));
    TForm1* form = shown.form.get();
    PictureView* view = form->ImgView1;
    const QPoint middle = view->rect().center();
    QCursor::setPos(view->mapToGlobal(middle));
    ASSERT_TRUE(waitUntil([&] { return QCursor::pos() == view->mapToGlobal(middle); }));
    QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, middle);
    QCursor::setPos(view->mapToGlobal(middle - QPoint(0, 100)));
    EXPECT_TRUE(waitUntil([&] { return form->position() == 100; })) << form->position();
    QTest::mouseRelease(view, Qt::RightButton, Qt::NoModifier, middle - QPoint(0, 100));
    EXPECT_FALSE(form->Timer1.isActive());
    EXPECT_DOUBLE_EQ(view->scale(), 2.0);

    // Larger than the view both ways, then dragged 60 pixels left and 40 up.
    for (int notch = 0; notch < 10; ++notch)
        wheel(form, -120);
    const QPointF before = view->offset();
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), view->mapToGlobal(QPointF(at)), button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    };
    send(QEvent::MouseButtonPress, middle, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, middle - QPoint(60, 40), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, middle - QPoint(60, 40), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(view->offset() - before, QPointF(60, 40));
}

TEST(PictoramaView, CopyToClipboardTakesJpegsOnly) {
    Scratch scratch;
    {
        ShownForm shown(writePicture(scratch, "part.jpg"));
        QApplication::clipboard()->clear();
        QTest::mouseClick(shown.form->Button1, Qt::LeftButton);
        EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(400, 300));
    }
    // A picture in another format shows, but is no JPEG for the clipboard.
    const auto png = scratch.path("part.png");
    ASSERT_TRUE(QImage(40, 30, QImage::Format_RGB32).save(QString::fromStdString(png), "PNG"));
    std::string readerError;
    platform::image::Image ignored;
    ASSERT_FALSE(platform::image::readJpeg(png, ignored, &readerError));
    ShownForm shown(png);
    EXPECT_EQ(shown.form->ImgView1->picture().size(), QSize(40, 30));
    auto seen = testing_support::lookAtAndAnswerNextMessage();
    QTest::mouseClick(shown.form->Button1, Qt::LeftButton);
    ASSERT_TRUE(seen->shown);
    EXPECT_EQ(seen->text.toStdString(), readerError);
    EXPECT_EQ(seen->icon, QMessageBox::Critical);
}

// The logo is carried in the form's library: it must be there in the window, not an empty label;
// the window's texts show whole.
TEST(PictoramaView, ShowsItsLogo) {
    Scratch scratch;
    ShownForm shown(writePicture(scratch, "part.jpg"));
    const auto* logo = shown.form->findChild<QLabel*>("Logo");
    ASSERT_NE(logo, nullptr);
    EXPECT_FALSE(logo->pixmap().isNull());
    testing_support::expectShownWhole(shown.form.get());
}

// The window walk: the window with a picture, zoomed in, and the three messages: no picture, a
// picture the reader refuses, and a picture that is no JPEG for the clipboard.
TEST(Walk, PictoramaWindows) {
    TESSA_WALK_ONLY();
    Scratch scratch;
    {
        ShownForm shown(writePicture(scratch, "Bracket_4711-101.jpg"));
        testing_support::expectShownWhole(shown.form.get());
        for (int notch = 0; notch < 5; ++notch)
            wheel(shown.form.get(), -120);
        testing_support::expectShownWhole(shown.form.get(), "Pictorama zoomed in");
    }
    testing_support::ModalAnswers answers;
    TForm1::showPictureNotFound();
    TForm1 broken(QStringList{QString::fromStdString(brokenPictures(scratch)[0].file.string())});
    EXPECT_FALSE(broken.FormShow());
    const auto png = scratch.path("part.png");
    ASSERT_TRUE(QImage(40, 30, QImage::Format_RGB32).save(QString::fromStdString(png), "PNG"));
    ShownForm shown(png);
    QTest::mouseClick(shown.form->Button1, Qt::LeftButton);
    ASSERT_EQ(answers.messages.size(), 3u);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    testing_support::requireDisplay();
    // The one application of the program, which the harness's helpers use as well.
    testing_support::testApplication();
    return RUN_ALL_TESTS();
}
