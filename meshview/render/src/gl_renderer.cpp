// The GL 1.4 and frame-buffer entry points are declared only with this, before any GL header.
#define GL_GLEXT_PROTOTYPES 1

#include "meshview/render/gl_renderer.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "meshview/core/wide_text.h"
#include "meshview/model/scene.h"

namespace meshview {

namespace {

// Runs `f` with this renderer's context current, switching back afterwards when it switched.
template <class F>
void WithContext(cGLRenderer* renderer, F&& f) {
    // MakeCurrent tells whether the context was current before, not whether switching worked,
    // hence the separate test before `f` runs. Nested uses find the context current and leave the
    // switching back to the outermost one.
    const bool wasCurrent = renderer->MakeCurrent();
    if (renderer->IsCurrent()) f();
    if (!wasCurrent) renderer->RestorePreviousContext();
}

bool IsPowerOfTwo(int n) {
    // Subtracting 1 flips the lowest set bit and those below it: 64 & 63 is 0, but 96 & 95 leaves
    // 64.
    return n > 0 && (n & (n - 1)) == 0;
}

std::wstring GLText(GLenum name) {
    // Without a current context GL gives null here, which becomes an empty string.
    const GLubyte* text = glGetString(name);
    return text ? FromUtf8(reinterpret_cast<const char*>(text)) : std::wstring();
}

}  // namespace

QSurfaceFormat ViewerSurfaceFormat() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    // A 3.x request would silently give a core context without the fixed-function pipeline.
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setDepthBufferSize(24);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    return format;
}

cGLRenderer::cGLRenderer() = default;

cGLRenderer::~cGLRenderer() {
    DestroyContext();
}

// Asks GL on each call, since the bound frame buffer can change between frames; a context must be
// current. ReadBufferFor asks separately because reading and drawing can be bound to different
// objects.
unsigned cGLRenderer::DrawBufferFor(bool back) {
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    // GL_BACK names nothing in a frame-buffer object: its colour attachment is the picture.
    if (framebuffer != 0) return GL_COLOR_ATTACHMENT0;
    return back ? GL_BACK : GL_FRONT;
}

unsigned cGLRenderer::ReadBufferFor(bool back) {
    GLint framebuffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &framebuffer);
    if (framebuffer != 0) return GL_COLOR_ATTACHMENT0;
    return back ? GL_BACK : GL_FRONT;
}

// The returned renderer is a member shared by the objects of its kind, so it stands for the object
// attached last and must not be deleted by the caller. Null means that the object does not fit the
// kind or could not be attached.
ISceneObjectRenderer* cGLRenderer::GetObjectRenderer(ISceneObject* object, const stGUID& kind) {
    if (!object) return nullptr;
    if (kind == kMeshRendererKind) {
        if (!QueryAs<cMesh>(object, IID_cMesh)) return nullptr;
        return meshRenderer_.Attach(object) ? &meshRenderer_ : nullptr;
    }
    if (kind == kTexturedMeshRendererKind) {
        auto* mesh = QueryAs<cTexturedMesh>(object, IID_cTexturedMesh);
        // Without texture coordinates or with a texture lacking there is nothing to draw in this
        // kind, and the caller gets null.
        if (!mesh || mesh->TexCoords().Count() == 0 || !mesh->HasAllTextures()) return nullptr;
        return texturedRenderer_.Attach(object) ? &texturedRenderer_ : nullptr;
    }
    return nullptr;
}

