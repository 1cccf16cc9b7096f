/*
 * Builds trees of UI elements from JSON layouts and connects the handler names in them to code.
 * Layout::Build parses the text, and a Builder creates elements from the root down, adding the
 * components that each element's keys ask for. Links to other elements by name are queued in
 * m_refs and resolved once the whole tree exists, so a layout may name elements that come later.
 * Errors inside a layout are logged and building goes on; the first is kept for the caller.
 * Component types must be registered before a layout uses them, and ConnectHandlers runs on the
 * finished tree.
 */
#include "Engine/Layout.h"

#include <nlohmann/json.hpp>

#include <map>
#include <set>

#include "Engine/Button.h"
#include "Engine/Canvas.h"
#include "Engine/Image.h"
#include "Engine/InputField.h"
#include "Engine/Log.h"
#include "Engine/Resources.h"
#include "Engine/ScrollRect.h"
#include "Engine/Slider.h"
#include "Engine/Text.h"
#include "Engine/Toggle.h"
#include "Engine/Transform.h"
#include "Engine/VirtualJoystick.h"

namespace Engine {

using json = nlohmann::json;

namespace {

// Reads an untyped pointer as a JSON value. The cast checks nothing, so the pointer must lead to a
// live json object.
const json& J(const void* p) { return *static_cast<const json*>(p); }

// A function-local static is created on first use, so registering from another file's static
// initialiser works in any order. The transparent std::less<> lets lookups take a string_view
// without building a string.
std::map<std::string, Layout::ComponentFactory, std::less<>>& Registry() {
    static std::map<std::string, Layout::ComponentFactory, std::less<>> r;
    return r;
}

// Accepts "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA", or a list of three or four numbers; anything
// else gives nullopt, which callers report or replace with a fallback. "#f80" widens to "ff8800"
// and then gains an opaque alpha, "ff8800ff".
std::optional<Color> ParseColor(const json& v) {
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        if (s.empty() || s[0] != '#') return std::nullopt;
        s = s.substr(1);
        for (char c : s)
            if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        if (s.size() == 3 || s.size() == 4) {
            std::string wide;
            for (char c : s) wide += std::string(2, c);
            s = wide;
        }
        if (s.size() == 6) s += "ff";
        // With exactly eight digits, all checked as hex above, std::stoul can neither throw nor
        // exceed 32 bits.
        if (s.size() != 8) return std::nullopt;
        return Color::FromHex(static_cast<std::uint32_t>(std::stoul(s, nullptr, 16)));
    }
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        float c[4] = {1, 1, 1, 1};
        // One component above 1 makes the whole list count as bytes: [255, 128, 0] becomes about
        // (1, 0.5, 0, 1), while [1, 1, 1] is already white. An alpha given with bytes is scaled
        // too, so 1 there means 1/255.
        bool bytes = false;
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number()) return std::nullopt;
            c[i] = v[i].get<float>();
            if (c[i] > 1) bytes = true;
        }
        if (bytes) {
            // The default alpha of 1 would otherwise be divided down to 1/255 and leave the colour
            // almost invisible.
            if (v.size() == 3) c[3] = 255;
            for (float& x : c) x /= 255.0f;
        }
        return Color{c[0], c[1], c[2], c[3]};
    }
    return std::nullopt;
}

// A single number fills both axes, so "scale": 2 means (2, 2).
std::optional<Vector2> ParseVector(const json& v) {
    if (v.is_number()) return Vector2{v.get<float>(), v.get<float>()};
    if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number())
        return Vector2{v[0].get<float>(), v[1].get<float>()};
    return std::nullopt;
}

struct PresetName {
    const char* name;
    AnchorPreset preset;
};
// Names that "anchor" accepts as a string. The match is exact and case-sensitive.
const PresetName kPresets[] = {
    {"topLeft", AnchorPreset::TopLeft},
    {"top", AnchorPreset::TopCenter},
    {"topRight", AnchorPreset::TopRight},
    {"left", AnchorPreset::MiddleLeft},
    {"center", AnchorPreset::MiddleCenter},
    {"right", AnchorPreset::MiddleRight},
    {"bottomLeft", AnchorPreset::BottomLeft},
    {"bottom", AnchorPreset::BottomCenter},
    {"bottomRight", AnchorPreset::BottomRight},
    {"stretch", AnchorPreset::StretchAll},
    {"stretchTop", AnchorPreset::StretchTop},
    {"stretchMiddle", AnchorPreset::StretchMiddle},
    {"stretchBottom", AnchorPreset::StretchBottom},
    {"stretchLeft", AnchorPreset::StretchLeft},
    {"stretchCenter", AnchorPreset::StretchCenter},
    {"stretchRight", AnchorPreset::StretchRight},
};

// Serves just the warning about unknown keys in Element. A key added to the builder belongs here
// too, or layouts that use it draw a warning although it works. "comment" is listed so that
// authors can leave notes; no builder method reads it.
const std::set<std::string, std::less<>>& KnownKeys() {
    static const std::set<std::string, std::less<>> keys = {
        "name",          "active",      "anchor",     "anchorMin",  "anchorMax",  "pivot",   "pos",   "size",
        "offsetMin",     "offsetMax",   "scale",      "rotation",   "bind",       "image",   "text",  "button",
        "toggle",        "toggleGroup", "slider",     "inputField", "scrollRect", "mask",    "group", "joystick",
        "virtualButton", "canvas",      "components", "children",   "include",    "comment", "layer"};
    return keys;
}

// One row of a name table for Pick, which searches the rows in order and also prints their names
// in its error message.
template <typename E>
struct Choice {
    const char* name;
    E value;
};

// One build: the element tree plus the references to resolve once every element exists.
class Builder {
public:
    // The source is kept as a view, so the caller's string must outlive the builder. Build
    // satisfies this because its builder is a local variable.
    Builder(std::string_view source) : m_source(source) {}

