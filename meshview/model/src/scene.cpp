/*
 * Keeps scene objects in an owning container and forwards their events to observers of the scene.
 * An object joins through AddObject or TakeObjectsFrom. The container then listens to its change
 * events, and the scene's relays refire what the container raises, with the scene as sender.
 * Queries, picking and display switches walk the objects through an iterator. The base scene
 * writes display settings to its own decorator and to its objects, while cScene reads and writes
 * them on the first object alone.
 */
#include "meshview/model/scene.h"

#include <cmath>
#include <memory>

namespace meshview {

cSceneObjectContainer::cSceneObjectContainer()
    : objectChanged_(this, &cSceneObjectContainer::OnObjectChanged),
      modelChanged_(this, &cSceneObjectContainer::OnModelChanged) {}

// Tears down without firing a container event. Each object is unwatched before Destroy, so nothing
// it raises while dying reaches the handlers here. The nodes hold stale pointers from then until
// Clear.
cSceneObjectContainer::~cSceneObjectContainer() {
    for (auto* node = objects_.First(); node; node = node->next) {
        Unwatch(node->value);
        node->value->Destroy();
    }
    objects_.Clear();
}

void cSceneObjectContainer::Watch(ISceneObject* object) {
    object->ObjectChangedEvent().Subscribe(&objectChanged_);
    object->ModelChangedEvent().Subscribe(&modelChanged_);
}

void cSceneObjectContainer::Unwatch(ISceneObject* object) {
    object->ObjectChangedEvent().Unsubscribe(&objectChanged_);
    object->ModelChangedEvent().Unsubscribe(&modelChanged_);
}

// Null, or an object the list refuses, leaves the container unchanged, with no subscription and no
// event. Watching comes before the added event, so a change made by an observer of that event is
// already heard.
void cSceneObjectContainer::Add(ISceneObject* object) {
    if (!object || !objects_.PushBack(object)) return;
    Watch(object);
    events[kContainerAdded].Fire(this, object);
}

bool cSceneObjectContainer::Remove(ISceneObject* object, bool destroy) {
    for (auto* node = objects_.First(); node; node = node->next) {
        if (node->value != object) continue;
        objects_.Unlink(node);
        Unwatch(object);
        // The object is already unlinked and unwatched but still alive here, so observers can use
        // the pointer; Destroy must stay after this call. With destroy false, the caller takes
        // over the object.
        events[kContainerRemoved].Fire(this, object);
        if (destroy) object->Destroy();
        return true;
    }
    return false;
}

// Destroys the objects before the cleared event, which therefore carries null instead of an
// object. The event fires even when the container was already empty, unlike in DetachAll.
void cSceneObjectContainer::RemoveAll() {
    for (auto* node = objects_.First(); node; node = node->next) {
        Unwatch(node->value);
        node->value->Destroy();
    }
    objects_.Clear();
    events[kContainerCleared].Fire(this, nullptr);
}

// Lets go of the objects without destroying them, so another owner must already hold them or take
// them over. TakeAllFrom relies on this.
void cSceneObjectContainer::DetachAll() {
    // Must be read before Clear, after which the count no longer tells whether there was anything
    // to report.
    bool hadObjects = objects_.Count() > 0;
    for (auto* node = objects_.First(); node; node = node->next)
        Unwatch(node->value);
    objects_.Clear();
    if (hadObjects) events[kContainerCleared].Fire(this, nullptr);
}

size_t cSceneObjectContainer::TakeAllFrom(cSceneObjectContainer& source) {
    // Taking from itself would end in DetachAll emptying the very list that should keep the
    // objects.
    if (&source == this) return 0;
    // Every object is added here first (each with its added event here) and only then is the
    // source emptied, so that no observer sees an object that no container holds. Group members
    // (a non-null object identifier) are taken over as well, so that nothing is left without an
    // owner.
    size_t taken = 0;
    for (auto* node = source.objects_.First(); node; node = node->next, ++taken)
        Add(node->value);
    source.DetachAll();
    return taken;
}

ISceneObject* cSceneObjectContainer::FindByInstanceId(const stGUID& id) const {
    for (auto* node = objects_.First(); node; node = node->next)
        if (node->value->GetInstanceId() == id) return node->value;
    return nullptr;
}

// Packs red into the low byte, green into the next and blue into the third. Green and blue are
// scaled straight to their byte position, and the mask cuts off the fraction: green 0.5 gives
// 32640 (0x7F80), kept as 0x7F00. Components belong in 0..1, since the mask wraps larger values:
// red 2.0 gives 510, kept as 254.
uint32_t ToColorRef(const stColour& c) {
    uint32_t red = uint32_t(int64_t(c.r * 255.0f)) & 0xFF;
    uint32_t green = uint32_t(int64_t(c.g * 255.0f * 256.0f)) & 0xFF00;
    uint32_t blue = uint32_t(int64_t(c.b * 255.0f * 65536.0f)) & 0xFF0000;
    return red | green | blue;
}

// Reverses the packing and ignores the top byte: 0x3A3527 yields red 39, green 53, blue 58.
stColour FromColorRef(uint32_t colour) {
    return stColour::FromBytes(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

cBase3DScene::cBase3DScene(stRegistryKey* settings) : settings_(settings) {
    relays_[kContainerAdded].Set(this, &cBase3DScene::RelayAdded);
    relays_[kContainerRemoved].Set(this, &cBase3DScene::RelayRemoved);
    relays_[kContainerCleared].Set(this, &cBase3DScene::RelayCleared);
    relays_[kContainerObjectChanged].Set(this, &cBase3DScene::RelayObjectChanged);
    relays_[kContainerModelChanged].Set(this, &cBase3DScene::RelayModelChanged);
    // The event constants index both arrays, so a new container event needs a relay set above and
    // a higher bound here and in the destructor.
    for (int i = 0; i < 5; ++i)
        container_.events[i].Subscribe(&relays_[i]);
    relay_ = true;
}

// Disconnects the relays before clearing, so that events from the teardown are not passed on to
// the scene's observers.
cBase3DScene::~cBase3DScene() {
    for (int i = 0; i < 5; ++i)
        container_.events[i].Unsubscribe(&relays_[i]);
    ClearObjects();
}

void cBase3DScene::Relay(ISceneObject* object, int sceneEvent) {
    if (relay_) events[sceneEvent].Fire(this, object);
}

// The iterator belongs to the caller, hence the unique_ptr. Callers in cScene take null to mean an
// empty scene.
ISceneObject* cBase3DScene::FirstObject() {
    std::unique_ptr<cSceneObjectIterator> it(GetObjectIterator());
    it->First();
    return it->Current();
}

template <class F>
void cBase3DScene::ForEachObject(F&& f) {
    std::unique_ptr<cSceneObjectIterator> it(GetObjectIterator());
    for (it->First(); !it->IsDone(); it->Next())
        f(it->Current());
}

// Hidden objects do not count; with none visible the result is a default-constructed box.
stBox cBase3DScene::GetBounds() {
    stBox box;
    ForEachObject([&](ISceneObject* o) {
        if (o->IsVisible()) box.Union(o->GetBounds());
    });
    return box;
}

// Null asks for the whole scene. A given object reports its bounds even while hidden.
stBox cBase3DScene::GetObjectBounds(ISceneObject* object) {
    return object ? object->GetBounds() : GetBounds();
}

void cBase3DScene::TransformAll(const stTransform& transform) {
    ForEachObject([&](ISceneObject* o) { o->TransformModel(transform); });
}

ISceneObject* cBase3DScene::FindObjectByInstanceId(const stGUID& id) {
    return container_.FindByInstanceId(id);
}

ISceneObject* cBase3DScene::FindObjectById(const stGUID& id) {
    ISceneObject* found = nullptr;
    ForEachObject([&](ISceneObject* o) {
        // ForEachObject cannot stop early, so the test on found keeps the first match when several
        // objects share an identifier.
        if (!found && o->GetObjectId() == id) found = o;
    });
    return found;
}

bool cBase3DScene::AddObject(ISceneObject* object) {
    if (!object) return false;
    // Runs before the container fires its added event, so observers see the object after this hook
    // has handled it.
    OnObjectAdding(object);
    container_.Add(object);
    return true;
}

// Passing null hides every object, as no iterated object equals it.
void cBase3DScene::ShowOnly(ISceneObject* object) {
    ForEachObject([&](ISceneObject* o) { o->SetVisible(o == object); });
}

ISceneObject* cBase3DScene::PickTriangle(const stTransform& view, const double reference[3],
                                         float px, float py, stPickHit& hit) {
    hit = stPickHit();
    hit.flags = 0;
    ISceneObject* found = nullptr;
    ForEachObject([&](ISceneObject* o) {
        if (!o->IsVisible()) return;
        stPickHit candidate = o->PickTriangle(view, px, py, reference);
        if (!candidate.IsHit()) return;
        // The largest z wins, and a tie keeps the earlier object. Testing found first lets the
        // first hit in whatever its z: after a hit at -5, one at -2 replaces it.
        if (!found || candidate.point[2] > hit.point[2]) {
            hit = candidate;
            found = o;
        }
    });
    return found;
}

// Averages the objects' means without weighting them by size: means of 2 and 4 give 3, however
// many points lie behind each. If no visible object contributes, out is zeroed and the result is
// false.
bool cBase3DScene::GetMeanInScreenBox(const stTransform& view, const double reference[3],
                                      float halfWidth, float halfHeight, float out[3]) {
    double sum[3] = {0, 0, 0};
    int count = 0;
    ForEachObject([&](ISceneObject* o) {
        if (!o->IsVisible()) return;
        float mean[3];
        o->GetMeanInScreenBox(view, reference, halfWidth, halfHeight, mean);
        // An object reports that it has nothing in the box by putting kNoValue in the first
        // component.
        if (std::fabs(mean[0] - kNoValue) < kFloatEpsilon) return;
        for (int a = 0; a < 3; ++a)
            sum[a] += mean[a];
        ++count;
    });
    for (int a = 0; a < 3; ++a)
        out[a] = count ? float(sum[a] / count) : 0.0f;
    return count != 0;
}

// Leaves kNoValue in out when nothing is found, which is the caller's only sign of a miss. The
// radius and includeBackFaces matter only when picking by vertex.
void cBase3DScene::PickPoint(const stTransform& view, const double reference[3], float px, float py,
                             float radius, bool includeBackFaces, bool byVertex, float out[3]) {
    out[0] = out[1] = out[2] = kNoValue;
    ForEachObject([&](ISceneObject* o) {
        if (!o->IsVisible()) return;
        float position[3];
        uint32_t flags;
        if (byVertex) {
            cVertex* v = o->PickVertex(view, px, py, reference, includeBackFaces, radius);
            if (!v) return;
            position[0] = v->x, position[1] = v->y, position[2] = v->z;
            flags = v->flags;
        } else {
            stPickHit hit = o->PickTriangle(view, px, py, reference);
            std::copy(hit.point, hit.point + 3, position);
            flags = hit.flags;
        }
        // Bit 0 rejects a candidate in both modes, and is the only filter applied here to a
        // triangle result.
        if (flags & 1) return;
        // The kNoValue test admits the first candidate whatever its z; later ones need a larger z.
        if (position[2] > out[2] || out[0] == kNoValue) std::copy(position, position + 3, out);
    });
}

// Needs both bits, so wireframe without flat display reports false here.
bool cBase3DScene::IsWireFrameOn() {
    return (decorator_.displayMode & kDisplayWireFrame) && (decorator_.displayMode & kDisplayFlat);
}

bool cBase3DScene::IsBoundariesOn() {
    return decorator_.displayFlags & kDisplayBoundaries;
}

// Reaches the objects present now; one added later keeps its own mode until the next call.
void cBase3DScene::SetDisplayMode(uint32_t mode) {
    ForEachObject([&](ISceneObject* o) { o->GetDecorator().displayMode = mode; });
    decorator_.displayMode = mode;
}

namespace {
void SetBits(uint32_t& value, uint32_t bits, bool on) {
    value = on ? value | bits : value & ~bits;
}
}  // namespace

void cBase3DScene::SetWireFrame(bool on) {
    ForEachObject(
        [&](ISceneObject* o) { SetBits(o->GetDecorator().displayMode, kDisplayWireFrame, on); });
    SetBits(decorator_.displayMode, kDisplayWireFrame, on);
}

void cBase3DScene::SetBoundaries(bool on) {
    ForEachObject(
        [&](ISceneObject* o) { SetBits(o->GetDecorator().displayFlags, kDisplayBoundaries, on); });
    SetBits(decorator_.displayFlags, kDisplayBoundaries, on);
}

void cBase3DScene::ShowBackFaces(bool on) {
    ForEachObject(
        [&](ISceneObject* o) { SetBits(o->GetDecorator().displayFlags, kDisplayBackFaces, on); });
    SetBits(decorator_.displayFlags, kDisplayBackFaces, on);
}

size_t cBase3DScene::TakeObjectsFrom(cSceneObjectContainer& source) {
    std::unique_ptr<cSceneObjectIterator> it(source.NewIterator());
    // The hook runs for all objects while the source still holds them, ahead of the added events
    // that TakeAllFrom fires.
    for (it->First(); !it->IsDone(); it->Next())
        OnObjectAdding(it->Current());
    return container_.TakeAllFrom(source);
}

cScene::cScene(stRegistryKey* settings) : cBase3DScene(settings) {
    decorator_.front = stColour::FromBytes(18, 28, 38);
    decorator_.back = stColour::FromBytes(118, 153, 188);
    decorator_.selection = stColour::FromBytes(157, 0, 0);
}

// Unlike the base version, this refuses objects without data and does not call OnObjectAdding.
bool cScene::AddObject(ISceneObject* object) {
    if (!object || !object->HasData()) return false;
    container_.Add(object);
    return true;
}

void cScene::SaveSceneColors() {
    auto add = [&](int id, const wchar_t* registryName, const wchar_t* displayName,
                   uint32_t defaultColour, const stColour& current) {
        // The entry takes the display name before the registry name, the reverse of the order in
        // this lambda's parameters.
        colours_.push_back({id, defaultColour, ToColorRef(current), displayName, registryName});
    };
    // Defaults are packed as in ToColorRef: 0x00009D below is red 157, the selection colour set in
    // the constructor. The scene decorator's front and back serve as the top and bottom of the
    // background.
    add(1, L"BackgroundTop", L"Background Top", 0x3A3527, decorator_.front);
    add(2, L"BackgroundBottom", L"Background Bottom", 0x999999, decorator_.back);
    // The object colours come from the first object, so an empty scene records just the two
    // background entries.
    if (ISceneObject* first = FirstObject()) {
        cDecoratorObject& d = first->GetDecorator();
        add(3, L"MeshFront", L"Object Front", 0x827A79, d.front);
        add(4, L"MeshBack", L"Object Back", 0xCC4444, d.back);
        add(5, L"Selection", L"Selection", 0x00009D, d.selection);
        add(6, L"MeshBoundaries", L"Boundaries", 0x0000FF, d.boundary);
    }
}

// Ids 1 and 2 must match those given in SaveSceneColors. A colour without an entry stays as it is.
void cScene::LoadSceneColors() {
    auto find = [&](int id) -> const stColourEntry* {
        for (const stColourEntry& e : colours_)
            if (e.id == id) return &e;
        return nullptr;
    };
    if (const stColourEntry* top = find(1)) decorator_.front = FromColorRef(top->currentColour);
    if (const stColourEntry* bottom = find(2))
        decorator_.back = FromColorRef(bottom->currentColour);
}

// Asks the first object, where the setters below write, and not the scene's decorator. An empty
// scene reports false.
bool cScene::IsWireFrameOn() {
    ISceneObject* first = FirstObject();
    return first && (first->GetDecorator().displayMode & kDisplayWireFrame);
}

bool cScene::IsBoundariesOn() {
    ISceneObject* first = FirstObject();
    return first && (first->GetDecorator().displayFlags & kDisplayBoundaries);
}

// Does nothing in an empty scene: the mode is not remembered for objects added later.
void cScene::SetDisplayMode(uint32_t mode) {
    if (ISceneObject* first = FirstObject()) first->GetDecorator().displayMode = mode;
}

void cScene::SetWireFrame(bool on) {
    if (ISceneObject* first = FirstObject())
        SetBits(first->GetDecorator().displayMode, kDisplayWireFrame, on);
}

void cScene::SetBoundaries(bool on) {
    if (ISceneObject* first = FirstObject())
        SetBits(first->GetDecorator().displayFlags, kDisplayBoundaries, on);
}

}  // namespace meshview
