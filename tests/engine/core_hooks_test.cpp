// Hook order of components, also for objects created, disabled and destroyed during a frame.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "Engine/GameObject.h"
#include "Engine/HeadlessScope.h"
#include "core/Scene.h"
#include "core_support.h"

using namespace Engine;
using EngineTest::Only;
using EngineTest::Recorder;
using Lines = std::vector<std::string>;

namespace {

// The expected logs below contain exactly one FixedUpdate per frame because of this rate; another
// rate would change their lines.
constexpr double kOneStepPerFrame = 50;  // 1/50 s = one fixed step per frame

// Runs an action from one of its hooks, once, on a chosen frame.
class Trigger : public Component {
public:
    // A test sets only the action it needs; the empty one is skipped, since calling an empty
    // std::function throws.
    std::function<void()> onUpdate, onLateUpdate;
    // Compared with Time::frameCount(), which is 0 before the first RunFrames and 1 during its
    // first frame.
    int frame = 1;
    void Update() override {
        if (Time::frameCount() == frame && onUpdate) onUpdate();
    }
    void LateUpdate() override {
        if (Time::frameCount() == frame && onLateUpdate) onLateUpdate();
    }
};

class Throwing : public Component {
public:
    // Throws on each Update; the text must turn up in the logged error.
    void Update() override { throw std::runtime_error("boom"); }
};

}  // namespace

TEST(EngineHooks, FullLifeInOrder) {
    // Lives outside the scope's block because ending the scope can still run hooks that write to
    // it. The number after @ is the frame count at the time of the call.
    Lines log;
    {
        HeadlessScope scope;
        GameObject* go = GameObject::Create("a");
        go->AddComponent<Recorder>(&log);
        EXPECT_EQ(log, (Lines{"a.Awake@0", "a.OnEnable@0"}));  // at once when added to an active object
        scope.RunFrames(2, kOneStepPerFrame);
        GameObject::Destroy(go);
        // Two lines from adding the component, one Start, and three phases in each of two frames:
        // 2 + 1 + 2 * 3 = 9. Destroy itself adds none.
        EXPECT_EQ(log.size(), 9u);  // nothing happens before the end of the frame
        // Frame 3 runs in full and ends with the destruction; frame 4 is there to show that
        // nothing follows.
        scope.RunFrames(2, kOneStepPerFrame);
    }
    EXPECT_EQ(log, (Lines{"a.Awake@0", "a.OnEnable@0", "a.Start@1", "a.FixedUpdate@1", "a.Update@1", "a.LateUpdate@1",
                          "a.FixedUpdate@2", "a.Update@2", "a.LateUpdate@2",
                          // destroyed during frame 3: that frame still runs, then OnDisable and OnDestroy
                          "a.FixedUpdate@3", "a.Update@3", "a.LateUpdate@3", "a.OnDisable@3", "a.OnDestroy@3"}));
}

TEST(EngineHooks, ComponentAddedDuringUpdateStartsNextFrame) {
    Lines log;
    HeadlessScope scope;
    GameObject* host = GameObject::Create("host");
    auto* t = host->AddComponent<Trigger>();
    t->frame = 2;
    // Runs inside frame 2's Update. Awake and OnEnable come within AddComponent, but the
    // LateUpdate still to come in that frame must skip the new component, because it has not had
    // its Start.
    t->onUpdate = [&] { GameObject::Create("late")->AddComponent<Recorder>(&log); };
    scope.RunFrames(3, kOneStepPerFrame);
    EXPECT_EQ(log, (Lines{"late.Awake@2", "late.OnEnable@2",  // no Update or LateUpdate in frame 2
                          "late.Start@3", "late.FixedUpdate@3", "late.Update@3", "late.LateUpdate@3"}));
}

TEST(EngineHooks, DisabledDuringUpdateMissesTheRestOfTheFrame) {
    Lines log;
    HeadlessScope scope;
    GameObject* host = GameObject::Create("host");
    auto* t = host->AddComponent<Trigger>();
    GameObject* victim = GameObject::Create("v");
    auto* rec = victim->AddComponent<Recorder>(&log);  // updates after the trigger (registered later)
    t->frame = 2;
    // The recorder's turn in frame 2 comes after this call, so it loses that Update as well as the
    // LateUpdate, while OnDisable runs at once, still in frame 2.
    t->onUpdate = [&] { rec->SetEnabled(false); };
    scope.RunFrames(3, kOneStepPerFrame);
    EXPECT_EQ(Only(log, "v.Update"), (Lines{"v.Update@1"}));
    EXPECT_EQ(Only(log, "v.LateUpdate"), (Lines{"v.LateUpdate@1"}));
    EXPECT_EQ(Only(log, "v.OnDisable"), (Lines{"v.OnDisable@2"}));

    // Enabled again: OnEnable at once, Update from the next frame on, Start not again.
    rec->SetEnabled(true);
    // The component was enabled between frames, when the count was still 3, so the log has
    // OnEnable@3 but the next Update@4.
    scope.RunFrames(1, kOneStepPerFrame);
    EXPECT_EQ(Only(log, "v.Start"), (Lines{"v.Start@1"}));
    EXPECT_EQ(Only(log, "v.OnEnable"), (Lines{"v.OnEnable@0", "v.OnEnable@3"}));
    EXPECT_EQ(Only(log, "v.Update"), (Lines{"v.Update@1", "v.Update@4"}));
}

