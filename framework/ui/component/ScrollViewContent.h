// ScrollViewContent: the simple list — one cell object per item, stacked top down below the
// object it sits on (a scroll view's content), which grows to hold them. Cells are instances
// of the layout `cellPath`; the UIComponent on a cell's root is given its item by SetData.
// Used where a list is short (the task window's quests).
#pragma once

#include <any>
#include <string>
#include <vector>

#include "Engine/GameObject.h"
#include "ui/component/UIComponent.h"

class ScrollViewContent : public Tarn::UI::Component::UIComponent {
public:
    static constexpr const char* LOG_TAG = "ScrollViewContent";

    std::string cellPath;                       // the cell template's resource path
    float spacing = 8;                          // canvas units between cells
    std::vector<Engine::GameObject*> itemList;  // the cells, top first

    Engine::GameObject* addItem(const std::any& data);  // nullptr + error when the cell cannot be made
    void removeItems();                                 // destroys every cell, the last first

private:
    float m_height = 0;  // of the cells stacked so far
};
