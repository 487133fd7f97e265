/*
 * Builds the viewer application's view on top of C3DView: it adds the overlay controls, supplies
 * the interactive modes and maps the context menu's commands to the view's own. Button clicks
 * arrive through static callbacks whose context pointer is the view, which then switches modes,
 * shows a standard view or runs a hook. The mesh found in the scene feeds the info panel, which
 * stays hidden until a refresh finds one. The renderer is a member, so mesh textures must be
 * released and the base torn down before the members are destroyed.
 */
#include "meshview/view/application_view.h"

#include <QAction>
#include <QMenu>

#include <memory>

#include <platform/shell.h>

#include "meshview/core/localisation.h"
#include "meshview/core/settings_store.h"
#include "meshview/core/wide_text.h"
#include "meshview/model/scene.h"

namespace meshview {

namespace {

// The context must be the CFacetraViewerView pointer itself, as BuildOverlay passes it. The view
// has several base classes, so a pointer to one of them stored as void* could carry another
// address and this cast would not correct it.
CFacetraViewerView* ViewOf(void* context) {
    return static_cast<CFacetraViewerView*>(context);
}

int ClickZoomAll(cC_Button*, void* view) {
    ViewOf(view)->ZoomAll();
    return 1;
}

// The mode code is a template argument because a callback is a plain function pointer: each table
// row gets its own instance and the context stays free for the view. The mode is activated as a
// non-temporary one.
template <int32_t Code>
int ClickMode(cC_Button*, void* view) {
    ViewOf(view)->ActivateInteractiveMode(Code, false);
    return 1;
}

// A mode button is down exactly while its mode is the active one.
template <int32_t Code>
int UpdateMode(cC_Button* button, void* view) {
    button->SetDown(ViewOf(view)->GetActiveModeCode() == Code);
    return 1;
}

template <int Preset>
int ClickStandardView(cC_Button*, void* view) {
    ViewOf(view)->ShowStandardView(Preset);
    return 1;
}

int ClickSettings(cC_Button*, void* view) {
    ViewOf(view)->ShowSettingsDialog();
    return 1;
}

int ClickOpen(cC_Button*, void* view) {
    ViewOf(view)->OpenFile();
    return 1;
}

int ClickLogo(cC_Button*, void* view) {
    ViewOf(view)->OpenLogoAddress();
    return 1;
}

// One row of the button column. The four numbers are the pictures in the order CreateImageButtonEx
// takes them; a null update means the button's look does not follow any state of the view.
struct stModeButton {
    const wchar_t* title;
    const wchar_t* description;
    int normal, hot, down, disabled;
    bool toggle;
    ButtonCallback click;
    ButtonCallback update;
};

// Row order is the order in which the buttons are added and also their index in modeButtons_, so
// the array size and kModeButtonCount must change together. The rows reuse the hot picture for
// down and the normal one for disabled. Toggle is set for the four mode buttons, the same rows
// that have an update callback.
const stModeButton kModeButtons[CFacetraViewerView::kModeButtonCount] = {
    {L"Zoom All", L"Sets the view so all objects are visible", 17008, 17009, 17009, 17008, false,
     ClickZoomAll, nullptr},
    {L"Rectangular Zoom", L"Zooms the scene to a user defined rectangular area", 17031, 17032,
     17032, 17031, true, ClickMode<kModeZoomRect>, UpdateMode<kModeZoomRect>},
    {L"Rotate Mode", L"Enables mode when using left mouse button the scene can be rotated", 17010,
     17011, 17011, 17010, true, ClickMode<kModeRotate>, UpdateMode<kModeRotate>},
    {L"Translate Mode", L"Enables mode when using left mouse button the scene can be translated",
     17012, 17014, 17014, 17012, true, ClickMode<kModeTranslate>, UpdateMode<kModeTranslate>},
    {L"Zoom Mode", L"Enables mode when using left mouse button the scene can be zoomed in and out",
     17015, 17016, 17016, 17015, true, ClickMode<kModeZoom>, UpdateMode<kModeZoom>},
    {L"Front View", L"Sets the view so the objects are vizible from -Y", 17019, 17020, 17020, 17019,
     false, ClickStandardView<kViewFront>, nullptr},
    {L"Back View", L"Sets the view so the objects are vizible from +Y", 17021, 17030, 17030, 17021,
     false, ClickStandardView<kViewBack>, nullptr},
    {L"Left View", L"Sets the view so the objects are vizible from -X", 17022, 17023, 17023, 17022,
     false, ClickStandardView<kViewLeft>, nullptr},
    {L"Right View", L"Sets the view so the objects are vizible from +X", 17024, 17025, 17025, 17024,
     false, ClickStandardView<kViewRight>, nullptr},
    {L"Top View", L"Sets the view so the objects are vizible from +Z", 17026, 17027, 17027, 17026,
     false, ClickStandardView<kViewTop>, nullptr},
    {L"Bottom View", L"Sets the view so the objects are vizible from -Z", 17028, 17029, 17029,
     17028, false, ClickStandardView<kViewBottom>, nullptr},
    {L"Customize Colour Appearance", L"", 17017, 17018, 17018, 17017, false, ClickSettings,
     nullptr},
};

// The vertical alignment comes first: Near, Far for the info panel means vertically near and
// horizontally far.
void Align(IScreenControl_GDI* control, Alignment vertical, Alignment horizontal) {
    control->SetVerticalAlignment(vertical);
    control->SetHorizontalAlignment(horizontal);
}

// The textured mesh of a scene object, or none.
cTexturedMesh* MeshOf(ISceneObject* object) {
    return QueryAs<cTexturedMesh>(object, IID_cTexturedMesh);
}

}  // namespace

// The renderer is a member and does not exist yet while the base constructor runs, so it is handed
// over here.
CFacetraViewerView::CFacetraViewerView(QWidget* parent) : C3DView(parent) {
    SetRenderer(&glRenderer_);
    BuildOverlay();
}

CFacetraViewerView::~CFacetraViewerView() {
    // Comes first because it needs the scene, and the renderer that created the textures, still in
    // working order.
    ReleaseMeshTextures();
    // The renderer is a member: the view lets go of it before it is destroyed.
    TearDown();
    // Drops the creation reference that BuildOverlay kept for the panel.
    if (infoPanel_) infoPanel_->Release();
}

// Controls are reference counted: after a control is added to its container, the reference from
// its creation is released and the container keeps it alive. The info panel is the exception; its
// reference is kept until the destructor because RefreshInfoPanel writes to it later.
void CFacetraViewerView::BuildOverlay() {
    cScreenObjectManager& overlay = Overlay();

    infoPanel_ = new cGeneralInfo;
    Align(infoPanel_, Alignment::Near, Alignment::Far);
    infoPanel_->SetMargin(20, 20, 20, 20);
    infoPanel_->SetVisible(0);
    overlay.AddControl(infoPanel_);

    logo_ = CreateImageButtonEx(0, 17005, 0, 0, 0, kCursorHand, 50, false, ClickLogo, this, nullptr,
                                nullptr);
    // Creation can return none when memory runs out; the view then works without the logo.
    if (logo_) {
        Align(logo_, Alignment::Far, Alignment::Far);
        logo_->SetMargin(0, 0, 22, 22);
        overlay.AddControl(logo_);
        logo_->SetVisible(1);
        logo_->Release();
    }

    auto* openBar = new cC_Toolbar;
    openButton_ = CreateImageButtonEx(0, 150, 151, 151, 150, kCursorHand, 250, false, ClickOpen,
                                      this, nullptr, nullptr);
    if (openButton_) {
        openBar->AddItem(openButton_);
        openButton_->SetVisible(1);
        openButton_->Release();
    }
    Align(openBar, Alignment::Near, Alignment::Near);
    openBar->SetMargin(20, 20, 20, 20);
    openBar->GetPanel()->SetSpacing(10);
    overlay.AddControl(openBar);
    openBar->Release();

    // Created before the mode buttons because each of them takes it as its secondary effect. Its
    // creation reference is therefore released only after the loop.
    toolTip_ = new cVE_GlobalToolTip;
    Align(toolTip_, Alignment::Near, Alignment::Center);
    toolTip_->SetMargin(0, 60, 0, 0);
    overlay.AddControl(toolTip_);

    auto* modes = new cC_StackPanel;
    Align(modes, Alignment::Near, Alignment::Center);
    modes->SetSpacing(2);
    for (int i = 0; i < kModeButtonCount; ++i) {
        const stModeButton& entry = kModeButtons[i];
        cC_ImageButton* button = CreateImageButtonEx(
            0, entry.normal, entry.hot, entry.down, entry.disabled, kCursorHand, 160, entry.toggle,
            entry.click, this, entry.update, entry.update ? this : nullptr);
        // A button that could not be created is skipped without shifting the others: i still
        // matches the table row.
        if (!button) continue;
        modes->AddChild(button);
        const std::wstring title = Localize(entry.title);
        // An empty description, as in the colour settings row, is not looked up but passed on as
        // empty text.
        const std::wstring description =
            *entry.description ? Localize(entry.description) : std::wstring();
        button->SetTexts(&title, &description);
        button->SetSecondaryEffect(toolTip_);
        modeButtons_[i] = button;
        button->Release();
    }
    toolTip_->Release();

    // The frame wraps the finished panel and is what the overlay receives; the panel's own
    // reference can go once the frame has it.
    auto* frame = new cC_Frame(modes);
    modes->Release();
    frame->SetFillColor(0x3CA0A0A0u);
    frame->SetBorderWidth(1);
    frame->SetBorderColor(0x3CFFFFFFu);
    frame->SetCorners(0, frame->GetCornerRadius());
    Align(frame, Alignment::Near, Alignment::Center);
    frame->SetMargin(0, -5, 0, -5);
    frame->SetPadding(7, 12, 7, 7);
    frame->SetCorners(1, 5);
    overlay.AddControl(frame);
    frame->Release();
}

// The navigator's default creates no mode at all, so mode switches depend on this override. The
// reserved argument is ignored.
cUserInteractiveMode* CFacetraViewerView::CreateMode(int32_t code, bool temporary, int) {
    return CreateStandardMode(code, temporary, this);
}

void CFacetraViewerView::OnDraw(int budget) {
    if (GetScene()) C3DView::OnDraw(budget);
}

// The menu has command numbers of its own, translated here to the base table: kCmdMenuPoints runs
// 18002 and kCmdMenuFlatShaded runs 18004. Other numbers pass through unchanged, which keeps the
// base commands and their keys working.
bool CFacetraViewerView::OnViewCommand(uint32_t id) {
    switch (id) {
        case kCmdMenuZoomAll:
            return C3DView::OnViewCommand(kCmdZoomAll);
        case kCmdMenuPoints:
            return C3DView::OnViewCommand(kCmdDisplayPoints);
        case kCmdMenuFlatShaded:
            return C3DView::OnViewCommand(kCmdDisplayFlat);
        case kCmdMenuSmoothShaded:
            return C3DView::OnViewCommand(kCmdDisplaySmooth);
        case kCmdMenuWireFrame:
            return C3DView::OnViewCommand(kCmdToggleWireFrame);
        case kCmdSettingsDialog:
            ShowSettingsDialog();
            return true;
        default:
            return C3DView::OnViewCommand(id);
    }
}

// The caller owns the menu, although the view is also its Qt parent. Each action carries its
// command number as data and has no handler connected here, so whoever runs the menu must read the
// number and route it. The text after the tab is just shown in the shortcut column; it binds no
// key.
QMenu* CFacetraViewerView::CreateContextMenu(int id) {
    if (id != kViewMenuId) return nullptr;
    auto* menu = new QMenu(QStringLiteral("View Menu"), this);
    auto add = [menu](uint32_t command, const char* text) {
        QAction* action = menu->addAction(QString::fromUtf8(text));
        action->setData(command);
    };
    add(kCmdMenuZoomAll, "Zoom All\tA");
    menu->addSeparator();
    add(kCmdMenuPoints, "Points\tCtrl+2");
    add(kCmdMenuFlatShaded, "Flat Shaded\tCtrl+4");
    add(kCmdMenuSmoothShaded, "Smooth Shaded\tCtrl+6");
    menu->addSeparator();
    add(kCmdMenuWireFrame, "Wire Frame\tW");
    return menu;
}

// The mode stack is emptied and the resting mode activated before the hook runs, because the
// dialog is modal and holds control until it closes. No unfinished mode, such as a rectangular
// zoom, is left waiting behind it.
void CFacetraViewerView::ShowSettingsDialog() {
    RemoveAllModes();
    ActivateInteractiveMode(GetBaseModeCode(), false, 0);
    if (Hooks().settingsDialog) Hooks().settingsDialog();
}

// The hook covers both the dialog and the load, so the panel is refreshed after it returns. The
// refresh also runs when nothing was loaded or no hook is set.
void CFacetraViewerView::OpenFile() {
    if (Hooks().openFile) Hooks().openFile();
    RefreshInfoPanel();
}

// The address comes from the viewer's settings; a missing or empty value makes the click do
// nothing.
void CFacetraViewerView::OpenLogoAddress() {
    stRegistryKey key;
    InitRegistryPath(key, kViewerApplication, kViewerCompany);
    std::wstring address;
    if (!RegReadString(key, nullptr, kLogoAddressValue, address) || address.empty()) return;
    // Only a web address is handed to the shell: the setting never starts a program or opens a
    // file.
    const std::string target = ToUtf8(address);
    // The lower-case copy serves the comparison alone, so a scheme in capitals passes too. The
    // target is opened as stored, since the rest of an address can be case sensitive. Searching
    // backwards from position 0 can match only at the start, which makes rfind a prefix test.
    const std::string lower = QString::fromStdString(target).toLower().toStdString();
    if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0) return;
    // The result is ignored, as a click on a logo has no one to report to.
    platform::shell::open(target);
}

