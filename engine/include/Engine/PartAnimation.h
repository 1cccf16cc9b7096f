// PartAnimation: named clips that animate the parts of an object, in the manner of a skeletal
// 2D animation: each track moves one part (the object itself or a child found by name) along
// keyframes of one channel: x or y, uniform scale, rotation or alpha. Positions and rotation are
// offsets from the part's rest pose and scale multiplies its rest scale (the rest pose is taken
// when a clip first plays, so layouts stay in charge of where parts sit); alpha goes through a
// CanvasGroup on the part, added when the clip first plays. Clips play one at a time on the
// component (the "track 0" of a skeletal runtime), once or looping; onComplete tells when a
// one-shot clip ended. Sampling allocates nothing; parts are resolved when a clip first plays.
//
//   auto* anim = go->AddComponent<Engine::PartAnimation>();
//   anim->AddClip({.name = "showit", .duration = 0.3f, .tracks = {
//       {.part = "", .channel = AnimChannel::Alpha, .keys = {{0, 0}, {0.3f, 1}}},
//       {.part = "", .channel = AnimChannel::Scale, .keys = {{0, 1.6f}, {0.3f, 1, Ease::OutBack}}}}});
//   anim->Play("showit");
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Engine/Component.h"
#include "Engine/Event.h"
#include "Engine/Ref.h"
#include "Engine/Tween.h"

namespace Engine {

class Transform;
class CanvasGroup;

enum class AnimChannel { PosX, PosY, Scale, Rotation, Alpha };

struct AnimKey {
    float time = 0;  // seconds from the clip's start
    float value = 0;
    Ease ease = Ease::Linear;  // the curve from the previous key to this one
};

struct AnimTrack {
    std::string part;  // child name (searched in the whole subtree); empty: the object
    AnimChannel channel = AnimChannel::PosX;
    std::vector<AnimKey> keys;  // by rising time; before the first key its value holds
};

struct AnimClip {
    std::string name;
    float duration = 0;  // 0: the last key's time
    bool loop = false;
    std::vector<AnimTrack> tracks;
};

class PartAnimation : public Component {
public:
    bool unscaledTime = false;             // true: plays on while the game's time scale is 0
    Event<const std::string&> onComplete;  // a one-shot clip reached its end (clip name)

    void AddClip(AnimClip clip);  // replaces a clip of the same name
    bool HasClip(std::string_view name) const;
    bool Play(std::string_view name);  // from its start; false for an unknown clip
    bool Play(std::string_view name, bool loop);
    void Stop();              // stays at the current pose
    void Sample(float time);  // poses the current clip at `time`

    bool IsPlaying() const { return m_playing; }
    const std::string& CurrentClip() const;  // "" when none played yet
    float Time() const { return m_time; }

    void Update() override;

    static float Evaluate(const AnimTrack& track, float time);  // the track's value at time

private:
    struct Bound {
        Ref<Transform> transform;
        Ref<CanvasGroup> group;
        Vector2 restPosition;
        Vector2 restScale{1, 1};
        float restRotation = 0;
    };
    struct Entry {
        AnimClip clip;
        std::vector<Bound> parts;  // one per track, resolved on first play
        bool resolved = false;
    };
    void Resolve(Entry& e);
    void Apply(Entry& e, float time);

    std::vector<Entry> m_clips;
    int m_current = -1;
    float m_time = 0;
    bool m_playing = false;
    bool m_loop = false;
};

}  // namespace Engine
