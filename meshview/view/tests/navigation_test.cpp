// The navigation profiles, the navigator's mode stack and the modes' rotation, driven by
// synthetic mouse input on a real view.
#include "view_fixture.h"

#include <cfloat>

using namespace meshview;
using namespace meshview::testing;

namespace {

// Marks a row that starts in the resting mode of its profile; the test then skips the choice of a
// mode.
constexpr int32_t kNone = -1;
const QPoint kFree(240, 180);  // away from every overlay control of a 480 x 360 view

// One press and release at kFree under a given profile. The mode is read twice, once while the
// button is held and once after it is up, so a row tells a mode that lasts only for the drag from
// one that stays.
struct stNavigationRow {
    const wchar_t* profile;
    int32_t chosen;  // a mode chosen on the tool bar first, or kNone
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    // Goes into heldKeys instead of the modifiers sent with the mouse event.
    bool alt;
    int32_t afterPress;
    int32_t afterRelease;
};

// Two rows show the difference between stacking and replacing. Default with Zoom chosen and
// Shift+middle goes to RotateTranslate and comes back to Zoom. Polyworks with ZoomRect chosen and
// a plain middle press goes to Translate and comes back to Rotate, so the chosen mode is lost.
const stNavigationRow kNavigationRows[] = {
    // Default rests in ZoomRect; only Shift switches, to RotateTranslate stacked over the rest.
    {L"Default", kNone, Qt::LeftButton, {}, false, kModeZoomRect, kModeZoomRect},
    {L"Default", kNone, Qt::LeftButton, Qt::ShiftModifier, false, kModeRotateTranslate,
     kModeZoomRect},
    {L"Default", kNone, Qt::MiddleButton, {}, false, kModeZoomRect, kModeZoomRect},
    {L"Default", kNone, Qt::RightButton, Qt::ShiftModifier, false, kModeRotateTranslate,
     kModeZoomRect},
    // A chosen mode: a plain left press keeps it, middle and right presses switch anyway, and
    // the stacked mode returns to the chosen one.
    {L"Default", kModeZoom, Qt::LeftButton, Qt::ShiftModifier, false, kModeZoom, kModeZoom},
    {L"Default", kModeZoom, Qt::MiddleButton, Qt::ShiftModifier, false, kModeRotateTranslate,
     kModeZoom},
    {L"Default", kModeZoom, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, false,
     kModeRotateTranslate, kModeZoom},
    // Polyworks rests in Rotate; a category-200 press replaces the stack, the rest comes back.
    {L"Polyworks", kNone, Qt::LeftButton, {}, false, kModeRotate, kModeRotate},
    {L"Polyworks", kNone, Qt::LeftButton, Qt::ControlModifier, false, kModeRotate, kModeRotate},
    {L"Polyworks", kNone, Qt::MiddleButton, {}, false, kModeTranslate, kModeRotate},
    {L"Polyworks", kNone, Qt::RightButton, {}, false, kModeZoom, kModeRotate},
    {L"Polyworks", kModeZoom, Qt::LeftButton, {}, true, kModeZoom, kModeZoom},
    {L"Polyworks", kModeZoomRect, Qt::MiddleButton, {}, false, kModeTranslate, kModeRotate},
    {L"SolidWorks", kNone, Qt::MiddleButton, {}, false, kModeZoomRect, kModeZoomRect},
    {L"SolidWorks", kNone, Qt::MiddleButton, Qt::ControlModifier, false, kModeTranslate,
     kModeZoomRect},
    {L"SolidWorks", kNone, Qt::MiddleButton, Qt::ShiftModifier, false, kModeZoom, kModeZoomRect},
    {L"Geomagic", kNone, Qt::MiddleButton, {}, false, kModeRotate, kModeZoomRect},
    {L"Geomagic", kNone, Qt::MiddleButton, {}, true, kModeTranslate, kModeZoomRect},
    {L"Geomagic", kNone, Qt::RightButton, Qt::ShiftModifier, false, kModeZoom, kModeZoomRect},
    {L"Google SketchUp", kNone, Qt::MiddleButton, {}, true, kModeTranslate, kModeZoomRect},
    {L"Google SketchUp", kNone, Qt::RightButton, Qt::ShiftModifier, false, kModeZoom,
     kModeZoomRect},
    {L"Gom Inspect", kNone, Qt::LeftButton, {}, false, kModeRotate, kModeRotate},
    {L"Gom Inspect", kNone, Qt::MiddleButton, {}, false, kModeTranslate, kModeRotate},
    {L"Gom Inspect", kNone, Qt::MiddleButton, Qt::ShiftModifier, false, kModeZoom, kModeRotate},
    {L"Rhinoceros", kNone, Qt::RightButton, {}, false, kModeRotate, kModeZoomRect},
    {L"Rhinoceros", kNone, Qt::RightButton, Qt::ShiftModifier, false, kModeTranslate,
     kModeZoomRect},
    {L"Rhinoceros", kNone, Qt::RightButton, Qt::ControlModifier, false, kModeZoom, kModeZoomRect},
    {L"Rhinoceros", kNone, Qt::LeftButton, Qt::ControlModifier, false, kModeZoomRect,
     kModeZoomRect},
};

// Cuts each wide character down to a char, which is right only for ASCII text such as the profile
// names here. The result is used for trace messages.
std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

}  // namespace

