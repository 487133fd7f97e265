#pragma once
// A tool's dialog created inside the test program, as its program would show it: the session's
// launcher window stands before the dialog's first activation looks for it, and the dialog is
// placed on the screen before the test goes on. Without a settings key no macro is started.

#include <QPushButton>
#include <QStringList>

#include "testing/forms.h"
#include "testing/tool_session.h"
#include "testing/window_check.h"

namespace tool_session {

template <typename Form>
class ToolFormUnderTest : public testing_support::FormUnderTest<Form> {
public:
    explicit ToolFormUnderTest(Session& session, QStringList arguments = {})
        : testing_support::FormUnderTest<Form>(withLauncher(session, std::move(arguments))) {
        EXPECT_TRUE(this->waitUntilPlaced());
        testing_support::expectShownWhole(&**this);
    }
    QPushButton* apply() const { return this->button("ApplyBtn"); }

private:
    static QStringList withLauncher(Session& session, QStringList arguments) {
        testing_support::testApplication();
        EXPECT_TRUE(session.startLauncher());
        return arguments;
    }
};

}  // namespace tool_session
