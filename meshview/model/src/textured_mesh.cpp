/*
 * Adds texture coordinates, materials and textured triangles to a mesh. Materials are filled in
 * sequence: a material is added or selected, and the textured triangles that follow widen its
 * range of indices into the textured-triangle list. Texture handles are kept in the materials but
 * deleted through the texture owner, so they must be released before the materials are cleared.
 */
#include "meshview/model/textured_mesh.h"

#include <cwctype>

namespace meshview {

cTexturedMesh::cTexturedMesh() = default;

cTexturedMesh::~cTexturedMesh() {
    ReleaseTextures();
}

void* cTexturedMesh::QueryInterface(const stGUID& id) {
    if (id == IID_cTexturedMesh) return this;
    if (id == IID_IBaseAggregate) return static_cast<IBaseAggregate*>(this);
    return cMesh::QueryInterface(id);
}

void cTexturedMesh::ClearAll() {
    Clear();
    InvalidateTopology();
    triangles_.Clear();
    texTriangles_.Clear();
}

void cTexturedMesh::Clear() {
    ReleaseTextures();
    texCoords_.Clear();
    materials_.clear();
    currentMaterial_ = -1;
    cMesh::Clear();
}

// Clearing the owner makes a second call do nothing, so the destructor may follow Clear. A handle
// of -1 means no texture.
void cTexturedMesh::ReleaseTextures() {
    if (!textureOwner_) return;
    for (const stMaterial& m : materials_)
        if (m.textureHandle != -1) textureOwner_->DeleteTexture(m.textureHandle);
    textureOwner_ = nullptr;
}

bool cTexturedMesh::AddTexCoord(float u, float v) {
    return texCoords_.PushBack({u, v});
}

stMaterial* cTexturedMesh::AddMaterial(const std::wstring& name) {
    try {
        materials_.emplace_back();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    stMaterial& m = materials_.back();
    m.name = name.substr(0, kMaterialNameChars);
    return &m;
}

// Compares without regard to case and takes the first match. With no match the index is -1, and
// AddTexturedTriangle falls back to the last material.
void cTexturedMesh::SelectMaterial(const std::wstring& name) {
    auto same = [](const std::wstring& a, const std::wstring& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::towlower(a[i]) != std::towlower(b[i])) return false;
        return true;
    };
    currentMaterial_ = -1;
    for (size_t i = 0; i < materials_.size(); ++i) {
        if (same(materials_[i].name, name)) {
            currentMaterial_ = int32_t(i);
            return;
        }
    }
}

bool cTexturedMesh::AddTexturedTriangle(uint32_t a, uint32_t b, uint32_t c, uint32_t ta,
                                        uint32_t tb, uint32_t tc) {
    // A triangle that the mesh turns down is skipped and still gives true; false comes only from a
    // textured-triangle list that can't grow.
    if (!AddTriangle(a, b, c)) return true;
    if (ta != kNoIndex && tb != kNoIndex && tc != kNoIndex) {
        stTexTriangle t;
        t.t[0] = ta, t.t[1] = tb, t.t[2] = tc;
        // Links to the triangle just added, so nothing may be added in between.
        t.triangle = GetTriangleCount() - 1;
        if (!texTriangles_.PushBack(t)) return false;
    }
    if (texTriangles_.Count() == 0) return true;
    stMaterial* material = currentMaterial_ >= 0 ? &materials_[currentMaterial_]
                           : !materials_.empty() ? &materials_.back()
                                                 : nullptr;
    if (material) {
        uint32_t last = uint32_t(texTriangles_.Count() - 1);
        // Both ends are inclusive: a range of 10 to 12 becomes 10 to 13 when entry 13 arrives.
        material->firstTriangle = std::min(material->firstTriangle, last);
        material->lastTriangle = std::max(material->lastTriangle, last);
    }
    return true;
}

bool cTexturedMesh::HasAllTextures() const {
    if (materials_.empty()) return false;
    for (const stMaterial& m : materials_)
        if (m.textureHandle == -1) return false;
    return true;
}

}  // namespace meshview