    GameObject* Element(const json& e, GameObject* parent, const std::string& path, int depth);
    void ResolveReferences();
    bool failed() const { return m_failed; }
    // Stays empty while no error has been reported. Build copies it to its caller after the
    // references are resolved, so failed links count as well.
    std::string firstError;

private:
    // Logs every error but remembers the first. It does not stop the build: the calling method
    // carries on with a fallback or skips the faulty part.
    void Error(const std::string& path, const std::string& what) {
        const std::string line = "Engine::Layout " + std::string(m_source) + ": " + path + ": " + what;
        Log::Error(line);
        if (firstError.empty()) firstError = line;
    }
    // Warnings leave firstError alone, so a layout with an unknown key still counts as built
    // without error.
    void Warn(const std::string& path, const std::string& what) {
        Log::Warning("Engine::Layout " + std::string(m_source) + ": " + path + ": " + what);
    }
    // Inside the class this name hides the engine's Rect type.
    void Rect(const json& e, RectTransform* rt, const std::string& path);
    void Graphics(const json& e, GameObject* go, const std::string& path);
    void Controls(const json& e, GameObject* go, const std::string& path);
    using ControlBuilder = void (Builder::*)(const json& o, GameObject* go, const std::string& path);
    void ButtonControl(const json& o, GameObject* go, const std::string& path);
    void ToggleGroupControl(const json& o, GameObject* go, const std::string& path);
    void ToggleControl(const json& o, GameObject* go, const std::string& path);
    void SliderControl(const json& o, GameObject* go, const std::string& path);
    void InputFieldControl(const json& o, GameObject* go, const std::string& path);
    void ScrollRectControl(const json& o, GameObject* go, const std::string& path);
    void GroupControl(const json& o, GameObject* go, const std::string& path);
    void JoystickControl(const json& o, GameObject* go, const std::string& path);
    void VirtualButtonControl(const json& o, GameObject* go, const std::string& path);
    void AddBinding(GameObject* go, const std::string& event, const json& v, const std::string& path);
    // The contains check must come first, because operator[] on a const json object requires the
    // key to exist. A missing key quietly gives the fallback; a value of the wrong type gives it
    // too, but with an error. Num and Bool follow the same pattern.
    std::string Str(const json& o, const char* key, const std::string& path, std::string fallback = "") {
        if (!o.contains(key)) return fallback;
        if (!o[key].is_string()) {
            Error(path, std::string("'") + key + "' must be a string");
            return fallback;
        }
        return o[key].get<std::string>();
    }
    // Callers that need an integer cast the result, which cuts off the fraction: a font size of
    // 28.9 becomes 28.
    float Num(const json& o, const char* key, const std::string& path, float fallback) {
        if (!o.contains(key)) return fallback;
        if (!o[key].is_number()) {
            Error(path, std::string("'") + key + "' must be a number");
            return fallback;
        }
        return o[key].get<float>();
    }
    // The numbers 0 and 1 are not taken as booleans; they are reported and the fallback is used.
    bool Bool(const json& o, const char* key, const std::string& path, bool fallback) {
        if (!o.contains(key)) return fallback;
        if (!o[key].is_boolean()) {
            Error(path, std::string("'") + key + "' must be true or false");
            return fallback;
        }
        return o[key].get<bool>();
    }
    // Empty both for a missing key and for a bad value. Callers then leave the component's current
    // value in place, so the layout code need not know that default.
    std::optional<Vector2> Vec(const json& o, const char* key, const std::string& path) {
        if (!o.contains(key)) return std::nullopt;
        auto v = ParseVector(o[key]);
        if (!v) Error(path, std::string("'") + key + "' must be [x, y]");
        return v;
    }
    // A named choice: missing gives the fallback; a value that is not one of the names is an
    // error naming the field and the names it takes (and the fallback is kept).
    template <typename E, std::size_t N>
    E Pick(const json& o, const char* key, const std::string& path, const Choice<E> (&names)[N], E fallback) {
        if (!o.contains(key)) return fallback;
        const std::string value = Str(o, key, path);
        for (const Choice<E>& c : names)
            if (value == c.name) return c.value;
        std::string list;
        for (const Choice<E>& c : names) list += std::string(list.empty() ? "" : ", ") + c.name;
        // Str has already reported a value that is not a string, so this check avoids a second
        // error for the same key.
        if (o[key].is_string()) Error(path, std::string("'") + key + "' is '" + value + "', not one of " + list);
        return fallback;
    }
    std::optional<Color> Col(const json& o, const char* key, const std::string& path) {
        if (!o.contains(key)) return std::nullopt;
        auto c = ParseColor(o[key]);
        if (!c) Error(path, std::string("'") + key + "' must be \"#RRGGBB[AA]\" or [r, g, b, a]");
        return c;
    }

    // A link waiting for its target. The control builders queue these while the tree is still
    // growing, and ResolveReferences calls apply with an owner and a target that both exist. The
    // path serves error messages alone.
    struct Reference {
        // Held as a Ref and not a raw pointer because the owner may be gone by the time the link
        // is resolved.
        Ref<GameObject> owner;
        std::string target;
        std::string path;
        std::function<void(GameObject* owner, GameObject* target)> apply;
    };
    GameObject* FindTarget(GameObject* owner, const std::string& target);

    std::string_view m_source;
    std::vector<Reference> m_refs;
    // The first element created, and the starting point for lookups that fail from the owner. With
    // an include at the top, the nested Element call sets it, to the same object the outer call
    // goes on to refine.
    GameObject* m_root = nullptr;
    bool m_failed = false;
};

