// Everything drawn is registered while enabled, so drawing never walks the whole scene.
#pragma once

#include <cstdint>
#include <vector>

namespace Engine {
class Renderer;
class Camera;
}  // namespace Engine

namespace Engine::detail {

struct RendererRegistry {
    static RendererRegistry& Get();
    void Add(Renderer* r);
    void Remove(Renderer* r);
    static void SetVisible(Renderer& r, bool visible);
    static std::uint64_t Sequence(const Renderer& r);

    std::vector<Renderer*> renderers;
    std::vector<Camera*> cameras;
    std::uint64_t nextSequence = 1;
};

}  // namespace Engine::detail