// Runs the rows one after another on a single view, so each pass has to undo its held key, menu
// and modes before the next one starts.
TEST_F(ViewTest, ProfilesSwitchModesOnPressesAndRestoreTheRestingModeOnRelease) {
    Open();
    for (const stNavigationRow& row : kNavigationRows) {
        SCOPED_TRACE(::testing::Message() << Narrow(row.profile) << " chosen " << row.chosen
                                          << " button " << int(row.button) << " modifiers "
                                          << int(row.modifiers) << " alt " << row.alt);
        // The profile comes before the chosen mode, because selecting a profile puts its own
        // resting mode in place. The assertion ends the test if the name was not accepted, as the
        // expected modes would then belong to another profile.
        view->SetActiveProfile(row.profile);
        ASSERT_EQ(view->GetActiveProfile()->GetName(), row.profile);
        if (row.chosen != kNone) view->ActivateInteractiveMode(row.chosen, false);
        // Set before the press and cleared after the release, so Alt counts as held for both
        // events.
        heldKeys = row.alt ? kHeldAlt : 0;
        Press(row.button, kFree, row.modifiers);
        EXPECT_EQ(view->GetActiveModeCode(), row.afterPress);
        Release(row.button, kFree, row.modifiers);
        EXPECT_EQ(view->GetActiveModeCode(), row.afterRelease);
        heldKeys = 0;
        // A right press and release on the same spot can open the view menu, which must not stay
        // open for the next row. Removing the modes keeps a chosen one, such as Zoom under
        // Default, from reaching a following row with the same profile.
        CloseContextMenu();
        view->RemoveAllModes();
    }
}

TEST_F(ViewTest, TheSecondProfilesMiddleDragRecreatesRotate) {
    Open();
    view->SetActiveProfile(L"Polyworks");
    ASSERT_EQ(view->GetActiveModeCode(), kModeRotate);
    // Records the active mode at the moment of each notification, so the list shows the order of
    // the changes as well as the final state.
    struct cChanges : tObserver<cUserIModeNavigator> {
        std::vector<int32_t> codes;
        void Notify(cUserIModeNavigator* navigator) override {
            codes.push_back(navigator->GetActiveModeCode());
        }
    } changes;
    // Subscribed only after the profile is set, so the list holds just the changes made by the
    // drag. No assertion may stand before Unsubscribe: an early return would leave the view with a
    // pointer to a dead local object.
    view->changed.Subscribe(&changes);
    Drag(Qt::MiddleButton, kFree, kFree + QPoint(40, 20));
    view->changed.Unsubscribe(&changes);
    // Translate took the place of Rotate; at the release a new Rotate was made.
    EXPECT_EQ(changes.codes, (std::vector<int32_t>{kModeTranslate, kModeRotate}));
    // A single mode shows that the old ones were replaced and did not pile up under the new
    // Rotate.
    EXPECT_EQ(view->GetModes().size(), 1u);
}

