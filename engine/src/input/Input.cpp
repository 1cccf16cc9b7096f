/*
 * Turns injected events into input state that can be queried frame by frame. The Inject functions
 * only queue a Pending; the next read goes through Sync, which opens a new frame when
 * Time::frameCount() has changed and then applies the queue in order. Held buttons carry over
 * between frames, while presses and releases are kept as frame numbers and compared with the
 * current one. Event lists, typed text and scroll belong to a single frame and are emptied by
 * NewFrame. The state is one function-local static, used without locking.
 */
#include "Engine/Input.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "Engine/Time.h"
#include "input/InputBackend.h"
#include "render/Fonts.h"

namespace Engine {

namespace {

constexpr int kKeys = static_cast<int>(KeyCode::Count);
constexpr int kButtons = static_cast<int>(ControllerButton::Count);
constexpr int kAxes = static_cast<int>(ControllerAxis::Count);
// Far below the frame numbers counted up from 0, so a button that was never used does not look
// pressed or released. State::frame starts with it too, which makes the first Sync or Queue open a
// frame.
constexpr int kNever = -1000000;
constexpr float kDeadZone = 0.2f;

// One button: whether it is held, and the frames of its last press and release. A tap that starts
// and ends in frame 7 sets both numbers to 7, so the Down and Up queries are both true although
// held is already false.
struct Edge {
    bool held = false;
    int downFrame = kNever;
    int upFrame = kNever;
    void Set(bool down, int frame) {
        // Reporting the same state twice creates no new edge and keeps the original frame number.
        if (down == held) return;
        held = down;
        (down ? downFrame : upFrame) = frame;
    }
};

// framePosition is where the touch was when the frame began, or where it began if that happened in
// this frame. GetTouch subtracts it from position to get the movement.
struct TouchState {
    int id = 0;
    Vector2 position, framePosition;
    TouchPhase phase = TouchPhase::Began;
};

struct Controller {
    int id = 0;
    std::array<Edge, kButtons> buttons;
    std::array<float, kAxes> axes{};
};

// One injected happening, applied when input is next read.
struct Pending {
    enum class Kind : std::uint8_t {
        Key,
        MouseMove,
        MouseButton,
        Scroll,
        Touch,
        Text,
        Composition,
        PadAdd,
        PadRemove,
        PadButton,
        PadAxis
    };
    Kind kind = Kind::Key;
    int a = 0;  // key, button, finger, controller
    int b = 0;  // phase, controller button/axis, cursor
    bool down = false, repeat = false;
    Vector2 v{};
    float value = 0;
    std::string text{};
};

struct State {
    // The frame that the per-frame lists belong to, and the number stamped on edges.
    int frame = kNever;
    std::array<Edge, kKeys> keys;
    std::vector<KeyEvent> keyEvents;
    Vector2 mouse;
    bool mousePresent = false;
    std::array<Edge, 3> mouseButtons;
    Vector2 scroll;
    std::vector<TouchState> touches;
    std::vector<PointerEvent> pointerEvents;
    std::vector<Controller> controllers;
    std::string inputString;
    std::string composition;
    int compositionCursor = 0;
    bool textInput = false;
    std::vector<Pending> pending;
    Event<int> connected, disconnected;
    detail::TextInputHooks textHooks;
};

State& S() {
    static State s;
    return s;
}

void NewFrame(State& s, int frame) {
    // The counter running backwards, say from 500 to 0, marks a restart. The edges must go as
    // well, or a press stored for frame 3 would show up again when the new count reaches 3.
    if (frame < s.frame) {  // a new application: nothing carries over
        s.keys = {};
        s.mouseButtons = {};
        s.touches.clear();
        s.controllers.clear();
        s.composition.clear();
        s.mousePresent = false;
    }
    s.frame = frame;
    s.keyEvents.clear();
    s.pointerEvents.clear();
    s.inputString.clear();
    s.scroll = {};
    // Finished touches stay in the list for the frame in which they ended, so readers can see the
    // final phase, and leave at the start of the next.
    std::erase_if(s.touches,
                  [](const TouchState& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    // A touch without news in this frame is stationary; moving framePosition up to position makes
    // its movement zero.
    for (TouchState& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.framePosition = t.position;
    }
}

bool ShiftHeld(const State& s) {
    return s.keys[static_cast<int>(KeyCode::LeftShift)].held || s.keys[static_cast<int>(KeyCode::RightShift)].held;
}
// The Command keys count as Control, so shortcuts work with either.
bool ControlHeld(const State& s) {
    return s.keys[static_cast<int>(KeyCode::LeftControl)].held ||
           s.keys[static_cast<int>(KeyCode::RightControl)].held ||
           s.keys[static_cast<int>(KeyCode::LeftCommand)].held || s.keys[static_cast<int>(KeyCode::RightCommand)].held;
}
bool AltHeld(const State& s) {
    return s.keys[static_cast<int>(KeyCode::LeftAlt)].held || s.keys[static_cast<int>(KeyCode::RightAlt)].held;
}

// The pointer is good only until the controller list changes.
Controller* FindController(State& s, int id) {
    for (Controller& c : s.controllers)
        if (c.id == id) return &c;
    return nullptr;
}

// Applies one event to the state and stamps edges with the current frame. Out-of-range buttons and
// keys, and events for unknown touches or controllers, are dropped.
void Apply(State& s, Pending& p) {
    const int f = s.frame;
    switch (p.kind) {
        case Pending::Kind::Key: {
            // 0 is KeyCode::None, which is not a key that can be pressed.
            if (p.a <= 0 || p.a >= kKeys) break;
            // A repeat is passed on as an event but creates no edge, so GetKeyDown does not fire
            // again while a key is held.
            if (!p.repeat) s.keys[static_cast<std::size_t>(p.a)].Set(p.down, f);
            // The modifiers are read after the key itself was set: pressing Shift reports shift as
            // held, and releasing the only Shift reports it as up.
            s.keyEvents.push_back(
                {static_cast<KeyCode>(p.a), p.down, p.repeat, ShiftHeld(s), ControlHeld(s), AltHeld(s)});
            break;
        }
        case Pending::Kind::MouseMove:
            s.mouse = p.v;
            s.mousePresent = true;
            s.pointerEvents.push_back({PointerEvent::Kind::Move, -1, p.v, {}});
            break;
        case Pending::Kind::MouseButton:
            if (p.a < 0 || p.a > 2) break;
            s.mouse = p.v;
            s.mousePresent = true;
            s.mouseButtons[static_cast<std::size_t>(p.a)].Set(p.down, f);
            // Mouse buttons 0, 1 and 2 become pointer ids -1, -2 and -3, while touches use their
            // finger id. Moves and scrolls use -1, the id of button 0.
            s.pointerEvents.push_back({p.down ? PointerEvent::Kind::Down : PointerEvent::Kind::Up, -1 - p.a, p.v, {}});
            break;
        case Pending::Kind::Scroll:
            // Scrolls within a frame add up here, whereas each pointer event keeps its own delta.
            s.scroll += p.v;
            s.pointerEvents.push_back({PointerEvent::Kind::Scroll, -1, s.mouse, p.v});
            break;
        case Pending::Kind::Touch: {
            const auto phase = static_cast<TouchPhase>(p.b);
            auto it =
                std::find_if(s.touches.begin(), s.touches.end(), [&](const TouchState& t) { return t.id == p.a; });
            if (phase == TouchPhase::Began) {
                // A Began for a finger that is still listed restarts its entry instead of adding a
                // second one with the same id.
                if (it == s.touches.end()) {
                    s.touches.push_back({p.a, p.v, p.v, TouchPhase::Began});
                } else {
                    *it = {p.a, p.v, p.v, TouchPhase::Began};
                }
                s.pointerEvents.push_back({PointerEvent::Kind::Down, p.a, p.v, {}});
            } else if (it != s.touches.end()) {
                // Stationary events get no further than this: they update the position but raise
                // no pointer event.
                it->position = p.v;
                if (phase == TouchPhase::Moved) {
                    // A touch that moves in the frame in which it began keeps Began, so a reader
                    // later in the frame does not miss the start.
                    if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
                    s.pointerEvents.push_back({PointerEvent::Kind::Move, p.a, p.v, {}});
                } else if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled) {
                    // The end does replace Began. If a tap starts and ends before the next read,
                    // GetTouch shows only the final phase, while pointerEvents holds both Down and
                    // Up.
                    it->phase = phase;
                    s.pointerEvents.push_back({PointerEvent::Kind::Up, p.a, p.v, {}});
                }
            }
            break;
        }
        case Pending::Kind::Text:
            s.inputString += p.text;
            // Committed text takes the place of the composition being edited.
            s.composition.clear();
            s.compositionCursor = 0;
            break;
        case Pending::Kind::Composition:
            s.composition = p.text;
            s.compositionCursor = p.b;
            break;
        case Pending::Kind::PadAdd:
            // Adding a known id again changes nothing and raises no event. For a new id the entry
            // exists before the listener runs, so the listener can already query it.
            if (!FindController(s, p.a)) {
                s.controllers.push_back({});
                s.controllers.back().id = p.a;
                if (s.connected) s.connected(p.a);
            }
            break;
        case Pending::Kind::PadRemove:
            if (FindController(s, p.a)) {
                // Removed before the event is raised, so listeners no longer find the controller.
                std::erase_if(s.controllers, [&](const Controller& c) { return c.id == p.a; });
                if (s.disconnected) s.disconnected(p.a);
            }
            break;
        case Pending::Kind::PadButton:
            if (Controller* c = FindController(s, p.a); c && p.b >= 0 && p.b < kButtons)
                c->buttons[static_cast<std::size_t>(p.b)].Set(p.down, f);
            break;
        case Pending::Kind::PadAxis:
            if (Controller* c = FindController(s, p.a); c && p.b >= 0 && p.b < kAxes)
                c->axes[static_cast<std::size_t>(p.b)] = p.value;
            break;
    }
}

// Brings the state to the current frame: a new frame clears the per-frame lists, then every
// injected happening is applied in order.
State& Sync() {
    State& s = S();
    const int f = Time::frameCount();
    if (f != s.frame) NewFrame(s, f);
    if (!s.pending.empty()) {
        // Applying can raise connect events whose listeners may inject more.
        std::vector<Pending> work;
        // Taking the batch out first also lets a listener read input: the nested Sync finds these
        // events gone and does not apply them twice.
        work.swap(s.pending);
        for (Pending& p : work) Apply(s, p);
        // If listeners injected something, it stays queued and is applied by the next Sync.
        if (s.pending.empty()) {
            work.clear();
            s.pending.swap(work);  // keep the capacity
        }
    }
    return s;
}

void Queue(Pending p) {
    State& s = S();
    // NewFrame leaves the pending queue alone, so events injected earlier but not yet read are
    // applied later under the new frame's number.
    if (Time::frameCount() != s.frame) NewFrame(s, Time::frameCount());
    s.pending.push_back(std::move(p));
}

// Finds the edge that answers a query: which is 0 for held, 1 for pressed and 2 for released in
// this frame. A negative controller means all of them. The first match wins; without one, the
// first controller considered is returned, so callers must test the edge again. Null means no such
// button or controller.
const Edge* Pad(State& s, ControllerButton b, int controller, int which) {
    const int bi = static_cast<int>(b);
    if (bi < 0 || bi >= kButtons) return nullptr;
    const Edge* best = nullptr;
    for (const Controller& c : s.controllers) {
        if (controller >= 0 && c.id != controller) continue;
        const Edge& e = c.buttons[static_cast<std::size_t>(bi)];
        const bool hit = which == 0 ? e.held : which == 1 ? e.downFrame == s.frame : e.upFrame == s.frame;
        if (hit) return &e;
        if (!best) best = &e;
    }
    return best;
}

struct NamedKey {
    const char* name;
    KeyCode key;
};

// Some keys have several names. The order matters: KeyCodeName uses the first one listed, so
// Return is not reported as "Enter".
const NamedKey kNames[] = {
    {"Space", KeyCode::Space},
    {"Return", KeyCode::Return},
    {"Enter", KeyCode::Return},
    {"Escape", KeyCode::Escape},
    {"Esc", KeyCode::Escape},
    {"Backspace", KeyCode::Backspace},
    {"Tab", KeyCode::Tab},
    {"Delete", KeyCode::Delete},
    {"Insert", KeyCode::Insert},
    {"Home", KeyCode::Home},
    {"End", KeyCode::End},
    {"PageUp", KeyCode::PageUp},
    {"PageDown", KeyCode::PageDown},
    {"LeftArrow", KeyCode::LeftArrow},
    {"Left", KeyCode::LeftArrow},
    {"RightArrow", KeyCode::RightArrow},
    {"Right", KeyCode::RightArrow},
    {"UpArrow", KeyCode::UpArrow},
    {"Up", KeyCode::UpArrow},
    {"DownArrow", KeyCode::DownArrow},
    {"Down", KeyCode::DownArrow},
    {"LeftShift", KeyCode::LeftShift},
    {"Shift", KeyCode::LeftShift},
    {"RightShift", KeyCode::RightShift},
    {"LeftControl", KeyCode::LeftControl},
    {"Control", KeyCode::LeftControl},
    {"Ctrl", KeyCode::LeftControl},
    {"RightControl", KeyCode::RightControl},
    {"LeftAlt", KeyCode::LeftAlt},
    {"Alt", KeyCode::LeftAlt},
    {"RightAlt", KeyCode::RightAlt},
    {"LeftCommand", KeyCode::LeftCommand},
    {"RightCommand", KeyCode::RightCommand},
    {"Minus", KeyCode::Minus},
    {"Equals", KeyCode::Equals},
    {"LeftBracket", KeyCode::LeftBracket},
    {"RightBracket", KeyCode::RightBracket},
    {"Backslash", KeyCode::Backslash},
    {"Semicolon", KeyCode::Semicolon},
    {"Quote", KeyCode::Quote},
    {"Comma", KeyCode::Comma},
    {"Period", KeyCode::Period},
    {"Slash", KeyCode::Slash},
    {"BackQuote", KeyCode::BackQuote},
    {"KeypadEnter", KeyCode::KeypadEnter},
    {"KeypadPlus", KeyCode::KeypadPlus},
    {"KeypadMinus", KeyCode::KeypadMinus},
    {"KeypadMultiply", KeyCode::KeypadMultiply},
    {"KeypadDivide", KeyCode::KeypadDivide},
    {"KeypadPeriod", KeyCode::KeypadPeriod},
};

// Ignores ASCII case. The casts are needed because std::tolower is undefined for negative char
// values.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

namespace detail {
// Returned by reference so that a caller can set the hooks which StartTextInput and StopTextInput
// run.
TextInputHooks& TextInput() { return S().textHooks; }
}  // namespace detail

// Tries a single letter or digit, then the "alpha" and "keypad" digits, then the function keys,
// and last the table. Unknown names give None.
KeyCode KeyCodeFromName(std::string_view name) {
    if (name.size() == 1) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        // Relies on consecutive letters in KeyCode: 'c' gives A + 2. The digits and function keys
        // are computed the same way.
        if (c >= 'A' && c <= 'Z') return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (c - 'A'));
        if (c >= '0' && c <= '9') return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (c - '0'));
    }
    if (name.size() == 6 && SameName(name.substr(0, 5), "alpha") && name[5] >= '0' && name[5] <= '9')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (name[5] - '0'));
    if (name.size() == 7 && SameName(name.substr(0, 6), "keypad") && name[6] >= '0' && name[6] <= '9')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad0) + (name[6] - '0'));
    if ((name.size() == 2 || name.size() == 3) && (name[0] == 'F' || name[0] == 'f')) {
        const int n = std::atoi(std::string(name.substr(1)).c_str());
        // std::atoi would also accept a sign or a space, so the first character must be a digit:
        // "F+5" is refused. "F5" gives F1 + 4, and "F13" falls through to the table.
        if (n >= 1 && n <= 12 && std::isdigit(static_cast<unsigned char>(name[1])))
            return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + n - 1);
    }
    for (const NamedKey& k : kNames)
        if (SameName(name, k.name)) return k.key;
    return KeyCode::None;
}

