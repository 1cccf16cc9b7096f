/*
 * Keeps an on/off state, shows it through a graphic, and lets a group hold its members to one that
 * is on. SetIsOn stores the state first, then has the group switch the others off, then reports
 * its own change. Switching off never calls back into the group, so the exchange ends after one
 * round.
 */
#include "Engine/Toggle.h"

#include <algorithm>

#include "Engine/GameObject.h"

namespace Engine {

void Toggle::ShowGraphic() {
    if (graphic) graphic->gameObject()->SetActive(m_isOn);
}

void Toggle::Start() { ShowGraphic(); }

void Toggle::SetIsOn(bool on, bool notify) {
    if (on == m_isOn) {
        ShowGraphic();
        return;
    }
    m_isOn = on;
    ShowGraphic();
    if (on && m_group) m_group->NotifyOn(this);
    if (notify && onValueChanged) onValueChanged(m_isOn);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    // In a group a click only switches on (unless the group may be left with none on).
    if (m_isOn && m_group && !m_group->allowSwitchOff) return;
    SetIsOn(!m_isOn);
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (m_group == group) return;
    if (m_group) m_group->Unregister(this);
    m_group = group;
    if (m_group) {
        m_group->Register(this);
        // A toggle that joins while on wins over the members already there.
        if (m_isOn) m_group->NotifyOn(this);
    }
}

void Toggle::OnDestroy() {
    if (m_group) m_group->Unregister(this);
    m_group = nullptr;
}

Toggle* ToggleGroup::activeToggle() const {
    for (Toggle* t : m_toggles)
        if (t->isOn()) return t;
    return nullptr;
}

void ToggleGroup::NotifyOn(Toggle* toggle) {
    for (Toggle* t : m_toggles)
        if (t != toggle && t->isOn()) t->SetIsOn(false);
}

void ToggleGroup::Register(Toggle* t) {
    if (std::find(m_toggles.begin(), m_toggles.end(), t) == m_toggles.end()) m_toggles.push_back(t);
}

void ToggleGroup::Unregister(Toggle* t) { std::erase(m_toggles, t); }

void ToggleGroup::OnDestroy() {
    // SetGroup(nullptr) calls Unregister, which erases from m_toggles, so the loop needs a copy.
    const std::vector<Toggle*> members = m_toggles;
    for (Toggle* t : members) t->SetGroup(nullptr);
}

}  // namespace Engine
