// UIList: a scrolling grid of any number of data items drawn by a fixed pool of item objects
// (one page of visible lines plus a buffer of spare lines). As the view scrolls, whole lines
// of items move from one end of the pool to the other and are bound to the data of their new
// place. A vertical list has a fixed number of columns and grows downwards; a horizontal one
// a fixed number of rows and grows to the right. It sits on the element with the ScrollRect;
// items are instances of the layout `itemPath` (their root carries a UIListItem), placed
// top-left first below the scroll view's content. The hidden element bound "m_itemTemplate"
// gives the cell size (100 x 100 without one).
//
// In the layout: "components": [{"type": "UIList", "itemPath": "Host/UIRoomPlayerItem",
//   "rows": 3, "columns": 2, "direction": "vertical", "buffer": 1}]
// In code: list->SetData(std::make_shared<std::vector<PlayerInfo>>(players)); the item gets
// the element as std::any (a copy of the PlayerInfo).
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Math.h"
#include "Engine/RectTransform.h"
#include "Engine/ScrollRect.h"
#include "ui/component/UIComponent.h"

namespace Tarn::UI::Component {

enum class Direction { Horizontal = 0, Vertical = 1 };

class UIList : public UIComponent {
public:
    static constexpr const char* LOG_TAG = "UIList";

    // A data list as the list sees it: its identity (the list object), count and elements.
    struct Source {
        const void* identity = nullptr;
        std::function<int()> count;
        std::function<std::any(int)> at;
        std::shared_ptr<const void> keep;  // holds the list alive
    };
    template <typename T>
    static Source SourceOf(std::shared_ptr<std::vector<T>> list);

    // ---- set-up (the layout or code, before the first SetData) ----
    Engine::RectTransform* m_itemTemplate = nullptr;
    std::string itemPath;              // resource path of one item ("Host/UIRoomPlayerItem")
    Engine::Vector2 m_pageRect{3, 1};  // x: rows, y: columns (visible lines across the scroll direction)
    Direction m_direction = Direction::Vertical;
    int m_bufferSize = 1;

    // ---- data ----
    // A shared vector is watched: a change of its count shows on the next frame. Binding a
    // different list re-binds every item (at the scrolled place it holds).
    template <typename T>
    void SetData(std::shared_ptr<std::vector<T>> list) {
        SetSource(SourceOf(std::move(list)));
    }
    void SetData(const std::any& data) override;  // a Source, or std::shared_ptr<std::vector<std::any>>
    void SetSource(Source source);
    void Clear() { SetSource({}); }

    // ---- derived values ----
    Engine::Vector2 ItemViewRect() const;  // cell (width, height)
    float ItemViewSize() const;            // cell length along the scroll direction
    int PageSize() const;                  // items per line
    float Position() const;                // content position along the scroll axis
    Engine::Vector2 PageRealRect();        // page plus buffer (rows, columns)
    Engine::Vector2 MaxRectWithDatas() const;
    float MaxPrevPos() const;
    Engine::Vector2 GetItemPosByIndex(int index) const;  // relative to the content's top-left

    // ---- state, for views and tests ----
    const std::vector<Engine::RectTransform*>& items() const { return m_listItemObject; }  // display order
    int dataCount() const { return m_dataCount; }
    int currentIndex() const { return m_currentIndex; }
    float prevPos() const { return m_prevPos; }
    Engine::RectTransform* content() const { return m_content; }
    int createdCount() const { return m_created; }  // item objects made so far (pool growth)

    void OnCreate() override;
    void Update() override;

private:
    void SetContentBound(float rows, float columns);
    void CreateItem(int index);
    void RemoveItem(int index);
    void ValidateItems();  // every item at its place, bound to its index
    void UpdateItem(int index, Engine::RectTransform* item);
    void MoveItemToIndex(int index, Engine::RectTransform* item);
    int IndexOfSlot(int slot) const { return m_currentIndex * PageSize() + slot; }

    Engine::ScrollRect* m_scrollRect = nullptr;
    Engine::RectTransform* m_content = nullptr;
    std::vector<Engine::RectTransform*> m_listItemObject;
    Source m_datas;
    int m_dataCount = 0;
    float m_prevPos = 0;
    int m_currentIndex = 0;
    Engine::Vector2 m_pageRealRect{0, 0};
    int m_created = 0;
};

template <typename T>
UIList::Source UIList::SourceOf(std::shared_ptr<std::vector<T>> list) {
    if (!list) return {};
    const std::vector<T>* raw = list.get();
    return {raw, [raw] { return static_cast<int>(raw->size()); },
            [raw](int i) -> std::any {
                if constexpr (std::is_same_v<T, std::any>) return (*raw)[static_cast<std::size_t>(i)];
                else return std::any((*raw)[static_cast<std::size_t>(i)]);
            },
            std::shared_ptr<const void>(list, raw)};
}

}  // namespace Tarn::UI::Component
