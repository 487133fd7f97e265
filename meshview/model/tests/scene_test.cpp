/*
 * Exercises a scene and its objects: event relaying, bounds, visibility, saved colours, picking,
 * the binary object record, attached properties and moving objects between containers. Several
 * tests fill a scene or container with the one-triangle objects that Triangle makes at a given
 * height, and compare answers worked out from those coordinates. The event tests subscribe before
 * the action they check and compare the logged order afterwards, so moving a subscription changes
 * the log.
 */
#include "meshview/model/scene.h"

#include <gtest/gtest.h>

#include <testing/scratch.h>
#include <memory>

using namespace meshview;

namespace {

// Logs each scene event as a pair of event index and object, in arrival order. The constructor
// relies on the five kScene values covering 0 to 4, because delegates[k] serves scene.events[k].
// The delegates hold this recorder's address, so it must stay where it was built while the scene
// can fire.
struct Recorder {
    std::vector<std::pair<int, ISceneObject*>> seen;
    tEventDelegateEx<I3DScene, Recorder, ISceneObject*> delegates[5];
    void Added(I3DScene*, ISceneObject* o) { seen.push_back({kSceneAdded, o}); }
    void Removed(I3DScene*, ISceneObject* o) { seen.push_back({kSceneRemoved, o}); }
    void Changed(I3DScene*, ISceneObject* o) { seen.push_back({kSceneObjectChanged, o}); }
    void Model(I3DScene*, ISceneObject* o) { seen.push_back({kSceneModelChanged, o}); }
    void Cleared(I3DScene*, ISceneObject* o) { seen.push_back({kSceneCleared, o}); }
    explicit Recorder(cBase3DScene& scene) {
        delegates[kSceneAdded].Set(this, &Recorder::Added);
        delegates[kSceneRemoved].Set(this, &Recorder::Removed);
        delegates[kSceneObjectChanged].Set(this, &Recorder::Changed);
        delegates[kSceneModelChanged].Set(this, &Recorder::Model);
        delegates[kSceneCleared].Set(this, &Recorder::Cleared);
        for (int i = 0; i < 5; ++i)
            scene.events[i].Subscribe(&delegates[i]);
    }
};

// Builds a triangle parallel to the xy plane at height z, with (0, 0) inside it and (0, -1) on its
// lower edge. The mesh is finished before the object joins a scene, so a recorder there sees none
// of this work.
cTexturedMeshObject* Triangle(float z) {
    auto* object = new cTexturedMeshObject();
    cTexturedMesh* mesh = object->GetModel();
    mesh->AddVertex(-1, -1, z, false, 0);
    mesh->AddVertex(1, -1, z, false, 0);
    mesh->AddVertex(0, 1, z, false, 0);
    mesh->AddTriangle(0, 1, 2);
    mesh->Rebuild();
    return object;
}

struct Bare : tSceneObject<cTexturedMesh> {};  // a scene object without a model

// Reports its own destruction through a flag, which lets a test observe when the last reference
// goes. The flag belongs to the caller and has to outlive the property.
struct Property : cRCObject<IAttachedProperty> {
    explicit Property(std::wstring name, bool* destroyed)
        : cRCObject<IAttachedProperty>(std::move(name)), destroyed_(destroyed) {}
    ~Property() override { *destroyed_ = true; }
    bool* destroyed_;
};

}  // namespace

TEST(Scene, RelaysContainerEventsAsSceneEvents) {
    cScene scene(nullptr);
    Recorder recorder(scene);
    scene.ClearObjects();
    EXPECT_EQ(recorder.seen.size(), 1u);  // cleared even when empty
    scene.DetachAll();
    EXPECT_EQ(recorder.seen.size(), 1u);  // but detaching nothing fires nothing

    // Adding, renaming and moving the model give one event each, in that order. The first entry in
    // the log is from ClearObjects above and carries null, as it concerns no single object.
    auto* object = Triangle(0);
    ASSERT_TRUE(scene.AddObject(object));
    object->SetName(L"part");
    object->TransformModel(stTransform::Translation(0, 0, 1));
    using Seen = std::vector<std::pair<int, ISceneObject*>>;
    EXPECT_EQ(recorder.seen, (Seen{{kSceneCleared, nullptr},
                                   {kSceneAdded, object},
                                   {kSceneObjectChanged, object},
                                   {kSceneModelChanged, object}}));
    Bare bare;
    EXPECT_FALSE(scene.AddObject(&bare));  // no model
    EXPECT_FALSE(scene.RemoveObject(&bare));
    EXPECT_TRUE(scene.RemoveObject(object));
    EXPECT_EQ(recorder.seen.back().first, kSceneRemoved);
    EXPECT_EQ(scene.GetObjectCount(), 0u);
}

