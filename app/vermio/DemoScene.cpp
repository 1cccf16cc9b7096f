// The engine demonstration scene (vermio --demo): a generated snake that follows the virtual joystick, WASD or a game
// pad, food, a particle trail, and the screen layout assets/ui/demo.json with text in four scripts and one of every
// control. Every picture and sound is generated here.
#include <array>
#include <cmath>
#include <string>

#include "AppMode.h"
#include "Engine/Audio.h"
#include "Engine/Button.h"
#include "Engine/Camera.h"
#include "Engine/GameObject.h"
#include "Engine/Image.h"
#include "Engine/Input.h"
#include "Engine/InputField.h"
#include "Engine/Layout.h"
#include "Engine/Log.h"
#include "Engine/Particles.h"
#include "Engine/Resources.h"
#include "Engine/ScrollRect.h"
#include "Engine/Slider.h"
#include "Engine/SoundFactory.h"
#include "Engine/SpriteFactory.h"
#include "Engine/SpriteRenderer.h"
#include "Engine/Text.h"
#include "Engine/Time.h"
#include "Engine/Toggle.h"
#include "Engine/Transform.h"
#include "Engine/VirtualJoystick.h"

namespace Vermio::App {

namespace {

using namespace Engine;

// ---- generated pictures ----------------------------------------------------------------------

std::shared_ptr<Sprite> DemoSprite(std::string_view path) {
    // The path must include the five characters of "demo/": "demo/head" gives "head". A path
    // shorter than that would make substr throw.
    const std::string_view name = path.substr(5);  // after "demo/"
    if (name == "head") {
        SpriteCanvas c(96, 96);
        c.FillCircle({48, 48}, 44, Color::FromHex(0x3FBF5FFF));
        // Blend::Atop paints only where the disc already has pixels, so the highlight cannot spill
        // past its edge. The same order, shape first and shading after, is used for the other
        // shaded pictures.
        c.RadialGradient({40, 58}, 40, Color::FromHex(0xB8FFB0A0), Color::FromHex(0xB8FFB000), Blend::Atop);
        c.Outline(3, Color::FromHex(0x1E5A2CFF));
        // The eyes are drawn after the outline so that it does not apply to them. They sit at 48 -
        // 14 and 48 + 14, above the middle, which makes the picture face up; DemoSnake's rotation
        // relies on that.
        for (float x : {34.0f, 62.0f}) {
            c.FillCircle({x, 58}, 12, Color::white());
            c.FillCircle({x + 3, 60}, 6, Color::FromHex(0x101418FF));
        }
        return c.ToSprite(96);
    }
    if (name == "body") {
        SpriteCanvas c(80, 80);
        c.FillCircle({40, 40}, 36, Color::FromHex(0x49C96AFF));
        c.Stripes(35, 22, 7, Color::FromHex(0x2E8F4AFF));
        c.RadialGradient({32, 50}, 36, Color::FromHex(0xFFFFFF50), Color::FromHex(0xFFFFFF00), Blend::Atop);
        c.Outline(2.5f, Color::FromHex(0x1E5A2CFF));
        return c.ToSprite(96);
    }
    if (name.starts_with("food_")) {
        static const std::uint32_t kColors[] = {0xFF5A5AFF, 0xFFC23CFF, 0x5AB4FFFF, 0xC77DFFFF, 0x5AFFC8FF, 0xFF8AD0FF};
        // The view is copied to a string because atoi needs a terminated one. "food_4" takes
        // colour 4 and "food_7" wraps to colour 1; text that is not a number gives 0, and abs
        // keeps the index from going negative.
        const int i = std::atoi(std::string(name.substr(5)).c_str());
        const Color col = Color::FromHex(kColors[std::abs(i) % 6]);
        SpriteCanvas c(48, 48);
        // The glow fades to the same colour with zero alpha, not to black, so its rim does not
        // darken. The solid core goes over it.
        c.RadialGradient({24, 24}, 23, Color{col.r, col.g, col.b, 0.55f}, Color{col.r, col.g, col.b, 0});
        c.FillCircle({24, 24}, 11, col);
        c.FillCircle({21, 27}, 4, Color::FromHex(0xFFFFFFB0));
        return c.ToSprite(100);
    }
    if (name == "ground") {
        SpriteCanvas c(256, 256, Color::FromHex(0x1B2431FF));
        c.Dots(32, 2.2f, Color::FromHex(0x2C3A4DFF), Blend::Atop, {16, 16});
        return c.ToSprite(50);
    }
    if (name == "panel") return SpriteFactory::RoundedPanel(64, 64, 18, Color::white());
    if (name == "row") return SpriteFactory::RoundedPanel(32, 32, 8, Color::white());
    if (name == "button") {
        SpriteCanvas c(64, 64);
        c.FillRoundedRect({1, 1, 62, 62}, 20, Color::FromHex(0xFFB347FF));
        c.LinearGradient({0, 0, 64, 64}, Color::FromHex(0xFF8C2AFF), Color::FromHex(0xFFD27AFF), 90, Blend::Atop);
        c.StrokeRoundedRect({2, 2, 60, 60}, 19, 2, Color::FromHex(0xFFFFFF90));
        // The border of 22 covers the corner, which ends at 1 + 20 = 21 pixels, so stretching the
        // button leaves its corners round. A larger radius needs a larger border.
        return c.ToSprite(100, {0.5f, 0.5f}, {22, 22, 22, 22});
    }
    if (name == "box")
        return SpriteFactory::RoundedPanel(40, 40, 8, Color::FromHex(0xF2F5F8FF), Color::FromHex(0x8090A0FF), 2);
    if (name == "check") {
        SpriteCanvas c(40, 40);
        // The two strokes share the point (17, 13), so they join into one tick: a short stroke
        // down and a long one up.
        c.DrawLine({10, 21}, {17, 13}, 5, Color::white());
        c.DrawLine({17, 13}, {31, 29}, 5, Color::white());
        return c.ToSprite();
    }
    if (name == "track") return SpriteFactory::RoundedPanel(16, 12, 6, Color::white());
    if (name == "knob") return SpriteFactory::Circle(34, Color::FromHex(0xFFFFFFFF), Color::FromHex(0xFF9A3CFF), 3);
    if (name == "field")
        return SpriteFactory::RoundedPanel(48, 48, 12, Color::FromHex(0xF5F7FAFF), Color::FromHex(0xFF9A3CFF), 2);
    if (name == "ring") return SpriteFactory::Ring(120, 14, Color::white());
    if (name == "boost") {
        SpriteCanvas c(150, 150);
        c.FillCircle({75, 75}, 70, Color::FromHex(0xE8503AE0));
        c.RadialGradient({60, 95}, 70, Color::FromHex(0xFFD0A080), Color::FromHex(0xFFD0A000), Blend::Atop);
        c.StrokeCircle({75, 75}, 68, 5, Color::FromHex(0xFFFFFFC0));
        return c.ToSprite();
    }
    // An unknown name yields no picture rather than a substitute, so a new name used in the layout
    // or the scene needs a branch above.
    return nullptr;
}

// Unlike DemoSprite, this compares the whole path, prefix included.
std::shared_ptr<AudioClip> DemoClip(std::string_view path) {
    if (path == "sfx/demo/click") {
        // The clip is a little longer than its tone, 0.12 against 0.1 seconds, so the release ends
        // inside it.
        SoundBuilder s(0.12f);
        s.Tone({.start = 0,
                .duration = 0.1f,
                .frequency = 880,
                .frequencyEnd = 1320,
                .wave = Wave::Square,
                .volume = 0.25f,
                .envelope = {.attack = 0.002f, .release = 0.06f}});
        return s.ToClip(std::string(path));
    }
    if (path == "sfx/demo/boost") {
        SoundBuilder s(0.35f);
        s.Noise({.start = 0,
                 .duration = 0.3f,
                 .volume = 0.35f,
                 .lowpass = 0.25f,
                 .envelope = {.attack = 0.05f, .release = 0.2f}});
        s.Tone({.start = 0,
                .duration = 0.3f,
                .frequency = 220,
                .frequencyEnd = 660,
                .wave = Wave::Saw,
                .volume = 0.15f,
                .envelope = {.attack = 0.02f, .release = 0.15f}});
        // Normalizing comes last because it has to see the noise and the tone mixed; anything
        // added later would escape the level.
        s.Normalize(0.7f);
        return s.ToClip(std::string(path));
    }
    return nullptr;
}

// ---- the snake --------------------------------------------------------------------------------

class DemoSnake : public Component {
public:
    // The head plus 15 body nodes. The smallest scale is 1 - 15 * 0.025 = 0.625; at 40 nodes or
    // more the formula in Start would reach zero and below.
    static constexpr int kNodes = 16;
    // One position is stored per frame, so this limits the body length at high frame rates. The
    // last node trails by 15 * 0.42 = 6.3 units, about 2.4 seconds at the slow speed, which fits
    // up to roughly 210 frames per second. Beyond that the tail nodes gather on the oldest
    // position.
    static constexpr int kTrail = 512;
    // Both controls are handed over by BuildDemoScene and may be null if the layout lacks them;
    // the keys then still work.
    VirtualJoystick* joystick = nullptr;
    VirtualButton* boost = nullptr;

