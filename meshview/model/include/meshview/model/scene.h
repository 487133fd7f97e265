/*
 * Keeps a scene's objects in one linked list and passes news of changes upward through two levels
 * of events. An object's change reaches the container through a delegate, the container fires an
 * event with itself as sender, and the scene's relay handlers turn that into a scene event with
 * its own numbering. Callers reach the objects through the scene interface, which hands adding up,
 * removing and iterating to the container. Iterators read the container's live list, so the
 * container must outlive them. The base scene leaves loading and saving of colours empty, and the
 * derived scene overrides both.
 */
#pragma once
// The document's content: the scene objects with events about additions, removals and changes,
// the union of their bounds, picking across objects, scene-wide display settings and the colour
// settings of the viewer.

#include <string>
#include <vector>

#include "meshview/core/settings_store.h"
#include "meshview/model/scene_object.h"

namespace meshview {

class cSceneObjectContainer;
class I3DScene;

// Container events: 0 added, 1 removed, 2 cleared, 3 object changed, 4 model changed.
enum eContainerEvent {
    kContainerAdded,
    kContainerRemoved,
    kContainerCleared,
    kContainerObjectChanged,
    kContainerModelChanged
};
// Scene events: 0 added, 1 removed, 2 object changed, 3 model changed, 4 cleared.
enum eSceneEvent {
    kSceneAdded,
    kSceneRemoved,
    kSceneObjectChanged,
    kSceneModelChanged,
    kSceneCleared
};

// A new iterator stands on no object, so IsDone is true until First or FirstOfClass is called. It
// holds a reference to the list and a pointer to one node, not a snapshot.
class cSceneObjectIterator : public tIterator<tSafePtr<ISceneObject>> {
public:
    using List = tDoubleLinkList<ISceneObject*>;
    explicit cSceneObjectIterator(const List& list) : list_(list) {}
    void First() override { at_ = list_.First(); }
    bool IsDone() override { return at_ == nullptr; }
    // Reads the link out of the current node, so that node must still exist at this point. A loop
    // that removes objects has to step on before it removes the one it stood on.
    void Next() override {
        if (at_) at_ = at_->next;
    }
    // Writes the pointer member of the caller's holder directly and returns that same holder; past
    // the end the pointer is null.
    tSafePtr<ISceneObject>& Current(tSafePtr<ISceneObject>& out) override {
        out.pointer = at_ ? at_->value : nullptr;
        return out;
    }
    ISceneObject* Current() { return at_ ? at_->value : nullptr; }
    void FirstOfClass(const stGUID& classId) {
        First();
        SkipToClass(classId);
    }
    // Steps first and then skips, because SkipToClass stays put on a match and would otherwise
    // yield the same object again. With classes A, B, A, FirstOfClass(A) stops at position 0 and
    // NextOfClass(A) steps to 1 and skips to 2.
    void NextOfClass(const stGUID& classId) {
        Next();
        SkipToClass(classId);
    }

private:
    // Leaves at_ alone when it already matches and ends with null when no further object does. It
    // calls through each value it passes, so the list must not hold null pointers.
    void SkipToClass(const stGUID& classId) {
        while (at_ && !(at_->value->GetClassId() == classId))
            at_ = at_->next;
    }
    const List& list_;
    List::Node* at_ = nullptr;
};

class cSceneObjectContainer {
public:
    using Event = tEventEx<cSceneObjectContainer, ISceneObject*, cEventDummyLocker>;

    cSceneObjectContainer();
    virtual ~cSceneObjectContainer();

    void Add(ISceneObject* object);
    // False when the object is not held; destroys it unless only detached.
    bool Remove(ISceneObject* object, bool destroy);
    void RemoveAll();
    void DetachAll();
    size_t TakeAllFrom(cSceneObjectContainer& source);
    ISceneObject* FindByInstanceId(const stGUID& id) const;
    // Allocated with new and returned as a raw pointer, so the caller has to delete it.
    cSceneObjectIterator* NewIterator() const { return new cSceneObjectIterator(objects_); }
    ISceneObject* GetLast() const { return objects_.Last() ? objects_.Last()->value : nullptr; }
    size_t Count() const { return objects_.Count(); }

