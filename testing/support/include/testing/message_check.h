#pragma once
// A message box of the program under test, looked at as a person would see it before it is
// answered: its title, text and buttons whole in this desktop's fonts, and a PNG of it left in the
// artefact folder. Header-only, for GUI test programs that link Qt Widgets.

#include <QMessageBox>
#include <memory>

#include "testing/forms.h"
#include "testing/window_check.h"

namespace testing_support {

// Like answerNextMessage: the next message box is answered with the button captioned `button`,
// and what it said is kept; first it is checked for cut texts.
inline std::shared_ptr<SeenMessage> lookAtAndAnswerNextMessage(const QString& button = "OK") {
    auto seen = std::make_shared<SeenMessage>();
    whenModalShows<QMessageBox>([seen, button](QMessageBox* box) {
        // The walk looks at every message already.
        if (!lookAtEachMessage()) expectShownWhole(box);
        keepAndAnswer(box, button, *seen);
    });
    return seen;
}

}  // namespace testing_support
