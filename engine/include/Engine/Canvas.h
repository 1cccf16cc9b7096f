// Canvas: the root of a tree of screen elements, and the pieces every element shares.
// An overlay canvas (the default) covers the screen: its rectangle is the screen divided by
// scaleFactor(), which maps referenceResolution (1280x720) to the real screen, matching width
// and height by matchWidthOrHeight (0 width, 1 height, 0.5 the geometric mean). Overlay
// canvases draw after every camera, in ascending sortingOrder; their elements draw in tree
// order (parents first, siblings in sibling order), so later siblings are on top. A world-space
// canvas is placed by its own Transform and drawn by the cameras like a renderer (names above
// heads); its units are world units.
//
// Graphic is the base of drawn elements (Image, Text); RectMask clips the elements below it to
// its rectangle (ScrollRect viewports); CanvasGroup fades and blocks a whole subtree.
#pragma once

#include <cstdint>

#include "Engine/Component.h"
#include "Engine/Math.h"
#include "Engine/RectTransform.h"
#include "Engine/SpriteRenderer.h"

namespace Engine {

namespace detail {
class UiPainter;
}

class Canvas : public Renderer {
public:
    enum class RenderMode : std::uint8_t { ScreenSpaceOverlay, WorldSpace };

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Vector2 referenceResolution{1280, 720};
    float matchWidthOrHeight = 0.5f;
    float pixelsPerUnit = 100;  // world-space canvases: canvas units per world unit (text sharpness)

    float scaleFactor() const;   // screen pixels per canvas unit (overlay); 1 for world space
    Canvas* rootCanvas() const;  // the outermost canvas above (or this)
    bool isRootCanvas() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void DrawWorld(detail::WorldPainter& painter) override;  // world-space canvases

    void OnDestroy() override;
    void UpdateLayout();  // engine internal: fits an overlay root to the screen
};

// Base of drawn screen elements.
class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;         // takes pointer hits (Engine/EventSystem.h)
    Color stateTint = Color::white();  // set by Selectable transitions; multiplies color when drawn
    Color drawColor() const { return color * stateTint; }

    RectTransform* rectTransform();  // added on Awake if the object has none
    Canvas* canvas();                // the nearest canvas above (nullptr: not drawn)
    void Awake() override;

    // engine internal
    virtual void Draw(detail::UiPainter& painter) = 0;
    virtual bool RaycastHit(Vector2 /*local*/) const { return true; }  // inside the rect already

private:
    RectTransform* m_rect = nullptr;
};

// Clips everything below its object to its rectangle (axis-aligned on the screen).
class RectMask : public Component {
public:
    void Awake() override;
};

// Multiplies the alpha of its subtree; can make it ignore pointers.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;    // Selectables below ignore pointers when false
    bool blocksRaycasts = true;  // false: the subtree is invisible to pointer hits
};

}  // namespace Engine
