#pragma once
// The viewer's own view: a 3D view with its OpenGL renderer, the five interactive modes, and the
// overlay built once: the information panel (top right), the logo (bottom right), the Open
// button (top left), the one tool tip and the panel of twelve picture buttons hanging from the
// top edge. It adds the commands of its context menu "View Menu" and two services for the main
// frame: refreshing the information panel after a load and handing out the mesh to save.

#include "meshview/model/textured_mesh.h"
#include "meshview/overlay/grid.h"
#include "meshview/overlay/tooltip.h"
#include "meshview/render/gl_renderer.h"
#include "meshview/view/view.h"

namespace meshview {

// The commands of the view menu (menu 169) and of the settings dialog.
enum eApplicationCommand : uint32_t {
    kCmdMenuZoomAll = 32775,
    kCmdMenuPoints = 32776,
    kCmdMenuFlatShaded = 32777,
    kCmdMenuSmoothShaded = 32778,
    kCmdMenuWireFrame = 32779,
    kCmdSettingsDialog = 32788,
};

constexpr int kViewMenuId = 169;

// The string value under the viewer's key that holds the address the logo opens (http or
// https; empty: the logo opens nothing).
inline constexpr const wchar_t* kLogoAddressValue = L"LogoAddress";

class CFacetraViewerView : public C3DView {
    Q_OBJECT
public:
    static constexpr int kModeButtonCount = 12;

    explicit CFacetraViewerView(QWidget* parent = nullptr);
    ~CFacetraViewerView() override;

    int GetOverlayInvalidateLevel() override { return 1; }
    int GetContextMenuId() override { return kViewMenuId; }
    cUserInteractiveMode* CreateMode(int32_t code, bool temporary, int reserved) override;
    // A document update does not repaint the view by itself.
    void OnUpdate() override {}

    // Fills the information panel from the first mesh of the scene and shows it; nothing
    // without a mesh.
    void RefreshInfoPanel();
    // The mesh of the first object of the scene that has one, or none.
    cTexturedMesh* GetMeshObject();

    cRenderGL& Renderer() { return glRenderer_; }
    cGeneralInfo* InfoPanel() const { return infoPanel_; }
    cC_ImageButton* OpenButton() const { return openButton_; }
    // The buttons of the mode panel from left to right and the tool tip (held by the overlay).
    cC_ImageButton* ModeButton(int index) const {
        return index >= 0 && index < kModeButtonCount ? modeButtons_[index] : nullptr;
    }
    cVE_GlobalToolTip* ToolTip() const { return toolTip_; }
    cC_ImageButton* Logo() const { return logo_; }

    // What the buttons do.
    void OpenFile();
    void OpenLogoAddress();
    void ShowSettingsDialog();

protected:
    void OnDraw(int budget) override;
    bool OnViewCommand(uint32_t id) override;
    QMenu* CreateContextMenu(int id) override;

private:
    void BuildOverlay();
    // Gives the GL textures of the scene's meshes back while the context still exists, so that
    // no mesh calls on this renderer after it is gone.
    void ReleaseMeshTextures();

    cRenderGL glRenderer_;
    cGeneralInfo* infoPanel_ = nullptr;  // a reference of its own
    cC_ImageButton* openButton_ = nullptr;
    cC_ImageButton* logo_ = nullptr;
    cC_ImageButton* modeButtons_[kModeButtonCount] = {};
    cVE_GlobalToolTip* toolTip_ = nullptr;
};

}  // namespace meshview
