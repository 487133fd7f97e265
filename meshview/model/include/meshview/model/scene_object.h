/*
 * Defines what a scene object offers to the rest of the program and supplies the bookkeeping
 * shared by objects of different model types. tSceneObject holds the name, ids, flag bits,
 * decorator, properties and two events; its setters for single flags end in SetBit, which writes
 * flags_ and then, except for flag 8, fires the object-changed event. Questions about geometry get
 * neutral "nothing found" answers there, and cTexturedMeshObject overrides them for meshes. Pick
 * results mark a miss by kNoValue in the x coordinate, so callers test that before using the rest.
 */
#pragma once
// A scene object: a textured mesh with its name, identifiers, state flags, display attributes
// and attached properties, and picking of triangles and vertices under the cursor.

#include <cmath>
#include <string>
#include <vector>

#include "meshview/model/bin_stream.h"
#include "meshview/model/textured_mesh.h"

namespace meshview {

// Channels are fractions of full intensity, and the default is opaque black.
struct stColour {
    float r = 0, g = 0, b = 0, a = 1;
    // Compares the floats exactly, so two colours that differ only by rounding count as different.
    bool operator==(const stColour&) const = default;
    // Divides by 255, so 255 becomes 1.0 and 51 becomes 0.2, and alpha is fixed at 1. Nothing is
    // clamped: 510 would give 2.0, so arguments should lie in 0 to 255.
    static stColour FromBytes(int red, int green, int blue) {
        return {red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f};
    }
};

// Display attributes of every scene object and of the scene.
class cDecoratorObject {
public:
    virtual ~cDecoratorObject() = default;

    stColour front{0.95f, 0.95f, 0.95f, 1};
    stColour back{0.95f, 0.95f, 0.95f, 1};
    stColour selection;
    stColour boundary;
    float wire[3] = {0, 0, 0};
    float wireAlpha = 1;
    uint32_t displayMode = 0;
    uint32_t displayFlags = 0;
    stTransform transform;
    uint32_t stateBits = 0;  // bit 1: the colours were loaded from a record
    float pointSize = -kNoValue;
    int pointStep = 1;
    float wireLineWidth = 1;
    float boundaryLineWidth = 1;
};

// Display mode values.
constexpr uint32_t kDisplayPoints = 2;
constexpr uint32_t kDisplayWireFrame = 4;
constexpr uint32_t kDisplayFlat = 8;
constexpr uint32_t kDisplaySmooth = 16;
// Display flag values.
constexpr uint32_t kDisplayBoundingBox = 1;
constexpr uint32_t kDisplayBoundaries = 4;
constexpr uint32_t kDisplayTransparent = 8;
constexpr uint32_t kDisplayBackFaces = 16;
// Belongs to cDecoratorObject::stateBits, not to displayFlags, although it is declared beside the
// display values.
constexpr uint32_t kDecoratorColoursLoaded = 2;

// Object flag bits.
constexpr uint32_t kObjectVisible = 1;
constexpr uint32_t kObjectSelected = 2;
constexpr uint32_t kObjectFlag4 = 4;
constexpr uint32_t kObjectFlag8 = 8;

constexpr size_t kObjectNameChars = 127;
constexpr size_t kObjectRecordSize = 504;

class ISceneObject;

// Base for data attached to a scene object under a name. The handlers do nothing and QueryProperty
// finds nothing unless overridden, so a subclass implements just the parts it needs. There is no
// setter for the name, which therefore keeps the value given at construction.
class IAttachedProperty : public virtual IRCObject {
public:
    explicit IAttachedProperty(std::wstring name = {}) : name_(std::move(name)) {}
    const std::wstring& GetName() const { return name_; }
    ISceneObject* GetObject() const { return object_; }
    // Stores a bare pointer and takes no reference, so the property must not use it once the
    // object is gone. Until this is called GetObject returns null.
    void SetObject(ISceneObject* object) { object_ = object; }
    virtual void OnModelTransformed(const stTransform& transform) {}
    virtual void OnObjectEvent(void* argument) {}
    virtual void* QueryProperty(const stGUID& id) { return nullptr; }

private:
    std::wstring name_;
    ISceneObject* object_ = nullptr;
};

// Save and Load have to be implemented. The variant forms return false until a subclass overrides
// them, which tells the caller that nothing was saved or loaded. Default arguments on virtual
// methods follow the static type of the pointer, so an override should repeat the same defaults.
class ISerializable : public virtual cNULLRCObject, public virtual IBase {
public:
    virtual bool SaveVariant(IBinStream* stream, int, int, int) { return false; }
    virtual bool Save(IBinStream* stream, int = 0, int = 0, int = 0) = 0;
    virtual bool LoadVariant(IBinStream* stream, int, int, int) { return false; }
    virtual bool Load(IBinStream* stream, int = 0, int = 0, int = 0) = 0;
};

// Result of PickTriangle.
struct stPickHit {
    float point[3] = {kNoValue, kNoValue, kNoValue};
    uint32_t flags = 1;  // bit 0: no hit
    float normal[3] = {0, 0, 0};
    uint32_t vertexIndex = 0;  // own index of the hit triangle's first corner
    uint32_t reserved = 0;
    // Looks at x alone: in a default-built result the difference is 0 and the answer is false.
    // Code that fills in a hit must therefore write point[0]; clearing bit 0 of flags does not
    // turn a miss into a hit.
    bool IsHit() const { return std::fabs(point[0] - kNoValue) >= kFloatEpsilon; }
};

class ISceneObject : public ISerializable {
public:
    using Event = tEvent<ISceneObject, cEventDummyLocker>;

