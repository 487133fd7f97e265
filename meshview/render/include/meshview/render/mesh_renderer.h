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

// Corners gathered for one draw call: positions, with normals and colours when the drawing sends
// them. Sized once; filled through plain stores.
class cCornerBatch {
public:
    void Begin(size_t capacity, bool normals, bool colours);
    // Room for `corners` more.
    bool HasRoom(size_t corners) const { return count_ + corners <= capacity_; }
    void Add(const cVertex& v) {
        float* p = &positions_[count_ * 3];
        p[0] = v.x, p[1] = v.y, p[2] = v.z;
        ++count_;
    }
    void Add(const cVertex& v, const float* normal) {
        float* n = &normals_[count_ * 3];
        n[0] = normal[0], n[1] = normal[1], n[2] = normal[2];
        Add(v);
    }
    // With the vertex's own normal.
    void AddSmooth(const cVertex& v) {
        const float normal[3] = {v.nx, v.ny, v.nz};
        Add(v, normal);
    }
    void AddSmooth(const cVertex& v, const stColour& c) {
        float* k = &colours_[count_ * 4];
        k[0] = c.r, k[1] = c.g, k[2] = c.b, k[3] = c.a;
        AddSmooth(v);
    }
    void Add(const cVertex& v, const stColour& c) {
        float* k = &colours_[count_ * 4];
        k[0] = c.r, k[1] = c.g, k[2] = c.b, k[3] = c.a;
        Add(v);
    }
    // Sends the corners as `mode` primitives and starts over.
    void Flush(unsigned mode);

private:
    std::vector<float> positions_, normals_, colours_;
    size_t count_ = 0, capacity_ = 0;
    bool withNormals_ = false, withColours_ = false;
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

    cDecoratorObject* attributes_ = nullptr;
    stRenderContext context_;
    ISceneObject* object_ = nullptr;
    cMesh* mesh_ = nullptr;

    cCornerBatch batch_;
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