    // Indexed by eContainerEvent; its length must grow with that enum.
    Event events[5];

private:
    void Watch(ISceneObject* object);
    void Unwatch(ISceneObject* object);
    // The object that changed travels as the argument, since the sender is the container and one
    // delegate member serves all the objects held.
    void OnObjectChanged(ISceneObject* object) {
        events[kContainerObjectChanged].Fire(this, object);
    }
    void OnModelChanged(ISceneObject* object) { events[kContainerModelChanged].Fire(this, object); }

    tDoubleLinkList<ISceneObject*> objects_;
    tEventDelegate<ISceneObject, cSceneObjectContainer> objectChanged_;
    tEventDelegate<ISceneObject, cSceneObjectContainer> modelChanged_;
};

// One colour setting: COLORREF values (red in bits 0 to 7, green 8 to 15, blue 16 to 23).
struct stColourEntry {
    int id = 0;
    // For example, red 255, green 128 and blue 0 give 255 + 128 * 256 = 33023, which is 0x0080FF:
    // red is the lowest byte, the reverse of the usual RRGGBB notation.
    uint32_t defaultColour = 0;
    uint32_t currentColour = 0;
    std::wstring displayName;
    std::wstring registryName;
};

uint32_t ToColorRef(const stColour& colour);
stColour FromColorRef(uint32_t colour);

class I3DScene {
public:
    using Event = tEventEx<I3DScene, ISceneObject*, cEventDummyLocker>;
    virtual ~I3DScene() = default;
    virtual void ClearObjects() = 0;
    virtual stBox GetBounds() = 0;
    virtual stBox GetObjectBounds(ISceneObject* object) = 0;
    virtual void TransformAll(const stTransform& transform) = 0;
    virtual void SaveSceneColors() = 0;
    virtual void OnObjectAdding(ISceneObject* object) = 0;
    virtual void LoadSceneColors() = 0;
    virtual cSceneObjectIterator* GetObjectIterator() = 0;
    virtual cSceneObjectIterator* GetSecondIterator() = 0;
    virtual ISceneObject* FindObjectByInstanceId(const stGUID& id) = 0;
    virtual ISceneObject* FindObjectById(const stGUID& id) = 0;
    virtual bool AddObject(ISceneObject* object) = 0;
    virtual bool RemoveObject(ISceneObject* object) = 0;
    virtual bool DetachObject(ISceneObject* object) = 0;
    virtual void ShowOnly(ISceneObject* object) = 0;
    virtual size_t GetObjectCount() = 0;
    virtual ISceneObject* PickTriangle(const stTransform& view, const double reference[3], float px,
                                       float py, stPickHit& hit) = 0;
    virtual bool GetMeanInScreenBox(const stTransform& view, const double reference[3],
                                    float halfWidth, float halfHeight, float out[3]) = 0;
    virtual void PickPoint(const stTransform& view, const double reference[3], float px, float py,
                           float radius, bool includeBackFaces, bool byVertex, float out[3]) = 0;
};

class cBase3DScene : public I3DScene {
public:
    explicit cBase3DScene(stRegistryKey* settings);
    ~cBase3DScene() override;

