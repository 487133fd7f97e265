/*
 * Gives a scene object its identity, its model, its attached properties and a fixed-size binary
 * record, and lets a textured mesh be picked by screen position. The generic object deletes its
 * model and holds one reference on each property; interface requests it can't answer itself go on
 * to the model. Save and Load share one byte layout, written through the little-endian helpers, so
 * their offsets must change together. Picking and averaging project vertices relative to a point r
 * with the first two rows of the view transform and take depth from the third, where the larger
 * value wins.
 */
#include "meshview/model/scene_object.h"

#include <platform/codepage.h>

#include <random>

#include "meshview/core/wide_text.h"

namespace meshview {

// Each thread seeds its own generator, so concurrent calls share no state and need no lock. Two
// 64-bit draws fill the 16 bytes.
stGUID stGUID::Create() {
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    uint8_t bytes[16];
    for (int i = 0; i < 16; i += 8) {
        uint64_t r = generator();
        std::memcpy(bytes + i, &r, 8);
    }
    bytes[7] = uint8_t((bytes[7] & 0x0F) | 0x40);  // version 4 (in data3's high nibble)
    // The top two bits become binary 10, the variant of a standard GUID: 0xFF turns into 0xBF and
    // 0x05 into 0x85.
    bytes[8] = uint8_t((bytes[8] & 0x3F) | 0x80);
    stGUID id = FromBytes(bytes);
    return id.IsNull() ? Create() : id;
}

// The three integer fields go out low byte first and data4 as it stands, whatever the byte order
// of the machine. A data1 of 0x9CD38F41 is stored as 41 8F D3 9C.
void stGUID::ToBytes(uint8_t out[16]) const {
    for (int i = 0; i < 4; ++i)
        out[i] = uint8_t(data1 >> (8 * i));
    out[4] = uint8_t(data2), out[5] = uint8_t(data2 >> 8);
    out[6] = uint8_t(data3), out[7] = uint8_t(data3 >> 8);
    std::memcpy(out + 8, data4, 8);
}

stGUID stGUID::FromBytes(const uint8_t in[16]) {
    stGUID id;
    // Each byte is widened to unsigned before the shift; as a plain int, a byte of 0x80 or more
    // shifted by 24 would reach the sign bit.
    id.data1 =
        uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
    id.data2 = uint16_t(in[4] | in[5] << 8);
    id.data3 = uint16_t(in[6] | in[7] << 8);
    std::memcpy(id.data4, in + 8, 8);
    return id;
}

namespace {

void PutU32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(v >> (8 * i));
}
uint32_t GetU32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}
// Stores the bit pattern of the float, copied with memcpy to respect the aliasing rules, so
// GetFloat gives back exactly the same bits.
void PutFloat(uint8_t* at, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutU32(at, v);
}
float GetFloat(const uint8_t* at) {
    uint32_t v = GetU32(at);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}
void PutColour(uint8_t* at, const stColour& c) {
    PutFloat(at, c.r), PutFloat(at + 4, c.g), PutFloat(at + 8, c.b), PutFloat(at + 12, c.a);
}
stColour GetColour(const uint8_t* at) {
    return {GetFloat(at), GetFloat(at + 4), GetFloat(at + 8), GetFloat(at + 12)};
}

// x and y on the screen of a position: rows 0 and 1 of the view transform applied to P - R.
void ToScreen(const stTransform& v, const double r[3], double px, double py, double pz,
              float out[2]) {
    // The difference is taken in double and only the final result is narrowed to float, which
    // keeps the fine digits of points that lie far from the origin but close to r.
    const double d[3] = {px - r[0], py - r[1], pz - r[2]};
    for (int row = 0; row < 2; ++row)
        out[row] =
            float(v.m[row][0] * d[0] + v.m[row][1] * d[1] + v.m[row][2] * d[2] + v.m[row][3]);
}
// The third row of the same transform, kept in double. Both pick methods prefer the greater value.
double Depth(const stTransform& v, const double r[3], double px, double py, double pz) {
    return v.m[2][0] * (px - r[0]) + v.m[2][1] * (py - r[1]) + v.m[2][2] * (pz - r[2]) + v.m[2][3];
}

}  // namespace

template <class Model>
tSceneObject<Model>::tSceneObject() : instanceId_(stGUID::Create()) {}

template <class Model>
tSceneObject<Model>::~tSceneObject() {
    delete model_;
    for (IAttachedProperty* p : properties_)
        p->Release();
    properties_.clear();
}