// What Find reaches from the owner wins over the same name elsewhere, so two sliders can each have
// their own "Fill". In the last step, when several elements share a name, the first one listed is
// taken.
GameObject* Builder::FindTarget(GameObject* owner, const std::string& target) {
    // Relative to the owner first, then to the layout root, then any element with that name.
    if (Transform* t = owner->transform()->Find(target)) return t->gameObject();
    if (m_root)
        if (Transform* t = m_root->transform()->Find(target)) return t->gameObject();
    if (m_root && m_root->name() == target) return m_root;
    if (m_root)
        for (Transform* t : m_root->GetComponentsInChildren<Transform>(true))
            if (t->gameObject()->name() == target) return t->gameObject();
    return nullptr;
}

// Must run after the root's Element call has returned. Links are applied in the order they were
// queued, which the input field relies on: its text link comes before its placeholder link. An
// owner that is gone is skipped silently; a missing target is an error, and the remaining links
// still run.
void Builder::ResolveReferences() {
    for (Reference& r : m_refs) {
        GameObject* owner = r.owner.Get();
        if (!owner) continue;
        GameObject* target = FindTarget(owner, r.target);
        if (!target) {
            Error(r.path, "no element '" + r.target + "'");
            continue;
        }
        r.apply(owner, target);
    }
}

// The order of steps decides which key wins. The general "anchor" comes first so that "anchorMin"
// and "anchorMax" can refine it, and the offsets come after size and position so that they have
// the last word.
void Builder::Rect(const json& e, RectTransform* rt, const std::string& path) {
    if (e.contains("anchor")) {
        const json& a = e["anchor"];
        bool done = false;
        if (a.is_string()) {
            for (const PresetName& p : kPresets)
                if (a.get<std::string>() == p.name) {
                    rt->SetAnchorPreset(p.preset, {}, true);
                    done = true;
                }
        } else if (a.is_array() && a.size() == 4 && a[0].is_number() && a[1].is_number() && a[2].is_number() &&
                   a[3].is_number()) {
            // The four numbers are the minimum corner followed by the maximum: [0, 0, 1, 0.5]
            // covers the lower half of the parent.
            rt->SetAnchors({a[0].get<float>(), a[1].get<float>()}, {a[2].get<float>(), a[3].get<float>()});
            done = true;
        }
        if (!done)
            Error(path,
                  "'anchor' must be a preset name (\"center\", \"stretch\", \"topLeft\", ...) or [minX, minY, maxX, "
                  "maxY]");
    }
    const auto amin = Vec(e, "anchorMin", path);
    const auto amax = Vec(e, "anchorMax", path);
    // A corner that is not given keeps its present value. With "anchor": [0, 0, 1, 1] and
    // "anchorMax": [1, 0.5], the anchors end up as (0, 0) and (1, 0.5). The offsets below work the
    // same way.
    if (amin || amax) rt->SetAnchors(amin.value_or(rt->anchorMin()), amax.value_or(rt->anchorMax()));
    if (auto p = Vec(e, "pivot", path)) rt->SetPivot(*p);
    if (auto s = Vec(e, "size", path)) rt->SetSizeDelta(*s);
    if (auto p = Vec(e, "pos", path)) rt->SetAnchoredPosition(*p);
    const auto omin = Vec(e, "offsetMin", path);
    const auto omax = Vec(e, "offsetMax", path);
    if (omin || omax) rt->SetOffsets(omin.value_or(rt->offsetMin()), omax.value_or(rt->offsetMax()));
    if (auto s = Vec(e, "scale", path)) rt->transform()->localScale = *s;
    // Falling back to the current rotation, not to 0, keeps what an included layout has set when
    // the including element says nothing.
    rt->transform()->localRotation = Num(e, "rotation", path, rt->transform()->localRotation);
}

