#pragma once
// The frame-buffer cache: level 0 keeps the 3D picture (colour and depth) of the last full frame,
// so that a frame whose overlays changed restores it instead of drawing the mesh again. Colour is
// copied into textures inside GL; only the depth is read back into memory. (The driver's buffer
// regions of other platforms have no GLX counterpart, so this is the cache in use.)

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "meshview/render/geometry.h"
#include "meshview/render/surface.h"

namespace meshview {

class I3DSceneRenderer;

class IFrameBufferCache {
public:
    virtual ~IFrameBufferCache() = default;
    virtual bool InitCache(I3DSceneRenderer* renderer, uint32_t levels) = 0;
    virtual void FreeCache() = 0;
    virtual uint32_t GetValidLevels() = 0;
    virtual std::wstring DescribeCache() = 0;
    virtual void SaveLevel(uint32_t level, bool back) = 0;
    virtual void RestoreLevel(uint32_t level, bool back) = 0;
};

// The colour of the viewport in 512 x 512 tiles of RGB textures, as many as the viewport needs.
class cGLCache {
public:
    static constexpr int kTileSize = 512;

    cGLCache(I3DSceneRenderer* renderer, const stRect& viewport)
        : renderer_(renderer), viewport_(viewport) {}
    ~cGLCache();
    cGLCache(const cGLCache&) = delete;
    cGLCache& operator=(const cGLCache&) = delete;

    void SaveTiles(bool back);
    void RestoreTiles(bool back);
    // Forgets the texture names without deleting them: their context is gone.
    void Abandon() { textures_.clear(); }
    size_t TextureCount() const { return textures_.size(); }
    const stRect& Viewport() const { return viewport_; }

private:
    void SetTileCount(size_t count);

    I3DSceneRenderer* renderer_;
    stRect viewport_;
    std::vector<unsigned> textures_;
};

class cSWFrameBufferCache : public IFrameBufferCache {
public:
    ~cSWFrameBufferCache() override { FreeCache(); }

    bool InitCache(I3DSceneRenderer* renderer, uint32_t levels) override;
    void FreeCache() override;
    uint32_t GetValidLevels() override;
    std::wstring DescribeCache() override;
    // Nothing for a level at or above the count.
    void SaveLevel(uint32_t level, bool back) override;
    void RestoreLevel(uint32_t level, bool back) override;

    // FreeCache without GL calls, for when the context is gone already.
    void AbandonCache();
    uint32_t LevelCount() const { return levelCount_; }
    const cGLCache* Tiles(uint32_t level) const {
        return level < tiles_.size() ? tiles_[level].get() : nullptr;
    }

private:
    uint32_t levelCount_ = 0;
    std::vector<std::unique_ptr<cGLCache>> tiles_;
    std::vector<std::unique_ptr<cRenderSurfaceColor>> depths_;
    I3DSceneRenderer* renderer_ = nullptr;
};

}  // namespace meshview