// Returns 0 on success and -1 on failure. An old context is released before the new window is
// examined, so a failed call leaves the renderer without any context.
int cGLRenderer::CreateContext(QOpenGLWidget* window, I3DScene* scene) {
    if (context_) DestroyContext();
    if (!window) return -1;
    QOpenGLContext* context = window->context();
    if (!context || !context->isValid()) return -1;
    // Without the fixed-function pipeline nothing of this renderer draws.
    if (context->format().profile() == QSurfaceFormat::CoreProfile) return -1;
    window_ = window;
    context_ = context;
    // The signal arrives while the context still exists, which is the last chance to delete the GL
    // names that belong to it.
    contextGone_ = QObject::connect(context, &QOpenGLContext::aboutToBeDestroyed, window,
                                    [this] { DestroyContext(); });

    MakeCurrent();  // stays current, as after initializeGL
    glEnable(GL_DEPTH_TEST);
    // Letting equal depths pass allows a later drawing at the same depth to cover an earlier one.
    glDepthFunc(GL_LEQUAL);
    glShadeModel(GL_SMOOTH);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

    LoadLabelTexture();
    CompileBuiltInLists();

    orthoNear_ = -100000.0f;
    orthoFar_ = 100000.0f;
    fieldOfView_ = 23.0f;

    canvas_ = std::make_unique<cOffscreenCanvas>(32);
    canvas_->ResizeCanvas(256, 256);
    layer_ = std::make_unique<cGDIGraphicsLayer>();

    cache_ = std::make_unique<cSWFrameBufferCache>();
    // A level count of zero still gets one level.
    cache_->InitCache(this, cacheLevelCount_ ? cacheLevelCount_ : 1);
    return 0;
}

// The event fires before anything is released, and again on each further call, such as the one
// from the destructor. A repeated call finds null pointers and makes no GL call of its own.
void cGLRenderer::DestroyContext() {
    rendererEvent.Fire(this);
    if (contextGone_) QObject::disconnect(contextGone_);
    contextGone_ = {};
    if (context_ && window_) MakeCurrent();
    if (IsCurrent()) {
        // Frees seven consecutive list names; GL ignores those in the range that were never
        // compiled.
        glDeleteLists(kAxisTriadList, 7);
        if (labelTexture_) glDeleteTextures(1, &labelTexture_);
        if (cache_) cache_->FreeCache();
        // The context goes: nothing stays current on it.
        RestorePreviousContext();
    } else if (cache_) {
        // The context cannot be made current any more, so the cache must let go of its texture
        // names without GL calls.
        cache_->AbandonCache();
    }
    cache_.reset();
    canvas_.reset();
    layer_.reset();
    labelTexture_ = 0;
    labelWidth_ = labelHeight_ = 0;
    context_ = nullptr;
    window_ = nullptr;
    previousContext_ = nullptr;
    previousSurface_ = nullptr;
}

bool cGLRenderer::IsCurrent() {
    // Qt keeps the current context per thread, so this is false on a thread where the context was
    // not made current.
    return context_ && QOpenGLContext::currentContext() == context_.data();
}

// True means that nothing had to be switched; false covers both a switch and a failure, so callers
// that need certainty ask IsCurrent. The early return also keeps a nested call from overwriting
// the remembered context with this one.
bool cGLRenderer::MakeCurrent() {
    if (IsCurrent()) return true;
    if (!context_ || !window_) return false;
    previousContext_ = QOpenGLContext::currentContext();
    previousSurface_ = previousContext_ ? previousContext_->surface() : nullptr;
    window_->makeCurrent();
    return false;
}

void cGLRenderer::RestorePreviousContext() {
    if (!IsCurrent()) return;
    QOpenGLContext* previous = previousContext_.data();
    QSurface* surface = previousSurface_;
    // The memory is one level deep and is cleared before switching, so it cannot be used twice.
    // With no earlier context, or when switching to it fails, no context stays current.
    previousContext_ = nullptr;
    previousSurface_ = nullptr;
    if (previous && surface && previous->makeCurrent(surface)) return;
    context_->doneCurrent();
}

void cGLRenderer::SetViewport(int x, int y, int width, int height) {
    glViewport(x, y, width, height);
}

// Asks whichever context is current, not necessarily this renderer's, and gives an empty rectangle
// when there is none. Right and bottom are exclusive, and bottom is the upper edge in GL's upward
// y.
void cGLRenderer::GetViewport(stRect& out) {
    GLint v[4] = {0, 0, 0, 0};
    if (QOpenGLContext::currentContext()) glGetIntegerv(GL_VIEWPORT, v);
    out = {v[0], v[1], v[0] + v[2], v[1] + v[3]};
}

