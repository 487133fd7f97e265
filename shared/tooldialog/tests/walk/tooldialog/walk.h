#pragma once
// The window walk through a tool's dialog (testing/window_check.h): each of its secondary
// windows and messages opened the way the user opens it and looked at before it is answered.
// Header only, for the tools' GUI test programs; their Walk.* tests start with TESSA_WALK_ONLY(),
// which makes the harness look at every message box it answers.

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QString>
#include <functional>
#include <vector>

#include "testing/forms.h"
#include "testing/wait.h"
#include "testing/window_check.h"

namespace tool_walk {

// One message box of the program and what makes it show, with the button that answers it.
struct Message {
    const char* name;
    std::function<void()> provoke;
    QString button = "OK";
};

// Each message shown in turn: `provoke` has to bring it up, the walk looks at it, and it is
// answered with its button.
inline void walkMessages(const std::vector<Message>& messages) {
    for (const Message& message : messages) {
        SCOPED_TRACE(message.name);
        auto seen = testing_support::answerNextMessage(message.button);
        message.provoke();
        EXPECT_TRUE(testing_support::waitUntil([&] { return seen->shown; }))
            << message.name << " did not show";
    }
}

// The modal window of type W that `open` shows, looked at; `inside` then runs in it and ends it
// (without one, the window is closed). False when no such window showed.
template <typename W>
bool walkWindow(const std::function<void()>& open, std::function<void(W*)> inside = {},
                const std::string& name = {}) {
    bool shown = false;
    testing_support::whenModalShows<W>([&shown, inside, name](W* window) {
        testing_support::expectShownWhole(window, name);
        shown = true;
        if (inside)
            inside(window);
        else
            window->close();
    });
    open();
    EXPECT_TRUE(shown) << (name.empty() ? "the window" : name) << " did not show";
    return shown;
}

// The file dialog that `open` shows, looked at, then cancelled, or answered with `file`;
// `answered` runs once it is, before the program goes on with the file (that is gone by then, say).
inline bool walkFileDialog(const std::function<void()>& open, const QString& file = {},
                           const std::string& name = "file dialog",
                           const std::function<void()>& answered = {}) {
    return walkWindow<QFileDialog>(
        open,
        [file, answered](QFileDialog* dialog) {
            if (file.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(file);
            // The whole path as the name: a folder the dialog still reads may not have sent the
            // selection to the name field yet.
            if (auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit")) edit->setText(file);
            QMetaObject::invokeMethod(dialog, "accept");
            if (answered) answered();
        },
        name);
}

}  // namespace tool_walk
