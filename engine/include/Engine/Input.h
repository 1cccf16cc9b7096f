// Input: keyboard, mouse, touch, game controllers and text entry, read anywhere on the main thread.
// State is per rendered frame: GetKeyDown is true during the frame in which the key went down,
// GetKey while it is held, GetKeyUp during the frame it was released. The window backend feeds
// the state from SDL events during the frame's input stage; scripts (Engine/Script.h) and tests
// feed it through the Inject* functions, which take effect in the frame that next reads input,
// so "inject, then RunFrame" behaves like a real key press. Positions are screen pixels, origin
// at the lower left, y up (Engine/Screen.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "Engine/Event.h"
#include "Engine/Math.h"

namespace Engine {

enum class KeyCode : std::uint16_t {
    None = 0,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Space,
    Return,
    Escape,
    Backspace,
    Tab,
    Delete,
    Insert,
    Home,
    End,
    PageUp,
    PageDown,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    LeftCommand,
    RightCommand,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Minus,
    Equals,
    LeftBracket,
    RightBracket,
    Backslash,
    Semicolon,
    Quote,
    Comma,
    Period,
    Slash,
    BackQuote,
    Keypad0,
    Keypad1,
    Keypad2,
    Keypad3,
    Keypad4,
    Keypad5,
    Keypad6,
    Keypad7,
    Keypad8,
    Keypad9,
    KeypadEnter,
    KeypadPlus,
    KeypadMinus,
    KeypadMultiply,
    KeypadDivide,
    KeypadPeriod,
    Count
};

// Key names as scripts and logs write them: "A", "Alpha1" (also "1"), "Space", "Return" (also
// "Enter"), "LeftArrow" (also "Left"), ... Case-insensitive; None when unknown.
KeyCode KeyCodeFromName(std::string_view name);
std::string_view KeyCodeName(KeyCode key);

enum class ControllerButton : std::uint8_t {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DPadUp,
    DPadDown,
    DPadLeft,
    DPadRight,
    Count
};
enum class ControllerAxis : std::uint8_t { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;       // screen pixels
    Vector2 deltaPosition;  // since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

// One pointer happening, in the order it occurred within the frame. Mouse pointers have
// pointerId -1 (left), -2 (right), -3 (middle); touches use their finger id (0 and up).
struct PointerEvent {
    enum class Kind : std::uint8_t { Down, Move, Up, Scroll };
    Kind kind = Kind::Move;
    int pointerId = -1;
    Vector2 position;
    Vector2 scroll;  // Scroll: wheel delta (y up positive)
};

// One key transition (repeats included), in order; the raw material of text editing.
struct KeyEvent {
    KeyCode key = KeyCode::None;
    bool down = true;
    bool repeat = false;
    bool shift = false, control = false, alt = false;
};

namespace Input {

// ---- keyboard ----
bool GetKey(KeyCode key);               // held now
bool GetKeyDown(KeyCode key);           // went down this frame
bool GetKeyUp(KeyCode key);             // went up this frame
bool anyKey();                          // some key or mouse button held
bool anyKeyDown();                      // some key or mouse button went down this frame
std::span<const KeyEvent> keyEvents();  // this frame's key transitions, repeats included

// ---- mouse ----
Vector2 mousePosition();          // last known pointer position
bool mousePresent();              // a mouse event has been seen
bool GetMouseButton(int button);  // 0 left, 1 right, 2 middle
bool GetMouseButtonDown(int button);
bool GetMouseButtonUp(int button);
Vector2 mouseScrollDelta();  // this frame's wheel movement

// ---- touch ----
int touchCount();           // touches active this frame (those that ended this frame too)
Touch GetTouch(int index);  // 0 <= index < touchCount()

// ---- pointers (mouse and touch together, for the event system) ----
std::span<const PointerEvent> pointerEvents();  // this frame's, in order

// ---- game controllers (SDL game controller mapping; the first connected one unless indexed) ----
int controllerCount();
bool GetControllerButton(ControllerButton button, int controller = -1);  // -1: any controller
bool GetControllerButtonDown(ControllerButton button, int controller = -1);
bool GetControllerButtonUp(ControllerButton button, int controller = -1);
float GetControllerAxis(ControllerAxis axis, int controller = -1);  // -1..1 (triggers 0..1), y up
Vector2 GetControllerStick(bool left = true, int controller = -1);  // dead zone applied, length <= 1
float controllerDeadZone();                                         // 0.2 of full deflection
Event<int>& controllerConnected();                                  // raised with the controller's index
Event<int>& controllerDisconnected();

// ---- text entry (SDL text input with IME composition) ----
void StartTextInput(Rect caretScreenRect);  // the IME candidate window goes near the caret
void StopTextInput();
bool textInputActive();
std::string_view inputString();        // text committed this frame (UTF-8)
std::string_view compositionString();  // IME pre-edit text now ("" when none)
int compositionCursor();               // caret inside the composition, in code points

// ---- feeding (backends, scripts, tests) ----
void InjectKey(KeyCode key, bool down, bool repeat = false);
void InjectMouseMove(Vector2 position);
void InjectMouseButton(int button, bool down, Vector2 position);
void InjectMouseScroll(Vector2 delta);
void InjectTouch(int fingerId, TouchPhase phase, Vector2 position);
void InjectText(std::string_view utf8);
void InjectComposition(std::string_view utf8, int cursor);
void InjectControllerAdded(int controller);
void InjectControllerRemoved(int controller);
void InjectControllerButton(int controller, ControllerButton button, bool down);
void InjectControllerAxis(int controller, ControllerAxis axis, float value);  // y up for sticks
void ResetAll();                                                              // releases everything (focus lost, tests)

}  // namespace Input

}  // namespace Engine
