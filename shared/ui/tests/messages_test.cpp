#include "myfunctions/messages.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCursor>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "qt_app.h"
#include "testing/user_input.h"
#include "testing/wait.h"

using namespace MyFunctions;
using platform::desktop::Point;
using platform::desktop::Rect;

TEST(MessagePlacement, Table) {
    const Rect one{0, 0, 1600, 1200};
    // Two monitors: the primary on the right, 1280 x 1024 beside a 1920 x 1080 one.
    const Rect left{0, 0, 1920, 1080}, right{1920, 0, 1280, 1024};
    struct Case {
        Point cursor;
        int width, height;
        Rect monitor;
        Point expected;
    } cases[] = {
        {{0, 0}, 300, 120, one, {15, 15}},                    // top-left corner
        {{1599, 600}, 300, 120, one, {1285, 480}},            // right edge: 15 inside it
        {{800, 1199}, 300, 120, one, {650, 1040}},            // bottom edge: 40 above it
        {{1000, 500}, 301, 100, one, {850, 400}},             // 150.5 rounds to 150
        {{1000, 500}, 303, 100, one, {848, 400}},             // 151.5 rounds to 152
        {{10, 10}, 300, 120, {0, 0, 200, 100}, {-115, -60}},  // too small: upper bounds win
        // Each monitor bounds the messages under the cursor on it.
        {{2600, 1023}, 300, 120, right, {2450, 864}},  // 40 above the right one's bottom
        {{1919, 1079}, 300, 120, left, {1605, 920}},   // 15 inside the left one's right edge
        {{1925, 5}, 300, 120, right, {1935, 15}},      // 15 inside the right one's left edge
        {{3199, 500}, 300, 120, right, {2885, 380}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessagePosition(c.cursor, c.width, c.height, c.monitor), c.expected)
            << c.cursor.x << "," << c.cursor.y << " " << c.width;
}

TEST(MessagePlacement, ABoxIsWideEnoughForItsTitleBar) {
    testApplication();
    const int shortTitle = MessageWidthForTitle("Tessa", 1.0);
    const int longTitle = MessageWidthForTitle("Strukton - New container loaded", 1.0);
    EXPECT_GT(longTitle, shortTitle + 100);
    // The title bar keeps the screen's pixels; the box is sized in the scaled ones.
    EXPECT_NEAR(MessageWidthForTitle("Strukton - New container loaded", 2.0), longTitle / 2.0, 1);
}

TEST(MessagePlacement, GermanButtonCaptionsReadEnglish) {
    EXPECT_EQ(EnglishButtonCaption("&Ja"), "Yes");
    EXPECT_EQ(EnglishButtonCaption("&Nein"), "No");
    EXPECT_EQ(EnglishButtonCaption("Abbrechen"), "Cancel");
    EXPECT_EQ(EnglishButtonCaption("OK"), "OK");
    EXPECT_EQ(EnglishButtonCaption("&Yes"), "&Yes");
    EXPECT_EQ(EnglishButtonCaption("ja"), "ja");  // case-sensitive
}

namespace {

struct Seen {
    QPoint position;
    QStringList buttons;
    bool onTop = false;
    bool mainFormOnTop = true;
};

// Answers the next message box by clicking the button with `answer` and records what it showed.
void answerNextMessage(const QString& answer, Seen& seen, QWidget* mainForm) {
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [=, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            QTimer::singleShot(20, *poll);
            return;
        }
        // Where the window stands with its frame, as the X server has it (the toolkit learns of
        // the frame only a while after the box shows).
        const auto id = platform::desktop::WindowHandle(box->windowHandle()->winId());
        testing_support::waitUntil([&] {
            const auto frame = platform::desktop::frameRect(id);
            const auto client = platform::desktop::windowRect(id);
            return frame && client &&
                   (!platform::desktop::windowManagerRunning() || frame->top < client->top);
        });
        if (const auto frame = platform::desktop::frameRect(id))
            seen.position = QPoint(frame->left, frame->top);
        seen.onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        if (mainForm)
            seen.mainFormOnTop = mainForm->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        for (QAbstractButton* b : box->buttons())
            seen.buttons << b->text().remove('&');
        for (QAbstractButton* b : box->buttons())
            if (b->text().remove('&') == answer) b->click();
    };
    QTimer::singleShot(20, *poll);
}

}  // namespace

