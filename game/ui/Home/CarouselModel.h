// CarouselModel: the skin chooser's carousel without its pictures. The cells stand on a ring,
// one per skin; the selection wraps both ways (back from the first cell selects the last,
// forward from the last selects the first) and the ring scrolls to a new selection over
// 0.35 s with an out-cubic ease, the short way round, so a wrap moves one cell, not the whole
// list. Positions are in cells: cell i sits at i, the scroll position is the cell at the
// centre.
#pragma once

#include <functional>

namespace Vermio::UI::Home {

class CarouselModel {
public:
    static constexpr float SCROLL_SECONDS = 0.35f;

    std::function<void(int)> onSelectionChanged;  // the new index, when it changes

    void SetCount(int count);  // also resets the selection (none) and the scroll
    int count() const { return m_count; }
    int SelectedIndex() const { return m_selected; }

    // Nothing for the selected index; else wraps it, selects it (callback) and scrolls there.
    void SelectCell(int index);
    void SelectNextCell() { SelectCell(m_selected + 1); }
    void SelectPrevCell() { SelectCell(m_selected - 1); }
    void JumpTo(int index);  // selects without the scroll (the first placement)

    void Update(float deltaTime);                  // advances the scroll
    float position() const { return m_position; }  // in [0, count)
    bool scrolling() const { return m_elapsed < SCROLL_SECONDS; }
    // Where cell `index` stands from the centre, in cells, in (-count/2, count/2].
    float CellOffset(int index) const;

    static float OutCubic(float t);  // 0..1 -> 0..1, fast start, soft stop

private:
    int Wrap(int index) const;
    float WrapPosition(float p) const;

    int m_count = 0;
    int m_selected = -1;
    float m_position = 0;
    float m_from = 0, m_delta = 0;
    float m_elapsed = SCROLL_SECONDS;
};

}  // namespace Vermio::UI::Home