TEST(Scene, BoundsVisibilityAndColours) {
    cScene scene(nullptr);
    scene.SaveSceneColors();
    EXPECT_EQ(scene.ColourEntries().size(), 2u);
    EXPECT_TRUE(scene.GetBounds().min[0] == kNoValue);

    auto* low = Triangle(0);
    auto* high = Triangle(5);
    scene.AddObject(low);
    scene.AddObject(high);
    EXPECT_FLOAT_EQ(scene.GetBounds().max[2], 5);
    EXPECT_FLOAT_EQ(scene.GetObjectBounds(low).max[2], 0);
    Bare stranger;
    // Showing only an object that is not in the scene hides every member. Bounds count visible
    // objects, so they turn invalid although both triangles are still there.
    scene.ShowOnly(&stranger);
    EXPECT_FALSE(low->IsVisible());
    EXPECT_FALSE(high->IsVisible());
    EXPECT_FALSE(scene.GetBounds().IsValid());
    scene.ShowOnly(high);
    EXPECT_TRUE(high->IsVisible());

    scene.ColourEntries().clear();
    scene.SaveSceneColors();
    ASSERT_EQ(scene.ColourEntries().size(), 6u);
    EXPECT_EQ(scene.ColourEntries()[2].registryName, L"MeshFront");
    // The colour is packed with red in the lowest byte: 0x79 is 121, 0x7A is 122 and 0x82 is 130.
    EXPECT_EQ(scene.ColourEntries()[2].currentColour, 0x827A79u);  // (121, 122, 130)
    scene.ColourEntries()[0].currentColour = 255;                  // pure red
    scene.LoadSceneColors();
    EXPECT_FLOAT_EQ(scene.GetDecorator().front.r, 1);
    EXPECT_FLOAT_EQ(scene.GetDecorator().front.g, 0);

    // A fresh object shows its back faces and no boundaries until they are switched on.
    EXPECT_TRUE(low->GetDecorator().displayFlags & kDisplayBackFaces);
    EXPECT_FALSE(scene.IsBoundariesOn());
    scene.SetBoundaries(true);
    EXPECT_TRUE(scene.IsBoundariesOn());
    scene.SetBoundaries(false);
    EXPECT_FALSE(low->GetDecorator().displayFlags & kDisplayBoundaries);
}

TEST(Scene, PicksTheNearestHitAcrossObjects) {
    cScene scene(nullptr);
    auto* low = Triangle(0);
    auto* high = Triangle(5);
    scene.AddObject(low);
    scene.AddObject(high);
    const stTransform view;  // looking down z: larger z is nearer
    const double reference[3] = {0, 0, 0};
    stPickHit hit;
    EXPECT_EQ(scene.PickTriangle(view, reference, 0, 0, hit), high);
    EXPECT_FLOAT_EQ(hit.point[2], 5);
    EXPECT_EQ(hit.flags & 1, 0u);
    EXPECT_EQ(scene.PickTriangle(view, reference, 0, -1, hit), high);  // on the edge
    EXPECT_EQ(scene.PickTriangle(view, reference, 3, 3, hit), nullptr);

    // Swapping the y and z rows turns each triangle into a line on the screen. The one at z = 0
    // then runs right through the picked point (0, 0), yet without screen area it gives no hit.
    stTransform edgeOn;  // the triangles seen from the side
    edgeOn.m[1][1] = 0, edgeOn.m[1][2] = 1, edgeOn.m[2][1] = 1, edgeOn.m[2][2] = 0;
    EXPECT_EQ(scene.PickTriangle(edgeOn, reference, 0, 0, hit), nullptr);

    float point[3];
    // The corner (1, -1) is about 0.14 away, well within 0.5, and the answer is that corner
    // itself. Both triangles have a corner there, and the one at z = 5 is chosen.
    scene.PickPoint(view, reference, 0.9f, -0.9f, 0.5f, true, true, point);
    EXPECT_FLOAT_EQ(point[0], 1);
    EXPECT_FLOAT_EQ(point[2], 5);
    // The box takes in the six corners, three at z = 0 and three at z = 5, so the mean is 15 / 6 =
    // 2.5.
    EXPECT_TRUE(scene.GetMeanInScreenBox(view, reference, 10, 10, point));
    EXPECT_FLOAT_EQ(point[2], 2.5f);
}

TEST(SceneObject, PickVertexPrefersAMuchCloserVertexBehindTheBest) {
    cTexturedMeshObject object;
    cTexturedMesh* mesh = object.GetModel();
    mesh->AddVertex(0.9f, 0, 10, false, 0);  // near in depth, 0.9 away on screen
    mesh->AddVertex(0.1f, 0, 0, false, 0);   // behind, 0.1 away: more than twice as close
    const double reference[3] = {0, 0, 0};
    // Both vertices are within the limit of 1.0, so depth alone would choose index 0. At 0.1
    // against 0.9 the vertex behind is nine times as close on screen, which outweighs its depth of
    // 0 against 10.
    cVertex* picked = object.PickVertex(stTransform(), 0, 0, reference, true, 1.0f);
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->index, 1u);
}

