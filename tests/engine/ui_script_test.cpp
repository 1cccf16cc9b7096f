// Scripts: parsing good and bad lines, and running them frame by frame against the UI.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Engine/Button.h"
#include "Engine/Input.h"
#include "Engine/InputField.h"
#include "Engine/Script.h"
#include "Engine/Text.h"
#include "Engine/Time.h"
#include "Engine/VirtualJoystick.h"
#include "core_support.h"
#include "ui_support.h"

using namespace Engine;
using Kind = ScriptCommand::Kind;

namespace {

TEST(ScriptParsing, EveryCommandParses) {
    const ScriptParseResult r = ParseScript(R"(# a comment line
wait 30
wait 1.5s
wait 250ms
key press Space      # trailing comment
key down a
key up LeftArrow
click btnStart
click "Panel/Play Button"
click 640 360
mouse move 10 20
mouse down
mouse up 30 40
joystick 0.5 -1
joystick release
boost press
type "hello \"you\""
screenshot out/shot.png
log reached the end
quit
)",
                                            "s.txt");
    // The streamed message is evaluated only when the assertion fails, so front() is not called on
    // an empty error list.
    ASSERT_TRUE(r.ok()) << r.errors.front();
    const Kind kinds[] = {Kind::WaitFrames, Kind::WaitSeconds, Kind::WaitSeconds, Kind::KeyPress,   Kind::KeyDown,
                          Kind::KeyUp,      Kind::ClickNamed,  Kind::ClickNamed,  Kind::ClickPoint, Kind::MouseMove,
                          Kind::MouseDown,  Kind::MouseUp,     Kind::Joystick,    Kind::Joystick,   Kind::BoostPress,
                          Kind::Type,       Kind::Screenshot,  Kind::Log,         Kind::Quit};
    // Fatal on purpose: the loop and the fixed indices below would read out of range if a command
    // were lost.
    ASSERT_EQ(r.commands.size(), std::size(kinds));
    for (std::size_t i = 0; i < r.commands.size(); ++i) EXPECT_EQ(r.commands[i].kind, kinds[i]) << "command " << i;
    EXPECT_EQ(r.commands[0].frames, 30);
    EXPECT_FLOAT_EQ(r.commands[1].seconds, 1.5f);
    // Milliseconds are stored as seconds: 250 / 1000 = 0.25.
    EXPECT_FLOAT_EQ(r.commands[2].seconds, 0.25f);
    EXPECT_EQ(r.commands[3].key, KeyCode::Space);
    // Line numbers start at 1 and count comment lines, while the comment itself adds no command.
    EXPECT_EQ(r.commands[3].line, 5);
    EXPECT_EQ(r.commands[4].key, KeyCode::A);
    EXPECT_EQ(r.commands[7].text, "Panel/Play Button");
    EXPECT_EQ(r.commands[8].vector, (Vector2{640, 360}));
    // "joystick release" has no kind of its own; it is a Joystick command with a zero vector.
    EXPECT_EQ(r.commands[13].vector, Vector2::zero());
    EXPECT_EQ(r.commands[15].text, "hello \"you\"");
    EXPECT_EQ(r.commands[16].text, "out/shot.png");
    // log takes the rest of the line as its text, without needing quotes.
    EXPECT_EQ(r.commands[17].text, "reached the end");
}