    void Start() override {
        for (int i = 0; i < kNodes; ++i) {
            // The nodes get no parent, so the local positions written in Update are scene
            // positions and do not add up along the body.
            GameObject* node = GameObject::Create(i == 0 ? "Head" : "Body" + std::to_string(i));
            auto* r = node->AddComponent<SpriteRenderer>(Resources::LoadSprite(i == 0 ? "demo/head" : "demo/body"));
            r->sortingOrder = 1000 - i;  // the head covers the body, each node the one behind it
            node->transform()->localScale = Vector2::one() * (i == 0 ? 1.0f : 1.0f - i * 0.025f);
            m_nodes[static_cast<std::size_t>(i)] = node->transform();
        }
        auto* trail = m_nodes[0]->gameObject()->AddComponent<ParticleSystem>();
        // Particles come from distance alone, so a head that stands still against the border
        // leaves none.
        trail->rateOverDistance = 14;
        trail->rateOverTime = 0;
        trail->startLifetime = {0.5f, 0.8f};
        trail->startSpeed = {0.05f, 0.25f};
        trail->startSize = {0.25f, 0.4f};
        trail->sizeOverLifetime = 0.1f;
        trail->startColorMin = Color::FromHex(0x9CFFB0C0);
        trail->startColorMax = Color::FromHex(0xFFF59CC0);
        trail->colorOverLifetime = Color{1, 1, 1, 0};
        // Above the food at 0 and below the snake, whose nodes run from 985 to 1000.
        trail->sortingOrder = 10;
        // A fixed seed makes the particles' random choices repeat from run to run.
        trail->SetRandomSeed(7);
        for (Vector2& p : m_trail) p = {};
    }