// The picture is optional: if it is missing or a side is no power of two, the texture name and
// both sizes stay 0.
void cGLRenderer::LoadLabelTexture() {
    labelTexture_ = 0;
    labelWidth_ = labelHeight_ = 0;
    QImage picture(QStringLiteral(":/meshview/render/axis_labels.bmp"));
    if (picture.isNull()) return;
    const int w = picture.width(), h = picture.height();
    if (!IsPowerOfTwo(w) || !IsPowerOfTwo(h)) return;
    const bool keyed = !picture.hasAlphaChannel();
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    // GL wants the bottom row first; the lower-left pixel is the transparent key of a picture
    // without alpha.
    const QRgb key = picture.pixel(0, h - 1);
    std::vector<uint8_t> bgra(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(h - 1 - y));
        for (int x = 0; x < w; ++x) {
            QRgb p = row[x];
            // A pixel with the key's colour becomes transparent black and the others become
            // opaque, whatever the alpha byte held. With key 0xFF00FF, 0xFFFF00FF turns into 0 and
            // 0xFF102030 stays as it is.
            if (keyed) p = (p & 0xFFFFFF) == (key & 0xFFFFFF) ? 0 : (p | 0xFF000000u);
            uint8_t* out = &bgra[(size_t(y) * w + x) * 4];
            // Written byte by byte in blue, green, red, alpha order, so the upload does not depend
            // on the machine's byte order.
            out[0] = uint8_t(qBlue(p)), out[1] = uint8_t(qGreen(p)), out[2] = uint8_t(qRed(p));
            out[3] = uint8_t(qAlpha(p));
        }
    }
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    // The unpack settings are client state; saving them keeps the changes below from affecting
    // other uploads in this context.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glGenTextures(1, &labelTexture_);
    glBindTexture(GL_TEXTURE_2D, labelTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, bgra.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The environment mode belongs to the texture unit rather than the texture, so it stays in
    // force after the old binding returns.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glPopClientAttrib();
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    labelWidth_ = w;
    labelHeight_ = h;
}

// Compiles without drawing. The lists have fixed names, and one that exists already is kept. Their
// colours are compiled in, so calling them changes the current colour.
void cGLRenderer::CompileBuiltInLists() {
    if (!glIsList(kAxisTriadList)) {
        GLUquadric* quadric = gluNewQuadric();
        gluQuadricDrawStyle(quadric, GLU_FILL);
        glNewList(kAxisTriadList, GL_COMPILE);
        // Each arrow points along z and is turned onto its axis.
        const struct {
            float angle, ax, ay, az, r, g, b;
        } arrows[3] = {{90, 0, 1, 0, 0.7056f, 0, 0},
                       {-90, 1, 0, 0, 0, 0.7056f, 0},
                       {0, 0, 0, 1, 0, 0, 0.7056f}};
        for (const auto& a : arrows) {
            glPushMatrix();
            // A turn of 90 degrees about y takes z to x, and one of -90 about x takes z to y; the
            // third arrow lies along z already.
            if (a.angle != 0) glRotatef(a.angle, a.ax, a.ay, a.az);
            glColor3f(a.r, a.g, a.b);
            gluCylinder(quadric, 0.008, 0.008, 0.3, 12, 3);
            // The head starts a little before the shaft's end at 0.3, so no gap shows; its tip
            // reaches 0.285 + 0.05 = 0.335.
            glTranslatef(0, 0, 0.285f);
            gluCylinder(quadric, 0.032, 0.0, 0.05, 12, 3);
            glPopMatrix();
        }
        glEndList();
        gluDeleteQuadric(quadric);
    }
    if (!glIsList(kCrosshairList)) {
        glNewList(kCrosshairList, GL_COMPILE);
        glColor3f(1, 1, 1);
        glBegin(GL_LINES);
        for (int axis = 0; axis < 3; ++axis)
            for (float from : {-0.8f, 0.2f}) {
                float a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
                // Two pieces per axis, from -0.8 to -0.2 and from 0.2 to 0.8, leave the middle
                // open so that the marked point stays visible.
                a[axis] = from;
                b[axis] = from + 0.6f;
                glVertex3fv(a);
                glVertex3fv(b);
            }
        glEnd();
        glEndList();
    }
}

