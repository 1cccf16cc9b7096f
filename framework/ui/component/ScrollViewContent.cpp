/*
 * Builds a vertical stack of cells by keeping a running height. addItem places each cell at the
 * current bottom and enlarges the content; removeItems resets both. Changing itemList from outside
 * would leave m_height out of step.
 */
#include "ui/component/ScrollViewContent.h"

#include "Engine/RectTransform.h"
#include "runtime/Debuger.h"
#include "ui/UIRoot.h"

Engine::GameObject* ScrollViewContent::addItem(const std::any& data) {
    Engine::GameObject* cell = Tarn::UI::Framework::UIRes::Instantiate(cellPath, gameObject());
    if (!cell) {
        Tarn::Debuger::LogError(LOG_TAG, "addItem() Res Not Found: " + cellPath);
        return nullptr;
    }
    auto* rt = cell->GetComponent<Engine::RectTransform>();
    if (!rt) rt = cell->AddComponent<Engine::RectTransform>();
    // Full width, stacked under the cells before it.
    const float height = rt->size().y;
    // The height was read before this, since the size delta counts relative to the anchors being
    // changed.
    rt->SetAnchors({0, 1}, {1, 1});
    rt->SetPivot({0.5f, 1});
    rt->SetSizeDelta({0, height});
    // The gap goes before each cell but the first: with 40-high cells and spacing 8, the second
    // sits at -48 and the total becomes 88.
    if (!itemList.empty()) m_height += spacing;
    rt->SetAnchoredPosition({0, -m_height});
    m_height += height;
    if (auto* own = GetComponent<Engine::RectTransform>())
        own->SetSizeWithCurrentAnchors(Engine::RectTransform::Axis::Vertical, m_height);
    if (auto* view = cell->GetComponent<Tarn::UI::Component::UIComponent>()) view->SetData(data);
    itemList.push_back(cell);
    return cell;
}

void ScrollViewContent::removeItems() {
    for (auto it = itemList.rbegin(); it != itemList.rend(); ++it) {
        (*it)->SetActive(false);
        Engine::GameObject::Destroy(*it);
    }
    itemList.clear();
    m_height = 0;
    if (auto* own = GetComponent<Engine::RectTransform>())
        own->SetSizeWithCurrentAnchors(Engine::RectTransform::Axis::Vertical, 0);
}