std::string_view KeyCodeName(KeyCode key) {
    // Built once, on the first call. The returned views point into this static array and stay
    // valid after the call.
    static std::array<std::string, kKeys> names = [] {
        std::array<std::string, kKeys> n;
        n[0] = "None";
        for (int i = 0; i < 26; ++i)
            n[static_cast<std::size_t>(static_cast<int>(KeyCode::A) + i)] = std::string(1, static_cast<char>('A' + i));
        for (int i = 0; i < 10; ++i) {
            n[static_cast<std::size_t>(static_cast<int>(KeyCode::Alpha0) + i)] = "Alpha" + std::to_string(i);
            n[static_cast<std::size_t>(static_cast<int>(KeyCode::Keypad0) + i)] = "Keypad" + std::to_string(i);
        }
        for (int i = 0; i < 12; ++i)
            n[static_cast<std::size_t>(static_cast<int>(KeyCode::F1) + i)] = "F" + std::to_string(i + 1);
        // Fills only empty slots, which is how the first of several names wins.
        for (const NamedKey& k : kNames)
            if (n[static_cast<std::size_t>(k.key)].empty()) n[static_cast<std::size_t>(k.key)] = k.name;
        return n;
    }();
    const int i = static_cast<int>(key);
    return i >= 0 && i < kKeys ? std::string_view(names[static_cast<std::size_t>(i)]) : std::string_view("None");
}

