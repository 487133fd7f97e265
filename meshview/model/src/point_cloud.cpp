#include "meshview/model/point_cloud.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <string>
#include <unordered_map>

#include "meshview/model/mark_register.h"
#include "meshview/model/parallel.h"

namespace meshview {

stTransform stTransform::operator*(const stTransform& o) const {
    stTransform r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            double sum = j == 3 ? m[i][3] : 0.0;
            for (int k = 0; k < 3; ++k)
                sum += m[i][k] * o.m[k][j];
            r.m[i][j] = sum;
        }
    }
    return r;
}

int cVertexOrder::operator()(const cRBVertexNode& key, const cRBVertexNode& node) const {
    const cVertex& a = *key.vertex;
    const cVertex& b = *node.vertex;
    if (a.x != b.x) return a.x < b.x ? -1 : 1;
    if (a.y != b.y) return a.y < b.y ? -1 : 1;
    if (a.z != b.z) return a.z < b.z ? -1 : 1;
    return 0;
}

cPointCloud::cPointCloud() = default;
cPointCloud::~cPointCloud() = default;

void* cPointCloud::QueryInterface(const stGUID& id) {
    if (id == IID_cPointCloud) return this;
    if (id == IID_IBaseAggregate) return static_cast<IBaseAggregate*>(this);
    return nullptr;
}

void cPointCloud::ClearAll() {
    Clear();
}
bool cPointCloud::Rebuild() {
    return UpdateBounds();
}

void cPointCloud::Clear() {
    vertices_.Clear();
    bounds_ = stBox();
    boundsValid = false;
    weldIndexOn = false;
    ClearWeldIndex();
}

void cPointCloud::ClearWeldIndex() {
    weldIndex_.Clear();
    weldMaxTolerance_ = 0;
}

IPointsIterator* cPointCloud::NewPointsIterator() {
    return new cPointCloudIterator(this);
}

void cPointCloud::FlipNormals() {
    vertices_.ForEach([](cVertex& v) {
        v.nx = -v.nx;
        v.ny = -v.ny;
        v.nz = -v.nz;
    });
}

bool cPointCloud::UpdateBounds() {
    size_t n = vertices_.Count();
    unsigned parts = SliceCount(n, 1 << 18);
    std::vector<stBox> boxes(parts);
    ParallelRanges(n, parts, [&](size_t begin, size_t end, unsigned part) {
        stBox box;
        for (size_t i = begin; i < end; ++i) {
            const cVertex& v = vertices_[i];
            if (!(v.flags & kVertexHidden)) box.Widen(v.x, v.y, v.z);
        }
        boxes[part] = box;
    });
    bounds_ = stBox();
    for (const stBox& box : boxes) {
        for (int a = 0; a < 3; ++a) {
            bounds_.min[a] = std::min(bounds_.min[a], box.min[a]);
            bounds_.max[a] = std::max(bounds_.max[a], box.max[a]);
        }
    }
    boundsValid = bounds_.IsValid();
    return boundsValid;
}

bool cPointCloud::AllVerticesFinite() const {
    const size_t n = vertices_.Count();
    std::atomic<bool> finite{true};
    ParallelFor(n, [&](size_t begin, size_t end, unsigned) {
        for (size_t i = begin; i < end && finite.load(std::memory_order_relaxed); ++i) {
            const cVertex& v = vertices_[i];
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
                finite.store(false, std::memory_order_relaxed);
        }
    });
    return finite;
}

bool cPointCloud::KeepVertices(const uint8_t* keep, tBigArray<uint32_t>& newIndex) {
    const size_t n = vertices_.Count();
    if (!newIndex.Resize(n)) return false;
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!keep[i]) {
            newIndex[i] = kNoIndex;
            continue;
        }
        if (kept != i) vertices_[kept] = vertices_[i];
        vertices_[kept].index = uint32_t(kept);
        newIndex[i] = uint32_t(kept++);
    }
    vertices_.Resize(kept);
    ClearWeldIndex();
    boundsValid = false;
    return true;
}

stBox& cPointCloud::GetTransformedBounds(stBox& out, const stTransform& transform) {
    ComputeTransformedBounds(out, transform);
    return out;
}

void cPointCloud::Transform(const stTransform& t) {
    vertices_.ForEach([&](cVertex& v) {
        if (std::fabs(v.x - kNoValue) <= kFloatEpsilon) return;  // a placeholder position
        const double p[3] = {v.x, v.y, v.z}, n[3] = {v.nx, v.ny, v.nz};
        double q[3], m[3];
        t.Apply(p, q);
        t.ApplyLinear(n, m);
        v.x = float(q[0]), v.y = float(q[1]), v.z = float(q[2]);
        v.nx = float(m[0]), v.ny = float(m[1]), v.nz = float(m[2]);
    });
    boundsValid = false;
}

