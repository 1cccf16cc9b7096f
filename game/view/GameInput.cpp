/*
 * Merges joystick, boost button, keyboard and mouse into one stream of virtual key events sent
 * through OnVkey. The on-screen controls report by callbacks held while the component is enabled,
 * whereas keyboard and mouse are polled in Update. Each frame the polls note whether they steered,
 * and TrackSteering then uses this to fade the on-screen controls in or out. Create allows one
 * instance at a time, and Release drops both it and the event's listeners, so listeners must be
 * added again for the next one.
 */
#include "view/GameInput.h"

#include <algorithm>

#include "Engine/Canvas.h"
#include "Engine/EventSystem.h"
#include "Engine/GameObject.h"
#include "Engine/Image.h"
#include "Engine/RectTransform.h"
#include "Engine/Resources.h"
#include "Engine/Screen.h"
#include "Engine/SpriteFactory.h"
#include "Engine/Time.h"
#include "Engine/Transform.h"
#include "Engine/VirtualJoystick.h"
#include "arena/data/Constants.h"
#include "arena/data/GameDefine.h"
#include "runtime/Debuger.h"

namespace Vermio::Game::View {

using Data::GameVKey;
using Engine::KeyCode;
using Engine::Vector2;
using Engine::Input::GetKey;

namespace {

constexpr float JOYSTICK_RADIUS = 90;
constexpr float BUTTON_SIZE = 150;
// Gaps between the controls and the screen's corners (canvas units).
constexpr Vector2 JOYSTICK_GAP{20, 40};
constexpr Vector2 BUTTON_GAP{20, 20};

// Drawn on the first call and shared by later ones through the static local.
std::shared_ptr<Engine::Sprite> BoostPicture() {
    static std::shared_ptr<Engine::Sprite> sprite = [] {
        constexpr int PX = 160;
        const Vector2 c{PX / 2.0f, PX / 2.0f};
        Engine::SpriteCanvas cv(PX, PX);
        cv.FillCircle(c, 76, Engine::Color{0, 0, 0, 0.3f});
        cv.StrokeCircle(c, 74, 5, Engine::Color{1, 1, 1, 0.75f});
        // Two chevrons pointing ahead.
        for (const float dy : {-14.0f, 16.0f}) {
            // The two strokes of a chevron meet at its tip. With the centre at (80, 80) and dy =
            // -14 they run from (52, 52) and (108, 52) to (80, 78); dy = 16 repeats the shape 30
            // pixels further along y.
            cv.DrawLine({c.x - 28, c.y + dy - 14}, {c.x, c.y + dy + 12}, 11, Engine::Color{1, 1, 1, 0.9f});
            cv.DrawLine({c.x + 28, c.y + dy - 14}, {c.x, c.y + dy + 12}, 11, Engine::Color{1, 1, 1, 0.9f});
        }
        return cv.ToSprite();
    }();
    return sprite;
}

// The x gap is negated for the right corner, so the button moves inward from either side.
void PlaceButton(Engine::VirtualButton* button, bool lowerLeft) {
    auto* rt = button->GetComponent<Engine::RectTransform>();
    if (!rt) return;
    rt->SetSizeDelta({BUTTON_SIZE, BUTTON_SIZE});
    if (lowerLeft) rt->SetAnchorPreset(Engine::AnchorPreset::BottomLeft, BUTTON_GAP);
    else rt->SetAnchorPreset(Engine::AnchorPreset::BottomRight, {-BUTTON_GAP.x, BUTTON_GAP.y});
}

// Gives the stick's centre, while the gap is measured to its rim: with radius 90 that is (20 + 90,
// 40 + 90) = (110, 130).
Vector2 JoystickRest(const Engine::VirtualJoystick* j) {
    return {JOYSTICK_GAP.x + j->radius, JOYSTICK_GAP.y + j->radius};
}

}  // namespace

Engine::Event<int, float> GameInput::OnVkey;

// ---- lifetime -------------------------------------------------------------------------------

GameInput* GameInput::Create() {
    // A second Create is refused with null and leaves the running instance alone; Release has to
    // come first.
    if (m_Instance) {
        Tarn::Debuger::LogError(LOG_TAG, "GameInput 不能重复初始化！");
        return nullptr;
    }
    Engine::GameObject* go = Engine::Resources::Instantiate(RESOURCE);
    // Without the prefab a bare object is used. It has no joystick or button, so Start logs an
    // error, but keyboard and mouse still work.
    if (!go) go = Engine::GameObject::Create(std::string(RESOURCE));
    auto* input = go->GetComponent<GameInput>();
    if (!input) input = go->AddComponent<GameInput>();
    m_Instance = Engine::Ref<GameInput>(input);
    m_Object = go->GetRef();
    return input;
}

void GameInput::showIt(bool show) {
    if (auto* go = m_Object.Get()) go->SetActive(show);
}

void GameInput::Release() {
    // Forgets held keys, so a key that is still down counts as a new press when it is next polled.
    m_MapKeyState.fill(false);
    if (auto* go = m_Object.Get()) {
        // Disable at once so that nothing more is emitted in this frame; destruction follows.
        go->SetActive(false);
        Engine::GameObject::Destroy(go);
    }
    m_Object.Reset();
    m_Instance.Reset();
    // Cleared after the object is deactivated, so that the return to normal speed that OnDisable
    // sends for a running mouse boost can still reach the listeners.
    OnVkey.Clear();
}

void GameInput::SetLeftHandedQuery(std::function<bool()> query) { s_leftHanded = std::move(query); }

// Until a query is set the answer is true, which keeps the prefab's layout: joystick left, boost
// button right.
bool GameInput::IsLeftHanded() { return s_leftHanded ? s_leftHanded() : true; }

void GameInput::RegisterPrefab() {
    Engine::Resources::RegisterPrefab(std::string(RESOURCE), [](Engine::GameObject* parent) {
        Engine::GameObject* root = Engine::GameObject::Create(std::string(RESOURCE), parent);
        auto* canvas = root->AddComponent<Engine::Canvas>();
        canvas->sortingOrder = 10;

        Engine::GameObject* stick = Engine::GameObject::Create("Joystick", root);
        stick->AddComponent<Engine::RectTransform>();
        auto* joystick = stick->AddComponent<Engine::VirtualJoystick>();
        joystick->radius = JOYSTICK_RADIUS;
        // The radius has to be set before this call, because JoystickRest reads it.
        joystick->SetArea(Engine::VirtualJoystick::Area::LeftHalf, JoystickRest(joystick));

        Engine::GameObject* boost = Engine::GameObject::Create("Boost", root);
        auto* image = boost->AddComponent<Engine::Image>();
        image->SetSprite(BoostPicture());
        auto* button = boost->AddComponent<Engine::VirtualButton>();
        // TrackSteering reads this binding back to tell a controller press from a finger on the
        // button.
        button->controllerButton = Engine::ControllerButton::A;
        PlaceButton(button, false);

        // Added after the stick and the button, so that both exist when the component looks for
        // them.
        root->AddComponent<GameInput>();
        return root;
    });
}

// The position in this table is also the index into m_MapKeyState, so both must keep the same
// length. Releasing a direction key sends 0 for its axis, and releasing Space sends the normal
// speed.
const std::array<GameInput::KeyBinding, 9>& GameInput::Bindings() {
    static const std::array<KeyBinding, 9> bindings = {{
        {KeyCode::A, GameVKey::MoveX, -1.0f, 0.0f},
        {KeyCode::D, GameVKey::MoveX, 1.0f, 0.0f},
        {KeyCode::W, GameVKey::MoveY, 1.0f, 0.0f},
        {KeyCode::S, GameVKey::MoveY, -1.0f, 0.0f},
        {KeyCode::Space, GameVKey::SpeedUp, static_cast<float>(Constants::FAST_SPEED),
         static_cast<float>(Constants::NORMAL_SPEED)},
        {KeyCode::LeftArrow, GameVKey::MoveX, -1.0f, 0.0f},
        {KeyCode::RightArrow, GameVKey::MoveX, 1.0f, 0.0f},
        {KeyCode::UpArrow, GameVKey::MoveY, 1.0f, 0.0f},
        {KeyCode::DownArrow, GameVKey::MoveY, -1.0f, 0.0f},
    }};
    return bindings;
}

// ---- the component ----------------------------------------------------------------------------

void GameInput::FindControls() {
    // Called from both Subscribe and Start; a control that was already found is kept.
    if (!m_Joystick) m_Joystick = gameObject()->GetComponentInChildren<Engine::VirtualJoystick>(true);
    if (!m_Button) m_Button = gameObject()->GetComponentInChildren<Engine::VirtualButton>(true);
}

void GameInput::Start() {
    FindControls();
    if (!m_Joystick || !m_Button) {
        Tarn::Debuger::LogError(LOG_TAG, "Start() m_Joystick == null || m_Button == null!");
        return;
    }
    // The prefab is built for the left-handed layout, so only the other answer has to swap the two
    // sides.
    if (!IsLeftHanded()) {
        m_Joystick->SetArea(Engine::VirtualJoystick::Area::RightHalf, JoystickRest(m_Joystick));
        PlaceButton(m_Button, true);
    }
}

void GameInput::OnEnable() { Subscribe(); }

void GameInput::OnDisable() {
    Unsubscribe();
    // Also ends a mouse boost in progress, which would otherwise stay on because polling stops.
    SetMouseSteering(false);
    // The first mouse position after enabling again is only a new reference point, not a movement.
    m_haveMouse = false;
}

void GameInput::OnDestroy() { Unsubscribe(); }

void GameInput::Subscribe() {
    FindControls();
    // Without this guard a second call would add the callbacks twice and lose the first handles.
    if (m_subscribed) return;
    m_subscribed = true;
    if (m_Joystick) {
        // The callbacks capture this, so they must be removed before the component goes away;
        // OnDisable and OnDestroy both see to it.
        m_hMove = m_Joystick->onMove.Add([this](Vector2 d) {
            HandleVKey(GameVKey::MoveX, d.x);
            HandleVKey(GameVKey::MoveY, d.y);
        });
        m_hMoveEnd = m_Joystick->onMoveEnd.Add([this] {
            HandleVKey(GameVKey::MoveX, 0);
            HandleVKey(GameVKey::MoveY, 0);
        });
    }
    if (m_Button) {
        m_hDown =
            m_Button->onDown.Add([this] { HandleVKey(GameVKey::SpeedUp, static_cast<float>(Constants::FAST_SPEED)); });
        m_hUp =
            m_Button->onUp.Add([this] { HandleVKey(GameVKey::SpeedUp, static_cast<float>(Constants::NORMAL_SPEED)); });
    }
}

void GameInput::Unsubscribe() {
    // OnDestroy normally follows OnDisable, and the second call ends here.
    if (!m_subscribed) return;
    m_subscribed = false;
    if (m_Joystick) {
        m_Joystick->onMove.Remove(m_hMove);
        m_Joystick->onMoveEnd.Remove(m_hMoveEnd);
    }
    if (m_Button) {
        m_Button->onDown.Remove(m_hDown);
        m_Button->onUp.Remove(m_hUp);
    }
    m_hMove = m_hMoveEnd = m_hDown = m_hUp = 0;
}

void GameInput::Update() {
    // Reset before the polls, which may set it, and read by TrackSteering after them; the order of
    // these calls matters.
    m_otherSteered = false;
    PollKeyboard();
    PollMouse();
    TrackSteering();
}

void GameInput::TrackSteering() {
    using namespace Engine;
    const bool controllerButton = m_Button && Input::GetControllerButton(m_Button->controllerButton);
    // The on-screen button can also be pressed by its controller button. Excluding that case keeps
    // a controller press from counting as touch play.
    const bool onScreen = Input::touchCount() > 0 || (m_Joystick && m_Joystick->isHeld()) ||
                          (m_Button && m_Button->pressed() && !controllerButton);
    const bool controller = Input::GetControllerStick().magnitude() > 0 || controllerButton;
    // On-screen use wins when both happen in one frame. With no input at all the last mode stays,
    // so the controls do not fade merely because the player is idle.
    if (onScreen) {
        s_steering = Steering::OnScreen;
    } else if (m_otherSteered || controller) {
        s_steering = Steering::Other;
    }
    if (!m_group) {
        m_group = GetComponent<CanvasGroup>();
        if (!m_group) m_group = gameObject()->AddComponent<CanvasGroup>();
        // The first frame starts at the final alpha, so the controls do not fade in or out on
        // creation.
        m_alpha = controlsShown() ? 1.0f : 0.0f;
    }
    // Faded out the controls still take presses: the next touch brings them back.
    const float target = controlsShown() ? 1.0f : 0.0f;
    // A full fade takes FADE_SECONDS, so half that time changes alpha by 0.5. Unscaled time keeps
    // the fade independent of the game's time scale, and min and max stop it from overshooting.
    const float step = Time::unscaledDeltaTime() / FADE_SECONDS;
    m_alpha = target > m_alpha ? std::min(target, m_alpha + step) : std::max(target, m_alpha - step);
    m_group->alpha = m_alpha;
}

void GameInput::PollKeyboard() {
    const auto& bindings = Bindings();
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        const KeyBinding& b = bindings[i];
        // Events are sent only when a key changes state: holding D for ten frames sends MoveX 1
        // once, and letting go sends MoveX 0 once. The steering flag, however, is set in every
        // frame the key is held.
        const bool down = GetKey(b.key);
        if (down) m_otherSteered = true;
        if (down && !m_MapKeyState[i]) {
            m_MapKeyState[i] = true;
            HandleVKey(b.vkey, b.down);
        } else if (!down && m_MapKeyState[i]) {
            m_MapKeyState[i] = false;
            HandleVKey(b.vkey, b.up);
        }
    }
}