    void Update() override {
        // The joystick comes first, then the keys, then the automatic path. Only the direction of
        // steer is used later, so a half-pushed stick does not slow the snake. Opposite keys
        // cancel out and count as no steering.
        Vector2 steer = joystick ? joystick->direction() : Vector2{};
        if (steer == Vector2{}) {
            steer = {(Input::GetKey(KeyCode::D) ? 1.0f : 0.0f) - (Input::GetKey(KeyCode::A) ? 1.0f : 0.0f),
                     (Input::GetKey(KeyCode::W) ? 1.0f : 0.0f) - (Input::GetKey(KeyCode::S) ? 1.0f : 0.0f)};
        }
        if (steer == Vector2{}) {
            // Nobody steers: wander on a figure of eight.
            const float t = Time::time() * 0.7f;
            // The second term pulls the head back to the middle in proportion to its distance: at
            // x = 6 it is -1.5, which outweighs the cosine's largest value of 1, so the snake
            // turns round before it stays at the border.
            steer = Vector2{std::cos(t), std::sin(2 * t) * 0.8f} - m_head * 0.25f;
        }
        // In degrees, with 0 to the right and 90 up.
        const float want = std::atan2(steer.y, steer.x) * Mathf::Rad2Deg;
        // Going through DeltaAngle makes the snake turn the short way across the wrap at 180. From
        // 170 to a wanted -170 the difference is 20, so the target is 190 and not -170; at 60
        // frames per second the step is 300 / 60 = 5, giving 175.
        m_heading =
            Mathf::MoveTowards(m_heading, m_heading + Mathf::DeltaAngle(m_heading, want), 300 * Time::deltaTime());
        const bool fast = (boost && boost->pressed()) || Input::GetKey(KeyCode::Space);
        const float speed = fast ? 5.5f : 2.6f;
        m_head += Vector2{std::cos(m_heading * Mathf::Deg2Rad), std::sin(m_heading * Mathf::Deg2Rad)} * speed *
                  Time::deltaTime();
        // Each axis is clamped separately, so a snake that meets the border at a slant slides
        // along it instead of stopping.
        m_head = {Mathf::Clamp(m_head.x, -7.5f, 7.5f), Mathf::Clamp(m_head.y, -3.6f, 3.0f)};
        // Body nodes sit on the trail of head positions at fixed spacing.
        m_trailHead = (m_trailHead + 1) % kTrail;
        // The slot is advanced first, so m_trailHead marks the newest position and the oldest is
        // overwritten once the ring is full.
        m_trail[static_cast<std::size_t>(m_trailHead)] = m_head;
        if (m_filled < kTrail) ++m_filled;
        m_nodes[0]->localPosition = m_head;
        // The head picture faces up while heading 0 points right, hence the quarter turn back.
        m_nodes[0]->localRotation = m_heading - 90;
        float travelled = 0;
        int node = 1;
        // Walks from the newest position to older ones, adding up the path length, and drops a
        // node each time another 0.42 is covered. Nodes land on stored positions without
        // interpolation: at 60 frames per second the slow snake moves 0.043 a frame, so node 1
        // takes the 10th position back, at 0.433.
        for (int k = 1; k < m_filled && node < kNodes; ++k) {
            // Adding kTrail before the remainder keeps the index from going negative: with
            // m_trailHead 0 and k 1, b is at slot 511.
            const Vector2 a = m_trail[static_cast<std::size_t>((m_trailHead - k + 1 + kTrail) % kTrail)];
            const Vector2 b = m_trail[static_cast<std::size_t>((m_trailHead - k + kTrail) % kTrail)];
            travelled += Vector2::Distance(a, b);
            // At most one node is placed per segment, so after a very long frame two nodes never
            // share one position here; the next node moves on to the following one.
            if (travelled >= node * 0.42f) {
                m_nodes[static_cast<std::size_t>(node)]->localPosition = b;
                ++node;
            }
        }
        // Nodes the path is still too short for wait on the oldest position. After the first frame
        // m_trailHead is 1 and m_filled 2, so the slot is 0, the starting point; the body unrolls
        // from there.
        for (; node < kNodes; ++node)
            m_nodes[static_cast<std::size_t>(node)]->localPosition =
                m_trail[static_cast<std::size_t>((m_trailHead - m_filled + 1 + kTrail) % kTrail)];
    }

private:
    std::array<Transform*, kNodes> m_nodes{};
    // Ring of past head positions, in scene units.
    std::array<Vector2, kTrail> m_trail{};
    int m_trailHead = 0;
    // Starts at 1 because slot 0 already holds a valid position, the origin where the snake
    // begins.
    int m_filled = 1;
    Vector2 m_head;
    // Degrees, never wrapped: it can grow past 360 when the snake circles, which the sine, cosine
    // and DeltaAngle accept.
    float m_heading = 0;
};

// ---- the screen -------------------------------------------------------------------------------

class DemoPanel : public Component {
public:
    // Looks up the controls by their names in the layout. A missing one stays null and each use
    // checks for that, so the panel runs with a reduced layout. The audio source is added before
    // the handlers are connected, since they play through it.
    void Start() override {
        GameObject* root = gameObject();
        m_audio = root->AddComponent<AudioSource>();
        m_clicks = FindBound<Text>(root, "clicks");
        m_soundLabel = FindBound<Text>(root, "soundLabel");
        m_volumeText = FindBound<Text>(root, "volumeText");
        m_greeting = FindBound<Text>(root, "greeting");
        m_ring = FindBound<Image>(root, "ring");
        m_ringText = FindBound<Text>(root, "ringText");
        m_stats = FindBound<Text>(root, "stats");
        // DemoSnake polls the same button for speed; this listener adds only the sound, once per
        // press.
        if (auto* boost = FindBound<VirtualButton>(root, "boost")) {
            boost->onDown.Add([this] { Play("sfx/demo/boost"); });
        }
        // Every event named in the layout comes to Handle, which tells them apart by handler name.
        // A new name in the layout therefore needs a branch there.
        const int connected =
            Layout::ConnectHandlers(root, [this](const EventBinding& b, const std::any& v) { Handle(b, v); });
        Log::Info("Demo: " + std::to_string(connected) + " handlers connected");
        FillScores();
    }