// Adds the visible parts, Image and Text. A section that is not an object is reported and adds no
// component; a bad value inside a section costs just that one setting, and the component stays
// with its fallback.
void Builder::Graphics(const json& e, GameObject* go, const std::string& path) {
    if (e.contains("image")) {
        const json& o = e["image"];
        if (!o.is_object()) {
            Error(path, "'image' must be an object");
        } else {
            auto* img = go->AddComponent<Image>();
            const std::string sprite = Str(o, "sprite", path);
            // Leaving the sprite out is allowed: Image::Draw then paints a plain rectangle in the
            // image's colour. A sprite that is named but not found is an error, yet the Image
            // stays.
            if (!sprite.empty()) {
                if (Sprite* s = Resources::LoadSprite(sprite)) img->SetSprite(s);
                else Error(path, "no sprite '" + sprite + "'");
            }
            if (auto c = Col(o, "color", path)) img->color = *c;
            static const Choice<Image::Type> kTypes[] = {
                {"simple", Image::Type::Simple}, {"sliced", Image::Type::Sliced}, {"filled", Image::Type::Filled}};
            img->type = Pick(o, "type", path, kTypes, Image::Type::Simple);
            static const Choice<Image::FillMethod> kFills[] = {{"radial", Image::FillMethod::Radial360},
                                                               {"horizontal", Image::FillMethod::Horizontal},
                                                               {"vertical", Image::FillMethod::Vertical}};
            img->fillMethod = Pick(o, "fill", path, kFills, Image::FillMethod::Radial360);
            // The default origin depends on the fill method, so "fill" has to be read first.
            // Radial fills default to origin 2, the 90 degree start in DrawRadial; the straight
            // fills default to 0, the low end of their axis.
            img->fillOrigin = static_cast<int>(
                Num(o, "fillOrigin", path, img->fillMethod == Image::FillMethod::Radial360 ? 2.0f : 0.0f));
            img->fillAmount = Num(o, "fillAmount", path, 1);
            img->fillClockwise = Bool(o, "clockwise", path, true);
            img->preserveAspect = Bool(o, "preserveAspect", path, false);
            img->raycastTarget = Bool(o, "raycast", path, true);
            img->pixelsPerUnitMultiplier = Num(o, "pixelsPerUnitMultiplier", path, 1);
            // Comes after the sprite is set, because SetNativeSize does nothing without one.
            // Element runs Rect before this method, so the native size replaces a "size" from the
            // layout.
            if (Bool(o, "nativeSize", path, false)) img->SetNativeSize();
        }
    }
    if (e.contains("text")) {
        const json& o = e["text"];
        if (!o.is_object()) {
            Error(path, "'text' must be an object");
        } else {
            auto* t = go->AddComponent<Text>();
            t->SetText(Str(o, "text", path));
            t->fontSize = static_cast<int>(Num(o, "size", path, 28));
            // Optional colours and offsets are assigned when present, so the Text component's own
            // defaults hold otherwise.
            if (auto c = Col(o, "color", path)) t->color = *c;
            static const Choice<TextAnchor> kAligns[] = {
                {"upperLeft", TextAnchor::UpperLeft},   {"upperCenter", TextAnchor::UpperCenter},
                {"upperRight", TextAnchor::UpperRight}, {"left", TextAnchor::MiddleLeft},
                {"center", TextAnchor::MiddleCenter},   {"right", TextAnchor::MiddleRight},
                {"lowerLeft", TextAnchor::LowerLeft},   {"lowerCenter", TextAnchor::LowerCenter},
                {"lowerRight", TextAnchor::LowerRight}};
            t->alignment = Pick(o, "align", path, kAligns, TextAnchor::MiddleCenter);
            t->fontStyle = Bool(o, "bold", path, false) ? FontStyle::Bold : FontStyle::Normal;
            t->wrap = Bool(o, "wrap", path, true);
            t->lineSpacing = Num(o, "lineSpacing", path, 1);
            t->bestFit = Bool(o, "bestFit", path, false);
            t->minFontSize = static_cast<int>(Num(o, "minSize", path, 10));
            // Text lets raycasts through unless asked, unlike images, whose default is true. A
            // label on a button therefore does not catch the press meant for the button.
            t->raycastTarget = Bool(o, "raycast", path, false);
            if (auto c = Col(o, "outline", path)) t->outlineColor = *c;
            t->outlineWidth = static_cast<int>(Num(o, "outlineWidth", path, 2));
            if (auto c = Col(o, "shadow", path)) t->shadowColor = *c;
            if (auto v = Vec(o, "shadowOffset", path)) t->shadowOffset = *v;
            t->language = Str(o, "language", path);
        }
    }
}

// Splits a handler such as "OnBtnClick(1)" into a name and an argument and stores both as text in
// a new EventBinding. Nothing is called or looked up here; ConnectHandlers later ties the binding
// to the control. Each event gets its own component, so one element can carry several.
void Builder::AddBinding(GameObject* go, const std::string& event, const json& v, const std::string& path) {
    if (!v.is_string()) {
        Error(path, "'" + event + "' must name a handler, e.g. \"OnBtnClick\" or \"OnBtnClick(1)\"");
        return;
    }
    std::string handler = v.get<std::string>(), argument;
    if (const auto open = handler.find('('); open != std::string::npos) {
        // Searching for the last ')' keeps inner brackets in the argument: "Say(a(b))" gives
        // "a(b)". Anything after that bracket is dropped.
        const auto close = handler.rfind(')');
        if (close == std::string::npos || close < open) {
            Error(path, "handler '" + handler + "' has an unclosed '('");
            return;
        }
        // The argument is cut out before handler is shortened, since both come from the same
        // string. For "OnBtnClick(1)", open is 10 and close is 12, so one character from index 11
        // is taken.
        argument = handler.substr(open + 1, close - open - 1);
        handler = handler.substr(0, open);
    }
    // Catches an empty string as well as "(1)", which has an argument but no name.
    if (handler.empty()) {
        Error(path, "'" + event + "' names no handler");
        return;
    }
    auto* b = go->AddComponent<EventBinding>();
    b->event = event;
    b->handler = handler;
    b->argument = argument;
}

// ---- controls: one builder per layout key ----

void Builder::ButtonControl(const json& o, GameObject* go, const std::string& path) {
    auto* b = go->AddComponent<Button>();
    static const Choice<Selectable::Transition> kTransitions[] = {{"color", Selectable::Transition::ColorTint},
                                                                  {"scale", Selectable::Transition::Scale},
                                                                  {"none", Selectable::Transition::None}};
    b->transition = Pick(o, "transition", path, kTransitions, Selectable::Transition::ColorTint);
    b->SetInteractable(Bool(o, "interactable", path, true));
    // The binding goes on the same element as the Button, where ConnectHandlers looks for the
    // control.
    if (o.contains("onClick")) AddBinding(go, "onClick", o["onClick"], path);
}

void Builder::ToggleGroupControl(const json& o, GameObject* go, const std::string& path) {
    go->AddComponent<ToggleGroup>()->allowSwitchOff = Bool(o, "allowSwitchOff", path, false);
}

void Builder::ToggleControl(const json& o, GameObject* go, const std::string& path) {
    auto* t = go->AddComponent<Toggle>();
    t->SetIsOn(Bool(o, "isOn", path, false), false);
    if (auto g = Str(o, "graphic", path); !g.empty())
        m_refs.push_back({go, g, path, [](GameObject* owner, GameObject* target) {
                              // The Toggle is looked up again through the owner, so the link does
                              // nothing if the component has gone. The target's active state is
                              // set to match the toggle at once; a target without a Graphic is
                              // left as it is.
                              if (auto* tg = owner->GetComponent<Toggle>()) {
                                  tg->graphic = target->GetComponent<Graphic>();
                                  if (tg->graphic) target->SetActive(tg->isOn());
                              }
                          }});
    if (auto g = Str(o, "group", path); !g.empty())
        m_refs.push_back({go, g, path, [this, path](GameObject* owner, GameObject* target) {
                              // This link captures the builder in order to report errors. That is
                              // valid because ResolveReferences runs on the same builder before
                              // Build returns.
                              auto* group = target->GetComponent<ToggleGroup>();
                              if (!group) {
                                  Error(path, "'" + target->name() + "' has no toggleGroup");
                                  return;
                              }
                              if (auto* tg = owner->GetComponent<Toggle>()) tg->SetGroup(group);
                          }});
    if (o.contains("onValueChanged")) AddBinding(go, "onValueChanged", o["onValueChanged"], path);
}

