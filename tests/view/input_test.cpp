// The in-game controls: every source of virtual keys, the layouts, showing and hiding.
#include <functional>
#include <utility>
#include <vector>

#include "Engine/Canvas.h"
#include "Engine/Input.h"
#include "Engine/RectTransform.h"
#include "Engine/Screen.h"
#include "Engine/VirtualJoystick.h"
#include "ViewTestSupport.h"

namespace ViewTest {
namespace {

using Data::GameVKey;
using Engine::Input::InjectKey;
using View::GameInput;
using Key = std::pair<int, float>;
using Keys = std::vector<Key>;

// Records every virtual key the controls send, in order, in got. A test injects input, runs frames
// so the controls can read it, and compares what Take returns with the keys it expects. Comparing
// the whole list also proves that nothing else was sent, while Last and Count serve where a source
// may repeat itself or mix in other keys.
class InputTest : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        // Input state is global, so keys or pointers left from an earlier test must go before the
        // controls start reading.
        Engine::Input::ResetAll();
        // The left-handed layout is the default here; tests that touch the left half count on the
        // joystick being there.
        Create(true);
    }
    void TearDown() override {
        // The query is static and would otherwise carry this test's layout choice into the next
        // one.
        GameInput::SetLeftHandedQuery({});
        Engine::Input::ResetAll();
        ViewFixture::TearDown();
    }
    // Replaces the controls with a set in the wanted layout. Release comes first because a second
    // Create is refused while one exists, and the query is set before Create so the new controls
    // can follow it. Release also clears the listeners, so the recorder is added anew each time
    // and no key is recorded twice.
    void Create(bool leftHanded) {
        GameInput::Release();
        GameInput::SetLeftHandedQuery([leftHanded] { return leftHanded; });
        input = GameInput::Create();
        ASSERT_NE(input, nullptr);
        GameInput::OnVkey.Add([this](int k, float a) { got.emplace_back(k, a); });
        Frames(2);  // the controls start and lay themselves out
        // Drops anything sent while the controls were starting, so a test sees only its own input.
        got.clear();
    }
    // Hands over the recorded keys and leaves the list empty, so each check covers only what came
    // since the last one.
    Keys Take() { return std::exchange(got, {}); }
    // The last value sent for a key (NaN when none).
    static float Last(const Keys& keys, int vkey) {
        // NaN fails every comparison used on it, so a key that was never sent cannot pass for one
        // sent as 0.
        float v = std::nanf("");
        for (const Key& k : keys)
            if (k.first == vkey) v = k.second;
        return v;
    }
    static int Count(const Keys& keys, int vkey) {
        int n = 0;
        for (const Key& k : keys) n += k.first == vkey;
        return n;
    }
    Engine::Vector2 Centre() const { return Engine::Screen::size() * 0.5f; }

    GameInput* input = nullptr;
    Keys got;
};

TEST_F(InputTest, TheJoystickSteersAndItsReleaseStops) {
    input->m_Joystick->SetScriptedDirection({0.6f, -0.8f});
    Frames(3);
    Keys keys = Take();
    EXPECT_EQ(Count(keys, GameVKey::MoveX), 3);  // every frame while held
    EXPECT_FLOAT_EQ(Last(keys, GameVKey::MoveX), 0.6f);
    EXPECT_FLOAT_EQ(Last(keys, GameVKey::MoveY), -0.8f);
    input->m_Joystick->SetScriptedDirection({});
    // No frame runs between the release and this check: the two zeros are sent from within the
    // call itself, MoveX first.
    keys = Take();
    EXPECT_EQ(keys, (Keys{{GameVKey::MoveX, 0.0f}, {GameVKey::MoveY, 0.0f}}));
}

