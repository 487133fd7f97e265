#pragma once
// The interface every 3D view draws through: the camera (which part of the scene is seen and
// from where), projection and conversions between window pixels, view-plane and world
// coordinates, drawing a frame, and the pixel transfers of the overlay layer and the frame cache.
//
// Window pixels of the transfers and of GetViewport are GL window coordinates (origin lower
// left), device pixels; ScreenToView and ViewToScreen take and give client pixels with y
// downwards, the view's own (on a scaled screen fewer than the device pixels), and so does
// GetGraphicsLayer its size.

#include <cstdint>
#include <memory>
#include <string>

#include "meshview/model/base.h"
#include "meshview/render/geometry.h"
#include "meshview/render/transform.h"

class QOpenGLWidget;

namespace meshview {

class I3DScene;
class ISceneObject;
class cRGBImage;
class cRenderSurfaceColor;
struct stSurfacePair;
class cOffscreenCanvas;
class IGDIGraphicsLayer;
class ISceneObjectRenderer;

// Kinds of per-object renderer that GetObjectRenderer hands out.
inline constexpr stGUID kMeshRendererKind = stGUID::Parse("{0537042C-18A0-4BFD-8416-0A1A39D47013}");
inline constexpr stGUID kTexturedMeshRendererKind =
    stGUID::Parse("{04913DDF-3236-4454-BA7A-AB6DFC8228DB}");

// The budget of a full-quality frame, in milliseconds; any other budget draws a fast frame.
constexpr int kFullQualityBudget = 1000000;

// A saved camera, restored by its owner.
class IViewState {
public:
    virtual ~IViewState() = default;
    virtual void Restore() = 0;
};

class I3DSceneRenderer {
public:
    using Event = tEvent<I3DSceneRenderer, cEventDummyLocker>;

    virtual ~I3DSceneRenderer() = default;

    virtual ISceneObjectRenderer* GetObjectRenderer(ISceneObject* object, const stGUID& kind) = 0;
    // 0, or -1 when the window has no usable GL context.
    virtual int CreateContext(QOpenGLWidget* window, I3DScene* scene) = 0;
    virtual void DestroyContext() = 0;
    virtual void SetAspectRatio(double aspect) = 0;
    virtual double* GetAspectRatio() = 0;
    virtual void SetViewport(int x, int y, int width, int height) = 0;
    // The texture name, or -1 without an image.
    virtual int32_t CreateTexture(const cRGBImage* image) = 0;
    virtual void DeleteTexture(int32_t name) = 0;
    virtual void SetupLights(I3DScene* scene) = 0;
    virtual void SetupProjection(I3DScene* scene) = 0;
    virtual void GetStandardView(stTransform& out, I3DScene* scene, int preset) = 0;
    // The previous flag.
    virtual bool SetPerspective(bool on) = 0;
    virtual bool IsPerspective() = 0;
    virtual void SetFieldOfView(float degrees) = 0;
    virtual float GetFieldOfView() = 0;
    virtual void ResetView(I3DScene* scene, ISceneObject* object) = 0;
    virtual void InvalidateCache(uint32_t level) = 0;
    virtual uint32_t GetCachedLevel() = 0;
    virtual void ClearFrame(I3DScene* scene) = 0;
    // Draws a frame within `budget` milliseconds (kFullQualityBudget: full quality).
    virtual void RenderScene(I3DScene* scene, int budget) = 0;
    virtual bool PresentFrame() = 0;
    virtual int ClearToBlack() = 0;
    virtual void FinishRendering() = 0;
    virtual void ScreenToView(int px, int py, float& x, float& y) = 0;
    virtual stPoint ViewToScreenIn(const stRect& rect, float x, float y) = 0;
    virtual stPoint ViewToScreen(float x, float y) = 0;
    virtual float PixelsToViewLength(int pixels) = 0;
    virtual void WorldToView(stVector3& out, const stVector3& world, bool push) = 0;
    // `view` is relative to the window centre.
    virtual void ViewToWorld(stVector3& out, const stVector3& view) = 0;
    virtual void PushObjectTransform() = 0;
    virtual void PopObjectTransform() = 0;
    virtual void ReadColorPixels(cRenderSurfaceColor& surface, const stRect& rect, bool back,
                                 float alphaBias, float alphaScale) = 0;
    virtual void ReadDepthPixels(cRenderSurfaceColor& surface, const stRect& rect, float depthBias,
                                 float depthScale) = 0;
    virtual void ReadColorAndDepth(stSurfacePair& pair, const stRect& rect, bool back) = 0;
    // `clip` in surface pixels (y downwards), or none for the whole surface.
    virtual void DrawColorPixels(const cRenderSurfaceColor& surface, const stRect* clip, bool back,
                                 bool raster3d) = 0;
    // `rects` in surface pixels (y downwards), or none for the visible part of the surface.
    virtual void DrawColorRects(const cRenderSurfaceColor& surface, const stRect* rects, int count,
                                bool back) = 0;
    virtual void DrawDepthPixels(const cRenderSurfaceColor& surface, bool raster3d) = 0;
    virtual void DrawColorAndDepth(const stSurfacePair& pair, bool back, bool raster3d) = 0;
    virtual void SaveFrame(uint32_t level, bool back) = 0;
    virtual void RestoreFrame(uint32_t level, bool back) = 0;
    // The new top.
    virtual int FlipRectInside(stRect& rect) = 0;
    virtual void FlipPointY(stPoint& point) = 0;
    virtual void FlipRectY(stRect& rect) = 0;
    virtual void GetViewport(stRect& out) = 0;
    virtual cOffscreenCanvas* GetCanvas(int width, int height, bool exact) = 0;
    virtual IGDIGraphicsLayer* GetGraphicsLayer(int width, int height) = 0;
    // True when the context was current already; false when this call switched to it.
    virtual bool MakeCurrent() = 0;
    virtual void RestorePreviousContext() = 0;
    virtual bool IsCurrent() = 0;
    virtual void PushViewTransform() = 0;
    virtual void PopViewTransform() = 0;
    virtual void GetEngineInfo(std::wstring& text) = 0;
    // A new record of the camera, owned by the caller.
    virtual std::unique_ptr<IViewState> SaveViewState() = 0;
};

}  // namespace meshview
