// HeadlessViews: the real arena views attached to an arena that a tool or a test steps itself
// (arena-run, determinism tests). It starts a headless engine (virtual clock, null drawing)
// with a camera, installs ArenaViews, and renders one engine frame per call: the views follow
// their entities, animations run, the camera follows and zooms - everything a rendered frame
// does, without a window.
#pragma once

#include <memory>

namespace Engine {
class HeadlessScope;
}

namespace Vermio::Game::View {

class HeadlessViews {
public:
    HeadlessViews();   // engine, camera, views installed (call before GameManager::CreateGame)
    ~HeadlessViews();  // views uninstalled, engine shut down (release the game first)
    HeadlessViews(const HeadlessViews&) = delete;
    HeadlessViews& operator=(const HeadlessViews&) = delete;

    void RenderFrame(float deltaTime);  // one engine frame of deltaTime seconds
    long long FramesRendered() const { return m_frames; }

private:
    std::unique_ptr<Engine::HeadlessScope> m_scope;
    long long m_frames = 0;
};

}  // namespace Vermio::Game::View