TEST(ShowMessageAtCursor, ConfirmationAtTheCursorWithEnglishButtons) {
    testApplication();
    std::vector<std::string> sounds;
    SetSystemSoundPlayer([&](const std::string& name) { sounds.push_back(name); });

    QWidget mainForm;
    mainForm.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    mainForm.setGeometry(400, 400, 200, 100);
    mainForm.show();
    SetMainForm(&mainForm);

    QCursor::setPos(0, 0);
    QApplication::processEvents();
    Seen seen;
    answerNextMessage("No", seen, &mainForm);
    EXPECT_EQ(ShowMessageAtCursor("Weiter?", "Frage", mtConfirmation, mbYes | mbNo), mrNo);
    EXPECT_EQ(seen.position, QPoint(15, 15));
    EXPECT_EQ(seen.buttons, (QStringList{"Yes", "No"}));
    EXPECT_TRUE(seen.onTop);
    EXPECT_FALSE(seen.mainFormOnTop);  // normal while the message shows
    EXPECT_TRUE(mainForm.windowFlags().testFlag(Qt::WindowStaysOnTopHint));  // and again after
    EXPECT_TRUE(mainForm.isVisible());
    EXPECT_TRUE(sounds.empty());  // a confirmation makes no sound

    Seen warning;
    answerNextMessage("OK", warning, nullptr);
    EXPECT_EQ(ShowMessageAtCursor("Achtung", "Hinweis", mtWarning, mbOK, 0), mrOk);
    EXPECT_EQ(warning.buttons, (QStringList{"OK"}));
    Seen error;
    answerNextMessage("OK", error, nullptr);
    ShowMessageAtCursor("Fehler", "Fehler", mtError, mbOK);
    Seen info;
    answerNextMessage("OK", info, nullptr);
    ShowMessageAtCursor("Info", "Info", mtInformation, mbOK);
    EXPECT_EQ(sounds, (std::vector<std::string>{"SystemAsterisk", "AppGPFault"}));

    // At the bottom right the message stays inside the screen.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCursor::setPos(screen.width() - 1, screen.height() - 1);
    QApplication::processEvents();
    Seen corner;
    answerNextMessage("Yes", corner, nullptr);
    EXPECT_EQ(ShowMessageAtCursor("Ende?", "Frage", mtConfirmation, mbYes | mbNo), mrYes);
    EXPECT_GT(corner.position.x(), screen.width() / 2);
    EXPECT_LT(corner.position.x(), screen.width() - 15 - 100);

    SetSystemSoundPlayer(nullptr);
    SetMainForm(nullptr);
}

namespace {

// Answers the next message box as a user at the keyboard does: Return, made by the X server,
// goes to the button that has the focus in the box once the box is the active window (under a
// window manager it shows before it is activated). Records that button's caption.
void pressReturnInNextMessage(QString& focused) {
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [=, &focused] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || !box->isActiveWindow()) {
            QTimer::singleShot(20, *poll);
            return;
        }
        QWidget* button = box->focusWidget();
        if (auto* b = qobject_cast<QAbstractButton*>(button)) focused = b->text().remove('&');
        testing_support::pressKey(button ? button : box, Qt::Key_Return);
    };
    QTimer::singleShot(20, *poll);
}

}  // namespace

TEST(ShowMessageAtCursor, EnterPressesTheDefaultButton) {
    testApplication();
    struct Case {
        TMsgDlgButtons buttons, defaultButton;
        ModalResult enter;
        const char* focused;
    } cases[] = {
        {mbYes | mbNo, 0, mrYes, "Yes"},  // the platform's choice: the first button
        {mbYes | mbNo, mbNo, mrNo, "No"},
        {mbYes | mbNo | mbCancel, mbCancel, mrCancel, "Cancel"},
        {mbOK, mbOK, mrOk, "OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focused);
        QString focused;
        pressReturnInNextMessage(focused);
        EXPECT_EQ(
            ShowMessageAtCursor("Weiter?", "Frage", mtConfirmation, c.buttons, 0, c.defaultButton),
            c.enter);
        EXPECT_EQ(focused, c.focused);
    }
}

TEST(ForceForeground, BringsTheMainFormToTheFront) {
    testApplication();
    QWidget mainForm, other;
    mainForm.setGeometry(100, 100, 200, 100);
    other.setGeometry(150, 150, 200, 100);
    mainForm.show();
    other.show();
    auto handle = [](QWidget& w) {
        return static_cast<platform::desktop::WindowHandle>(w.windowHandle()->winId());
    };
    auto waitForeground = [](platform::desktop::WindowHandle expected) {
        return testing_support::waitUntil(
            [&] { return platform::desktop::foregroundWindow() == expected; });
    };
    FocusWindow(handle(other));  // as for a window of another program
    ASSERT_TRUE(waitForeground(handle(other)));
    SetMainForm(&mainForm);
    ForceForeground();
    EXPECT_TRUE(waitForeground(handle(mainForm)));
    // Qt learns of the new focus from the X server's event a moment after the server has it.
    EXPECT_TRUE(testing_support::waitUntil([&] { return mainForm.isActiveWindow(); }));
    SetMainForm(nullptr);
}