// Deactivating a parent must reach a component on its child in the middle of a frame.
TEST(EngineHooks, DeactivatingAnObjectStopsItsSubtree) {
    Lines log;
    HeadlessScope scope;
    auto* t = GameObject::Create("t")->AddComponent<Trigger>();  // updates before the child
    GameObject* parent = GameObject::Create("p");
    GameObject* child = GameObject::Create("c", parent);
    child->AddComponent<Recorder>(&log);
    t->frame = 1;
    t->onUpdate = [&] { parent->SetActive(false); };
    scope.RunFrames(2, kOneStepPerFrame);
    // Only the parent's own flag was changed. The child keeps activeSelf, yet counts as inactive
    // because activeInHierarchy depends on its parents too.
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    // Frame 1: Start and FixedUpdate ran before the trigger's Update; nothing after it.
    EXPECT_EQ(log, (Lines{"c.Awake@0", "c.OnEnable@0", "c.Start@1", "c.FixedUpdate@1", "c.OnDisable@1"}));
}

// A component added below an inactive parent gets no hook, not even Awake, until the object first
// becomes active in the hierarchy.
TEST(EngineHooks, InactiveObjectsWakeWhenFirstActivated) {
    Lines log;
    HeadlessScope scope;
    GameObject* parent = GameObject::Create("p");
    parent->SetActive(false);
    GameObject* child = GameObject::Create("c", parent);
    auto* rec = child->AddComponent<Recorder>(&log);
    scope.RunFrames(1, kOneStepPerFrame);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(rec->isActiveAndEnabled());

    parent->SetActive(true);
    // Both hooks run inside SetActive, before another frame begins, so they carry the count 1;
    // Start waits for frame 2.
    EXPECT_EQ(log, (Lines{"c.Awake@1", "c.OnEnable@1"}));
    scope.RunFrames(1, kOneStepPerFrame);
    EXPECT_EQ(Only(log, "c.Start"), (Lines{"c.Start@2"}));
}

// Awake depends on the object being active, OnEnable and Start also on the component being
// enabled.
TEST(EngineHooks, DisabledComponentAwakesButDoesNotStart) {
    Lines log;
    HeadlessScope scope;
    GameObject* go = GameObject::Create("a");
    // The object is inactive while the component is added and disabled; on an active object
    // AddComponent would already have called OnEnable.
    go->SetActive(false);
    auto* rec = go->AddComponent<Recorder>(&log);
    rec->SetEnabled(false);
    go->SetActive(true);
    scope.RunFrames(2, kOneStepPerFrame);
    EXPECT_EQ(log, (Lines{"a.Awake@0"}));
    rec->SetEnabled(true);
    scope.RunFrames(1, kOneStepPerFrame);
    // Two frames passed while it was disabled, so OnEnable carries the count 2 and the delayed
    // Start comes in frame 3, ahead of the first FixedUpdate.
    EXPECT_EQ(log,
              (Lines{"a.Awake@0", "a.OnEnable@2", "a.Start@3", "a.FixedUpdate@3", "a.Update@3", "a.LateUpdate@3"}));
}

TEST(EngineHooks, DestroyedDuringLateUpdateGetsNoHooksAfterOnDestroy) {
    Lines log;
    HeadlessScope scope;
    GameObject* parent = GameObject::Create("p");
    parent->AddComponent<Recorder>(&log);
    GameObject::Create("c", parent)->AddComponent<Recorder>(&log);
    // The raw pointer must not be used once the frame has ended, so this weak handle is what tells
    // that the object is gone.
    Ref<GameObject> parentRef = parent->GetRef();
    auto* t = GameObject::Create("t")->AddComponent<Trigger>();
    t->frame = 2;
    t->onLateUpdate = [&] {
        GameObject::Destroy(parent);
        GameObject::Destroy(parent);  // a repeat is harmless
    };
    scope.RunFrames(2, kOneStepPerFrame);
    EXPECT_FALSE(parentRef);
    // Two objects with two hooks each make the last four lines. The earlier frames logged more
    // than four, so the iterator stays in range.
    const Lines tail(log.end() - 4, log.end());
    // Parent first, OnDisable for the whole subtree before any OnDestroy.
    EXPECT_EQ(tail, (Lines{"p.OnDisable@2", "c.OnDisable@2", "p.OnDestroy@2", "c.OnDestroy@2"}));
    const std::size_t before = log.size();
    // Three more frames must leave the log at the same length, which also shows that the repeated
    // Destroy queued no second round of hooks.
    scope.RunFrames(3, kOneStepPerFrame);
    EXPECT_EQ(log.size(), before);
}