    virtual bool HasData() = 0;
    virtual bool RebuildModel() = 0;
    virtual void SetName(const std::wstring& name) = 0;
    virtual const std::wstring& GetName() = 0;
    virtual stGUID GetClassId() = 0;
    virtual stGUID GetInstanceId() = 0;
    virtual stGUID GetObjectId() = 0;
    virtual void SetObjectId(const stGUID& id) = 0;
    virtual int GetTag() = 0;
    virtual void ClearFlags() = 0;
    virtual void Select() = 0;
    virtual void Deselect() = 0;
    virtual void ToggleSelected() = 0;
    virtual void SetSelected(bool selected) = 0;
    virtual void SelectWithModel() = 0;
    virtual void DeselectWithModel() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void ToggleVisible() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void SetFlag4() = 0;
    virtual void ClearFlag4() = 0;
    virtual void ToggleFlag4() = 0;
    virtual void SetFlag4To(bool value) = 0;
    virtual void SetFlag8() = 0;
    virtual void ClearFlag8() = 0;
    virtual void ToggleFlag8() = 0;
    virtual void SetFlag8To(bool value) = 0;
    virtual bool IsFlag8() = 0;
    virtual bool IsSelected() = 0;
    virtual bool IsVisible() = 0;
    virtual bool IsFlag4() = 0;
    virtual bool HasAllFlags(uint32_t mask) = 0;
    virtual void TransformModel(const stTransform& transform) = 0;
    virtual stBox GetBounds() = 0;
    virtual cDecoratorObject& GetDecorator() = 0;
    virtual float* GetMeanInScreenBox(const stTransform& view, const double reference[3],
                                      float halfWidth, float halfHeight, float out[3]) = 0;
    virtual stPickHit PickTriangle(const stTransform& view, float px, float py,
                                   const double reference[3]) = 0;
    virtual cVertex* PickVertex(const stTransform& view, float px, float py,
                                const double reference[3], bool includeBackFaces, float radius) = 0;
    virtual IAttachedProperty* AttachProperty(IAttachedProperty* property, bool overwrite) = 0;
    virtual IAttachedProperty* FindProperty(const std::wstring& name) = 0;
    virtual void DetachProperty(const std::wstring& name) = 0;
    virtual bool HasProperty(const std::wstring& name) = 0;

    virtual Event& ModelChangedEvent() = 0;
    virtual Event& ObjectChangedEvent() = 0;
    virtual uint32_t GetFlags() = 0;
};

// Implements the parts of ISceneObject that do not depend on the kind of model. A subclass must
// override bounds, picking and RebuildModel to get real answers for its geometry.
template <class Model>
class tSceneObject : public ISceneObject, public virtual IBaseAggregate {
public:
    tSceneObject();
    ~tSceneObject() override;

    void* QueryInterface(const stGUID& id) override;
    bool Save(IBinStream* stream, int = 0, int = 0, int = 0) override;
    bool Load(IBinStream* stream, int = 0, int = 0, int = 0) override;

