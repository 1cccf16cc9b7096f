// The game's real views for --views real. arena-run links no drawing and has none;
// arena-run-views, the same tool built with the views, renders them headless.
#pragma once

#include <memory>

namespace ArenaRun {

class RealViews {
public:
    virtual ~RealViews() = default;
    virtual void RenderFrame(float deltaTime) = 0;  // one engine frame
};

bool HasRealViews();
// Starts a headless engine with the views installed (before the game is created); nullptr
// without views.
std::unique_ptr<RealViews> StartRealViews();

}  // namespace ArenaRun
