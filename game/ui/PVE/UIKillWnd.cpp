/*
 * Presents one kill announcement and closes itself. OnOpen clears what the last opening left,
 * looks up the killer, lets KillAnnouncement decide the content and starts the picture loads and
 * the burst. Update then does the rest over the following frames: it plays the clip, puts each
 * picture in place once its load is done and counts the time to closing. The shown field links the
 * two, since an opening that finds nothing to announce leaves shown.show false and Update closes
 * the window.
 */
#include "ui/PVE/UIKillWnd.h"

#include "Engine/GameObject.h"
#include "Engine/Image.h"
#include "Engine/PartAnimation.h"
#include "Engine/Text.h"
#include "Engine/Time.h"
#include "Engine/Transform.h"
#include "arena/GameManager.h"
#include "arena/player/SnakePlayer.h"
#include "module/Args.h"
#include "progression/PrefsManager.h"
#include "runtime/Debuger.h"
#include "services/AudioChannels.h"
#include "services/LocalizationManager.h"
#include "ui/PVE/PVEText.h"

namespace Vermio::UI::PVE {

using Engine::AnimChannel;
using Engine::AnimClip;
using Engine::Ease;

namespace {

// The burst: the title pops in over a turning glow, the wings slide out from behind it, three
// sparks flash one after another, and the whole fades at the end.
AnimClip BurstClip() {
    AnimClip c;
    c.name = UIKillWnd::runAnimationName;
    // The window's own lifetime is the length of the clip. The last keys below are written as 2.5,
    // so a change of CLOSE_SECONDS needs them moved too.
    c.duration = UIKillWnd::CLOSE_SECONDS;
    c.tracks = {
        {.part = "TitleImage", .channel = AnimChannel::Scale, .keys = {{0, 2.2f}, {0.35f, 1, Ease::OutBack}}},
        {.part = "TitleImage", .channel = AnimChannel::Alpha, .keys = {{0, 0}, {0.15f, 1}}},
        {.part = "Glow",
         .channel = AnimChannel::Scale,
         .keys = {{0, 0.3f}, {0.4f, 1.2f, Ease::OutCubic}, {2.5f, 1.0f}}},
        {.part = "Glow", .channel = AnimChannel::Rotation, .keys = {{0, 0}, {2.5f, 45}}},
        {.part = "Glow", .channel = AnimChannel::Alpha, .keys = {{0, 0}, {0.2f, 0.95f}, {1.4f, 0.5f}, {2.5f, 0}}},
        {.part = "WingL", .channel = AnimChannel::PosX, .keys = {{0, 220}, {0.15f, 220}, {0.5f, 0, Ease::OutQuad}}},
        {.part = "WingR", .channel = AnimChannel::PosX, .keys = {{0, -220}, {0.15f, -220}, {0.5f, 0, Ease::OutQuad}}},
        {.part = "WingL", .channel = AnimChannel::Alpha, .keys = {{0, 0}, {0.15f, 0}, {0.4f, 1}}},
        {.part = "WingR", .channel = AnimChannel::Alpha, .keys = {{0, 0}, {0.15f, 0}, {0.4f, 1}}},
        {.part = "Spark1", .channel = AnimChannel::Scale, .keys = {{0, 0}, {0.3f, 0}, {0.45f, 1.3f}, {0.7f, 0}}},
        {.part = "Spark2", .channel = AnimChannel::Scale, .keys = {{0, 0}, {0.45f, 0}, {0.6f, 1.3f}, {0.85f, 0}}},
        {.part = "Spark3", .channel = AnimChannel::Scale, .keys = {{0, 0}, {0.6f, 0}, {0.75f, 1.3f}, {1.0f, 0}}},
        {.part = "", .channel = AnimChannel::Alpha, .keys = {{0, 1}, {2.1f, 1}, {2.5f, 0}}},
    };
    return c;
}

}  // namespace

bool UIKillWnd::UsesChinesePictures() {
    return LocalizationManager::GetInstance().language == LocalizationManager::chinese;
}

void UIKillWnd::OnBind() {
    UIWindow::OnBind();
    nickName = FindField<Engine::Text>("nickName");
    title = FindField<Engine::Image>("title");
    killSerialIg = FindField<Engine::Image>("killSerialIg");
    if (auto* t = transform()->Find("killSerialBgIg")) killSerialBgIg = t->gameObject();
    // The animation is added once here, since OnOpen only replays it. Without a "Burst" child the
    // pointer stays null and the window works without the effect.
    if (Engine::Transform* burst = transform()->Find("Burst")) {
        skeletonAnimation = burst->gameObject()->AddComponent<Engine::PartAnimation>();
        skeletonAnimation->AddClip(BurstClip());
    }
}

void UIKillWnd::OnOpen(const std::any& arg) {
    UIWindow::OnOpen(arg);
    closeTime = 0;
    m_framesOpen = 0;
    clip1.clear();
    m_clipPending = false;
    shown = {};
    // An argument that holds no player id leaves this empty and is treated like an unknown killer.
    const auto killerId = Tarn::AnyAs<std::uint32_t>(arg);
    Game::GameManager& gm = Game::GameManager::Instance();
    const Game::Data::PlayerData* killer = killerId ? gm.GetPlayerData(*killerId) : nullptr;
    if (!killer) return;  // closed on the first update
    const Game::Player::SnakePlayer* snake = gm.GetPlayer(*killerId);
    // A killer whose snake cannot be found still has player data, so the stored name stands in.
    SetTextIfChanged(nickName, snake ? snake->getName() : killer->name);
    shown = KillAnnouncement::For(killer->killNumThisLife, killer->killSerial, gm.killAllNum, UsesChinesePictures());
    if (!shown.show) return;
    // Clearing the sprite hides the previous kill's title and also arms Update, which fills the
    // image only while it has no sprite.
    if (title) title->SetSprite(static_cast<Engine::Sprite*>(nullptr));
    req1 = Engine::Resources::LoadAsync(shown.titlePicture);
    clip1 = shown.clip;
    if (killSerialBgIg) killSerialBgIg->SetActive(!shown.streakPicture.empty());
    if (!shown.streakPicture.empty()) {
        if (killSerialIg) killSerialIg->SetSprite(static_cast<Engine::Sprite*>(nullptr));
        req2 = Engine::Resources::LoadAsync(shown.streakPicture);
    } else {
        // Drops the request of an earlier opening so that Update cannot take a picture from it.
        req2 = {};
    }
    if (skeletonAnimation) skeletonAnimation->Play(runAnimationName);
    Tarn::Debuger::Log("UIKillWnd", "OnOpen() {0} by {1} at frame {2}", shown.titlePicture, killer->name,
                       Engine::Time::frameCount());
    m_clipPending = true;  // played one rendered frame later
}

void UIKillWnd::PlayClip() {
    // Cleared before the checks, so a clip that is muted or missing is not tried again on later
    // frames.
    m_clipPending = false;
    if (clip1.empty() || !AudioChannels::instance) return;
    // The kill clip is a game sound: it keeps quiet while the player switched sounds off.
    if (!PrefsManager::IsGameSoundOpen()) return;
    if (Engine::AudioClip* clip = Engine::Resources::LoadClip(clip1)) AudioChannels::instance->PlayOneShot(clip);
}

void UIKillWnd::Update() {
    if (!isOpen) return;
    if (!shown.show) {
        Close(std::any{});
        return;
    }
    // The counter moves only while a clip is pending: the first update makes it 1, the second
    // makes it 2 and plays the clip.
    if (m_clipPending && ++m_framesOpen >= 2) PlayClip();
    // The loads are polled, so a slow picture appears late without holding up the animation or the
    // closing.
    if (title && !title->sprite() && req1.isDone() && req1.sprite()) title->SetSprite(req1.sprite());
    if (killSerialIg && !killSerialIg->sprite() && req2.isDone() && req2.sprite())
        killSerialIg->SetSprite(req2.sprite());
    closeTime += Engine::Time::deltaTime();
    if (closeTime > CLOSE_SECONDS) Close(std::any{});
}

}  // namespace Vermio::UI::PVE
