/*
 * Drives the per-frame services on a headless engine: update listeners, delayed calls, waits,
 * notifications, scene helpers and a singleton component. A test registers work, advances time
 * with scope.RunFrames(count, rate), then reads counters its lambdas captured by reference, or the
 * lines collected in log. Notifications need no frame, because PostNotification has called the
 * handlers by the time it returns. Frames matter there only for destroying observers, whose
 * entries stay in the centre until the next post of that name.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "Engine/GameObject.h"
#include "Engine/HeadlessScope.h"
#include "Engine/Time.h"
#include "LogCapture.h"
#include "runtime/DelayInvoker.h"
#include "runtime/MonoHelper.h"
#include "runtime/MonoSingleton.h"
#include "runtime/NotificationCenter.h"
#include "runtime/SceneObjectUtils.h"
#include "runtime/WaitTimeManager.h"

namespace Test {

using namespace Tarn;

// Members are built in declaration order and destroyed in reverse, so the engine scope is up
// before log starts and outlives it. GoogleTest makes a new fixture object for each test, so
// neither is shared.
class RuntimeTest : public ::testing::Test {
protected:
    Engine::HeadlessScope scope;
    LogCapture log;
};

// The exception ends the walk over the listeners for that step only. The failing listener stays
// registered and the next step starts again from the first one, hence 50 calls before it, none
// after it and 50 errors.
TEST_F(RuntimeTest, AFailingFixedListenerSkipsOnlyTheListenersAfterItForThatStep) {
    int before = 0, after = 0;
    MonoHelper::AddFixedUpdateListener([&] { ++before; });
    MonoHelper::AddFixedUpdateListener([] { throw std::runtime_error("boom"); });
    MonoHelper::AddFixedUpdateListener([&] { ++after; });

    scope.RunFrames(50, 50);  // one fixed step per frame

    EXPECT_EQ(before, 50);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 50);
    EXPECT_TRUE(log.Contains("MonoHelper::FixedUpdate() Error:boom"));
}

// A type of our own inside a namespace, so that the logged name can be checked with its qualifier
// as well as a standard library type.
struct ArenaFault : std::logic_error {
    using std::logic_error::logic_error;
};

// The second slot of a failed call's line names the failure's type as a reader writes it.
TEST_F(RuntimeTest, AFailedCallsLineNamesTheFailureTypeReadably) {
    MonoHelper::AddUpdateListener([] { throw std::runtime_error("bad frame"); });
    // A zero delay falls due on the first frame, so the single frame below produces both error
    // lines.
    DelayInvoker::DelayInvoke(0.0f, [](const Args&) { throw ArenaFault("bad delay"); });
    scope.RunFrames(1, 60);
    EXPECT_TRUE(log.Contains("MonoHelper::Update() Error:bad frame\nstd::runtime_error"));
    EXPECT_TRUE(log.Contains("DelayInvoker::Invoke() Error:bad delay\nTest::ArenaFault"));
    // This is the mangled form that typeid gives for std::runtime_error under GCC and Clang; the
    // log must hold the readable name instead.
    EXPECT_FALSE(log.Contains("St13runtime_error"));
}

TEST_F(RuntimeTest, UpdateListenersRunOncePerFrameAndCanBeRemoved) {
    int calls = 0;
    const auto handle = MonoHelper::AddUpdateListener([&] { ++calls; });
    MonoHelper::RemoveUpdateListener(handle + 1000);  // never added: nothing changes
    scope.RunFrames(3, 60);
    // The three frames after the removal must add nothing, so the count stays at 3.
    MonoHelper::RemoveUpdateListener(handle);
    scope.RunFrames(3, 60);
    EXPECT_EQ(calls, 3);
}

TEST_F(RuntimeTest, AZeroDelayRunsOnTheNextFrameWalkNotImmediately) {
    bool ran = false;
    DelayInvoker::DelayInvoke(0.0f, [&](const Args&) { ran = true; });
    EXPECT_FALSE(ran);
    scope.RunFrames(1, 60);
    EXPECT_TRUE(ran);
}

// A frame at 60 per second lasts about 0.0167 s, and both delays together come to 0.011 s. The
// inner call is queued while the outer one runs, yet still has to be reached in that frame. The
// start value -1 makes the test fail if it never runs.
TEST_F(RuntimeTest, ACallScheduledFromACallWithAShortDelayRunsInTheSameFrame) {
    int frameOfInner = -1;
    DelayInvoker::DelayInvoke(0.01f, [&](const Args&) {
        DelayInvoker::DelayInvoke(0.001f, [&](const Args&) { frameOfInner = Engine::Time::frameCount(); });
    });
    scope.RunFrames(1, 60);
    EXPECT_EQ(frameOfInner, Engine::Time::frameCount());
}

TEST_F(RuntimeTest, ArgumentsReachTheCallAndFailuresAreContained) {
    int got = 0;
    // Queued ahead of the good call with the same delay, so the test also shows that a throw does
    // not stop the calls behind it.
    DelayInvoker::DelayInvoke(0.0f, [](const Args&) { throw std::runtime_error("bad"); });
    // The trailing {7} is kept with the queued call and handed over as its Args when it runs.
    DelayInvoker::DelayInvoke(0.0f, [&](const Args& a) { got = *AnyAs<int>(a.at(0)); }, {7});
    scope.RunFrames(1, 60);
    EXPECT_EQ(got, 7);
    EXPECT_TRUE(log.Contains("DelayInvoker::Invoke() Error:bad"));
}

TEST_F(RuntimeTest, CancellingByGroupAndCancellingAllLeaveUnscaledCalls) {
    int a = 0, b = 0, unscaled = 0;
    // Only the addresses of these two serve, as group keys; their values are never read.
    int groupA = 0, groupB = 0;
    DelayInvoker::DelayInvoke(&groupA, 0.1f, [&](const Args&) { ++a; });
    DelayInvoker::DelayInvoke(&groupB, 0.1f, [&](const Args&) { ++b; });
    DelayInvoker::UnscaledDelayInvoke(0.1f, [&](const Args&) { ++unscaled; });
    DelayInvoker::CancelInvoke(&groupA);
    // Ten frames at 60 per second are about 0.167 s, which is past the 0.1 s delay.
    scope.RunFrames(10, 60);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);

    DelayInvoker::DelayInvoke(&groupB, 0.1f, [&](const Args&) { ++b; });
    DelayInvoker::UnscaledDelayInvoke(0.1f, [&](const Args&) { ++unscaled; });
    // A null group is no group of its own: it cancels the scaled call queued under groupB too. The
    // unscaled call survives, so b stays at 1 while unscaled reaches 2.
    DelayInvoker::CancelInvoke(nullptr);
    scope.RunFrames(10, 60);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(unscaled, 2);
}

TEST_F(RuntimeTest, EndOfFrameCallsRunInTheFrameTheyWereRequested) {
    int frame = -1;
    DelayInvoker::DelayInvokerOnEndOfFrame([&](const Args&) { frame = Engine::Time::frameCount(); });
    // Read between frames, so the counter still shows the last finished frame; the call runs in
    // the next one, hence the + 1 below.
    const int requested = Engine::Time::frameCount();
    scope.RunFrames(1, 60);
    EXPECT_EQ(frame, requested + 1);
}

TEST_F(RuntimeTest, WaitTimeCallsOnceAfterItsSecondsAndCancelStopsIt) {
    int fired = 0, cancelled = 0;
    Vermio::WaitTimeManager::WaitTime(0.5f, [&] { ++fired; });
    auto handle = Vermio::WaitTimeManager::WaitTime(0.5f, [&] { ++cancelled; });
    Vermio::WaitTimeManager::CancelWait(handle);
    Vermio::WaitTimeManager::CancelWait(handle);  // a cleared handle is ignored
    // At 60 frames per second, 20 frames are about 0.33 s, short of the 0.5 s wait; the second 20
    // bring it to about 0.67 s.
    scope.RunFrames(20, 60);
    EXPECT_EQ(fired, 0);
    scope.RunFrames(20, 60);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(cancelled, 0);
    // The test never creates this object; asking for a wait is enough to bring it into the scene.
    EXPECT_NE(Engine::GameObject::Find("#WaitTimeManager#"), nullptr);
}

// An observer lists its handlers by notification name in a table, which the centre gets through
// GetNotificationTable. A name absent from the table cannot be subscribed to.
class Listener : public Engine::Component, public Vermio::NotificationObserver {
public:
    int coins = 0;
    std::string lastName;
    void UpdateCoins(const Vermio::Notification& n) {
        ++coins;
        lastName = n.name;
    }
    static const Vermio::NotificationTable& Table() {
        // Built on first use and shared by all instances, which works because it holds member
        // function pointers and no object.
        static const auto t = Vermio::NotificationTable().Add("UpdateCoins", &Listener::UpdateCoins);
        return t;
    }
    const Vermio::NotificationTable& GetNotificationTable() const override { return Table(); }
};

TEST_F(RuntimeTest, NotificationsReachTheHandlerOfTheSameNameOnce) {
    auto* listener = Engine::GameObject::Create("home")->AddComponent<Listener>();
    auto& center = Vermio::NotificationCenter::instance();
    Vermio::NotificationCenter::AddObserver(listener, "UpdateCoins");
    // The same observer and name again adds no second entry, so one post makes one call.
    Vermio::NotificationCenter::AddObserver(listener, "UpdateCoins");
    Vermio::NotificationCenter::AddObserver(listener, "updateRedPoint");  // no such handler: skipped
    EXPECT_EQ(center.ObserverCount("UpdateCoins"), 1u);

    center.PostNotification(nullptr, "UpdateCoins");
    center.PostNotification(nullptr, "updateRedPoint");
    EXPECT_EQ(listener->coins, 1);
    EXPECT_EQ(listener->lastName, "UpdateCoins");

    // Explicitly removing the last observer removes the name as well, unlike destruction, after
    // which the name stays with no observers.
    center.RemoveObserver(listener, "UpdateCoins");
    EXPECT_FALSE(center.HasName("UpdateCoins"));
}

TEST_F(RuntimeTest, DestroyedObserversAreDroppedButTheirNameStays) {
    auto* go = Engine::GameObject::Create("gone");
    auto* listener = go->AddComponent<Listener>();
    auto& center = Vermio::NotificationCenter::instance();
    Vermio::NotificationCenter::AddObserver(listener, "UpdateCoins");
    Engine::GameObject::Destroy(go);
    scope.RunFrames(1, 60);

    // The post itself drops the dead entry, so the count is checked only after it.
    center.PostNotification(nullptr, "UpdateCoins");
    EXPECT_TRUE(center.HasName("UpdateCoins"));
    EXPECT_EQ(center.ObserverCount("UpdateCoins"), 0u);
}

// A screen observer whose storage is always the same block, so that every new one is made
// exactly where the previous, destroyed one was.
class ReusedScreen : public Engine::Component, public Vermio::NotificationObserver {
public:
    std::map<std::string, int> calls;
    void updateRedPoint(const Vermio::Notification& n) { ++calls[n.name]; }
    void UpdateCoins(const Vermio::Notification& n) { ++calls[n.name]; }
    void turnDailyTaskOff(const Vermio::Notification& n) { ++calls[n.name]; }
    static const Vermio::NotificationTable& Table() {
        static const auto t = Vermio::NotificationTable()
                                  .Add("updateRedPoint", &ReusedScreen::updateRedPoint)
                                  .Add("UpdateCoins", &ReusedScreen::UpdateCoins)
                                  .Add("turnDailyTaskOff", &ReusedScreen::turnDailyTaskOff);
        return t;
    }
    const Vermio::NotificationTable& GetNotificationTable() const override { return Table(); }

    // Creating a ReusedScreen picks this class-level operator, so each one lands in s_block. Only
    // one may live at a time, which s_used checks. The EXPECT macros record a failure but still
    // let the function return the block.
    static void* operator new(std::size_t size) {
        EXPECT_LE(size, sizeof(s_block));
        EXPECT_FALSE(s_used);
        s_used = true;
        return s_block;
    }
    static void operator delete(void*) { s_used = false; }

private:
    // Raw bytes carry no alignment of their own, so the block takes the strictest fundamental one
    // to be fit for holding the object.
    alignas(std::max_align_t) static inline unsigned char s_block[1024];
    static inline bool s_used = false;
};

TEST_F(RuntimeTest, AnObserverMadeWhereADestroyedOneWasIsAddedAndCalled) {
    const std::vector<std::string> names = {"updateRedPoint", "UpdateCoins", "turnDailyTaskOff"};
    auto& center = Vermio::NotificationCenter::instance();
    const void* previous = nullptr;
    // From the second round on, the centre still holds entries of the destroyed screen at this
    // very address. If it compared addresses alone, AddObserver would take the new screen for one
    // already added, and its calls would stay at 0.
    for (int round = 0; round < 3; ++round) {
        auto* go = Engine::GameObject::Create("home");
        auto* screen = go->AddComponent<ReusedScreen>();
        if (previous) {
            ASSERT_EQ(static_cast<const void*>(screen), previous) << "the fixture must reuse the address";
        }
        previous = screen;
        for (const auto& name : names) Vermio::NotificationCenter::AddObserver(screen, name);
        for (const auto& name : names) center.PostNotification(nullptr, name);
        for (const auto& name : names) EXPECT_EQ(screen->calls[name], 1) << name << " in round " << round;
        Engine::GameObject::Destroy(go);  // no RemoveObserver: the entries wait for the next post
        // Lets the destruction finish and free the block before the next round allocates from it.
        scope.RunFrames(1, 60);
    }
    // Only dead entries are left, and a post drops them without calling anything.
    for (const auto& name : names) {
        center.PostNotification(nullptr, name);
        EXPECT_EQ(center.ObserverCount(name), 0u) << name;
    }
}

TEST_F(RuntimeTest, NotificationMisuseIsLoggedAndIgnored) {
    auto& center = Vermio::NotificationCenter::instance();
    // The observer is null here too, but the line expected below is the one about the empty name.
    Vermio::NotificationCenter::AddObserver(nullptr, "");
    center.PostNotification(nullptr, "");
    center.PostNotification(nullptr, "nobody-listens");
    EXPECT_TRUE(log.Contains("在AddObserver函数中指定的是空名称!."));
    EXPECT_TRUE(log.Contains("Null name sent to PostNotification."));
    EXPECT_TRUE(log.Contains("在PostNotification的通知列表中未找到: nobody-listens"));
}

class Marker : public Engine::Component {};

TEST_F(RuntimeTest, SceneObjectHelpers) {
    auto* root = Engine::GameObject::Create("root");
    auto* child = Engine::GameObject::Create("child", root);
    Engine::GameObject::Create("leaf", child);

    Marker* m = SceneObjectUtils::EnsureComponent<Marker>(root);
    EXPECT_EQ(SceneObjectUtils::EnsureComponent<Marker>(root), m);

    SceneObjectUtils::SetLayerRecursively(root, 5);
    EXPECT_EQ(SceneObjectUtils::FindChild(root, "child/leaf")->layer, 5);
    SceneObjectUtils::SetActiveRecursively(root, false);
    // activeSelf is the child's own flag. Deactivating only the root would leave it true, so this
    // proves that the walk reached the child.
    EXPECT_FALSE(child->activeSelf());
    EXPECT_FALSE(root->activeSelf());
}

class Solo : public MonoSingleton<Solo> {
public:
    int inits = 0;

protected:
    void InitSingleton() override { ++inits; }
};

TEST_F(RuntimeTest, MonoSingletonLivesOnItsOwnNamedObject) {
    Solo& a = Solo::Instance();
    EXPECT_EQ(&Solo::Instance(), &a);
    // InitSingleton ran once although Instance was called twice.
    EXPECT_EQ(a.inits, 1);
    EXPECT_EQ(a.gameObject()->name(), "[Singleton]Solo");
}

}  // namespace Test
