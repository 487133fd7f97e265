#pragma once
// The vertex store under every model: vertices in chunks that never move, bounds, transforms,
// vertex iterators and welding of nearly coincident vertices while a file is read.

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "meshview/model/base.h"
#include "meshview/model/containers.h"

namespace meshview {

constexpr float kNoValue = 3.4028235e38f;  // the largest finite float
constexpr float kFloatEpsilon = 1.1920929e-7f;
constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

// Vertex flag bits.
constexpr uint32_t kVertexHidden = 1;
constexpr uint32_t kVertexSelected = 2;
constexpr uint32_t kVertexVisited = 8;

struct cVertex {
    float x = 0, y = 0, z = 0;
    uint32_t flags = 0;
    float nx = 0, ny = 0, nz = 0;
    uint32_t index = 0;  // the record's own position in the store
    uint8_t colour[4] = {0, 0, 0, 0};
};
static_assert(sizeof(cVertex) == 36);

// A 3x4 transform of doubles, row by row; the fourth column is the translation.
struct stTransform {
    double m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

    static stTransform Identity() { return {}; }
    static stTransform Translation(double x, double y, double z) {
        stTransform t;
        t.m[0][3] = x;
        t.m[1][3] = y;
        t.m[2][3] = z;
        return t;
    }
    // this * other, both taken as 4x4 with the row (0 0 0 1).
    stTransform operator*(const stTransform& other) const;
    void Apply(const double in[3], double out[3]) const {
        for (int r = 0; r < 3; ++r)
            out[r] = m[r][0] * in[0] + m[r][1] * in[1] + m[r][2] * in[2] + m[r][3];
    }
    void ApplyLinear(const double in[3], double out[3]) const {
        for (int r = 0; r < 3; ++r)
            out[r] = m[r][0] * in[0] + m[r][1] * in[1] + m[r][2] * in[2];
    }
};

// An axis-aligned box; the empty box has every minimum at +kNoValue and every maximum at -kNoValue.
struct stBox {
    float min[3] = {kNoValue, kNoValue, kNoValue};
    float max[3] = {-kNoValue, -kNoValue, -kNoValue};

    bool IsValid() const {
        for (int a = 0; a < 3; ++a)
            if (!(max[a] >= min[a] && min[a] > -kNoValue && max[a] < kNoValue)) return false;
        return true;
    }
    void Widen(float x, float y, float z) {
        const float p[3] = {x, y, z};
        for (int a = 0; a < 3; ++a) {
            if (p[a] < min[a]) min[a] = p[a];
            if (p[a] > max[a]) max[a] = p[a];
        }
    }
    // Widened only by a valid box; this box itself is not tested.
    void Union(const stBox& other) {
        if (!other.IsValid()) return;
        for (int a = 0; a < 3; ++a) {
            min[a] = std::min(min[a], other.min[a]);
            max[a] = std::max(max[a], other.max[a]);
        }
    }
};

class IPointsIterator {
public:
    virtual ~IPointsIterator() = default;
    virtual uint32_t GetCount() = 0;
    virtual bool HasPoints() = 0;
    virtual void First() = 0;
    virtual bool IsDone() = 0;
    virtual void Next() = 0;
    virtual cVertex* Current() = 0;
    // The current position through the iterator's transform, rounded to float.
    virtual void CurrentPosition(float out[3]) = 0;
};

// Positions stored in records, as in a file: `perRecord` positions of three floats each per
// record, `positionStride` bytes apart inside a record, records `recordStride` bytes apart.
struct stPositionRecords {
    const void* base = nullptr;
    size_t recordStride = 12;
    uint32_t perRecord = 1;
    size_t positionStride = 12;

    // Position i; PerRecord is perRecord when known at compile time, else 0.
    template <uint32_t PerRecord>
    void Load(size_t i, float out[3]) const {
        std::memcpy(out, Address<PerRecord>(i), 12);
    }
    template <uint32_t PerRecord>
    const char* Address(size_t i) const {
        const uint32_t per = PerRecord ? PerRecord : perRecord;
        const size_t record = i / per, within = i - record * per;
        return static_cast<const char*>(base) + record * recordStride + within * positionStride;
    }
};

// Positions handed over block by block: read(first, n, out) writes positions first to
// first + n - 1 (x, y, z each) to out; false when they cannot be had. Several threads may read
// different blocks at once.
using tPositionBlocks = std::function<bool(size_t first, size_t n, float* out)>;

// An entry of the welding index: a stored vertex and the tolerance it was welded with.
struct cRBVertexNode {
    cVertex* vertex = nullptr;
    float tolerance = kFloatEpsilon;
};

struct cVertexOrder {
    int operator()(const cRBVertexNode& key, const cRBVertexNode& node) const;
};

class cPointCloud : public virtual IBaseAggregate {
public:
    cPointCloud();
    ~cPointCloud() override;
    cPointCloud(const cPointCloud&) = delete;
    cPointCloud& operator=(const cPointCloud&) = delete;

    void* QueryInterface(const stGUID& id) override;