// Takes ownership of the model and deletes the previous one. The outer link is cut before the
// deletion, so the old model no longer refers to this object while it is destroyed. Null leaves
// the object without a model.
template <class Model>
void tSceneObject<Model>::SetModel(Model* model) {
    if (model_) model_->SetOuter(nullptr);
    delete model_;
    model_ = model;
    if (model_) model_->SetOuter(static_cast<ISceneObject*>(this));
}

// The object's own identifiers are tested before the model's, so a request for the aggregate made
// here yields the object, although the model could answer it too. The casts pick the matching base
// subobject, which a void pointer could not do later.
template <class Model>
void* tSceneObject<Model>::QueryInterface(const stGUID& id) {
    if (id == IID_ISceneObject) return static_cast<ISceneObject*>(this);
    if (id == IID_IBaseAggregate) return static_cast<IBaseAggregate*>(this);
    return model_ ? static_cast<IBase*>(model_)->QueryInterface(id) : nullptr;
}

template <class Model>
void tSceneObject<Model>::SetName(const std::wstring& name) {
    name_ = CutText(name, kObjectNameChars);
    FireChanged();
}

template <class Model>
void tSceneObject<Model>::TransformModel(const stTransform& transform) {
    if (model_) {
        model_->Transform(transform);
        modelChanged_.Fire(this);
    }
    // The loop runs over a copy, so a property that attaches or detaches another one in its
    // callback doesn't invalidate the iteration. Properties are told even when there is no model.
    for (IAttachedProperty* p : std::vector<IAttachedProperty*>(properties_))
        p->OnModelTransformed(transform);
}

template <class Model>
IAttachedProperty* tSceneObject<Model>::FindProperty(const std::wstring& name) {
    for (IAttachedProperty* p : properties_)
        if (p->GetName() == name) return p;
    return nullptr;
}

// Names are unique within an object: a second property of the same name is refused with null
// unless overwrite is set, in which case the old one is detached first.
template <class Model>
IAttachedProperty* tSceneObject<Model>::AttachProperty(IAttachedProperty* property,
                                                       bool overwrite) {
    if (!property) return nullptr;
    if (FindProperty(property->GetName())) {
        if (!overwrite) return nullptr;
        DetachProperty(property->GetName());
    }
    // This reference belongs to the object; DetachProperty or the destructor gives it back. The
    // caller's own reference is untouched.
    property->AddRef();
    property->SetObject(this);
    properties_.push_back(property);
    return property;
}

template <class Model>
void tSceneObject<Model>::DetachProperty(const std::wstring& name) {
    for (auto it = properties_.begin(); it != properties_.end(); ++it) {
        if ((*it)->GetName() == name) {
            IAttachedProperty* p = *it;
            // The entry leaves the list before the release, which may destroy the property.
            // Erasing invalidates the iterator, hence the return right after.
            properties_.erase(it);
            p->Release();
            return;
        }
    }
}

// Layout by byte offset: name at 0, instance id at 128, flags at 144, tag at 148, object id at
// 152, four colours of 16 bytes from 168, wire colour at 232 and its alpha at 244. Neither the
// model nor the properties are written.
template <class Model>
bool tSceneObject<Model>::Save(IBinStream* stream, int, int, int) {
    if (!stream) return false;
    uint8_t record[kObjectRecordSize] = {};
    std::string ansi = platform::utf8ToCp1252(ToUtf8(name_));
    std::memcpy(record, ansi.data(), std::min<size_t>(ansi.size(), 128));
    // The name keeps at most 127 bytes: of a 200-byte name 128 are copied, and the last of these
    // gives way to the terminator.
    record[127] = 0;
    instanceId_.ToBytes(record + 128);
    PutU32(record + 144, flags_);
    PutU32(record + 148, uint32_t(tag_));
    objectId_.ToBytes(record + 152);
    PutColour(record + 168, decorator_.front);
    PutColour(record + 184, decorator_.back);
    PutColour(record + 200, decorator_.boundary);
    PutColour(record + 216, decorator_.selection);
    for (int i = 0; i < 3; ++i)
        PutFloat(record + 232 + 4 * i, decorator_.wire[i]);
    PutFloat(record + 244, decorator_.wireAlpha);
    return stream->Write(record, sizeof(record), nullptr);
}

