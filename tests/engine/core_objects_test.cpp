// Scene objects: weak handles, finding, components in children, transforms, scene loads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/GameObject.h"
#include "Engine/HeadlessScope.h"
#include "Engine/SceneManager.h"
#include "Engine/Transform.h"
#include "core_support.h"

using namespace Engine;

namespace {

// Carries a number so that tests can tell which component a lookup returned. The default argument
// allows adding it without one.
struct Marker : Component {
    int id = 0;
    explicit Marker(int i = 0) : id(i) {}
};
// A derived type with its own id, 99, to check that a search for Marker also finds subclasses.
struct SpecialMarker : Marker {
    SpecialMarker() : Marker(99) {}
};

// Compares with a tolerance because rotating by 90 degrees goes through floating-point arithmetic
// and rarely gives exact zeros.
void ExpectNear(Vector2 a, Vector2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
}

}  // namespace

// A Ref must turn empty when its target is destroyed, and stay empty when new objects are created
// afterwards.
TEST(EngineRefs, AnswerGoneAfterDestructionEvenWhenTheSlotIsReused) {
    HeadlessScope scope;
    GameObject* go = GameObject::Create("a");
    auto* marker = go->AddComponent<Marker>(1);
    Ref<GameObject> goRef = go->GetRef();
    Ref<Marker> markerRef(marker);
    // Converted from a derived to a base type, this handle must follow the same component and
    // expire together with markerRef.
    Ref<Component> asBase = markerRef;
    EXPECT_EQ(goRef.Get(), go);
    EXPECT_EQ(asBase.Get(), marker);

    GameObject::Destroy(go);
    EXPECT_TRUE(goRef);  // deferred: still there this frame
    EXPECT_TRUE(go->isDestroying());
    // The end of this frame frees the object. From here on go and marker dangle, and only the
    // handles may be asked.
    scope.RunFrame();
    EXPECT_FALSE(goRef);
    EXPECT_EQ(markerRef.Get(), nullptr);
    EXPECT_EQ(asBase.Get(), nullptr);

    // New objects take the freed slots; the old handles must not see them.
    for (int i = 0; i < 8; ++i) GameObject::Create("new")->AddComponent<Marker>(2);
    EXPECT_FALSE(goRef);
    EXPECT_FALSE(markerRef);

    Ref<GameObject> none;
    EXPECT_FALSE(none);
    EXPECT_TRUE(none.isNone());
    // A handle made from nullptr equals a default one, so both count as none.
    EXPECT_EQ(Ref<GameObject>(nullptr), none);
}

// A plain name matches at any depth, while a path with slashes is followed from a root object; a
// leading slash makes no difference.
TEST(EngineObjects, FindActiveObjectsByNameOrPath) {
    HeadlessScope scope;
    GameObject* ui = GameObject::Create("UIRoot");
    GameObject* page = GameObject::Create("Page", ui);
    GameObject* button = GameObject::Create("Button", page);
    GameObject* hidden = GameObject::Create("Hidden", ui);
    hidden->SetActive(false);

    EXPECT_EQ(GameObject::Find("Button"), button);
    EXPECT_EQ(GameObject::Find("UIRoot/Page/Button"), button);
    EXPECT_EQ(GameObject::Find("/UIRoot/Page"), page);
    EXPECT_EQ(GameObject::Find("Hidden"), nullptr);  // inactive objects are not found
    EXPECT_EQ(GameObject::Find("UIRoot/Hidden"), nullptr);
    // Transform::Find looks below its own transform and ignores activity, unlike the static search
    // above.
    EXPECT_EQ(ui->transform()->Find("Hidden")->gameObject(), hidden);  // transforms find them
    EXPECT_EQ(GameObject::Find("Nobody"), nullptr);
    EXPECT_EQ(ui->transform()->Find("Page/Nope"), nullptr);
}

// The tree is root with a and b, and deep below a. Switching a off hides deep's marker 99 and
// leaves b's marker 2.
TEST(EngineObjects, ComponentsInChildrenRespectActivity) {
    HeadlessScope scope;
    GameObject* root = GameObject::Create("root");
    GameObject* a = GameObject::Create("a", root);
    GameObject* b = GameObject::Create("b", root);
    GameObject* deep = GameObject::Create("deep", a);
    b->AddComponent<Marker>(2);
    deep->AddComponent<SpecialMarker>();
    a->SetActive(false);

    EXPECT_EQ(root->GetComponentInChildren<Marker>()->id, 2);  // depth first, but a is inactive
    // Counting inactive objects, the walk goes through a and deep before it gets to b, so it
    // returns 99 instead of 2.
    EXPECT_EQ(root->GetComponentInChildren<Marker>(true)->id, 99);
    EXPECT_EQ(root->GetComponentsInChildren<Marker>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Marker>(true).size(), 2u);
    // The upward search begins at the object itself, so deep gets its own Transform rather than
    // a's.
    EXPECT_EQ(deep->GetComponentInParent<Transform>(), deep->transform());
    EXPECT_EQ(GameObject::FindObjectOfType<SpecialMarker>(), nullptr);
    EXPECT_NE(GameObject::FindObjectOfType<SpecialMarker>(true), nullptr);
    a->SetActive(true);
    // Activating a makes deep active in the hierarchy again, so searches that skip inactive
    // objects now see both markers.
    EXPECT_EQ(GameObject::FindObjectOfType<SpecialMarker>()->id, 99);
    EXPECT_EQ(GameObject::FindObjectsOfType<Marker>().size(), 2u);
    EXPECT_EQ(b->GetComponent<Marker>()->GetComponent<Transform>(), b->transform());
}

