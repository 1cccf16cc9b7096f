// ParticleSystem: a simple emitter of sprite particles drawn like a sprite renderer.
// Particles are born at the emitter (inside shapeRadius) with a random lifetime, speed, size,
// rotation and colour between the given bounds, move in a straight line (plus gravity), and
// scale and tint over their life from the start values towards sizeOverLifetime and
// colorOverLifetime. In World space they stay where they were born when the emitter moves (a
// trail); in Local space they move with it. Simulation runs in Update with scaled time and
// never allocates after Awake (maxParticles slots are reserved).
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Math.h"
#include "Engine/SpriteRenderer.h"

namespace Engine {

struct MinMax {  // a value drawn uniformly between min and max
    float min = 0, max = 0;
    MinMax() = default;
    MinMax(float v) : min(v), max(v) {}
    MinMax(float lo, float hi) : min(lo), max(hi) {}
};

class ParticleSystem : public Renderer {
public:
    enum class SimulationSpace : std::uint8_t { Local, World };

    // ---- main ----
    float duration = 5;  // seconds of one emission cycle
    bool loop = true;
    bool playOnAwake = true;
    MinMax startLifetime{1.0f};
    float startLifetimeMultiplier = 1;  // scales every new particle's lifetime
    MinMax startSpeed{1.0f};            // world units per second
    MinMax startSize{0.2f};             // world units
    MinMax startRotation{0.0f};         // degrees
    MinMax angularVelocity{0.0f};       // degrees per second
    Color startColorMin = Color::white(), startColorMax = Color::white();
    Vector2 gravity;  // world units per second squared
    SimulationSpace simulationSpace = SimulationSpace::World;
    int maxParticles = 200;  // read once, at Awake
    // ---- emission and shape ----
    float rateOverTime = 10;     // particles per second
    float rateOverDistance = 0;  // particles per world unit the emitter moves
    float shapeRadius = 0;       // birth inside this circle
    float shapeAngle = 360;      // directions within this cone around the emitter's up (degrees)
    // ---- over lifetime (start -> end, linear) ----
    float sizeOverLifetime = 1;                // size multiplier at the end of life
    Color colorOverLifetime = Color::white();  // tint at the end of life (multiplies start colour)
    // ---- look ----
    Sprite* sprite = nullptr;  // nullptr: a soft round dot

    void Play();                    // starts (or resumes) emitting
    void Stop(bool clear = false);  // stops emitting; live particles fade out unless clear
    void Clear();
    void Emit(int count);          // now, whatever the state
    void Simulate(float seconds);  // advances by `seconds` (tests and warm-up)
    bool isPlaying() const { return m_playing; }
    bool isEmitting() const { return m_playing; }
    int particleCount() const { return static_cast<int>(m_alive); }
    void SetRandomSeed(std::uint32_t seed) { m_rng = seed ? seed : 1; }

    void Awake() override;
    void Update() override;
    void DrawWorld(detail::WorldPainter& painter) override;

private:
    struct Particle {
        Vector2 position, velocity;
        float age = 0, lifetime = 1, size = 1, rotation = 0, spin = 0;
        Color color;
    };
    float RandomRange(float lo, float hi);
    void SpawnOne(Vector2 emitterWorld, float emitterRotation);

    std::vector<Particle> m_particles;  // first m_alive are live
    std::size_t m_alive = 0;
    bool m_playing = false;
    float m_cycleTime = 0;
    float m_emitDebt = 0;
    Vector2 m_lastEmitterPos;
    bool m_hasLastPos = false;
    std::uint32_t m_rng = 0x9E3779B9u;
};

}  // namespace Engine
