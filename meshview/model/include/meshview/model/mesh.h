#pragma once
// A triangle mesh over the vertex store: triangles in chunks, the neighbour across every edge,
// face and vertex normals, and the topology questions of ITopology.

#include <deque>

#include "meshview/model/point_cloud.h"

namespace meshview {

class IProcProgress;

// Triangle flag bits.
constexpr uint8_t kTriangleSelected = 1;
constexpr uint8_t kTriangleHidden = 2;
constexpr uint8_t kNoEdge = 255;

// Edge k runs from corner k to corner (k + 1) mod 3. The neighbour across an edge is kept by its
// number (kNoIndex for none) rather than its address: a smaller record is much less memory to
// fill and walk on a large mesh.
struct stMeshTriangle {
    uint8_t colour[4] = {0, 0, 0, 0};
    uint8_t flags = 0;
    uint8_t backEdge[3] = {kNoEdge, kNoEdge, kNoEdge};  // the edge's number in the neighbour
    uint32_t v[3] = {kNoIndex, kNoIndex, kNoIndex};
    float normal[3] = {0, 0, 0};
    uint32_t neighbour[3] = {kNoIndex, kNoIndex, kNoIndex};  // triangle numbers

    bool HasNeighbour(int k) const { return neighbour[k] != kNoIndex; }
};
static_assert(sizeof(stMeshTriangle) == 44);

template <class V>
struct tTriangle {
    V* vertex[3] = {nullptr, nullptr, nullptr};
    float normal[3] = {0, 0, 0};
    int reserved = 0;
};

template <class V>
struct tPolyline {
    std::deque<V> vertices;
    stBox box;
    bool boxValid = false;
    void Append(const V& v) {
        vertices.push_back(v);
        boxValid = false;
    }
};

using VertexList = std::deque<cVertex*>;

class ITriIterator {
public:
    virtual ~ITriIterator() = default;
    virtual uint32_t GetCount() = 0;
    virtual bool HasTriangles() = 0;
    virtual void First() = 0;
    virtual bool IsDone() = 0;
    virtual void Next() = 0;
    virtual tTriangle<cVertex>& Current() = 0;
};

class ITopology {
public:
    virtual ~ITopology() = default;
    virtual void InvalidateTopology() = 0;
    virtual bool IsTopologyValid() = 0;
    virtual uint32_t GetVertexRingByIndex(uint32_t vertex, uint8_t depth, VertexList& out) = 0;
    virtual uint32_t GetVertexRing(cVertex* vertex, uint8_t depth, VertexList& out) = 0;
    virtual uint32_t GetBoundaryVertices(VertexList& out) = 0;
    virtual uint32_t GetBoundaryPolylines(std::deque<tPolyline<cVertex>>& out) = 0;
    virtual uint32_t CollectConnectedVertices(cVertex* vertex, tChunkArray<cVertex*>& out,
                                              uint32_t* mark) = 0;
    virtual uint32_t CollectConnectedVerticesByIndex(uint32_t vertex, tChunkArray<cVertex*>& out,
                                                     uint32_t* mark) = 0;
    virtual uint32_t MarkConnected(cVertex* vertex, uint32_t mark, bool clearFirst) = 0;
    virtual uint32_t MarkConnectedByIndex(uint32_t vertex, uint32_t mark, bool clearFirst) = 0;
    virtual double ComputeMarkedArea(const tChunkArray<cVertex*>& vertices,
                                     const double* limit) = 0;
    virtual bool RecomputeVertexNormals() = 0;
    virtual ITriIterator* NewTriangleIterator() = 0;
    virtual IPointsIterator* NewPointsIterator() = 0;
};

class cMesh : public cPointCloud, public ITopology {
public:
    cMesh();
    ~cMesh() override;

    void* QueryInterface(const stGUID& id) override;

    void ClearAll() override;
    bool Rebuild() override;
    void Clear() override;
    void FlipNormals() override;
    void Transform(const stTransform& transform) override;
    void TransformAbout(const stTransform& transform, const double pivot[3]) override;
    IPointsIterator* NewPointsIterator() override { return cPointCloud::NewPointsIterator(); }

