#pragma once
// The OpenGL renderer on a QOpenGLWidget: context life, default state and light, clearing and
// presenting frames, textures, the built-in display lists (axis triad, crosshair), pixel
// transfers for the overlay layer and the frame cache, and the engine information text.
// cRenderGL adds the drawing of a scene: background gradient, the scene object, the origin axes
// and the corner triad, and the use of the frame cache.
//
// The widget draws into a frame-buffer object; the "back buffer" of the operations is its colour
// attachment (front requests use it too). Legacy GL needs a compatibility context: the widget's
// format must be ViewerSurfaceFormat() (set it as the default before the application object).

#include <QMetaObject>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPointer>
#include <QSurfaceFormat>
#include <memory>

#include "meshview/model/textured_mesh.h"
#include "meshview/render/base_renderer.h"
#include "meshview/render/frame_cache.h"
#include "meshview/render/layer.h"
#include "meshview/render/mesh_renderer.h"

namespace meshview {

// OpenGL 2.1, compatibility profile, RGB with 8 bits each, 24-bit depth, double buffered.
QSurfaceFormat ViewerSurfaceFormat();

class cGLRenderer : public cBase3DRenderer, public ITextureOwner {
public:
    // Built-in display lists.
    static constexpr unsigned kAxisTriadList = 50;
    static constexpr unsigned kCrosshairList = 51;

    cGLRenderer();
    ~cGLRenderer() override;
    cGLRenderer(const cGLRenderer&) = delete;
    cGLRenderer& operator=(const cGLRenderer&) = delete;

    ISceneObjectRenderer* GetObjectRenderer(ISceneObject* object, const stGUID& kind) override;
    // Called from the widget's initializeGL. The renderer follows the context: when Qt destroys
    // it (the widget moved to another window) DestroyContext runs, and the next initializeGL
    // creates everything again.
    int CreateContext(QOpenGLWidget* window, I3DScene* scene) override;
    void DestroyContext() override;
    void SetViewport(int x, int y, int width, int height) override;
    int32_t CreateTexture(const cRGBImage* image) override;
    void DeleteTexture(int32_t name) override;
    void SetupLights(I3DScene* scene) override;
    void SetupProjection(I3DScene* scene) override;
    void ClearFrame(I3DScene* scene) override;
    bool PresentFrame() override;
    int ClearToBlack() override;
    void FinishRendering() override;
    void WorldToView(stVector3& out, const stVector3& world, bool push) override;
    void PushObjectTransform() override { PushViewTransform(); }
    void PopObjectTransform() override { PopViewTransform(); }
    void ReadColorPixels(cRenderSurfaceColor& surface, const stRect& rect, bool back,
                         float alphaBias, float alphaScale) override;
    void ReadDepthPixels(cRenderSurfaceColor& surface, const stRect& rect, float depthBias,
                         float depthScale) override;
    void ReadColorAndDepth(stSurfacePair& pair, const stRect& rect, bool back) override;
    void DrawColorPixels(const cRenderSurfaceColor& surface, const stRect* clip, bool back,
                         bool raster3d) override;
    void DrawColorRects(const cRenderSurfaceColor& surface, const stRect* rects, int count,
                        bool back) override;
    void DrawDepthPixels(const cRenderSurfaceColor& surface, bool raster3d) override;
    void DrawColorAndDepth(const stSurfacePair& pair, bool back, bool raster3d) override;
    void SaveFrame(uint32_t level, bool back) override;
    void RestoreFrame(uint32_t level, bool back) override;
    void GetViewport(stRect& out) override;
    cOffscreenCanvas* GetCanvas(int width, int height, bool exact) override;
    IGDIGraphicsLayer* GetGraphicsLayer(int width, int height) override;
    bool MakeCurrent() override;
    void RestorePreviousContext() override;
    bool IsCurrent() override;
    void PushViewTransform() override;
    void PopViewTransform() override;
    void GetEngineInfo(std::wstring& text) override;
    void DrawPivotMarker(const stVector3& point, float size) override;
    uint32_t GetCacheLevelCount() override { return cacheLevelCount_; }

    bool HasContext() const { return context_ != nullptr; }
    IFrameBufferCache* FrameCache() { return cache_.get(); }
    unsigned LabelTexture() const { return labelTexture_; }
    int LabelWidth() const { return labelWidth_; }
    int LabelHeight() const { return labelHeight_; }

protected:
    // The colour buffer that stands for the back (or front) buffer in the bound frame buffer.
    static unsigned DrawBufferFor(bool back);
    static unsigned ReadBufferFor(bool back);
    // Intersects the rectangle with the viewport, sizes the surface for it and sets the pack
    // state (pushed with the pixel transfer state). False, with nothing pushed, when no pixel is
    // left or the surface cannot hold them.
    bool PrepareReadBack(cRenderSurfaceColor& surface, const stRect& rect, bool depth);
    void LoadLabelTexture();
    void CompileBuiltInLists();
    // Draws the part `local` (surface pixels, y downwards) of a colour surface.
    void DrawSurfacePart(const cRenderSurfaceColor& surface, const stRect& local, bool back,
                         bool raster3d);

    QPointer<QOpenGLWidget> window_;
    QPointer<QOpenGLContext> context_;
    QMetaObject::Connection contextGone_;
    QPointer<QOpenGLContext> previousContext_;
    QSurface* previousSurface_ = nullptr;

    std::unique_ptr<cOffscreenCanvas> canvas_;
    std::unique_ptr<cGDIGraphicsLayer> layer_;
    uint32_t cacheLevelCount_ = 2;
    std::unique_ptr<cSWFrameBufferCache> cache_;
    unsigned labelTexture_ = 0;
    int labelWidth_ = 0, labelHeight_ = 0;

    cMeshGLRenderer meshRenderer_;
    cTexturedMeshGLRenderer texturedRenderer_;
};

class cRenderGL : public cGLRenderer {
public:
    // Level 0: background, object, axes and triad, then saved as cache level 0. Level 1: the
    // saved picture restored. Level 2 and above: nothing. Afterwards the level is at least 1.
    void RenderScene(I3DScene* scene, int budget) override;

    // Whether the last draw of the mesh finished within its budget.
    bool LastDrawCompleted() const { return lastDrawCompleted_ != 0; }
    // A new mesh starts as if its last draw had completed, so its first fast frame keeps the
    // full point step.
    void SetLastDrawCompleted() { lastDrawCompleted_ = 1; }

protected:
    void DrawBackground(I3DScene* scene);
    void DrawSceneObject(I3DScene* scene, int budget);
    void DrawOriginAxes();
    void DrawCornerTriad();

    uint8_t lastDrawCompleted_ = 1;
};

}  // namespace meshview
