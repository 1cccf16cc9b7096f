// UIComponent: base of the list components and their items. The creation hook runs once,
// before the component is first used (its Start, or the first SetData), when the layout's
// references are in place.
#pragma once

#include <any>

#include "Engine/Component.h"
#include "Engine/GameObject.h"

namespace Tarn::UI::Component {

class UIComponent : public Engine::Component {
public:
    virtual void OnCreate() {}  // the creation hook
    virtual void SetData(const std::any& data) { (void)data; }

    void SetVisible(bool visible);                                     // activates or deactivates the object
    bool IsVisible() const;                                            // the object's own switch
    static void SetVisible(Engine::Component* element, bool visible);  // nothing for nullptr
    static bool GetVisible(const Engine::Component* element);          // false for nullptr

    void Start() override { EnsureCreated(); }

protected:
    void EnsureCreated();

private:
    bool m_created = false;
};

// One cell of a UIList: shows the list's element `index`.
class UIListItem : public UIComponent {
public:
    virtual void UpdateItem(int index, const std::any& data) {
        (void)index;
        (void)data;
    }
};

}  // namespace Tarn::UI::Component
