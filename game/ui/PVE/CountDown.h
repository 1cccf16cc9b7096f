// CountDown: one power-up indicator of the HUD: its icon (bgPic) and a draining ring (cdPic,
// a radial fill of leftTime / allTime). setAllTime starts it and shows it; it hides itself once
// less than 0.1 s is left.
#pragma once

#include "Engine/Component.h"

namespace Engine {
class Image;
}

namespace Vermio::UI::PVE {

class CountDown : public Engine::Component {
public:
    Engine::Image* bgPic = nullptr;
    Engine::Image* cdPic = nullptr;
    float allTime = 20;
    float leftTime = 20;

    void Start() override;
    void Update() override;
    void setAllTime(float seconds);
    void setLeftTime(float seconds) { leftTime = seconds; }
    bool shown() const;

private:
    void Show(bool on);
    void Find();  // the layout builds the children after the component
    bool m_shown = true;
};

}  // namespace Vermio::UI::PVE
