/*
 * Moves named parts of a picture along keyed tracks. Play picks a clip by name, binds its tracks
 * to transforms on first use and shows time 0; Update then advances the clock, and Apply writes
 * each track's value onto its part. Position, scale and rotation are relative to the rest pose
 * stored at binding, so frames do not add up. Binding happens only in Play, so Sample does nothing
 * before a clip was played.
 */
#include "Engine/PartAnimation.h"

#include <algorithm>

#include "Engine/Canvas.h"
#include "Engine/GameObject.h"
#include "Engine/Time.h"
#include "Engine/Transform.h"

namespace Engine {

void PartAnimation::AddClip(AnimClip clip) {
    // Without a duration the clip lasts until its latest key: tracks ending at 0.4 and 0.7 give
    // 0.7. Only the last key of a track is read, so keys must be in ascending time order.
    if (clip.duration <= 0) {
        for (const AnimTrack& t : clip.tracks)
            if (!t.keys.empty()) clip.duration = std::max(clip.duration, t.keys.back().time);
    }
    for (Entry& e : m_clips) {
        if (e.clip.name != clip.name) continue;
        // Replacing in place keeps the indices, so m_current stays valid. The next Play binds the
        // new tracks; until then Apply has no parts to move.
        e.clip = std::move(clip);
        e.parts.clear();
        e.resolved = false;
        return;
    }
    m_clips.push_back(Entry{std::move(clip), {}, false});
}

bool PartAnimation::HasClip(std::string_view name) const {
    return std::any_of(m_clips.begin(), m_clips.end(), [name](const Entry& e) { return e.clip.name == name; });
}

bool PartAnimation::Play(std::string_view name) {
    for (const Entry& e : m_clips)
        if (e.clip.name == name) return Play(name, e.clip.loop);
    return false;
}

bool PartAnimation::Play(std::string_view name, bool loop) {
    for (std::size_t i = 0; i < m_clips.size(); ++i) {
        if (m_clips[i].clip.name != name) continue;
        m_current = static_cast<int>(i);
        m_time = 0;
        m_loop = loop;
        m_playing = true;
        Resolve(m_clips[i]);
        Apply(m_clips[i], 0);
        return true;
    }
    return false;
}

void PartAnimation::Stop() { m_playing = false; }

const std::string& PartAnimation::CurrentClip() const {
    static const std::string none;
    return m_current >= 0 ? m_clips[static_cast<std::size_t>(m_current)].clip.name : none;
}

// Takes the time as given, without wrapping or clamping, and leaves m_playing alone, so a running
// clip carries on from here.
void PartAnimation::Sample(float time) {
    if (m_current < 0) return;
    m_time = time;
    Apply(m_clips[static_cast<std::size_t>(m_current)], time);
}

void PartAnimation::Resolve(Entry& e) {
    if (e.resolved) return;
    e.parts.clear();
    e.parts.reserve(e.clip.tracks.size());
    for (const AnimTrack& track : e.clip.tracks) {
        Bound b;
        Transform* t = track.part.empty() ? transform() : nullptr;
        if (t == nullptr) {
            // Any depth: parts of a generated picture sit in their own small trees.
            for (Transform* candidate : gameObject()->GetComponentsInChildren<Transform>(true)) {
                if (candidate->gameObject()->name() != track.part) continue;
                t = candidate;
                break;
            }
        }
        if (t != nullptr) {
            b.transform = Ref<Transform>(t);
            // The pose at the clip's first Play is its rest pose; later plays reuse it, so
            // replaying does not drift.
            b.restPosition = t->localPosition;
            b.restScale = t->localScale;
            b.restRotation = t->localRotation;
            if (track.channel == AnimChannel::Alpha) {
                CanvasGroup* g = t->gameObject()->GetComponent<CanvasGroup>();
                if (g == nullptr) g = t->gameObject()->AddComponent<CanvasGroup>();
                b.group = Ref<CanvasGroup>(g);
            }
        }
        // Pushed even when no part was found, so that parts[i] still belongs to tracks[i]; Apply
        // skips the empty one.
        e.parts.push_back(b);
    }
    e.resolved = true;
}

// Holds the first value before the first key and the last value after the last. Between two keys
// the later key's ease shapes the way: linear from 0 at 0 s to 10 at 0.5 s gives 5 at 0.25 s.
float PartAnimation::Evaluate(const AnimTrack& track, float time) {
    const std::vector<AnimKey>& k = track.keys;
    if (k.empty()) return 0;
    if (time <= k.front().time) return k.front().value;
    for (std::size_t i = 1; i < k.size(); ++i) {
        if (time > k[i].time) continue;
        const float span = k[i].time - k[i - 1].time;
        const float t = span > 0 ? (time - k[i - 1].time) / span : 1.0f;
        return k[i - 1].value + (k[i].value - k[i - 1].value) * Tween::Evaluate(k[i].ease, t);
    }
    return k.back().value;
}

void PartAnimation::Apply(Entry& e, float time) {
    for (std::size_t i = 0; i < e.clip.tracks.size() && i < e.parts.size(); ++i) {
        const AnimTrack& track = e.clip.tracks[i];
        Bound& b = e.parts[i];
        Transform* t = b.transform.Get();
        if (t == nullptr) continue;
        const float v = Evaluate(track, time);
        switch (track.channel) {
            case AnimChannel::PosX: t->localPosition.x = b.restPosition.x + v; break;
            case AnimChannel::PosY: t->localPosition.y = b.restPosition.y + v; break;
            // Scale is a factor, not an offset: a rest scale of 0.5 and a value of 1.2 give 0.6.
            case AnimChannel::Scale: t->localScale = b.restScale * v; break;
            case AnimChannel::Rotation: t->localRotation = b.restRotation + v; break;
            case AnimChannel::Alpha:
                if (CanvasGroup* g = b.group.Get()) g->alpha = std::clamp(v, 0.0f, 1.0f);
                break;
        }
    }
}

void PartAnimation::Update() {
    if (!m_playing || m_current < 0) return;
    Entry& e = m_clips[static_cast<std::size_t>(m_current)];
    m_time += unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    const float d = e.clip.duration;
    if (m_time >= d) {
        // Subtracting keeps the overshoot, so 2.3 s into a 1 s loop continues at 0.3. A zero
        // duration would never leave the loop, so such a clip ends like a one-shot.
        if (m_loop && d > 0) {
            while (m_time >= d) m_time -= d;
        } else {
            m_time = d;
            m_playing = false;
            // The final pose is in place and m_playing is cleared before the handler runs, so it
            // may start another clip; returning keeps this clip from being applied over it.
            Apply(e, d);
            if (onComplete) onComplete(e.clip.name);
            return;
        }
    }
    Apply(e, m_time);
}

}  // namespace Engine
