#include "solidview/scope/edges.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

#include <sys/mman.h>
#include <numbers>

namespace solidview::scope {
namespace {

// The entry indices of edge record r: the edges of triangle t = r / 3 are (b, b + 1),
// (b + 1, b + 2) and (b, b + 2) with b = 3t.
struct EdgeEnds {
    uint32_t first, second;
};

inline EdgeEnds endsOf(size_t record) {
    const auto base = static_cast<uint32_t>(record / 3 * 3);
    switch (record % 3) {
        case 0:
            return {base, base + 1};
        case 1:
            return {base + 1, base + 2};
        default:
            return {base, base + 2};
    }
}

// A large buffer straight from the system, in huge pages where it can have them: it is written
// all over, and on some machines the first touches of small pages cost more than the work.
class ItemBuffer {
public:
    explicit ItemBuffer(size_t bytes) : size_((bytes + kHuge - 1) / kHuge * kHuge) {
        if (size_ == 0) return;
        data_ = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (data_ == MAP_FAILED) throw std::bad_alloc();
        madvise(data_, size_, MADV_HUGEPAGE);  // a hint: without huge pages it works as well
    }
    ItemBuffer(ItemBuffer&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    ItemBuffer& operator=(ItemBuffer&& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        return *this;
    }
    ~ItemBuffer() {
        if (data_) munmap(data_, size_);
    }
    void* data() const { return data_; }

private:
    static constexpr size_t kHuge = 2 << 20;
    void* data_ = nullptr;
    size_t size_ = 0;
};

// An edge as the bits of its endpoints' floats, the smaller point first, so that equal bits mean
// the same edge whichever way round the triangles name it. -0 is taken as 0 (they are equal
// floats); an edge with a NaN coordinate equals no other edge.
struct EdgeKey {
    std::array<uint32_t, 6> bits;
    bool nan;
};

[[gnu::always_inline]] inline bool pointBits(const float* vertices, uint32_t entry,
                                             uint32_t* bits) {
    std::memcpy(bits, vertices + 3 * static_cast<size_t>(entry), 12);
    bool nan = false;
    for (int i = 0; i < 3; ++i) {
        if (bits[i] == 0x80000000u) bits[i] = 0;
        nan |= (bits[i] & 0x7fffffffu) > 0x7f800000u;
    }
    return nan;
}

[[gnu::always_inline]] inline EdgeKey keyOf(const float* vertices, uint32_t record) {
    const EdgeEnds ends = endsOf(record);
    uint32_t a[3], b[3];
    const bool nan = pointBits(vertices, ends.first, a) | pointBits(vertices, ends.second, b);
    const bool aFirst = std::lexicographical_compare(a, a + 3, b, b + 3);
    const uint32_t* low = aFirst ? a : b;
    const uint32_t* high = aFirst ? b : a;
    return {{low[0], low[1], low[2], high[0], high[1], high[2]}, nan};
}

inline uint64_t mix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

constexpr uint32_t kNanHash = 0;  // records that match nothing carry no other hash

// ---- the earlier method, kept for comparison ----

struct MidpointRecord {
    std::array<float, 3> key;
    int32_t first, second;
};

// Quicksort on the middle element of records [l, r] by one key component.
void QuickSortEdgeKeys(std::vector<MidpointRecord>& records, ptrdiff_t l, ptrdiff_t r, int axis) {
    ptrdiff_t i = l;
    do {
        i = l;
        ptrdiff_t j = r;
        const float pivot = records[static_cast<size_t>((l + r) / 2)].key[axis];
        do {
            while (records[i].key[axis] < pivot)
                ++i;
            while (records[j].key[axis] > pivot)
                --j;
            if (i <= j) {
                std::swap(records[i], records[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (l < j) QuickSortEdgeKeys(records, l, j, axis);
        l = i;
    } while (i < r);
}

// Sorts every maximal run of three or more records whose components before `axis` are equal.
void sortRuns(std::vector<MidpointRecord>& records, int axis) {
    auto sameBefore = [axis](const MidpointRecord& a, const MidpointRecord& b) {
        for (int k = 0; k < axis; ++k)
            if (!(a.key[k] == b.key[k])) return false;
        return true;
    };
    size_t i = 0;
    while (i < records.size()) {
        size_t j = i + 1;
        while (j < records.size() && sameBefore(records[j], records[i]))
            ++j;
        if (j - i >= 3)
            QuickSortEdgeKeys(records, static_cast<ptrdiff_t>(i), static_cast<ptrdiff_t>(j - 1),
                              axis);
        i = j;
    }
}

// An edge record as the grouping needs it, so that it reads nothing else: its endpoints' bits
// (smaller point first), its record number and its triangle's facet normal.
struct EdgeItem {
    std::array<uint32_t, 6> bits;
    uint32_t record;
    float normal[3];
};

inline bool sameBits(const std::array<uint32_t, 6>& a, const std::array<uint32_t, 6>& b) {
    return ((a[0] ^ b[0]) | (a[1] ^ b[1]) | (a[2] ^ b[2]) | (a[3] ^ b[3]) | (a[4] ^ b[4]) |
            (a[5] ^ b[5])) == 0;
}

// Groups the items of one bucket (in ascending record order) into edges with a small
// open-addressing table and classifies each edge: one record, or three and more, an open edge
// (the first record's pair); two records a feature edge when the surface bends there.
class BucketGrouper {
public:
    explicit BucketGrouper(EdgeLists& out) : out_(out) {}

    void group(const EdgeItem* items, size_t count) {
        size_t size = 16;
        while (size < 2 * count)
            size *= 2;
        slots_.assign(size, -1);
        groups_.clear();
        const size_t mask = size - 1;
        for (size_t i = 0; i < count; ++i) {
            const EdgeItem& item = items[i];
            const auto index = static_cast<uint32_t>(i);
            const uint32_t hash = hashOfBits(item.bits);
            if (hash == kNanHash) {  // equals no other edge
                groups_.push_back({index, 0, 1});
                continue;
            }
            for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
                const int32_t g = slots_[slot];
                if (g < 0) {
                    slots_[slot] = static_cast<int32_t>(groups_.size());
                    groups_.push_back({index, 0, 1});
                    break;
                }
                Group& found = groups_[g];
                if (sameBits(items[found.first].bits, item.bits)) {
                    if (found.count == 1) found.second = index;
                    ++found.count;
                    break;
                }
            }
        }
        for (const Group& g : groups_) {
            const EdgeItem& lower = items[g.first];
            const EdgeEnds ends = endsOf(lower.record);
            if (g.count == 2) {
                const EdgeItem& upper = items[g.second];
                if (IsSharpEdge({lower.normal[0], lower.normal[1], lower.normal[2]},
                                {upper.normal[0], upper.normal[1], upper.normal[2]}))
                    out_.feature.insert(out_.feature.end(),
                                        {int32_t(ends.first), int32_t(ends.second)});
            } else {
                out_.open.insert(out_.open.end(), {int32_t(ends.first), int32_t(ends.second)});
            }
        }
    }

    static uint32_t hashOfBits(const std::array<uint32_t, 6>& k) {
        for (uint32_t i = 0; i < 6; ++i)
            if ((k[i] & 0x7fffffffu) > 0x7f800000u) return kNanHash;
        const uint64_t v = (k[0] | uint64_t(k[1]) << 32) * 0x9e3779b97f4a7c15ULL +
                           (k[2] | uint64_t(k[3]) << 32) * 0xc2b2ae3d27d4eb4fULL +
                           (k[4] | uint64_t(k[5]) << 32) * 0x165667b19e3779f9ULL;
        return static_cast<uint32_t>(mix(v) >> 32) | 1;  // never kNanHash
    }

private:
    struct Group {
        uint32_t first, second, count;
    };

    EdgeLists& out_;
    std::vector<int32_t> slots_;
    std::vector<Group> groups_;
};

}  // namespace

bool IsSharpEdge(Vec3f lower, Vec3f upper) {
    const double product =
        double(lower.x) * upper.x + double(lower.y) * upper.y + double(lower.z) * upper.z;
    if (!(product >= -1.0 && product <= 1.0)) return false;
    // Clear of the limit, the cosine decides without the arc cosine.
    static const double clearlyFlat =
        std::cos((kFeatureAngleDegrees - 0.01) * std::numbers::pi / 180);
    static const double clearlySharp =
        std::cos((kFeatureAngleDegrees + 0.01) * std::numbers::pi / 180);
    if (product >= clearlyFlat) return false;
    if (product <= clearlySharp) return true;
    const auto degrees = static_cast<float>(std::acos(product) * 180.0 / std::numbers::pi);
    return degrees > kFeatureAngleDegrees;
}

// Edges are found without reading the mesh at random, which large meshes pay dearly for: the
// records are spread by their hash over 256 buckets, each record carrying what its grouping
// needs, and each bucket is then grouped in the processor's cache. The buckets are filled a
// group of them at a time into one reused buffer of about 32 MB, so that little fresh memory is
// touched: first touches of memory cost more than the work on some machines.
EdgeLists FindEdges(const std::vector<float>& vertices, const std::vector<float>& normals) {
    EdgeLists out;
    const size_t triangles = vertices.size() / 9;
    const size_t records = 3 * triangles;
    if (records == 0 || normals.size() < vertices.size()) return out;
    if (records > 0xffffffffu) throw std::length_error("too many triangles");

    int bucketBits = 0;
    while (bucketBits < 8 && (records >> bucketBits) > 4096)
        ++bucketBits;
    const size_t buckets = size_t(1) << bucketBits;
    auto bucketOf = [bucketBits](uint32_t hash) -> size_t {
        return bucketBits == 0 ? 0 : hash >> (32 - bucketBits);
    };
    const float* v = vertices.data();

    ItemBuffer hashBuffer(records * sizeof(uint32_t));
    auto* hashes = static_cast<uint32_t*>(hashBuffer.data());
    std::vector<size_t> counts(buckets, 0);
    for (size_t r = 0; r < records; ++r) {
        hashes[r] = BucketGrouper::hashOfBits(keyOf(v, static_cast<uint32_t>(r)).bits);
        ++counts[bucketOf(hashes[r])];
    }

    constexpr size_t kBufferBytes = 32 << 20;
    size_t groups = 1;  // of buckets, filled one after the other
    while (groups < buckets && records * sizeof(EdgeItem) / groups > kBufferBytes)
        groups *= 2;
    const size_t perGroup = buckets / groups;
    size_t largest = 0;
    for (size_t g = 0; g < groups; ++g) {
        size_t size = 0;
        for (size_t b = g * perGroup; b < (g + 1) * perGroup; ++b)
            size += counts[b];
        largest = std::max(largest, size);
    }
    ItemBuffer buffer(largest * sizeof(EdgeItem));
    auto* items = static_cast<EdgeItem*>(buffer.data());

    out.feature.reserve(records / 2);
    BucketGrouper grouper(out);
    std::vector<size_t> starts(perGroup + 1), next(perGroup);
    for (size_t g = 0; g < groups; ++g) {
        const size_t first = g * perGroup;
        starts[0] = 0;
        for (size_t b = 0; b < perGroup; ++b)
            starts[b + 1] = starts[b] + counts[first + b];
        std::copy(starts.begin(), starts.end() - 1, next.begin());
        for (size_t r = 0; r < records; ++r) {
            const size_t b = bucketOf(hashes[r]);
            if (b / perGroup != g) continue;
            EdgeItem& item = items[next[b - first]++];
            item.bits = keyOf(v, static_cast<uint32_t>(r)).bits;
            item.record = static_cast<uint32_t>(r);
            std::memcpy(item.normal, normals.data() + 3 * (r / 3 * 3), sizeof item.normal);
        }
        for (size_t b = 0; b < perGroup; ++b)
            grouper.group(items + starts[b], starts[b + 1] - starts[b]);
    }
    return out;
}

void ExtractFeatureEdges(TCW3D& part) {
    EdgeLists edges = FindEdges(part.vertices, part.normals);
    part.featureEdges = std::move(edges.feature);
    part.openEdges = std::move(edges.open);
}

EdgeLists FindEdgesByMidpoint(const std::vector<float>& vertices,
                              const std::vector<float>& normals) {
    EdgeLists out;
    const size_t triangles = vertices.size() / 9;
    if (triangles == 0 || normals.size() < vertices.size()) return out;
    std::vector<MidpointRecord> records(3 * triangles);
    auto at = [&](size_t entry, int axis) { return vertices[3 * entry + axis]; };
    for (size_t r = 0; r < records.size(); ++r) {
        const EdgeEnds ends = endsOf(r);
        for (int axis = 0; axis < 3; ++axis)
            records[r].key[axis] = at(ends.first, axis) + at(ends.second, axis);
        records[r].first = static_cast<int32_t>(ends.first);
        records[r].second = static_cast<int32_t>(ends.second);
    }
    QuickSortEdgeKeys(records, 0, static_cast<ptrdiff_t>(records.size()) - 1, 0);
    sortRuns(records, 1);
    sortRuns(records, 2);

    auto normalAt = [&](int32_t entry) {
        const float* n = normals.data() + 3 * static_cast<size_t>(entry);
        return Vec3f{n[0], n[1], n[2]};
    };
    auto sameKey = [](const MidpointRecord& a, const MidpointRecord& b) {
        return a.key[0] == b.key[0] && a.key[1] == b.key[1] && a.key[2] == b.key[2];
    };
    ptrdiff_t i = static_cast<ptrdiff_t>(records.size()) - 1;
    while (i >= 0) {
        ptrdiff_t j = i;
        while (j > 0 && sameKey(records[j - 1], records[i]))
            --j;
        const ptrdiff_t size = i - j + 1;
        if (size == 2) {
            if (IsSharpEdge(normalAt(records[j].first), normalAt(records[i].first))) {
                out.feature.push_back(records[j].first);
                out.feature.push_back(records[j].second);
            }
        } else {
            const MidpointRecord& kept = records[size == 1 ? i : j];
            out.open.push_back(kept.first);
            out.open.push_back(kept.second);
        }
        i = j - 1;
    }
    return out;
}

}  // namespace solidview::scope