    void ClearObjects() override { container_.RemoveAll(); }
    stBox GetBounds() override;
    stBox GetObjectBounds(ISceneObject* object) override;
    void TransformAll(const stTransform& transform) override;
    // Empty here, so that code holding an I3DScene can call the colour functions on a scene that
    // stores no colours.
    void SaveSceneColors() override {}
    void OnObjectAdding(ISceneObject* object) override {}
    void LoadSceneColors() override {}
    cSceneObjectIterator* GetObjectIterator() override { return container_.NewIterator(); }
    // This scene has no second iterator; callers must test for null before using the result.
    cSceneObjectIterator* GetSecondIterator() override { return nullptr; }
    ISceneObject* FindObjectByInstanceId(const stGUID& id) override;
    ISceneObject* FindObjectById(const stGUID& id) override;
    bool AddObject(ISceneObject* object) override;
    // Removing destroys the object, while DetachObject takes it out and leaves it alive for the
    // caller. Both return false when the object is not in this scene.
    bool RemoveObject(ISceneObject* object) override { return container_.Remove(object, true); }
    bool DetachObject(ISceneObject* object) override { return container_.Remove(object, false); }
    void ShowOnly(ISceneObject* object) override;
    size_t GetObjectCount() override { return container_.Count(); }
    ISceneObject* PickTriangle(const stTransform& view, const double reference[3], float px,
                               float py, stPickHit& hit) override;
    bool GetMeanInScreenBox(const stTransform& view, const double reference[3], float halfWidth,
                            float halfHeight, float out[3]) override;
    void PickPoint(const stTransform& view, const double reference[3], float px, float py,
                   float radius, bool includeBackFaces, bool byVertex, float out[3]) override;

    virtual bool IsWireFrameOn();
    // Tests a bit in the scene's own decorator, not in an object. cScene overrides the wire frame
    // and boundary queries but not this one, so the answer has the same source in both classes.
    virtual bool IsBackFacesShown() { return decorator_.displayFlags & kDisplayBackFaces; }
    virtual bool IsBoundariesOn();
    virtual void SetDisplayMode(uint32_t mode);
    virtual void SetWireFrame(bool on);
    virtual void SetBoundaries(bool on);
    virtual void ShowBackFaces(bool on);
    virtual size_t TakeObjectsFrom(cSceneObjectContainer& source);
    virtual void DetachAll() { container_.DetachAll(); }
    virtual ISceneObject* GetLastObject() { return container_.GetLast(); }

    // Indexed by eSceneEvent, not by eContainerEvent.
    Event events[5];
    cSceneObjectContainer& Container() { return container_; }
    cDecoratorObject& GetDecorator() { return decorator_; }
    std::vector<stColourEntry>& ColourEntries() { return colours_; }
    stRegistryKey* Settings() const { return settings_; }
    // The first object (the one a new iterator's First yields), or none.
    ISceneObject* FirstObject();

protected:
    // A member template, so its body must be visible wherever it is instantiated.
    template <class F>
    void ForEachObject(F&& f);
    void Relay(ISceneObject* object, int sceneEvent);
    // Each handler has the signature of a container event and supplies the matching scene number,
    // which is where the two numberings are translated.
    void RelayAdded(cSceneObjectContainer*, ISceneObject* o) { Relay(o, kSceneAdded); }
    void RelayRemoved(cSceneObjectContainer*, ISceneObject* o) { Relay(o, kSceneRemoved); }
    // Clearing concerns no single object, so listeners receive null and must not dereference it.
    void RelayCleared(cSceneObjectContainer*, ISceneObject*) { Relay(nullptr, kSceneCleared); }
    void RelayObjectChanged(cSceneObjectContainer*, ISceneObject* o) {
        Relay(o, kSceneObjectChanged);
    }
    void RelayModelChanged(cSceneObjectContainer*, ISceneObject* o) {
        Relay(o, kSceneModelChanged);
    }

    cSceneObjectContainer container_;
    stRegistryKey* settings_;
    std::vector<stColourEntry> colours_;
    cDecoratorObject decorator_;
    // Declared after container_, so these delegates are built after it and destroyed before it;
    // keep that in mind when reordering members.
    tEventDelegateEx<cSceneObjectContainer, cBase3DScene, ISceneObject*> relays_[5];
    bool relay_ = false;
};

// The application's scene: display settings apply to its first object, and it keeps the
// viewer's colour settings.
class cScene : public cBase3DScene {
public:
    explicit cScene(stRegistryKey* settings);

    bool AddObject(ISceneObject* object) override;
    void SaveSceneColors() override;
    void LoadSceneColors() override;
    bool IsWireFrameOn() override;
    bool IsBoundariesOn() override;
    void SetDisplayMode(uint32_t mode) override;
    void SetWireFrame(bool on) override;
    void SetBoundaries(bool on) override;
};

}  // namespace meshview