template <class Model>
bool tSceneObject<Model>::Load(IBinStream* stream, int, int, int) {
    uint8_t record[kObjectRecordSize];
    // A failed read returns before any member is touched, so the object keeps its former state.
    if (!stream || !stream->Read(record, sizeof(record), nullptr)) return false;
    size_t length = 0;
    // The limit of 127 ends the scan even if the record holds no terminator.
    while (length < 127 && record[length] != 0)
        ++length;
    SetName(FromUtf8(
        platform::cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(record), length))));
    // Replaces the random id given by the constructor, so a loaded object has the identity it was
    // saved with.
    instanceId_ = stGUID::FromBytes(record + 128);
    flags_ = GetU32(record + 144);
    tag_ = int32_t(GetU32(record + 148));
    objectId_ = stGUID::FromBytes(record + 152);
    decorator_.front = GetColour(record + 168);
    decorator_.back = GetColour(record + 184);
    decorator_.boundary = GetColour(record + 200);
    decorator_.selection = GetColour(record + 216);
    for (int i = 0; i < 3; ++i)
        decorator_.wire[i] = GetFloat(record + 232 + 4 * i);
    decorator_.wireAlpha = GetFloat(record + 244);
    decorator_.stateBits |= kDecoratorColoursLoaded;
    return true;
}

// The member templates are defined in this source file, so every model class used with them needs
// an instantiation here.
template class tSceneObject<cTexturedMesh>;

cTexturedMeshObject::cTexturedMeshObject() {
    flags_ |= kObjectVisible;
    FireChanged();
    SetModel(new cTexturedMesh());
    decorator_.front = stColour::FromBytes(121, 122, 130);
    decorator_.back = stColour::FromBytes(255, 128, 0);
    decorator_.boundary = stColour::FromBytes(20, 20, 20);
    decorator_.selection = stColour::FromBytes(157, 0, 0);
    decorator_.displayMode = kDisplaySmooth;
    // Open surfaces show their back side, in the back colour.
    decorator_.displayFlags |= kDisplayBackFaces;
}

void* cTexturedMeshObject::QueryInterface(const stGUID& id) {
    if (id == IID_cTexturedMeshObject) return static_cast<ISceneObject*>(this);
    return tSceneObject<cTexturedMesh>::QueryInterface(id);
}

bool cTexturedMeshObject::RebuildModel() {
    if (model_) model_->Rebuild();
    return true;
}

void cTexturedMeshObject::SelectWithModel() {
    Select();
    if (model_) {
        model_->SelectAllVertices();
        model_->SelectAllTriangles();
    }
}

// The mesh selection is cleared only if the object itself was selected; vertices picked singly on
// an unselected object stay selected. The test therefore comes before Deselect.
void cTexturedMeshObject::DeselectWithModel() {
    if (IsSelected() && model_) {
        model_->DeselectAllVertices();
        model_->DeselectAllTriangles();
    }
    Deselect();
}

stBox cTexturedMeshObject::GetBounds() {
    if (!model_) return stBox();
    if (!model_->boundsValid) model_->UpdateBounds();
    return model_->Bounds();
}

// Averages the model positions of the vertices whose projection falls within w and h either side
// of the screen origin, edges included. Hidden and visited vertices don't count. If none is left,
// out[0] stays kNoValue, which callers must test before using the point.
float* cTexturedMeshObject::GetMeanInScreenBox(const stTransform& view, const double r[3], float w,
                                               float h, float out[3]) {
    out[0] = kNoValue, out[1] = out[2] = 0;
    if (!model_) return out;
    double sum[3] = {0, 0, 0};
    size_t n = 0;
    for (uint32_t i = 0; i < model_->GetVertexCount(); ++i) {
        const cVertex& v = model_->Vertex(i);
        if (v.flags & (kVertexHidden | kVertexVisited)) continue;
        float s[2];
        ToScreen(view, r, v.x, v.y, v.z, s);
        if (s[0] < -w || s[0] > w || s[1] < -h || s[1] > h) continue;
        sum[0] += v.x, sum[1] += v.y, sum[2] += v.z;
        ++n;
    }
    if (n)
        for (int a = 0; a < 3; ++a)
            out[a] = float(sum[a] / double(n));
    return out;
}

