// Purgeon's dialog in a real window: Apply with no kind of element ticked is refused with nothing
// written, and the window walk looks at the dialog and its message.

#include <gtest/gtest.h>

#include <QCheckBox>

#include "myfunctions/settings.h"
#include "purgeon_form.h"
#include "testing/display.h"
#include "testing/tool_form.h"
#include "tooldialog/walk.h"

using namespace tool_session;
using testing_support::answerNextMessage;

namespace {

[[maybe_unused]] const bool displayChecked = (testing_support::requireDisplay(), true);

using OpenForm = ToolFormUnderTest<purgeon::OptionFormTB>;

// Every kind unticked, as the user leaves them.
void untickAll(purgeon::OptionFormTB& form) {
    for (QCheckBox* box : form.findChildren<QCheckBox*>())
        box->setChecked(false);
}

}  // namespace

TEST(PurgeonForm, NothingTickedIsRefusedAndNothingWritten) {
    Session session({});
    OpenForm open(session);
    untickAll(*open);
    auto seen = answerNextMessage();
    open.apply()->click();
    ASSERT_TRUE(seen->shown);
    EXPECT_EQ(seen->title, "Purgeon");
    EXPECT_EQ(seen->text, purgeon::kNothingChosen);
    EXPECT_EQ(open->state(), tooldialog::DialogState::Open);
    EXPECT_FALSE(stored("Tessa\\xxx", "CBLine"));
}

TEST(Walk, PurgeonWindows) {
    TESSA_WALK_ONLY();
    Session session({});
    OpenForm open(session);  // looked at as it opens
    untickAll(*open);
    tool_walk::walkMessages({{"nothing ticked", [&] { open.apply()->click(); }}});
}