TEST_F(ViewTest, EscapeEndsAToolbarModeAndAChosenModeIsKept) {
    Open();
    view->SetZoomMode();
    view->SetZoomMode();  // chosen again: nothing changes
    // The chosen mode took the place of the resting ZoomRect, and the second call added no copy on
    // top.
    EXPECT_EQ(view->GetModes().size(), 1u);
    Key(Qt::Key_Escape);
    EXPECT_EQ(view->GetActiveModeCode(), kModeZoomRect);
}

TEST_F(ViewTest, AnUnknownActiveProfileSelectsDefault) {
    // Written before Open, so that the view already finds the unknown name when it picks its first
    // profile.
    RegWriteString(key, L"Preferences\\MouseNavigation", L"ActiveProfile", L"Nonsense");
    Open();
    EXPECT_EQ(view->GetActiveProfile()->GetName(), L"Default");
    RegWriteString(key, L"Preferences\\MouseNavigation", L"ActiveProfile", L"Gom Inspect");
    // Setting the same scene again is enough to make the view take up the changed registry value,
    // together with that profile's resting mode.
    view->SetScene(scene.get());
    EXPECT_EQ(view->GetActiveProfile()->GetName(), L"Gom Inspect");
    EXPECT_EQ(view->GetActiveModeCode(), kModeRotate);
    EXPECT_EQ(view->ProfileIndexByName(L"Google SketchUp"), 6);
    // The lookup reports an unknown name as -1; the fallback to Default belongs to the activation,
    // not to this search.
    EXPECT_EQ(view->ProfileIndexByName(L"Nonsense"), -1);
}

TEST_F(ViewTest, ARightClickOpensTheViewMenuAndARightDragDoesNot) {
    Open();
    Press(Qt::RightButton, kFree);
    // Two pixels of movement in each direction still count as a click, while the 30 pixel drag
    // further down does not.
    Release(Qt::RightButton, kFree + QPoint(2, -2));
    QMenu* menu = view->GetOpenContextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), QStringLiteral("View Menu"));
    QStringList texts;
    // Separators become "-", so one string comparison covers the order, the grouping and the
    // shortcut text after each tab.
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(texts.join('|'), QStringLiteral("Zoom All\tA|-|Points\tCtrl+2|Flat Shaded\tCtrl+4|"
                                              "Smooth Shaded\tCtrl+6|-|Wire Frame\tW"));
    // The menu's commands act on this view.
    const bool wireFrame = scene->IsWireFrameOn();
    // Relies on Wire Frame being the last entry, as the string above has just checked.
    menu->actions().last()->trigger();
    EXPECT_NE(scene->IsWireFrameOn(), wireFrame);
    // Closed first, so that the null menu after the drag says something about the drag.
    CloseContextMenu();

    Drag(Qt::RightButton, kFree, kFree + QPoint(30, 0));
    EXPECT_EQ(view->GetOpenContextMenu(), nullptr);
}