// World values are computed from the local ones up the chain: scale first, then rotation, then the
// parent's position.
TEST(EngineTransform, WorldValuesFollowTheParentChain) {
    HeadlessScope scope;
    GameObject* parent = GameObject::Create("p");
    GameObject* child = GameObject::Create("c", parent);
    Transform* p = parent->transform();
    Transform* c = child->transform();
    p->localPosition = {10, 0};
    p->localRotation = 90;
    p->localScale = {2, 2};
    c->localPosition = {1, 0};
    ExpectNear(c->position(), {10, 2});  // scaled to 2, rotated onto +y, moved by the parent
    EXPECT_FLOAT_EQ(c->rotation(), 90);
    ExpectNear(c->lossyScale(), {2, 2});

    // Setting a world position solves for the local one: (0,0) - (10,0) = (-10,0), turned back by
    // 90 degrees gives (0,10), and divided by the scale 2 gives (0,5).
    c->SetPosition({0, 0});
    ExpectNear(c->position(), {0, 0});
    ExpectNear(p->InverseTransformPoint(c->position()), c->localPosition);

    // Re-parenting keeps the world placement by default, or the local one when asked.
    c->SetParent(nullptr);
    // Without a parent, local and world values are the same, so the former world scale of 2 now
    // has to be stored in localScale.
    ExpectNear(c->position(), {0, 0});
    EXPECT_FLOAT_EQ(c->rotation(), 90);
    ExpectNear(c->localScale, {2, 2});
    // Passing false keeps the local numbers, so the object jumps: local (0,0) below p now means
    // the world point (10,0).
    c->SetParent(p, false);
    ExpectNear(c->localScale, {2, 2});
    ExpectNear(c->position(), p->TransformPoint(c->localPosition));
}

TEST(EngineTransform, HierarchyOrderAndCycles) {
    HeadlessScope scope;
    GameObject* root = GameObject::Create("root");
    std::vector<GameObject*> kids;
    for (const char* n : {"a", "b", "c"}) kids.push_back(GameObject::Create(n, root));
    Transform* r = root->transform();
    EXPECT_EQ(r->childCount(), 3u);
    // The order becomes c, a, b; the index 99 further down then moves c to the last place, 2.
    kids[2]->transform()->SetAsFirstSibling();
    EXPECT_EQ(r->GetChild(0)->gameObject()->name(), "c");
    kids[2]->transform()->SetSiblingIndex(99);  // clamped
    EXPECT_EQ(kids[2]->transform()->GetSiblingIndex(), 2);
    // An index past the end gives nullptr instead of failing.
    EXPECT_EQ(r->GetChild(7), nullptr);

    EngineTest::LogCapture capture;
    // Accepting this would close a loop in which root and its child are each other's parent, and a
    // walk up the chain would never end.
    r->SetParent(kids[0]->transform());  // below its own child: refused
    EXPECT_EQ(r->parent(), nullptr);
    EXPECT_TRUE(capture.HasError("cannot go below its own descendant"));

    GameObject* hidden = GameObject::Create("hidden");
    hidden->SetActive(false);
    // The moved object takes on the inactivity of its new parent, and root's count drops from 3 to
    // 2.
    kids[1]->transform()->SetParent(hidden->transform());
    EXPECT_FALSE(kids[1]->activeInHierarchy());
    EXPECT_EQ(r->childCount(), 2u);
}

TEST(EngineScenes, LoadSceneKeepsOnlyDontDestroyOnLoad) {
    HeadlessScope scope;
    std::vector<std::string> loaded;
    // The handle is kept because the listener writes to a local vector; it has to be removed
    // before the test returns.
    const EventHandle h = SceneManager::sceneLoaded().Add([&](const std::string& n) { loaded.push_back(n); });
    bool built = false;
    SceneManager::RegisterScene("Arena", [&] {
        built = true;
        GameObject::Create("arena-root");
    });
    GameObject* keeper = GameObject::Create("keeper");
    GameObject* keptChild = GameObject::Create("kept-child", keeper);
    GameObject::DontDestroyOnLoad(keptChild);  // marks its root
    // Held as a weak handle, since the load destroys this object and a raw pointer could not be
    // checked afterwards.
    Ref<GameObject> gone = GameObject::Create("gone")->GetRef();

    EXPECT_EQ(SceneManager::ActiveSceneName(), "Main");
    // True means that the request was accepted. The switch, the scene's builder and the listener
    // all wait for the next frame.
    EXPECT_TRUE(SceneManager::LoadScene("Arena"));
    EXPECT_TRUE(SceneManager::isLoading());
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Main");  // not before the next frame
    EXPECT_TRUE(loaded.empty());
    scope.RunFrame();
    EXPECT_EQ(loaded, (std::vector<std::string>{"Arena"}));
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Arena");
    EXPECT_TRUE(built);
    EXPECT_FALSE(gone);
    // The mark was set through the child, but the whole tree below keeper survives, and the
    // pointer to the child is still the same object.
    EXPECT_EQ(GameObject::Find("keeper/kept-child"), keptChild);
    EXPECT_NE(GameObject::Find("arena-root"), nullptr);

    EngineTest::LogCapture capture;
    EXPECT_FALSE(SceneManager::LoadScene("Nowhere"));
    EXPECT_TRUE(capture.HasError("unknown scene 'Nowhere'"));
    // An unknown name must leave no pending load behind, so another frame changes nothing.
    scope.RunFrame();
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Arena");
    SceneManager::sceneLoaded().Remove(h);
}
