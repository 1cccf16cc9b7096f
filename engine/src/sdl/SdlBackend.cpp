// The window backend: an SDL window with a 2D renderer, SDL_mixer audio, and input from SDL
// events. Under the offscreen video driver (CI, no display) the renderer is SDL's software
// renderer, so screenshots hold real pixels without a screen.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "Engine/Application.h"
#include "Engine/Backend.h"
#include "Engine/Input.h"
#include "Engine/Log.h"
#include "Engine/Time.h"
#include "audio/Mixer.h"
#include "input/InputBackend.h"
#include "render/SceneRenderer.h"
#include "render/ScreenState.h"
#include "sdl/SdlDevice.h"

namespace Engine {

namespace {

// Unset, empty, "0" and "false" in whatever case are false; other values, even "no", are true.
bool EnvTrue(const char* name) {
    const char* v = std::getenv(name);
    return v && *v && std::strcmp(v, "0") != 0 && SDL_strcasecmp(v, "false") != 0;
}

// Translates SDL keycodes, which follow the keyboard layout, not key positions. The range checks
// rely on both enums running in the same unbroken order: SDLK_c is SDLK_a + 2 and becomes
// KeyCode::A + 2. Keys without a mapping give None, which PollEvents drops.
KeyCode MapKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    // SDL places keypad 0 after keypad 9, so it is outside this range and has its own case below.
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (k - SDLK_KP_1));
    switch (k) {
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_RETURN: return KeyCode::Return;
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_INSERT: return KeyCode::Insert;
        case SDLK_HOME: return KeyCode::Home;
        case SDLK_END: return KeyCode::End;
        case SDLK_PAGEUP: return KeyCode::PageUp;
        case SDLK_PAGEDOWN: return KeyCode::PageDown;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_LALT: return KeyCode::LeftAlt;
        case SDLK_RALT: return KeyCode::RightAlt;
        case SDLK_LGUI: return KeyCode::LeftCommand;
        case SDLK_RGUI: return KeyCode::RightCommand;
        case SDLK_MINUS: return KeyCode::Minus;
        case SDLK_EQUALS: return KeyCode::Equals;
        case SDLK_LEFTBRACKET: return KeyCode::LeftBracket;
        case SDLK_RIGHTBRACKET: return KeyCode::RightBracket;
        case SDLK_BACKSLASH: return KeyCode::Backslash;
        case SDLK_SEMICOLON: return KeyCode::Semicolon;
        case SDLK_QUOTE: return KeyCode::Quote;
        case SDLK_COMMA: return KeyCode::Comma;
        case SDLK_PERIOD: return KeyCode::Period;
        case SDLK_SLASH: return KeyCode::Slash;
        case SDLK_BACKQUOTE: return KeyCode::BackQuote;
        case SDLK_KP_0: return KeyCode::Keypad0;
        case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
        case SDLK_KP_PLUS: return KeyCode::KeypadPlus;
        case SDLK_KP_MINUS: return KeyCode::KeypadMinus;
        case SDLK_KP_MULTIPLY: return KeyCode::KeypadMultiply;
        case SDLK_KP_DIVIDE: return KeyCode::KeypadDivide;
        case SDLK_KP_PERIOD: return KeyCode::KeypadPeriod;
        default: return KeyCode::None;
    }
}

// Returns false and leaves out unwritten for buttons not listed, so callers must test the result
// before reading it.
bool MapButton(Uint8 b, ControllerButton& out) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: out = ControllerButton::A; return true;
        case SDL_CONTROLLER_BUTTON_B: out = ControllerButton::B; return true;
        case SDL_CONTROLLER_BUTTON_X: out = ControllerButton::X; return true;
        case SDL_CONTROLLER_BUTTON_Y: out = ControllerButton::Y; return true;
        case SDL_CONTROLLER_BUTTON_BACK: out = ControllerButton::Back; return true;
        case SDL_CONTROLLER_BUTTON_GUIDE: out = ControllerButton::Guide; return true;
        case SDL_CONTROLLER_BUTTON_START: out = ControllerButton::Start; return true;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: out = ControllerButton::LeftStick; return true;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: out = ControllerButton::RightStick; return true;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: out = ControllerButton::LeftShoulder; return true;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: out = ControllerButton::RightShoulder; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: out = ControllerButton::DPadUp; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out = ControllerButton::DPadDown; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: out = ControllerButton::DPadLeft; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: out = ControllerButton::DPadRight; return true;
        default: return false;
    }
}

