// Helpers for the drawing and UI tests: a headless engine with one overlay canvas, element
// builders and pointer gestures that go through Input and the event system like real ones.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Engine/Canvas.h"
#include "Engine/EventSystem.h"
#include "Engine/GameObject.h"
#include "Engine/HeadlessScope.h"
#include "Engine/Image.h"
#include "Engine/Input.h"
#include "Engine/RectTransform.h"
#include "Engine/Transform.h"

namespace UiTest {

// A headless 1280x720 engine with a root canvas (reference resolution 1280x720, so canvas
// units are pixels) and the event system it brings.
class UiFixture : public ::testing::Test {
protected:
    explicit UiFixture(int width = 1280, int height = 720)
        : m_scope(Engine::AppOptions{.width = width, .height = height}) {
        Engine::Input::ResetAll();
        canvasObject = Engine::GameObject::Create("Canvas");
        canvas = canvasObject->AddComponent<Engine::Canvas>();
        m_scope.RunFrame();
    }

    // An element with a plain Image (a raycast target) at a rectangle given by its centre and size.
    Engine::GameObject* Box(const std::string& name, Engine::Vector2 center, Engine::Vector2 size,
                            Engine::GameObject* parent = nullptr) {
        Engine::GameObject* go = Engine::GameObject::Create(name, parent ? parent : canvasObject);
        auto* image = go->AddComponent<Engine::Image>();
        Engine::RectTransform* rt = image->rectTransform();
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(center);
        return go;
    }

    // Screen point of a canvas-centre-relative position (the canvas spans the screen).
    static Engine::Vector2 At(Engine::Vector2 fromCenter) { return Engine::Vector2{640, 360} + fromCenter; }

    void Frame(int n = 1) { m_scope.RunFrames(n, 60); }

    // Mouse gestures, one frame per step.
    void Press(Engine::Vector2 screen) {
        Engine::Input::InjectMouseMove(screen);
        Engine::Input::InjectMouseButton(0, true, screen);
        Frame();
    }
    void MoveTo(Engine::Vector2 screen) {
        Engine::Input::InjectMouseMove(screen);
        Frame();
    }
    void Release(Engine::Vector2 screen) {
        Engine::Input::InjectMouseMove(screen);
        Engine::Input::InjectMouseButton(0, false, screen);
        Frame();
    }
    void Click(Engine::Vector2 screen) {
        Press(screen);
        Release(screen);
    }
    void Drag(Engine::Vector2 from, Engine::Vector2 to, int steps = 5) {
        Press(from);
        for (int i = 1; i <= steps; ++i) MoveTo(Engine::Vector2::Lerp(from, to, static_cast<float>(i) / steps));
        Release(to);
    }

    Engine::HeadlessScope& scope() { return m_scope; }

    Engine::HeadlessScope m_scope;
    Engine::GameObject* canvasObject = nullptr;
    Engine::Canvas* canvas = nullptr;
};

}  // namespace UiTest