TEST(ScriptParsing, BadLinesGetClearErrorsWithTheirLineNumbers) {
    struct Case {
        const char* line;
        const char* error;
    };
    // The expected strings are fragments looked up inside the message, so only the first two cases
    // also pin the "s:1:" prefix. "click 10 abc" shows that two words starting with a number are
    // read as a point and not as an element name.
    const Case cases[] = {
        {"wiat 3", "s:1: unknown command 'wiat'"},
        {"wait", "s:1: expected: wait FRAMES"},
        {"wait -2", "'-2' is not a frame count"},
        {"wait 2x", "'2x' is not a frame count"},
        {"key press Spcae", "unknown key 'Spcae'"},
        {"key hold A", "'hold' is not down, up or press"},
        {"click", "expected: click NAME | click X Y"},
        {"click 10 abc", "is not a pair of numbers"},
        {"joystick 2 0", "joystick values go from -1 to 1"},
        {"boost now", "'now' is not down, up or press"},
        {"type \"unclosed", "unclosed quote"},
        {"screenshot", "expected: screenshot PATH"},
        {"mouse fly", "expected: mouse move X Y"},
    };
    for (const Case& c : cases) {
        const ScriptParseResult r = ParseScript(c.line, "s");
        ASSERT_EQ(r.errors.size(), 1u) << c.line;
        EXPECT_NE(r.errors[0].find(c.error), std::string::npos) << r.errors[0];
        // A bad line must leave no half-filled command behind.
        EXPECT_TRUE(r.commands.empty());
    }
    // Parsing goes on after an error, so both bad lines, 2 and 4, are reported in one pass.
    const ScriptParseResult many = ParseScript("wait 1\nbogus\nwait 2\nkey up Nope\n", "f.txt");
    ASSERT_EQ(many.errors.size(), 2u);
    // rfind with position 0 tests for a prefix: the message has to begin with the file name and
    // line.
    EXPECT_EQ(many.errors[0].rfind("f.txt:2:", 0), 0u);
    EXPECT_EQ(many.errors[1].rfind("f.txt:4:", 0), 0u);
}

class ScriptRun : public UiTest::UiFixture {
protected:
    // Parses a script that must be valid and moves its commands into the runner. A parse error
    // fails the test but does not stop it, so the runner then gets whatever was parsed.
    ScriptRunner Runner(const char* text) {
        ScriptParseResult r = ParseScript(text, "t");
        EXPECT_TRUE(r.ok());
        return ScriptRunner(std::move(r.commands));
    }
    // Runs a frame with the runner in the input stage, as the installed hook does.
    void Step(ScriptRunner& runner) {
        // The hook holds the runner by reference, so it is removed again before this method
        // returns. Each call therefore advances the script by exactly one runner step.
        const EventHandle h = Application::AddFrameHook(FrameStage::Input, [&] { runner.Step(); });
        Frame();
        Application::RemoveFrameHook(FrameStage::Input, h);
    }
};

TEST_F(ScriptRun, KeyPressesLastOneFrameAndWaitsCountFrames) {
    ScriptRunner runner = Runner("key press Space\nwait 3\nkey down W\n");
    std::vector<std::string> seen;
    // Runs in the Update stage and sees what the runner injected in the Input stage of the same
    // frame, which is why the first entry is already "down held".
    auto watch = [&] {
        seen.push_back(std::string(Input::GetKeyDown(KeyCode::Space) ? "down " : "") +
                       (Input::GetKey(KeyCode::Space) ? "held" : "") + (Input::GetKeyUp(KeyCode::Space) ? "up" : "") +
                       (Input::GetKey(KeyCode::W) ? "W" : ""));
    };
    const EventHandle h = Application::AddFrameHook(FrameStage::Update, watch);
    for (int i = 0; i < 6; ++i) Step(runner);
    Application::RemoveFrameHook(FrameStage::Update, h);
    // Space goes down in frame 1 and up in frame 2 without a command for the release. The wait
    // then covers frames 2 to 4, and W goes down in frame 5 and stays held, as nothing releases
    // it.
    EXPECT_EQ(seen, (std::vector<std::string>{"down held", "up", "", "", "W", "W"}));
    EXPECT_TRUE(runner.finished());
}

TEST_F(ScriptRun, WaitsInSecondsFollowTheFrameClock) {
    ScriptRunner runner = Runner("wait 0.5s\nkey down A\n");
    int frames = 0;
    // The limit of 100 frames keeps a wait that never ends from hanging the test.
    while (!runner.finished() && frames < 100) {
        Step(runner);
        ++frames;
    }
    EXPECT_NEAR(frames, 31, 1);  // half a second at 60 frames per second
}

TEST_F(ScriptRun, ClicksOnNamedElementsPressTheirButtons) {
    // The centre is (840, 260) from the lower left corner. Script clicks measure y from the top,
    // so the same point is written as 840 460, since 720 - 260 = 460.
    GameObject* go = Box("Start", {200, -100}, {120, 50});
    int clicks = 0;
    go->AddComponent<Button>()->onClick.Add([&] { ++clicks; });
    Frame();
    ScriptRunner runner = Runner("click Start\nclick 840 460\nclick Canvas/Start\nclick Missing\n");
    EngineTest::LogCapture log;
    // The missing element comes last: it must log an error and add no click, and the count of 3
    // would show it if it did.
    for (int i = 0; i < 8; ++i) Step(runner);
    EXPECT_EQ(clicks, 3);  // by name, by the same point from the top left, by path
    EXPECT_TRUE(log.HasError("no active element 'Missing' to click"));
}

