#pragma once
// Forms driven inside the test program: one QApplication for the whole program, and answers to
// the modal windows a form opens from inside a click (a message box, a secondary form), which
// would otherwise block the test. Header-only, for GUI test programs that link Qt Widgets.

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "myfunctions/key_rule_field.h"
#include "testing/wait.h"

namespace testing_support {

// Runs on every message box the harness answers, before it is answered: the window walk
// (testing/window_check.h) looks at each there; empty elsewhere.
inline std::function<void(QWidget*)>& lookAtEachMessage() {
    static std::function<void(QWidget*)> look;
    return look;
}

// Never destroyed: at exit Qt's own globals may be gone before a static application would be.
// Its line edits hold one line, as every program's do.
inline QApplication& testApplication() {
    static int argc = 1;
    static char name[] = "gui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // A test program that made its own application keeps it: a second one would take its
        // place, and what was installed on the first (the keep-on-screen rule) would no longer act.
        if (auto* own = qobject_cast<QApplication*>(QCoreApplication::instance())) return own;
        auto* made = new QApplication(argc, argv);
        MyFunctions::InstallOneLineFields();
        return made;
    }();
    return *app;
}

// A form that ends its program asks the application to quit. With no event loop running, that
// request stays pending and would end every later modal loop at once: run the application's loop
// once, so that the request is spent before the next test opens a form.
inline void spendQuitRequest() {
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// Calls `act` with the next modal window of type T as soon as it shows (polled every 20 ms from
// the event loop that the modal window runs). Gives up after 10 s, so that a window that never
// came is not answered for a later test.
template <typename T>
void whenModalShows(std::function<void(T*)> act) {
    auto poll = std::make_shared<std::function<void()>>();
    auto tries = std::make_shared<int>(500);
    *poll = [poll, tries, act] {
        T* window = dynamic_cast<T*>(QApplication::activeModalWidget());
        if (!window || !window->isVisible()) {
            if (--*tries > 0) QTimer::singleShot(20, [poll] { (*poll)(); });
            return;
        }
        act(window);
    };
    QTimer::singleShot(0, [poll] { (*poll)(); });
}

// A form of the program under test, created in this test program and shown; closed at the end.
// Tool dialogs start out of sight and are placed at their first activation.
template <typename Form>
class FormUnderTest {
public:
    explicit FormUnderTest(const QStringList& arguments)
        : form_((testApplication(), std::make_unique<Form>(arguments))) {
        form_->show();
        // As a program's first window: a window manager need not give the focus to a later
        // window of this test program by itself.
        form_->activateWindow();
    }
    ~FormUnderTest() {
        if (form_->isVisible()) form_->close();
        spendQuitRequest();
    }
    FormUnderTest(const FormUnderTest&) = delete;
    FormUnderTest& operator=(const FormUnderTest&) = delete;

    Form* operator->() const { return form_.get(); }
    Form& operator*() const { return *form_; }
    // True once the form stands on the screen.
    bool waitUntilPlaced() const {
        return waitUntil([&] { return form_->isVisible() && form_->x() >= 0 && form_->y() >= 0; });
    }
    QPushButton* button(const char* objectName) const {
        return form_->template findChild<QPushButton*>(objectName);
    }

private:
    std::unique_ptr<Form> form_;
};

struct SeenMessage {
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Keeps what the message box says in `seen` and answers it with the button captioned `button`
// ("OK", "Yes", "No"); a box without that button is rejected.
inline void keepAndAnswer(QMessageBox* box, const QString& button, SeenMessage& seen) {
    if (lookAtEachMessage()) lookAtEachMessage()(box);
    seen.shown = true;
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    for (QAbstractButton* b : box->buttons()) {
        if (b->text().remove('&') == button) {
            b->click();
            return;
        }
    }
    box->reject();
}

// Answers the next message box with the button captioned `button` ("OK", "Yes", "No") and keeps
// what it said.
inline std::shared_ptr<SeenMessage> answerNextMessage(const QString& button = "OK") {
    auto seen = std::make_shared<SeenMessage>();
    whenModalShows<QMessageBox>(
        [seen, button](QMessageBox* box) { keepAndAnswer(box, button, *seen); });
    return seen;
}

// Clicks the form's button of that name ("ApplyBtn", "CancelBtn", ...) with the mouse.
inline bool clickButton(QWidget* form, const char* name) {
    auto* button = form->findChild<QAbstractButton*>(name);
    if (!button) return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

// Answers every modal dialog of this process while it lives: message boxes with their first
// button (OK), file dialogs with `fileAnswer` (empty: cancelled).
class ModalAnswers {
public:
    ModalAnswers() {
        testApplication();  // a timer made before the application would never fire
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
        timer_.start();
    }

    std::vector<SeenMessage> messages;
    std::vector<QString> fileDialogFolders;  // where each file dialog opened
    QString fileAnswer;
    // Runs while a modal dialog shows, before it is answered.
    std::function<void(QWidget*)> whileShowing;

private:
    void answer() {
        // Looking at a box waits for it to show, and the timer fires again meanwhile: the box is
        // answered once, after the look.
        if (answering_) return;
        answering_ = true;
        const std::unique_ptr<bool, void (*)(bool*)> done(&answering_, [](bool* b) { *b = false; });
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (!widget->isVisible() || !widget->isModal()) continue;
            if (auto* box = qobject_cast<QMessageBox*>(widget)) {
                if (lookAtEachMessage()) lookAtEachMessage()(box);
                if (whileShowing) whileShowing(box);
                messages.push_back({true, box->windowTitle(), box->text(), box->icon()});
                if (!box->buttons().isEmpty()) box->buttons().constFirst()->click();
            } else if (auto* files = qobject_cast<QFileDialog*>(widget)) {
                if (whileShowing) whileShowing(files);
                fileDialogFolders.push_back(files->directory().absolutePath());
                if (fileAnswer.isEmpty()) {
                    files->reject();
                } else {
                    files->selectFile(fileAnswer);
                    // The whole path typed as the name: a selection in a folder the dialog is
                    // still reading may not have reached the name field yet.
                    if (auto* name = files->findChild<QLineEdit*>("fileNameEdit"))
                        name->setText(fileAnswer);
                    QMetaObject::invokeMethod(files, "accept");
                }
            }
        }
    }

    QTimer timer_;
    bool answering_ = false;
};

}  // namespace testing_support