    void Update() override {
        m_countdown -= Time::deltaTime();
        // Adding 10 instead of setting it to 10 keeps the overshoot, so the period does not drift:
        // -0.02 becomes 9.98.
        if (m_countdown <= 0) m_countdown += 10;
        if (m_ring) m_ring->fillAmount = m_countdown / 10;
        // Rounded up, so the number runs from 10 down to 1 and does not show 0: 9.98 reads 10 and
        // 0.4 reads 1.
        if (m_ringText) m_ringText->SetText(std::to_string(static_cast<int>(std::ceil(m_countdown))));
        m_frames++;
        // Unscaled time is used so that the frame rate stays true when game time is slowed or
        // paused, while the countdown follows game time.
        m_elapsed += Time::unscaledDeltaTime();
        if (m_stats && m_elapsed >= 0.5f) {
            // An average over at least half a second: 31 frames in 0.51 seconds show as 61. Both
            // counters then restart together.
            m_stats->SetText(std::to_string(static_cast<int>(std::lround(m_frames / m_elapsed))) + " fps");
            m_frames = 0;
            m_elapsed = 0;
        }
    }

private:
    void Play(const char* clip) {
        // Switching the sound off stops new sounds from starting; it does not cut one that is
        // playing. The volume is likewise read at the start of each sound.
        if (!m_sound) return;
        if (AudioClip* c = Resources::LoadClip(clip)) m_audio->PlayOneShot(c, m_volume);
    }

