// Tween: animates a float or a Vector2 over time (easing curves from tweeny).
// A tween belongs to a host GameObject and is advanced in the host's Update, once per
// rendered frame, with scaled time (or unscaled on request). It ends with its host: when the
// host is destroyed, and by default when the host becomes inactive (pooled objects are
// deactivated on release, and an old animation must not resume on a reused object). The
// completion callback runs after the final value was applied; a cancelled tween calls
// neither again. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "Engine/Math.h"
#include "Engine/Ref.h"

namespace Engine {

class GameObject;
class Transform;
class Component;

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    InOutBack,
    OutBounce,
    OutElastic,
};

struct TweenOptions {
    Ease ease = Ease::OutQuad;        // the usual default of tweening kits
    float delay = 0;                  // seconds before it starts moving
    bool unscaledTime = false;        // true: runs on while timeScale is 0
    bool pauseWhileInactive = false;  // true: waits while the host is inactive instead of ending
};

class TweenHandle {
public:
    TweenHandle() = default;
    bool IsRunning() const;  // started and neither finished nor cancelled
    void Cancel();           // no more updates, no completion
    explicit operator bool() const { return IsRunning(); }

private:
    friend struct TweenAccess;
    Ref<Component> m_runner;
    std::uint64_t m_id = 0;
};

namespace Tween {

using FloatSetter = std::function<void(float)>;
using VectorSetter = std::function<void(Vector2)>;
using Done = std::function<void()>;

// Calls set with values from `from` to `to` over `duration` seconds (the first call on the
// host's next Update). A null host or a duration <= 0 applies `to` on that first update.
TweenHandle Float(GameObject* host, float from, float to, float duration, FloatSetter set, Done done = {},
                  TweenOptions options = {});
TweenHandle Vector(GameObject* host, Vector2 from, Vector2 to, float duration, VectorSetter set, Done done = {},
                   TweenOptions options = {});

// Transform helpers; the start value is read when the tween starts moving (after its delay).
TweenHandle MoveTo(Transform* target, Vector2 worldPosition, float duration, Done done = {}, TweenOptions options = {});
TweenHandle LocalMoveTo(Transform* target, Vector2 localPosition, float duration, Done done = {},
                        TweenOptions options = {});
TweenHandle ScaleTo(Transform* target, Vector2 localScale, float duration, Done done = {}, TweenOptions options = {});

void CancelAll(GameObject* host);    // every tween of the host
int Count(GameObject* host);         // running tweens of the host
float Evaluate(Ease ease, float t);  // the curve at t in 0..1 (0 -> 0, 1 -> 1)

}  // namespace Tween
}  // namespace Engine