// The range and step settings are stored before any value is set, so SetValue works with the
// layout's limits and not the defaults. Without "value" the slider starts at its minimum: a range
// of 10 to 20 starts at 10.
void Builder::SliderControl(const json& o, GameObject* go, const std::string& path) {
    auto* s = go->AddComponent<Slider>();
    s->minValue = Num(o, "min", path, 0);
    s->maxValue = Num(o, "max", path, 1);
    s->wholeNumbers = Bool(o, "wholeNumbers", path, false);
    static const Choice<Slider::Direction> kDirections[] = {{"leftToRight", Slider::Direction::LeftToRight},
                                                            {"rightToLeft", Slider::Direction::RightToLeft},
                                                            {"bottomToTop", Slider::Direction::BottomToTop},
                                                            {"topToBottom", Slider::Direction::TopToBottom}};
    s->direction = Pick(o, "direction", path, kDirections, Slider::Direction::LeftToRight);
    const float value = Num(o, "value", path, s->minValue);
    // The first pass handles "fill", the second "handle". Both are optional, and a slider without
    // either is still a working control.
    for (const bool fill : {true, false}) {
        const std::string target = Str(o, fill ? "fill" : "handle", path);
        if (target.empty()) continue;
        // The flag and the value are captured by copy because the link runs after this method has
        // returned.
        m_refs.push_back({go, target, path, [fill, value](GameObject* owner, GameObject* t) {
                              auto* sl = owner->GetComponent<Slider>();
                              if (!sl) return;
                              (fill ? sl->fillRect : sl->handleRect) = t->GetComponent<RectTransform>();
                              // The value set at build time came before any rectangle was
                              // attached, so it is set again once one is.
                              sl->SetValue(value, false);
                          }});
    }
    s->SetValue(value, false);
    if (o.contains("onValueChanged")) AddBinding(go, "onValueChanged", o["onValueChanged"], path);
}

void Builder::InputFieldControl(const json& o, GameObject* go, const std::string& path) {
    auto* f = go->AddComponent<InputField>();
    f->characterLimit = static_cast<int>(Num(o, "maxLength", path, 0));
    static const Choice<InputField::ContentType> kContent[] = {{"standard", InputField::ContentType::Standard},
                                                               {"integer", InputField::ContentType::IntegerNumber},
                                                               {"decimal", InputField::ContentType::DecimalNumber},
                                                               {"alphanumeric", InputField::ContentType::Alphanumeric},
                                                               {"password", InputField::ContentType::Password}};
    f->contentType = Pick(o, "contentType", path, kContent, InputField::ContentType::Standard);
    const std::string value = Str(o, "value", path);
    // Queued even when "text" is missing, with the name "Text" as default, so a field without such
    // an element is reported. The starting value is applied in this link: SetText needs the text
    // component to show anything, and the limit and content type are set by then, so "12a" in an
    // integer field starts as "12".
    m_refs.push_back({go, Str(o, "text", path, "Text"), path, [value](GameObject* owner, GameObject* t) {
                          if (auto* f2 = owner->GetComponent<InputField>()) {
                              f2->textComponent = t->GetComponent<Text>();
                              f2->SetText(value);
                          }
                      }});
    if (auto ph = Str(o, "placeholder", path); !ph.empty())
        m_refs.push_back({go, ph, path, [](GameObject* owner, GameObject* t) {
                              if (auto* f2 = owner->GetComponent<InputField>()) {
                                  f2->placeholder = t->GetComponent<Graphic>();
                                  // Setting the same text again makes the field refresh, which
                                  // shows or hides the new placeholder. SetText sees no difference
                                  // and raises no change event.
                                  f2->SetText(f2->text());
                              }
                          }});
    // The three events arrive as separate bindings, each with its own handler and argument.
    for (const char* ev : {"onEndEdit", "onValueChanged", "onSubmit"})
        if (o.contains(ev)) AddBinding(go, ev, o[ev], path);
}

void Builder::ScrollRectControl(const json& o, GameObject* go, const std::string& path) {
    auto* s = go->AddComponent<ScrollRect>();
    s->horizontal = Bool(o, "horizontal", path, false);
    s->vertical = Bool(o, "vertical", path, true);
    s->inertia = Bool(o, "inertia", path, true);
    s->elasticity = Num(o, "elasticity", path, 0.1f);
    s->decelerationRate = Num(o, "deceleration", path, 0.135f);
    s->scrollSensitivity = Num(o, "scrollSensitivity", path, 30);
    static const Choice<ScrollRect::MovementType> kMovements[] = {
        {"elastic", ScrollRect::MovementType::Elastic},
        {"clamped", ScrollRect::MovementType::Clamped},
        {"unrestricted", ScrollRect::MovementType::Unrestricted}};
    s->movementType = Pick(o, "movement", path, kMovements, ScrollRect::MovementType::Elastic);
    for (const bool content : {true, false}) {
        const std::string target = Str(o, content ? "content" : "viewport", path);
        // "content" is required and its absence is an error, while "viewport" may be left out. The
        // ScrollRect stays on the element either way.
        if (target.empty()) {
            if (content) Error(path, "scrollRect needs 'content'");
            continue;
        }
        m_refs.push_back({go, target, path, [content](GameObject* owner, GameObject* t) {
                              if (auto* sr = owner->GetComponent<ScrollRect>())
                                  (content ? sr->content : sr->viewport) = t->GetComponent<RectTransform>();
                          }});
    }
}

