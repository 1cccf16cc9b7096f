/*
 * Simulates and draws a pool of short-lived sprites. Live particles stay packed in the first
 * m_alive slots of m_particles, so a spawn appends, a death swaps in the last live one, and
 * drawing walks a prefix. Simulate first ages and moves what exists, then, while playing, turns
 * elapsed time and distance travelled into spawns at the emitter's transform. Drawing leaves the
 * particles unchanged, derives size and colour from their age, and tells the registry whether one
 * of them fell inside the view.
 */
#include "Engine/Particles.h"

#include <algorithm>
#include <cmath>

#include "Engine/SpriteFactory.h"
#include "Engine/Time.h"
#include "Engine/Transform.h"
#include "render/Painter.h"
#include "render/Registry.h"

namespace Engine {

// The top 24 bits give t in [0, 1), which a float holds exactly. A state of zero would stay zero
// and return lo every time, so m_rng must be seeded non-zero.
float ParticleSystem::RandomRange(float lo, float hi) {
    // xorshift32: cosmetic randomness of its own, never the arena's generator.
    m_rng ^= m_rng << 13;
    m_rng ^= m_rng >> 17;
    m_rng ^= m_rng << 5;
    const float t = static_cast<float>(m_rng >> 8) / static_cast<float>(1u << 24);
    return lo + (hi - lo) * t;
}

void ParticleSystem::Awake() {
    m_particles.resize(static_cast<std::size_t>(std::max(1, maxParticles)));
    if (playOnAwake) Play();
}

// Calling this while already playing keeps the cycle time. The last position is forgotten so that
// a move made in the meantime does not count as distance travelled.
void ParticleSystem::Play() {
    if (!m_playing) m_cycleTime = 0;
    m_playing = true;
    m_hasLastPos = false;
}

// Without clear, the live particles go on moving and ageing in Simulate until they expire.
void ParticleSystem::Stop(bool clear) {
    m_playing = false;
    m_emitDebt = 0;
    if (clear) Clear();
}

void ParticleSystem::Clear() { m_alive = 0; }

void ParticleSystem::SpawnOne(Vector2 emitterWorld, float emitterRotation) {
    // A full pool drops the spawn; live particles are not recycled early.
    if (m_alive >= m_particles.size()) return;
    Particle& p = m_particles[m_alive++];
    // Half the angle goes to each side of straight up: 90 with no rotation gives directions from
    // 45 to 135 degrees.
    const float spread = Mathf::Clamp(shapeAngle, 0.0f, 360.0f) * 0.5f;
    const float dirDeg = 90.0f + emitterRotation + RandomRange(-spread, spread);
    const Vector2 dir{std::cos(dirDeg * Mathf::Deg2Rad), std::sin(dirDeg * Mathf::Deg2Rad)};
    Vector2 offset;
    if (shapeRadius > 0) {
        const float a = RandomRange(0, 2 * Mathf::PI);
        // The square root spreads births evenly over the disc; a plain random radius would crowd
        // them at the centre.
        const float r = shapeRadius * std::sqrt(RandomRange(0, 1));
        offset = {std::cos(a) * r, std::sin(a) * r};
    }
    // Local-space particles live relative to the emitter; world-space ones where they were born.
    p.position = simulationSpace == SimulationSpace::World ? emitterWorld + offset : offset;
    p.velocity = dir * RandomRange(startSpeed.min, startSpeed.max);
    if (simulationSpace == SimulationSpace::Local) {
        // DrawWorld applies the emitter's transform to local positions, so its rotation is taken
        // out here or it would count twice.
        const float rad = -emitterRotation * Mathf::Deg2Rad;  // store local velocity
        p.velocity = {p.velocity.x * std::cos(rad) - p.velocity.y * std::sin(rad),
                      p.velocity.x * std::sin(rad) + p.velocity.y * std::cos(rad)};
    }
    p.age = 0;
    // The floor keeps age / lifetime in DrawWorld from dividing by zero.
    p.lifetime =
        std::max(0.001f, RandomRange(startLifetime.min, startLifetime.max) * std::max(0.0f, startLifetimeMultiplier));
    p.size = RandomRange(startSize.min, startSize.max);
    p.rotation = RandomRange(startRotation.min, startRotation.max);
    p.spin = RandomRange(angularVelocity.min, angularVelocity.max);
    const float t = RandomRange(0, 1);
    p.color = Color::Lerp(startColorMin, startColorMax, t);
}

void ParticleSystem::Emit(int count) {
    // Lets Emit work before Awake has sized the pool.
    if (m_particles.empty()) m_particles.resize(static_cast<std::size_t>(std::max(1, maxParticles)));
    const Vector2 pos = transform()->position();
    const float rot = transform()->rotation();
    for (int i = 0; i < count; ++i) SpawnOne(pos, rot);
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0 || m_particles.empty()) return;
    // Age and move; dead particles are swapped out so the live ones stay packed.
    for (std::size_t i = 0; i < m_alive;) {
        Particle& p = m_particles[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // Slot i now holds a particle not yet aged this step, so i must not advance.
            p = m_particles[--m_alive];
            continue;
        }
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        p.rotation += p.spin * dt;
        ++i;
    }
    if (!m_playing) return;
    m_cycleTime += dt;
    if (!loop && m_cycleTime >= duration) {
        m_playing = false;
        return;
    }
    const Vector2 pos = transform()->position();
    const float rot = transform()->rotation();
    float due = rateOverTime * dt;
    if (rateOverDistance > 0 && m_hasLastPos) due += rateOverDistance * Vector2::Distance(pos, m_lastEmitterPos);
    m_lastEmitterPos = pos;
    m_hasLastPos = true;
    m_emitDebt += due;
    // Whole particles spawn and the fraction carries over: a rate of 10 with dt 0.25 owes 2.5, so
    // two spawn now and three on the next step.
    while (m_emitDebt >= 1) {
        m_emitDebt -= 1;
        SpawnOne(pos, rot);
    }
}

