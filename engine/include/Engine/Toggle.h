// Toggle: an on/off switch. Clicking flips isOn (a toggle in a group only switches on, and the
// group switches the others off); `graphic` (the check mark) shows while on. onValueChanged is
// raised for every change of isOn, whether by a click or by SetIsOn.
#pragma once

#include <vector>

#include "Engine/Button.h"

namespace Engine {

class ToggleGroup;

class Toggle : public Selectable {
public:
    Graphic* graphic = nullptr;  // shown while on
    Event<bool> onValueChanged;

    bool isOn() const { return m_isOn; }
    void SetIsOn(bool on, bool notify = true);
    void SetGroup(ToggleGroup* group);
    ToggleGroup* group() const { return m_group; }

    void OnPointerClick(PointerEventData& e) override;
    void Start() override;
    void OnDestroy() override;

private:
    void ShowGraphic();
    bool m_isOn = false;
    ToggleGroup* m_group = nullptr;
};

// At most one toggle of a group is on (exactly one unless allowSwitchOff).
class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;
    Toggle* activeToggle() const;   // the one that is on, or nullptr
    void NotifyOn(Toggle* toggle);  // engine internal: switches the others off
    void Register(Toggle* t);
    void Unregister(Toggle* t);
    void OnDestroy() override;

private:
    std::vector<Toggle*> m_toggles;
};

}  // namespace Engine
