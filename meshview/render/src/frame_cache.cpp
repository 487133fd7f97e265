/*
 * Keeps copies of rendered frames so that a later one can start from a stored picture instead of
 * drawing it anew. Each level pairs colour, held in GL texture tiles, with a depth surface in
 * memory. InitCache sets the number of levels, SaveLevel fills one from the current viewport and
 * RestoreLevel draws it back. Saving, restoring and freeing need the renderer's context current;
 * AbandonCache serves the case where it no longer can be.
 */
#include "meshview/render/frame_cache.h"

#include <GL/gl.h>

#include <cwchar>

#include "gl_matrices.h"
#include "meshview/render/renderer.h"

namespace meshview {

namespace {

std::wstring Describe(const wchar_t* name, uint32_t levels, uint32_t valid) {
    wchar_t text[1024];
    std::swprintf(text, 1024, L"%ls\nOverlays: %d\nCurrent cached level: %d", name, int(levels),
                  int(valid));
    return text;
}

}  // namespace

// Deletes the remaining textures, which needs the context; with no tiles left, SetTileCount
// returns before any GL call.
cGLCache::~cGLCache() {
    SetTileCount(0);
}

// Tiles below the smaller of the two counts keep their names. Shrinking deletes from the end, and
// growing sets up just the new names.
void cGLCache::SetTileCount(size_t count) {
    if (count == textures_.size()) return;
    if (count < textures_.size()) {
        glDeleteTextures(GLsizei(textures_.size() - count), textures_.data() + count);
        textures_.resize(count);
        return;
    }
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    const size_t first = textures_.size();
    textures_.resize(count);
    glGenTextures(GLsizei(count - first), textures_.data() + first);
    // Tiles go back one texel per pixel: nearest sampling gives the same pixels as linear, and
    // lets a software GL copy them instead of filtering.
    for (size_t i = first; i < count; ++i) {
        glBindTexture(GL_TEXTURE_2D, textures_[i]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    }
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
}

void cGLCache::SaveTiles(bool back) {
    if (!renderer_) return;
    GLint v[4];
    glGetIntegerv(GL_VIEWPORT, v);
    // RestoreTiles walks this rectangle with the same two loops, which is how it finds the place
    // of each tile again.
    viewport_ = {v[0], v[1], v[0] + v[2], v[1] + v[3]};
    // Rounds up so that a partly filled last tile counts: if tiles were 256 wide, a viewport of
    // 600 would need (600 + 255) / 256 = 3.
    const int columns = (v[2] + kTileSize - 1) / kTileSize;
    const int rows = (v[3] + kTileSize - 1) / kTileSize;
    if (columns <= 0 || rows <= 0) return;
    // As many tiles as the viewport needs, however large it is.
    SetTileCount(size_t(columns) * rows);
    GLint readBuffer = 0, framebuffer = 0;
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &framebuffer);
    // A frame-buffer object has no front or back buffer, so its first colour attachment is read
    // instead.
    glReadBuffer(framebuffer ? GL_COLOR_ATTACHMENT0 : (back ? GL_BACK : GL_FRONT));
    size_t tile = 0;
    for (int y = v[1]; y < v[1] + v[3]; y += kTileSize)
        for (int x = v[0]; x < v[0] + v[2]; x += kTileSize) {
            glBindTexture(GL_TEXTURE_2D, textures_[tile++]);
            // Tiles at the right and upper edge are copied whole although they reach past the
            // viewport. Drawing them back whole is clipped at the viewport, so the excess does not
            // show.
            glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, x, y, kTileSize, kTileSize, 0);
        }
    glBindTexture(GL_TEXTURE_2D, 0);
    glReadBuffer(GLenum(readBuffer));
}