void ParticleSystem::DrawWorld(detail::WorldPainter& painter) {
    if (m_alive == 0) return;
    // One fallback sprite, built on first need and shared by the systems that have none of their
    // own.
    static std::shared_ptr<Sprite> dot = SpriteFactory::SoftDot(32);
    const Sprite& s = sprite ? *sprite : *dot;
    Texture* tex = s.texture();
    const Rect uv = s.rect();
    const detail::Affine& space = painter.spaceToDevice();
    const detail::Affine local =
        simulationSpace == SimulationSpace::Local ? detail::Affine::Of(*transform()) : detail::Affine{};
    const Rect& view = painter.visibleSpace;
    bool any = false;
    for (std::size_t i = 0; i < m_alive; ++i) {
        const Particle& p = m_particles[i];
        const float t = p.age / p.lifetime;
        const float size = p.size * Mathf::LerpUnclamped(1.0f, sizeOverLifetime, t);
        const Vector2 center = local.Apply(p.position);
        const float half = size * 0.5f;
        if (center.x + half < view.xMin() || center.x - half > view.xMax() || center.y + half < view.yMin() ||
            center.y - half > view.yMax())
            continue;
        any = true;
        const Color c = p.color * Color::Lerp(Color::white(), colorOverLifetime, t);
        const float rad = p.rotation * Mathf::Deg2Rad;
        const float cs = std::cos(rad), sn = std::sin(rad);
        // The emitter's transform has moved only the centre, so its scale and rotation do not
        // change the quad itself.
        const detail::Affine m = space * detail::Affine{cs, -sn, center.x, sn, cs, center.y};
        painter.DrawSprite(m, tex, {-half, -half, size, size}, uv, c);
    }
    detail::RendererRegistry::SetVisible(*this, any);
}

}  // namespace Engine
