#pragma once
// A mesh that can also carry texture coordinates, per-triangle texture-coordinate triples and
// materials with texture pictures, as read from OBJ and MTL files.

#include <string>
#include <vector>

#include "meshview/model/image.h"
#include "meshview/model/mesh.h"

namespace meshview {

// Holds the texture handles of the materials (the renderer); asked to delete them on Clear.
class ITextureOwner {
public:
    virtual ~ITextureOwner() = default;
    virtual void DeleteTexture(int32_t handle) = 0;
};

constexpr size_t kMaterialNameChars = 2047;

struct stMaterial {
    cRGBImage picture;
    std::wstring name;  // at most 2047 characters
    int32_t textureHandle = -1;
    uint32_t firstTriangle = 0xFFFFFFFFu;  // texture-triangle range of the material
    uint32_t lastTriangle = 0;
};

struct stTexTriangle {
    uint32_t t[3] = {0, 0, 0};  // texture-coordinate indices of corners a, b, c
    uint32_t triangle = 0;      // the triangle's index in the mesh
};

struct stTexCoord {
    float u = 0, v = 0;
};

class cTexturedMesh : public cMesh {
public:
    cTexturedMesh();
    ~cTexturedMesh() override;

    void* QueryInterface(const stGUID& id) override;
    void ClearAll() override;
    void Clear() override;

    bool AddTexCoord(float u, float v);
    // The new material, or none when memory ran out.
    stMaterial* AddMaterial(const std::wstring& name);
    void SelectMaterial(const std::wstring& name);
    // Texture-coordinate indices of -1 (kNoIndex) are "not given".
    bool AddTexturedTriangle(uint32_t a, uint32_t b, uint32_t c, uint32_t ta, uint32_t tb,
                             uint32_t tc);

    bool HasAllTextures() const;
    int32_t CurrentMaterial() const { return currentMaterial_; }
    std::vector<stMaterial>& Materials() { return materials_; }
    tChunkArray<stTexTriangle>& TexTriangles() { return texTriangles_; }
    tChunkArray<stTexCoord>& TexCoords() { return texCoords_; }
    void SetTextureOwner(ITextureOwner* owner) { textureOwner_ = owner; }
    ITextureOwner* TextureOwner() const { return textureOwner_; }

private:
    void ReleaseTextures();

    int32_t currentMaterial_ = -1;
    std::vector<stMaterial> materials_;
    tChunkArray<stTexTriangle> texTriangles_;
    tChunkArray<stTexCoord> texCoords_;
    ITextureOwner* textureOwner_ = nullptr;
};

}  // namespace meshview
