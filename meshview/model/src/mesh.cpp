/*
 * Links index triples into a surface with normals and walks the links to find rings, boundaries
 * and connected parts. Rebuild lists the triangle corners at each vertex, then derives face
 * normals, vertex normals and links from those lists on several cores. Edge k of a triangle runs
 * from corner k to corner (k + 1) % 3; neighbour[k] names the triangle across it and backEdge[k]
 * that triangle's number for the same edge. The walks read these links, so the links must be
 * rebuilt after the triangles change. Some walks also use vertex flag bits as visit marks, so two
 * walks sharing a bit must not overlap.
 */
#include "meshview/model/mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>

#include "meshview/core/localisation.h"
#include "meshview/core/progress.h"
#include "meshview/model/parallel.h"
#include "meshview/model/reporting.h"

namespace meshview {

namespace {

// Each component is tested separately against the tolerance, so the vector need not be exactly
// zero.
bool IsZeroVector(const float n[3]) {
    return std::fabs(n[0]) <= kFloatEpsilon && std::fabs(n[1]) <= kFloatEpsilon &&
           std::fabs(n[2]) <= kFloatEpsilon;
}

// (B - A) x (C - A) in doubles.
void Cross(const cVertex& a, const cVertex& b, const cVertex& c, double out[3]) {
    // Coordinates are widened before subtracting and multiplying, which limits rounding. The
    // result's length is twice the triangle's area: (0,0,0), (2,0,0), (0,3,0) give (0,0,6), so the
    // area is 3.
    const double u[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
    const double w[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
    out[0] = u[1] * w[2] - u[2] * w[1];
    out[1] = u[2] * w[0] - u[0] * w[2];
    out[2] = u[0] * w[1] - u[1] * w[0];
}

// Answers -1 when the vertex is not a corner; the walks use this to notice that they have left the
// fan around a vertex.
int CornerOf(const stMeshTriangle& t, uint32_t vertex) {
    for (int k = 0; k < 3; ++k)
        if (t.v[k] == vertex) return k;
    return -1;
}

// Sorts a range; the few elements a vertex usually has go faster by insertion.
template <class It, class Less>
void SortShort(It first, It last, Less less) {
    if (last - first > 16) {
        std::sort(first, last, less);
        return;
    }
    for (It i = first; i != last; ++i) {
        // The value is copied out first because the shifting below overwrites its slot.
        auto value = *i;
        It j = i;
        for (; j != first && less(value, *(j - 1)); --j)
            *j = *(j - 1);
        *j = value;
    }
}

// Entry of the edge collection: a directed edge and the triangle that inserted it.
struct stEdgePair {
    stMeshTriangle* triangle = nullptr;
    uint32_t start = kNoIndex;
    uint32_t end = kNoIndex;
    uint8_t edge = kNoEdge;
    uint8_t count = 0;
};
// Orders by start and then by end, so entries with the same start lie next to each other. That is
// what allows the same tree to be searched by start alone with cEdgeStartOrder.
struct cEdgeOrder {
    int operator()(const stEdgePair& key, const stEdgePair& node) const {
        if (key.start != node.start) return key.start < node.start ? -1 : 1;
        if (key.end != node.end) return key.end < node.end ? -1 : 1;
        return 0;
    }
};
// Finds an entry by its start only: the first met while descending.
struct cEdgeStartOrder {
    int operator()(const stEdgePair& key, const stEdgePair& node) const {
        return key.start == node.start ? 0 : key.start < node.start ? -1 : 1;
    }
};

}  // namespace

cMesh::cMesh() = default;
cMesh::~cMesh() = default;

// The casts matter because the result is a void pointer: each interface must be returned as the
// address of its own base part, which can differ from this.
void* cMesh::QueryInterface(const stGUID& id) {
    if (id == IID_cMesh) return this;
    if (id == IID_ITopology) return static_cast<ITopology*>(this);
    if (id == IID_IBaseAggregate) return static_cast<IBaseAggregate*>(this);
    return cPointCloud::QueryInterface(id);
}

void cMesh::ClearAll() {
    // Clear is virtual, so clearing added by a derived class runs here too.
    Clear();
    InvalidateTopology();
    triangles_.Clear();
}

void cMesh::Clear() {
    cPointCloud::Clear();
    triangles_.Clear();
    topologyValid_ = false;
}

// Guards the reads of vertices_ in the passes below. With no vertices, no triangle is valid.
bool cMesh::ValidTriangle(const stMeshTriangle& t) const {
    uint32_t n = GetVertexCount();
    return t.v[0] < n && t.v[1] < n && t.v[2] < n;
}

// Returns null for a triangle that repeats a corner and when the array cannot grow. Indices are
// not compared with the vertex count here; a triangle pointing past the vertices is stored, and
// the build passes skip it by ValidTriangle.
stMeshTriangle* cMesh::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
    if (a == b || b == c || a == c) return nullptr;
    stMeshTriangle t;
    t.colour[0] = t.colour[1] = t.colour[2] = 255;
    t.v[0] = a, t.v[1] = b, t.v[2] = c;
    if (!triangles_.PushBack(t)) return nullptr;
    return &triangles_[triangles_.Count() - 1];
}

// Adds index triples in two parallel passes, keeping their order and dropping those that repeat a
// corner. The first pass counts what each slice keeps, and the second writes each slice to its own
// place.
bool cMesh::AddTriangles(const uint32_t* corners, size_t count) {
    auto keep = [&](size_t i) {
        const uint32_t* v = corners + 3 * i;
        return v[0] != v[1] && v[1] != v[2] && v[0] != v[2];
    };
    unsigned parts = SliceCount(count, 1 << 16);
    std::vector<size_t> start(parts + 1, 0);
    // Both passes must use the same count and parts, because start[part] is only right for exactly
    // the same slice.
    ParallelRanges(count, parts, [&](size_t begin, size_t end, unsigned part) {
        size_t n = 0;
        for (size_t i = begin; i < end; ++i)
            n += keep(i);
        start[part + 1] = n;
    });
    // Turns the counts into offsets: slices keeping 3, 0 and 5 triangles give 0, 3, 3, 8, so the
    // third slice writes from offset 3 and 8 triangles are added in all.
    for (unsigned p = 0; p < parts; ++p)
        start[p + 1] += start[p];
    size_t base = triangles_.Count();
    if (!triangles_.Resize(base + start[parts], false)) return false;  // all written below
    ParallelRanges(count, parts, [&](size_t begin, size_t end, unsigned part) {
        size_t at = base + start[part];
        for (size_t i = begin; i < end; ++i) {
            if (!keep(i)) continue;
            stMeshTriangle& t = triangles_[at++];
            // Assigns the whole record, since Resize was told not to prepare the new slots.
            t = stMeshTriangle();
            t.colour[0] = t.colour[1] = t.colour[2] = 255;
            std::copy(corners + 3 * i, corners + 3 * i + 3, t.v);
        }
    });
    return true;
}

void cMesh::SelectAllTriangles() {
    triangles_.ForEach([](stMeshTriangle& t) { t.flags |= kTriangleSelected; });
}
void cMesh::DeselectAllTriangles() {
    triangles_.ForEach([](stMeshTriangle& t) { t.flags &= ~kTriangleSelected; });
}

// Builds, for each vertex, the list of triangle corners that use it, by counting, summing and
// filling. Vertex v owns corners[starts[v]] up to but not including corners[starts[v + 1]].
// Triangles (0,1,2) and (0,2,3) give starts 0, 2, 3, 5, 6, and vertex 2 gets the entries 2 and 4.
// Throws bad_alloc when memory runs out.
void cMesh::BuildCornerLists(stCornerLists& lists) {
    const size_t vertexCount = GetVertexCount(), triangleCount = triangles_.Count();
    tBigArray<uint32_t>& starts = lists.starts;
    tBigArray<uint32_t>& corners = lists.corners;
    starts.Release();
    if (!starts.Resize(vertexCount + 1)) throw std::bad_alloc();
    ParallelFor(triangleCount, [&](size_t begin, size_t end, unsigned) {
        for (size_t t = begin; t < end; ++t) {
            const stMeshTriangle& tri = triangles_[t];
            if (!ValidTriangle(tri)) continue;
            for (int k = 0; k < 3; ++k)
                std::atomic_ref<uint32_t>(starts[tri.v[k] + 1])
                    .fetch_add(1, std::memory_order_relaxed);
        }
    });
    // Summing begins at the second element, so starts[0] stays 0 and each count becomes the end of
    // its vertex's list.
    RunningSums(starts.data() + 1, vertexCount);
    if (!corners.Resize(starts[vertexCount])) throw std::bad_alloc();
    // Each list is filled from its start, which moves along to the start of the next list.
    ParallelFor(triangleCount, [&](size_t begin, size_t end, unsigned) {
        for (size_t t = begin; t < end; ++t) {
            const stMeshTriangle& tri = triangles_[t];
            if (!ValidTriangle(tri)) continue;
            for (int k = 0; k < 3; ++k) {
                // The atomic increment hands each corner a slot of its own even when several
                // threads meet at one vertex. Relaxed order is enough, as no thread reads the
                // filled slots until the pass has ended.
                uint32_t at = std::atomic_ref<uint32_t>(starts[tri.v[k]])
                                  .fetch_add(1, std::memory_order_relaxed);
                // Packs triangle and corner into one number: 7 is corner 1 of triangle 2. Readers
                // undo it with / 3 and % 3.
                corners[at] = uint32_t(t * 3 + k);
            }
        }
    });
    // Filling has moved each start to the end of its list, which is where the next list begins.
    // Moving them up one place restores them: 2, 3, 5, 6, 6 becomes 0, 2, 3, 5, 6 once the first
    // is zeroed.
    std::memmove(starts.data() + 1, starts.data(), vertexCount * sizeof(uint32_t));
    starts[0] = 0;
    // The scatter order depends on timing; sorting each list makes every later pass
    // deterministic.
    ParallelFor(vertexCount, [&](size_t begin, size_t end, unsigned) {
        for (size_t v = begin; v < end; ++v)
            SortShort(corners.begin() + starts[v], corners.begin() + starts[v + 1], std::less<>());
    });
}

// Returns false only when memory runs out.
bool cMesh::Rebuild() {
    if (progress_) {
        progress_->SetPosition(0);
        progress_->SetText(L"%ls", Localize(L"Generating Mesh ...").c_str());
    }
    UpdateBounds();
    bool built = true;
    try {
        stCornerLists lists;
        BuildCornerLists(lists);
        // The face normals first, then the vertex normals and the links in one pass over the
        // vertices, which reads the corners of each vertex once for both.
        tBigArray<float> area;
        const bool normals = triangles_.Count() != 0 && GetVertexCount() != 0;
        if (normals) FaceNormals(true, area);
        // A null area tells the pass to leave the vertex normals alone, as there is nothing to
        // average.
        BuildNeighboursWith(lists, normals ? &area : nullptr);
    } catch (const std::bad_alloc&) {
        topologyValid_ = false;  // out of memory: the mesh stays as read, without links
        built = false;
    }
    // The progress target serves one rebuild and is dropped after success and failure alike, so
    // later passes do not report to it.
    progress_ = nullptr;
    return built;
}

// Unlike Rebuild, this lets bad_alloc reach the caller.
void cMesh::ComputeNormals(bool recompute) {
    stCornerLists lists;
    BuildCornerLists(lists);
    ComputeNormalsWith(lists, recompute);
}

void cMesh::BuildNeighbours() {
    stCornerLists lists;
    BuildCornerLists(lists);
    BuildNeighboursWith(lists);
}

// Fills area for each valid triangle, and rewrites the face normals only when recompute is set.
// Without it the stored normals stay, which FlipNormals needs. Entries of invalid triangles are
// not computed, and VertexNormal does not read them because the corner lists leave those triangles
// out.
void cMesh::FaceNormals(bool recompute, tBigArray<float>& area) {
    const size_t triangleCount = triangles_.Count();
    if (!area.Resize(triangleCount)) throw std::bad_alloc();
    ParallelFor(triangleCount, [&](size_t begin, size_t end, unsigned) {
        for (size_t i = begin; i < end; ++i) {
            stMeshTriangle& t = triangles_[i];
            if (!ValidTriangle(t)) continue;
            double c[3];
            Cross(vertices_[t.v[0]], vertices_[t.v[1]], vertices_[t.v[2]], c);
            double length = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
            if (recompute) {
                // A triangle without area gets a zero normal instead of a division by zero, and
                // VertexNormal later skips it.
                for (int a = 0; a < 3; ++a)
                    t.normal[a] = length > 0 ? float(c[a] / length) : 0.0f;
            }
            area[i] = float(0.5 * length);
        }
    });
}

// Averages the normals of the triangles around v, weighted by area, and scales the result to
// length 1. Normals (0,0,1) with area 3 and (1,0,0) with area 1 average to (0.25, 0, 0.75), which
// becomes about (0.316, 0, 0.949). It writes only vertex v, so threads may work on different
// vertices at once.
void cMesh::VertexNormal(size_t v, const stCornerLists& lists, const tBigArray<float>& area) {
    float sum[3] = {0, 0, 0}, areaSum = 0;
    for (uint32_t at = lists.starts[v]; at < lists.starts[v + 1]; ++at) {
        size_t t = lists.corners[at] / 3;
        const stMeshTriangle& tri = triangles_[t];
        // The negated comparison also rejects an area that is not a number.
        if (IsZeroVector(tri.normal) || !(area[t] > kFloatEpsilon)) continue;
        for (int a = 0; a < 3; ++a)
            sum[a] += area[t] * tri.normal[a];
        areaSum += area[t];
    }
    cVertex& vertex = vertices_[v];
    // Zeroed before the early return, so a vertex without usable triangles ends with a zero normal
    // instead of an old one.
    vertex.nx = vertex.ny = vertex.nz = 0;
    if (IsZeroVector(sum) || areaSum <= 0) return;
    for (float& s : sum)
        s /= areaSum;
    float length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
    if (length > 0) {
        vertex.nx = sum[0] / length;
        vertex.ny = sum[1] / length;
        vertex.nz = sum[2] / length;
    }
}

void cMesh::ComputeNormalsWith(const stCornerLists& lists, bool recompute) {
    const size_t triangleCount = triangles_.Count(), vertexCount = GetVertexCount();
    if (triangleCount == 0 || vertexCount == 0) return;
    tBigArray<float> area;
    FaceNormals(recompute, area);
    ParallelFor(vertexCount, [&](size_t begin, size_t end, unsigned) {
        for (size_t v = begin; v < end; ++v)
            VertexNormal(v, lists, area);
    });
}

void cMesh::BuildNeighboursWith(const stCornerLists& lists, const tBigArray<float>* area) {
    const size_t triangleCount = triangles_.Count(), vertexCount = GetVertexCount();
    if (progress_) progress_->SetRange(0, float(triangleCount));
    // Old links are cleared first, because the pass below writes only edges that do get a link.
    ParallelFor(triangleCount, [&](size_t begin, size_t end, unsigned) {
        for (size_t i = begin; i < end; ++i) {
            stMeshTriangle& t = triangles_[i];
            for (int k = 0; k < 3; ++k) {
                t.neighbour[k] = kNoIndex;
                t.backEdge[k] = kNoEdge;
            }
        }
    });
    const tBigArray<uint32_t>& starts = lists.starts;
    const tBigArray<uint32_t>& corners = lists.corners;
    // The links are settled vertex by vertex on all cores; the progress shows the triangle
    // numbers divisible by a tenth of the count as the vertices pass the same share.
    cStepReporter reporter(progress_, triangleCount, 10, false);
    auto trianglesDone = [&](size_t verticesDone) {
        return vertexCount
                   ? size_t(double(verticesDone) / double(vertexCount) * double(triangleCount))
                   : triangleCount;
    };
    // An edge links its two triangles when exactly two triangles use it, in opposite
    // directions; an edge used by three or more, or twice in the same direction, links none.
    // Each edge is settled by its smaller vertex, so no two threads write the same link.
    struct HalfEdge {
        uint32_t other;
        uint32_t corner;  // triangle * 3 + edge
        bool leaving;     // runs from the owning vertex to `other`
    };
    constexpr size_t kCountEvery = 4096;
    auto settle = [&](size_t begin, size_t end, unsigned, stSharedProgress& shared) {
        std::vector<HalfEdge> edges;
        for (size_t v = begin; v < end; ++v) {
            // Progress is added in blocks to keep threads from contending for the shared counter;
            // the rest follows at the end. A slice of 10000 vertices adds 4096 twice here and 1808
            // after the loop.
            if ((v - begin) % kCountEvery == kCountEvery - 1) shared.done += kCountEvery;
            if (area) VertexNormal(v, lists, *area);
            edges.clear();
            for (uint32_t at = starts[v]; at < starts[v + 1]; ++at) {
                uint32_t t = corners[at] / 3, k = corners[at] % 3;
                const stMeshTriangle& tri = triangles_[t];
                // Two edges of the triangle meet at corner k: edge k leaves towards next, and edge
                // (k + 2) % 3 arrives from previous.
                uint32_t next = tri.v[(k + 1) % 3], previous = tri.v[(k + 2) % 3];
                // For triangle 5 with corners 7, 2, 9, vertex 2 is corner 1 and records {9, 16,
                // leaving} and {7, 15, arriving}. The remaining edge, 9 to 7, is recorded when
                // vertex 7 has its turn.
                if (next > v) edges.push_back({next, t * 3 + k, true});
                if (previous > v) edges.push_back({previous, t * 3 + (k + 2) % 3, false});
            }
            // Brings the uses of each edge together, so that the loop below can count them as one
            // run.
            SortShort(edges.begin(), edges.end(), [](const HalfEdge& a, const HalfEdge& b) {
                return a.other != b.other ? a.other < b.other : a.corner < b.corner;
            });
            for (size_t i = 0; i < edges.size();) {
                size_t j = i;
                while (j < edges.size() && edges[j].other == edges[i].other)
                    ++j;
                if (j - i == 2 && edges[i].leaving != edges[i + 1].leaving) {
                    const uint32_t ta = edges[i].corner / 3, tb = edges[i + 1].corner / 3;
                    stMeshTriangle& a = triangles_[ta];
                    stMeshTriangle& b = triangles_[tb];
                    uint8_t ka = edges[i].corner % 3, kb = edges[i + 1].corner % 3;
                    a.neighbour[ka] = tb;
                    a.backEdge[ka] = kb;
                    b.neighbour[kb] = ta;
                    b.backEdge[kb] = ka;
                }
                i = j;
            }
        }
        shared.done += (end - begin) % kCountEvery;
    };
    // A pass for one core is short: it runs here and its positions are reported after it.
    const unsigned parts = SliceCount(vertexCount);
    // With a single slice the pass runs on the calling thread, without the watching of RunWatched.
    if (parts <= 1) {
        stSharedProgress shared;
        settle(0, vertexCount, 0, shared);
    } else {
        RunWatched(vertexCount, parts, settle, [&](size_t verticesDone) {
            return reporter.ReachWhileRunning(trianglesDone(verticesDone));
        });
    }
    reporter.ReachTo(triangleCount);
    topologyValid_ = true;
}

// Reverses the winding by swapping corners 1 and 2. Corners a, b, c become a, c, b, so the old
// edge a-b changes its number from 0 to 2, c-a changes from 2 to 0, and b-c stays edge 1.
void cMesh::FlipOrientation(stMeshTriangle& t) {
    std::swap(t.v[1], t.v[2]);
    for (float& n : t.normal)
        n = -n;
    // The neighbours' way back follows the edges that change their numbers (0 and 2).
    auto pointsBack = [&](int k) -> stMeshTriangle* {
        // Confirms that the neighbour really refers to this triangle through that edge before its
        // record is changed; a missing or one-sided link is left alone.
        stMeshTriangle* n = Neighbour(t, k);
        if (!n || t.backEdge[k] >= 3 || !n->HasNeighbour(t.backEdge[k])) return nullptr;
        return &triangles_[n->neighbour[t.backEdge[k]]] == &t ? n : nullptr;
    };
    // These two updates must come before the swaps, because they look up the neighbours under the
    // old edge numbers.
    if (stMeshTriangle* n = pointsBack(0)) n->backEdge[t.backEdge[0]] = 2;
    if (stMeshTriangle* n = pointsBack(2)) n->backEdge[t.backEdge[2]] = 0;
    std::swap(t.neighbour[0], t.neighbour[2]);
    std::swap(t.backEdge[0], t.backEdge[2]);
}

void cMesh::FlipNormals() {
    triangles_.ForEach([&](stMeshTriangle& t) { FlipOrientation(t); });
    // Passing false keeps the face normals just negated and only averages them again into vertex
    // normals. The links still hold, as with all triangles reversed the two uses of a shared edge
    // again run in opposite directions.
    ComputeNormals(false);
}

void cMesh::Transform(const stTransform& transform) {
    cPointCloud::Transform(transform);
    triangles_.ForEach([&](stMeshTriangle& t) {
        const double n[3] = {t.normal[0], t.normal[1], t.normal[2]};
        double m[3];
        // Only the linear part is applied, as moving a surface does not change which way it faces.
        transform.ApplyLinear(n, m);
        for (int a = 0; a < 3; ++a)
            t.normal[a] = float(m[a]);
    });
}

void cMesh::TransformAbout(const stTransform& transform, const double pivot[3]) {
    cPointCloud::TransformAbout(transform, pivot);  // turns the face normals through Transform
}

// Searches from the front, so the cost grows with the number of triangles, and returns the
// lowest-numbered match, or null for a vertex that no valid triangle uses.
stMeshTriangle* cMesh::FirstTriangleOf(uint32_t vertex) {
    for (size_t i = 0; i < triangles_.Count(); ++i) {
        stMeshTriangle& t = triangles_[i];
        if (ValidTriangle(t) && CornerOf(t, vertex) >= 0) return &t;
    }
    return nullptr;
}

// Lists the vertices joined to v by an edge, in order around it. For triangles (v,a,b) and (v,b,c)
// the first loop settles on the former, whose edge v-a has no neighbour, and the second collects
// a, b and then c. A vertex without triangles gives an empty ring.
void cMesh::OneRing(uint32_t v, std::vector<uint32_t>& ring) {
    ring.clear();
    stMeshTriangle* start = FirstTriangleOf(v);
    if (!start) return;
    // Bounds both loops, so that links which circle without coming back to the expected triangle
    // cannot keep them running forever.
    const size_t limit = triangles_.Count() + 1;
    // Forward over the edges leaving v, to the end of an open fan or once round a closed one.
    stMeshTriangle* last = start;
    bool closed = false;
    for (size_t steps = 0; steps < limit; ++steps) {
        int k = CornerOf(*last, v);
        stMeshTriangle* next = Neighbour(*last, k);
        if (!next || CornerOf(*next, v) < 0) break;
        if (next == start) {
            closed = true;
            break;
        }
        last = next;
    }
    // Back over the edges ending at v, listing the corner that follows v in each triangle.
    stMeshTriangle* at = last;
    for (size_t steps = 0; steps < limit; ++steps) {
        int k = CornerOf(*at, v);
        ring.push_back(at->v[(k + 1) % 3]);
        stMeshTriangle* next = Neighbour(*at, (k + 2) % 3);
        if (!next || CornerOf(*next, v) < 0) {
            // An open fan has one vertex more than it has triangles. In a closed one this corner
            // was already listed by the first triangle visited.
            if (!closed) ring.push_back(at->v[(k + 2) % 3]);
            break;
        }
        if (next == last) break;
        at = next;
    }
}

// Collects the vertices within depth edges of the given one, which is not itself included. Depth 1
// returns the plain ring in order around the vertex, hidden vertices included; larger depths
// spread outwards round by round and leave hidden vertices out. The larger depths need
// kVertexVisited clear on the vertices beforehand, and clear it again on those they touched.
uint32_t cMesh::GetVertexRing(cVertex* vertex, uint8_t depth, VertexList& out) {
    out.clear();
    if (!vertex || depth == 0) return 0;
    std::vector<uint32_t> ring;
    if (depth == 1) {
        OneRing(vertex->index, ring);
        for (uint32_t w : ring)
            out.push_back(&vertices_[w]);
        return uint32_t(out.size());
    }
    vertex->flags |= kVertexVisited;
    out.push_back(vertex);
    std::vector<cVertex*> current{vertex}, next;
    for (int round = 0; round < depth; ++round) {
        next.clear();
        for (cVertex* u : current) {
            OneRing(u->index, ring);
            for (uint32_t w : ring) {
                cVertex& candidate = vertices_[w];
                // A hidden vertex is neither listed nor expanded, so the search does not pass
                // through it.
                if (candidate.flags & (kVertexHidden | kVertexVisited)) continue;
                candidate.flags |= kVertexVisited;
                out.push_back(&candidate);
                next.push_back(&candidate);
            }
        }
        current.swap(next);
    }
    // The marks are cleared while the starting vertex is still at the front of the list; removing
    // it first would leave its mark set.
    for (cVertex* u : out)
        u->flags &= ~kVertexVisited;
    out.pop_front();
    return uint32_t(out.size());
}

uint32_t cMesh::GetVertexRingByIndex(uint32_t vertex, uint8_t depth, VertexList& out) {
    if (vertex >= GetVertexCount()) {
        out.clear();
        return 0;
    }
    return GetVertexRing(&vertices_[vertex], depth, out);
}

// Relies on links already being built. An edge without a link counts as boundary, which includes
// edges shared by three or more triangles. The set drops duplicates and puts the result in index
// order.
uint32_t cMesh::GetBoundaryVertices(VertexList& out) {
    out.clear();
    std::set<uint32_t> boundary;
    triangles_.ForEach([&](const stMeshTriangle& t) {
        if (!ValidTriangle(t)) return;
        for (int k = 0; k < 3; ++k) {
            if (t.HasNeighbour(k)) continue;
            boundary.insert(t.v[k]);
            boundary.insert(t.v[(k + 1) % 3]);
        }
    });
    for (uint32_t v : boundary)
        out.push_back(&vertices_[v]);
    return uint32_t(out.size());
}

uint32_t cMesh::GetBoundaryPolylines(std::deque<tPolyline<cVertex>>& out) {
    out.clear();
    if (!topologyValid_) BuildNeighbours();
    cRBTree<stEdgePair, cEdgeOrder> edges;
    triangles_.ForEach([&](const stMeshTriangle& t) {
        if (!ValidTriangle(t)) return;
        for (int k = 0; k < 3; ++k)
            if (!t.HasNeighbour(k)) {
                stEdgePair pair;
                pair.start = t.v[k];
                pair.end = t.v[(k + 1) % 3];
                pair.count = 1;
                edges.InsertUnique(pair);
            }
    });
    auto findByStart = [&](uint32_t start) {
        stEdgePair key;
        key.start = start;
        return edges.Find(key, cEdgeStartOrder());
    };
    while (edges.Count() > 0) {
        tPolyline<cVertex> line;
        uint32_t at = edges.Root()->entry.start, lastEnd = at;
        while (auto* node = findByStart(at)) {
            // The entry is copied before its node is erased, because its end is still needed.
            // Erasing each edge as it is used means it enters one line only and lets the outer
            // loop finish.
            stEdgePair pair = node->entry;
            edges.Erase(node);
            line.Append(vertices_[pair.start]);
            lastEnd = at = pair.end;
        }
        // Each step appends only the start of its edge, so the end of the last edge is added here.
        line.Append(vertices_[lastEnd]);
        out.push_back(std::move(line));
    }
    return uint32_t(out.size());
}

// Marks the vertices of the surface part reached from the given vertex, without recursion. The
// return value counts the triangles put on the stack after the first, repeats included, so it is
// not a vertex count: two linked triangles give 1. If the first triangle is already fully marked,
// nothing happens and the result is 0.
uint32_t cMesh::MarkConnected(cVertex* vertex, uint32_t mark, bool clearFirst) {
    if (clearFirst) ClearVertexFlags(mark);
    stMeshTriangle* first = vertex ? FirstTriangleOf(vertex->index) : nullptr;
    if (!first) return 0;
    auto allMarked = [&](const stMeshTriangle* t) {
        return (vertices_[t->v[0]].flags & mark) && (vertices_[t->v[1]].flags & mark) &&
               (vertices_[t->v[2]].flags & mark);
    };
    std::vector<stMeshTriangle*> stack{first};
    uint32_t pushes = 0;
    while (!stack.empty()) {
        stMeshTriangle* t = stack.back();
        stack.pop_back();
        // A triangle can be on the stack more than once; a repeat is dropped here once its corners
        // are marked.
        if (allMarked(t)) continue;
        // A neighbour is followed while any of its own corners is unmarked; following it only
        // from unmarked corners of this triangle would leave parts of the surface unmarked.
        for (int k = 0; k < 3; ++k) {
            stMeshTriangle* n = Neighbour(*t, k);
            if (n && !allMarked(n)) {
                stack.push_back(n);
                ++pushes;
            }
            vertices_[t->v[k]].flags |= mark;
        }
    }
    return pushes;
}

uint32_t cMesh::MarkConnectedByIndex(uint32_t vertex, uint32_t mark, bool clearFirst) {
    if (vertex >= GetVertexCount()) return 0;
    return MarkConnected(&vertices_[vertex], mark, clearFirst);
}

// Gathers the connected vertices in the order they are reached. With a mark supplied by the caller
// nothing is cleared first, so vertices already carrying it are left out of the list and fully
// marked triangles stop the spread. Without one, a mark is claimed, cleared on the vertices, and
// released at the end.
uint32_t cMesh::CollectConnectedVertices(cVertex* vertex, tChunkArray<cVertex*>& out,
                                         uint32_t* givenMark) {
    out.Clear();
    uint32_t mark = givenMark ? *givenMark : ClaimVertexMark();
    if (!givenMark) ClearVertexFlags(mark);
    stMeshTriangle* first = vertex ? FirstTriangleOf(vertex->index) : nullptr;
    auto allMarked = [&](const stMeshTriangle* t) {
        return (vertices_[t->v[0]].flags & mark) && (vertices_[t->v[1]].flags & mark) &&
               (vertices_[t->v[2]].flags & mark);
    };
    std::vector<stMeshTriangle*> stack;
    if (first) stack.push_back(first);
    while (!stack.empty()) {
        stMeshTriangle* t = stack.back();
        stack.pop_back();
        if (allMarked(t)) continue;
        for (int k = 0; k < 3; ++k) {
            stMeshTriangle* n = Neighbour(*t, k);
            if (n && !allMarked(n)) stack.push_back(n);
            cVertex& corner = vertices_[t->v[k]];
            // A corner is shared by several triangles; the test makes it enter the list once.
            if (!(corner.flags & mark)) {
                corner.flags |= mark;
                out.PushBack(&corner);
            }
        }
    }
    if (!givenMark) ReleaseVertexMark(mark);
    return uint32_t(out.Count());
}

uint32_t cMesh::CollectConnectedVerticesByIndex(uint32_t vertex, tChunkArray<cVertex*>& out,
                                                uint32_t* mark) {
    if (vertex >= GetVertexCount()) {
        out.Clear();
        return 0;
    }
    return CollectConnectedVertices(&vertices_[vertex], out, mark);
}

// Sums the area of triangles whose three corners are all in the list. The list must point at this
// mesh's own vertices, since the marks set through it are read back from vertices_.
double cMesh::ComputeMarkedArea(const tChunkArray<cVertex*>& list, const double* limit) {
    if (list.Count() == 0) return 0;
    uint32_t mark = ClaimVertexMark();
    ClearVertexFlags(mark);
    for (size_t i = 0; i < list.Count(); ++i)
        list[i]->flags |= mark;
    double sum = 0;
    for (size_t i = 0; i < triangles_.Count(); ++i) {
        const stMeshTriangle& t = triangles_[i];
        if (!ValidTriangle(t)) continue;
        const cVertex &a = vertices_[t.v[0]], &b = vertices_[t.v[1]], &c = vertices_[t.v[2]];
        if (!((a.flags & mark) && (b.flags & mark) && (c.flags & mark))) continue;
        double n[3];
        Cross(a, b, c, n);
        sum += 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // With a limit the result tells whether it was exceeded, not the full area: for a limit of
        // 10 and areas 4, 4, 5, 6 the loop stops at 13.
        if (limit && sum > *limit) break;
    }
    // The marks are removed before the bit is given back, so the next user does not find them.
    ClearVertexFlags(mark);
    ReleaseVertexMark(mark);
    return sum;
}

// Averages the stored face normals with equal weight for each triangle, unlike VertexNormal, which
// weights by area. Two or fewer vertices count as success with nothing changed, while a larger set
// without triangles returns false.
bool cMesh::RecomputeVertexNormals() {
    if (GetVertexCount() <= 2) return true;
    if (triangles_.Count() == 0) return false;
    vertices_.ForEach([](cVertex& v) { v.nx = v.ny = v.nz = 0; });
    triangles_.ForEach([&](const stMeshTriangle& t) {
        if (!ValidTriangle(t)) return;
        double n[3];
        Cross(vertices_[t.v[0]], vertices_[t.v[1]], vertices_[t.v[2]], n);
        // The cross product serves only to leave out triangles without area; what is added is the
        // stored normal.
        if (n[0] == 0 && n[1] == 0 && n[2] == 0) return;
        for (int k = 0; k < 3; ++k) {
            cVertex& v = vertices_[t.v[k]];
            v.nx += t.normal[0], v.ny += t.normal[1], v.nz += t.normal[2];
        }
    });
    vertices_.ForEach([](cVertex& v) {
        float squared = v.nx * v.nx + v.ny * v.ny + v.nz * v.nz;
        // Sums this short are not scaled, which avoids dividing by a length close to zero.
        if (squared > kFloatEpsilon) {
            float length = std::sqrt(squared);
            v.nx /= length, v.ny /= length, v.nz /= length;
        }
    });
    return true;
}

ITriIterator* cMesh::NewTriangleIterator() {
    // The mesh keeps no pointer to the iterator, so releasing it is up to the caller.
    return new cMeshTriIterator(this);
}

// Refills one buffer inside the iterator and returns a reference to it, so the next call
// overwrites the previous triangle; copy it to keep it. A corner index past the vertices gives a
// null vertex pointer, which callers must allow for.
tTriangle<cVertex>& cMeshTriIterator::Current() {
    stMeshTriangle& t = mesh_->Triangle(index_);
    for (int k = 0; k < 3; ++k)
        current_.vertex[k] = t.v[k] < mesh_->GetVertexCount() ? &mesh_->Vertex(t.v[k]) : nullptr;
    std::copy(t.normal, t.normal + 3, current_.normal);
    current_.reserved = 0;
    return current_;
}

}  // namespace meshview
