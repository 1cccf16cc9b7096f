/*
 * Walks trees of screen elements depth first to sync layout, draw, or collect the elements under a
 * point. Drawing and hit testing visit parents before children and siblings in child order, so a
 * later visit means nearer the top; RaycastAll reverses that order to put the topmost first. Alpha
 * and clip live in the shared painter and are restored when a node is left. Hit testing does not
 * sync element layouts itself, so SyncOverlayLayouts should have run before it.
 */
#include "ui/UiTree.h"

#include <algorithm>
#include <cmath>

#include "Engine/Canvas.h"
#include "Engine/GameObject.h"
#include "Engine/RectTransform.h"
#include "Engine/Transform.h"
#include "render/Painter.h"
#include "render/Registry.h"
#include "render/SceneRenderer.h"

namespace Engine::detail {

namespace {

// The components of one object that the walks care about, gathered in a single pass.
struct NodeParts {
    RectTransform* rect = nullptr;
    RectMask* mask = nullptr;
    CanvasGroup* group = nullptr;
    Graphic* graphics[4] = {};
    int graphicCount = 0;
};

NodeParts PartsOf(GameObject* go) {
    NodeParts p;
    for (std::size_t i = 0, n = go->componentCount(); i < n; ++i) {
        Component* c = go->componentAt(i);
        if (auto* g = dynamic_cast<Graphic*>(c)) {
            // Graphics beyond the fourth are neither drawn nor hit.
            if (p.graphicCount < 4) p.graphics[p.graphicCount++] = g;
        } else if (auto* r = dynamic_cast<RectTransform*>(c)) {
            p.rect = r;
        } else if (auto* m = dynamic_cast<RectMask*>(c)) {
            p.mask = m;
        } else if (auto* cg = dynamic_cast<CanvasGroup*>(c)) {
            p.group = cg;
        }
    }
    return p;
}

// Gives the pixel box around a transformed rectangle. It takes four corners because a rotation can
// make any of them the extreme one.
IntRect DeviceBounds(const Affine& toDevice, const Rect& r) {
    const Vector2 c[4] = {toDevice.Apply({r.xMin(), r.yMin()}), toDevice.Apply({r.xMin(), r.yMax()}),
                          toDevice.Apply({r.xMax(), r.yMax()}), toDevice.Apply({r.xMax(), r.yMin()})};
    const Rect b = BoundsOf(c, 4);
    // Edges are rounded rather than the size, so rectangles sharing an edge meet without a gap:
    // 10.4 to 20.6 becomes 10 to 21, width 11. Floor of x + 0.5 sends halves upwards for negative
    // values too.
    const int ix0 = static_cast<int>(std::floor(b.xMin() + 0.5f)), iy0 = static_cast<int>(std::floor(b.yMin() + 0.5f));
    const int ix1 = static_cast<int>(std::floor(b.xMax() + 0.5f)), iy1 = static_cast<int>(std::floor(b.yMax() + 0.5f));
    return {ix0, iy0, ix1 - ix0, iy1 - iy0};
}

void DrawNode(GameObject* go, UiPainter& p) {
    const NodeParts parts = PartsOf(go);
    // The graphics read this rectangle, and the children's layout builds on it, so it is synced
    // before both.
    if (parts.rect) parts.rect->SyncLayout();
    const float savedAlpha = p.alpha;
    if (parts.group && parts.group->enabled()) {
        // Nested groups multiply: 0.5 inside 0.5 draws at 0.25. A group faded to almost nothing
        // skips its whole subtree, but must put the alpha back for its siblings.
        p.alpha *= parts.group->alpha;
        if (p.alpha <= 0.001f) {
            p.alpha = savedAlpha;
            return;
        }
    }
    for (int i = 0; i < parts.graphicCount; ++i)
        if (parts.graphics[i]->enabled()) parts.graphics[i]->Draw(p);

    const bool savedHasClip = p.hasClip;
    const IntRect savedClip = p.clip;
    const bool masks = parts.mask && parts.mask->enabled() && parts.rect;
    // The clip is set after the node's own graphics are drawn, so it limits the children alone.
    // Intersecting with the current clip keeps a nested mask from showing more than its parent
    // allows.
    if (masks) {
        IntRect r = DeviceBounds(p.LocalToDevice(*go->transform()), parts.rect->rect());
        if (p.hasClip) r = r.Intersect(p.clip);
        p.clip = r;
        p.hasClip = true;
        p.device().SetClip(&p.clip);
    }
    if (!masks || !p.clip.empty()) {
        Transform* t = go->transform();
        for (std::size_t i = 0; i < t->childCount(); ++i) {
            GameObject* child = t->GetChild(i)->gameObject();
            if (child->activeSelf()) DrawNode(child, p);
        }
    }
    if (masks) {
        // Siblings drawn next must see the clip that was in force before this node, or none at all
        // if there was none.
        p.hasClip = savedHasClip;
        p.clip = savedClip;
        p.device().SetClip(savedHasClip ? &p.clip : nullptr);
    }
    p.alpha = savedAlpha;
}

void SyncNode(GameObject* go) {
    if (auto* rt = go->GetComponent<RectTransform>()) rt->SyncLayout();
    Transform* t = go->transform();
    for (std::size_t i = 0; i < t->childCount(); ++i) {
        GameObject* child = t->GetChild(i)->gameObject();
        if (child->activeSelf()) SyncNode(child);
    }
}

void RaycastNode(GameObject* go, Vector2 screen, std::vector<GameObject*>& hits) {
    const NodeParts parts = PartsOf(go);
    // Returning here removes the children from hit testing as well, as does a mask that the point
    // lies outside.
    if (parts.group && parts.group->enabled() && !parts.group->blocksRaycasts) return;
    if (parts.mask && parts.mask->enabled() && parts.rect && !parts.rect->ContainsScreenPoint(screen)) return;
    if (parts.rect) {
        for (int i = 0; i < parts.graphicCount; ++i) {
            Graphic* g = parts.graphics[i];
            if (!g->enabled() || !g->raycastTarget) continue;
            Vector2 local;
            if (!parts.rect->ScreenPointToLocal(screen, local)) continue;
            const Rect r = parts.rect->rect();
            if (local.x < r.xMin() || local.x > r.xMax() || local.y < r.yMin() || local.y > r.yMax()) continue;
            if (!g->RaycastHit(local)) continue;
            hits.push_back(go);
            // One hit is enough; without the break an object with two graphics would be listed
            // twice.
            break;
        }
    }
    Transform* t = go->transform();
    for (std::size_t i = 0; i < t->childCount(); ++i) {
        GameObject* child = t->GetChild(i)->gameObject();
        if (child->activeSelf()) RaycastNode(child, screen, hits);
    }
}

void OverlayRoots(std::vector<Canvas*>& out) {
    out.clear();
    for (Renderer* r : RendererRegistry::Get().renderers) {
        auto* c = dynamic_cast<Canvas*>(r);
        if (c && c->renderMode == Canvas::RenderMode::ScreenSpaceOverlay && c->isRootCanvas()) out.push_back(c);
    }
    // Lowest canvas first. std::sort does not keep equal elements in order, so the registry
    // sequence settles ties.
    std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return RendererRegistry::Sequence(*a) < RendererRegistry::Sequence(*b);
    });
}

}  // namespace

void DrawCanvasTree(Canvas& canvas, UiPainter& painter) {
    painter.alpha = 1;
    painter.hasClip = false;
    DrawNode(canvas.gameObject(), painter);
}

void SyncOverlayLayouts() {
    static std::vector<Canvas*> roots;
    OverlayRoots(roots);
    for (Canvas* c : roots) {
        // The canvas is fitted first because its elements are laid out inside it.
        c->UpdateLayout();
        SyncNode(c->gameObject());
    }
}

void RaycastAll(Vector2 screen, std::vector<GameObject*>& out) {
    out.clear();
    // The static buffers save allocations between calls, which also means the function must not be
    // re-entered.
    static std::vector<Canvas*> roots;
    static std::vector<GameObject*> hits;
    OverlayRoots(roots);
    // Highest canvas first; inside a canvas the last drawn element is on top.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        hits.clear();
        (*it)->UpdateLayout();
        RaycastNode((*it)->gameObject(), screen, hits);
        // Hits are reversed per canvas. If the lower canvas gives panel, button and the upper one
        // popup, out becomes popup, button, panel.
        out.insert(out.end(), hits.rbegin(), hits.rend());
    }
}

}  // namespace Engine::detail