    // Tests only that a model is set; a model without vertices still counts as data.
    bool HasData() override { return model_ != nullptr; }
    bool RebuildModel() override { return false; }
    void SetName(const std::wstring& name) override;
    const std::wstring& GetName() override { return name_; }
    stGUID GetClassId() override { return {}; }
    stGUID GetInstanceId() override { return instanceId_; }
    stGUID GetObjectId() override { return objectId_; }
    // Fires the event even when the new id equals the old one.
    void SetObjectId(const stGUID& id) override {
        objectId_ = id;
        FireChanged();
    }
    int GetTag() override { return tag_; }
    // Drops the visible bit with the others, so the object counts as hidden afterwards. It writes
    // flags_ directly instead of through SetBit, so no event follows.
    void ClearFlags() override { flags_ = 0; }
    void Select() override { SetBit(kObjectSelected, true, true); }
    void Deselect() override { SetBit(kObjectSelected, false, true); }
    void ToggleSelected() override { IsSelected() ? Deselect() : Select(); }
    // Uses the WithModel pair, so a subclass can carry the selection over to its model by
    // overriding those two. ToggleSelected calls Select and Deselect instead.
    void SetSelected(bool selected) override { selected ? SelectWithModel() : DeselectWithModel(); }
    void SelectWithModel() override { Select(); }
    void DeselectWithModel() override { Deselect(); }
    void Show() override { SetBit(kObjectVisible, true, true); }
    void Hide() override { SetBit(kObjectVisible, false, true); }
    void ToggleVisible() override { IsVisible() ? Hide() : Show(); }
    void SetVisible(bool visible) override { visible ? Show() : Hide(); }
    void SetFlag4() override { SetBit(kObjectFlag4, true, true); }
    void ClearFlag4() override { SetBit(kObjectFlag4, false, true); }
    void ToggleFlag4() override { IsFlag4() ? ClearFlag4() : SetFlag4(); }
    void SetFlag4To(bool value) override { value ? SetFlag4() : ClearFlag4(); }
    // Passes false for notify: flag 8 changes silently, unlike the visible, selected and flag 4
    // bits, so listeners that depend on it have to be told some other way.
    void SetFlag8() override { SetBit(kObjectFlag8, true, false); }
    void ClearFlag8() override { SetBit(kObjectFlag8, false, false); }
    void ToggleFlag8() override { IsFlag8() ? ClearFlag8() : SetFlag8(); }
    void SetFlag8To(bool value) override { value ? SetFlag8() : ClearFlag8(); }
    bool IsFlag8() override { return flags_ & kObjectFlag8; }
    bool IsSelected() override { return flags_ & kObjectSelected; }
    bool IsVisible() override { return flags_ & kObjectVisible; }
    bool IsFlag4() override { return flags_ & kObjectFlag4; }
    // Every bit of the mask must be set. With flags_ at 3, masks 1 and 3 pass, while 5 fails
    // because 3 & 5 is 1. A mask of 0 passes for any flags.
    bool HasAllFlags(uint32_t mask) override { return (flags_ & mask) == mask; }
    void TransformModel(const stTransform& transform) override;
    stBox GetBounds() override { return stBox(); }
    cDecoratorObject& GetDecorator() override { return decorator_; }
    float* GetMeanInScreenBox(const stTransform&, const double[3], float, float,
                              float out[3]) override {
        // kNoValue in x means no result, the same convention as in stPickHit; y and z are zeroed
        // so that the whole array is written.
        out[0] = kNoValue, out[1] = out[2] = 0;
        return out;
    }
    stPickHit PickTriangle(const stTransform&, float, float, const double[3]) override {
        // A default-built hit answers false to IsHit.
        return stPickHit();
    }
    cVertex* PickVertex(const stTransform&, float, float, const double[3], bool, float) override {
        return nullptr;
    }
    IAttachedProperty* AttachProperty(IAttachedProperty* property, bool overwrite) override;
    IAttachedProperty* FindProperty(const std::wstring& name) override;
    void DetachProperty(const std::wstring& name) override;
    bool HasProperty(const std::wstring& name) override { return FindProperty(name) != nullptr; }

    Event& ModelChangedEvent() override { return modelChanged_; }
    Event& ObjectChangedEvent() override { return objectChanged_; }
    uint32_t GetFlags() override { return flags_; }

    // Lends the pointer; the object keeps ownership. It is null until a model is set.
    Model* GetModel() { return model_; }
    // Takes ownership of the model and makes this object its outer object.
    void SetModel(Model* model);

protected:
    void FireChanged() { objectChanged_.Fire(this); }
    // Sets or clears the given bits and leaves the others alone: from 1, switching on 2 gives 3,
    // and switching off 1 then gives 2. The event fires after the write, so listeners read the new
    // state, and it fires even if the bit already had that value.
    void SetBit(uint32_t bit, bool on, bool notify) {
        flags_ = on ? flags_ | bit : flags_ & ~bit;
        if (notify) FireChanged();
    }

    Event modelChanged_;
    Event objectChanged_;
    std::wstring name_;
    stGUID instanceId_;
    Model* model_ = nullptr;
    uint32_t flags_ = 0;
    int32_t tag_ = -1;
    stGUID objectId_;
    cDecoratorObject decorator_;
    std::vector<IAttachedProperty*> properties_;
};

// The scene object for textured meshes, replacing the template's neutral answers with ones taken
// from a cTexturedMesh.
class cTexturedMeshObject : public tSceneObject<cTexturedMesh> {
public:
    cTexturedMeshObject();

    void* QueryInterface(const stGUID& id) override;
    bool RebuildModel() override;
    stGUID GetClassId() override { return IID_cTexturedMeshObject; }
    // The template's SetSelected reaches this override and the next by virtual dispatch, while
    // Select and Deselect remain the template's own.
    void SelectWithModel() override;
    void DeselectWithModel() override;
    stBox GetBounds() override;
    float* GetMeanInScreenBox(const stTransform& view, const double reference[3], float halfWidth,
                              float halfHeight, float out[3]) override;
    stPickHit PickTriangle(const stTransform& view, float px, float py,
                           const double reference[3]) override;
    cVertex* PickVertex(const stTransform& view, float px, float py, const double reference[3],
                        bool includeBackFaces, float radius) override;
};

}  // namespace meshview