// Owns the window, renderer and device between a successful Init and Shutdown. Polling, rendering
// and coordinate conversion use m_device without a check, so they need Init to have succeeded. The
// hooks it installs capture this, which ties them to the object's lifetime.
class SdlBackend final : public Backend {
public:
    // Shutdown does nothing if SDL was never started or is already closed, so an explicit call
    // beforehand is fine.
    ~SdlBackend() override { Shutdown(); }

    bool Init(const AppOptions& options) override;
    void Shutdown() override;
    bool headless() const override { return false; }
    // On the fixed frame clock the loop sees only the frame clock; wall time just paces a window.
    double Now() const override { return m_fixedFrame > 0 ? m_fixedNow : WallNow(); }
    void WaitForNextFrame() override;
    void PollEvents() override;
    void Render() override;

private:
    // Seconds from SDL's performance counter. Its zero point is arbitrary, so only differences
    // mean something.
    static double WallNow() {
        return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
    }
    Vector2 ToScreen(float windowX, float windowY) const;  // window points -> y-up pixels
    bool Capture(Bitmap& out);
    int SlotFor(std::map<long long, int>& slots, long long id);

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    std::unique_ptr<detail::SdlDevice> m_device;
    // True only for a non-software renderer that reports vsync; WaitForNextFrame then leaves
    // pacing to the present call.
    bool m_vsync = false;
    // Set once SDL itself is running, so Shutdown can unwind an Init that failed halfway.
    bool m_started = false;
    bool m_offscreen = false;
    // Wall-clock time at which the next frame is due.
    double m_nextFrame = 0;
    double m_fixedFrame = 0;  // seconds per frame on the fixed frame clock; 0: real time
    // Advanced only by WaitForNextFrame, so Now stays constant within a frame on the fixed clock.
    double m_fixedNow = 0;
    std::map<long long, int> m_controllerSlots;  // joystick instance id -> controller index
    // Controller index to open handle. Entries are added and removed together with
    // m_controllerSlots.
    std::map<int, SDL_GameController*> m_controllers;
    std::map<long long, int> m_fingerSlots;  // finger id -> touch id
    // Lets a restore event end a pause only when a minimise began it; SDL also sends restore after
    // a maximised window returns to normal size.
    bool m_minimized = false;
};

