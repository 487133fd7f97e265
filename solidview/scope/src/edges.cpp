#include "solidview/scope/edges.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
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

// A large zeroed buffer straight from the system, in huge pages where it can have them: the
// edge table is touched all over at random, and page faults of small pages would cost more
// than the work itself.
class ZeroedBuffer {
public:
    explicit ZeroedBuffer(size_t bytes) : size_((bytes + kHuge - 1) / kHuge * kHuge) {
        if (size_ == 0) return;
        data_ = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (data_ == MAP_FAILED) throw std::bad_alloc();
        madvise(data_, size_, MADV_HUGEPAGE);  // a hint: without huge pages it works as well
    }
    ZeroedBuffer(ZeroedBuffer&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    ZeroedBuffer& operator=(ZeroedBuffer&& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        return *this;
    }
    ~ZeroedBuffer() {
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

inline bool pointBits(const float* vertices, uint32_t entry, uint32_t* bits) {
    std::memcpy(bits, vertices + 3 * static_cast<size_t>(entry), 12);
    bool nan = false;
    for (int i = 0; i < 3; ++i) {
        if (bits[i] == 0x80000000u) bits[i] = 0;
        nan |= (bits[i] & 0x7fffffffu) > 0x7f800000u;
    }
    return nan;
}

inline EdgeKey keyOf(const float* vertices, uint32_t record) {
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

inline uint32_t hashOf(const EdgeKey& key) {
    if (key.nan) return kNanHash;
    const auto& k = key.bits;
    uint64_t v = mix(k[0] | uint64_t(k[1]) << 32);
    v = mix(v ^ (k[2] | uint64_t(k[3]) << 32));
    v = mix(v ^ (k[4] | uint64_t(k[5]) << 32));
    return static_cast<uint32_t>(v >> 32) | 1;  // never kNanHash
}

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

}  // namespace

bool IsSharpEdge(Vec3f lower, Vec3f upper) {
    const double product =
        double(lower.x) * upper.x + double(lower.y) * upper.y + double(lower.z) * upper.z;
    if (!(product >= -1.0 && product <= 1.0)) return false;
    const auto degrees = static_cast<float>(std::acos(product) * 180.0 / std::numbers::pi);
    return degrees > kFeatureAngleDegrees;
}

// One pass over the records in file order with an open-addressing table of the edges seen so
// far (hash and first record). The second record of an edge settles at once whether the surface
// bends there, while both triangles are likely still in the processor's cache; a third makes it
// an open edge. A last pass in file order writes the edges.
EdgeLists FindEdges(const std::vector<float>& vertices, const std::vector<float>& normals) {
    EdgeLists out;
    const size_t triangles = vertices.size() / 9;
    const size_t records = 3 * triangles;
    if (records == 0 || normals.size() < vertices.size()) return out;
    // Record numbers and their marks share 32 bits (far more triangles than memory holds).
    constexpr uint32_t kJoined = 0xffffffffu, kAlone = 0xfffffffeu, kMany = 0xfffffffdu;
    constexpr uint32_t kSharp = 0x80000000u;
    if (records >= kSharp) return out;

    size_t size = 16;
    while (size < 2 * records)
        size *= 2;
    const size_t mask = size - 1;
    ZeroedBuffer table(size * sizeof(uint64_t));
    auto* slots = static_cast<uint64_t*>(table.data());
    // Per record: kJoined (it belongs to an earlier record's edge), kAlone (its edge has no other
    // record so far), kMany (three or more), or the second record, with kSharp when the edge is
    // a feature edge.
    ZeroedBuffer marks(records * sizeof(uint32_t));
    auto* partner = static_cast<uint32_t*>(marks.data());
    const float* v = vertices.data();
    auto normalAt = [&](uint32_t entry) {
        const float* n = normals.data() + 3 * static_cast<size_t>(entry);
        return Vec3f{n[0], n[1], n[2]};
    };

    // Hashes are worked out a few records ahead, so that their table slots are on their way
    // into the cache when they are needed.
    constexpr size_t kAhead = 16;
    std::array<uint32_t, kAhead> ahead{};
    auto prepare = [&](size_t r) {
        const uint32_t hash = hashOf(keyOf(v, static_cast<uint32_t>(r)));
        ahead[r % kAhead] = hash;
        __builtin_prefetch(slots + (hash & mask));
    };
    for (size_t r = 0; r < std::min(kAhead, records); ++r)
        prepare(r);

    for (size_t r = 0; r < records; ++r) {
        const uint32_t hash = ahead[r % kAhead];
        if (r + kAhead < records) prepare(r + kAhead);
        const auto record = static_cast<uint32_t>(r);
        if (hash == kNanHash) {
            partner[r] = kAlone;
            continue;
        }
        const EdgeKey key = keyOf(v, record);
        for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const uint64_t entry = slots[slot];
            if (entry == 0) {
                slots[slot] = uint64_t(hash) << 32 | (record + 1);
                partner[r] = kAlone;
                break;
            }
            const auto first = static_cast<uint32_t>(entry) - 1;
            if (static_cast<uint32_t>(entry >> 32) != hash || keyOf(v, first).bits != key.bits)
                continue;
            uint32_t& mark = partner[first];
            if (mark == kAlone) {
                const bool sharp =
                    IsSharpEdge(normalAt(endsOf(first).first), normalAt(endsOf(record).first));
                mark = record | (sharp ? kSharp : 0);
            } else {
                mark = kMany;
            }
            partner[r] = kJoined;
            break;
        }
    }
    table = ZeroedBuffer(0);

    for (size_t r = 0; r < records; ++r) {
        const uint32_t mark = partner[r];
        if (mark == kJoined) continue;
        const EdgeEnds ends = endsOf(r);
        std::vector<int32_t>* list = nullptr;
        if (mark == kAlone || mark == kMany)
            list = &out.open;
        else if (mark & kSharp)
            list = &out.feature;
        if (list) list->insert(list->end(), {int32_t(ends.first), int32_t(ends.second)});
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