namespace Input {

bool GetKey(KeyCode key) {
    const int i = static_cast<int>(key);
    // The range test comes first, so an invalid key is not used as an index; None is excluded as
    // well.
    return i > 0 && i < kKeys && Sync().keys[static_cast<std::size_t>(i)].held;
}
bool GetKeyDown(KeyCode key) {
    const int i = static_cast<int>(key);
    State& s = Sync();
    // Stays true for the whole frame of the press, however often it is asked.
    return i > 0 && i < kKeys && s.keys[static_cast<std::size_t>(i)].downFrame == s.frame;
}
bool GetKeyUp(KeyCode key) {
    const int i = static_cast<int>(key);
    State& s = Sync();
    return i > 0 && i < kKeys && s.keys[static_cast<std::size_t>(i)].upFrame == s.frame;
}
bool anyKey() {
    State& s = Sync();
    // Keys and mouse buttons count, controller buttons do not.
    for (const Edge& e : s.keys)
        if (e.held) return true;
    for (const Edge& e : s.mouseButtons)
        if (e.held) return true;
    return false;
}
bool anyKeyDown() {
    State& s = Sync();
    for (const Edge& e : s.keys)
        if (e.downFrame == s.frame) return true;
    for (const Edge& e : s.mouseButtons)
        if (e.downFrame == s.frame) return true;
    return false;
}
// A view of the live list. Later reads may append to it or clear it, so it should not be kept.
std::span<const KeyEvent> keyEvents() { return Sync().keyEvents; }

Vector2 mousePosition() { return Sync().mouse; }
bool mousePresent() { return Sync().mousePresent; }
bool GetMouseButton(int button) {
    return button >= 0 && button < 3 && Sync().mouseButtons[static_cast<std::size_t>(button)].held;
}
bool GetMouseButtonDown(int button) {
    State& s = Sync();
    return button >= 0 && button < 3 && s.mouseButtons[static_cast<std::size_t>(button)].downFrame == s.frame;
}
bool GetMouseButtonUp(int button) {
    State& s = Sync();
    return button >= 0 && button < 3 && s.mouseButtons[static_cast<std::size_t>(button)].upFrame == s.frame;
}
Vector2 mouseScrollDelta() { return Sync().scroll; }

int touchCount() { return static_cast<int>(Sync().touches.size()); }
Touch GetTouch(int index) {
    State& s = Sync();
    // The index is a position in the current list, not a finger id, and may mean another finger in
    // the next frame.
    if (index < 0 || index >= static_cast<int>(s.touches.size())) return {};
    const TouchState& t = s.touches[static_cast<std::size_t>(index)];
    // A touch that went from x = 10 to x = 14 within the frame reports a delta of 4.
    return {t.id, t.position, t.position - t.framePosition, t.phase};
}

std::span<const PointerEvent> pointerEvents() { return Sync().pointerEvents; }

int controllerCount() { return static_cast<int>(Sync().controllers.size()); }
bool GetControllerButton(ControllerButton b, int controller) {
    State& s = Sync();
    const Edge* e = Pad(s, b, controller, 0);
    // Pad may return an edge that does not match, hence the second test; the two queries below do
    // the same.
    return e && e->held;
}
bool GetControllerButtonDown(ControllerButton b, int controller) {
    State& s = Sync();
    const Edge* e = Pad(s, b, controller, 1);
    return e && e->downFrame == s.frame;
}
bool GetControllerButtonUp(ControllerButton b, int controller) {
    State& s = Sync();
    const Edge* e = Pad(s, b, controller, 2);
    return e && e->upFrame == s.frame;
}
float GetControllerAxis(ControllerAxis axis, int controller) {
    State& s = Sync();
    const int ai = static_cast<int>(axis);
    if (ai < 0 || ai >= kAxes) return 0;
    float best = 0;
    for (const Controller& c : s.controllers) {
        if (controller >= 0 && c.id != controller) continue;
        const float v = c.axes[static_cast<std::size_t>(ai)];
        // The strongest deflection wins and keeps its sign: -0.8 beats 0.5. No dead zone is
        // applied to single axes.
        if (std::fabs(v) > std::fabs(best)) best = v;
    }
    return best;
}
Vector2 GetControllerStick(bool left, int controller) {
    State& s = Sync();
    const int ax = static_cast<int>(left ? ControllerAxis::LeftX : ControllerAxis::RightX);
    const int ay = static_cast<int>(left ? ControllerAxis::LeftY : ControllerAxis::RightY);
    Vector2 best;
    for (const Controller& c : s.controllers) {
        if (controller >= 0 && c.id != controller) continue;
        const Vector2 v{c.axes[static_cast<std::size_t>(ax)], c.axes[static_cast<std::size_t>(ay)]};
        // Compares whole sticks by length, so x and y come from the same controller.
        if (v.sqrMagnitude() > best.sqrMagnitude()) best = v;
    }
    // Radial dead zone, rescaled so that deflection starts from zero at its edge.
    const float m = best.magnitude();
    // This also keeps a length of zero out of the division below.
    if (m <= kDeadZone) return {};
    // A length of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5. The cap matters for corners: (1, 1) has
    // length 1.41 and comes out with length 1.
    const float scaled = std::min(1.0f, (m - kDeadZone) / (1.0f - kDeadZone));
    return best * (scaled / m);
}
float controllerDeadZone() { return kDeadZone; }
// Uses S() rather than Sync(), so subscribing does not apply queued events first and the new
// listener still hears connections that are waiting.
Event<int>& controllerConnected() { return S().connected; }
Event<int>& controllerDisconnected() { return S().disconnected; }

void StartTextInput(Rect caret) {
    State& s = S();
    s.textInput = true;
    // Runs on every call, even when text input is already active, so the hook also receives a
    // changed caret.
    if (s.textHooks.start) s.textHooks.start(caret);
}
void StopTextInput() {
    State& s = S();
    // Without a start before it, a stop does not reach the hook.
    if (!s.textInput) return;
    s.textInput = false;
    s.composition.clear();
    if (s.textHooks.stop) s.textHooks.stop();
}
bool textInputActive() { return S().textInput; }
std::string_view inputString() { return Sync().inputString; }
std::string_view compositionString() { return Sync().composition; }
int compositionCursor() { return Sync().compositionCursor; }

void InjectKey(KeyCode key, bool down, bool repeat) {
    Queue({.kind = Pending::Kind::Key, .a = static_cast<int>(key), .down = down, .repeat = repeat});
}
void InjectMouseMove(Vector2 position) { Queue({.kind = Pending::Kind::MouseMove, .v = position}); }
void InjectMouseButton(int button, bool down, Vector2 position) {
    Queue({.kind = Pending::Kind::MouseButton, .a = button, .down = down, .v = position});
}
void InjectMouseScroll(Vector2 delta) { Queue({.kind = Pending::Kind::Scroll, .v = delta}); }
void InjectTouch(int fingerId, TouchPhase phase, Vector2 position) {
    Queue({.kind = Pending::Kind::Touch, .a = fingerId, .b = static_cast<int>(phase), .v = position});
}
// The text is copied because the event outlives the caller's view.
void InjectText(std::string_view utf8) { Queue({.kind = Pending::Kind::Text, .text = std::string(utf8)}); }
void InjectComposition(std::string_view utf8, int cursor) {
    Queue({.kind = Pending::Kind::Composition, .b = cursor, .text = std::string(utf8)});
}
void InjectControllerAdded(int controller) { Queue({.kind = Pending::Kind::PadAdd, .a = controller}); }
void InjectControllerRemoved(int controller) { Queue({.kind = Pending::Kind::PadRemove, .a = controller}); }
void InjectControllerButton(int controller, ControllerButton button, bool down) {
    Queue({.kind = Pending::Kind::PadButton, .a = controller, .b = static_cast<int>(button), .down = down});
}
void InjectControllerAxis(int controller, ControllerAxis axis, float value) {
    Queue({.kind = Pending::Kind::PadAxis, .a = controller, .b = static_cast<int>(axis), .value = value});
}

// Releases everything that is held while controllers stay connected. Sync goes first, so presses
// still in the queue are applied and released here instead of taking effect afterwards.
void ResetAll() {
    State& s = Sync();
    // Stamped with the current frame, so GetKeyUp reports these releases. No KeyEvent is added for
    // them.
    for (int k = 1; k < kKeys; ++k) s.keys[static_cast<std::size_t>(k)].Set(false, s.frame);
    for (int b = 0; b < 3; ++b)
        if (s.mouseButtons[static_cast<std::size_t>(b)].held) {
            s.mouseButtons[static_cast<std::size_t>(b)].Set(false, s.frame);
            // Each held button gets an Up event with the id of its Down, so code that follows
            // pointerEvents sees the press end.
            s.pointerEvents.push_back({PointerEvent::Kind::Up, -1 - b, s.mouse, {}});
        }
    for (TouchState& t : s.touches) {
        // These have already sent their Up event in this frame.
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
        // The entry stays readable as Canceled until the next NewFrame removes it.
        t.phase = TouchPhase::Canceled;
        s.pointerEvents.push_back({PointerEvent::Kind::Up, t.id, t.position, {}});
    }
    for (Controller& c : s.controllers) {
        for (Edge& e : c.buttons) e.Set(false, s.frame);
        c.axes = {};
    }
    s.composition.clear();
}

}  // namespace Input

}  // namespace Engine
