// Controls: toggles, groups, sliders, input fields (typing, limits, IME, editing keys) and
// the virtual joystick and button.
#include <gtest/gtest.h>

#include <algorithm>

#include "Engine/InputField.h"
#include "Engine/Platform/Clipboard.h"
#include "Engine/Slider.h"
#include "Engine/Text.h"
#include "Engine/Toggle.h"
#include "Engine/VirtualJoystick.h"
#include "ui_support.h"

using namespace Engine;

namespace {

// Drives the controls as a player would and checks the state and events that come out. Tests build
// boxes on the fixture's canvas, inject clicks, drags, keys, text or controller input, and run
// frames so that the controls take it in. At() turns a point measured from the middle of the
// canvas into a screen position, so the expected values can be worked out from the sizes of the
// boxes. The derived fixtures add a ready-made slider, input field or joystick, and the callbacks
// write into local or fixture lists that are compared at the end.
class Controls : public UiTest::UiFixture {};

TEST_F(Controls, AToggleFlipsOnClickAndShowsItsCheckMark) {
    GameObject* go = Box("Toggle", {0, 0}, {200, 50});
    auto* t = go->AddComponent<Toggle>();
    // The check mark is a child of the toggle and is shown or hidden through its active flag,
    // which is what the test reads.
    t->graphic = Box("Check", {-80, 0}, {30, 30}, go)->GetComponent<Image>();
    std::vector<bool> seen;
    t->onValueChanged.Add([&](bool on) { seen.push_back(on); });
    Frame();
    EXPECT_FALSE(t->graphic->gameObject()->activeSelf());
    Click(At({0, 0}));
    EXPECT_TRUE(t->isOn());
    EXPECT_TRUE(t->graphic->gameObject()->activeSelf());
    Click(At({0, 0}));
    EXPECT_FALSE(t->isOn());
    t->SetIsOn(true, /*notify=*/false);
    // The two clicks are recorded. The silent SetIsOn that follows switches the toggle on but adds
    // no third entry.
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(Controls, ToggleGroupKeepsExactlyOneOn) {
    GameObject* groupObj = Box("Hands", {0, 0}, {400, 100});
    auto* group = groupObj->AddComponent<ToggleGroup>();
    auto* left = Box("Left", {-100, 0}, {150, 80}, groupObj)->AddComponent<Toggle>();
    auto* right = Box("Right", {100, 0}, {150, 80}, groupObj)->AddComponent<Toggle>();
    left->SetGroup(group);
    right->SetGroup(group);
    // Set before the listener is added, so that only changes caused by the clicks are counted.
    left->SetIsOn(true);
    int rightChanges = 0;
    right->onValueChanged.Add([&](bool) { ++rightChanges; });
    Click(At({100, 0}));
    EXPECT_TRUE(right->isOn());
    EXPECT_FALSE(left->isOn());
    Click(At({100, 0}));  // clicking the one that is on keeps it on
    EXPECT_TRUE(right->isOn());
    EXPECT_EQ(group->activeToggle(), right);
    // The first click switched it on. The second changed nothing and so raised no event.
    EXPECT_EQ(rightChanges, 1);
}

class SliderTest : public Controls {
protected:
    // Builds a slider for 0 to 10 on a track 200 wide around the middle, so x runs from -100 to
    // 100 and 20 units of travel are worth 1.
    Slider* Make(Slider::Direction dir) {
        GameObject* go = Box("Slider", {0, 0}, {200, 20});
        auto* s = go->AddComponent<Slider>();
        s->direction = dir;
        GameObject* fill = Box("Fill", {}, {}, go);
        // The fill starts out stretched over the whole track, and the slider then sizes it to
        // match the value.
        fill->GetComponent<RectTransform>()->SetAnchorPreset(AnchorPreset::StretchAll);
        s->fillRect = fill->GetComponent<RectTransform>();
        s->minValue = 0;
        s->maxValue = 10;
        Frame();
        return s;
    }
};

TEST_F(SliderTest, PressingAndDraggingSetTheValueAlongTheTrack) {
    struct Case {
        Slider::Direction dir;
        float pressX;
        float expected;
    };
    // A press at -50 lies 50 of 200 along the track, a quarter: 2.5 from the left, or 7.5 when the
    // slider counts from the right. At 99 it is 199 / 200 * 10 = 9.95.
    const Case cases[] = {
        {Slider::Direction::LeftToRight, -50, 2.5f},
        {Slider::Direction::RightToLeft, -50, 7.5f},
        {Slider::Direction::LeftToRight, 99, 9.95f},
    };
    for (const Case& c : cases) {
        Slider* s = Make(c.dir);
        Click(At({c.pressX, 0}));
        EXPECT_NEAR(s->value(), c.expected, 0.01f);
        GameObject::Destroy(s->gameObject());
        // The old slider is destroyed and a frame is run before the next one takes the same place,
        // so that a press does not meet two of them.
        Frame();
    }
    Slider* s = Make(Slider::Direction::LeftToRight);
    std::vector<float> values;
    s->onValueChanged.Add([&](float v) { values.push_back(v); });
    Drag(At({-100, 0}), At({60, 0}), 4);
    // 60 is 160 units from the left end, and 160 / 200 * 10 = 8. The same share of the track gives
    // the fill its width of 160 below.
    EXPECT_NEAR(s->value(), 8.0f, 0.01f);
    ASSERT_FALSE(values.empty());
    EXPECT_NEAR(values.back(), 8.0f, 0.01f);
    // The drag goes one way, so a value that drops would mean that a step was read wrongly.
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    // The fill spans from the start to the value.
    EXPECT_NEAR(s->fillRect->ScreenRect().width, 160, 0.5f);
    Drag(At({0, 0}), At({400, 0}), 2);  // past the end: clamped
    EXPECT_EQ(s->value(), 10.0f);
}

TEST_F(SliderTest, WholeNumbersRoundAndSetValueClamps) {
    Slider* s = Make(Slider::Direction::LeftToRight);
    s->wholeNumbers = true;
    s->SetValue(3.4f);
    EXPECT_EQ(s->value(), 3.0f);
    s->SetValue(-5);
    EXPECT_EQ(s->value(), 0.0f);
    s->SetNormalizedValue(0.55f);
    // 0.55 of the range is 5.5, which rounds up to 6.
    EXPECT_EQ(s->value(), 6.0f);
}

class InputFieldTest : public Controls {
protected:
    // Builds a field with its text and placeholder as children. A limit of 0 lets text in without
    // a maximum.
    InputField* Make(int limit = 0) {
        GameObject* go = Box("Field", {0, 0}, {300, 50});
        auto* f = go->AddComponent<InputField>();
        GameObject* text = GameObject::Create("Text", go);
        f->textComponent = text->AddComponent<Text>();
        f->textComponent->rectTransform()->SetAnchorPreset(AnchorPreset::StretchAll);
        // The text covers the whole field, so it is taken out of hit testing and presses go to the
        // field itself.
        f->textComponent->raycastTarget = false;
        GameObject* ph = GameObject::Create("Placeholder", go);
        f->placeholder = ph->AddComponent<Text>();
        f->characterLimit = limit;
        // Comes after the text, placeholder and limit are set, so that the empty state is shown
        // through them.
        f->SetText("");
        Frame();
        return f;
    }
};

TEST_F(InputFieldTest, PressingFocusesAndTypedTextGoesInUpToTheLimit) {
    InputField* f = Make(5);
    EXPECT_FALSE(f->isFocused());
    EXPECT_TRUE(f->placeholder->gameObject()->activeSelf());
    Click(At({0, 0}));
    ASSERT_TRUE(f->isFocused());
    EXPECT_TRUE(Input::textInputActive());
    Input::InjectText("蛇ab");
    Frame();
    Input::InjectText("cdef");  // the limit counts characters, not bytes
    Frame();
    // Three characters are in after the first text, so two of the four that follow still fit. The
    // first character alone takes three bytes in UTF-8, so a limit on bytes would have been used
    // up after "蛇ab".
    EXPECT_EQ(f->text(), "蛇abcd");
    EXPECT_EQ(f->textComponent->text(), "蛇abcd");
    EXPECT_FALSE(f->placeholder->gameObject()->activeSelf());
}

TEST_F(InputFieldTest, EditingKeysMoveTheCaretAndDeleteWholeCharacters) {
    InputField* f = Make();
    f->ActivateInputField();
    Input::InjectText("กี้x");  // a Thai consonant with two marks on it, then x
    Frame();
    // Moves the caret from the end to between the Thai cluster and the x, so Backspace has the
    // cluster before it. Each key is held for a frame and let go before the next one.
    Input::InjectKey(KeyCode::LeftArrow, true);
    Frame();
    Input::InjectKey(KeyCode::LeftArrow, false);
    Input::InjectKey(KeyCode::Backspace, true);  // takes the consonant and its marks together
    Frame();
    Input::InjectKey(KeyCode::Backspace, false);
    Frame();
    EXPECT_EQ(f->text(), "x");
    EXPECT_EQ(f->caretPosition(), 0);
    Input::InjectKey(KeyCode::End, true);
    Frame();
    Input::InjectKey(KeyCode::End, false);
    Input::InjectText("yz");
    Frame();
    Input::InjectKey(KeyCode::Home, true);
    Frame();
    Input::InjectKey(KeyCode::Home, false);
    Input::InjectKey(KeyCode::Delete, true);
    Frame();
    // End puts the caret behind the x, so typing makes "xyz". Home and Delete then take the x from
    // the front.
    EXPECT_EQ(f->text(), "yz");
}

TEST_F(InputFieldTest, TheImeCompositionShowsUntilCommitted) {
    InputField* f = Make();
    f->ActivateInputField();
    Input::InjectText("名");
    Frame();
    Input::InjectComposition("にゃ", 2);
    Frame();
    // The field's value leaves the unfinished composition out. Only the text on display includes
    // it.
    EXPECT_EQ(f->text(), "名");
    EXPECT_EQ(f->textComponent->text(), "名にゃ");
    Input::InjectText("猫");  // committed
    Frame();
    EXPECT_EQ(f->text(), "名猫");
    // The committed text takes the place of the composition, so none of it may be left on display.
    EXPECT_EQ(f->textComponent->text(), "名猫");
}

TEST_F(InputFieldTest, ReturnSubmitsAndPressingElsewhereEndsTheEdit) {
    InputField* f = Make();
    std::vector<std::string> submitted, ended;
    f->onSubmit.Add([&](const std::string& s) { submitted.push_back(s); });
    f->onEndEdit.Add([&](const std::string& s) { ended.push_back(s); });
    Click(At({0, 0}));
    Input::InjectText("Ann");
    Frame();
    Input::InjectKey(KeyCode::Return, true);
    Frame();
    Input::InjectKey(KeyCode::Return, false);
    EXPECT_FALSE(f->isFocused());
    EXPECT_FALSE(Input::textInputActive());
    Click(At({0, 0}));
    // The field kept "Ann" when the first edit ended, and the new letter goes behind it.
    Input::InjectText("e");
    Frame();
    Click(At({400, 300}));  // empty space
    EXPECT_FALSE(f->isFocused());
    EXPECT_EQ(submitted, (std::vector<std::string>{"Ann"}));
    // Both ways of leaving the field end the edit, but only Return submits.
    EXPECT_EQ(ended, (std::vector<std::string>{"Ann", "Anne"}));
}

TEST_F(InputFieldTest, ContentTypesFilterWhatGoesIn) {
    struct Case {
        InputField::ContentType type;
        const char* typed;
        const char* kept;
    };
    // A second minus sign or decimal point is dropped along with the letters. Alphanumeric drops
    // the accented é as well, and a standard field loses line breaks and tabs because it holds a
    // single line.
    const Case cases[] = {
        {InputField::ContentType::IntegerNumber, "-12a-3.5", "-1235"},
        {InputField::ContentType::DecimalNumber, "1.2.3", "1.23"},
        {InputField::ContentType::Alphanumeric, "a b_9é", "ab9"},
        {InputField::ContentType::Standard, "line\nbreak\t", "linebreak"},
    };
    for (const Case& c : cases) {
        InputField* f = Make();
        // Has to come before SetText, because the filter is applied to the text as it goes in.
        f->contentType = c.type;
        f->SetText(c.typed);
        EXPECT_EQ(f->text(), c.kept) << c.typed;
        GameObject::Destroy(f->gameObject());
        Frame();
    }
}

TEST_F(InputFieldTest, PasswordsShowStarsAndPasteGoesThroughTheLimit) {
    InputField* f = Make(4);
    f->contentType = InputField::ContentType::Password;
    f->ActivateInputField();
    Platform::Clipboard().SetText("secret");
    Input::InjectKey(KeyCode::LeftControl, true);
    Input::InjectKey(KeyCode::V, true);
    Frame();
    Input::InjectKey(KeyCode::V, false);
    Input::InjectKey(KeyCode::LeftControl, false);
    Frame();
    EXPECT_EQ(f->text(), "secr");
    // The stars are for display only, one for each character kept, while text() still returns the
    // real characters.
    EXPECT_EQ(f->textComponent->text(), "****");
}

class JoystickTest : public Controls {
protected:
    void SetUp() override {
        GameObject* area = Box("Area", {0, 0}, {600, 600});
        stick = area->AddComponent<VirtualJoystick>();
        // With a radius of 100, a drag offset divided by 100 is the expected direction.
        stick->radius = 100;
        stick->onMove.Add([this](Vector2 d) { moves.push_back(d); });
        stick->onMoveEnd.Add([this] { ++ends; });
        Frame();
    }
    VirtualJoystick* stick = nullptr;
    std::vector<Vector2> moves;
    int ends = 0;
};

TEST_F(JoystickTest, TheDirectionIsTheThumbOffsetOverTheRadius) {
    struct Case {
        Vector2 drag;
        Vector2 expected;
    };
    // The offset {300, 400} is 500 long, so it is cut to length 1 and keeps its direction: 0.6 and
    // 0.8. An offset of 5 is only 0.05 of the radius and counts as no movement.
    const Case cases[] = {
        {{50, 0}, {0.5f, 0}},
        {{0, -100}, {0, -1}},
        {{300, 400}, {0.6f, 0.8f}},  // beyond the radius: length 1
        {{5, 0}, {0, 0}},            // inside the dead zone
    };
    for (const Case& c : cases) {
        Press(At({0, 0}));
        MoveTo(At(c.drag));
        EXPECT_NEAR(stick->direction().x, c.expected.x, 1e-3f);
        EXPECT_NEAR(stick->direction().y, c.expected.y, 1e-3f);
        Release(At(c.drag));
        EXPECT_EQ(stick->direction(), Vector2::zero());
    }
}

TEST_F(JoystickTest, MovesEveryFrameWhileHeldAndEndsOnceOnRelease) {
    Press(At({0, 0}));
    MoveTo(At({100, 0}));
    // Drops what the press and the first move reported, so that the three held frames are counted
    // alone.
    moves.clear();
    Frame(3);
    EXPECT_EQ(moves.size(), 3u);
    Release(At({100, 0}));
    EXPECT_EQ(ends, 1);
    moves.clear();
    Frame(3);
    EXPECT_TRUE(moves.empty());
}

TEST_F(JoystickTest, AGameControllerStickDrivesTheSameEvents) {
    Input::InjectControllerAdded(0);
    Input::InjectControllerAxis(0, ControllerAxis::LeftX, 0.0f);
    Input::InjectControllerAxis(0, ControllerAxis::LeftY, 1.0f);
    Frame();
    EXPECT_NEAR(stick->direction().y, 1, 1e-4f);
    EXPECT_FALSE(moves.empty());
    Input::InjectControllerAxis(0, ControllerAxis::LeftY, 0.1f);  // back inside the dead zone
    Frame();
    EXPECT_EQ(stick->direction(), Vector2::zero());
    // Falling back into the dead zone ends the movement just as lifting a finger does.
    EXPECT_EQ(ends, 1);
    Input::InjectControllerRemoved(0);
    Frame();
    EXPECT_EQ(Input::controllerCount(), 0);
}

TEST_F(JoystickTest, ScriptedDirectionsHoldUntilReleased) {
    stick->SetScriptedDirection({3, 4});
    Frame(2);
    // {3, 4} has length 5 and is shortened to 1, like a drag beyond the radius.
    EXPECT_NEAR(stick->direction().magnitude(), 1, 1e-5f);
    EXPECT_EQ(moves.size(), 2u);
    stick->SetScriptedDirection({});
    // The end is reported within the call itself, since no frame runs in between.
    EXPECT_EQ(ends, 1);
}

TEST_F(Controls, TheBoostButtonFollowsAControllerButton) {
    GameObject* go = Box("Boost", {0, 0}, {100, 100});
    auto* b = go->AddComponent<VirtualButton>();
    int downs = 0, ups = 0;
    b->onDown.Add([&] { ++downs; });
    b->onUp.Add([&] { ++ups; });
    // The controller has index 3, so the button must not listen to index 0 alone.
    Input::InjectControllerAdded(3);
    Input::InjectControllerButton(3, ControllerButton::A, true);
    Frame();
    EXPECT_TRUE(b->pressed());
    // A finger on it too changes nothing until both let go.
    Press(At({0, 0}));
    Input::InjectControllerButton(3, ControllerButton::A, false);
    Frame();
    EXPECT_TRUE(b->pressed());
    Release(At({0, 0}));
    EXPECT_FALSE(b->pressed());
    // The finger and the controller overlapped, so together they count as one press: down with the
    // first, up with the last.
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
}

}  // namespace