void cPointCloud::TransformAbout(const stTransform& t, const double pivot[3]) {
    Transform(stTransform::Translation(pivot[0], pivot[1], pivot[2]) * t *
              stTransform::Translation(-pivot[0], -pivot[1], -pivot[2]));
}

void cPointCloud::TakeVerticesFrom(cPointCloud& other) {
    if (&other == this) return;
    vertices_.TakeFrom(other.vertices_);
    boundsValid = other.boundsValid;
    bounds_ = other.bounds_;
    ClearWeldIndex();
    other.Clear();
}

void cPointCloud::ComputeTransformedBounds(stBox& out, const stTransform& t) {
    out = stBox();
    vertices_.ForEach([&](const cVertex& v) {
        if (v.flags & kVertexHidden) return;
        const double p[3] = {v.x, v.y, v.z};
        double q[3];
        t.Apply(p, q);
        out.Widen(float(q[0]), float(q[1]), float(q[2]));
    });
}

void cPointCloud::ComputeUnmarkedBounds(stBox& out) {
    out = stBox();
    vertices_.ForEach([&](const cVertex& v) {
        if (!(v.flags & (kVertexHidden | kVertexVisited))) out.Widen(v.x, v.y, v.z);
    });
}

uint32_t cPointCloud::AppendVertex(float x, float y, float z) {
    cVertex v;
    v.x = x, v.y = y, v.z = z;
    v.index = static_cast<uint32_t>(vertices_.Count());
    if (v.index == kNoIndex || !vertices_.PushBack(v)) return kNoIndex;
    boundsValid = false;
    return v.index;
}

uint32_t cPointCloud::AddVertex(float x, float y, float z, bool merge, float tolerance) {
    if (merge && weldIndexOn) return WeldVertex(x, y, z, tolerance);
    if (merge) {
        for (size_t i = 0; i < vertices_.Count(); ++i) {
            const cVertex& v = vertices_[i];
            double dx = double(v.x) - x, dy = double(v.y) - y, dz = double(v.z) - z;
            if (std::sqrt(dx * dx + dy * dy + dz * dz) <= tolerance) return uint32_t(i);
        }
    }
    return AppendVertex(x, y, z);
}

namespace {

bool Within(const cVertex& node, float tolerance, float x, float y, float z) {
    if (node.x == x && node.y == y && node.z == z) return true;
    return std::fabs(node.x - x) < tolerance && std::fabs(node.y - y) < tolerance &&
           std::fabs(node.z - z) < tolerance;
}

}  // namespace

cVertex* cPointCloud::FindWeldPartner(float x, float y, float z) const {
    if (weldIndex_.Count() == 0) return nullptr;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
        // Only an exactly equal position can merge.
        cVertex key;
        key.x = x, key.y = y, key.z = z;
        auto* node = weldIndex_.Find(cRBVertexNode{&key, 0});
        return node ? node->entry.vertex : nullptr;
    }
    // Every stored vertex within the largest tolerance lies in the slab of x values around the
    // key; walk it value by value, jumping over the y and z values that are too far.
    const double tm = weldMaxTolerance_;
    cVertex* best = nullptr;
    auto consider = [&](const cRBVertexNode& entry) {
        if (Within(*entry.vertex, entry.tolerance, x, y, z) &&
            (!best || entry.vertex->index < best->index))
            best = entry.vertex;
    };
    using Node = cRBTree<cRBVertexNode, cVertexOrder>::Node;
    Node* node = weldIndex_.LowerBound(
        [&](const cRBVertexNode& e) { return double(e.vertex->x) < double(x) - tm; });
    while (node && double(node->entry.vertex->x) <= double(x) + tm) {
        const float X = node->entry.vertex->x;
        node = weldIndex_.LowerBound([&](const cRBVertexNode& e) {
            const cVertex& v = *e.vertex;
            return v.x < X || (v.x == X && double(v.y) < double(y) - tm);
        });
        while (node && node->entry.vertex->x == X &&
               double(node->entry.vertex->y) <= double(y) + tm) {
            const float Y = node->entry.vertex->y;
            node = weldIndex_.LowerBound([&](const cRBVertexNode& e) {
                const cVertex& v = *e.vertex;
                return v.x < X ||
                       (v.x == X && (v.y < Y || (v.y == Y && double(v.z) < double(z) - tm)));
            });
            while (node && node->entry.vertex->x == X && node->entry.vertex->y == Y &&
                   double(node->entry.vertex->z) <= double(z) + tm) {
                consider(node->entry);
                node = weldIndex_.Next(node);
            }
            node = weldIndex_.LowerBound([&](const cRBVertexNode& e) {
                const cVertex& v = *e.vertex;
                return v.x < X || (v.x == X && v.y <= Y);
            });
        }
        node = weldIndex_.LowerBound([&](const cRBVertexNode& e) { return e.vertex->x <= X; });
    }
    return best;
}