TEST_F(ScriptRun, TypingGoesIntoTheFocusedField) {
    GameObject* go = Box("Name", {0, 0}, {300, 50});
    auto* field = go->AddComponent<InputField>();
    field->textComponent = GameObject::Create("Text", go)->AddComponent<Text>();
    Frame();
    // The order matters: the click gives the field focus, the typed text goes to the focused
    // field, and Return submits it. The text is not ASCII, so it also checks that multi-byte
    // characters arrive whole.
    ScriptRunner runner = Runner("click Name\ntype \"蛇王\"\nkey press Return\n");
    std::string submitted;
    field->onSubmit.Add([&](const std::string& s) { submitted = s; });
    for (int i = 0; i < 5; ++i) Step(runner);
    EXPECT_EQ(submitted, "蛇王");
}

TEST_F(ScriptRun, JoystickAndBoostCommandsDriveTheControls) {
    auto* stick = Box("Stick", {-300, 0}, {500, 500})->AddComponent<VirtualJoystick>();
    auto* boost = Box("BoostButton", {400, -200}, {100, 100})->AddComponent<VirtualButton>();
    std::vector<Vector2> moves;
    stick->onMove.Add([&](Vector2 d) { moves.push_back(d); });
    int downs = 0, ups = 0;
    boost->onDown.Add([&] { ++downs; });
    boost->onUp.Add([&] { ++ups; });
    Frame();
    // The wait keeps the stick pushed for a while before the release brings its direction back to
    // zero.
    ScriptRunner runner = Runner("joystick 1 0\nboost press\nwait 2\njoystick release\n");
    for (int i = 0; i < 5; ++i) Step(runner);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.front(), (Vector2{1, 0}));
    EXPECT_EQ(stick->direction(), Vector2::zero());
    EXPECT_EQ(downs, 1);
    // The script has no "boost up", so the release has to come from "boost press" itself.
    EXPECT_EQ(ups, 1);
}

TEST_F(ScriptRun, ScreenshotsAreSkippedWithALogLineWhenHeadless) {
    EngineTest::LogCapture log;
    ScriptRunner runner = Runner("screenshot never.png\n");
    Step(runner);
    EXPECT_FALSE(std::filesystem::exists("never.png"));
    bool logged = false;
    // Accumulates over all the captured lines, because other messages may come before or after the
    // one looked for.
    for (const auto& l : log.infos) logged = logged || l.find("skipped (headless): never.png") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(ScriptRun, InstallRefusesAFileWithErrorsAndRunsAGoodOne) {
    const auto bad = scope().dataDir() / "bad.txt";
    const auto good = scope().dataDir() / "good.txt";
    // The temporary stream is destroyed at the end of the statement, which closes the file and
    // writes it out before Install reads it.
    std::ofstream(bad) << "wait 1\nfly away\n";
    std::ofstream(good) << "key down Q\n";
    EngineTest::LogCapture log;
    std::vector<std::string> errors;
    EXPECT_FALSE(ScriptRunner::Install(bad, &errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(":2: unknown command 'fly'"), std::string::npos);
    // A refused script must leave no runner installed, even though its first line was valid.
    EXPECT_EQ(ScriptRunner::installed(), nullptr);
    EXPECT_FALSE(ScriptRunner::Install(scope().dataDir() / "missing.txt"));
    ASSERT_TRUE(ScriptRunner::Install(good));
    // Plain frames without Step: the hook that Install added has to drive the runner.
    Frame(2);
    EXPECT_TRUE(Input::GetKey(KeyCode::Q));
    EXPECT_TRUE(ScriptRunner::installed()->finished());
    // The installed runner is reached through static functions and not owned by this fixture, so
    // it is removed here to keep it out of later tests.
    ScriptRunner::Uninstall();
}

}  // namespace