void Builder::GroupControl(const json& o, GameObject* go, const std::string& path) {
    auto* g = go->AddComponent<CanvasGroup>();
    // These defaults leave the group's children fully visible, usable and open to raycasts, so an
    // empty "group" object adds a group for code to change later.
    g->alpha = Num(o, "alpha", path, 1);
    g->interactable = Bool(o, "interactable", path, true);
    g->blocksRaycasts = Bool(o, "blocksRaycasts", path, true);
}

void Builder::JoystickControl(const json& o, GameObject* go, const std::string& path) {
    auto* j = go->AddComponent<VirtualJoystick>();
    // Radius and dead zone fall back to the component's own values, so their defaults live in one
    // place, the component.
    j->radius = Num(o, "radius", path, j->radius);
    j->dynamic = Bool(o, "dynamic", path, true);
    j->deadZone = Num(o, "deadZone", path, j->deadZone);
    j->followController = Bool(o, "controller", path, true);
    if (o.contains("area")) {
        static const Choice<VirtualJoystick::Area> kAreas[] = {{"left", VirtualJoystick::Area::LeftHalf},
                                                               {"right", VirtualJoystick::Area::RightHalf},
                                                               {"full", VirtualJoystick::Area::FullScreen}};
        const auto area = Pick(o, "area", path, kAreas, VirtualJoystick::Area::LeftHalf);
        // "restOffset" is read just here, so it has no effect without "area". If it is missing or
        // malformed, the offset is (160, 160).
        j->SetArea(area, Vec(o, "restOffset", path).value_or(Vector2{160, 160}));
    }
}

void Builder::VirtualButtonControl(const json& o, GameObject* go, const std::string& path) {
    auto* b = go->AddComponent<VirtualButton>();
    b->followController = Bool(o, "controller", path, true);
    static const Choice<ControllerButton> kButtons[] = {{"A", ControllerButton::A},
                                                        {"B", ControllerButton::B},
                                                        {"X", ControllerButton::X},
                                                        {"Y", ControllerButton::Y},
                                                        {"Back", ControllerButton::Back},
                                                        {"Guide", ControllerButton::Guide},
                                                        {"Start", ControllerButton::Start},
                                                        {"LeftStick", ControllerButton::LeftStick},
                                                        {"RightStick", ControllerButton::RightStick},
                                                        {"LeftShoulder", ControllerButton::LeftShoulder},
                                                        {"RightShoulder", ControllerButton::RightShoulder},
                                                        {"DPadUp", ControllerButton::DPadUp},
                                                        {"DPadDown", ControllerButton::DPadDown},
                                                        {"DPadLeft", ControllerButton::DPadLeft},
                                                        {"DPadRight", ControllerButton::DPadRight}};
    // Names must match the table exactly. A lower-case "a" is reported with the list of valid
    // names, and the button stays on A.
    b->controllerButton = Pick(o, "controllerButton", path, kButtons, ControllerButton::A);
}

void Builder::Controls(const json& e, GameObject* go, const std::string& path) {
    // In this order: a toggle's group may sit on the same element as the toggle.
    static const std::pair<const char*, ControlBuilder> kControls[] = {
        {"button", &Builder::ButtonControl},
        {"toggleGroup", &Builder::ToggleGroupControl},
        {"toggle", &Builder::ToggleControl},
        {"slider", &Builder::SliderControl},
        {"inputField", &Builder::InputFieldControl},
        {"scrollRect", &Builder::ScrollRectControl},
        {"group", &Builder::GroupControl},
        {"joystick", &Builder::JoystickControl},
        {"virtualButton", &Builder::VirtualButtonControl}};
    // The table's order decides which control is built first, not the order of keys in the JSON.
    // Each section has to be an object, so a button with default settings is written as "button":
    // {} and not as true.
    for (const auto& [key, build] : kControls) {
        if (!e.contains(key)) continue;
        if (!e[key].is_object()) {
            Error(path, std::string("'") + key + "' must be an object");
            continue;
        }
        (this->*build)(e[key], go, path);
    }
    // Unlike the controls above, this key is a plain boolean; false is valid and adds nothing.
    if (e.contains("mask")) {
        if (!e["mask"].is_boolean()) Error(path, "'mask' must be true or false");
        else if (e["mask"].get<bool>()) go->AddComponent<RectMask>();
    }
}