uint32_t cPointCloud::WeldVertex(float x, float y, float z, float tolerance) {
    uint32_t index = AppendVertex(x, y, z);
    if (index == kNoIndex) return kNoIndex;
    if (cVertex* partner = FindWeldPartner(x, y, z)) {
        vertices_.PopBack();  // frees a chunk opened for this record alone
        return partner->index;
    }
    if (std::isnan(x) || std::isnan(y) || std::isnan(z)) return index;  // merges with nothing
    auto [node, inserted] = weldIndex_.InsertUnique(cRBVertexNode{&vertices_[index], tolerance});
    if (!node) {
        vertices_.PopBack();
        return kNoIndex;
    }
    weldMaxTolerance_ = std::max(weldMaxTolerance_, tolerance);
    return index;
}

namespace {

uint64_t Mix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

uint32_t FloatKey(float v) {
    if (v == 0.0f) return 0;  // -0 and +0 are one position
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return bits;
}

// Three independent products folded once: short enough for the millions of lookups of a weld,
// with both the high bits (buckets) and the low bits (table slots) mixed.
uint64_t PositionHash(const float* p) {
    const uint64_t h = (FloatKey(p[0]) + 0x632BE59BD9B4E019ull) * 0x9E3779B97F4A7C15ull ^
                       (FloatKey(p[1]) + 0x1B873593ull) * 0xC2B2AE3D27D4EB4Full ^
                       (FloatKey(p[2]) + 0x85EBCA6Bull) * 0x165667B19E3779F9ull;
    return h ^ (h >> 29);
}

// A slot of an open-addressing table of positions; id kNoIndex marks an empty slot.
struct PositionSlot {
    float p[3];
    uint32_t id;
};

// The slot holding a position equal to p (-0 equals +0), or the empty slot where it belongs.
// The table (mask + 1 slots, a power of two) must never be full.
PositionSlot& FindSlot(PositionSlot* table, size_t mask, const float* p) {
    size_t at = PositionHash(p) & mask;
    while (table[at].id != kNoIndex &&
           !(table[at].p[0] == p[0] && table[at].p[1] == p[1] && table[at].p[2] == p[2]))
        at = (at + 1) & mask;
    return table[at];
}

// A grid over space whose cells are 128 tolerances wide, so that most positions lie well inside
// their cell. Far from the origin, where neighbouring floats are much more than a tolerance
// apart, a coordinate's own bits are its cell.
struct WeldGrid {
    double inverse;  // cells per unit
    double reach;    // the tolerance with a margin for rounding
    static constexpr double kNearLimit = 1099511627776.0;  // 2^40 cells

