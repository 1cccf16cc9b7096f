// The UI kit's generated pieces and the kit button.
#include <gtest/gtest.h>

#include "Engine/Resources.h"
#include "UiTestSupport.h"
#include "ui/Common/UIKit.h"

namespace UiTest {
namespace {

using Vermio::UI::Common::ButtonState;
using Vermio::UI::Common::KitButton;
using Vermio::UI::Common::UIKit;

// Share of covered pixels of a sprite's texture.
float Coverage(const Engine::Sprite& s) {
    // The low byte of a pixel is taken as its alpha, and values up to 16 count as empty so that
    // the faint rim of a soft edge adds nothing. With 1024 such pixels in a 64 by 64 texture the
    // result is 0.25; the casts keep the division from truncating to 0.
    const Engine::Texture* t = s.texture();
    int covered = 0;
    for (int y = 0; y < t->height(); ++y)
        for (int x = 0; x < t->width(); ++x) covered += (t->GetPixel(x, y) & 0xFF) > 16;
    return static_cast<float>(covered) / static_cast<float>(t->width() * t->height());
}

TEST(UIKit, EveryPieceDrawsAtAnyScaleCoveringTheSameCanvasUnits) {
    for (const std::string& piece : UIKit::Pieces()) {
        SCOPED_TRACE(piece);
        auto one = UIKit::Make(piece, 1);
        auto two = UIKit::Make(piece, 2);
        ASSERT_TRUE(one && two);
        EXPECT_GT(Coverage(*one), 0.05f);
        // The shares may differ a little because edges fall on other pixels at twice the
        // resolution; a shape that failed to grow with its texture would be far outside 0.03.
        EXPECT_NEAR(Coverage(*two), Coverage(*one), 0.03f);
        EXPECT_EQ(two->texture()->width(), 2 * one->texture()->width());
        EXPECT_FLOAT_EQ(two->size().x, one->size().x);  // same size on screen, finer pixels
        // The border is counted in texture pixels, so it doubles with the scale, while size() is
        // in canvas units and stays put. A border left unscaled would cut the corners of a
        // stretched piece in the wrong place.
        EXPECT_FLOAT_EQ(two->border().left, 2 * one->border().left);
    }
    EXPECT_EQ(UIKit::Make("no_such_piece"), nullptr);
}

// The number after "@" multiplies the texture: "@3" is three times as wide as the plain path. A
// bad suffix still yields a sprite, at scale 1, whereas an unknown piece yields null.
TEST(UIKit, SpritePathsCarryTheScale) {
    Engine::HeadlessScope scope;
    UIKit::Install();
    Engine::Sprite* plain = Engine::Resources::LoadSprite("kit/icon_coin");
    Engine::Sprite* fine = Engine::Resources::LoadSprite("kit/icon_coin@3");
    ASSERT_TRUE(plain && fine);
    EXPECT_EQ(fine->texture()->width(), 3 * plain->texture()->width());
    // A scale out of range or malformed falls back to 1.
    EXPECT_EQ(Engine::Resources::LoadSprite("kit/icon_coin@x")->texture()->width(), plain->texture()->width());
    EXPECT_EQ(Engine::Resources::LoadSprite("kit/icon_coin@100")->texture()->width(), plain->texture()->width());
    EXPECT_EQ(Engine::Resources::TryLoadSprite("kit/nothing"), nullptr);
    // Registrations are shared by the whole process, and this test has no UiFixture around it, so
    // it drops what Install added before the next test runs.
    Engine::Resources::ClearRegistrations();
}

TEST(UIKit, ButtonStatesLookDifferent) {
    for (const std::string& style : UIKit::ButtonStyles()) {
        auto normal = UIKit::Make("button/" + style), pressed = UIKit::Make("button/" + style + "_pressed"),
             disabled = UIKit::Make("button/" + style + "_disabled");
        ASSERT_TRUE(normal && pressed && disabled) << style;
        // Only the middle pixel is compared, so the states must differ in their fill; a changed
        // outline or shadow alone would not pass.
        const int x = normal->texture()->width() / 2, y = normal->texture()->height() / 2;
        EXPECT_NE(normal->texture()->GetPixel(x, y), pressed->texture()->GetPixel(x, y)) << style;
        EXPECT_NE(normal->texture()->GetPixel(x, y), disabled->texture()->GetPixel(x, y)) << style;
    }
}

class KitButtons : public UiFixture {};

TEST_F(KitButtons, SpriteFollowsPressAndInteractable) {
    UIKit::Install();
    Engine::GameObject* go = Engine::GameObject::Create("Play", UIRoot::FindUIRoot());
    auto* image = go->AddComponent<Engine::Image>();
    image->rectTransform()->SetSizeDelta({200, 80});
    auto* button = go->AddComponent<Engine::Button>();
    auto* kit = go->AddComponent<KitButton>();
    kit->style = "blue";
    // The label is a child of the button because the kit button moves its content with the press:
    // below 0 while held, back to 0 on release.
    Engine::GameObject* label = Engine::GameObject::Create("Label", go);
    auto* labelRect = label->AddComponent<Engine::RectTransform>();
    // The kit button picks its sprite during a frame, not when style is set, so each change of
    // input or of the interactable flag needs a frame before the sprite is checked.
    scope.RunFrame();
    EXPECT_EQ(image->sprite()->name, "kit/button/blue");
    // The mouse is aimed at the middle of the image's screen rectangle, so the press goes through
    // the real hit test instead of a direct call to the button.
    const Engine::Vector2 at = image->rectTransform()->ScreenRect().center();
    Engine::Input::InjectMouseMove(at);
    Engine::Input::InjectMouseButton(0, true, at);
    scope.RunFrame();
    EXPECT_EQ(kit->state(), ButtonState::Pressed);
    EXPECT_EQ(image->sprite()->name, "kit/button/blue_pressed");
    EXPECT_LT(labelRect->anchoredPosition().y, 0);
    Engine::Input::InjectMouseButton(0, false, at);
    scope.RunFrame();
    EXPECT_EQ(image->sprite()->name, "kit/button/blue");
    EXPECT_FLOAT_EQ(labelRect->anchoredPosition().y, 0);
    button->SetInteractable(false);
    scope.RunFrame();
    EXPECT_EQ(image->sprite()->name, "kit/button/blue_disabled");
}

}  // namespace
}  // namespace UiTest
