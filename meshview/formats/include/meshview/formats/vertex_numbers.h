#pragma once
// The vertices of a file that numbers them (OBJ, RSM) against those stored in the mesh: a vertex
// with a coordinate that is no finite number is not stored, so the file's later numbers shift.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "meshview/model/point_cloud.h"

namespace meshview {

class cVertexNumbers {
public:
    // `stored` vertices counted already, none of them left out.
    explicit cVertexNumbers(uint64_t stored = 0) : count_(stored) {}
    // Counts the file's next vertex; false when it is left out. Throws std::bad_alloc.
    bool Add(float x, float y, float z) {
        const bool finite = std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
        if (!finite) left_.push_back(count_);
        ++count_;
        return finite;
    }
    // The file's vertices so far, those left out included.
    uint64_t Count() const { return count_; }
    uint64_t LeftOut() const { return left_.size(); }
    // The mesh's index of the file's vertex `index` (below Count()); kNoIndex when it was left out.
    uint32_t MeshIndex(uint64_t index) const {
        if (left_.empty()) return uint32_t(index);
        const auto at = std::lower_bound(left_.begin(), left_.end(), index);
        if (at != left_.end() && *at == index) return kNoIndex;
        return uint32_t(index - uint64_t(at - left_.begin()));
    }

private:
    uint64_t count_ = 0;
    std::vector<uint64_t> left_;  // ascending
};

}  // namespace meshview
