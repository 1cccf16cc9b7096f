// Routines: the awaitables, hosting, stopping, nesting and asynchronous loads.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Engine/GameObject.h"
#include "Engine/HeadlessScope.h"
#include "Engine/Resources.h"
#include "Engine/Routine.h"
#include "Engine/Time.h"
#include "core_support.h"

using namespace Engine;
using Lines = std::vector<std::string>;

namespace {

// Adds the frame count to each line, so one comparison checks both order and timing. Lines written
// before the first frame end in @0.
void Note(Lines& log, const std::string& what) { log.push_back(what + "@" + std::to_string(Time::frameCount())); }

// Marks the phases of a frame in the same log.
class PhaseMarks : public Component {
public:
    // Only the pointer is stored, so the log has to outlive the component.
    explicit PhaseMarks(Lines* log) : m_log(log) {}
    void Update() override { Note(*m_log, "Update"); }
    void LateUpdate() override { Note(*m_log, "LateUpdate"); }

private:
    Lines* m_log;
};

// Counts its destruction, so a test can see that a routine's frame was released.
struct Guard {
    int* destroyed;
    // Builds up a count instead of setting a flag, so two routines sharing one counter can be told
    // apart. A copied Guard would count once more.
    ~Guard() { ++*destroyed; }
};

// The coroutine keeps a reference to the log, not a copy, so the tests declare the log before the
// scope. "end" falls on the same resume as the last step, because no wait lies between them.
Routine Frames(Lines& log, int count) {
    Note(log, "begin");
    for (int i = 0; i < count; ++i) {
        co_await NextFrame{};
        Note(log, "step");
    }
    Note(log, "end");
}

Routine EndOfFrameTwice(Lines& log) {
    co_await WaitForEndOfFrame{};
    Note(log, "eof");
    co_await WaitForEndOfFrame{};
    Note(log, "eof");
}

// Never returns by itself, so its Guard is released only when the coroutine is destroyed from
// outside. That makes the counter a test for stopping.
Routine Forever(int* destroyed, int* steps) {
    Guard g{destroyed};
    for (;;) {
        co_await NextFrame{};
        ++*steps;
    }
}

Routine Seconds(Lines& log, float s, bool realtime) {
    if (realtime) co_await WaitForSecondsRealtime{s};
    else co_await WaitForSeconds{s};
    Note(log, "woke");
}

Routine Child(Lines& log) {
    Note(log, "child");
    co_await NextFrame{};
    Note(log, "child-done");
}

Routine Parent(Lines& log) {
    Note(log, "parent");
    // Awaiting another routine runs it up to its first wait right here, and the parent goes on
    // only when the child has returned.
    co_await Child(log);
    Note(log, "parent-done");
}

// Waits once before throwing, so the exception comes out of a resume during a frame and not out of
// StartRoutine.
Routine Throws(Lines& log) {
    co_await NextFrame{};
    Note(log, "before");
    throw std::runtime_error("routine broke");
}

}  // namespace

// Fixes the resume point within a frame: after Update and before LateUpdate, once per frame.
TEST(EngineRoutines, NextFrameResumesAfterUpdateOncePerFrame) {
    Lines log;
    HeadlessScope scope;
    GameObject* host = GameObject::Create("host");
    host->AddComponent<PhaseMarks>(&log);
    StartRoutine(host, Frames(log, 2));
    EXPECT_EQ(log, (Lines{"begin@0"}));  // runs at once to its first wait
    scope.RunFrames(3);
    EXPECT_EQ(log, (Lines{"begin@0", "Update@1", "step@1", "LateUpdate@1", "Update@2", "step@2", "end@2",
                          "LateUpdate@2", "Update@3", "LateUpdate@3"}));
    // The routine ended in frame 2 and must no longer be counted.
    EXPECT_EQ(RoutineCount(), 0);
}

TEST(EngineRoutines, StartedDuringUpdateWaitsForTheNextFrame) {
    struct Starter : Component {
        Lines* log;
        void Update() override {
            // Starts within frame 1's Update, ahead of that frame's resume point. The new routine
            // must not be resumed there as well, or "step" would come out as step@1.
            if (Time::frameCount() == 1) StartRoutine(gameObject(), Frames(*log, 1));
        }
    };
    Lines log;
    HeadlessScope scope;
    GameObject::Create("host")->AddComponent<Starter>()->log = &log;
    scope.RunFrames(3);
    EXPECT_EQ(log, (Lines{"begin@1", "step@2", "end@2"}));
}