// Returns the GL name, or -1 for an empty image or when the context cannot be made current. The
// pixels are blue, green, red with three bytes each.
int32_t cGLRenderer::CreateTexture(const cRGBImage* image) {
    if (!image || !image->pixels || image->width == 0 || image->height == 0) return -1;
    const uint32_t w = image->width, h = image->height, rowBytes = w * 3;
    // Rows padded to an alignment are packed first, so any width uploads whole.
    std::vector<uint8_t> packed;
    const uint8_t* data = image->pixels;
    // A row of 5 pixels has 15 bytes; with a stride of 16 the spare byte is left out while
    // copying.
    if (image->stride != rowBytes) {
        packed.resize(size_t(rowBytes) * h);
        for (uint32_t y = 0; y < h; ++y)
            std::copy_n(image->pixels + size_t(y) * image->stride, rowBytes,
                        packed.data() + size_t(y) * rowBytes);
        data = packed.data();
    }
    GLuint name = 0;
    WithContext(this, [&] {
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        // Clears an error flag left by earlier calls; the results of these queries are not used.
        glGetError();
        glGenTextures(1, &name);
        glGetError();
        glBindTexture(GL_TEXTURE_2D, name);
        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
        // GL assumes rows aligned to 4 bytes by default and would read a 15 byte row as 16,
        // slanting the picture.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glGetError();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, GLsizei(w), GLsizei(h), 0, GL_BGR, GL_UNSIGNED_BYTE,
                     data);
        glPopClientAttrib();
        glGetError();
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        // The default minifying filter expects mipmaps, and since none are uploaded the texture
        // would count as incomplete and not be applied.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    });
    return name ? int32_t(name) : -1;
}

void cGLRenderer::DeleteTexture(int32_t name) {
    // Ignores the -1 of a failed CreateTexture as well as 0, which is no texture name.
    if (name <= 0) return;
    WithContext(this, [&] {
        const GLuint texture = GLuint(name);
        glDeleteTextures(1, &texture);
    });
}

void cGLRenderer::SetupLights(I3DScene* scene) {
    if (!scene || !context_) return;
    WithContext(this, [] {
        // Lets glColor set the material, so the colours given with the vertices stay visible under
        // lighting.
        glEnable(GL_COLOR_MATERIAL);
        const GLfloat ambient[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        const GLfloat diffuse[4] = {1, 1, 1, 1};
        const GLfloat direction[3] = {0, 0, -1};
        glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
        glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, direction);
        // Back faces are lit with their normals reversed, so open meshes do not look black from
        // behind.
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
    });
}

// Replaces both the projection and the model-view matrix, so it must run before PushViewTransform
// and not between a push and its pop. The caller's matrix mode is put back.
void cGLRenderer::SetupProjection(I3DScene* scene) {
    if (!context_) return;
    WithContext(this, [&] {
        GLint mode = GL_MODELVIEW;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Fits the window to the aspect and so has to come before glOrtho reads the corners.
        cBase3DRenderer::SetupProjection(scene);
        if (!perspective_) {
            glOrtho(min_.x, max_.x, min_.y, max_.y, orthoNear_, orthoFar_);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
        } else {
            double half = 1;
            const stBox box = scene ? scene->GetBounds() : stBox();
            if (box.IsValid()) {
                double sum = 0;
                for (int a = 0; a < 3; ++a) {
                    const double d = (double(box.max[a]) - box.min[a]) / 2;
                    sum += d * d;
                }
                // The lower bound keeps the distance, and with it the near plane, above zero for a
                // scene that is a single point.
                half = std::max(std::sqrt(sum), 1e-6);
            }
            // Dividing by 360 turns the full angle in degrees into half of it in radians. At 23
            // degrees the tangent is about 0.2035, so the eye stands about 4.9 radii from the
            // centre, with planes at about 0.049 and 491 radii.
            const double distance = half / std::tan(fieldOfView_ * M_PI / 360.0);
            // Planes that hold the scene in front of the eye.
            perspectiveNear_ = float(distance * 0.01);
            perspectiveFar_ = float(distance * 100.0);
            gluPerspective(fieldOfView_, aspect_, perspectiveNear_, perspectiveFar_);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            // The eye looks down the z axis at the centre; the camera's own rotation is added by
            // PushViewTransform.
            gluLookAt(centre_.x, centre_.y, centre_.z + distance, centre_.x, centre_.y, centre_.z,
                      0, 1, 0);
        }
        glMatrixMode(GLenum(mode));
    });
}

// Without a scene, or with one that is not a cBase3DScene, the frame turns black. The draw buffer
// selected here stays selected for the drawing that follows.
void cGLRenderer::ClearFrame(I3DScene* scene) {
    if (!context_) return;
    stColour colour{0, 0, 0, 1};
    if (auto* base = dynamic_cast<cBase3DScene*>(scene)) colour = base->GetDecorator().front;
    WithContext(this, [&] {
        glDrawBuffer(DrawBufferFor(true));
        glClearColor(colour.r, colour.g, colour.b, colour.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    });
}

int cGLRenderer::ClearToBlack() {
    ClearFrame(nullptr);
    return 0;
}

bool cGLRenderer::PresentFrame() {
    // The widget composes its frame-buffer object after paintGL; there is nothing to swap.
    glFlush();
    return true;
}

void cGLRenderer::FinishRendering() {
    glFlush();
    // Waits until GL has finished, then the read buffer is set so that a following read takes the
    // picture just drawn.
    glFinish();
    glReadBuffer(ReadBufferFor(true));
}

// In perspective x and y become window pixels with y upwards, the same units ScreenToView gives in
// that mode, while z keeps the view depth of the base class. With `push` the object's transform is
// applied around the projection.
void cGLRenderer::WorldToView(stVector3& out, const stVector3& world, bool push) {
    cBase3DRenderer::WorldToView(out, world, push);
    if (!perspective_) return;
    if (push) PushObjectTransform();
    GLdouble model[16], projection[16], x = 0, y = 0, z = 0;
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Takes the point without subtracting the centre, because the matrices on the stack deal with
    // it. If GL cannot project the point, the base class values remain.
    if (gluProject(world.x, world.y, world.z, model, projection, viewport, &x, &y, &z)) {
        out.x = float(x);
        out.y = float(y);
    }
    if (push) PopObjectTransform();
}

// Builds T(centre) * view * T(-centre), so the model turns about the window's centre; the call
// made last acts first on a vertex. Each call needs one PopViewTransform.
void cGLRenderer::PushViewTransform() {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(centre_.x, centre_.y, centre_.z);
    GLfloat m[16];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m[c * 4 + r] = float(view_.m[r][c]);
    m[3] = m[7] = m[11] = 0;
    m[15] = 1;
    glMultMatrixf(m);
    glTranslatef(-centre_.x, -centre_.y, -centre_.z);
}

void cGLRenderer::PopViewTransform() {
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// On true both attribute stacks have been pushed and the caller must pop them after reading; on
// false nothing was pushed.
bool cGLRenderer::PrepareReadBack(cRenderSurfaceColor& surface, const stRect& rect, bool depth) {
    stRect v;
    GetViewport(v);
    // Pixels outside the frame buffer read back undefined, so the request is cut to the viewport
    // and the surface remembers the cut rectangle as its place.
    const stRect r = IntersectRects(rect, v);
    if (r.IsEmpty()) {
        surface.ClearSurface();
        return false;
    }
    surface.rasterPosition = {float(r.left), float(r.top), 0.5f};
    surface.topDown = false;
    // Stays 0 until colour has really been read, and DrawColorPixels refuses such a surface, so
    // depth values are not drawn as colours.
    surface.pixelFormat = 0;
    if (!(depth ? surface.ResizeDepth(r) : surface.ResizeColor(r))) return false;
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPushAttrib(GL_PIXEL_MODE_BIT);
    glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    return true;
}

void cGLRenderer::ReadColorPixels(cRenderSurfaceColor& surface, const stRect& rect, bool back,
                                  float alphaBias, float alphaScale) {
    if (!PrepareReadBack(surface, rect, false)) return;
    for (GLenum scale : {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE})
        glPixelTransferf(scale, 1);
    for (GLenum bias : {GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS})
        glPixelTransferf(bias, 0);
    // GL computes alpha * scale + bias. ReadColorAndDepth passes a bias of 1 and a scale of 0,
    // which makes each pixel opaque (255) whatever the frame buffer held.
    glPixelTransferf(GL_ALPHA_BIAS, alphaBias);
    glPixelTransferf(GL_ALPHA_SCALE, alphaScale);
    // The read buffer belongs to the pixel mode attributes, so the glPopAttrib below brings the
    // old one back.
    glReadBuffer(ReadBufferFor(back));
    const stRect& r = surface.Rect();
    glReadPixels(r.left, r.top, r.Width(), r.Height(), GL_RGBA, GL_UNSIGNED_BYTE, surface.Pixels());
    glPopAttrib();
    glPopClientAttrib();
    surface.pixelFormat = kPixelFormatRGBA;
}

void cGLRenderer::ReadDepthPixels(cRenderSurfaceColor& surface, const stRect& rect, float depthBias,
                                  float depthScale) {
    if (!PrepareReadBack(surface, rect, true)) return;
    glPixelTransferf(GL_DEPTH_BIAS, depthBias);
    glPixelTransferf(GL_DEPTH_SCALE, depthScale);
    const stRect& r = surface.Rect();
    glReadPixels(r.left, r.top, r.Width(), r.Height(), GL_DEPTH_COMPONENT, GL_FLOAT,
                 surface.Pixels());
    glPopAttrib();
    glPopClientAttrib();
}

void cGLRenderer::ReadColorAndDepth(stSurfacePair& pair, const stRect& rect, bool back) {
    ReadColorPixels(pair.colour, rect, back, 1.0f, 0.0f);
    ReadDepthPixels(pair.depth, rect, 0.0f, 1.0f);
}

// Saves what drawing pixels back changes and sets the unpack state for rows of `rowLength`
// pixels, starting `skipPixels` into each.
static void PushDrawBackState(int rowLength, int skipPixels) {
    // The pixel mode bit covers zoom and transfer values, the current bit the raster position, and
    // the colour and depth bits the masks and the draw buffer.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT | GL_PIXEL_MODE_BIT |
                 GL_CURRENT_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, skipPixels);
}

// `local` counts surface pixels with y downwards and must lie inside the surface, since the skips
// are taken from it unchecked. Blending is left as the caller set it.
void cGLRenderer::DrawSurfacePart(const cRenderSurfaceColor& surface, const stRect& local,
                                  bool back, bool raster3d) {
    const int width = local.Width(), height = local.Height();
    if (width <= 0 || height <= 0) return;
    const int surfaceHeight = surface.Height();
    PushDrawBackState(surface.Width(), local.left);
    for (GLenum scale : {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE})
        glPixelTransferf(scale, 1);
    for (GLenum bias : {GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS, GL_ALPHA_BIAS})
        glPixelTransferf(bias, 0);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDrawBuffer(DrawBufferFor(back));
    // The part's lower left corner in window pixels, counted from the surface's raster position.
    const float x = surface.rasterPosition.x + float(local.left);
    // For a surface 100 high and the part 10..30 this is 70. Rows stored bottom first then skip 70
    // and go up from there; rows stored top first skip 10 and go down from 70 + 20 = 90.
    const float lower = float(surfaceHeight - local.bottom);
    if (surface.topDown) {
        // Qt's rows run top-down: start at the part's upper edge and let the rows go down.
        glPixelStorei(GL_UNPACK_SKIP_ROWS, local.top);
        glPixelZoom(1.0f, -1.0f);
    } else {
        glPixelStorei(GL_UNPACK_SKIP_ROWS, surfaceHeight - local.bottom);
        glPixelZoom(1.0f, 1.0f);
    }
    const float rowStart = surface.topDown ? lower + float(height) : lower;
    if (raster3d) {
        glRasterPos3f(surface.rasterPosition.x, surface.rasterPosition.y, surface.rasterPosition.z);
        // A bitmap without size only moves the raster position. Unlike glRasterPos it may move it
        // outside the viewport without making it invalid, which would suppress the drawing.
        glBitmap(0, 0, 0, 0, float(local.left), rowStart, nullptr);
    } else {
        // Window coordinates straight, never clipped away at the viewport's edges.
        glWindowPos2f(x, surface.rasterPosition.y + rowStart);
    }
    glDrawPixels(width, height, GLenum(surface.pixelFormat), GL_UNSIGNED_BYTE, surface.Pixels());
    glPopClientAttrib();
    glPopAttrib();
}

// `clip` is in surface pixels with y downwards. With `raster3d` the place depends on the current
// matrices, so no cut to the viewport is made.
void cGLRenderer::DrawColorPixels(const cRenderSurfaceColor& surface, const stRect* clip, bool back,
                                  bool raster3d) {
    if (!surface.HasPixels()) return;
    if (surface.pixelFormat != kPixelFormatRGBA && surface.pixelFormat != kPixelFormatBGRA) return;
    const int w = surface.Width(), h = surface.Height();
    stRect part{0, 0, w, h};
    if (clip) part = IntersectRects(part, *clip);
    if (!raster3d) {
        // Cut to the viewport: the part's window rectangle (y up) must lie inside it.
        stRect v;
        GetViewport(v);
        const float x0 = surface.rasterPosition.x, y0 = surface.rasterPosition.y;
        // A surface 100 high whose raster y is -20, in a viewport from 0 to 600, gives rows
        // -520..80, so the 20 rows below the viewport are dropped.
        const stRect local{int32_t(v.left - x0), int32_t(h - (v.bottom - y0)),
                           int32_t(v.right - x0), int32_t(h - (v.top - y0))};
        part = IntersectRects(part, local);
    }
    DrawSurfacePart(surface, part, back, raster3d);
}

// Without `rects` the whole visible part is drawn and `count` is not used. Rectangles that miss
// the visible part are skipped in DrawSurfacePart.
void cGLRenderer::DrawColorRects(const cRenderSurfaceColor& surface, const stRect* rects, int count,
                                 bool back) {
    if (!surface.HasPixels()) return;
    if (surface.pixelFormat != kPixelFormatRGBA && surface.pixelFormat != kPixelFormatBGRA) return;
    const int w = surface.Width(), h = surface.Height();
    stRect v;
    GetViewport(v);
    const float x0 = surface.rasterPosition.x, y0 = surface.rasterPosition.y;
    // The visible part of the surface, in surface pixels (y downwards).
    const stRect visible =
        IntersectRects({0, 0, w, h}, {int32_t(v.left - x0), int32_t(h - (v.bottom - y0)),
                                      int32_t(v.right - x0), int32_t(h - (v.top - y0))});
    if (visible.IsEmpty()) return;
    if (!rects) {
        DrawSurfacePart(surface, visible, back, false);
        return;
    }
    for (int i = 0; i < count; ++i)
        DrawSurfacePart(surface, IntersectRects(rects[i], visible), back, false);
}

void cGLRenderer::DrawDepthPixels(const cRenderSurfaceColor& surface, bool raster3d) {
    if (!surface.HasPixels()) return;
    stRect v;
    GetViewport(v);
    // Partly outside the viewport: only the size shrinks.
    const float x0 = surface.rasterPosition.x, y0 = surface.rasterPosition.y;
    // Cuts at the right and upper edges only, relying on a raster position inside the viewport, as
    // PrepareReadBack sets it.
    const int width = std::min(surface.Width(), int(float(v.right) - x0));
    const int height = std::min(surface.Height(), int(float(v.bottom) - y0));
    if (width <= 0 || height <= 0) return;
    PushDrawBackState(surface.Width(), 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelTransferf(GL_DEPTH_SCALE, 1);
    glPixelTransferf(GL_DEPTH_BIAS, 0);
    glPixelZoom(1, 1);
    // GL writes depth only while the test is enabled, so it is turned on and made to let each
    // value pass. The colour mask keeps the drawn pixels from showing.
    glEnable(GL_DEPTH_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_ALWAYS);
    if (raster3d)
        glRasterPos3f(x0, y0, surface.rasterPosition.z);
    else
        glWindowPos2f(x0, y0);
    glDrawPixels(width, height, GL_DEPTH_COMPONENT, GL_FLOAT, surface.Pixels());
    glFlush();
    glPopClientAttrib();
    glPopAttrib();
}

// Colour is drawn without touching depth and depth without touching colour, so the two halves
// combine into the saved frame.
void cGLRenderer::DrawColorAndDepth(const stSurfacePair& pair, bool back, bool raster3d) {
    DrawColorPixels(pair.colour, nullptr, back, raster3d);
    DrawDepthPixels(pair.depth, raster3d);
}

void cGLRenderer::SaveFrame(uint32_t level, bool back) {
    if (cache_) cache_->SaveLevel(level, back);
}

void cGLRenderer::RestoreFrame(uint32_t level, bool back) {
    if (cache_) cache_->RestoreLevel(level, back);
}

// The canvas grows per side, so changing requests do not resize it back and forth: 256 by 256
// asked for 300 by 100 becomes 300 by 256. Null until a context has been created; the renderer
// keeps ownership.
cOffscreenCanvas* cGLRenderer::GetCanvas(int width, int height, bool exact) {
    if (!canvas_) return nullptr;
    if (canvas_->Width() < width || canvas_->Height() < height)
        canvas_->ResizeCanvas(std::max(canvas_->Width(), width),
                              std::max(canvas_->Height(), height));
    else if (exact && (canvas_->Width() != width || canvas_->Height() != height))
        canvas_->ResizeCanvas(width, height, true);
    return canvas_.get();
}

IGDIGraphicsLayer* cGLRenderer::GetGraphicsLayer(int width, int height) {
    if (!layer_) layer_ = std::make_unique<cGDIGraphicsLayer>();
    // Client pixels in, the device pixels of the framebuffer out (rounded as Qt sizes it).
    const int deviceWidth = int(std::lround(width * screenScale_));
    const int deviceHeight = int(std::lround(height * screenScale_));
    // A change of scale alone also resizes the layer, even when the device size happens to match.
    // At scale 1.5 a width of 101 gives 151.5, rounded to 152.
    if (layer_->GetWidth() != deviceWidth || layer_->GetHeight() != deviceHeight ||
        layer_->Scale() != screenScale_)
        layer_->ResizeLayer(deviceWidth, deviceHeight, screenScale_);
    return layer_.get();
}

void cGLRenderer::DrawPivotMarker(const stVector3& point, float size) {
    // The same FLT_MAX mark as in IsReferencePointSet: without a point nothing is drawn.
    if (std::fabs(point.x - FLT_MAX) < 1.1920929e-7f) return;
    PushViewTransform();
    const GLboolean lighting = glIsEnabled(GL_LIGHTING);
    // With lighting on, the lines would be shaded although they have no normals; the caller's
    // setting is put back below.
    glDisable(GL_LIGHTING);
    glTranslatef(point.x, point.y, point.z);
    // The list reaches 0.8 from its centre, so the marker's arms are 0.8 * size long in world
    // units.
    glScalef(size, size, size);
    glCallList(kCrosshairList);
    if (lighting) glEnable(GL_LIGHTING);
    PopViewTransform();
}

// The GL texts and limits come from the current context; without one the texts are empty and the
// dimensions stay 0.
void cGLRenderer::GetEngineInfo(std::wstring& text) {
    std::wstring extensions = GLText(GL_EXTENSIONS);
    // GL separates the extension names by spaces, so this puts each on a line of its own.
    std::replace(extensions.begin(), extensions.end(), L' ', L'\n');
    GLint dims[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    wchar_t buffer[64];
    text = L"OpenGL vendor: " + GLText(GL_VENDOR) + L"\n";
    text += L"OpenGL renderer: " + GLText(GL_RENDERER) + L"\n";
    text += L"OpenGL ver: " + GLText(GL_VERSION) + L"\n";
    text += L"OpenGL extensions:\n" + extensions + L"\n";
    std::swprintf(buffer, 64, L"OpenGL max viewport dimensions: %dx%d", dims[0], dims[1]);
    text += buffer;
    text += L"\n\n";
    text += L"Cache implementation: ";
    text += cache_ ? cache_->DescribeCache() + L"\n\n" : L"NONE.\n\n";
    text += L"Canvas object: ";
    if (canvas_) {
        std::swprintf(buffer, 64, L"%dx%d\n\n", canvas_->Width(), canvas_->Height());
        text += buffer;
    } else {
        text += L"NONE.\n\n";
    }
}

}  // namespace meshview
