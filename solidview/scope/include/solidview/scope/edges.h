#pragma once
// Feature and open edges of a part that is a plain list of triangles.
//
// Every triangle contributes its three edges. Two triangle edges are the same edge when both
// endpoints match exactly (as 32-bit floats, in either order). An edge of exactly two triangles
// is a feature edge when the triangles' facet normals differ by more than 25 degrees; an edge of
// one triangle, or of three or more, is an open edge (drawn once).

#include <cstdint>
#include <vector>

#include "solidview/scope/part.h"

namespace solidview::scope {

constexpr float kFeatureAngleDegrees = 25.0f;

struct EdgeLists {
    std::vector<int32_t> feature;  // entry index pairs
    std::vector<int32_t> open;
};

// The edges of a triangle list: `vertices` and `normals` hold three floats per entry, three
// entries per triangle.
EdgeLists FindEdges(const std::vector<float>& vertices, const std::vector<float>& normals);

// Fills the part's feature-edge and open-edge arrays.
void ExtractFeatureEdges(TCW3D& part);

// The angle test of an edge shared by two triangles: arccos of the dot product of the facet
// normals as stored (not normalised), in degrees as a 32-bit float, above 25. A dot product
// outside -1..1 gives no angle and no feature edge.
bool IsSharpEdge(Vec3f lower, Vec3f upper);

// The earlier method, for comparison in tests and the benchmark: edges keyed by the sum of their
// endpoints and grouped by a three-pass quicksort (x, then runs of equal x by y, then runs of
// equal x and y by z). Edges that only share a midpoint are taken for one edge there.
EdgeLists FindEdgesByMidpoint(const std::vector<float>& vertices,
                              const std::vector<float>& normals);

}  // namespace solidview::scope