// Builds one element and everything below it, and returns null just when the JSON value is not an
// object. Problems further in are reported while the element is still created. The depth counts
// nested includes, not levels of children, so a deep tree of ordinary elements is not limited by
// it.
GameObject* Builder::Element(const json& e, GameObject* parent, const std::string& parentPath, int depth) {
    if (!e.is_object()) {
        Error(parentPath, "an element must be a JSON object");
        return nullptr;
    }
    std::string fallbackName = "element";
    // The root has no parent path and takes the last part of the source as its default name, so
    // "ui/menu" gives "menu". Elements below it default to "element".
    if (parentPath.empty()) {
        const std::string src(m_source);
        fallbackName = src.substr(src.find_last_of('/') == std::string::npos ? 0 : src.find_last_of('/') + 1);
    }
    const std::string name = Str(e, "name", parentPath, fallbackName);
    // The path grows with the tree, as in "menu/panel/ok", so messages show where in the layout a
    // problem sits.
    const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    for (auto it = e.begin(); it != e.end(); ++it)
        if (!KnownKeys().count(it.key())) Warn(path, "unknown key '" + it.key() + "' ignored");

    GameObject* go = nullptr;
    if (e.contains("include")) {
        // Another layout built in place of this element; this element's own keys refine it.
        const std::string other = Str(e, "include", path);
        // Ends a chain of layouts that include each other in a circle. Children pass their depth
        // on unchanged, so a circle that runs through a child element is caught as well. Includes
        // at depths 0 to 16 are followed; at 17 the error is raised.
        if (depth > 16) {
            Error(path, "layouts include each other too deeply");
        } else if (auto file = Resources::LayoutFile(other)) {
            // The "ui/" prefix is added when it is missing, so "panel" and "ui/panel" load the
            // same text. Calling rfind with position 0 tests just the start of the string.
            auto text = Resources::LoadText(other.rfind("ui/", 0) == 0 ? other : "ui/" + other);
            // The last argument turns parse exceptions off, so broken text yields a discarded
            // value. Text that could not be loaded becomes a JSON null, and the check below
            // reports both cases.
            json sub = text ? json::parse(*text, nullptr, false) : json();
            if (sub.is_discarded() || !sub.is_object())
                Error(path, "included layout '" + other + "' is not a JSON object");
            else go = Element(sub, parent, parentPath, depth + 1);
        } else {
            Error(path, "no layout '" + other + "' to include");
        }
        // The name worked out for the including element replaces the one the included layout gave
        // its root.
        if (go) go->SetName(name);
    }
    // Also reached when an include has failed: a plain element takes its place, so this element's
    // own keys and children are still built.
    if (!go) {
        go = GameObject::Create(name, parent);
        // Rect below needs this component. An element from an include already has one, since it
        // was created by this same code.
        go->AddComponent<RectTransform>();
    }
    // Set before the children are built, so the outermost element becomes the root and later ones
    // leave it alone.
    if (!m_root) m_root = go;
    if (e.contains("layer")) go->layer = static_cast<int>(Num(e, "layer", path, 0));
    if (e.contains("canvas")) {
        const json& o = e["canvas"];
        auto* c = go->AddComponent<Canvas>();
        // With plain true the Canvas keeps its own defaults. An object sets the sorting order,
        // match value and mode even when it leaves them out, to 0, 0.5 and overlay.
        if (o.is_object()) {
            c->sortingOrder = static_cast<int>(Num(o, "sortingOrder", path, 0));
            if (auto r = Vec(o, "referenceResolution", path)) c->referenceResolution = *r;
            c->matchWidthOrHeight = Num(o, "match", path, 0.5f);
            static const Choice<Canvas::RenderMode> kModes[] = {{"overlay", Canvas::RenderMode::ScreenSpaceOverlay},
                                                                {"world", Canvas::RenderMode::WorldSpace}};
            c->renderMode = Pick(o, "mode", path, kModes, Canvas::RenderMode::ScreenSpaceOverlay);
        } else if (!o.is_boolean()) {
            Error(path, "'canvas' must be an object or true");
        }
    }
    // The order counts: Graphics may resize the rectangle to the sprite's native size, and that
    // has to follow the layout's own size.
    Rect(e, go->GetComponent<RectTransform>(), path);
    Graphics(e, go, path);
    Controls(e, go, path);
    if (e.contains("bind")) {
        const std::string field = Str(e, "bind", path);
        // Records the field's name on the element and no more; an empty name adds no binding.
        if (!field.empty()) go->AddComponent<FieldBinding>()->field = field;
    }
    if (e.contains("components")) {
        const json& list = e["components"];
        if (!list.is_array()) {
            Error(path, "'components' must be a list");
        } else {
            for (const json& c : list) {
                // A bare string is shorthand: "Spinner" becomes {"type": "Spinner"}, so both forms
                // take the same path below.
                const json props = c.is_string() ? json{{"type", c}} : c;
                if (!props.is_object() || !props.contains("type") || !props["type"].is_string()) {
                    Error(path, "a component entry needs a \"type\"");
                    continue;
                }
                const std::string type = props["type"].get<std::string>();
                auto it = Registry().find(type);
                if (it == Registry().end()) {
                    Error(path, "component type '" + type + "' is not registered");
                    continue;
                }
                // LayoutProps points at props, which ends with this pass of the loop. A factory
                // must copy the values it wants and not keep the LayoutProps. A result that tests
                // false is reported as a failure.
                if (!it->second(go, LayoutProps(&props))) Error(path, "component '" + type + "' could not be added");
            }
        }
    }
    if (e.contains("children")) {
        const json& kids = e["children"];
        if (!kids.is_array()) {
            Error(path, "'children' must be a list");
        } else {
            // Children are created in list order. The result is not needed: a bad child has
            // reported its own error, and its siblings are still built.
            for (const json& k : kids) Element(k, go, path, depth);
        }
    }
    // Switching off comes last, after components and children are in place. Just false acts here,
    // so "active": true does not wake an included layout that switched itself off.
    if (e.contains("active") && !Bool(e, "active", path, true)) go->SetActive(false);
    return go;
}

}  // namespace

// ---- LayoutProps ----------------------------------------------------------------------------

