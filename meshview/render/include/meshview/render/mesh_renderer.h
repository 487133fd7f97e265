#pragma once
// The per-object renderers: a plain triangle mesh (points, flat or smooth shaded triangles, wire
// frame, boundary edges, bounding box) and a mesh whose material groups carry textures. Each is
// one shared instance, attached to an object every time the scene renderer hands it out, so a
// pointer to it is valid for one draw only.
//
// Geometry goes to GL through client arrays in slices (1024 triangles, 5000 points), so the
// time budget is checked where the slices end and nothing is kept between frames.

#include <chrono>
#include <cstdint>
#include <vector>

#include "meshview/model/scene_object.h"
#include "meshview/render/geometry.h"

namespace meshview {

// What the scene drawing hands to a per-object renderer for one draw.
struct stRenderContext {
    stVector3 towardsViewer;    // world direction pointing at the viewer, unit length
    bool displayLists = false;  // the viewer never caches geometry in display lists
    uint32_t pointStep = 0;     // points mode: only every n-th vertex for n >= 2
    bool perVertexColours = false;
    const float* materialColour = nullptr;  // textured meshes: ambient and diffuse of both faces
    float opacity = 1.0f;                   // textured meshes: 1 or more switches blending off
};

class ISceneObjectRenderer {
public:
    virtual ~ISceneObjectRenderer() = default;
    // Draws the attached object within `budget` milliseconds; sets *complete to 0 when the
    // budget ran out (the caller sets it to 1 before).
    virtual int Render(const stRenderContext& context, int budget, uint8_t* complete) = 0;
    // False when the object lacks the interface this renderer draws.
    virtual bool Attach(ISceneObject* object) = 0;
};

class cMeshGLRenderer : public ISceneObjectRenderer {
public:
    int Render(const stRenderContext& context, int budget, uint8_t* complete) override;
    bool Attach(ISceneObject* object) override;

    virtual int DrawPoints(int budget, uint8_t* complete);
    virtual int DrawSolid(int budget, uint8_t* complete);
    virtual int DrawBoundaries(int budget, uint8_t* complete);
    virtual int DrawWireFrame(int budget, uint8_t* complete);

protected:
    using Clock = std::chrono::steady_clock;
    // True when more than `budget` milliseconds have passed since `start`.
    static bool OverBudget(Clock::time_point start, int budget);
    void DrawBoundingBox();
    // Sends the collected corners as `mode` primitives and empties the arrays.
    void FlushCorners(unsigned mode);

    cDecoratorObject* attributes_ = nullptr;
    stRenderContext context_;
    ISceneObject* object_ = nullptr;
    cMesh* mesh_ = nullptr;

    // The slice being filled: positions and normals (3 floats each), colours (4 floats).
    std::vector<float> positions_, normals_, colours_;
};

class cTexturedMeshGLRenderer : public cMeshGLRenderer {
public:
    int Render(const stRenderContext& context, int budget, uint8_t* complete) override;
    bool Attach(ISceneObject* object) override;
    int DrawSolid(int budget, uint8_t* complete) override;

    void SetTexturedMesh(cTexturedMesh* mesh, cDecoratorObject* attributes) {
        texturedMesh_ = mesh;
        texturedAttributes_ = attributes;
    }
    void SetAttributes(cDecoratorObject* attributes) { texturedAttributes_ = attributes; }

    // The mesh has triangles and texture coordinates, and every material group a texture.
    static bool CanDraw(cTexturedMesh* mesh);

protected:
    cTexturedMesh* texturedMesh_ = nullptr;
    cDecoratorObject* texturedAttributes_ = nullptr;
    stRenderContext drawContext_;
};

}  // namespace meshview