    int64_t CellOf(float v) const {
        double q = double(v) * inverse;
        if (std::fabs(q) < kNearLimit) return int64_t(std::floor(q));
        return (int64_t(1) << 62) + int64_t(FloatKey(v));
    }
    // The cells that points within the tolerance of v can lie in.
    void Span(float v, int64_t& low, int64_t& high) const {
        double q = double(v) * inverse;
        if (std::fabs(q) < kNearLimit) {
            low = int64_t(std::floor((double(v) - reach) * inverse));
            high = int64_t(std::floor((double(v) + reach) * inverse));
        } else {
            low = high = CellOf(v);
        }
    }
};

struct CellKey {
    int64_t c[3];
    bool operator==(const CellKey& o) const {
        return c[0] == o.c[0] && c[1] == o.c[1] && c[2] == o.c[2];
    }
    bool operator<(const CellKey& o) const {
        if (c[0] != o.c[0]) return c[0] < o.c[0];
        if (c[1] != o.c[1]) return c[1] < o.c[1];
        return c[2] < o.c[2];
    }
    uint64_t Hash() const {
        return Mix(uint64_t(c[0]) * 0x9E3779B97F4A7C15ull ^ Mix(uint64_t(c[1]) + 0x1234567ull) ^
                   uint64_t(c[2]) * 0xC2B2AE3D27D4EB4Full);
    }
};
struct CellKeyHash {
    size_t operator()(const CellKey& k) const { return k.Hash(); }
};

// Thrown inside a weld that was asked to stop.
struct stWeldStopped {};

// The weld's account of its progress: its passes share out `count` units of work.
class cWeldMeter {
public:
    cWeldMeter(stSharedProgress* shared, size_t count) : shared_(shared), count_(count) {}
    // Adds units of work done and gives up when asked to stop.
    void Advance(size_t units) {
        if (!shared_) return;
        shared_->done += units;
        if (shared_->stop) throw stWeldStopped();
    }
    // Adds the given share of the whole.
    void Part(size_t denominator) { Advance(count_ / denominator); }
    void Finish() {
        if (shared_) shared_->done = count_;
    }

private:
    stSharedProgress* shared_;
    size_t count_;
};

// Stable partition of [0, n) into buckets by key(i) >> shift, on all cores: the items of each
// bucket stay in ascending order. Each of its two passes counts as an eighth of the work of
// `meter`.
template <class KeyOf>
void PartitionByBucket(size_t n, unsigned bucketBits, KeyOf&& bucketOf, tBigArray<uint32_t>& items,
                       std::vector<size_t>& starts, cWeldMeter* meter = nullptr) {
    const size_t buckets = size_t(1) << bucketBits;
    unsigned parts = WorkerCount(n, 1 << 16);
    std::vector<size_t> counts(size_t(parts) * buckets, 0);
    // Both passes go in blocks, so that the meter moves and a stop is heeded as they go.
    constexpr size_t kBlock = 1 << 16;
    auto inBlocks = [&](size_t begin, size_t end, auto&& each) {
        for (size_t block = begin; block < end; block += kBlock) {
            const size_t stop = std::min(end, block + kBlock);
            for (size_t i = block; i < stop; ++i)
                each(i);
            if (meter) meter->Advance((stop - block) / 8);
        }
    };
    ParallelRanges(n, parts, [&](size_t begin, size_t end, unsigned part) {
        size_t* c = &counts[size_t(part) * buckets];
        inBlocks(begin, end, [&](size_t i) { ++c[bucketOf(i)]; });
    });
    starts.assign(buckets + 1, 0);
    size_t at = 0;
    for (size_t b = 0; b < buckets; ++b) {
        starts[b] = at;
        for (unsigned p = 0; p < parts; ++p) {
            size_t c = counts[size_t(p) * buckets + b];
            counts[size_t(p) * buckets + b] = at;
            at += c;
        }
    }
    starts[buckets] = at;
    if (!items.Resize(n)) throw std::bad_alloc();
    ParallelRanges(n, parts, [&](size_t begin, size_t end, unsigned part) {
        size_t* c = &counts[size_t(part) * buckets];
        inBlocks(begin, end, [&](size_t i) { items[c[bucketOf(i)]++] = uint32_t(i); });
    });
}

// Runs f(bucket) for every bucket, handing buckets out to the cores one by one.
template <class F>
void ForEachBucket(size_t buckets, size_t work, F&& f) {
    std::atomic<size_t> next{0};
    ParallelRanges(WorkerCount(work, 1 << 15), WorkerCount(work, 1 << 15),
                   [&](size_t, size_t, unsigned) {
                       for (size_t b; (b = next++) < buckets;)
                           f(b);
                   });
}

}  // namespace

bool cPointCloud::WeldVertices(const float* xyz, size_t count, float tolerance,
                               tBigArray<uint32_t>& indices, stSharedProgress* shared) {
    return WeldVertices(stPositionRecords{xyz, 12, 1, 12}, count, tolerance, indices, shared);
}

bool cPointCloud::WeldVertices(const stPositionRecords& source, size_t count, float tolerance,
                               tBigArray<uint32_t>& indices, stSharedProgress* shared,
                               const std::function<void()>& sourceRead) {
    if (source.perRecord == 0) return false;
    auto read = [&](size_t first, size_t n, float* out) {
        if (source.perRecord == 3) {
            for (size_t i = 0; i < n; ++i)
                source.Load<3>(first + i, out + 3 * i);
        } else {
            for (size_t i = 0; i < n; ++i)
                source.Load<0>(first + i, out + 3 * i);
        }
        return true;
    };
    return WeldVertices(read, count, tolerance, indices, shared, sourceRead);
}