TEST_F(InputTest, HoldingTheButtonBoostsOnceAndReleasingEndsIt) {
    input->m_Button->SetScriptedPressed(true);
    // Unlike the joystick, which repeats every frame, the button sends only on a change: five held
    // frames give one key.
    Frames(5);
    EXPECT_EQ(Take(), (Keys{{GameVKey::SpeedUp, 6.0f}}));
    input->m_Button->SetScriptedPressed(false);
    Frames(2);
    EXPECT_EQ(Take(), (Keys{{GameVKey::SpeedUp, 3.0f}}));
}

TEST_F(InputTest, KeysSendOneKeyWhenPressedAndOneWhenReleased) {
    struct Case {
        Engine::KeyCode key;
        int vkey;
        float down, up;
    };
    const Case cases[] = {
        {Engine::KeyCode::A, GameVKey::MoveX, -1, 0},      {Engine::KeyCode::D, GameVKey::MoveX, 1, 0},
        {Engine::KeyCode::W, GameVKey::MoveY, 1, 0},       {Engine::KeyCode::S, GameVKey::MoveY, -1, 0},
        {Engine::KeyCode::Space, GameVKey::SpeedUp, 6, 3}, {Engine::KeyCode::LeftArrow, GameVKey::MoveX, -1, 0},
        {Engine::KeyCode::UpArrow, GameVKey::MoveY, 1, 0},
    };
    // Each key is let go before the next is pressed, so opposite keys never combine. The exact
    // lists also show that the other axis stays silent.
    for (const Case& c : cases) {
        InjectKey(c.key, true);
        Frames(4);
        EXPECT_EQ(Take(), (Keys{{c.vkey, c.down}})) << Engine::KeyCodeName(c.key);
        InjectKey(c.key, false);
        Frames(2);
        EXPECT_EQ(Take(), (Keys{{c.vkey, c.up}})) << Engine::KeyCodeName(c.key);
    }
}

TEST_F(InputTest, AControllerSteersWithItsLeftStickAndBoostsWithA) {
    Engine::Input::InjectControllerAdded(0);
    Engine::Input::InjectControllerAxis(0, Engine::ControllerAxis::LeftX, -1.0f);
    Frames(2);
    // Only the last values are checked, because the number of times a held stick sends is not
    // fixed here.
    Keys keys = Take();
    EXPECT_FLOAT_EQ(Last(keys, GameVKey::MoveX), -1.0f);
    EXPECT_FLOAT_EQ(Last(keys, GameVKey::MoveY), 0.0f);
    Engine::Input::InjectControllerAxis(0, Engine::ControllerAxis::LeftX, 0.0f);
    Frames(1);
    keys = Take();
    EXPECT_FLOAT_EQ(Last(keys, GameVKey::MoveX), 0.0f);
    EXPECT_FLOAT_EQ(Last(keys, GameVKey::MoveY), 0.0f);

    Engine::Input::InjectControllerButton(0, Engine::ControllerButton::A, true);
    Frames(3);
    // The exact list also shows that the centred stick has stopped sending.
    EXPECT_EQ(Take(), (Keys{{GameVKey::SpeedUp, 6.0f}}));
    Engine::Input::InjectControllerButton(0, Engine::ControllerButton::A, false);
    Frames(1);
    EXPECT_EQ(Take(), (Keys{{GameVKey::SpeedUp, 3.0f}}));
}