// Feeds the rotation the inputs where its geometry degenerates and checks the matrix after each
// move.
TEST_F(ViewTest, RotationStaysFiniteAndOrthonormal) {
    // With the centre at (300, 100), a press at x = 550 is 250 pixels out and so beyond the radius
    // of 200. A repeated point gives a move of no length, and a point on the centre has no
    // direction from it. The expected kind is 2 for presses in a corner and 1 for the others.
    const struct {
        const char* name;
        QPoint press;
        std::vector<QPoint> moves;
        uint32_t held;
        int kind;
    } rows[] = {
        // 600 x 200: the trackball (radius 200) does not reach the ends of the window.
        {"off the sphere", {550, 100}, {{560, 110}, {590, 40}, {595, 195}, {560, 20}}, 0, 1},
        {"same point twice", {300, 100}, {{320, 110}, {320, 110}, {320, 110}}, 0, 1},
        {"through the centre", {290, 100}, {{300, 100}, {320, 90}, {300, 100}}, 0, 1},
        {"about the view axis", {597, 3}, {{590, 30}, {560, 60}, {500, 5}}, 0, 2},
        {"about x with Ctrl", {597, 3}, {{590, 30}, {560, 60}}, kHeldControl, 2},
        {"about y with Alt", {597, 3}, {{590, 30}, {560, 60}}, kHeldAlt, 2},
        {"at the centre", {3, 197}, {{300, 100}, {300, 100}}, 0, 2},
    };
    // The points of the table hold only for this window size.
    Open(600, 200);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from the front view, so an error in one does not carry into the next.
        // The matrix is copied afterwards as the reference for the kept axis.
        view->RouteCommand(kCmdFrontView);
        const stTransform before = Camera().GetViewMatrix();
        view->SetRotateMode();
        heldKeys = row.held;
        Press(Qt::LeftButton, row.press);
        // Fetched after the press, since the press position decides the kind of rotation.
        auto* mode = dynamic_cast<CUIM_RotateTranslate*>(view->GetActiveMode());
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(mode->GetRotateKind(), row.kind);
        for (const QPoint& at : row.moves) {
            MoveHeld(Qt::LeftButton, at);
            // Checked at every move, so the trace points to the first bad one and the test stops
            // there.
            ASSERT_TRUE(IsRotation(Camera().GetViewMatrix()));
        }
        Release(Qt::LeftButton, row.moves.back());
        heldKeys = 0;
        const stTransform& after = Camera().GetViewMatrix();
        // A turn about one axis leaves that axis' row as it was.
        const int kept = row.held == kHeldControl ? 0 : row.held == kHeldAlt ? 1 : -1;
        // Without a held key kept is -1 and no row is compared. Ctrl compares row 0 for x, and Alt
        // compares row 1 for y.
        if (kept >= 0) {
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(after.m[kept][c], before.m[kept][c], 1e-9);
        }
    }
}

TEST_F(ViewTest, ACtrlPickedPivotStaysOnItsPixel) {
    Open();
    // Default: Ctrl with the middle button picks the pivot under the cursor.
    const QPoint centre(240, 180);
    Press(Qt::MiddleButton, centre, Qt::ControlModifier);
    const stVector3 pivot = view->GetPivot();
    // FLT_MAX in x stands for no pivot, and the release at the end must bring it back.
    ASSERT_NE(pivot.x, FLT_MAX) << "the box under the cursor was not hit";
    auto* mode = dynamic_cast<CUIM_RotateTranslate*>(view->GetActiveMode());
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->GetRotateKind(), 1);
    stVector3 shown;
    // The pivot's place in the view before the turn is the reference for all later moves.
    Camera().WorldToView(shown, pivot, false);
    const stTransform start = Camera().GetViewMatrix();
    for (const QPoint& at : {QPoint(260, 190), QPoint(300, 220), QPoint(180, 120)}) {
        MoveHeld(Qt::MiddleButton, at, Qt::ControlModifier);
        stVector3 now;
        Camera().WorldToView(now, pivot, false);
        // Only x and y are compared, since these decide where the pivot appears on the screen.
        EXPECT_NEAR(now.x, shown.x, 1e-3);
        EXPECT_NEAR(now.y, shown.y, 1e-3);
    }
    // Guards against an empty success: a camera that never turned would keep the pivot in place
    // too.
    EXPECT_NE(Camera().GetViewMatrix().m[0][0], start.m[0][0]);
    Release(Qt::MiddleButton, QPoint(180, 120));
    EXPECT_EQ(view->GetPivot().x, FLT_MAX);
}