void GameInput::PollMouse() {
    using namespace Engine;
    // A finger on the screen means touch play: the joystick takes pointers again.
    if (Input::touchCount() > 0) {
        SetMouseSteering(false);
        m_haveMouse = false;
        return;
    }
    if (!Input::mousePresent()) return;
    const Vector2 p = Input::mousePosition();
    // A movement needs an earlier sample to compare with, so the first position seen never starts
    // mouse steering.
    const bool moved = m_haveMouse && p != m_lastMouse;
    m_lastMouse = p;
    m_haveMouse = true;
    // The mouse takes over only once it moves; one lying still leaves the joystick usable.
    if (moved && !m_mouseSteering) SetMouseSteering(true);
    if (!m_mouseSteering) return;
    if (moved || Input::GetMouseButton(0)) m_otherSteered = true;

    const EventSystem* events = EventSystem::current();
    const bool overUi = events && events->IsPointerOverGameObject(-1);
    // A boost starts only with a click outside the UI, but ends wherever the button is let go.
    // m_mouseBoost pairs the two, so a click that began on the UI sends no stray return to normal
    // speed.
    if (Input::GetMouseButtonDown(0) && !overUi && !m_mouseBoost) {
        m_mouseBoost = true;
        HandleVKey(GameVKey::SpeedUp, static_cast<float>(Constants::FAST_SPEED));
    } else if (m_mouseBoost && !Input::GetMouseButton(0)) {
        m_mouseBoost = false;
        HandleVKey(GameVKey::SpeedUp, static_cast<float>(Constants::NORMAL_SPEED));
    }
    if (moved) {
        // The heading runs from the screen's centre to the pointer. On a 1000 x 800 screen, (650,
        // 600) gives d = (150, 200), length 250, and so sends (0.6, 0.8).
        const Vector2 d = p - Screen::size() * 0.5f;
        // Close to the centre a tiny movement would swing the heading widely, so nothing is sent
        // there and the last direction stands.
        if (d.magnitude() >= MOUSE_DEAD_ZONE) {
            const Vector2 n = d.normalized();
            HandleVKey(GameVKey::MoveX, n.x);
            HandleVKey(GameVKey::MoveY, n.y);
        }
    }
}

void GameInput::SetMouseSteering(bool on) {
    // Only a real change goes on, so PollMouse can call this in every frame with a touch.
    if (on == m_mouseSteering) return;
    m_mouseSteering = on;
    // While the mouse steers, its clicks boost instead of grabbing the joystick.
    if (m_Joystick)
        if (auto* g = m_Joystick->GetComponent<Engine::Graphic>()) g->raycastTarget = !on;
    // Once steering is off PollMouse no longer watches for the button's release, so the boost is
    // ended here.
    if (!on && m_mouseBoost) {
        m_mouseBoost = false;
        HandleVKey(GameVKey::SpeedUp, static_cast<float>(Constants::NORMAL_SPEED));
    }
}

// Every input source ends here, so listeners cannot tell which device an event came from. With no
// listeners the event is dropped.
void GameInput::HandleVKey(int vkey, float arg) {
    if (OnVkey) OnVkey(vkey, arg);
}

}  // namespace Vermio::Game::View
