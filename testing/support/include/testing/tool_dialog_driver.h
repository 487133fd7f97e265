#pragma once
// Tool dialogs driven in the test's own process, on its X server: shown as their program shows
// them, and the modal dialogs they open (message boxes, file dialogs) answered from a timer while
// the test waits inside the call that opened them. Header only: for GUI test programs that link
// the tool dialog base.

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "testing/wait.h"
#include "tooldialog/tool_dialog.h"

namespace testing_support {

// A tool dialog ends its program by asking the application's event loop to quit. A test process
// runs no such loop, and the request would end its next modal dialog at once: a round of the
// application's loop takes it up.
inline void forgetQuitRequest() {
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// Waits until the dialog has ended (and takes up its quit request).
inline bool waitUntilEnded(const tooldialog::ToolDialog& dialog,
                           std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    const bool ended =
        waitUntil([&] { return dialog.state() == tooldialog::DialogState::Ended; }, timeout);
    forgetQuitRequest();
    return ended;
}

// The dialog shown as its program shows it, once its first activation has placed it or ended it.
template <typename Form>
std::unique_ptr<Form> showToolDialog(const QStringList& arguments) {
    auto form = std::make_unique<Form>(arguments);
    form->show();
    waitUntil([&] {
        return form->state() == tooldialog::DialogState::Open ||
               form->state() == tooldialog::DialogState::Ended;
    });
    return form;
}

// Clicks the form's button of that name ("ApplyBtn", "CancelBtn", ...) with the mouse.
inline bool clickButton(QWidget* form, const char* name) {
    auto* button = form->findChild<QAbstractButton*>(name);
    if (!button) return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

struct SeenMessage {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Answers every modal dialog of this process while it lives: message boxes with their first
// button (OK), file dialogs with `fileAnswer` (empty: cancelled).
class ModalAnswers {
public:
    ModalAnswers() {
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
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (!widget->isVisible() || !widget->isModal()) continue;
            if (auto* box = qobject_cast<QMessageBox*>(widget)) {
                if (whileShowing) whileShowing(box);
                messages.push_back({box->windowTitle(), box->text(), box->icon()});
                if (!box->buttons().isEmpty()) box->buttons().constFirst()->click();
            } else if (auto* files = qobject_cast<QFileDialog*>(widget)) {
                if (whileShowing) whileShowing(files);
                fileDialogFolders.push_back(files->directory().absolutePath());
                if (fileAnswer.isEmpty()) {
                    files->reject();
                } else {
                    files->selectFile(fileAnswer);
                    QMetaObject::invokeMethod(files, "accept");
                }
            }
        }
    }

    QTimer timer_;
};

}  // namespace testing_support
