/*
 * Draws a mesh with fixed-function OpenGL as faces or points, with optional wire frame, open edges
 * and bounding box on top. Attach must come first; Render then sets the GL state from the object's
 * decorator and calls the drawing methods, which rely on that state, culling above all. Corners
 * are gathered in batch_, which each method sets up with Begin and empties with Flush. Faces and
 * points watch a time budget and clear the complete flag when they run out. The textured renderer
 * sets its material first and then goes through the same Render.
 */
#include "meshview/render/mesh_renderer.h"

#include <GL/gl.h>

#include <algorithm>

namespace meshview {

namespace {

// DrawSolid and DrawBoundaries read a whole slice from a single chunk, so this must stay in step
// with the chunk size given by kShift. A larger slice would run past the chunk's end.
constexpr uint32_t kTriangleSlice = 1024;  // triangles between two looks at the clock
constexpr uint32_t kPointSlice = 5000;     // points between two looks at the clock

void SetMaterial(GLenum face, const stColour& c) {
    const GLfloat colour[4] = {c.r, c.g, c.b, c.a};
    glMaterialfv(face, GL_AMBIENT_AND_DIFFUSE, colour);
}

// Limits only the upper end of each channel and forces alpha to 1, so points come out opaque
// whatever the decorator's alpha.
stColour Clamped(const stColour& c) {
    return {std::min(c.r, 1.0f), std::min(c.g, 1.0f), std::min(c.b, 1.0f), 1.0f};
}

// Whether all three corners name stored vertices.
bool CornersStored(const stMeshTriangle& t, uint32_t vertexCount) {
    return t.v[0] < vertexCount && t.v[1] < vertexCount && t.v[2] < vertexCount;
}

}  // namespace

// The budget is in milliseconds, and using it up exactly does not yet count as over.
bool cMeshGLRenderer::OverBudget(Clock::time_point start, int budget) {
    return Clock::now() - start > std::chrono::milliseconds(budget);
}

// The decorator pointer leads into the object, so the object must outlive its use here. When the
// object is no mesh this returns false, and Render then does nothing because mesh_ is null.
bool cMeshGLRenderer::Attach(ISceneObject* object) {
    object_ = object;
    attributes_ = object ? &object->GetDecorator() : nullptr;
    mesh_ = QueryAs<cMesh>(object, IID_cMesh);
    return mesh_ != nullptr;
}

// Capacity counts vertices, not floats: positions and normals take three floats each, colours
// four. The arrays grow but never shrink, so repeated frames reuse their memory. Vertices not yet
// flushed are dropped.
void cCornerBatch::Begin(size_t capacity, bool normals, bool colours) {
    capacity_ = capacity;
    withNormals_ = normals;
    withColours_ = colours;
    count_ = 0;
    if (positions_.size() < capacity * 3) positions_.resize(capacity * 3);
    if (normals && normals_.size() < capacity * 3) normals_.resize(capacity * 3);
    if (colours && colours_.size() < capacity * 4) colours_.resize(capacity * 4);
}

// GL reads client arrays during the draw call, so the buffers can be refilled as soon as this
// returns. Capacity and the choice of arrays stay as Begin set them, which lets a caller go on
// adding after a flush.
void cCornerBatch::Flush(unsigned mode) {
    if (count_ > 0) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, positions_.data());
        if (withNormals_) {
            glEnableClientState(GL_NORMAL_ARRAY);
            glNormalPointer(GL_FLOAT, 0, normals_.data());
        }
        if (withColours_) {
            glEnableClientState(GL_COLOR_ARRAY);
            glColorPointer(4, GL_FLOAT, 0, colours_.data());
        }
        glDrawArrays(GLenum(mode), 0, GLsizei(count_));
        if (withColours_) glDisableClientState(GL_COLOR_ARRAY);
        if (withNormals_) glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    count_ = 0;
}

