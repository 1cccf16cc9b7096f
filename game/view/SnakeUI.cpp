/*
 * Fills a row of images with one skin's pictures. MakeTemplate builds the empty images, and one of
 * the create overloads then stores the skin's settings and passes images with their suffixes to
 * Show, which loads the pictures. Show builds its path from the stored skin id and picture base,
 * so these must be set before it is called.
 */
#include "view/SnakeUI.h"

#include <cmath>

#include "Engine/GameObject.h"
#include "Engine/Image.h"
#include "Engine/RectTransform.h"
#include "Engine/Resources.h"
#include "Engine/Transform.h"

namespace Vermio::Game::View {

void snakeUI::Show(Engine::Image* image, const std::string& suffix) {
    if (!image) return;
    const std::string path = "snake/Textures/" + std::to_string(m_skinId) + "/" + m_picBase + suffix;
    image->SetSprite(Engine::Resources::LoadSprite(path));
    // An earlier create may have hidden this image, so showing a picture also switches it back on.
    image->gameObject()->SetActive(true);
}

void snakeUI::create(int skinId, int circleNum, int noteRate, const std::string& picBase) {
    m_skinId = skinId;
    m_circleNum = circleNum > 0 ? circleNum : 1;
    // Zero or negative values become 1, which keeps the modulo below from dividing by zero.
    m_noteRate = noteRate > 0 ? noteRate : 1;
    m_picBase = picBase;
    int counter = 1;
    for (int i = 1; i <= BODYNUM; ++i) {
        Engine::Image* image = body[static_cast<std::size_t>(i - 1)];
        if (!image) continue;
        if (i % m_noteRate != 0) {
            image->gameObject()->SetActive(false);
            continue;
        }
        // With noteRate 3 and circleNum 2, images 3, 6, 9 and 12 get 01, 02, 01 and 02, and the
        // rest are hidden.
        Show(image, "0" + std::to_string(counter));
        counter = counter >= m_circleNum ? 1 : counter + 1;
    }
    Show(head, "t");
}

void snakeUI::create(int skinId, const std::string& picBase, int baseIndex) {
    m_skinId = skinId;
    m_circleNum = 12;
    m_noteRate = 3;
    m_picBase = picBase;
    for (Engine::Image* image : body) Show(image, "0" + std::to_string(baseIndex));
    Show(head, "t");
}

void snakeUI::create(int skinId, const std::string& picBase) {
    m_skinId = skinId;
    m_circleNum = 12;
    m_noteRate = 3;
    m_picBase = picBase;
    for (int i = 0; i < BODYNUM; ++i) Show(body[static_cast<std::size_t>(i)], "0" + std::to_string((i / 3) % 2 + 1));
    Show(head, "t");
}

snakeUI* snakeUI::MakeTemplate(Engine::GameObject* parent, float size) {
    Engine::GameObject* root = Engine::GameObject::Create("snakeUI", parent);
    auto* rt = root->AddComponent<Engine::RectTransform>();
    rt->SetSizeDelta({size * 7, size * 2});
    auto* ui = root->AddComponent<snakeUI>();
    auto make = [&](const char* name, Engine::Vector2 pos, float rot) {
        Engine::GameObject* go = Engine::GameObject::Create(name, root);
        auto* image = go->AddComponent<Engine::Image>();
        image->raycastTarget = false;
        image->preserveAspect = true;
        image->rectTransform()->SetSizeDelta({size, size});
        image->rectTransform()->SetAnchoredPosition(pos);
        go->transform()->localRotation = rot;
        return image;
    };
    // Tail end first so that each picture covers the one behind it, the head last (on top).
    for (int i = BODYNUM - 1; i >= 0; --i) {
        // At size 56 the pictures step 25.2 units left: the first sits at x 114.8, the last at
        // -162.4, and the head at 140, all inside the 392-wide root.
        const float x = -static_cast<float>(i + 1) * size * 0.45f + size * 2.5f;
        const float y = std::sin(static_cast<float>(i) * 0.55f) * size * 0.35f;
        ui->body[static_cast<std::size_t>(i)] = make("body", {x, y}, -90);
    }
    ui->head = make("head", {size * 2.5f, 0}, -90);
    return ui;
}

}  // namespace Vermio::Game::View