TEST_F(ViewTest, ADragIntoTheScreenEdgeWrapsAndGoesOn) {
    Open();
    view->SetRotateMode();
    Press(Qt::LeftButton, kFree);
    // A short move starts the rotation before the pointer reaches the edge.
    MoveHeld(Qt::LeftButton, kFree + QPoint(20, 0));
    const stRect monitor = view->GetMonitorRect();
    const QPoint origin = view->mapToGlobal(QPoint(0, 0));
    // The last pixel column of the monitor in view coordinates. With a monitor from 0 to 1920 and
    // the view at x = 100 this is 1819, far outside the view.
    const QPoint edge(monitor.right - 1 - origin.x(), kFree.y());
    MoveHeld(Qt::LeftButton, edge);
    // Four pixels in from the opposite edge at the same height; in the example that is x = 4 - 100
    // = -96, so a negative position is valid here.
    const stPoint wrapped = view->ScreenToClientPoint({monitor.left + 4, origin.y() + kFree.y()});
    EXPECT_EQ(view->GetLastPosition(), wrapped);
    // The press position moves along with the last one; otherwise the next move would be measured
    // across nearly the whole monitor.
    EXPECT_EQ(view->GetPressPosition(), wrapped);
    // The window system may move the real cursor with a delay, so this waits for it.
    EXPECT_TRUE(testing_support::waitUntil([&] { return QCursor::pos().x() == monitor.left + 4; }));
    // The drag goes on from the new position.
    const stTransform before = Camera().GetViewMatrix();
    MoveHeld(Qt::LeftButton, QPoint(wrapped.x + 30, wrapped.y));
    auto* mode = dynamic_cast<CUIM_RotateTranslate*>(view->GetActiveMode());
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->GetDragState(), kActionRotate);
    EXPECT_NE(Camera().GetViewMatrix().m[0][0], before.m[0][0]);
    EXPECT_TRUE(IsRotation(Camera().GetViewMatrix()));
    Release(Qt::LeftButton, QPoint(wrapped.x + 30, wrapped.y));
}

TEST_F(ViewTest, EveryProfileRotatesWithItsRotationButton) {
    // The buttons that rotate: the profile's own, and those its resting mode gives a rotation.
    const struct {
        const wchar_t* profile;
        // A set of flags, since some profiles turn the view with two buttons.
        Qt::MouseButtons rotate;
    } rows[] = {
        {L"Default", Qt::MiddleButton},
        {L"Polyworks", Qt::LeftButton},
        {L"Geomagic", Qt::MiddleButton},
        {L"SolidWorks", Qt::MiddleButton},
        {L"Gom Inspect", Qt::LeftButton | Qt::RightButton},
        {L"Rhinoceros", Qt::RightButton | Qt::MiddleButton},
        {L"Google SketchUp", Qt::MiddleButton},
    };
    Open();
    for (const auto& row : rows) {
        SCOPED_TRACE(Narrow(row.profile));
        view->SetActiveProfile(row.profile);
        const int32_t resting = view->GetActiveModeCode();
        for (const Qt::MouseButton button : {Qt::LeftButton, Qt::MiddleButton, Qt::RightButton}) {
            // Puts the camera back before each button, so every drag is measured from the same
            // view.
            view->RouteCommand(kCmdFrontView);
            const stTransform before = Camera().GetViewMatrix();
            Drag(button, kFree, kFree + QPoint(40, 30));
            const stTransform& after = Camera().GetViewMatrix();
            EXPECT_TRUE(IsRotation(after));
            // A turn about x alone leaves m[0][0] unchanged and one about y alone leaves m[1][1],
            // so a change in either counts. Panning and zooming change neither.
            const bool turned = std::fabs(after.m[0][0] - before.m[0][0]) > 1e-6 ||
                                std::fabs(after.m[1][1] - before.m[1][1]) > 1e-6;
            // Works both ways: under Polyworks the left button must turn the view, and the middle
            // one, which translates, must not.
            EXPECT_EQ(turned, row.rotate.testFlag(button)) << "button " << int(button);
            EXPECT_EQ(view->GetActiveModeCode(), resting);
            EXPECT_EQ(view->GetOpenContextMenu(), nullptr);
        }
    }
}