TEST(EngineHooks, DestroyingOneComponentKeepsTheObject) {
    Lines log;
    HeadlessScope scope;
    GameObject* go = GameObject::Create("a");
    auto* rec = go->AddComponent<Recorder>(&log);
    Ref<Recorder> ref(rec);
    scope.RunFrames(1, kOneStepPerFrame);
    GameObject::Destroy(rec);
    // The pointer is still valid here because removal is deferred. After the next frame it
    // dangles, and only the Ref and the component lookup may be asked.
    EXPECT_EQ(go->GetComponent<Recorder>(), rec);  // until the end of the frame
    scope.RunFrames(1, kOneStepPerFrame);
    EXPECT_FALSE(ref);
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(go->componentCount(), 1u);  // the Transform
    EXPECT_EQ(Only(log, "a.OnDestroy"), (Lines{"a.OnDestroy@2"}));

    // Set up before the call so that its error is caught. Each object keeps its Transform for
    // life, so the request is refused.
    EngineTest::LogCapture capture;
    GameObject::Destroy(go->transform());
    EXPECT_TRUE(capture.HasError("Transform cannot be destroyed"));
}

TEST(EngineHooks, ThrowingHookIsLoggedAndTheFrameGoesOn) {
    Lines log;
    HeadlessScope scope;
    // Added before the good one, so the throwing Update comes first; the recorder's Update@1 then
    // proves that the loop went on after the exception.
    GameObject::Create("bad")->AddComponent<Throwing>();
    GameObject::Create("good")->AddComponent<Recorder>(&log);
    EngineTest::LogCapture capture;
    scope.RunFrames(1, kOneStepPerFrame);
    EXPECT_TRUE(capture.HasError("Update() of 'bad' failed: boom"));
    EXPECT_EQ(Only(log, "good.Update"), (Lines{"good.Update@1"}));
}

TEST(EngineHooks, PauseAndQuitReachActiveComponents) {
    Lines log;
    {
        // The inner block ends the scope while the log is still alive, which makes the shutdown
        // hooks visible to the last check.
        HeadlessScope scope;
        GameObject::Create("on")->AddComponent<Recorder>(&log);
        GameObject* off = GameObject::Create("off");
        off->AddComponent<Recorder>(&log);
        off->SetActive(false);
        scope.RunFrames(1, kOneStepPerFrame);
        // Drops the lines of startup and frame 1, so the next comparison sees pause and resume
        // alone.
        log.clear();
        Application::NotifyPause(true);
        Application::NotifyPause(true);  // no change, no call
        Application::NotifyPause(false);
        // Three notifications give two lines: the repeated true is swallowed, and the inactive
        // object is passed over.
        EXPECT_EQ(log, (Lines{"on.Pause@1", "on.Resume@1"}));
        log.clear();
    }
    // Shutdown: quit to the active ones, then everything is destroyed.
    EXPECT_EQ(log, (Lines{"on.Quit@1", "on.OnDisable@1", "on.OnDestroy@1", "off.OnDestroy@1"}));
}

// Looks into the scene's per-phase lists to check that a component is registered just for the
// hooks its type overrides.
TEST(EngineHooks, OnlyOverriddenPhasesAreVisited) {
    struct UpdateOnly : Component {
        void Update() override {}
    };
    struct Nothing : Component {};
    HeadlessScope scope;
    GameObject* go = GameObject::Create("a");
    auto* updater = go->AddComponent<UpdateOnly>();
    go->AddComponent<Nothing>();
    scope.RunFrames(1);
    // The scene's lists (private bookkeeping) hold exactly what each phase must visit.
    const Scene& scene = Scene::Get();
    // Two components were added, but the one without overrides must not show up, so the count is 1
    // and the other lists stay empty.
    EXPECT_EQ(scene.registeredCount(Scene::UpdateList), 1u);
    EXPECT_EQ(scene.registeredCount(Scene::FixedList), 0u);
    EXPECT_EQ(scene.registeredCount(Scene::LateList), 0u);
    updater->SetEnabled(false);
    // Disabling takes the component off the list at once, with no frame in between; enabling puts
    // it back just as directly.
    EXPECT_EQ(scene.registeredCount(Scene::UpdateList), 0u);
    updater->SetEnabled(true);
    EXPECT_EQ(scene.registeredCount(Scene::UpdateList), 1u);
    GameObject::Destroy(go);
    // Destruction is deferred, so a frame has to end before the list can be empty.
    scope.RunFrames(1);
    EXPECT_EQ(scene.registeredCount(Scene::UpdateList), 0u);
}
