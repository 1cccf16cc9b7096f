/*
 * Shows a remaining time as a draining ring. Update only reads leftTime and does not count it
 * down, so the owner must keep supplying it; with allTime 20 and leftTime 5 the ring is a quarter
 * full.
 */
#include "ui/PVE/CountDown.h"

#include <algorithm>

#include "Engine/GameObject.h"
#include "Engine/Image.h"
#include "Engine/Transform.h"

namespace Vermio::UI::PVE {

void CountDown::Find() {
    if (!bgPic)
        if (Engine::Transform* t = transform()->Find("bgPic")) bgPic = t->gameObject()->GetComponent<Engine::Image>();
    if (!cdPic)
        if (Engine::Transform* t = transform()->Find("cdPic")) cdPic = t->gameObject()->GetComponent<Engine::Image>();
}

void CountDown::Start() {
    Find();
    if (leftTime < 0.1f) {
        // Show ignores a repeated state, so the flag is forced to true to make the pictures really
        // switch off.
        m_shown = true;
        Show(false);
    }
}

void CountDown::setAllTime(float seconds) {
    Find();
    allTime = seconds;
    leftTime = seconds;
    // Only this brings hidden pictures back; setLeftTime alone does not.
    Show(true);
}

bool CountDown::shown() const { return m_shown; }

// The indicator's pictures are switched, not its object: it keeps running while hidden.
void CountDown::Show(bool on) {
    Find();
    if (on == m_shown) return;
    m_shown = on;
    if (bgPic) bgPic->gameObject()->SetActive(on);
    if (cdPic) cdPic->gameObject()->SetActive(on);
}

void CountDown::Update() {
    if (leftTime < 0.1f) {
        Show(false);
        return;
    }
    if (cdPic && allTime > 0) cdPic->fillAmount = std::clamp(leftTime / allTime, 0.0f, 1.0f);
}

}  // namespace Vermio::UI::PVE
