/*
 * Checks the event, reference-counting and interface-lookup rules that the model classes build on.
 * Small observers count calls or unsubscribe one another during a fire, a tracked object reports
 * its own destruction, and a real mesh object shows that requests pass between object and model in
 * both directions.
 */
#include "meshview/model/base.h"

#include <gtest/gtest.h>

#include "meshview/model/scene_object.h"

using namespace meshview;

namespace {

struct Sender {};

struct Counter : tObserver<Sender> {
    int calls = 0;
    void Notify(Sender*) override { ++calls; }
};

// Changes the subscriber list from inside a notification, while the event is still going through
// it.
struct Remover : tObserver<Sender> {
    tEvent<Sender>* event = nullptr;
    tObserver<Sender>* victim = nullptr;
    void Notify(Sender*) override { event->Unsubscribe(victim); }
};

// The flag lives outside the object, so it can still be read after the destruction.
struct Tracked : cRCObject<IBase> {
    bool* destroyed;
    explicit Tracked(bool* flag) : destroyed(flag) {}
    ~Tracked() override { *destroyed = true; }
    void* QueryInterface(const stGUID&) override { return nullptr; }
};

}  // namespace

TEST(Events, ObserversAreCalledOnceAndMayUnsubscribeOthers) {
    tEvent<Sender> event;
    Counter first, last;
    Remover remover;
    remover.event = &event;
    remover.victim = &last;
    event.Subscribe(&first);
    // The second subscription must have no effect, or the first fire would count 2 calls.
    event.Subscribe(&first);
    // Subscribed ahead of the victim, so the removal happens before the victim's turn in the same
    // fire.
    event.Subscribe(&remover);
    event.Subscribe(&last);
    Sender sender;
    event.Fire(&sender);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(last.calls, 0);  // removed before its turn
    event.Fire(&sender);
    EXPECT_EQ(first.calls, 2);
    EXPECT_EQ(last.calls, 0);
}

TEST(Events, DelegatesCallTheirOwner) {
    struct Owner {
        int seen = 0;
        void OnEvent(Sender*, int value) { seen = value; }
    } owner;
    tEventEx<Sender, int> event;
    tEventDelegateEx<Sender, Owner, int> delegate(&owner, &Owner::OnEvent);
    // A delegate with no owner or method must be passed over without a crash when the event fires.
    tEventDelegateEx<Sender, Owner, int> empty;
    event.Subscribe(&delegate);
    event.Subscribe(&empty);
    event.Fire(nullptr, 42);
    EXPECT_EQ(owner.seen, 42);
}

TEST(ReferenceCounting, TheLastReleaseDestroys) {
    bool destroyed = false;
    auto* object = new Tracked(&destroyed);
    object->AddRef();
    object->AddRef();
    // A new object starts with a count of zero: two AddRefs make 2, so the first Release leaves 1
    // and the second destroys.
    EXPECT_EQ(object->Release(), 1);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(object->Release(), 0);
    EXPECT_TRUE(destroyed);
}

TEST(InterfaceLookup, ModelClassesAnswerTheirIdentifiersOnly) {
    cTexturedMeshObject object;
    cTexturedMesh* mesh = object.GetModel();
    const stGUID null{};
    // An all-zero identifier must match no class, neither in the mesh nor through the object that
    // forwards to it.
    EXPECT_EQ(static_cast<IBase*>(mesh)->QueryInterface(null), nullptr);
    EXPECT_EQ(object.QueryInterface(null), nullptr);
    cPointCloud cloud;
    EXPECT_EQ(cloud.QueryInterface(IID_cPointCloud), &cloud);
    EXPECT_EQ(cloud.QueryInterface(IID_cMesh), nullptr);

    // The scene object answers for its model; the model's aggregate answers for the object.
    EXPECT_EQ(QueryAs<cTexturedMesh>(&object, IID_cTexturedMesh), mesh);
    EXPECT_EQ(QueryAs<ITopology>(&object, IID_ITopology), static_cast<ITopology*>(mesh));
    // The textured mesh also answers as a point cloud, while the plain cloud above does not answer
    // as a mesh.
    EXPECT_EQ(QueryAs<cPointCloud>(&object, IID_cPointCloud), static_cast<cPointCloud*>(mesh));
    // The lookup starts at the mesh and reaches the object through the outer link set by SetModel.
    EXPECT_EQ(mesh->AggregateQueryInterface(IID_cTexturedMeshObject),
              static_cast<ISceneObject*>(&object));
    EXPECT_EQ(mesh->AggregateQueryInterface(IID_cMesh), static_cast<cMesh*>(mesh));
    EXPECT_EQ(stGUID::Parse("{9CD38F41-8FA9-4434-83B1-D076710010CB}"), object.GetClassId());
}
