/*
 * Shows a sliding window of consecutive data elements through a small pool of objects. SetSource
 * takes a list, sizes the content, fits the pool and binds it; Update then watches the count and
 * the scroll position and shifts the window line by line. m_currentIndex is the first line the
 * pool holds and m_prevPos the matching offset, zero or negative, so the two must change together.
 * The order of m_listItemObject is part of the state too: IndexOfSlot derives an element's index
 * from its place there.
 */
#include "ui/component/UIList.h"

#include <algorithm>
#include <cmath>

#include "Engine/Resources.h"
#include "runtime/Debuger.h"
#include "ui/UIRoot.h"

namespace Tarn::UI::Component {

using Engine::RectTransform;
using Engine::Vector2;

void UIList::OnCreate() {
    m_scrollRect = GetComponent<Engine::ScrollRect>();
    if (m_scrollRect) {
        m_scrollRect->horizontal = m_direction == Direction::Horizontal;
        m_scrollRect->vertical = m_direction == Direction::Vertical;
        m_content = m_scrollRect->content;
    }
    if (!m_content) {
        Debuger::LogError(LOG_TAG, "OnCreate() no scroll view content on " + gameObject()->name() +
                                       ": the items go on the list itself");
        m_content = GetComponent<RectTransform>();
        if (!m_content) m_content = gameObject()->AddComponent<RectTransform>();
    }
    // A template assigned in code wins over the one in the layout. It is only measured for the
    // cell size, never cloned, so it stays hidden.
    if (!m_itemTemplate) m_itemTemplate = Engine::FindBound<RectTransform>(gameObject(), "m_itemTemplate");
    if (m_itemTemplate) m_itemTemplate->gameObject()->SetActive(false);
}

// ---- derived values -----------------------------------------------------------------------------

Vector2 UIList::ItemViewRect() const { return m_itemTemplate ? m_itemTemplate->size() : Vector2{100, 100}; }

float UIList::ItemViewSize() const { return m_direction == Direction::Vertical ? ItemViewRect().y : ItemViewRect().x; }

// The number of items across the scroll direction: columns for a vertical list, rows for a
// horizontal one.
int UIList::PageSize() const {
    return static_cast<int>(m_direction == Direction::Vertical ? m_pageRect.y : m_pageRect.x);
}

float UIList::Position() const {
    if (!m_content) return 0;
    const Vector2 p = m_content->anchoredPosition();
    return m_direction == Direction::Vertical ? p.y : p.x;
}

Vector2 UIList::PageRealRect() {
    // Worked out on first use and then kept, so m_pageRect, m_bufferSize and m_direction must be
    // set before the first SetSource.
    if (m_pageRealRect == Vector2{0, 0}) {
        m_pageRealRect = m_direction == Direction::Vertical
                             ? Vector2{m_pageRect.x + static_cast<float>(m_bufferSize), m_pageRect.y}
                             : Vector2{m_pageRect.x, m_pageRect.y + static_cast<float>(m_bufferSize)};
    }
    return m_pageRealRect;
}

// Rows and columns needed for all the data, with a part-filled line counted whole: 7 items in 2
// columns take 4 rows.
Vector2 UIList::MaxRectWithDatas() const {
    const float n = static_cast<float>(m_dataCount);
    if (m_direction == Direction::Vertical) return {m_pageRect.y > 0 ? std::ceil(n / m_pageRect.y) : 0, m_pageRect.y};
    return {m_pageRect.x, m_pageRect.x > 0 ? std::ceil(n / m_pageRect.x) : 0};
}

// How far the window may move: 10 lines with 3 visible and a cell length of 100 give 700. It is
// negative when the data does not fill the page.
float UIList::MaxPrevPos() const {
    const Vector2 max = MaxRectWithDatas();
    const float lines = m_direction == Direction::Vertical ? max.x : max.y;
    const float visible = m_direction == Direction::Vertical ? m_pageRect.x : m_pageRect.y;
    return (lines - visible) * ItemViewSize();
}

// Lines fill across the scroll direction first. With two items per line and 100 x 100 cells, index
// 5 lies at (100, -200) in a vertical list and at (200, -100) in a horizontal one.
Vector2 UIList::GetItemPosByIndex(int index) const {
    const int perLine = std::max(1, PageSize());
    const int row = m_direction == Direction::Vertical ? index / perLine : index % perLine;
    const int column = m_direction == Direction::Vertical ? index % perLine : index / perLine;
    const Vector2 cell = ItemViewRect();
    return {static_cast<float>(column) * cell.x, -static_cast<float>(row) * cell.y};
}

// ---- data -------------------------------------------------------------------------------------

void UIList::SetData(const std::any& data) {
    // any_cast matches exact types only, so a shared vector of another element type must go
    // through the template overload instead.
    if (const auto* s = std::any_cast<Source>(&data)) return SetSource(*s);
    if (const auto* v = std::any_cast<std::shared_ptr<std::vector<std::any>>>(&data)) return SetData(*v);
    if (!data.has_value()) return Clear();
    Debuger::LogError(LOG_TAG, "SetData() not a list: " + std::string(data.type().name()));
}

void UIList::SetSource(Source source) {
    // Data may arrive before Start, and the content has to be known before items are made under
    // it.
    EnsureCreated();
    m_datas = std::move(source);
    m_dataCount = m_datas.count ? std::max(0, m_datas.count()) : 0;

    const int pageRows = static_cast<int>(m_pageRect.x), pageColumns = static_cast<int>(m_pageRect.y);
    // The content is never smaller than one page, even when the data would fit in less.
    const Vector2 bound = pageRows * pageColumns < m_dataCount ? MaxRectWithDatas() : m_pageRect;
    SetContentBound(bound.x, bound.y);

    const Vector2 real = PageRealRect();
    const int pool = static_cast<int>(real.x) * static_cast<int>(real.y);
    // No more objects than elements: a page of 3 rows and 2 columns with a buffer of 1 allows 8,
    // but 5 elements make only 5.
    const int want = std::min(pool, m_dataCount);
    while (static_cast<int>(m_listItemObject.size()) > want) RemoveItem(static_cast<int>(m_listItemObject.size()) - 1);
    while (static_cast<int>(m_listItemObject.size()) < want) CreateItem(static_cast<int>(m_listItemObject.size()));

    // A different list: every item shows the element of the place it holds now (the view keeps
    // its scroll place). The same list changed in count: its elements may have moved, so every
    // item is bound again too, and places past the end hide — no row shows an element that is
    // gone.
    ValidateItems();
}

void UIList::SetContentBound(float rows, float columns) {
    if (!m_content) return;
    const Vector2 cell = ItemViewRect();
    m_content->SetSize({columns * cell.x, rows * cell.y});
}

void UIList::CreateItem(int index) {
    Engine::GameObject* go = nullptr;
    if (!itemPath.empty()) {
        go = Framework::UIRes::Instantiate(itemPath, m_content->gameObject());
        if (!go) Debuger::LogError(LOG_TAG, "CreateItem() Res Not Found: " + itemPath);
    }
    // A blank object stands in for a missing resource; the fill loop in SetSource relies on each
    // call adding one item.
    if (!go) go = Engine::GameObject::Create("item", m_content->gameObject());
    auto* rt = go->GetComponent<RectTransform>();
    if (!rt) rt = go->AddComponent<RectTransform>();
    // Named after the pool place it was made for; recycling does not rename it, so the number is
    // no guide to the element shown.
    go->SetName("item" + std::to_string(index));
    rt->SetAnchors({0, 1}, {0, 1});
    rt->SetPivot({0, 1});
    rt->SetSizeDelta(ItemViewRect());
    rt->SetAnchoredPosition(GetItemPosByIndex(IndexOfSlot(index)));
    m_listItemObject.push_back(rt);
    ++m_created;
    go->SetActive(true);
    UpdateItem(IndexOfSlot(index), rt);
}

void UIList::RemoveItem(int index) {
    RectTransform* rt = m_listItemObject[static_cast<std::size_t>(index)];
    m_listItemObject.erase(m_listItemObject.begin() + index);
    rt->gameObject()->SetActive(false);  // destruction waits for the end of the frame
    Engine::GameObject::Destroy(rt->gameObject());
}

void UIList::ValidateItems() {
    for (int k = 0; k < static_cast<int>(m_listItemObject.size()); ++k)
        MoveItemToIndex(IndexOfSlot(k), m_listItemObject[static_cast<std::size_t>(k)]);
}

void UIList::UpdateItem(int index, RectTransform* item) {
    // Indexes past the end are normal when the last line is part-filled; such items hide and
    // m_datas.at is not called for them.
    const bool shown = index >= 0 && index < m_dataCount;
    if (item->gameObject()->activeSelf() != shown) item->gameObject()->SetActive(shown);
    if (!shown) return;
    if (auto* view = item->gameObject()->GetComponent<UIListItem>()) view->UpdateItem(index, m_datas.at(index));
}

void UIList::MoveItemToIndex(int index, RectTransform* item) {
    item->SetAnchoredPosition(GetItemPosByIndex(index));
    UpdateItem(index, item);
}

// ---- scrolling ----------------------------------------------------------------------------------

void UIList::Update() {
    EnsureCreated();
    // Only the count is compared, so an element replaced in place shows when its item is next
    // bound.
    if (m_datas.count && m_datas.count() != m_dataCount) SetSource(m_datas);
    const int perLine = PageSize();
    // Vertical scrolling raises the content position while horizontal scrolling lowers it; the
    // sign makes forward negative for both.
    const float s = m_direction == Direction::Vertical ? -1.0f : 1.0f;
    const float L = ItemViewSize();
    // With no cell length m_prevPos would not move and the loops below could run forever; with
    // less than one line of items the rotations would pass the end of the pool.
    if (L <= 0 || perLine <= 0 || static_cast<int>(m_listItemObject.size()) < perLine) return;

    // A line is recycled forward once the view has left it completely (one full line past
    // it), and brought back as soon as it enters the view again: a pool of the visible lines
    // plus one then covers every line the view touches. (Waiting for two lines past, and
    // coming back within one line, left the last visible line empty with a buffer of one.)
    while (s * Position() - m_prevPos < -L) {
        // Also stops at once when the data is shorter than the page, since the limit is then above
        // zero.
        if (m_prevPos <= -MaxPrevPos()) return;  // the last data line is reached
        m_prevPos -= L;
        const int n = static_cast<int>(m_listItemObject.size());
        // The first line goes to the back and takes the indexes after the pool's last. With 4
        // items, one per line, length 100 and position 150, item 0 moves to index 4, m_prevPos
        // becomes -100 and the pool shows 1 to 4.
        std::rotate(m_listItemObject.begin(), m_listItemObject.begin() + perLine, m_listItemObject.end());
        for (int j = 0; j < perLine; ++j)
            MoveItemToIndex(n + m_currentIndex * perLine + j,
                            m_listItemObject[static_cast<std::size_t>(n - perLine + j)]);
        ++m_currentIndex;
    }
    // Rounding treats a tiny negative remainder from repeated float steps as the start of the
    // list.
    while (s * Position() - m_prevPos > 0 && std::lround(m_prevPos) < 0) {
        m_prevPos += L;
        if (--m_currentIndex < 0) {
            m_currentIndex = 0;
            m_prevPos = 0;
            break;
        }
        // Reverse iterators bring the last line to the front in unchanged order. Continuing the
        // example, scrolling back to 50 returns the item at index 4 to index 0.
        std::rotate(m_listItemObject.rbegin(), m_listItemObject.rbegin() + perLine, m_listItemObject.rend());
        for (int j = 0; j < perLine; ++j)
            MoveItemToIndex(m_currentIndex * perLine + j, m_listItemObject[static_cast<std::size_t>(j)]);
    }
}

}  // namespace Tarn::UI::Component
