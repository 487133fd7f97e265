#pragma once
// The camera half of the renderer, which needs no graphics library: the view window (a
// rectangle of view-plane coordinates shown by the orthographic projection), the view matrix,
// the preset orientations, the conversions between pixels, view and world coordinates, and the
// saved view state.
//
// A world point p is shown at view coordinates v = R (p - c) + t + c, with R and t the rotation
// and translation of the view matrix and c the window centre.

#include <cfloat>
#include <cstdint>

#include "meshview/render/renderer.h"

namespace meshview {

class cBase3DRenderer : public I3DSceneRenderer {
public:
    // The saved camera: window corners and view matrix.
    class stViewState : public IViewState {
    public:
        explicit stViewState(cBase3DRenderer* renderer = nullptr) : renderer_(renderer) {}
        // SetViewMatrix first, then SetWindow.
        void Restore() override;

        cBase3DRenderer* renderer_;
        stVector3 min_, max_;
        stTransform matrix_;
    };

    cBase3DRenderer();

    // The camera operations of the interface.
    void SetAspectRatio(double aspect) override { aspect_ = aspect; }
    double* GetAspectRatio() override { return &aspect_; }
    // Fits the window to the aspect ratio (orthographic); cGLRenderer loads the matrices.
    void SetupProjection(I3DScene* scene) override;
    void GetStandardView(stTransform& out, I3DScene* scene, int preset) override;
    bool SetPerspective(bool on) override;
    bool IsPerspective() override { return perspective_; }
    void SetFieldOfView(float degrees) override { fieldOfView_ = degrees; }
    float GetFieldOfView() override { return fieldOfView_; }
    void ResetView(I3DScene* scene, ISceneObject* object) override;
    void InvalidateCache(uint32_t level) override;
    uint32_t GetCachedLevel() override { return cachedLevel_; }
    // Pixels of the view's window (client pixels, y downwards) are the view's own: the ones of
    // its mouse events and sizes. On a scaled screen each is `scale` device pixels of the GL
    // viewport; the conversions below take and give client pixels and do the mapping themselves.
    void SetScreenScale(double scale) { screenScale_ = scale > 0 ? scale : 1.0; }
    double GetScreenScale() const { return screenScale_; }
    void ScreenToView(int px, int py, float& x, float& y) override;
    stPoint ViewToScreenIn(const stRect& rect, float x, float y) override;
    stPoint ViewToScreen(float x, float y) override;
    float PixelsToViewLength(int pixels) override;
    // The orthographic formula; cGLRenderer adds the perspective projection.
    void WorldToView(stVector3& out, const stVector3& world, bool push) override;
    void ViewToWorld(stVector3& out, const stVector3& view) override;
    int FlipRectInside(stRect& rect) override;
    void FlipPointY(stPoint& point) override;
    void FlipRectY(stRect& rect) override;
    std::unique_ptr<IViewState> SaveViewState() override;

    // What the camera adds.
    // The window becomes a cube of 1.2 half diagonals about the box of the object (or the
    // scene); (-1, -1, -1)..(1, 1, 1) without a valid box. False in that case.
    virtual bool FitToBounds(I3DScene* scene, ISceneObject* object);
    virtual void GetWindow(stVector3& min, stVector3& max);
    virtual void SetWindow(const stVector3& min, const stVector3& max);
    // Keeps the centre; the new width is the mean of the current one and the one the aspect
    // (width / height) gives at the current height.
    virtual void AdjustWindowToAspect(double aspect);
    virtual void ExpandWindow(float left, float right, float bottom, float top);
    virtual void ExpandWindowUniform(float by);
    virtual bool SetViewMatrixAndFit(const stTransform& matrix, I3DScene* scene,
                                     ISceneObject* object);
    virtual void SetViewMatrix(const stTransform& matrix) { view_ = matrix; }
    virtual stTransform& GetViewMatrix() { return view_; }
    virtual void SetPan(double x, double y);
    virtual void SetDepthOffset(double z) { view_.m[2][3] = z; }
    virtual const stVector3& GetWindowCentre() { return centre_; }
    virtual void DrawPivotMarker(const stVector3& point, float size) {}
    // (x_b - x_a, y_b - y_a, 0) of the two pixels in view coordinates.
    virtual void ViewDelta(stVector3& out, const stPoint& a, const stPoint& b);
    virtual uint32_t GetCacheLevelCount() { return 2; }
    // Turns `m` into preset orientation 0..15 (14: the home orientation); any number zeroes the
    // translation.
    virtual void GetPresetOrientation(stTransform& m, int preset);

    tEvent<I3DSceneRenderer> rendererEvent;
    // Set by the view's modes while a mouse drag runs; only stored here.
    int32_t interacting = 0;
    // Returned by preset 14; the view may store a user-defined view in it.
    stTransform homeOrientation;
    // The starting matrix of GetStandardView.
    stTransform baseOrientation;
    // A point the view caches; unset while x is FLT_MAX.
    stVector3 referencePoint{FLT_MAX, 0, 0};
    bool IsReferencePointSet() const;
    void UnsetReferencePoint() { referencePoint = {FLT_MAX, 0, 0}; }

protected:
    // The window of view-plane coordinates.
    stVector3 min_{-1, -1, 0}, max_{1, 1, 0}, centre_{0, 0, 0};
    stTransform view_;
    uint32_t cachedLevel_ = 0;
    bool perspective_ = false;
    float fieldOfView_ = 22.0f;
    float orthoNear_ = -100000.0f, orthoFar_ = 100000.0f;
    float perspectiveNear_ = 1.0f, perspectiveFar_ = 100000.0f;
    double aspect_ = 1.0;
    double screenScale_ = 1.0;  // device pixels per client pixel
};

using stViewState = cBase3DRenderer::stViewState;

}  // namespace meshview
