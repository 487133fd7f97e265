#pragma once
// Tool dialogs driven in the test's own process, on its X server, shown as their program shows
// them (the answers to their modal windows are in forms.h). Header only: for GUI test programs
// that link the tool dialog base.

#include <memory>

#include "testing/forms.h"
#include "testing/window_check.h"
#include "tooldialog/tool_dialog.h"

namespace testing_support {

// Waits until the dialog has ended (and takes up its quit request).
inline bool waitUntilEnded(const tooldialog::ToolDialog& dialog,
                           std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    const bool ended =
        waitUntil([&] { return dialog.state() == tooldialog::DialogState::Ended; }, timeout);
    spendQuitRequest();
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
    if (form->state() == tooldialog::DialogState::Open) expectShownWhole(form.get());
    return form;
}

}  // namespace testing_support