// Returns before touching the complete flag when there is nothing to draw. DrawSolid sets the flag
// to 1 itself, but DrawPoints only ever clears it, so the caller has to initialise it.
int cMeshGLRenderer::Render(const stRenderContext& context, int budget, uint8_t* complete) {
    if (!mesh_ || !attributes_ || mesh_->GetVertexCount() == 0) return 0;
    context_ = context;
    const cDecoratorObject& a = *attributes_;
    const bool transparent = a.displayFlags & kDisplayTransparent;
    if (transparent) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    // Edges drawn afterwards lie on top of the faces.
    const bool offset =
        (a.displayFlags & kDisplayBoundaries) || (a.displayMode & kDisplayWireFrame);
    if (offset) {
        glPolygonOffset(1, 1);
        glEnable(GL_POLYGON_OFFSET_FILL);
    }
    // The state is saved here because faces need lighting while the edge methods switch it off. It
    // is put back after the last of them.
    const GLboolean lighting = glIsEnabled(GL_LIGHTING);
    glEnable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (a.displayMode & kDisplayFlat)
        glShadeModel(GL_FLAT);
    else if (a.displayMode & kDisplaySmooth)
        glShadeModel(GL_SMOOTH);

    const GLboolean culling = glIsEnabled(GL_CULL_FACE);
    // Transparency overrides the back face flag: culling stays on, and DrawSolid takes that as the
    // sign to skip its back face pass.
    if ((a.displayFlags & kDisplayBackFaces) && !transparent)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    // Faces win over points if both kinds of mode bit are set. Wire frame and boundaries are
    // separate and can be added to either.
    if (a.displayMode & (kDisplayFlat | kDisplaySmooth))
        DrawSolid(budget, complete);
    else if (a.displayMode & kDisplayPoints)
        DrawPoints(budget, complete);
    culling ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);

    if (transparent) {
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
    }
    if (offset) glDisable(GL_POLYGON_OFFSET_FILL);
    if (a.displayMode & kDisplayWireFrame) DrawWireFrame(budget, complete);
    if (a.displayFlags & kDisplayBoundaries) DrawBoundaries(budget, complete);
    if (a.displayFlags & kDisplayBoundingBox) DrawBoundingBox();
    lighting ? glEnable(GL_LIGHTING) : glDisable(GL_LIGHTING);
    return 0;
}

