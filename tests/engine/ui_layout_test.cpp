// Screen layouts from JSON: elements, components, bindings, handlers and clear errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Engine/Button.h"
#include "Engine/InputField.h"
#include "Engine/Layout.h"
#include "Engine/Resources.h"
#include "Engine/ScrollRect.h"
#include "Engine/Slider.h"
#include "Engine/Text.h"
#include "Engine/Toggle.h"
#include "Engine/VirtualJoystick.h"
#include "core_support.h"
#include "ui_support.h"

using namespace Engine;

namespace {

// Checks that JSON text becomes the right tree of UI objects. Tests pass JSON to Layout::Build,
// which creates the elements below the fixture's canvas, and then look the parts up by binding,
// path or component type. This small component stands for a game's own panel: the fixture
// registers a factory for it under its name, so layouts can ask for it and pass it a title. Other
// tests connect handlers by name, compare error messages, and load layouts from files through the
// resource loader.
class PanelForTest : public Component {
public:
    std::string title;
};

class LayoutTest : public UiTest::UiFixture {
protected:
    void SetUp() override {
        // Has to run before a layout that names the component is built, because an unknown type is
        // reported as an error. The factory gets the new object and the properties written beside
        // "type", and falls back to "none" without a title.
        Layout::RegisterComponent("PanelForTest", [](GameObject* go, const LayoutProps& props) -> Component* {
            auto* p = go->AddComponent<PanelForTest>();
            p->title = props.GetString("title", "none");
            return p;
        });
    }
    // "test" is the source name that the expected error messages begin with. Pass error to get the
    // messages as text.
    GameObject* Build(const std::string& json, std::string* error = nullptr) {
        return Layout::Build(json, canvasObject, "test", error);
    }
};

// The raw string needs its own delimiter, because a handler such as OnBtnClick(0) followed by a
// quote would end a plain one. Used by the tests for structure and for handlers, whose click
// positions depend on these numbers.
const char* kWindow = R"JSON({
  "name": "Window", "anchor": "center", "size": [600, 400],
  "image": { "color": "#203040" },
  "components": [ { "type": "PanelForTest", "title": "Hello" } ],
  "children": [
    { "name": "Title", "anchor": "stretchTop", "size": [0, 60], "bind": "txtTitle",
      "text": { "text": "暂停", "size": 32, "align": "upperLeft", "color": [255, 255, 255] } },
    { "name": "Ok", "anchor": "bottom", "pos": [-105, 20], "size": [180, 60], "bind": "btnOk",
      "image": { "color": "#ffffff" }, "button": { "onClick": "OnBtnClick(0)" } },
    { "name": "Cancel", "anchor": "bottom", "pos": [105, 20], "size": [180, 60],
      "image": { "color": "#ffffff" }, "button": { "onClick": "OnBtnClick(1)" } },
    { "name": "Music", "anchor": "topLeft", "pos": [20, -80], "size": [200, 40], "bind": "musicToggle",
      "image": {}, "toggle": { "isOn": true, "graphic": "Check", "onValueChanged": "OnMusic" },
      "children": [ { "name": "Check", "size": [30, 30], "image": {} } ] },
    { "name": "Hidden", "active": false, "bind": "hidden" }
  ]
})JSON";

TEST_F(LayoutTest, ElementsGetTheirRectanglesComponentsAndBindings) {
    GameObject* root = Build(kWindow);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "Window");
    EXPECT_EQ(root->GetComponent<PanelForTest>()->title, "Hello");
    // Centred on a 1280x720 screen: (1280 - 600) / 2 = 340 and (720 - 400) / 2 = 160.
    EXPECT_EQ(root->GetComponent<RectTransform>()->ScreenRect(), (Rect{340, 160, 600, 400}));
    Text* title = FindBound<Text>(root, "txtTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "暂停");
    EXPECT_EQ(title->alignment, TextAnchor::UpperLeft);
    // The list [255, 255, 255] is read on a scale to 255, while the fractions in the colour test
    // at the end are read on a scale to 1.
    EXPECT_EQ(title->color, Color::white());
    Button* ok = FindBound<Button>(root, "btnOk");
    ASSERT_NE(ok, nullptr);
    // Anchored to the middle of the window's bottom edge: half its width of 180 is taken from the
    // centre, and 160 + 20 gives 180, as y counts upwards.
    EXPECT_EQ(ok->GetComponent<RectTransform>()->ScreenRect(), (Rect{640 - 105 - 90, 180, 180, 60}));
    Toggle* music = FindBound<Toggle>(root, "musicToggle");
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->isOn());
    ASSERT_NE(music->graphic, nullptr);
    EXPECT_EQ(music->graphic->gameObject()->name(), "Check");
    // Inactive elements are built and can still be found.
    GameObject* hidden = root->transform()->Find("Hidden")->gameObject();
    EXPECT_FALSE(hidden->activeSelf());
    EXPECT_NE(FindBound<RectTransform>(root, "hidden"), nullptr);
}

