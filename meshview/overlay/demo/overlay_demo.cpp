// The overlay of the application view, as the view builds it, drawn over a grey 1280 x 1024
// picture with the pointer over one button of the mode panel, and saved as a PNG.
//
//   overlay_demo [output.png]
//
// Without an argument the picture goes to $TESSA_TEST_BINARY_DIR/screenshots/overlay_demo.png
// when that is set (the tests run it so), else to overlay_demo.png.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "meshview/core/localisation.h"
#include "meshview/overlay/buttons.h"
#include "meshview/overlay/grid.h"
#include "meshview/overlay/manager.h"
#include "meshview/overlay/tooltip.h"

using namespace meshview;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 1024;
constexpr uint32_t kHandCursor = 17004;

// A view without a window: redraw requests go nowhere.
class PictureView : public IOverlayView {
public:
    // These answers and empty bodies mean that a redraw request draws nothing, so main calls
    // DrawOverlay itself whenever it needs a picture.
    bool HasWindow() override { return false; }
    bool IsRedrawLocked() override { return false; }
    int GetOverlayInvalidateLevel() override { return 1; }
    void InvalidateCache(int level) override {}
    void RepaintWindow() override {}
    void ScreenToClient(int& x, int& y) override {}
};

// One button of the mode panel. Only two pictures are given: BuildOverlay uses hot for the pressed
// state too, and normal for the disabled one.
struct stModeButton {
    const wchar_t* title;
    const wchar_t* description;
    int normal, hot;
    bool toggle;
};

// The order here is the order on the panel. The pointer is put over the button with index 2,
// Rotate Mode, so a row inserted before it would make main point at another button.
const stModeButton kModeButtons[] = {
    {L"Zoom All", L"Sets the view so all objects are visible", 17008, 17009, false},
    {L"Rectangular Zoom", L"Zooms the scene to a user defined rectangular area", 17031, 17032,
     true},
    {L"Rotate Mode", L"Enables mode when using left mouse button the scene can be rotated", 17010,
     17011, true},
    {L"Translate Mode", L"Enables mode when using left mouse button the scene can be translated",
     17012, 17014, true},
    {L"Zoom Mode", L"Enables mode when using left mouse button the scene can be zoomed in and out",
     17015, 17016, true},
    {L"Front View", L"Sets the view so the objects are vizible from -Y", 17019, 17020, false},
    {L"Back View", L"Sets the view so the objects are vizible from +Y", 17021, 17030, false},
    {L"Left View", L"Sets the view so the objects are vizible from -X", 17022, 17023, false},
    {L"Right View", L"Sets the view so the objects are vizible from +X", 17024, 17025, false},
    {L"Top View", L"Sets the view so the objects are vizible from +Z", 17026, 17027, false},
    {L"Bottom View", L"Sets the view so the objects are vizible from -Z", 17028, 17029, false},
    {L"Customize Colour Appearance", L"", 17017, 17018, false},
};

// Returns the button with its creator's reference, which the caller has to release once a
// container holds one of its own. The callbacks of the setup stay null.
cC_ImageButton* PictureButton(int normal, int hot, int down, int disabled, uint8_t alpha,
                              bool toggle) {
    stImageButtonSetup setup;
    setup.toggle = toggle;
    setup.cursor = kHandCursor;
    setup.normal = normal, setup.hot = hot, setup.down = down, setup.disabled = disabled;
    setup.alpha = alpha;
    return new cC_ImageButton(setup);
}

void Place(IScreenControl_GDI* control, Alignment vertical, Alignment horizontal) {
    control->SetVerticalAlignment(vertical);
    control->SetHorizontalAlignment(horizontal);
}

// The overlay in the order the view adds it; answers the information panel.
cGeneralInfo* BuildOverlay(cScreenObjectManager& manager) {
    // This reference passes to the caller with the return value, and main releases it. The panel
    // stays hidden until it has values to show.
    auto* info = new cGeneralInfo;
    Place(info, Alignment::Near, Alignment::Far);
    info->SetMargin(20, 20, 20, 20);
    info->SetVisible(0);
    manager.AddControl(info);

    cC_ImageButton* logo = PictureButton(17005, 0, 0, 0, 50, false);
    Place(logo, Alignment::Far, Alignment::Far);
    logo->SetMargin(0, 0, 22, 22);
    manager.AddControl(logo);
    logo->SetVisible(1);
    logo->Release();

    auto* openBar = new cC_Toolbar;
    cC_ImageButton* open = PictureButton(150, 151, 151, 150, 250, false);
    openBar->AddItem(open);
    Place(openBar, Alignment::Near, Alignment::Near);
    openBar->SetMargin(20, 20, 20, 20);
    openBar->GetPanel()->SetSpacing(10);
    open->SetVisible(1);
    open->Release();
    manager.AddControl(openBar);
    openBar->Release();

    // Made before the buttons because each of them takes it as its secondary effect. The local
    // reference is dropped only after the loop that hands it out.
    auto* tip = new cVE_GlobalToolTip;
    Place(tip, Alignment::Near, Alignment::Center);
    tip->SetMargin(0, 60, 0, 0);
    manager.AddControl(tip);

    auto* modes = new cC_StackPanel;
    Place(modes, Alignment::Near, Alignment::Center);
    modes->SetSpacing(2);
    for (const stModeButton& entry : kModeButtons) {
        cC_ImageButton* button =
            PictureButton(entry.normal, entry.hot, entry.hot, entry.normal, 160, entry.toggle);
        modes->AddChild(button);
        const std::wstring title = Localize(entry.title);
        const std::wstring description =
            *entry.description ? Localize(entry.description) : std::wstring();
        button->SetTexts(&title, &description);
        button->SetSecondaryEffect(tip);
        button->Release();
    }
    tip->Release();

    // The frame takes its own reference to the panel as its content, so the local one can be
    // released at once.
    auto* frame = new cC_Frame(modes);
    modes->Release();
    frame->SetFillColor(0x3CA0A0A0u);
    frame->SetBorderWidth(1);
    frame->SetBorderColor(0x3CFFFFFFu);
    frame->SetCorners(0, frame->GetCornerRadius());
    Place(frame, Alignment::Near, Alignment::Center);
    // The negative top margin pushes the frame 5 pixels above the picture's upper edge.
    // ModeButtonCentre repeats this margin, the border width and the top padding, so they have to
    // change together.
    frame->SetMargin(0, -5, 0, -5);
    frame->SetPadding(7, 12, 7, 7);
    frame->SetCorners(1, 5);
    manager.AddControl(frame);
    frame->Release();
    return info;
}