// Works in up to three passes: front faces of unselected triangles, their back faces, then the
// selected triangles. The first pass also finds out whether the other two are needed. All passes
// share one start time, so once the budget is spent in one pass the next ones stop at their first
// slice too.
int cMeshGLRenderer::DrawSolid(int budget, uint8_t* complete) {
    const auto start = Clock::now();
    *complete = 1;
    const cDecoratorObject& a = *attributes_;
    stColour front = a.front;
    // Transparency halves the front colour's own alpha, so 0.8 is drawn as 0.4.
    if (a.displayFlags & kDisplayTransparent) front.a *= 0.5f;
    glDisable(GL_TEXTURE_2D);
    // While colour material is on, GL ignores the ambient and diffuse materials set here.
    const GLboolean colourMaterial = glIsEnabled(GL_COLOR_MATERIAL);
    glDisable(GL_COLOR_MATERIAL);
    const bool flat = a.displayMode & kDisplayFlat;
    const uint32_t count = mesh_->GetTriangleCount(), vertexCount = mesh_->GetVertexCount();
    tChunkArray<stMeshTriangle>& triangles = mesh_->Triangles();
    // Render leaves culling off where back faces are to show. They are drawn in a pass of their
    // own after the front faces, and only where the mesh is open: a closed mesh never shows its
    // back. Drawn together with the front faces, a closed mesh's back faces would win the depth
    // test here and there along its outline, where front and back faces meet at one depth (a
    // seam of the back colour); and only a pass over all triangles tells whether it is closed.
    const bool backFaces = !glIsEnabled(GL_CULL_FACE);
    bool metSelected = false, open = false;
    const GLboolean offset = glIsEnabled(GL_POLYGON_OFFSET_FILL);
    // These stay 0 when no offset is active, so the sums and the restoring after the back face
    // pass work in both cases.
    GLfloat factor = 0, units = 0;
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    for (int pass = 0; pass < 3; ++pass) {
        if (pass == 0) {
            SetMaterial(GL_FRONT, front);
            SetMaterial(GL_BACK, a.back);
        } else if (pass == 1) {
            // Skipping is possible without any cleanup because neither the cull face nor the
            // offset has been changed yet.
            if (!backFaces || !open) continue;
            // The back faces lie a little behind front faces at the same place (pushed back
            // themselves while edges are drawn over them), so that the front faces win wherever
            // both are drawn.
            glCullFace(GL_FRONT);
            if (offset) {
                glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
                glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
            }
            glEnable(GL_POLYGON_OFFSET_FILL);
            // Adds to the offset already in force: the 1 set by Render becomes 3, and with no
            // offset it is 2. Either way back faces end up 2 further back than front faces.
            glPolygonOffset(factor + 2, units + 2);
        } else {
            if (!metSelected) break;
            SetMaterial(GL_FRONT_AND_BACK, a.selection);
            // Selected triangles show the selection colour on either face.
            if (backFaces && open) glDisable(GL_CULL_FACE);
        }
        // A slice adds at most 1024 * 3 = 3072 corners and is flushed at its end, so the batch
        // cannot overflow and the loop needs no check for room.
        batch_.Begin(size_t(kTriangleSlice) * 3, true, false);
        for (uint32_t first = 0; first < count; first += kTriangleSlice) {
            // Checked before a slice is gathered, so a break leaves no corners waiting in the
            // batch, and a slice once begun is drawn whole.
            if (OverBudget(start, budget)) {
                *complete = 0;
                break;
            }
            // A slice is one chunk of the triangle store.
            const stMeshTriangle* chunk =
                triangles.Chunk(first >> tChunkArray<stMeshTriangle>::kShift);
            // The last slice may be short: 2500 triangles give slices of 1024, 1024 and 452.
            const uint32_t n = std::min(kTriangleSlice, count - first);
            for (uint32_t i = 0; i < n; ++i) {
                const stMeshTriangle& t = chunk[i];
                // A hidden triangle or a missing neighbour leaves a hole.
                if (pass == 0 && ((t.flags & kTriangleHidden) || !t.HasNeighbour(0) ||
                                  !t.HasNeighbour(1) || !t.HasNeighbour(2)))
                    open = true;
                if (t.flags & kTriangleHidden) continue;
                const bool selected = t.flags & kTriangleSelected;
                // Selected triangles wait for the last pass. Hidden ones were dropped above, so
                // they cannot trigger that pass by themselves.
                if (pass < 2 && selected) {
                    metSelected = true;
                    continue;
                }
                if (pass == 2 && !selected) continue;
                if (!CornersStored(t, vertexCount)) continue;
                for (int k = 0; k < 3; ++k) {
                    const cVertex& v = mesh_->Vertex(t.v[k]);
                    if (flat)
                        batch_.Add(v, t.normal);
                    else
                        batch_.AddSmooth(v);
                }
            }
            batch_.Flush(GL_TRIANGLES);
        }
        if (pass == 1) {
            glCullFace(GL_BACK);
            glPolygonOffset(factor, units);
            if (!offset) glDisable(GL_POLYGON_OFFSET_FILL);
        }
    }
    // backFaces records that culling was off on entry, so this returns it to the state Render
    // chose.
    if (backFaces) glDisable(GL_CULL_FACE);
    if (colourMaterial) glEnable(GL_COLOR_MATERIAL);
    return 0;
}