TEST_F(LayoutTest, HandlersAreCalledByNameWithTheirArgumentsAndValues) {
    GameObject* root = Build(kWindow);
    std::vector<std::string> calls;
    const int n = Layout::ConnectHandlers(root, [&](const EventBinding& b, const std::any& v) {
        std::string call = b.handler + "(" + b.argument + ")";
        // A button click carries no bool, so the cast gives null and nothing is added. A toggle
        // passes its new state.
        if (const bool* on = std::any_cast<bool>(&v)) call += *on ? "=on" : "=off";
        calls.push_back(call);
    });
    // One each for the two buttons and the toggle.
    EXPECT_EQ(n, 3);
    Frame();
    // Cancel's centre is 105 right of the middle. In height it is 160 + 20 + 30 = 210 on the
    // screen, which is 150 below the middle at 360.
    Click(At({105, -150}));   // Cancel
    Click(At({-105, -150}));  // Ok
    Click(At({-180, 100}));   // the music toggle

    // The calls come in the order of the clicks, not of the layout. The toggle began switched on,
    // so its click reports off, and its handler has no argument between the brackets.
    EXPECT_EQ(calls, (std::vector<std::string>{"OnBtnClick(1)", "OnBtnClick(0)", "OnMusic()=off"}));
}

TEST_F(LayoutTest, ControlsReferToTheirPartsByPath) {
    // The paths start at the element that holds the control: "Area/Fill" is looked up below
    // Volume, and "Text" below Nick.
    GameObject* root = Build(R"({
      "name": "Form", "size": [400, 400],
      "children": [
        { "name": "Volume", "size": [200, 20], "slider": { "min": 0, "max": 10, "value": 5, "fill": "Area/Fill" },
          "children": [ { "name": "Area", "anchor": "stretch", "children": [ { "name": "Fill", "anchor": "stretch", "image": {} } ] } ] },
        { "name": "Nick", "size": [300, 50], "pos": [0, -100], "image": {},
          "inputField": { "text": "Text", "placeholder": "Hint", "maxLength": 8, "value": "Ann" },
          "children": [ { "name": "Text", "anchor": "stretch", "text": {} }, { "name": "Hint", "anchor": "stretch", "text": { "text": "name" } } ] },
        { "name": "List", "size": [200, 200], "pos": [0, 100], "image": {},
          "scrollRect": { "content": "Content", "vertical": true },
          "children": [ { "name": "Content", "anchor": "stretchTop", "size": [0, 800] } ] }
      ]})");
    ASSERT_NE(root, nullptr);
    auto* slider = root->GetComponentInChildren<Slider>();
    ASSERT_NE(slider->fillRect, nullptr);
    EXPECT_EQ(slider->value(), 5);
    // 5 is half of the range from 0 to 10, so the fill reaches half of the width. No frame has
    // run, so the build itself has applied the value.
    EXPECT_EQ(slider->fillRect->anchorMax().x, 0.5f);
    auto* field = root->GetComponentInChildren<InputField>();
    ASSERT_NE(field->textComponent, nullptr);
    EXPECT_EQ(field->text(), "Ann");
    EXPECT_EQ(field->textComponent->text(), "Ann");
    // The field starts with the value "Ann", so its placeholder must already be hidden.
    EXPECT_FALSE(field->placeholder->gameObject()->activeSelf());
    EXPECT_EQ(field->characterLimit, 8);
    auto* scroll = root->GetComponentInChildren<ScrollRect>();
    ASSERT_NE(scroll->content, nullptr);
    EXPECT_EQ(scroll->content->gameObject()->name(), "Content");
}

