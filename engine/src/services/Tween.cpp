/*
 * Animates values over time by means of a hidden TweenRunner component on the host object. Each
 * public tween function packs its start, target and callbacks into an Entry through Start, which
 * finds or adds the runner and returns a handle made of the runner and an id. The runner's Update
 * then steps its live entries: wait out the delay, read the start value, feed eased values to the
 * setter, and at the end set the exact target and call done. Entries are marked dead first and
 * erased later, so callbacks may add or cancel tweens in the middle of an update.
 */
#include "Engine/Tween.h"

#include <tweeny/tweeny.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "Engine/Component.h"
#include "Engine/GameObject.h"
#include "Engine/Log.h"
#include "Engine/Time.h"
#include "Engine/Transform.h"

namespace Engine {
namespace {

using Curve = tweeny::tween<float, float>;

// A template because tweeny's easings are objects of different types, which one variable could not
// hold. The easing is passed twice, once for x and once for y.
template <typename E>
Curve MakeCurve(Vector2 from, Vector2 to, E easing) {
    // Progress is set by seek(0..1); the duration in tweeny's units only fixes its resolution.
    return tweeny::from(from.x, from.y).to(to.x, to.y).during(1000000u).via(easing, easing);
}

Curve MakeCurve(Ease ease, Vector2 from, Vector2 to) {
    using E = tweeny::easing;
    switch (ease) {
        case Ease::Linear: return MakeCurve(from, to, E::linear);
        case Ease::InQuad: return MakeCurve(from, to, E::quadraticIn);
        case Ease::OutQuad: return MakeCurve(from, to, E::quadraticOut);
        case Ease::InOutQuad: return MakeCurve(from, to, E::quadraticInOut);
        case Ease::InCubic: return MakeCurve(from, to, E::cubicIn);
        case Ease::OutCubic: return MakeCurve(from, to, E::cubicOut);
        case Ease::InOutCubic: return MakeCurve(from, to, E::cubicInOut);
        case Ease::InSine: return MakeCurve(from, to, E::sinusoidalIn);
        case Ease::OutSine: return MakeCurve(from, to, E::sinusoidalOut);
        case Ease::InOutSine: return MakeCurve(from, to, E::sinusoidalInOut);
        case Ease::InBack: return MakeCurve(from, to, E::backIn);
        case Ease::OutBack: return MakeCurve(from, to, E::backOut);
        case Ease::InOutBack: return MakeCurve(from, to, E::backInOut);
        case Ease::OutBounce: return MakeCurve(from, to, E::bounceOut);
        case Ease::OutElastic: return MakeCurve(from, to, E::elasticOut);
    }
    // Reached only by a value outside the cases above; it moves like OutQuad.
    return MakeCurve(from, to, E::quadraticOut);
}

struct Entry {
    std::uint64_t id = 0;
    float duration = 0;
    float delay = 0;
    float elapsed = 0;
    TweenOptions options;
    std::function<Vector2()> from;  // read when the tween starts moving
    Vector2 to;
    Tween::VectorSetter set;
    Tween::Done done;
    std::optional<Curve> curve;  // made when it starts
    bool dead = false;
};

// One counter serves the runners of all hosts, and the increment comes before use, so the first id
// is 1 and 0 is not handed out.
std::uint64_t g_nextId = 0;

// Hidden on the host; advances its tweens in Update and ends them with the host.
class TweenRunner final : public Component {
public:
    std::uint64_t Add(std::unique_ptr<Entry> entry) {
        entry->id = ++g_nextId;
        const std::uint64_t id = entry->id;
        m_entries.push_back(std::move(entry));
        return id;
    }

    bool Running(std::uint64_t id) const {
        return std::any_of(m_entries.begin(), m_entries.end(), [&](const auto& e) { return e->id == id && !e->dead; });
    }

    // The value stays where the last step left it: neither the target is set nor done called. An
    // unknown or finished id changes nothing.
    void Cancel(std::uint64_t id) {
        for (auto& e : m_entries)
            if (e->id == id) e->dead = true;
        Compact();
    }

    void CancelAll() {
        for (auto& e : m_entries) e->dead = true;
        Compact();
    }

    int Count() const {
        return static_cast<int>(
            std::count_if(m_entries.begin(), m_entries.end(), [](const auto& e) { return !e->dead; }));
    }