    // The type inside value depends on the control: bool for the switch, float for the slider, a
    // string for the name field. any_cast throws on any other type, so binding a handler to
    // another kind of control breaks it.
    void Handle(const EventBinding& b, const std::any& value) {
        if (b.handler == "OnPlay") {
            ++m_clickCount;
            if (m_clicks)
                m_clicks->SetText("Clicked " + std::to_string(m_clickCount) + (m_clickCount == 1 ? " time" : " times"));
            Play("sfx/demo/click");
        } else if (b.handler == "OnSound") {
            m_sound = std::any_cast<bool>(value);
            if (m_soundLabel) m_soundLabel->SetText(m_sound ? "Sound on" : "Sound off");
        } else if (b.handler == "OnVolume") {
            const float v = std::any_cast<float>(value);
            // The slider's value is a percentage: 70 becomes 0.7, the same as the starting
            // m_volume. The label drops the fraction, so 69.9 reads 69.
            m_volume = v / 100;
            if (m_volumeText) m_volumeText->SetText("Volume " + std::to_string(static_cast<int>(v)));
        } else if (b.handler == "OnName" || b.handler == "OnNameTyping") {
            // Taken by reference from value to avoid a copy. Typing and finishing share this
            // branch, so the greeting follows each reported change.
            const std::string& name = std::any_cast<const std::string&>(value);
            if (m_greeting)
                m_greeting->SetText("Hello, " + (name.empty() ? std::string("player") : name) +
                                    "!\nสวัสดี · 你好 · こんにちは");
        } else {
            Log::Warning("Demo: no handler " + b.handler);
        }
    }

    void FillScores() {
        auto* content = FindBound<RectTransform>(gameObject(), "content");
        if (!content) return;
        // The row loop picks names with i % 10, so the count there must change with this list.
        static const char* const kNames[] = {"Viper", "小青龙", "งูเขียว", "ニョロ", "Slinky",
                                             "金蛇",  "Boa",    "ไผ่",    "Mamba",  "ヘビ子"};
        constexpr int kRows = 30;
        for (int i = 0; i < kRows; ++i) {
            GameObject* row = Resources::Instantiate("demo_row", content->gameObject());
            // If the row layout cannot be built, the rest would fail too; the list ends here with
            // its size left as it was.
            if (!row) return;
            auto* rt = row->GetComponent<RectTransform>();
            // The row is tied to both top corners of the content, so its width follows it; the -12
            // below then makes it 12 narrower, 6 on each side thanks to the centred pivot.
            rt->SetAnchors({0, 1}, {1, 1});
            rt->SetPivot({0.5f, 1});
            rt->SetSizeDelta({-12, 40});
            // Rows are 40 high and 44 apart, which leaves gaps of 4. Y points up, so lower rows
            // are more negative: row 0 is at -6 and row 29 at -1282.
            rt->SetAnchoredPosition({0, -6.0f - i * 44.0f});
            if (auto* t = FindBound<Text>(row, "rank")) t->SetText(std::to_string(i + 1));
            if (auto* t = FindBound<Text>(row, "name")) t->SetText(kNames[i % 10]);
            if (auto* t = FindBound<Text>(row, "length")) t->SetText(std::to_string(3000 - i * 87));
        }
        // The content does not grow with its rows, so its height is set here: 12 + 30 * 44 = 1332,
        // enough for the last row, which ends at 1322.
        content->SetSizeDelta({0, 12 + kRows * 44.0f});
    }