// Every vertex that passes the flag and step tests counts towards a slice, even if it faces away
// and is not added. The batch therefore holds at most kPointSlice points when it is flushed.
int cMeshGLRenderer::DrawPoints(int budget, uint8_t* complete) {
    const auto start = Clock::now();
    const cDecoratorObject& a = *attributes_;
    glPushAttrib(GL_POINT_BIT | GL_LIGHTING_BIT | GL_ENABLE_BIT);
    // A negative size stands for the default of 1.5.
    const float size = a.pointSize < 0 ? 1.5f : a.pointSize;
    GLfloat previousSize = 0;
    glGetFloatv(GL_POINT_SIZE, &previousSize);
    if (previousSize != size) glPointSize(size);
    // Lighting normally ignores vertex colours; colour material feeds them into the material, so
    // plain and selected points can share a batch. The face and mode are chosen before enabling,
    // as the current colour would otherwise go to whatever was tracked before.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
    const stColour plain = Clamped(a.front), selected = Clamped(a.selection);
    const bool backFaces = a.displayFlags & kDisplayBackFaces;
    const stVector3 eye = context_.towardsViewer;
    const uint32_t step = context_.pointStep, count = mesh_->GetVertexCount();
    uint32_t passed = 0;
    batch_.Begin(kPointSlice, true, true);
    for (uint32_t i = 0; i < count; ++i) {
        const cVertex& v = mesh_->Vertex(i);
        if (v.flags & (kVertexHidden | kVertexVisited)) continue;
        // Thins out by vertex index: a step of 3 keeps 0, 3, 6 and so on, while 0 and 1 keep all.
        // Testing for 2 or more first also avoids a division by zero.
        if (step >= 2 && i % step != 0) continue;
        // Points facing away are left out unless back faces are shown.
        if (backFaces || v.nx * eye.x + v.ny * eye.y + v.nz * eye.z > 0) {
            batch_.AddSmooth(v, (v.flags & kVertexSelected) ? selected : plain);
        }
        if (++passed % kPointSlice == 0) {
            batch_.Flush(GL_POINTS);
            if (OverBudget(start, budget)) {
                *complete = 0;
                break;
            }
        }
    }
    // Draws the last, partly filled slice; after a break or a full slice the batch is empty and
    // this does nothing.
    batch_.Flush(GL_POINTS);
    if (OverBudget(start, budget)) *complete = 0;
    if (previousSize != size) glPointSize(previousSize);
    glPopAttrib();
    return 0;
}

// Runs to the end regardless of the budget and leaves the complete flag alone. An edge shared by
// two visible triangles is drawn once for each.
int cMeshGLRenderer::DrawWireFrame(int, uint8_t*) {
    const uint32_t count = mesh_->GetTriangleCount(), vertexCount = mesh_->GetVertexCount();
    if (count == 0) return 0;
    const cDecoratorObject& a = *attributes_;
    glLineWidth(a.wireLineWidth);
    glShadeModel(GL_FLAT);
    glPolygonMode(GL_FRONT, GL_LINE);
    // Without lighting, the colours in the batch reach the screen directly instead of giving way
    // to the material.
    glDisable(GL_LIGHTING);
    const stColour wire{a.wire[0], a.wire[1], a.wire[2], a.wireAlpha};
    batch_.Begin(size_t(kTriangleSlice) * 6, false, true);
    for (uint32_t i = 0; i < count; ++i) {
        const stMeshTriangle& t = mesh_->Triangle(i);
        if ((t.flags & kTriangleHidden) || !CornersStored(t, vertexCount)) continue;
        const stColour& c = (t.flags & kTriangleSelected) ? a.selection : wire;
        // A triangle needs six vertices, two for each edge. Room is made before the first is
        // added, so a line is never split between two draw calls.
        if (!batch_.HasRoom(6)) batch_.Flush(GL_LINES);
        for (int k = 0; k < 3; ++k) {
            batch_.Add(mesh_->Vertex(t.v[k]), c);
            batch_.Add(mesh_->Vertex(t.v[(k + 1) % 3]), c);
        }
    }
    batch_.Flush(GL_LINES);
    return 0;
}