// The second wait begins at the end of frame 1 and must last until the end of frame 2, not be
// satisfied again in the same pass.
TEST(EngineRoutines, EndOfFrameRunsAfterLateUpdateOfTheSameFrame) {
    Lines log;
    HeadlessScope scope;
    GameObject* host = GameObject::Create("host");
    host->AddComponent<PhaseMarks>(&log);
    StartRoutine(host, EndOfFrameTwice(log));
    scope.RunFrames(2);
    EXPECT_EQ(log, (Lines{"Update@1", "LateUpdate@1", "eof@1", "Update@2", "LateUpdate@2", "eof@2"}));
}

TEST(EngineRoutines, SecondsCountScaledOrRealTime) {
    struct Case {
        const char* name;
        bool realtime;
        float timeScale;
        int wakeFrame;  // at 10 fps, waiting 0.5 s
    };
    // A frame lasts 0.1 s at 10 fps, so 0.5 s takes 5 frames. At half speed each frame counts 0.05
    // s, which makes 10; real time ignores the scale and stays at 5.
    const Case cases[] = {
        {"scaled", false, 1.0f, 5}, {"scaled at half speed", false, 0.5f, 10}, {"real at half speed", true, 0.5f, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lines log;
        HeadlessScope scope;
        Time::SetTimeScale(c.timeScale);
        StartRoutine(GameObject::Create("host"), Seconds(log, 0.5f, c.realtime));
        // Twelve frames leave room for the slowest case, which wakes in frame 10.
        scope.RunFrames(12, 10);
        EXPECT_EQ(log, (Lines{"woke@" + std::to_string(c.wakeFrame)}));
        // Back to normal speed, so that no later case or test starts with a changed scale.
        Time::SetTimeScale(1);
    }
}

// A wait of zero must not go on at once: the log stays empty until frame 1.
TEST(EngineRoutines, ZeroSecondsStillWaitsOneFrame) {
    Lines log;
    HeadlessScope scope;
    StartRoutine(GameObject::Create("host"), Seconds(log, 0, false));
    EXPECT_TRUE(log.empty());
    scope.RunFrames(1);
    EXPECT_EQ(log, (Lines{"woke@1"}));
}

TEST(EngineRoutines, EndWithTheirHost) {
    int destroyed = 0, steps = 0;
    HeadlessScope scope;
    GameObject* host = GameObject::Create("host");
    const RoutineHandle h = StartRoutine(host, Forever(&destroyed, &steps));
    scope.RunFrames(3);
    EXPECT_EQ(steps, 3);
    GameObject::Destroy(host);
    // Destroy only marks the host, so its routine stays alive and takes its fourth step in the
    // coming frame before being released.
    EXPECT_TRUE(IsRoutineRunning(h));  // until the end of the frame
    scope.RunFrames(1);
    EXPECT_FALSE(IsRoutineRunning(h));
    EXPECT_EQ(destroyed, 1);  // the coroutine's locals were released
    scope.RunFrames(3);
    EXPECT_EQ(steps, 4);  // the destroying frame still ran its routines
}

TEST(EngineRoutines, StoppedOnesEndAtOnce) {
    int destroyed = 0, steps = 0;
    HeadlessScope scope;
    GameObject* host = GameObject::Create("host");
    const RoutineHandle a = StartRoutine(host, Forever(&destroyed, &steps));
    StartRoutine(host, Forever(&destroyed, &steps));
    scope.RunFrames(1);
    EXPECT_EQ(steps, 2);
    StopRoutine(a);
    // Stopping destroys the coroutine within the call, unlike the end of a host, which waits for
    // the frame to finish.
    EXPECT_EQ(destroyed, 1);
    StopRoutine(a);  // stale: nothing
    StopRoutine({});
    scope.RunFrames(1);
    // Both routines stepped in frame 1, which gives 2; only the one left over steps in the next
    // frame, which gives 3.
    EXPECT_EQ(steps, 3);
    StopAllRoutines(host);
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(RoutineCount(host), 0);
}

// An inactive host pauses its routines without ending them.
TEST(EngineRoutines, SuspendedWhileTheHostIsInactive) {
    int destroyed = 0, steps = 0;
    HeadlessScope scope;
    GameObject* host = GameObject::Create("host");
    StartRoutine(host, Forever(&destroyed, &steps));
    scope.RunFrames(2);
    host->SetActive(false);
    scope.RunFrames(5);
    EXPECT_EQ(steps, 2);
    host->SetActive(true);
    scope.RunFrames(1);
    // The routine goes on from where it waited. The five inactive frames are not made up for, so
    // the count goes from 2 to 3.
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(destroyed, 0);
}

TEST(EngineRoutines, NestedRoutineRunsInsideItsCaller) {
    Lines log;
    HeadlessScope scope;
    StartRoutine(GameObject::Create("host"), Parent(log));
    EXPECT_EQ(log, (Lines{"parent@0", "child@0"}));
    scope.RunFrames(2);
    // The child's last line and the parent's next one share frame 1: returning to the caller costs
    // no extra frame.
    EXPECT_EQ(log, (Lines{"parent@0", "child@0", "child-done@1", "parent-done@1"}));
    EXPECT_EQ(RoutineCount(), 0);
}

TEST(EngineRoutines, ThrowingRoutineIsLoggedAndEnds) {
    Lines log;
    HeadlessScope scope;
    EngineTest::LogCapture capture;
    const RoutineHandle h = StartRoutine(GameObject::Create("host"), Throws(log));
    scope.RunFrames(2);
    // "before" is written once, and the second frame adds nothing because the routine ended with
    // the exception.
    EXPECT_EQ(log, (Lines{"before@1"}));
    EXPECT_TRUE(capture.HasError("routine broke"));
    EXPECT_FALSE(IsRoutineRunning(h));
}

TEST(EngineRoutines, NeedAHost) {
    Lines log;
    HeadlessScope scope;
    EngineTest::LogCapture capture;
    EXPECT_FALSE(StartRoutine(nullptr, Frames(log, 1)));
    // Not even "begin" was written, so calling the coroutine function alone runs nothing; its body
    // starts only when StartRoutine accepts it.
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(capture.HasError("needs a host"));
}

TEST(EngineRoutines, WaitUntilChecksOncePerFrame) {
    bool flag = false;
    Lines log;
    HeadlessScope scope;
    // The state comes in as parameters and not as captures: parameters are kept in the coroutine's
    // frame, while captures belong to the lambda object, which may be gone by the time of a
    // resume.
    auto body = [](bool& f, Lines& l) -> Routine {
        co_await WaitUntil{[&f] { return f; }};
        Note(l, "flag");
    };
    StartRoutine(GameObject::Create("host"), body(flag, log));
    scope.RunFrames(3);
    EXPECT_TRUE(log.empty());
    // Set between frames 3 and 4, so the check in frame 4 is the first to see it.
    flag = true;
    scope.RunFrames(1);
    EXPECT_EQ(log, (Lines{"flag@4"}));
}

TEST(EngineRoutines, AsyncLoadCompletesOnALaterFrame) {
    Lines log;
    HeadlessScope scope;
    Resources::RegisterPrefab("test/async", [](GameObject* parent) { return GameObject::Create("made", parent); });
    auto body = [](Lines& l) -> Routine {
        AsyncLoad load = Resources::LoadAsync("test/async");
        Note(l, load.isDone() ? "done-at-once" : "pending");
        // Awaiting gives back the finished load, whose kind and contents can be used straight
        // away.
        AsyncLoad done = co_await load;
        Note(l, done.kind() == AssetKind::Prefab ? "prefab" : "other");
        GameObject* made = done.Instantiate();
        Note(l, made ? made->name() : "none");
    };
    StartRoutine(GameObject::Create("host"), body(log));
    EXPECT_EQ(log, (Lines{"pending@0"}));
    scope.RunFrames(1);
    EXPECT_EQ(log, (Lines{"pending@0", "prefab@1", "made@1"}));

    // Requested during a frame: never completes inside the request, and not before the next frame.
    AsyncLoad later = Resources::LoadAsync("test/async");
    bool called = false;
    // The callback writes to a local by reference, so the load has to complete before the test
    // returns; the next frame sees to that.
    later.OnCompleted([&](const AsyncLoad& l) { called = l.isDone(); });
    EXPECT_FALSE(later.isDone());
    scope.RunFrames(1);
    EXPECT_TRUE(called);
    // The registration would outlast this test, so it is taken out by hand.
    Resources::UnregisterPrefab("test/async");
}