    AudioSource* m_audio = nullptr;
    Text *m_clicks = nullptr, *m_soundLabel = nullptr, *m_volumeText = nullptr, *m_greeting = nullptr,
         *m_ringText = nullptr, *m_stats = nullptr;
    Image* m_ring = nullptr;
    int m_clickCount = 0;
    bool m_sound = true;
    float m_volume = 0.7f;
    float m_countdown = 10;
    int m_frames = 0;
    float m_elapsed = 0;
};

// The generators are registered first because both the sprites loaded below and the layout ask for
// "demo/" pictures. The layout is built before the snake, which takes its joystick and button from
// it.
bool BuildDemoScene() {
    Resources::RegisterSpriteGenerator("demo/", DemoSprite);
    Resources::RegisterClipGenerator("sfx/demo/", DemoClip);

    GameObject* camera = GameObject::Create("Main Camera");
    auto* cam = camera->AddComponent<Camera>();
    // Half the visible height: the view spans -5 to 5, and the snake's range of -3.6 to 3 stays
    // inside it.
    cam->orthographicSize = 5;
    cam->backgroundColor = Color::FromHex(0x121821FF);

    GameObject* ground = GameObject::Create("Ground");
    auto* g = ground->AddComponent<SpriteRenderer>(Resources::LoadSprite("demo/ground"));
    g->drawMode = SpriteRenderer::DrawMode::Simple;
    // Below everything else in the scene; the food is at 0.
    g->sortingOrder = -100;
    ground->transform()->localScale = {3.4f, 3.4f};

    // Food in a fixed pattern (the demo has no randomness of its own).
    for (int i = 0; i < 40; ++i) {
        GameObject* food = GameObject::Create("Food" + std::to_string(i));
        food->AddComponent<SpriteRenderer>(Resources::LoadSprite("demo/food_" + std::to_string(i % 6)))->sortingOrder =
            0;
        const float a = static_cast<float>(i) * 2.39996f;  // golden angle
        // The square root makes the radius grow more slowly further out, which keeps the spiral
        // evenly dense, from 0.9 for the first piece to about 7.5 for the last. The next line
        // flattens it into an ellipse for a wide screen. The snake passes over the food without
        // eating it.
        const float r = 0.9f + std::sqrt(static_cast<float>(i)) * 1.05f;
        food->transform()->localPosition = {std::cos(a) * r * 1.15f, std::sin(a) * r * 0.6f - 0.4f};
    }

    GameObject* ui = Resources::Instantiate("demo");
    if (!ui) {
        Log::Error("Demo: the layout ui/demo could not be built");
        return false;
    }
    // The panel must sit on the layout's root because it searches for its controls from its own
    // object.
    ui->AddComponent<DemoPanel>();
    GameObject* snake = GameObject::Create("DemoSnake");
    auto* s = snake->AddComponent<DemoSnake>();
    s->joystick = ui->GetComponentInChildren<VirtualJoystick>();
    s->boost = FindBound<VirtualButton>(ui, "boost");
    return true;
}

// Set while the command line is parsed and read afterwards by the mode's chosen function.
bool g_demoChosen = false;

}  // namespace

// This mode is also a fallback, but SelectMode takes the first one in the list, so it runs without
// --demo only if no other fallback stands before it.
Mode DemoMode() {
    return {
        .name = "demo",
        .flags = {{"--demo", "", "the engine demonstration scene",
                   [](std::string_view) {
                       g_demoChosen = true;
                       return true;
                   }}},
        .chosen = [] { return g_demoChosen; },
        .start = BuildDemoScene,
        .fallback = true,
    };
}

}  // namespace Vermio::App