TEST_F(InputTest, TheMouseSteersFromTheScreenCentreAndItsLeftButtonBoosts) {
    const Engine::Vector2 c = Centre();
    // A first move in its own frame gives the pointer a known place, so that the next one is a
    // clear change.
    Engine::Input::InjectMouseMove({c.x + 10, c.y + 10});
    Frames(1);
    Engine::Input::InjectMouseMove({c.x + 300, c.y - 300});
    Frames(1);
    Keys keys = Take();
    // The offset (300, -300) is scaled to length 1, which gives 0.7071 on each axis; below the
    // centre means a negative MoveY.
    EXPECT_NEAR(Last(keys, GameVKey::MoveX), 0.7071f, 1e-3f);
    EXPECT_NEAR(Last(keys, GameVKey::MoveY), -0.7071f, 1e-3f);
    EXPECT_TRUE(input->mouseSteering());

    // A resting pointer sends nothing; one within the dead zone neither.
    Frames(3);
    EXPECT_TRUE(Take().empty());
    Engine::Input::InjectMouseMove({c.x + 5, c.y});
    Frames(1);
    EXPECT_TRUE(Take().empty());

    // The left button boosts wherever it is pressed on the arena, even over the joystick's half.
    const Engine::Vector2 onJoystickSide{c.x * 0.5f, c.y};
    Engine::Input::InjectMouseButton(0, true, onJoystickSide);
    Frames(2);
    // The press also moves the pointer, so steering keys may be mixed in; only the boost is
    // counted, once for two held frames.
    keys = Take();
    EXPECT_EQ(Count(keys, GameVKey::SpeedUp), 1);
    EXPECT_FLOAT_EQ(Last(keys, GameVKey::SpeedUp), 6.0f);
    // While the mouse steers, a press on the joystick's area must not grab it.
    EXPECT_FALSE(input->m_Joystick->isHeld());
    Engine::Input::InjectMouseButton(0, false, onJoystickSide);
    Frames(1);
    keys = Take();
    EXPECT_FLOAT_EQ(Last(keys, GameVKey::SpeedUp), 3.0f);

    // A finger on the screen hands pointers back to the joystick.
    Engine::Input::InjectTouch(0, Engine::TouchPhase::Began, {200, 200});
    Frames(1);
    EXPECT_FALSE(input->mouseSteering());
}

TEST_F(InputTest, LayoutFollowsTheLeftHandedOption) {
    const float half = static_cast<float>(Engine::Screen::width()) / 2;
    // Both lambdas go through input on each call, because Create(false) below replaces the
    // controls they measure.
    auto joystickArea = [&] { return input->m_Joystick->GetComponent<Engine::RectTransform>()->ScreenRect(); };
    auto buttonCentre = [&] { return input->m_Button->GetComponent<Engine::RectTransform>()->ScreenRect().center(); };

    // Left-handed: the resource's layout, joystick on the left, button at the lower right.
    EXPECT_LE(joystickArea().xMax(), half + 1);
    EXPECT_GT(buttonCentre().x, half);
    // Screen y grows upwards, so less than half the height is the lower half.
    EXPECT_LT(buttonCentre().y, static_cast<float>(Engine::Screen::height()) / 2);

    // Right-handed: the joystick works on the right half and the button sits at the lower left.
    Create(false);
    EXPECT_GE(joystickArea().xMin(), half - 1);
    EXPECT_LT(buttonCentre().x, half);
    EXPECT_LT(buttonCentre().y, static_cast<float>(Engine::Screen::height()) / 2);

    // A finger dragged on the right half steers.
    const Engine::Vector2 press{half * 1.5f, 200};
    // The press lies three quarters across the screen, inside the joystick's area in this layout.
    // Moving 80 to the right at the same height must give MoveX alone.
    Engine::Input::InjectTouch(1, Engine::TouchPhase::Began, press);
    Frames(1);
    Engine::Input::InjectTouch(1, Engine::TouchPhase::Moved, {press.x + 80, press.y});
    Frames(2);
    const Keys keys = Take();
    EXPECT_GT(Last(keys, GameVKey::MoveX), 0.5f);
    EXPECT_NEAR(Last(keys, GameVKey::MoveY), 0.0f, 1e-3f);
    // Lifts the finger so that the touch does not stay held after the test.
    Engine::Input::InjectTouch(1, Engine::TouchPhase::Ended, {press.x + 80, press.y});
    Frames(1);
}