// Edge k runs from corner k to corner (k + 1) % 3 and is drawn if no neighbour lies across it. A
// triangle lacking only neighbour 2 thus gives the single line from corner 2 to corner 0. The
// budget plays no part here.
int cMeshGLRenderer::DrawBoundaries(int, uint8_t*) {
    const cDecoratorObject& a = *attributes_;
    const GLboolean lighting = glIsEnabled(GL_LIGHTING);
    glDisable(GL_LIGHTING);
    GLfloat width = 1;
    glGetFloatv(GL_LINE_WIDTH, &width);
    glLineWidth(a.boundaryLineWidth);
    const uint32_t count = mesh_->GetTriangleCount(), vertexCount = mesh_->GetVertexCount();
    tChunkArray<stMeshTriangle>& triangles = mesh_->Triangles();
    batch_.Begin(size_t(kTriangleSlice) * 6, false, true);
    for (uint32_t first = 0; first < count; first += kTriangleSlice) {
        const stMeshTriangle* chunk = triangles.Chunk(first >> tChunkArray<stMeshTriangle>::kShift);
        const uint32_t n = std::min(kTriangleSlice, count - first);
        for (uint32_t i = 0; i < n; ++i) {
            const stMeshTriangle& t = chunk[i];
            // Most triangles of a closed mesh have a neighbour on every edge.
            if ((t.HasNeighbour(0) && t.HasNeighbour(1) && t.HasNeighbour(2)) ||
                (t.flags & kTriangleHidden) || !CornersStored(t, vertexCount))
                continue;
            const stColour& c = (t.flags & kTriangleSelected) ? a.selection : a.boundary;
            // Asks for room for three edges, the most one triangle can add, though it often adds
            // fewer.
            if (!batch_.HasRoom(6)) batch_.Flush(GL_LINES);
            for (int k = 0; k < 3; ++k) {
                if (t.HasNeighbour(k)) continue;
                batch_.Add(mesh_->Vertex(t.v[k]), c);
                batch_.Add(mesh_->Vertex(t.v[(k + 1) % 3]), c);
            }
        }
    }
    batch_.Flush(GL_LINES);
    glLineWidth(width);
    glDepthMask(GL_TRUE);
    lighting ? glEnable(GL_LIGHTING) : glDisable(GL_LIGHTING);
    return 0;
}

void cMeshGLRenderer::DrawBoundingBox() {
    // Bounds are computed on demand, so they must be brought up to date before they are read.
    if (!mesh_->boundsValid) mesh_->UpdateBounds();
    const stBox& box = mesh_->Bounds();
    const GLboolean lighting = glIsEnabled(GL_LIGHTING);
    glDisable(GL_LIGHTING);
    glColor3f(1, 1, 1);
    const float x[2] = {box.min[0], box.max[0]}, y[2] = {box.min[1], box.max[1]};
    // Each strip repeats its first corner to close the rectangle. The two rectangles and the four
    // uprights below make up the twelve edges.
    for (float z : {box.min[2], box.max[2]}) {
        glBegin(GL_LINE_STRIP);
        glVertex3f(x[0], y[0], z);
        glVertex3f(x[1], y[0], z);
        glVertex3f(x[1], y[1], z);
        glVertex3f(x[0], y[1], z);
        glVertex3f(x[0], y[0], z);
        glEnd();
    }
    glBegin(GL_LINES);
    for (float cx : x)
        for (float cy : y) {
            glVertex3f(cx, cy, box.min[2]);
            glVertex3f(cx, cy, box.max[2]);
        }
    glEnd();
    lighting ? glEnable(GL_LIGHTING) : glDisable(GL_LIGHTING);
}

bool cTexturedMeshGLRenderer::CanDraw(cTexturedMesh* mesh) {
    if (!mesh || mesh->GetTriangleCount() == 0 || mesh->TexCoords().Count() == 0) return false;
    return mesh->HasAllTextures();
}

