/*
 * Drives a progress object whose reporting hooks count their calls or keep their last argument, so
 * a test can compare what was reported with what was set. Time comes from a field instead of a
 * clock, which makes the refresh checks exact, and the test itself sets the answer to the cancel
 * check.
 */
#include "meshview/core/progress.h"

#include <gtest/gtest.h>

using namespace meshview;

namespace {

// Records the hooks; answers the cancel check with `reply`.
struct Recording : cProcProgressImpl {
    int shows = 0, hides = 0, percentages = 0, refreshes = 0;
    int reply = 0;
    int64_t now = 1000;
    std::wstring text;
    float lastPercentage = -1;
    void OnShow() override { ++shows; }
    void OnHide() override { ++hides; }
    void OnText(const std::wstring& t) override { text = t; }
    void OnPercentage(float p) override {
        ++percentages;
        lastPercentage = p;
    }
    void OnRefresh() override { ++refreshes; }
    int OnCheckCancel() override { return reply; }
    int64_t Now() const override { return now; }
};

}  // namespace

TEST(Progress, StartsIdleWithTheDefaultRange) {
    Recording p;
    EXPECT_FALSE(p.IsRunning());
    EXPECT_EQ(p.GetRangeLength(), 100);
    EXPECT_EQ(p.GetPosition(), 0);
    EXPECT_EQ(p.GetStepCount(), 1u);
    EXPECT_TRUE(p.GetMode());
    cProcProgressNull null;
    EXPECT_TRUE(null.IsRunning());
    EXPECT_EQ(null.GetRangeLength(), 100);
    EXPECT_EQ(null.PollCancel(), 0);
    EXPECT_EQ(null.GetStep(), 1u);
}

TEST(Progress, PositionsAreClampedAndReportedPerWholeUnit) {
    Recording p;
    // 150 is clamped to 100, a change from 0, so the call returns true; setting it again changes
    // nothing. Later 10.4 shares its whole unit with 10.1 and is not reported, while 11 is.
    EXPECT_TRUE(p.SetPosition(150));
    EXPECT_EQ(p.GetPosition(), 100);
    EXPECT_FALSE(p.SetPosition(150));
    p.SetPosition(10.1f);
    int before = p.percentages;
    EXPECT_FALSE(p.SetPosition(10.4f));
    EXPECT_EQ(p.percentages, before);
    EXPECT_TRUE(p.SetPosition(11.0f));
    p.SetRange(0, 1000);
    p.SetPosition(500);
    EXPECT_FLOAT_EQ(p.lastPercentage, 50);
}

TEST(Progress, StepsShareTheBar) {
    Recording p;
    p.SetStepCount(3);
    p.NextStep();
    // Each of the three steps owns a third of the bar: halfway through step 2 is (1 + 0.5) / 3 =
    // 50%, and its start is 33.33%.
    p.SetPosition(50);
    EXPECT_NEAR(p.GetPercentage(), 50, 0.01);
    p.SetPosition(0.9f);
    p.SetPosition(0);
    EXPECT_NEAR(p.GetPercentage(), 33.33, 0.01);
    p.SetStepCount(4);
    p.NextStep();
    p.NextStep();
    p.NextStep();
    EXPECT_EQ(p.GetStep(), 4u);
    p.SetPosition(100);
    EXPECT_FLOAT_EQ(p.GetPercentage(), 100);
    // Past the last step, NextStep leaves both the step and the position alone.
    p.NextStep();
    EXPECT_EQ(p.GetStep(), 4u);
    EXPECT_EQ(p.GetPosition(), 100);
}

TEST(Progress, CancelIsSeenOnlyWhileEnabledAndStays) {
    Recording p;
    p.Begin(true);
    EXPECT_FALSE(p.GetMode());
    p.reply = 1;
    EXPECT_EQ(p.PollCancel(), kProgressCancelOff);
    EXPECT_FALSE(p.SetMode(true, 1, 0));
    EXPECT_EQ(p.PollCancel(), kProgressCancelled);
    p.reply = 0;
    EXPECT_EQ(p.PollCancel(), kProgressCancelled);  // a cancel stays
    EXPECT_TRUE(p.IsCancelled());
    // Setting the mode again clears the kept cancel; with the reply now 0, the next poll goes on.
    p.SetMode(true, 1, 0);
    EXPECT_EQ(p.PollCancel(), kProgressGoOn);
    p.End();
}

TEST(Progress, NestedRunsShowAndHideOnce) {
    Recording p;
    p.Begin(true);
    p.Begin(false);
    p.End();
    EXPECT_TRUE(p.IsRunning());
    p.End();
    EXPECT_FALSE(p.IsRunning());
    EXPECT_EQ(p.shows, 1);
    EXPECT_EQ(p.hides, 1);
}

TEST(Progress, TextsAreFormattedAndCut) {
    Recording p;
    p.SetText(L"%ls %d%%", L"Loading", 42);
    EXPECT_EQ(p.text, L"Loading 42%");
    p.SetText(L"%ls", std::wstring(300, L'x').c_str());
    // The formatted text is cut to 127 characters, not refused.
    EXPECT_EQ(p.text.size(), 127u);
    p.EnableText(false);
    p.SetText(L"ignored");
    EXPECT_EQ(p.text.size(), 127u);
}

TEST(Progress, TimedRefreshesFollowTheInterval) {
    Recording p;
    p.SetPosition(1);
    EXPECT_EQ(p.refreshes, 0);  // throttling is off by default
    // With an interval of 2, the update at time 1000 refreshes, the one at 1001 is too early, and
    // at 1003 a refresh is due again, this time through PollCancel.
    p.SetUpdateInterval(2);
    p.SetPosition(2);
    EXPECT_EQ(p.refreshes, 1);
    p.now += 1;
    p.SetPosition(3);
    EXPECT_EQ(p.refreshes, 1);
    p.now += 2;
    p.PollCancel();
    EXPECT_EQ(p.refreshes, 2);
    p.ClearUpdateInterval();
    p.now += 500;
    p.SetPosition(4);
    EXPECT_EQ(p.refreshes, 2);
}