bool cPointCloud::WeldVertices(const tPositionBlocks& read, size_t count, float tolerance,
                               tBigArray<uint32_t>& indices, stSharedProgress* shared,
                               const std::function<void()>& sourceRead) {
    if (count >= kNoIndex) return false;
    constexpr size_t kBlock = 4096;  // positions read at once
    cWeldMeter meter(shared, count);
    if (vertices_.Count() != 0 || weldIndex_.Count() != 0) {
        if (!indices.Resize(count)) return false;
        std::vector<float> block(3 * kBlock);
        for (size_t first = 0; first < count; first += kBlock) {
            const size_t n = std::min(kBlock, count - first);
            if (!read(first, n, block.data())) return false;
            for (size_t i = 0; i < n; ++i) {
                const float* p = &block[3 * i];
                uint32_t v = WeldVertex(p[0], p[1], p[2], tolerance);
                if (v == kNoIndex) return false;
                indices[first + i] = v;
            }
            if (shared) {
                shared->done += n;
                if (shared->stop) return false;
            }
        }
        if (sourceRead) sourceRead();
        meter.Finish();
        return true;
    }
    try {
        // 1. Exactly equal positions, first within windows of the positions as they come: the
        // corners of a mesh repeat close to each other in its file, so a small table that stays
        // in the cache catches most repeats while the source is read once, in order, block by
        // block. Each position learns the number of its window's first position with the same
        // value (a head), heads numbered in order. A position with a NaN coordinate merges with
        // nothing.
        const unsigned parts = WorkerCount(count, 1 << 16);
        tBigArray<uint32_t> headOf(count);  // part-local head numbers at first
        struct stHeads {
            tBigArray<float> xyz;  // grows by doubling
            size_t count = 0;
        };
        std::vector<stHeads> partHeads(parts);
        ParallelRanges(count, parts, [&](size_t begin, size_t end, unsigned part) {
            constexpr size_t kSlots = size_t(1) << 14, kFull = kSlots / 2;
            const PositionSlot empty{{0, 0, 0}, kNoIndex};
            std::vector<PositionSlot> table(kSlots, empty);
            std::vector<float> block(3 * kBlock);
            stHeads& heads = partHeads[part];
            if (!heads.xyz.Resize(3 * ((end - begin) / 4 + 16))) throw std::bad_alloc();
            size_t inTable = 0;
            for (size_t first = begin; first < end; first += kBlock) {
                const size_t n = std::min(kBlock, end - first);
                if (!read(first, n, block.data())) throw stWeldStopped();
                for (size_t i = 0; i < n; ++i) {
                    const float* p = &block[3 * i];
                    const uint32_t next = uint32_t(heads.count);
                    auto addHead = [&] {
                        if (3 * (heads.count + 1) > heads.xyz.size() &&
                            !heads.xyz.Resize(2 * heads.xyz.size()))
                            throw std::bad_alloc();
                        std::copy(p, p + 3, &heads.xyz[3 * heads.count++]);
                        headOf[first + i] = next;
                    };
                    if (std::isnan(p[0]) || std::isnan(p[1]) || std::isnan(p[2])) {
                        addHead();
                        continue;
                    }
                    if (inTable == kFull) {  // a new window
                        std::fill(table.begin(), table.end(), empty);
                        inTable = 0;
                    }
                    PositionSlot& slot = FindSlot(table.data(), kSlots - 1, p);
                    if (slot.id == kNoIndex) {
                        slot = PositionSlot{{p[0], p[1], p[2]}, next};
                        ++inTable;
                        addHead();
                    } else {
                        headOf[first + i] = slot.id;
                    }
                }
                meter.Advance(n * 3 / 8);
            }
        });
        if (sourceRead) sourceRead();
        std::vector<size_t> headStart(parts + 1, 0);
        for (unsigned p = 0; p < parts; ++p)
            headStart[p + 1] = headStart[p] + partHeads[p].count;
        const size_t headCount = headStart[parts];
        // The heads' positions side by side; every position learns its head's overall number.
        tBigArray<float> headPos(3 * headCount);
        ParallelRanges(count, parts, [&](size_t begin, size_t end, unsigned part) {
            stHeads& heads = partHeads[part];
            std::copy(heads.xyz.begin(), heads.xyz.begin() + 3 * heads.count,
                      headPos.data() + 3 * headStart[part]);
            heads.xyz.Release();
            const uint32_t base = uint32_t(headStart[part]);
            for (size_t i = begin; i < end; ++i)
                headOf[i] += base;
        });
        meter.Part(8);

        // 2. Heads of different windows with the same position: the first of them stands for
        // all. The heads are partitioned by their position's hash and each bucket is settled on
        // its own, in head order.
        constexpr unsigned kBucketBits = 12;
        tBigArray<uint32_t> firstHead(headCount);
        {
            auto headHash = [&](size_t h) { return PositionHash(&headPos[3 * h]); };
            tBigArray<uint32_t> items;
            std::vector<size_t> starts;
            PartitionByBucket(
                headCount, kBucketBits, [&](size_t h) { return headHash(h) >> (64 - kBucketBits); },
                items, starts);
            ForEachBucket(starts.size() - 1, headCount, [&](size_t b) {
                const size_t size = starts[b + 1] - starts[b];
                size_t slots = 4;
                while (slots < 2 * size)
                    slots <<= 1;
                std::vector<PositionSlot> table(slots, PositionSlot{{0, 0, 0}, kNoIndex});
                for (size_t k = starts[b]; k < starts[b + 1]; ++k) {
                    const uint32_t h = items[k];
                    const float* p = &headPos[3 * size_t(h)];
                    firstHead[h] = h;
                    if (std::isnan(p[0]) || std::isnan(p[1]) || std::isnan(p[2])) continue;
                    PositionSlot& slot = FindSlot(table.data(), slots - 1, p);
                    if (slot.id == kNoIndex)
                        slot = PositionSlot{{p[0], p[1], p[2]}, h};
                    else
                        firstHead[h] = slot.id;
                }
            });
        }
        meter.Part(8);

        // Distinct positions numbered in the order of their first corner.
        const unsigned headParts = WorkerCount(headCount, 1 << 16);
        std::vector<size_t> partStart(headParts + 1, 0);
        ParallelRanges(headCount, headParts, [&](size_t begin, size_t end, unsigned part) {
            size_t n = 0;
            for (size_t h = begin; h < end; ++h)
                n += firstHead[h] == h;
            partStart[part + 1] = n;
        });
        for (unsigned p = 0; p < headParts; ++p)
            partStart[p + 1] += partStart[p];
        const size_t uniques = partStart[headParts];
        tBigArray<float> upos(3 * uniques);
        tBigArray<uint32_t> uniqueOfHead(headCount);
        ParallelRanges(headCount, headParts, [&](size_t begin, size_t end, unsigned part) {
            size_t u = partStart[part];
            for (size_t h = begin; h < end; ++h) {
                if (firstHead[h] != h) continue;
                uniqueOfHead[h] = uint32_t(u);
                std::copy(&headPos[3 * h], &headPos[3 * h] + 3, &upos[3 * u]);
                ++u;
            }
        });
        headPos.Release();
        ParallelFor(headCount, [&](size_t begin, size_t end, unsigned) {
            for (size_t h = begin; h < end; ++h)
                firstHead[h] = uniqueOfHead[firstHead[h]];  // the first head is numbered
        });
        uniqueOfHead.Release();
        ParallelFor(count, [&](size_t begin, size_t end, unsigned) {
            for (size_t i = begin; i < end; ++i)
                headOf[i] = firstHead[headOf[i]];
        });
        firstHead.Release();
        tBigArray<uint32_t>& uniqueOfCorner = headOf;

        // 3. Distinct positions within the tolerance of each other: mark those that have any
        // such neighbour; all others are stored as they are.
        tBigArray<uint32_t> representative(uniques);
        ParallelFor(uniques, [&](size_t begin, size_t end, unsigned) {
            for (size_t u = begin; u < end; ++u)
                representative[u] = uint32_t(u);
        });
        if (tolerance > 0 && uniques > 1) {
            const WeldGrid grid{1.0 / (double(tolerance) * 128.0), double(tolerance) * 1.001};
            auto cellOf = [&](size_t u) {
                const float* p = &upos[3 * u];
                return CellKey{{grid.CellOf(p[0]), grid.CellOf(p[1]), grid.CellOf(p[2])}};
            };
            // The positions sorted by their cell's hash (positions of one cell side by side),
            // each entry with its position, so that the pass below reads them in order. Cells
            // with the same hash only add candidates that the exact test turns down.
            struct Entry {
                uint64_t cell;
                float p[3];
                uint32_t unique;
            };
            tBigArray<uint64_t> cellHash(uniques);
            ParallelFor(uniques, [&](size_t begin, size_t end, unsigned) {
                for (size_t u = begin; u < end; ++u)
                    cellHash[u] = cellOf(u).Hash();
            });
            constexpr unsigned kCellBucketBits = 12;
            auto bucketOf = [](uint64_t hash) { return hash >> (64 - kCellBucketBits); };
            tBigArray<uint32_t> items;
            std::vector<size_t> starts;
            PartitionByBucket(
                uniques, kCellBucketBits, [&](size_t u) { return bucketOf(cellHash[u]); }, items,
                starts);
            tBigArray<Entry> entries(uniques);
            ForEachBucket(starts.size() - 1, uniques, [&](size_t b) {
                for (size_t k = starts[b]; k < starts[b + 1]; ++k) {
                    const uint32_t u = items[k];
                    entries[k] =
                        Entry{cellHash[u], {upos[3 * u], upos[3 * u + 1], upos[3 * u + 2]}, u};
                }
                std::sort(entries.begin() + starts[b], entries.begin() + starts[b + 1],
                          [](const Entry& a, const Entry& c) {
                              return a.cell < c.cell || (a.cell == c.cell && a.unique < c.unique);
                          });
            });
            items.Release();
            cellHash.Release();
            meter.Part(8);
            auto cellRange = [&](uint64_t cell) {
                const size_t b = bucketOf(cell);
                auto lo =
                    std::lower_bound(entries.begin() + starts[b], entries.begin() + starts[b + 1],
                                     cell, [](const Entry& e, uint64_t k) { return e.cell < k; });
                auto hi = lo;
                while (hi != entries.begin() + starts[b + 1] && hi->cell == cell)
                    ++hi;
                return std::pair{lo, hi};
            };
            auto near3 = [&](const float* p, const float* q) {
                return std::fabs(p[0] - q[0]) < tolerance && std::fabs(p[1] - q[1]) < tolerance &&
                       std::fabs(p[2] - q[2]) < tolerance;
            };
            auto within = [&](size_t a, size_t c) { return near3(&upos[3 * a], &upos[3 * c]); };
            auto forEachCell = [&](const float* p, auto&& f) {
                int64_t lo[3], hi[3];
                for (int a = 0; a < 3; ++a)
                    grid.Span(p[a], lo[a], hi[a]);
                for (int64_t i = lo[0]; i <= hi[0]; ++i)
                    for (int64_t j = lo[1]; j <= hi[1]; ++j)
                        for (int64_t k = lo[2]; k <= hi[2]; ++k)
                            if (!f(CellKey{{i, j, k}})) return;
            };
            // A crowded cell marks without looking closer; the exact pass below decides.
            constexpr size_t kCrowded = 64;
            tBigArray<uint8_t> near(uniques);
            ParallelFor(uniques, [&](size_t begin, size_t end, unsigned) {
                size_t bucket = 0;
                for (size_t k = begin; k < end; ++k) {
                    const Entry& e = entries[k];
                    while (starts[bucket + 1] <= k)
                        ++bucket;
                    // False when an entry in [lo, hi) lies within the tolerance of e, or when
                    // there are too many to look at.
                    auto apart = [&](const Entry* lo, const Entry* hi) {
                        if (size_t(hi - lo) > kCrowded) return false;
                        for (const Entry* o = lo; o != hi; ++o)
                            if (o->unique != e.unique && near3(e.p, o->p)) return false;
                        return true;
                    };
                    // The own cell from the entry's neighbours, other cells by looking them up.
                    const Entry* first = entries.begin() + starts[bucket];
                    const Entry* last = entries.begin() + starts[bucket + 1];
                    const Entry* lo = &e;
                    const Entry* hi = lo + 1;
                    while (lo > first && (lo - 1)->cell == e.cell && size_t(hi - lo) <= kCrowded)
                        --lo;
                    while (hi < last && hi->cell == e.cell && size_t(hi - lo) <= kCrowded)
                        ++hi;
                    if (!apart(lo, hi)) {
                        near[e.unique] = 1;
                        continue;
                    }
                    forEachCell(e.p, [&](const CellKey& cell) {
                        const uint64_t hash = cell.Hash();
                        if (hash == e.cell) return true;
                        auto [from, to] = cellRange(hash);
                        if (!apart(from, to)) return !(near[e.unique] = 1);
                        return true;
                    });
                }
            });
            entries.Release();
            meter.Part(8);
            // In order of first appearance, a marked position merges with the stored marked
            // position of lowest number within the tolerance, or is stored itself. Positions
            // that are not marked have no neighbour and cannot be a partner.
            std::unordered_map<CellKey, std::vector<uint32_t>, CellKeyHash> stored;
            for (size_t u = 0; u < uniques; ++u) {
                if (!near[u]) continue;
                uint32_t best = kNoIndex;
                forEachCell(&upos[3 * u], [&](const CellKey& cell) {
                    auto it = stored.find(cell);
                    if (it == stored.end()) return true;
                    for (uint32_t s : it->second) {
                        if (s >= best) break;
                        if (within(u, s)) {
                            best = s;
                            break;
                        }
                    }
                    return true;
                });
                if (best != kNoIndex)
                    representative[u] = best;
                else
                    stored[cellOf(u)].push_back(uint32_t(u));
            }
        }

        // 4. Vertex numbers for the stored positions, then for every corner.
        tBigArray<uint32_t> vertexOf(uniques);
        uint32_t vertexCount = 0;
        for (size_t u = 0; u < uniques; ++u)
            vertexOf[u] = representative[u] == u ? vertexCount++ : vertexOf[representative[u]];
        if (!vertices_.Resize(vertexCount, false)) throw std::bad_alloc();  // all written below
        ParallelFor(uniques, [&](size_t begin, size_t end, unsigned) {
            for (size_t u = begin; u < end; ++u) {
                if (representative[u] != u) continue;
                cVertex& v = vertices_[vertexOf[u]];
                v = cVertex();
                v.x = upos[3 * u], v.y = upos[3 * u + 1], v.z = upos[3 * u + 2];
                v.index = vertexOf[u];
            }
        });
        ParallelFor(count, [&](size_t begin, size_t end, unsigned) {
            for (size_t i = begin; i < end; ++i)
                uniqueOfCorner[i] = vertexOf[uniqueOfCorner[i]];
        });
        indices = std::move(uniqueOfCorner);
        boundsValid = false;
        meter.Finish();
        return true;
    } catch (const std::bad_alloc&) {
        Clear();
        return false;
    } catch (const stWeldStopped&) {
        Clear();
        return false;
    }
}