// Picks the drivers, starts SDL, opens the window and renderer, then installs the hooks and the
// clock. The order matters: driver hints must be set before SDL_Init, and the render hints before
// the renderer is created. Failures after SDL has started go through Shutdown, so a false return
// leaves nothing open.
bool SdlBackend::Init(const AppOptions& options) {
    const bool ci = EnvTrue("CI");
    const bool driverGiven = std::getenv("SDL_VIDEODRIVER") != nullptr;
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    // A driver named in SDL_VIDEODRIVER wins, even in CI.
    if (!driverGiven && (ci || !display)) {
        // Nothing may open a window in CI; without a display there is nowhere to open one.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (!ci) Log::Warning("Engine::SdlBackend no display found; drawing offscreen");
    }
    if (ci && !std::getenv("SDL_AUDIODRIVER")) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive as touches only
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");

    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        Log::Error(std::string("Engine::SdlBackend cannot start SDL video: ") + SDL_GetError());
        return false;
    }
    // Missing controller support is only a warning; the game can run without it.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::Warning(std::string("Engine::SdlBackend no game controller support: ") + SDL_GetError());
    m_started = true;

    // Asks which driver SDL really chose, since the environment may have named one. Both
    // memory-only drivers take the offscreen path.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const bool offscreen = driver == "offscreen" || driver == "dummy";
    m_offscreen = offscreen;
    if (offscreen) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        // Without this SDL backs the window surface with a GL renderer, loading (and leaking in)
        // the system's EGL stack just to draw into memory.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }

    // With high DPI allowed, window points and renderer pixels can differ, which is why the caret
    // hook and ToScreen scale between them.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    m_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::max(1, options.width), std::max(1, options.height), flags);
    if (!m_window) {
        Log::Error(std::string("Engine::SdlBackend cannot open a window: ") + SDL_GetError());
        Shutdown();
        return false;
    }
    m_renderer = SDL_CreateRenderer(
        m_window, -1, offscreen ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // Falls back to software when no accelerated renderer with vsync can be made; the offscreen
    // path has already tried software.
    if (!m_renderer && !offscreen) m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    if (!m_renderer) {
        Log::Error(std::string("Engine::SdlBackend cannot create a renderer: ") + SDL_GetError());
        Shutdown();
        return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(m_renderer, &info);
    // SDL's software renderer may claim vsync without waiting for anything: pace it ourselves.
    const bool software =
        (info.flags & SDL_RENDERER_SOFTWARE) != 0 || std::string(info.name ? info.name : "") == "software";
    // Must be false for software, or the loop would run without a limit in a window.
    m_vsync = !software && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    m_device = std::make_unique<detail::SdlDevice>(m_renderer);
    m_device->SetSoftware(software);
    Log::Info("Engine::SdlBackend " + driver + " video, " + (info.name ? info.name : "?") + " renderer, " +
              std::to_string(m_device->width()) + "x" + std::to_string(m_device->height()));

    // Desktop SDL starts text input by itself; it runs only while an input field is focused.
    SDL_StopTextInput();
    detail::TextInputHooks& text = detail::TextInput();
    // Converts the caret from y-up pixels to SDL's y-down window points, so an input method can
    // place its candidate window. With an 800x600 window and 1600x1200 output, a caret at x 200, y
    // 100 and height 40 has its top at 140, giving x 100, y (1200 - 140) / 2 = 530 and height 20.
    // Later calls move the rectangle without restarting input.
    text.start = [this](Rect caret) {
        int ww = 0, wh = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(m_window, &ww, &wh);
        SDL_GetRendererOutputSize(m_renderer, &pw, &ph);
        const float sx = pw > 0 ? static_cast<float>(ww) / pw : 1, sy = ph > 0 ? static_cast<float>(wh) / ph : 1;
        SDL_Rect r{static_cast<int>(caret.x * sx), static_cast<int>((ph - caret.yMax()) * sy),
                   std::max(1, static_cast<int>(caret.width * sx)), std::max(1, static_cast<int>(caret.height * sy))};
        SDL_SetTextInputRect(&r);
        if (!SDL_IsTextInputActive()) SDL_StartTextInput();
    };
    text.stop = [] { SDL_StopTextInput(); };

    detail::ScreenState& screen = detail::ScreenInfo();
    screen.window = true;
    screen.width = m_device->width();
    screen.height = m_device->height();
    screen.fullscreen = options.fullscreen;
    float ddpi = 0;
    // When SDL cannot tell the density, screen.dpi keeps the value it had.
    if (SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) screen.dpi = ddpi;
    screen.setFullscreen = [this](bool on) {
        // The flag changes only if SDL made the switch, so it reflects the window's real mode.
        if (SDL_SetWindowFullscreen(m_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
            detail::ScreenInfo().fullscreen = on;
    };
    screen.setWindowSize = [this](int w, int h) { SDL_SetWindowSize(m_window, w, h); };
    screen.captureNow = [this](Bitmap& out) { return Capture(out); };
    // The screen state is global and can outlive a backend, so requests left from an earlier run
    // are dropped here; -1 marks that no frame has been drawn yet.
    screen.pendingShots.clear();
    screen.renderedFrame = -1;

    detail::Mixer::Open();
    // A rate of 50 gives 0.02 seconds per frame. Zero or less selects real time, which Now and
    // WaitForNextFrame recognise by m_fixedFrame being 0.
    m_fixedFrame = options.fixedFps > 0 ? 1.0 / options.fixedFps : 0;
    m_fixedNow = 0;
    if (m_fixedFrame > 0)
        Log::Info("Engine::SdlBackend fixed frame clock, " + std::to_string(options.fixedFps) + " frames per second");
    m_nextFrame = WallNow();
    return true;
}

// Takes things down in reverse dependency order: the device before the renderer it draws with, the
// renderer before its window, controllers before their subsystem, and SDL_Quit last.
void SdlBackend::Shutdown() {
    if (!m_started) return;
    detail::Mixer::Close();
    detail::ScreenState& screen = detail::ScreenInfo();
    screen.window = false;
    // These hooks capture this and use the window or device, so they are cleared before either
    // goes away.
    screen.setFullscreen = nullptr;
    screen.setWindowSize = nullptr;
    screen.captureNow = nullptr;
    screen.pendingShots.clear();
    detail::TextInputHooks& text = detail::TextInput();
    text.start = nullptr;
    text.stop = nullptr;
    for (auto& [slot, pad] : m_controllers) SDL_GameControllerClose(pad);
    m_controllers.clear();
    m_controllerSlots.clear();
    m_device.reset();
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_window) SDL_DestroyWindow(m_window);
    m_renderer = nullptr;
    m_window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_Quit();
    m_started = false;
}

void SdlBackend::WaitForNextFrame() {
    // Vsync paces presenting; otherwise hold 60 frames per second. On the fixed frame clock a
    // frame is exactly one step of it; offscreen nobody watches, so it runs as fast as it can,
    // and in a window it is held to at most real speed (never caught up after a slow frame).
    if (m_fixedFrame > 0) {
        // The fixed clock moves only here, so this must be called exactly once per frame, also
        // offscreen.
        m_fixedNow += m_fixedFrame;
        if (m_offscreen) return;
        const double now = WallNow();
        m_nextFrame = std::max(now, m_nextFrame + m_fixedFrame);
        if (m_nextFrame - now > 0.0005) SDL_Delay(static_cast<Uint32>((m_nextFrame - now) * 1000));
        return;
    }
    constexpr double kFrame = 1.0 / 60;
    if (m_vsync) return;
    const double now = WallNow();
    // The due time moves by one frame but never lies in the past. If it was 10.000 and now is
    // 10.005, the target is 10.0167 and the wait about 11 ms; if now is 10.050, the target becomes
    // 10.050, there is no wait, and the lost frames are not made up in a burst.
    m_nextFrame = std::max(now, m_nextFrame + kFrame);
    // SDL_Delay takes whole milliseconds, so the rest is cut off, and gaps of half a millisecond
    // or less are not waited for.
    if (m_nextFrame - now > 0.0005) SDL_Delay(static_cast<Uint32>((m_nextFrame - now) * 1000));
}

// Scales points to pixels and flips y. With an 800x600 window and 1600x1200 output, (100, 50)
// becomes (200, 1100). A zero window size uses a scale of 1 instead of dividing by zero.
Vector2 SdlBackend::ToScreen(float x, float y) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(m_window, &ww, &wh);
    const float sx = ww > 0 ? static_cast<float>(m_device->width()) / ww : 1;
    const float sy = wh > 0 ? static_cast<float>(m_device->height()) / wh : 1;
    return {x * sx, static_cast<float>(m_device->height()) - y * sy};
}

// Gives an id a small stable number, the lowest one free. With slots 0 and 2 in use a new id gets
// 1, so a controller that is unplugged and returns can take its old index again. The break comes
// before the loop's increment, which keeps slot at the free value.
int SdlBackend::SlotFor(std::map<long long, int>& slots, long long id) {
    if (auto it = slots.find(id); it != slots.end()) return it->second;
    int slot = 0;
    for (bool taken = true; taken; ++slot) {
        taken = false;
        for (const auto& [k, v] : slots)
            if (v == slot) taken = true;
        if (!taken) break;
    }
    slots.emplace(id, slot);
    return slot;
}

// Empties SDL's queue and passes each event on to Input or Application in arrival order. Positions
// are converted to y-up pixels on the way, and event types not listed are ignored.
void SdlBackend::PollEvents() {
    SDL_Event e;
    const int pw = m_device->width(), ph = m_device->height();
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: Application::Quit(); break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    Input::ResetAll();  // no key stays held while another window has the keyboard
                } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    m_minimized = true;
                    Application::NotifyPause(true);
                } else if (e.window.event == SDL_WINDOWEVENT_RESTORED && m_minimized) {
                    m_minimized = false;
                    Application::NotifyPause(false);
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const KeyCode k = MapKey(e.key.keysym.sym);
                // Repeats from a held key are passed on with a flag, so the receiver can tell them
                // from a fresh press.
                if (k != KeyCode::None) Input::InjectKey(k, e.type == SDL_KEYDOWN, e.key.repeat != 0);
                break;
            }
            // Typed characters arrive separately from key events, because one character may take
            // several keys or an input method.
            case SDL_TEXTINPUT: Input::InjectText(e.text.text); break;
            case SDL_TEXTEDITING: Input::InjectComposition(e.edit.text, e.edit.start); break;
            case SDL_TEXTEDITING_EXT:
                Input::InjectComposition(e.editExt.text ? e.editExt.text : "", e.editExt.start);
                // SDL allocates the text of extended editing events and leaves freeing it to the
                // application; do this only after the injection above.
                SDL_free(e.editExt.text);
                break;
            case SDL_MOUSEMOTION:
                // Mouse events that SDL synthesises from touches are skipped, so a finger is not
                // reported twice.
                if (e.motion.which != SDL_TOUCH_MOUSEID)
                    Input::InjectMouseMove(ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                const int b = e.button.button == SDL_BUTTON_LEFT     ? 0
                              : e.button.button == SDL_BUTTON_RIGHT  ? 1
                              : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                     : -1;
                // Buttons other than left, right and middle map to -1 and are dropped.
                if (b >= 0)
                    Input::InjectMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN,
                                             ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                break;
            }
            case SDL_MOUSEWHEEL: {
                // Under flipped ("natural") scrolling SDL reports reversed values; multiplying by
                // -1 restores the usual direction.
                const float dir = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                Input::InjectMouseScroll({e.wheel.preciseX * dir, e.wheel.preciseY * dir});
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // SDL finger ids are arbitrary 64-bit values; SlotFor turns them into small touch
                // ids starting at 0.
                const int id = SlotFor(m_fingerSlots, static_cast<long long>(e.tfinger.fingerId));
                // Finger positions are fractions of the window with y down: (0.25, 0.25) on
                // 1600x1200 becomes (400, 900).
                const Vector2 p{e.tfinger.x * pw, ph - e.tfinger.y * ph};
                const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                                         : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                                  : TouchPhase::Moved;
                Input::InjectTouch(id, phase, p);
                // Freed only after the Ended touch has been sent, so the next finger can reuse the
                // id.
                if (e.type == SDL_FINGERUP) m_fingerSlots.erase(static_cast<long long>(e.tfinger.fingerId));
                break;
            }
            case SDL_CONTROLLERDEVICEADDED: {
                // For an added device, which is a device index; the removal, button and axis
                // events carry the instance id instead. The slots are therefore keyed by the
                // instance id read from the opened pad.
                SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which);
                if (!pad) {
                    Log::Warning(std::string("Engine::SdlBackend cannot open a game controller: ") + SDL_GetError());
                    break;
                }
                const long long instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                if (m_controllerSlots.count(instance)) {
                    // SDL counts opens of the same controller, so this close gives back only the
                    // extra one and the first handle stays usable.
                    SDL_GameControllerClose(pad);  // already open (reported twice at start-up)
                    break;
                }
                const int slot = SlotFor(m_controllerSlots, instance);
                m_controllers[slot] = pad;
                Log::Info(std::string("Engine::Input controller ") + std::to_string(slot) +
                          " connected: " + (SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?"));
                Input::InjectControllerAdded(slot);
                break;
            }
            case SDL_CONTROLLERDEVICEREMOVED: {
                // A device that was never opened here has no slot, and its removal is ignored.
                auto it = m_controllerSlots.find(e.cdevice.which);
                if (it == m_controllerSlots.end()) break;
                const int slot = it->second;
                m_controllerSlots.erase(it);
                if (auto p = m_controllers.find(slot); p != m_controllers.end()) {
                    SDL_GameControllerClose(p->second);
                    m_controllers.erase(p);
                }
                Log::Info("Engine::Input controller " + std::to_string(slot) + " disconnected");
                Input::InjectControllerRemoved(slot);
                break;
            }
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                auto it = m_controllerSlots.find(e.cbutton.which);
                ControllerButton b;
                // The slot is tested first and MapButton second, so b is read only once it has
                // been set.
                if (it != m_controllerSlots.end() && MapButton(e.cbutton.button, b))
                    Input::InjectControllerButton(it->second, b, e.type == SDL_CONTROLLERBUTTONDOWN);
                break;
            }
            case SDL_CONTROLLERAXISMOTION: {
                auto it = m_controllerSlots.find(e.caxis.which);
                // Axes beyond SDL's known range are dropped, because the value is cast straight to
                // ControllerAxis below.
                if (it == m_controllerSlots.end() || e.caxis.axis >= SDL_CONTROLLER_AXIS_MAX) break;
                // SDL axes run from -32768 to 32767; dividing the lowest gives slightly less than
                // -1, so it is clamped.
                float v = std::max(-1.0f, e.caxis.value / 32767.0f);
                ControllerAxis axis = static_cast<ControllerAxis>(e.caxis.axis);              // same order as SDL's
                if (axis == ControllerAxis::LeftY || axis == ControllerAxis::RightY) v = -v;  // y up
                Input::InjectControllerAxis(it->second, axis, v);
                break;
            }
            default: break;
        }
    }
}

