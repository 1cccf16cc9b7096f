/*
 * Puts the headless views behind the RealViews interface; the object that StartRealViews returns
 * owns them and passes each rendered frame on.
 */
#include "RealViews.h"

#include "view/HeadlessViews.h"

namespace ArenaRun {
namespace {

class Headless final : public RealViews {
public:
    void RenderFrame(float deltaTime) override { m_views.RenderFrame(deltaTime); }

private:
    Vermio::Game::View::HeadlessViews m_views;
};

}  // namespace

bool HasRealViews() { return true; }
std::unique_ptr<RealViews> StartRealViews() { return std::make_unique<Headless>(); }

}  // namespace ArenaRun