TEST(SceneObject, FreshObjectsAndTheirRecord) {
    testing_support::Scratch scratch;
    cTexturedMeshObject first, second;
    EXPECT_TRUE(first.IsVisible());
    EXPECT_FALSE(first.IsSelected());
    EXPECT_EQ(first.GetTag(), -1);
    EXPECT_TRUE(first.GetObjectId().IsNull());
    EXPECT_FALSE(first.GetInstanceId().IsNull());
    EXPECT_FALSE(first.GetInstanceId() == second.GetInstanceId());

    first.SetName(L"Zahnrad Ø12 \u4e2d");
    first.SetObjectId(stGUID::Create());
    first.SetFlag4();
    first.GetDecorator().wire[1] = 0.5f;
    cBINFile out;
    ASSERT_TRUE(out.Open(scratch.path("object.bin"), "wb"));
    ASSERT_TRUE(first.Save(&out));
    out.Close();
    EXPECT_EQ(std::filesystem::file_size(scratch.path("object.bin")), kObjectRecordSize);
    cBINFile in;
    ASSERT_TRUE(in.Open(scratch.path("object.bin"), "rb"));
    ASSERT_TRUE(second.Load(&in));
    EXPECT_EQ(second.GetName(), L"Zahnrad Ø12 ?");  // outside the code page: its default character
    // Loading replaces the instance identifier as well, so afterwards two live objects share one.
    EXPECT_TRUE(second.GetInstanceId() == first.GetInstanceId());
    EXPECT_TRUE(second.GetObjectId() == first.GetObjectId());
    EXPECT_EQ(second.GetFlags(), first.GetFlags());
    EXPECT_EQ(second.GetDecorator().front, first.GetDecorator().front);
    EXPECT_FLOAT_EQ(second.GetDecorator().wire[1], 0.5f);
    EXPECT_TRUE(second.GetDecorator().stateBits & kDecoratorColoursLoaded);
    EXPECT_FALSE(second.Load(&in));  // nothing left to read: no change
    EXPECT_EQ(second.GetName(), L"Zahnrad Ø12 ?");
    first.SetName(std::wstring(300, L'x'));
    EXPECT_EQ(first.GetName().size(), kObjectNameChars);
}

TEST(SceneObject, AttachedPropertiesByName) {
    bool oldGone = false, newGone = false, refusedGone = false;
    {
        cTexturedMeshObject object;
        auto* old = new Property(L"Measure", &oldGone);
        EXPECT_EQ(object.AttachProperty(old, false), old);
        auto* refused = new Property(L"Measure", &refusedGone);
        // The extra reference raises the count from 1 to 2. AttachProperty drops one even when it
        // refuses, and the Release further down takes the last; without this line that Release
        // would act on a destroyed property.
        refused->AddRef();
        EXPECT_EQ(object.AttachProperty(refused, false), nullptr);
        EXPECT_EQ(object.FindProperty(L"Measure"), old);
        EXPECT_FALSE(object.HasProperty(L"measure"));  // names are compared exactly
        auto* replacement = new Property(L"Measure", &newGone);
        // With true, the property of the same name is replaced: old loses its last reference
        // inside this call, so its pointer is dead afterwards.
        EXPECT_EQ(object.AttachProperty(replacement, true), replacement);
        EXPECT_TRUE(oldGone);
        refused->Release();
        EXPECT_TRUE(refusedGone);
    }
    EXPECT_TRUE(newGone);  // released with the object
}

// Taking the objects of another container adds each here first and empties the source after,
// so an observer of the source's cleared event finds every object already held here.
TEST(Scene, TakeAllFromAddsHereBeforeTheSourceIsEmptied) {
    cSceneObjectContainer source, here;
    auto* a = Triangle(0);
    auto* b = Triangle(1);
    source.Add(a);
    source.Add(b);
    struct Log {
        cSceneObjectContainer* here;
        std::vector<std::string> lines;
        void Added(cSceneObjectContainer*, ISceneObject* o) {
            lines.push_back("added " + std::to_string(here->Count()));
        }
        void SourceCleared(cSceneObjectContainer*, ISceneObject*) {
            lines.push_back("source cleared " + std::to_string(here->Count()));
        }
        void Changed(cSceneObjectContainer*, ISceneObject*) { lines.push_back("changed"); }
    } log{&here, {}};
    tEventDelegateEx<cSceneObjectContainer, Log, ISceneObject*> added, cleared;
    added.Set(&log, &Log::Added);
    cleared.Set(&log, &Log::SourceCleared);
    // The source was filled before this point, so the log covers the move alone. Count already
    // includes the new object when the added event fires, hence 1 and 2.
    here.events[kContainerAdded].Subscribe(&added);
    source.events[kContainerCleared].Subscribe(&cleared);

    EXPECT_EQ(here.TakeAllFrom(source), 2u);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"added 1", "added 2", "source cleared 2"}));
    EXPECT_EQ(source.Count(), 0u);
    std::unique_ptr<cSceneObjectIterator> it(here.NewIterator());
    it->First();
    EXPECT_EQ(it->Current(), a);
    it->Next();
    EXPECT_EQ(it->Current(), b);
    // The objects now report their changes here.
    tEventDelegateEx<cSceneObjectContainer, Log, ISceneObject*> changed(&log, &Log::Changed);
    // Only this container has the handler, so the logged line proves that renaming the object
    // reports here and not to the source.
    here.events[kContainerObjectChanged].Subscribe(&changed);
    a->SetName(L"moved");
    EXPECT_EQ(log.lines.back(), "changed");
}
