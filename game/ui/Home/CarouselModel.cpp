/*
 * Keeps the selected index and the scroll position apart: a selection changes at once, while
 * Update moves the position after it. CellOffset turns the position into a place for each cell.
 */
#include "ui/Home/CarouselModel.h"

#include <algorithm>
#include <cmath>

namespace Vermio::UI::Home {

void CarouselModel::SetCount(int count) {
    m_count = std::max(0, count);
    m_selected = -1;
    m_position = m_from = m_delta = 0;
    // A full elapsed time means "not scrolling".
    m_elapsed = SCROLL_SECONDS;
}

int CarouselModel::Wrap(int index) const {
    if (index < 0) return m_count - 1;
    if (index >= m_count) return 0;
    return index;
}

float CarouselModel::WrapPosition(float p) const {
    if (m_count <= 0) return 0;
    const float n = static_cast<float>(m_count);
    p = std::fmod(p, n);
    // fmod keeps the sign, so with 10 cells -0.25 becomes 9.75.
    return p < 0 ? p + n : p;
}

float CarouselModel::OutCubic(float t) {
    t = std::clamp(t, 0.0f, 1.0f) - 1.0f;
    return t * t * t + 1.0f;
}

void CarouselModel::SelectCell(int index) {
    if (m_count <= 0 || index == m_selected) return;
    index = Wrap(index);
    if (index != m_selected) {
        m_selected = index;
        if (onSelectionChanged) onSelectionChanged(index);
    }
    // The short way round the ring.
    const float n = static_cast<float>(m_count);
    // With 10 cells, going from 9 to 0 gives -9, which becomes +1.
    float delta = std::fmod(static_cast<float>(index) - m_position, n);
    if (delta > n / 2) delta -= n;
    if (delta < -n / 2) delta += n;
    // Starting from the present position lets a new selection interrupt a scroll without a jump.
    m_from = m_position;
    m_delta = delta;
    m_elapsed = 0;
}

void CarouselModel::JumpTo(int index) {
    if (m_count <= 0) return;
    SelectCell(index);
    m_position = static_cast<float>(m_selected);
    m_elapsed = SCROLL_SECONDS;
}

void CarouselModel::Update(float deltaTime) {
    if (!scrolling()) return;
    m_elapsed = std::min(SCROLL_SECONDS, m_elapsed + std::max(0.0f, deltaTime));
    m_position = WrapPosition(m_from + m_delta * OutCubic(m_elapsed / SCROLL_SECONDS));
    // Ends exactly on the cell, free of rounding left by the easing.
    if (!scrolling()) m_position = static_cast<float>(m_selected);
}

float CarouselModel::CellOffset(int index) const {
    if (m_count <= 0) return 0;
    const float n = static_cast<float>(m_count);
    float d = std::fmod(static_cast<float>(index) - m_position, n);
    if (d > n / 2) d -= n;
    // The cell exactly opposite the centre goes to the positive side.
    if (d <= -n / 2) d += n;
    return d;
}

}  // namespace Vermio::UI::Home