void cGLCache::RestoreTiles(bool back) {
    if (!renderer_ || textures_.empty()) return;
    GLint framebuffer = 0, v[4];
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_VIEWPORT, v);
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT | GL_LIGHTING_BIT |
                 GL_POLYGON_BIT | GL_TEXTURE_BIT | GL_CURRENT_BIT | GL_TRANSFORM_BIT);
    glDrawBuffer(framebuffer ? GL_COLOR_ATTACHMENT0 : (back ? GL_BACK : GL_FRONT));
    // The projection spans the present viewport in window pixels while the quads use the saved
    // one, so the tiles keep their size of one texel per pixel even after a resize.
    PushPixelProjection(v[0], v[0] + v[2], v[1], v[1] + v[3], -1, 1);
    // With the test off GL writes no depth either, so the depth buffer is left for RestoreLevel to
    // fill.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);  // white times the texel
    glShadeModel(GL_FLAT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColor4f(1, 1, 1, 1);
    size_t tile = 0;
    for (int y = viewport_.top; y < viewport_.bottom; y += kTileSize)
        for (int x = viewport_.left; x < viewport_.right; x += kTileSize) {
            if (tile >= textures_.size()) break;
            glBindTexture(GL_TEXTURE_2D, textures_[tile++]);
            glBegin(GL_QUADS);
            glTexCoord2f(0, 0);
            glVertex3f(float(x), float(y), 0);
            glTexCoord2f(1, 0);
            glVertex3f(float(x + kTileSize), float(y), 0);
            glTexCoord2f(1, 1);
            glVertex3f(float(x + kTileSize), float(y + kTileSize), 0);
            glTexCoord2f(0, 1);
            glVertex3f(float(x), float(y + kTileSize), 0);
            glEnd();
        }
    // The matrices are popped first because this leaves model-view selected; glPopAttrib then
    // brings back the caller's matrix mode.
    PopPixelProjection();
    glPopAttrib();
}

// Levels start empty, and their tiles and depth are created on the first SaveLevel. Levels from an
// earlier call are freed first, so the context must be current then.
bool cSWFrameBufferCache::InitCache(I3DSceneRenderer* renderer, uint32_t levels) {
    FreeCache();
    levelCount_ = levels;
    tiles_.resize(levels);
    depths_.resize(levels);
    renderer_ = renderer;
    return true;
}

void cSWFrameBufferCache::FreeCache() {
    tiles_.clear();
    depths_.clear();
    levelCount_ = 0;
    renderer_ = nullptr;
}

void cSWFrameBufferCache::AbandonCache() {
    for (auto& tiles : tiles_)
        if (tiles) tiles->Abandon();
    FreeCache();
}

// Counts from level 0 up to the first gap: with levels 0 and 2 saved the result is 1.
uint32_t cSWFrameBufferCache::GetValidLevels() {
    uint32_t valid = 0;
    while (valid < levelCount_ && tiles_[valid] && tiles_[valid]->TextureCount() > 0)
        ++valid;
    return valid;
}

std::wstring cSWFrameBufferCache::DescribeCache() {
    return Describe(L"SWFrameBufferCache", levelCount_, GetValidLevels());
}

void cSWFrameBufferCache::SaveLevel(uint32_t level, bool back) {
    if (level >= levelCount_ || !renderer_) return;
    if (!depths_[level]) depths_[level] = std::make_unique<cRenderSurfaceColor>();
    stRect viewport;
    renderer_->GetViewport(viewport);
    renderer_->ReadDepthPixels(*depths_[level], viewport, 0.0f, 1.0f);
    if (!tiles_[level]) tiles_[level] = std::make_unique<cGLCache>(renderer_, stRect{});
    tiles_[level]->SaveTiles(back);
}

// The tiles write no depth and the depth pixels write no colour, so neither step disturbs the
// other. A level that was never saved draws nothing.
void cSWFrameBufferCache::RestoreLevel(uint32_t level, bool back) {
    if (level >= levelCount_ || !renderer_) return;
    if (tiles_[level]) tiles_[level]->RestoreTiles(back);
    if (depths_[level]) renderer_->DrawDepthPixels(*depths_[level], false);
}

}  // namespace meshview