bool LayoutProps::Has(std::string_view key) const { return J(m_json).is_object() && J(m_json).contains(key); }
// The getters answer a missing key and a value of the wrong type alike, with the fallback and no
// message. A component factory that wants to report bad values has to check for itself.
std::string LayoutProps::GetString(std::string_view key, std::string_view fallback) const {
    return Has(key) && J(m_json)[std::string(key)].is_string() ? J(m_json)[std::string(key)].get<std::string>()
                                                               : std::string(fallback);
}
float LayoutProps::GetFloat(std::string_view key, float fallback) const {
    return Has(key) && J(m_json)[std::string(key)].is_number() ? J(m_json)[std::string(key)].get<float>() : fallback;
}
// A fractional number is accepted and loses its fraction: 2.7 gives 2.
int LayoutProps::GetInt(std::string_view key, int fallback) const {
    return Has(key) && J(m_json)[std::string(key)].is_number() ? J(m_json)[std::string(key)].get<int>() : fallback;
}
bool LayoutProps::GetBool(std::string_view key, bool fallback) const {
    return Has(key) && J(m_json)[std::string(key)].is_boolean() ? J(m_json)[std::string(key)].get<bool>() : fallback;
}
// Takes the same forms as the layout's own vectors, so one number fills both axes.
Vector2 LayoutProps::GetVector2(std::string_view key, Vector2 fallback) const {
    if (!Has(key)) return fallback;
    return ParseVector(J(m_json)[std::string(key)]).value_or(fallback);
}
// Takes the same hex strings and number lists as the layout's colour keys.
Color LayoutProps::GetColor(std::string_view key, Color fallback) const {
    if (!Has(key)) return fallback;
    return ParseColor(J(m_json)[std::string(key)]).value_or(fallback);
}
std::string LayoutProps::Dump() const { return J(m_json).dump(); }

// ---- Layout ---------------------------------------------------------------------------------

namespace Layout {

// Returns null when the text is not JSON or its top level is not an object. In other cases it
// returns a tree, even if parts of it failed, so a caller that cares must look at error as well;
// it is set to an empty string when nothing went wrong. The source appears in messages and
// supplies the root's default name.
GameObject* Build(std::string_view text, GameObject* parent, std::string_view source, std::string* error) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        const std::string line = "Engine::Layout " + std::string(source) + ": not valid JSON: " + e.what();
        Log::Error(line);
        if (error) *error = line;
        return nullptr;
    }
    if (!doc.is_object()) {
        const std::string line = "Engine::Layout " + std::string(source) + ": the layout must be a JSON object";
        Log::Error(line);
        if (error) *error = line;
        return nullptr;
    }
    Builder b(source);
    GameObject* root = b.Element(doc, parent, "", 0);
    // Has to wait for Element to return, because a link may name any element of the tree.
    b.ResolveReferences();
    if (error) *error = b.firstError;
    return root;
}

void InstallLoader() {
    // No error pointer is passed on this route, so problems in layouts loaded through Resources
    // show up in the log alone.
    Resources::SetLayoutLoader(
        [](std::string_view path, const std::string& text, GameObject* parent) { return Build(text, parent, path); });
}

// Registering a type a second time replaces its factory. Layouts already built keep the components
// they have.
void RegisterComponent(std::string type, ComponentFactory factory) { Registry()[std::move(type)] = std::move(factory); }
bool HasComponentType(std::string_view type) { return Registry().find(type) != Registry().end(); }

// Walks the tree's EventBindings and makes each matching control call dispatch with its binding
// and the event's value; returns how many were connected. A null root or an empty dispatch gives
// 0. Each call adds its own listeners, so a second call on the same tree would make events arrive
// twice.
int ConnectHandlers(GameObject* root, HandlerDispatch dispatch) {
    if (!root || !dispatch) return 0;
    // The listeners share one copy of the dispatcher, which lives until the last of them is gone
    // and not just until this function returns.
    auto shared = std::make_shared<HandlerDispatch>(std::move(dispatch));
    int connected = 0;
    for (EventBinding* b : root->GetComponentsInChildren<EventBinding>(true)) {
        GameObject* go = b->gameObject();
        // A listener can outlive its binding. The Ref then yields null and the event is ignored
        // instead of reaching a dead component.
        const Ref<EventBinding> ref(b);
        bool ok = false;
        if (b->event == "onClick") {
            if (auto* btn = go->GetComponent<Button>()) {
                // The std::any is empty for clicks. It holds a bool for toggles, a float for
                // sliders and a std::string for input fields, and std::any_cast in the dispatcher
                // must ask for exactly that type.
                btn->onClick.Add([ref, shared] {
                    if (EventBinding* eb = ref.Get()) (*shared)(*eb, std::any{});
                });
                ok = true;
            }
        } else if (b->event == "onValueChanged") {
            // The first control found is the one connected, in the order toggle, slider, input
            // field.
            if (auto* t = go->GetComponent<Toggle>()) {
                t->onValueChanged.Add([ref, shared](bool v) {
                    if (EventBinding* eb = ref.Get()) (*shared)(*eb, std::any{v});
                });
                ok = true;
            } else if (auto* s = go->GetComponent<Slider>()) {
                s->onValueChanged.Add([ref, shared](float v) {
                    if (EventBinding* eb = ref.Get()) (*shared)(*eb, std::any{v});
                });
                ok = true;
            } else if (auto* f = go->GetComponent<InputField>()) {
                f->onValueChanged.Add([ref, shared](const std::string& v) {
                    if (EventBinding* eb = ref.Get()) (*shared)(*eb, std::any{v});
                });
                ok = true;
            }
        } else if (b->event == "onEndEdit" || b->event == "onSubmit") {
            if (auto* f = go->GetComponent<InputField>()) {
                // Both events carry the field's text, so one listener body serves either.
                auto& ev = b->event == "onEndEdit" ? f->onEndEdit : f->onSubmit;
                ev.Add([ref, shared](const std::string& v) {
                    if (EventBinding* eb = ref.Get()) (*shared)(*eb, std::any{v});
                });
                ok = true;
            }
        }
        if (ok) {
            ++connected;
        } else {
            // Reached for an event name not handled above, or when the element lacks the control
            // that raises it. The binding is not counted, so comparing the result with the number
            // of bindings reveals such cases.
            Log::Error("Engine::Layout " + go->name() + ": '" + b->event + "' has no control to come from");
        }
    }
    return connected;
}

}  // namespace Layout

}  // namespace Engine