// Returns the first textured mesh in iteration order, or none without a scene, an iterator or a
// mesh. The iterator belongs to the caller, and the unique_ptr frees it on the early return as
// well.
cTexturedMesh* CFacetraViewerView::GetMeshObject() {
    I3DScene* scene = GetScene();
    if (!scene) return nullptr;
    std::unique_ptr<cSceneObjectIterator> objects(scene->GetObjectIterator());
    if (!objects) return nullptr;
    for (objects->First(); !objects->IsDone(); objects->Next())
        if (cTexturedMesh* mesh = MeshOf(objects->Current())) return mesh;
    return nullptr;
}

void CFacetraViewerView::RefreshInfoPanel() {
    cTexturedMesh* mesh = GetMeshObject();
    if (!mesh) return;
    // Bounds are recomputed on demand and must be valid before they are read below.
    if (!mesh->boundsValid) mesh->UpdateBounds();
    if (infoPanel_) {
        const stBox& box = mesh->Bounds();
        // An empty box (a mesh without vertices) measures 0 along every axis.
        double extent[3] = {0, 0, 0};
        // The cast comes before the subtraction, so the extent is computed in double: min -2.5 and
        // max 4 give 6.5.
        if (box.IsValid())
            for (int a = 0; a < 3; ++a)
                extent[a] = double(box.max[a]) - box.min[a];
        infoPanel_->SetValues(int(mesh->GetVertexCount()), int(mesh->GetTriangleCount()), extent[0],
                              extent[1], extent[2]);
        infoPanel_->SetVisible(1);
    }
    // The overlay cache is invalidated before the repaint is requested, so that the frame shows
    // the new values.
    InvalidateCache(GetOverlayInvalidateLevel());
    update();
}

void CFacetraViewerView::ReleaseMeshTextures() {
    I3DScene* scene = GetScene();
    if (!scene) return;
    std::unique_ptr<cSceneObjectIterator> objects(scene->GetObjectIterator());
    if (!objects) return;
    for (objects->First(); !objects->IsDone(); objects->Next()) {
        cTexturedMesh* mesh = MeshOf(objects->Current());
        // A texture handle has meaning only for the renderer that made it, so meshes whose
        // textures belong to another renderer, or to none, are left alone.
        if (!mesh || mesh->TextureOwner() != &glRenderer_) continue;
        for (stMaterial& material : mesh->Materials())
            if (material.textureHandle != -1) {
                glRenderer_.DeleteTexture(material.textureHandle);
                // -1 marks a material without a texture; setting it keeps a second pass from
                // deleting the same handle again.
                material.textureHandle = -1;
            }
        // The mesh may outlive this view, so it must not keep a pointer to the view's renderer.
        mesh->SetTextureOwner(nullptr);
    }
}

}  // namespace meshview