    void Update() override {
        const float scaled = Time::deltaTime(), unscaled = Time::unscaledDeltaTime();
        // While this is above zero Compact erases nothing. A callback that cancels a tween
        // therefore neither shifts the indexes of the loop below nor frees the entry whose Step is
        // still running.
        ++m_updating;
        // Tweens added by a callback wait for the next frame; entries are stable pointers.
        const std::size_t count = m_entries.size();
        for (std::size_t i = 0; i < count; ++i) {
            Entry* e = m_entries[i].get();
            if (!e->dead) Step(*e, e->options.unscaledTime ? unscaled : scaled);
        }
        --m_updating;
        Compact();
    }

    // Entries with pauseWhileInactive keep their delay and elapsed time for later; the others end
    // here without a last set or a call to done.
    void OnDisable() override {
        for (auto& e : m_entries)
            if (!e->options.pauseWhileInactive) e->dead = true;
        Compact();
    }

    void OnDestroy() override { CancelAll(); }

private:
    void Step(Entry& e, float dt) {
        if (e.delay > 0) {
            // With a delay of 0.1 and frames of 0.03 the fourth frame leaves -0.02, so 0.02 goes
            // on as movement and the start does not slip to a frame boundary.
            e.delay -= dt;
            if (e.delay > 0) return;
            dt = -e.delay;  // the rest of this frame counts as movement
        }
        // Reading the start here, after the delay, lets a tween begin from where its target is by
        // then and not from where it was when the tween was requested.
        if (!e.curve) e.curve = MakeCurve(e.options.ease, e.from(), e.to);
        e.elapsed += dt;
        // Written as a negation so that a zero, negative or NaN duration finishes in the first
        // step and never reaches the division below.
        const bool finished = !(e.duration > 0) || e.elapsed >= e.duration;
        if (finished) {
            e.dead = true;  // before the callbacks: they may cancel or add tweens
            // Sets the target itself, not a curve value, so rounding leaves no remainder. It runs
            // before done, which can thus rely on the final value being set.
            if (e.set) e.set(e.to);
            if (e.done) e.done();
            return;
        }
        // Progress is a fraction: 0.3 elapsed of 1.2 seeks to 0.25. The true keeps tweeny from
        // running step callbacks of its own.
        const auto values = e.curve->seek(e.elapsed / e.duration, true);
        if (e.set) e.set(Vector2(values[0], values[1]));
    }

    // Does nothing during Update, which calls it again once its loop is over, so what callbacks
    // marked dead goes then.
    void Compact() {
        if (m_updating == 0) std::erase_if(m_entries, [](const auto& e) { return e->dead; });
    }