// Draws a new frame and reads it back without presenting it, so the window does not change. The
// result is false when the pixels cannot be read.
bool SdlBackend::Capture(Bitmap& out) {
    m_device->BeginFrame();
    detail::DrawFrame(*m_device);
    return m_device->ReadPixels(out);
}

// Draws one frame, serves waiting screenshots from it and presents it.
void SdlBackend::Render() {
    m_device->BeginFrame();
    detail::ScreenState& screen = detail::ScreenInfo();
    // The window can be resized at run time, so the size is refreshed before DrawFrame runs.
    screen.width = m_device->width();
    screen.height = m_device->height();
    detail::DrawFrame(*m_device);
    screen.renderedFrame = Time::frameCount();
    if (!screen.pendingShots.empty()) {
        Bitmap shot;
        // Pixels are read before presenting, because SDL does not keep the back buffer's contents
        // afterwards. One read serves all the waiting paths.
        if (m_device->ReadPixels(shot)) {
            for (const auto& path : screen.pendingShots) {
                std::string error;
                if (SavePng(shot, path, &error)) {
                    Log::Info("Engine::Screenshot wrote " + path.string());
                } else {
                    Log::Error("Engine::Screenshot cannot write " + path.string() + ": " + error);
                }
            }
        }
        // Cleared even when reading or saving failed, so a failed shot is not tried again on the
        // next frame.
        screen.pendingShots.clear();
    }
    SDL_RenderPresent(m_renderer);
}

}  // namespace

// The result is not started yet: the caller has to run Init and check its return value before
// using it.
std::unique_ptr<Backend> CreateSdlBackend() { return std::make_unique<SdlBackend>(); }

}  // namespace Engine
