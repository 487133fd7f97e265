#pragma once
// Drawing the viewer's scene with OpenGL 1.x (fixed-function pipeline, client-side arrays) into
// whatever context is current: the shaded parts with their edges, the axis symbol and the
// rotation ball; picking the part under the mouse, the model point under it and the window
// position of a model point. The texts of the overlays are left to the caller, which draws them
// with its own fonts at the positions this class gives.

#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "solidview/scope/camera.h"
#include "solidview/scope/geometry.h"
#include "solidview/scope/part.h"

namespace solidview::scope {

// A text of an overlay: drawn with its baseline at (x, y), window pixels with y downwards.
struct OverlayText {
    std::string text;
    int x = 0, y = 0;
    std::array<float, 3> colour{};
    // A label on a filled box reaching 3 pixels beyond the text on the left and right.
    std::optional<std::array<float, 3>> box;
};

// A measurement as drawn: its two points, the line between them and its label at the midpoint.
struct MeasureLine {
    Vec3f first, second;
    std::string label;
};

// A window position with y downwards, each coordinate truncated towards zero.
struct ScreenPoint {
    int x = 0, y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

// The window position of a model point for the matrices and viewport given; y counted from the
// top of a view of `viewHeight` pixels.
std::optional<ScreenPoint> ProjectToScreen(Vec3d point, const Mat4& modelView,
                                           const Mat4& projection, const Viewport& viewport,
                                           int viewHeight);

// The renderer works in the view's own pixels, the ones of the mouse and of the view's size (on a
// scaled screen fewer than the device pixels of the GL viewport): the projection, picking, the
// overlays and the window positions it gives all use them. Only reading pixels back goes to the
// device pixel under a view pixel.
class SceneRenderer {
public:
    SceneRenderer(PartList& parts, Camera& camera) : parts_(parts), camera_(camera) {}

    // What the frame shows besides the parts.
    struct Overlays {
        bool partName = true;       // the three information lines
        bool axisSystem = true;     // the axis symbol, bottom right
        bool rotationBall = false;  // three circles around the view centre
        bool sectionPlane = false;  // the section quad of each part
    } overlays;
    std::array<std::string, 3> informationLines{" ", " ", " "};
    int fontAscent = 12;  // of the overlay font, for placing the information lines

    bool loaded = false;   // a part was read: before that only the background is drawn
    bool picking = false;  // a frame drawn for PickPart: no projection reset, no overlays
    bool noPresent = false;
    // Points with A x + B y + C z + D >= 0 stay visible while set (model coordinates).
    std::optional<std::array<double, 4>> clipPlane;
    OverallBounds bounds;  // of all visible parts: the depth range holds them at any turn
    // Measuring: the first point while the second is awaited, and the measurements made.
    std::optional<Vec3f> firstMeasurePoint;
    std::vector<MeasureLine> measurements;

    // In the view's own pixels.
    void setViewSize(int width, int height);
    int viewWidth() const { return width_; }
    int viewHeight() const { return height_; }
    int ballRadius() const { return ballRadius_; }

    // Once, with the context current: white background, depth test, no culling, colour material.
    void SetupGLState();
    // Multiplies the current matrix with the camera's orthographic projection.
    void SetProjection();
    // One frame. The overlay texts it wants drawn are in overlayTexts() afterwards. True when the
    // frame is to be shown (a part is loaded and neither picking nor no-present is set).
    bool RenderFrame();
    const std::vector<OverlayText>& overlayTexts() const { return texts_; }
    // "VZK 3D VIEWER - Version 22nd of June (OpenGL: <the error state after the last frame>)".
    const std::string& caption() const { return caption_; }

    // The index of the part under the window position (y downwards), or -1. Leaves a normal
    // frame (not to be shown) in the buffers, so that UnprojectCursor reads its depth.
    int PickPart(int x, int y);
    // The model point under the window position, on the surface drawn by the last frame.
    Vec3d UnprojectCursor(int x, int y);
    // The window position of a model point with the current matrices and viewport.
    std::optional<ScreenPoint> ProjectToScreen(Vec3d point) const;
    // The window position of the midpoint of a measurement's two points.
    std::optional<ScreenPoint> ProjectMeasureMidpoint(const MeasureLine& measurement) const;

private:
    void DrawPart(const TCW3D& part);
    void DrawSectionPlane(const TCW3D& part);
    void TextZeichnen();
    void DrawAxisTriad();
    void DrawRotationBall();
    void DrawFirstMeasurePoint();
    void drawMarkers(std::initializer_list<Vec3f> points, std::array<float, 3> colour);
    Viewport viewPixels() const;
    double devicePixelsPerViewPixel() const;
    void DrawMeasurements();
    void UpdateBallRadius();
    void UpdateCaption();
    void lookFromTheViewer();

    PartList& parts_;
    Camera& camera_;
    int width_ = 1, height_ = 1;
    int ballRadius_ = 0;
    std::vector<OverlayText> texts_;
    std::string caption_;
};

}  // namespace solidview::scope
