#include "solidview/scope/edges.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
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

// A point as the bits of its three floats, with -0 taken as 0, so that equal bits mean equal
// floats (NaN aside, which equals nothing).
struct PointBits {
    std::array<uint32_t, 3> bits;
    bool nan = false;
    auto operator<=>(const PointBits& other) const { return bits <=> other.bits; }
    bool operator==(const PointBits& other) const { return bits == other.bits; }
};

inline PointBits pointBits(const float* vertices, uint32_t entry) {
    PointBits p;
    std::memcpy(p.bits.data(), vertices + 3 * static_cast<size_t>(entry), 12);
    for (uint32_t& b : p.bits) {
        if (b == 0x80000000u) b = 0;
        if ((b & 0x7fffffffu) > 0x7f800000u) p.nan = true;
    }
    return p;
}

// An edge's endpoints in a fixed order, so that both directions give the same key.
struct EdgeKey {
    PointBits low, high;
    bool sameEdge(const EdgeKey& other) const {
        return !low.nan && !high.nan && !other.low.nan && !other.high.nan && low == other.low &&
               high == other.high;
    }
    auto operator<=>(const EdgeKey& other) const {
        if (auto c = low <=> other.low; c != 0) return c;
        return high <=> other.high;
    }
    bool operator==(const EdgeKey& other) const { return (*this <=> other) == 0; }
};

inline EdgeKey keyOf(const float* vertices, size_t record) {
    const EdgeEnds ends = endsOf(record);
    PointBits a = pointBits(vertices, ends.first), b = pointBits(vertices, ends.second);
    return a < b ? EdgeKey{a, b} : EdgeKey{b, a};
}

inline uint64_t mix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

inline uint32_t hashOf(const EdgeKey& key) {
    const auto& l = key.low.bits;
    const auto& h = key.high.bits;
    uint64_t v = mix(l[0] | uint64_t(l[1]) << 32);
    v = mix(v ^ (l[2] | uint64_t(h[0]) << 32));
    v = mix(v ^ (h[1] | uint64_t(h[2]) << 32));
    return static_cast<uint32_t>(v >> 32);
}

// Sorts (hash << 32 | record) values by their hash, keeping the record order among equal
// hashes: four stable counting passes over the hash bytes.
void sortByHash(std::vector<uint64_t>& items) {
    std::vector<uint64_t> buffer(items.size());
    std::array<std::array<size_t, 256>, 4> counts{};
    for (uint64_t item : items)
        for (int pass = 0; pass < 4; ++pass)
            ++counts[pass][(item >> (32 + 8 * pass)) & 0xff];
    for (int pass = 0; pass < 4; ++pass) {
        size_t offset = 0;
        for (size_t& count : counts[pass]) {
            const size_t n = count;
            count = offset;
            offset += n;
        }
        for (uint64_t item : items)
            buffer[counts[pass][(item >> (32 + 8 * pass)) & 0xff]++] = item;
        items.swap(buffer);
    }
}

class Classifier {
public:
    Classifier(const float* vertices, const float* normals, EdgeLists& out)
        : vertices_(vertices), normals_(normals), out_(out) {}

    // One group of records that are the same edge, in ascending record order.
    void group(const uint32_t* records, size_t count) {
        if (count == 2) {
            const EdgeEnds lower = endsOf(records[0]), upper = endsOf(records[1]);
            if (IsSharpEdge(normalAt(lower.first), normalAt(upper.first))) {
                out_.feature.push_back(static_cast<int32_t>(lower.first));
                out_.feature.push_back(static_cast<int32_t>(lower.second));
            }
            return;
        }
        const EdgeEnds ends = endsOf(records[0]);
        out_.open.push_back(static_cast<int32_t>(ends.first));
        out_.open.push_back(static_cast<int32_t>(ends.second));
    }

    // Records with the same hash, in ascending record order: split them into the groups of
    // edges that are truly the same.
    void sameHash(const uint32_t* records, size_t count) {
        if (count == 1) return group(records, 1);
        run_.clear();
        for (size_t i = 0; i < count; ++i)
            run_.push_back({keyOf(vertices_, records[i]), records[i]});
        if (count > 2)
            std::sort(run_.begin(), run_.end(), [](const Keyed& a, const Keyed& b) {
                if (auto c = a.key <=> b.key; c != 0) return c < 0;
                return a.record < b.record;
            });
        size_t i = 0;
        while (i < run_.size()) {
            size_t j = i + 1;
            while (j < run_.size() && run_[j].key.sameEdge(run_[i].key))
                ++j;
            members_.clear();
            for (size_t k = i; k < j; ++k)
                members_.push_back(run_[k].record);
            group(members_.data(), members_.size());
            i = j;
        }
    }

private:
    struct Keyed {
        EdgeKey key;
        uint32_t record;
    };

    Vec3f normalAt(uint32_t entry) const {
        const float* n = normals_ + 3 * static_cast<size_t>(entry);
        return {n[0], n[1], n[2]};
    }

    const float* vertices_;
    const float* normals_;
    EdgeLists& out_;
    std::vector<Keyed> run_;
    std::vector<uint32_t> members_;
};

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

EdgeLists FindEdges(const std::vector<float>& vertices, const std::vector<float>& normals) {
    EdgeLists out;
    const size_t triangles = vertices.size() / 9;
    const size_t records = 3 * triangles;
    if (records == 0 || normals.size() < vertices.size()) return out;

    std::vector<uint64_t> sorted(records);
    for (size_t r = 0; r < records; ++r)
        sorted[r] = uint64_t(hashOf(keyOf(vertices.data(), r))) << 32 | r;
    sortByHash(sorted);

    Classifier classify(vertices.data(), normals.data(), out);
    std::vector<uint32_t> run;
    size_t i = 0;
    while (i < records) {
        const uint64_t hash = sorted[i] >> 32;
        size_t j = i + 1;
        while (j < records && sorted[j] >> 32 == hash)
            ++j;
        run.clear();
        for (size_t k = i; k < j; ++k)
            run.push_back(static_cast<uint32_t>(sorted[k]));
        classify.sameHash(run.data(), run.size());
        i = j;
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