// The middle of the n-th mode button (from 0), found along a line through the mode panel
// (from x = 200, past the Open tool bar in the top-left corner).
bool ModeButtonCentre(cScreenObjectManager& manager, IOverlayView* view, int n, int* x, int* y) {
    // Comes to 21, a height at which the scan crosses the row of buttons.
    const int row = -5 + 1 + 12 + 13;  // frame top, border, padding, half a button
    struct stRun {
        IScreenControl_GDI* button;
        int first, last;
    };
    std::vector<stRun> runs;
    for (int column = 200; column < kWidth; ++column) {
        int localX = 0, localY = 0;
        // Needs a layout first, since a control that has not been measured is never hit. The
        // answer is the deepest leaf, here the picture inside a button, so its parent identifies
        // the button.
        IScreenControl_GDI* leaf =
            manager.GetGDIRoot()->HitTestDeep(column, row, view, &localX, &localY);
        if (!leaf) continue;
        IScreenControl_GDI* button = leaf->GetParent();
        // Neighbouring columns with the same parent extend one run, and a new parent starts the
        // next. A run from 600 to 625, for example, has its middle at 612.
        if (runs.empty() || runs.back().button != button)
            runs.push_back({button, column, column});
        else
            runs.back().last = column;
    }
    if (int(runs.size()) <= n) return false;
    *x = (runs[n].first + runs[n].last) / 2;
    *y = row;
    return true;
}

std::filesystem::path OutputPath(int argc, char** argv) {
    if (argc > 1) return argv[1];
    if (const char* tests = std::getenv("TESSA_TEST_BINARY_DIR"))
        return std::filesystem::path(tests) / "screenshots" / "overlay_demo.png";
    return "overlay_demo.png";
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const std::filesystem::path output = OutputPath(argc, argv);
    int result = 0;
    {
        // The view is declared first so that it outlives the manager, which is given its address;
        // the block ends both before the application object.
        PictureView view;
        cScreenObjectManager manager(&view);
        manager.SetViewSize(kWidth, kHeight);
        cGeneralInfo* info = BuildOverlay(manager);
        // As after loading a part of 120.5 x 80 x 40.25 mm: the row labelled "Y" shows the
        // extent along z.
        info->SetValues(3842, 7680, 120.5, 40.25, 80.0);
        info->SetVisible(1);
        info->Release();

        QImage picture(kWidth, kHeight, QImage::Format_ARGB32);
        picture.fill(QColor(128, 128, 128));
        {
            // Lay the overlay out once, then put the pointer over "Rotate Mode".
            QImage scratch(kWidth, kHeight, QImage::Format_ARGB32);
            // Only the layout made by this draw matters, and the scratch pixels are never read.
            QPainter painter(&scratch);
            cGraphicsRecord graphics{&painter};
            manager.DrawOverlay(&graphics);
        }
        int x = 0, y = 0;
        if (!ModeButtonCentre(manager, &view, 2, &x, &y)) {
            std::fprintf(stderr, "overlay_demo: the mode panel has no third button\n");
            return 1;
        }
        // Entering the button sets its hot state and notifies the tool tip attached as its
        // secondary effect, so this has to come after the layout and before the final draw. No
        // mouse key is held.
        manager.OnMouseMove(x, y, 0);

        QPainter painter(&picture);
        cGraphicsRecord graphics{&painter};
        manager.DrawOverlay(&graphics);
        // The painter must finish before the image is saved, and its scope lasts beyond the save.
        painter.end();

        std::error_code error;
        // A bare file name has no parent to create. The error code is not examined, since a
        // missing folder makes the save fail and that is reported below.
        if (output.has_parent_path())
            std::filesystem::create_directories(output.parent_path(), error);
        if (!picture.save(QString::fromStdString(output.string()), "PNG")) {
            std::fprintf(stderr, "overlay_demo: cannot write %s\n", output.c_str());
            result = 1;
        } else {
            std::printf("%s\n", output.c_str());
        }
    }
    return result;
}