bool cTexturedMeshGLRenderer::Attach(ISceneObject* object) {
    texturedMesh_ = QueryAs<cTexturedMesh>(object, IID_cTexturedMesh);
    texturedAttributes_ = object ? &object->GetDecorator() : nullptr;
    // The base call fills mesh_ and attributes_, which Render needs as well. Its result is not
    // used, since success here depends on the textured interface.
    cMeshGLRenderer::Attach(object);
    return texturedMesh_ != nullptr;
}

int cTexturedMeshGLRenderer::Render(const stRenderContext& context, int budget, uint8_t* complete) {
    // As in the base class, a mesh that cannot be drawn leaves the complete flag untouched.
    if (!CanDraw(texturedMesh_) || !mesh_) return 0;
    drawContext_ = context;
    // Mid grey with the context's opacity is the default. A material colour given by the context
    // replaces all four values, so its own alpha then counts instead of the opacity.
    GLfloat colour[4] = {0.5f, 0.5f, 0.5f, context.opacity};
    if (context.materialColour) std::copy_n(context.materialColour, 4, colour);
    // The material must be set while colour material is off, or GL ignores it.
    const GLboolean colourMaterial = glIsEnabled(GL_COLOR_MATERIAL);
    glDisable(GL_COLOR_MATERIAL);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, colour);
    // Must precede the base call, which turns blending on again if the decorator asks for
    // transparency.
    if (context.opacity >= 1.0f) glDisable(GL_BLEND);
    const int result = cMeshGLRenderer::Render(context, budget, complete);
    if (colourMaterial) glEnable(GL_COLOR_MATERIAL);
    return result;
}

// Draws one material after another, because a texture cannot be bound between glBegin and glEnd.
// Texture coordinates have their own indices, so a vertex can carry different coordinates in
// different triangles. Neither the budget nor the complete flag is used.
int cTexturedMeshGLRenderer::DrawSolid(int, uint8_t*) {
    cTexturedMesh& mesh = *texturedMesh_;
    const uint32_t triangleCount = mesh.GetTriangleCount(), vertexCount = mesh.GetVertexCount();
    const size_t coordCount = mesh.TexCoords().Count();
    const size_t texTriangleCount = mesh.TexTriangles().Count();
    const GLboolean colourMaterial = glIsEnabled(GL_COLOR_MATERIAL);
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_TEXTURE_2D);
    // Modulation multiplies the texture by the lit colour, so the material set in Render tints the
    // result.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    for (const stMaterial& material : mesh.Materials()) {
        // A handle of -1 means no texture. The range test also skips every material when there are
        // no texture triangles, which keeps the subtraction below from wrapping around at 0.
        if (material.textureHandle == -1 || material.firstTriangle >= texTriangleCount) continue;
        glBindTexture(GL_TEXTURE_2D, GLuint(material.textureHandle));
        // lastTriangle is inclusive and is cut to the array: with 10 texture triangles, a range of
        // 8 to 12 draws 8 and 9.
        const size_t last = std::min<size_t>(material.lastTriangle, texTriangleCount - 1);
        glBegin(GL_TRIANGLES);
        for (size_t i = material.firstTriangle; i <= last; ++i) {
            const stTexTriangle& tt = mesh.TexTriangles()[i];
            // Indices that point outside the mesh's arrays skip the texture triangle.
            if (tt.triangle >= triangleCount) continue;
            const stMeshTriangle& t = mesh.Triangle(tt.triangle);
            if (!CornersStored(t, vertexCount) || tt.t[0] >= coordCount || tt.t[1] >= coordCount ||
                tt.t[2] >= coordCount)
                continue;
            for (int k = 0; k < 3; ++k) {
                const stTexCoord& uv = mesh.TexCoords()[tt.t[k]];
                const cVertex& v = mesh.Vertex(t.v[k]);
                glTexCoord2f(uv.u, uv.v);
                glNormal3f(v.nx, v.ny, v.nz);
                glVertex3f(v.x, v.y, v.z);
            }
        }
        glEnd();
    }
    glDisable(GL_TEXTURE_2D);
    if (colourMaterial) glEnable(GL_COLOR_MATERIAL);
    return 0;
}

}  // namespace meshview