void cPointCloud::ClearVertexFlags(uint32_t mask) {
    vertices_.ForEach([&](cVertex& v) { v.flags &= ~mask; });
}
void cPointCloud::SelectAllVertices() {
    vertices_.ForEach([](cVertex& v) { v.flags |= kVertexSelected; });
}
void cPointCloud::DeselectAllVertices() {
    vertices_.ForEach([](cVertex& v) { v.flags &= ~kVertexSelected; });
}

uint32_t cPointCloud::ClaimMark(uint8_t& used) {
    uint32_t u = used;
    uint32_t c = u + 1;
    while (c & u)
        c <<= 1;
    used = static_cast<uint8_t>((u | c) & 0xFF);
    return c;
}

void cPointCloud::ReleaseMark(uint8_t& used, uint32_t mark) {
    used = static_cast<uint8_t>(used & ~(mark & 0xFF));
}

namespace {

// The register that every running viewer of this user shares. When it cannot be had, this
// viewer keeps its marks to itself: the marks are only ever set on a viewer's own vertices, so
// nothing goes wrong, but the failure is said once on the error output.
struct stSharedMarks {
    std::string fileError;
    cMarkRegister marks;
    std::string error;

    stSharedMarks() : marks(DefaultMarkRegisterFile(&fileError)) {
        if (marks.IsShared()) return;
        error = fileError.empty()
                    ? marks.Error()
                    : "The shared vertex-mark register cannot be placed: " + fileError;
        std::fprintf(stderr, "%s; vertex marks are kept for this viewer alone\n", error.c_str());
    }
};

stSharedMarks& SharedMarks() {
    static stSharedMarks shared;
    return shared;
}

}  // namespace

uint32_t cPointCloud::ClaimVertexMark() {
    return SharedMarks().marks.Claim();
}

void cPointCloud::ReleaseVertexMark(uint32_t mark) {
    SharedMarks().marks.Release(mark);
}

const std::string& cPointCloud::VertexMarkRegisterError() {
    return SharedMarks().error;
}

void cPointCloudIterator::SkipHidden() {
    while (index_ < count_ && (cloud_->Vertex(index_).flags & kVertexHidden))
        ++index_;
}

void cPointCloudIterator::First() {
    count_ = cloud_ ? cloud_->GetVertexCount() : 0;
    index_ = 0;
    SkipHidden();
}

void cPointCloudIterator::Next() {
    ++index_;
    SkipHidden();
}

void cPointCloudIterator::CurrentPosition(float out[3]) {
    const cVertex& v = cloud_->Vertex(index_);
    const double p[3] = {v.x, v.y, v.z};
    double q[3];
    transform_.Apply(p, q);
    for (int a = 0; a < 3; ++a)
        out[a] = float(q[a]);
}

}  // namespace meshview
