/*
 * Checks how a textured mesh keeps its materials and the range of texture triangles each one
 * covers. A textured triangle may add a plain triangle with no texture triangle, so the two lists
 * have separate indexes, and the material ranges use the texture one. The selected material
 * decides whose range grows.
 */
#include "meshview/model/textured_mesh.h"

#include <gtest/gtest.h>

using namespace meshview;

namespace {
// Lays six vertices on a 3 by 2 grid, where i / 3 is meant as integer division: vertex 4 becomes
// (1, 1). Texture coordinates have only indexes 0 to 3.
void Square(cTexturedMesh& mesh) {
    for (int i = 0; i < 6; ++i)
        mesh.AddVertex(float(i % 3), float(i / 3), 0, false, 0);
    for (int i = 0; i < 4; ++i)
        mesh.AddTexCoord(float(i), 0);
}
struct Owner : ITextureOwner {
    std::vector<int32_t> deleted;
    void DeleteTexture(int32_t handle) override { deleted.push_back(handle); }
};
}  // namespace

TEST(TexturedMesh, MaterialsAreFoundIgnoringCase) {
    cTexturedMesh mesh;
    mesh.AddMaterial(L"Steel");
    mesh.AddMaterial(L"STEEL");
    mesh.SelectMaterial(L"sTeEl");
    EXPECT_EQ(mesh.CurrentMaterial(), 0);
    mesh.SelectMaterial(L"wood");
    EXPECT_EQ(mesh.CurrentMaterial(), -1);
    EXPECT_FALSE(mesh.HasAllTextures());
    EXPECT_EQ(mesh.AddMaterial(std::wstring(3000, L'n'))->name.size(), kMaterialNameChars);
}

TEST(TexturedMesh, RangesCoverTheTextureTrianglesAddedWhileCurrent) {
    cTexturedMesh mesh;
    Square(mesh);
    mesh.AddMaterial(L"a");
    mesh.AddMaterial(L"b");
    // Partly given texture coordinates: a triangle but no texture triangle, and no range yet.
    EXPECT_TRUE(mesh.AddTexturedTriangle(0, 1, 4, 0, kNoIndex, 2));
    EXPECT_EQ(mesh.TexTriangles().Count(), 0u);
    EXPECT_EQ(mesh.Materials()[1].firstTriangle, 0xFFFFFFFFu);
    // No material selected: the last material's range grows.
    mesh.AddTexturedTriangle(0, 4, 3, 0, 1, 2);
    EXPECT_EQ(mesh.Materials()[1].firstTriangle, 0u);
    mesh.SelectMaterial(L"A");
    mesh.AddTexturedTriangle(1, 2, 5, 1, 2, 3);
    mesh.AddTexturedTriangle(1, 1, 5, 1, 2, 3);  // refused: no texture triangle, no range change
    EXPECT_EQ(mesh.GetTriangleCount(), 3u);
    EXPECT_EQ(mesh.TexTriangles().Count(), 2u);
    // Texture triangle 1 points at triangle 2, because triangle 0 has no texture triangle: the
    // range checked below holds 1, not 2.
    EXPECT_EQ(mesh.TexTriangles()[1].triangle, 2u);
    EXPECT_EQ(mesh.Materials()[0].firstTriangle, 1u);
    EXPECT_EQ(mesh.Materials()[0].lastTriangle, 1u);
    // A face with some coordinates missing still widens the current range.
    mesh.AddTexturedTriangle(1, 5, 4, kNoIndex, kNoIndex, kNoIndex);
    EXPECT_EQ(mesh.Materials()[0].lastTriangle, 1u);
}

TEST(TexturedMesh, ClearKeepsTextureTrianglesUntilClearAll) {
    cTexturedMesh mesh;
    Square(mesh);
    mesh.AddMaterial(L"a")->textureHandle = 7;
    mesh.AddTexturedTriangle(0, 1, 4, 0, 1, 2);
    EXPECT_TRUE(mesh.HasAllTextures());
    // Declared after the mesh, the owner is destroyed first, so the mesh must have let go of it by
    // then; Clear both passes handle 7 to it and drops the pointer.
    Owner owner;
    mesh.SetTextureOwner(&owner);
    mesh.Clear();
    EXPECT_EQ(owner.deleted, std::vector<int32_t>{7});
    EXPECT_EQ(mesh.TextureOwner(), nullptr);
    EXPECT_EQ(mesh.TexTriangles().Count(), 1u);
    EXPECT_EQ(mesh.TexCoords().Count(), 0u);
    EXPECT_TRUE(mesh.Materials().empty());
    mesh.ClearAll();
    EXPECT_EQ(mesh.TexTriangles().Count(), 0u);
}
