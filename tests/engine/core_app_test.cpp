// The application: stage order of one frame, frame hooks, Run with --frames, the test scope.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Engine/Application.h"
#include "Engine/GameObject.h"
#include "Engine/HeadlessScope.h"
#include "Engine/MainThread.h"
#include "Engine/Paths.h"
#include "Engine/Routine.h"
#include "core_support.h"

using namespace Engine;
using Lines = std::vector<std::string>;

namespace {

// Runs headless applications for a set number of frames and records what happens in a log or a
// counter. For the stage order, a component, a routine, a posted call and one hook per stage write
// to the same log, which is then compared as a whole. The other tests cover how long hooks live,
// what ends Run, and what an application leaves behind once it is gone. Applications follow one
// another here, because a second one cannot start while the first is still up.
class Phases : public Component {
public:
    explicit Phases(Lines* log) : m_log(log) {}
    void FixedUpdate() override { m_log->push_back("FixedUpdate"); }
    void Update() override { m_log->push_back("Update"); }
    void LateUpdate() override { m_log->push_back("LateUpdate"); }
    void OnDestroy() override { m_log->push_back("OnDestroy"); }

private:
    Lines* m_log;
};

// The coroutine keeps a reference to the log, not a copy, so the log must outlive the routine.
Routine Waits(Lines& log) {
    co_await NextFrame{};
    log.push_back("next-frame routine");
    co_await WaitForEndOfFrame{};
    log.push_back("end-of-frame routine");
}

}  // namespace

TEST(EngineApplication, OneFrameRunsItsStagesInOrder) {
    // Declared before the scope and so destroyed after it, since the hooks and the component write
    // through its address.
    Lines log;
    HeadlessScope scope;
    const struct {
        FrameStage stage;
        const char* name;
    } stages[] = {{FrameStage::FrameStart, "FrameStart"},      {FrameStage::Input, "Input"},
                  {FrameStage::FixedStep, "FixedStep"},        {FrameStage::Update, "Update hook"},
                  {FrameStage::LateUpdate, "LateUpdate hook"}, {FrameStage::Draw, "Draw"},
                  {FrameStage::EndOfFrame, "EndOfFrame"},      {FrameStage::FrameEnd, "FrameEnd"}};
    // The name pointer is copied into each hook because s is gone after its loop pass; the string
    // literal it points to stays valid.
    for (const auto& s : stages) Application::AddFrameHook(s.stage, [&log, n = s.name] { log.push_back(n); });
    GameObject* go = GameObject::Create("go");
    go->AddComponent<Phases>(&log);
    scope.RunFrames(1, 50);  // one fixed step
    // Queued between frames, after the warm-up frame, so that the effects of all three fall into
    // the single frame logged below.
    StartRoutine(go, Waits(log));
    MainThread::Post([&] { log.push_back("posted"); });
    GameObject::Destroy(go);
    log.clear();
    scope.RunFrames(1, 50);
    // Component callbacks come before the hook of their stage. The destroyed object still gets its
    // updates and its routine, and OnDestroy follows only after EndOfFrame.
    EXPECT_EQ(log, (Lines{"posted", "FrameStart", "Input", "FixedUpdate", "FixedStep", "Update", "Update hook",
                          "next-frame routine", "LateUpdate", "LateUpdate hook", "Draw", "end-of-frame routine",
                          "EndOfFrame", "OnDestroy", "FrameEnd"}));
}

TEST(EngineApplication, HooksCanBeRemovedAndEndWithTheApplication) {
    int calls = 0;
    {
        HeadlessScope scope;
        const EventHandle h = Application::AddFrameHook(FrameStage::Update, [&] { ++calls; });
        Application::AddFrameHook(FrameStage::Draw, [&] { ++calls; });
        scope.RunFrames(2);
        // Two hooks over two frames make 4 calls; with the update hook removed, one more frame
        // adds just 1.
        EXPECT_EQ(calls, 4);
        EXPECT_TRUE(Application::RemoveFrameHook(FrameStage::Update, h));
        EXPECT_FALSE(Application::RemoveFrameHook(FrameStage::Update, h));
        scope.RunFrames(1);
        EXPECT_EQ(calls, 5);
    }
    HeadlessScope next;
    next.RunFrames(3);
    EXPECT_EQ(calls, 5);  // the draw hook went with the first application
}

TEST(EngineApplication, RunStopsAfterTheRequestedFramesOrOnQuit) {
    int frames = 0;
    {
        Application app;
        ASSERT_TRUE(app.Init(AppOptions{.headless = true, .frames = 7}));  // the options pick the backend
        EXPECT_TRUE(app.backend()->headless());
        Application::AddFrameHook(FrameStage::FrameEnd, [&] { ++frames; });
        EXPECT_EQ(app.Run(), 0);
        EXPECT_EQ(frames, 7);
        app.Shutdown();
        EXPECT_EQ(Application::current(), nullptr);
    }
    Application app;
    ASSERT_TRUE(app.Init(AppOptions{.headless = true}, std::make_unique<HeadlessBackend>()));
    Application::AddFrameHook(FrameStage::Update, [] {
        // The frame count starts afresh with each application. Had it gone on from the 7 frames
        // above, it would never equal 3 and Run would not return.
        if (Time::frameCount() == 3) Application::Quit();
    });
    app.Run();
    EXPECT_EQ(Time::frameCount(), 3);

    EngineTest::LogCapture capture;
    // The previous application has left Run but was not shut down, so it still counts as running.
    Application second;  // only one at a time
    EXPECT_FALSE(second.Init(AppOptions{.headless = true}, std::make_unique<HeadlessBackend>()));
    EXPECT_TRUE(capture.HasError("another application is running"));
}

TEST(EngineApplication, HeadlessScopeUsesATemporaryDataDirectory) {
    // Kept outside the block so the path can still be checked after the scope has removed the
    // directory.
    std::filesystem::path dir;
    {
        HeadlessScope scope(AppOptions{.lang = "ja"});
        dir = scope.dataDir();
        EXPECT_TRUE(std::filesystem::is_directory(dir));
        EXPECT_EQ(Paths::DataDir(), dir);
        EXPECT_EQ(Paths::SystemLanguage(), "ja");
        EXPECT_TRUE(Application::isHeadless());
    }
    EXPECT_FALSE(std::filesystem::exists(dir));
    EXPECT_NE(Paths::DataDir(), dir);
}