    virtual void ClearAll();
    virtual bool Rebuild();
    virtual void Clear();
    virtual IPointsIterator* NewPointsIterator();
    virtual void FlipNormals();
    virtual bool UpdateBounds();
    virtual stBox& GetTransformedBounds(stBox& out, const stTransform& transform);
    virtual void Transform(const stTransform& transform);
    virtual void TransformAbout(const stTransform& transform, const double pivot[3]);
    virtual void TakeVerticesFrom(cPointCloud& other);
    virtual void ComputeTransformedBounds(stBox& out, const stTransform& transform);
    virtual void ComputeUnmarkedBounds(stBox& out);

    // The index of the added vertex or of the one it merges with; kNoIndex when memory ran out.
    uint32_t AddVertex(float x, float y, float z, bool merge, float tolerance);
    // Merges through the welding index with the stored vertex of lowest index that lies within
    // its tolerance on every axis (strictly), or that has exactly the same position.
    uint32_t WeldVertex(float x, float y, float z, float tolerance);
    // Welds many positions (x, y, z each) at once, on all cores, into an empty cloud with the
    // same result as WeldVertex called for each in order. `indices` receives one vertex index
    // per position. The welded vertices are not entered into the welding index. False when
    // memory ran out (the cloud is then empty). With `shared`, the weld counts its progress in
    // shared->done (from 0 to `count` positions' worth) and gives up (false) when shared->stop
    // is set.
    bool WeldVertices(const float* xyz, size_t count, float tolerance, tBigArray<uint32_t>& indices,
                      stSharedProgress* shared = nullptr);
    // The same for positions read from records (the facets of a file in memory) or handed over
    // block by block. Each position is read once; `sourceRead`, when given, is called as soon as
    // the source is no longer needed (it may then be freed). A source that cannot be read makes
    // the weld fail.
    bool WeldVertices(const stPositionRecords& source, size_t count, float tolerance,
                      tBigArray<uint32_t>& indices, stSharedProgress* shared = nullptr,
                      const std::function<void()>& sourceRead = {});
    bool WeldVertices(const tPositionBlocks& read, size_t count, float tolerance,
                      tBigArray<uint32_t>& indices, stSharedProgress* shared = nullptr,
                      const std::function<void()>& sourceRead = {});
    // Empties the welding index.
    void ClearWeldIndex();
    // True when every stored vertex has finite coordinates.
    bool AllVerticesFinite() const;
    // Keeps only the vertices whose flag in `keep` (one per vertex) is non-zero, in their order;
    // newIndex[i] receives the new index of vertex i, kNoIndex for one dropped. The welding index
    // is emptied (its entries would name moved records). False when memory ran out; the cloud is
    // then unchanged.
    bool KeepVertices(const uint8_t* keep, tBigArray<uint32_t>& newIndex);

    void ClearVertexFlags(uint32_t mask);
    void SelectAllVertices();
    void DeselectAllVertices();

    uint32_t GetVertexCount() const { return static_cast<uint32_t>(vertices_.Count()); }
    cVertex& Vertex(uint32_t i) { return vertices_[i]; }
    const cVertex& Vertex(uint32_t i) const { return vertices_[i]; }
    const stBox& Bounds() const { return bounds_; }
    tChunkArray<cVertex>& Vertices() { return vertices_; }
    size_t WeldIndexCount() const { return weldIndex_.Count(); }

    // The temporary mark register shared by every running viewer of this user (see
    // cMarkRegister). A bit is free again when its viewer ends, however it ends.
    static uint32_t ClaimVertexMark();
    static void ReleaseVertexMark(uint32_t mark);
    // Why the register is this viewer's alone; empty while it is shared.
    static const std::string& VertexMarkRegisterError();
    // The register's algorithm on a given used-flags byte.
    static uint32_t ClaimMark(uint8_t& used);
    static void ReleaseMark(uint8_t& used, uint32_t mark);

    bool boundsValid = false;
    bool weldIndexOn = false;

protected:
    uint32_t AppendVertex(float x, float y, float z);
    // The stored vertex of lowest index that the key merges with, or none.
    cVertex* FindWeldPartner(float x, float y, float z) const;

    stBox bounds_;
    tChunkArray<cVertex> vertices_;
    cRBTree<cRBVertexNode, cVertexOrder> weldIndex_;
    float weldMaxTolerance_ = 0;
};

class cPointCloudIterator : public IPointsIterator {
public:
    explicit cPointCloudIterator(cPointCloud* cloud, const stTransform& transform = {})
        : cloud_(cloud), transform_(transform) {}
    uint32_t GetCount() override { return cloud_ ? cloud_->GetVertexCount() : 0; }
    bool HasPoints() override { return cloud_ && cloud_->GetVertexCount() > 0; }
    void First() override;
    bool IsDone() override { return index_ >= count_; }
    void Next() override;
    cVertex* Current() override { return &cloud_->Vertex(index_); }
    void CurrentPosition(float out[3]) override;

private:
    void SkipHidden();
    cPointCloud* cloud_;
    uint32_t index_ = 0;
    uint32_t count_ = 0;
    stTransform transform_;
};

}  // namespace meshview