    // None when two indices are equal (or memory ran out).
    stMeshTriangle* AddTriangle(uint32_t a, uint32_t b, uint32_t c);
    // Appends many triangles (three indices each) at once, dropping those with two equal
    // indices; false when memory ran out.
    bool AddTriangles(const uint32_t* corners, size_t count);
    void SelectAllTriangles();
    void DeselectAllTriangles();
    uint32_t GetTriangleCount() const { return static_cast<uint32_t>(triangles_.Count()); }
    stMeshTriangle& Triangle(uint32_t i) { return triangles_[i]; }
    // The triangle across edge k of t, or none.
    stMeshTriangle* Neighbour(const stMeshTriangle& t, int k) {
        return t.HasNeighbour(k) ? &triangles_[t.neighbour[k]] : nullptr;
    }
    tChunkArray<stMeshTriangle>& Triangles() { return triangles_; }

    // The progress shown while Rebuild runs; none otherwise.
    void AttachProgress(IProcProgress* progress) { progress_ = progress; }
    IProcProgress* DetachProgress() { return std::exchange(progress_, nullptr); }

    void ComputeNormals(bool recomputeFaceNormals);
    void BuildNeighbours();
    void FlipOrientation(stMeshTriangle& triangle);

    // ITopology
    void InvalidateTopology() override { topologyValid_ = false; }
    bool IsTopologyValid() override { return topologyValid_; }
    uint32_t GetVertexRingByIndex(uint32_t vertex, uint8_t depth, VertexList& out) override;
    uint32_t GetVertexRing(cVertex* vertex, uint8_t depth, VertexList& out) override;
    uint32_t GetBoundaryVertices(VertexList& out) override;
    uint32_t GetBoundaryPolylines(std::deque<tPolyline<cVertex>>& out) override;
    uint32_t CollectConnectedVertices(cVertex* vertex, tChunkArray<cVertex*>& out,
                                      uint32_t* mark) override;
    uint32_t CollectConnectedVerticesByIndex(uint32_t vertex, tChunkArray<cVertex*>& out,
                                             uint32_t* mark) override;
    uint32_t MarkConnected(cVertex* vertex, uint32_t mark, bool clearFirst) override;
    uint32_t MarkConnectedByIndex(uint32_t vertex, uint32_t mark, bool clearFirst) override;
    double ComputeMarkedArea(const tChunkArray<cVertex*>& vertices, const double* limit) override;
    bool RecomputeVertexNormals() override;
    ITriIterator* NewTriangleIterator() override;

protected:
    bool ValidTriangle(const stMeshTriangle& t) const;
    stMeshTriangle* FirstTriangleOf(uint32_t vertex);
    void OneRing(uint32_t vertex, std::vector<uint32_t>& ring);
    // Vertex -> triangle corners (triangle * 3 + corner), ascending, for the parallel passes.
    struct stCornerLists {
        tBigArray<uint32_t> starts;   // vertex count + 1
        tBigArray<uint32_t> corners;  // three per valid triangle
    };
    void BuildCornerLists(stCornerLists& lists);
    void ComputeNormalsWith(const stCornerLists& lists, bool recomputeFaceNormals);
    // The face normals (when asked to recompute) and every triangle's area.
    void FaceNormals(bool recompute, tBigArray<float>& area);
    void VertexNormal(size_t vertex, const stCornerLists& lists, const tBigArray<float>& area);
    // With `area`, the vertex normals are computed in the same pass.
    void BuildNeighboursWith(const stCornerLists& lists, const tBigArray<float>* area = nullptr);

    bool topologyValid_ = false;
    tChunkArray<stMeshTriangle> triangles_;
    IProcProgress* progress_ = nullptr;
};

class cMeshTriIterator : public ITriIterator {
public:
    explicit cMeshTriIterator(cMesh* mesh) : mesh_(mesh), count_(mesh->GetTriangleCount()) {}
    uint32_t GetCount() override { return count_; }
    bool HasTriangles() override { return count_ != 0; }
    void First() override { index_ = 0; }
    bool IsDone() override { return index_ >= count_; }
    void Next() override { ++index_; }
    tTriangle<cVertex>& Current() override;

private:
    cMesh* mesh_;
    uint32_t count_;
    uint32_t index_ = 0;
    tTriangle<cVertex> current_;
};

}  // namespace meshview