TEST_F(InputTest, HiddenControlsSendNothing) {
    GameInput::showIt(false);
    InjectKey(Engine::KeyCode::D, true);
    input->m_Button->SetScriptedPressed(true);
    Frames(3);
    EXPECT_TRUE(Take().empty());
    // The key is let go while hidden, so that pressing it after showIt(true) counts as a new
    // press.
    InjectKey(Engine::KeyCode::D, false);
    Frames(1);
    GameInput::showIt(true);
    Frames(1);
    InjectKey(Engine::KeyCode::D, true);
    Frames(1);
    // Take also covers the frame after showing. The button is still held from the hidden time, yet
    // no boost may appear in the list.
    EXPECT_EQ(Take(), (Keys{{GameVKey::MoveX, 1.0f}}));
}

TEST_F(InputTest, ASecondCreateIsRefusedAndReleaseClearsTheListeners) {
    EXPECT_EQ(GameInput::Create(), nullptr);
    // The refused call must leave the first controls in place.
    EXPECT_EQ(GameInput::Instance(), input);
    GameInput::Release();
    // Checked through Instance, since input still holds the pointer from before the release.
    EXPECT_EQ(GameInput::Instance(), nullptr);
    EXPECT_FALSE(GameInput::OnVkey);
    EXPECT_NE(GameInput::Create(), nullptr);
}

// The rows alternate between shown and hidden, so from the second on each must change the state
// the one before it left. Reordering them could let a source pass without having any effect.
TEST_F(InputTest, OnScreenControlsAreDrawnOnlyWhileTouchOrTheControlsSteer) {
    using Engine::TouchPhase;
    const Engine::Vector2 left{200, 300};
    auto settle = [this] { Frames(15); };  // longer than the fade
    struct Step {
        const char* what;
        // act starts a source steering and undo lets it go, so that it does not disturb the next
        // row.
        std::function<void()> act, undo;
        bool shown;
    };
    const Step steps[] = {
        {"a finger", [&] { Engine::Input::InjectTouch(0, TouchPhase::Began, left); },
         [&] { Engine::Input::InjectTouch(0, TouchPhase::Ended, left); }, true},
        {"the keyboard", [] { InjectKey(Engine::KeyCode::W, true); }, [] { InjectKey(Engine::KeyCode::W, false); },
         false},
        {"the joystick",
         [this] {
             input->m_Joystick->SetScriptedDirection({1, 0});
         },
         [this] {
             // A zero direction is the joystick's release.
             input->m_Joystick->SetScriptedDirection({0, 0});
         },
         true},
        {"a controller",
         [] {
             Engine::Input::InjectControllerAdded(0);
             Engine::Input::InjectControllerAxis(0, Engine::ControllerAxis::LeftX, 1);
         },
         [] {
             // The stick is centred before the controller is removed, so neither stays behind for
             // the next rows.
             Engine::Input::InjectControllerAxis(0, Engine::ControllerAxis::LeftX, 0);
             Engine::Input::InjectControllerRemoved(0);
         },
         false},
        {"the boost button", [this] { input->m_Button->SetScriptedPressed(true); },
         [this] { input->m_Button->SetScriptedPressed(false); }, true},
        {"the mouse",
         [this] {
             // Two moves with a frame between them, as in the mouse test above.
             Engine::Input::InjectMouseMove(Centre() + Engine::Vector2{100, 0});
             Frames(1);
             Engine::Input::InjectMouseMove(Centre() + Engine::Vector2{120, 40});
         },
         [] {}, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        settle();
        EXPECT_EQ(input->controlsShown(), step.shown);
        const auto* group = input->GetComponent<Engine::CanvasGroup>();
        ASSERT_NE(group, nullptr);
        // Checks the drawn result besides the flag; alpha is exactly 1 or 0 only once the fade has
        // ended, hence the wait in settle.
        EXPECT_FLOAT_EQ(group->alpha, step.shown ? 1.0f : 0.0f);
        step.undo();
        settle();
        EXPECT_EQ(input->controlsShown(), step.shown);  // stays until something else steers
    }
}

}  // namespace
}  // namespace ViewTest