TEST_F(LayoutTest, MistakesAreReportedWithTheElementsPathAndTheRestStillBuilds) {
    EngineTest::LogCapture log;
    struct Case {
        const char* json;
        const char* message;
    };
    // A message names the source, then the path of the element, as in A/B for a child, then the
    // problem. The texts are matched as parts, so those that stop at a comma check only the
    // beginning of the list of choices.
    const Case cases[] = {
        {R"({"name": "A", "size": "big"})", "test: A: 'size' must be [x, y]"},
        {R"({"name": "A", "children": [{"name": "B", "components": ["Nope"]}]})",
         "test: A/B: component type 'Nope' is not registered"},
        {R"({"name": "A", "toggle": {"graphic": "Missing"}})", "test: A: no element 'Missing'"},
        // A value a field does not know names the file, the element, the field and what it takes.
        {R"({"name": "A", "text": {"align": "middle"}})", "test: A: 'align' is 'middle', not one of upperLeft,"},
        {R"({"name": "A", "image": {"type": "tiled"}})",
         "test: A: 'type' is 'tiled', not one of simple, sliced, filled"},
        {R"({"name": "A", "image": {"fill": "round"}})", "'fill' is 'round', not one of radial, horizontal, vertical"},
        {R"({"name": "A", "button": {"transition": "fade"}})", "'transition' is 'fade', not one of color, scale, none"},
        {R"({"name": "A", "slider": {"direction": "up"}})", "'direction' is 'up', not one of leftToRight,"},
        {R"({"name": "A", "inputField": {"contentType": "email"}, "children": [{"name": "Text", "text": {}}]})",
         "test: A: 'contentType' is 'email', not one of standard, integer,"},
        {R"({"name": "A", "scrollRect": {"content": "A", "movement": "bouncy"}})",
         "'movement' is 'bouncy', not one of elastic,"},
        {R"({"name": "A", "joystick": {"area": "top"}})", "'area' is 'top', not one of left, right, full"},
        {R"({"name": "A", "virtualButton": {"controllerButton": "Z"}})", "'controllerButton' is 'Z', not one of A, B,"},
        {R"({"name": "A", "canvas": {"mode": "camera"}})", "'mode' is 'camera', not one of overlay, world"},
        {R"({"name": "A", "joystick": {"area": 2}})", "test: A: 'area' must be a string"},
        {R"({"name": "A", "image": {"color": "#12"}})", "'color' must be"},
        {R"JSON({"name": "A", "button": {"onClick": "Broken("}})JSON", "unclosed '('"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Emptied for each case, so a message left by an earlier one cannot satisfy the check.
        log.errors.clear();
        std::string error;
        GameObject* root = Build(c.json, &error);
        // A mistake in one property does not cost the element: the root is there in each of these
        // cases.
        EXPECT_NE(root, nullptr);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_TRUE(log.HasError(c.message));
    }
    // A typo in a key is a warning, not a failure.
    log.errors.clear();
    // No error string is passed here, so the log is the only place where the misspelt key is
    // looked for.
    EXPECT_NE(Build(R"({"name": "A", "sise": [1, 2]})"), nullptr);
    EXPECT_TRUE(log.HasError("unknown key 'sise'"));
}

TEST_F(LayoutTest, NamedChoicesReachTheirControls) {
    EngineTest::LogCapture log;
    // The list names itself as its content, which is accepted: a reference may point to the
    // element that holds the control.
    GameObject* root = Build(R"({"name": "Form", "children": [
        {"name": "Pin", "inputField": {"contentType": "password"}, "children": [{"name": "Text", "text": {}}]},
        {"name": "List", "scrollRect": {"content": "List", "movement": "clamped"}},
        {"name": "Level", "slider": {"direction": "topToBottom"}},
        {"name": "Press", "button": {"transition": "scale"}},
        {"name": "Boost", "virtualButton": {"controllerButton": "DPadUp"}}]})");
    ASSERT_NE(root, nullptr);
    // Checked before the values, since a choice that was not understood would have been logged.
    EXPECT_TRUE(log.errors.empty());
    EXPECT_EQ(root->GetComponentInChildren<InputField>()->contentType, InputField::ContentType::Password);
    EXPECT_EQ(root->GetComponentInChildren<ScrollRect>()->movementType, ScrollRect::MovementType::Clamped);
    EXPECT_EQ(root->GetComponentInChildren<Slider>()->direction, Slider::Direction::TopToBottom);
    EXPECT_EQ(root->GetComponentInChildren<Button>()->transition, Selectable::Transition::Scale);
    EXPECT_EQ(root->GetComponentInChildren<VirtualButton>()->controllerButton, ControllerButton::DPadUp);
}

TEST_F(LayoutTest, TextThatIsNotJsonBuildsNothing) {
    EngineTest::LogCapture log;
    std::string error;
    // Cut off in the middle of an object, so the text cannot be parsed at all.
    EXPECT_EQ(Build("{\"name\": ", &error), nullptr);
    EXPECT_NE(error.find("not valid JSON"), std::string::npos);
    // Valid JSON this time, but a layout has to be an object at the top, so it is refused with a
    // message of its own.
    EXPECT_EQ(Build("[1, 2]", &error), nullptr);
    EXPECT_NE(error.find("must be a JSON object"), std::string::npos);
}

TEST_F(LayoutTest, ResourcesInstantiateLayoutFilesThroughTheLoader) {
    const std::filesystem::path dir = scope().dataDir() / "assets";
    std::filesystem::create_directories(dir / "ui" / "Common");
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the loader reads it.
    std::ofstream(dir / "ui" / "Common" / "Box.json")
        << R"({"name": "Box", "size": [50, 50], "include": "Common/Part"})";
    std::ofstream(dir / "ui" / "Common" / "Part.json") << R"({"name": "Part", "image": {}, "bind": "part"})";
    Resources::SetAssetsDir(dir);
    // Lets Resources find layouts by name. "Common/Box" stands for ui/Common/Box.json below the
    // assets folder, and the include in that file is written the same way.
    Layout::InstallLoader();
    EXPECT_TRUE(Resources::HasPrefab("Common/Box"));
    GameObject* box = Resources::Instantiate("Common/Box", canvasObject);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->name(), "Box");  // the including element's name and size refine the included one
    EXPECT_EQ(box->GetComponent<RectTransform>()->sizeDelta(), (Vector2{50, 50}));
    // The image and the binding come from Part.json but sit on the same element that carries the
    // name Box.
    EXPECT_NE(FindBound<Image>(box, "part"), nullptr);
    // The assets folder is set through a static call, so it is cleared again and does not keep
    // pointing at this test's folder.
    Resources::SetAssetsDir({});
}

TEST(LayoutColours, AcceptHexAndComponentLists) {
    // This test has no fixture, so it starts the engine itself, and the layout is built without a
    // parent.
    HeadlessScope scope;
    GameObject* go = Layout::Build(R"({"image": {"color": "#ff8000"}, "children": [
        {"name": "B", "image": {"color": "#0f08"}}, {"name": "C", "image": {"color": [0.5, 0.5, 0.5]}}]})",
                                   nullptr, "colours");
    ASSERT_NE(go, nullptr);
    // ToRGBA8 puts red in the highest byte and alpha in the lowest. Six digits give no alpha, so
    // it is full.
    EXPECT_EQ(go->GetComponent<Image>()->color.ToRGBA8(), 0xFF8000FFu);
    // In the short form each digit is doubled: 0, f, 0, 8 become 00, FF, 00, 88.
    EXPECT_EQ(go->transform()->Find("B")->gameObject()->GetComponent<Image>()->color.ToRGBA8(), 0x00FF0088u);
    // 0.5 * 255 is 127.5, which rounds up to 128, or 0x80.
    EXPECT_EQ(go->transform()->Find("C")->gameObject()->GetComponent<Image>()->color.ToRGBA8(), 0x808080FFu);
}

}  // namespace