stPickHit cTexturedMeshObject::PickTriangle(const stTransform& view, float px, float py,
                                            const double r[3]) {
    stPickHit hit;
    hit.point[0] = kNoValue, hit.point[1] = hit.point[2] = 0;
    if (!model_) {
        // Without a model all three coordinates are kNoValue; a miss on an existing model sets
        // only the first.
        hit.point[1] = hit.point[2] = kNoValue;
        return hit;
    }
    constexpr double eps = 1.1920928955078125e-7;
    double bestDepth = -double(kNoValue);
    for (uint32_t i = 0; i < model_->GetTriangleCount(); ++i) {
        const stMeshTriangle& t = model_->Triangle(i);
        if (t.flags & kTriangleHidden) continue;
        if (t.v[0] >= model_->GetVertexCount() || t.v[1] >= model_->GetVertexCount() ||
            t.v[2] >= model_->GetVertexCount())
            continue;
        const cVertex &A = model_->Vertex(t.v[0]), &B = model_->Vertex(t.v[1]),
                      &C = model_->Vertex(t.v[2]);
        float a[2], b[2], c[2];
        ToScreen(view, r, A.x, A.y, A.z, a);
        ToScreen(view, r, B.x, B.y, B.z, b);
        ToScreen(view, r, C.x, C.y, C.z, c);
        // Twice the signed area of the projected triangle. Near zero it is seen edge-on and can't
        // be divided by; either sign is accepted, so both windings can be hit.
        double det = (double(b[0]) - a[0]) * (double(c[1]) - a[1]) -
                     (double(c[0]) - a[0]) * (double(b[1]) - a[1]);
        if (std::fabs(det) <= eps) continue;
        // s and u are the weights of B and C. For a (0,0), b (4,0), c (0,4) and the point (1,1),
        // det is 16, s and u are both 0.25, and their sum 0.5 lies inside.
        double s = ((px - double(a[0])) * (double(c[1]) - a[1]) -
                    (double(c[0]) - a[0]) * (py - double(a[1]))) /
                   det;
        double u = ((double(b[0]) - a[0]) * (py - double(a[1])) -
                    (px - double(a[0])) * (double(b[1]) - a[1])) /
                   det;
        // The small tolerance lets a point on an edge shared by two triangles hit. Negating the
        // whole test also rejects NaN weights.
        if (!(s > -eps && s < 1 + eps && u > -eps && u < 1 + eps && s + u > -eps &&
              s + u < 1 + eps))
            continue;
        // The view transform is affine, so the weights found on the screen hold for the corners in
        // model space as well.
        double p[3] = {A.x + s * (double(B.x) - A.x) + u * (double(C.x) - A.x),
                       A.y + s * (double(B.y) - A.y) + u * (double(C.y) - A.y),
                       A.z + s * (double(B.z) - A.z) + u * (double(C.z) - A.z)};
        double depth = Depth(view, r, p[0], p[1], p[2]);
        if (depth > bestDepth) {
            bestDepth = depth;
            for (int k = 0; k < 3; ++k) {
                hit.point[k] = float(p[k]);
                hit.normal[k] = t.normal[k];
            }
            // This is the first corner of the triangle, not the corner nearest to the point.
            hit.vertexIndex = A.index;
        }
    }
    if (hit.IsHit()) hit.flags &= ~1u;
    return hit;
}

// Returns the chosen vertex within radius of the point on the screen, or null. The comparison is
// strict, so a radius of zero finds nothing.
cVertex* cTexturedMeshObject::PickVertex(const stTransform& view, float px, float py,
                                         const double r[3], bool includeBackFaces, float radius) {
    if (!model_) return nullptr;
    double bestSquared = double(radius) * radius, bestDepth = -double(kNoValue);
    cVertex* best = nullptr;
    for (uint32_t i = 0; i < model_->GetVertexCount(); ++i) {
        cVertex& v = model_->Vertex(i);
        if (v.flags & kVertexHidden) continue;
        // A normal with a negative component along the depth axis points away from the viewer.
        if (!includeBackFaces &&
            view.m[2][0] * v.nx + view.m[2][1] * v.ny + view.m[2][2] * v.nz < 0)
            continue;
        float s[2];
        ToScreen(view, r, v.x, v.y, v.z, s);
        double d2 =
            (double(s[0]) - px) * (double(s[0]) - px) + (double(s[1]) - py) * (double(s[1]) - py);
        if (!(d2 < bestSquared)) continue;
        double z = Depth(view, r, v.x, v.y, v.z);
        // A vertex closer to the point wins if it is at least as near in depth, or if its squared
        // distance is under half the best so far. With a best of 16, a deeper vertex at 9 loses,
        // as 16 is not above 18, but one at 7 wins.
        if (z >= bestDepth || bestSquared > 2 * d2) {
            bestSquared = d2;
            bestDepth = z;
            best = &v;
        }
    }
    return best;
}

}  // namespace meshview