    std::vector<std::unique_ptr<Entry>> m_entries;
    int m_updating = 0;
};

// Queries and cancelling pass create as false, so asking about a host without tweens does not add
// a component to it. A host under destruction counts as having no runner.
TweenRunner* RunnerOf(GameObject* host, bool create) {
    if (!host || host->isDestroying()) return nullptr;
    if (auto* r = host->GetComponent<TweenRunner>()) return r;
    return create ? host->AddComponent<TweenRunner>() : nullptr;
}

}  // namespace

// TweenRunner is local to this file, so a handle stores it as a plain Component. The cast in
// Runner rests on Make having put a TweenRunner there.
struct TweenAccess {
    static TweenHandle Make(TweenRunner* runner, std::uint64_t id) {
        TweenHandle h;
        h.m_runner = Ref<Component>(runner);
        h.m_id = id;
        return h;
    }
    static TweenRunner* Runner(const TweenHandle& h) { return static_cast<TweenRunner*>(h.m_runner.Get()); }
    static std::uint64_t Id(const TweenHandle& h) { return h.m_id; }
};

// Already false inside the tween's own done callback, because Step marks the entry dead before
// calling it.
bool TweenHandle::IsRunning() const {
    const TweenRunner* r = TweenAccess::Runner(*this);
    return r && r->Running(m_id);
}

void TweenHandle::Cancel() {
    if (TweenRunner* r = TweenAccess::Runner(*this)) r->Cancel(m_id);
}

namespace Tween {
namespace {

TweenHandle Start(GameObject* host, std::function<Vector2()> from, Vector2 to, float duration, VectorSetter set,
                  Done done, TweenOptions options) {
    TweenRunner* runner = RunnerOf(host, true);
    if (!runner) {
        Log::Warning("Tween: no host object (or it is being destroyed); nothing animates");
        return {};
    }
    // The delay is copied out of options because Step counts it down.
    auto e = std::make_unique<Entry>();
    e->duration = duration;
    e->delay = options.delay;
    e->options = options;
    e->from = std::move(from);
    e->to = to;
    e->set = std::move(set);
    e->done = std::move(done);
    const std::uint64_t id = runner->Add(std::move(e));
    return TweenAccess::Make(runner, id);
}

template <typename Read, typename Write>
TweenHandle OnTransform(Transform* target, Vector2 value, float duration, Done done, TweenOptions options, Read read,
                        Write write) {
    if (!target) {
        Log::Warning("Tween: no transform to animate");
        return {};
    }
    // The callbacks hold a Ref and test it on each use instead of keeping the raw pointer: once it
    // is empty, writes are dropped and a start not yet read becomes the zero vector.
    Ref<Transform> ref(target);
    return Start(
        target->gameObject(), [ref, read] { return ref ? read(*ref.Get()) : Vector2(); }, value, duration,
        [ref, write](Vector2 v) {
            if (Transform* t = ref.Get()) write(*t, v);
        },
        std::move(done), options);
}

}  // namespace

// The number travels in x with y fixed at 0, so floats and vectors share one kind of entry and
// curve.
TweenHandle Float(GameObject* host, float from, float to, float duration, FloatSetter set, Done done,
                  TweenOptions options) {
    return Start(
        host, [from] { return Vector2(from, 0); }, Vector2(to, 0), duration,
        [set = std::move(set)](Vector2 v) {
            if (set) set(v.x);
        },
        std::move(done), options);
}

TweenHandle Vector(GameObject* host, Vector2 from, Vector2 to, float duration, VectorSetter set, Done done,
                   TweenOptions options) {
    return Start(
        host, [from] { return from; }, to, duration, std::move(set), std::move(done), options);
}

// Reads and writes through position() and SetPosition, whereas LocalMoveTo works on localPosition
// directly.
TweenHandle MoveTo(Transform* target, Vector2 worldPosition, float duration, Done done, TweenOptions options) {
    return OnTransform(
        target, worldPosition, duration, std::move(done), options, [](Transform& t) { return t.position(); },
        [](Transform& t, Vector2 v) { t.SetPosition(v); });
}

TweenHandle LocalMoveTo(Transform* target, Vector2 localPosition, float duration, Done done, TweenOptions options) {
    return OnTransform(
        target, localPosition, duration, std::move(done), options, [](Transform& t) { return t.localPosition; },
        [](Transform& t, Vector2 v) { t.localPosition = v; });
}

TweenHandle ScaleTo(Transform* target, Vector2 localScale, float duration, Done done, TweenOptions options) {
    return OnTransform(
        target, localScale, duration, std::move(done), options, [](Transform& t) { return t.localScale; },
        [](Transform& t, Vector2 v) { t.localScale = v; });
}

void CancelAll(GameObject* host) {
    if (TweenRunner* r = RunnerOf(host, false)) r->CancelAll();
}

// Counts tweens still in their delay or paused as well as moving ones.
int Count(GameObject* host) {
    const TweenRunner* r = RunnerOf(host, false);
    return r ? r->Count() : 0;
}

// The eased share of the way from 0 to 1: InQuad at 0.5 gives 0.25. Only t is clamped; the back
// and elastic curves may return values outside 0 to 1 on their way.
float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    if (t >= 1.0f) return 1.0f;
    // Part animations ask every frame: one unit curve per ease, made on first use (a tweeny
    // curve holds its points on the heap).
    static std::optional<Curve> unit[static_cast<std::size_t>(Ease::OutElastic) + 1];
    const std::size_t i = static_cast<std::size_t>(ease);
    // An index past OutElastic has no slot in the array, so it gets a curve built for this one
    // call.
    if (i >= std::size(unit)) return MakeCurve(ease, Vector2(0, 0), Vector2(1, 0)).seek(t, true)[0];
    if (!unit[i]) unit[i].emplace(MakeCurve(ease, Vector2(0, 0), Vector2(1, 0)));
    return unit[i]->seek(t, true)[0];
}

}  // namespace Tween
}  // namespace Engine
