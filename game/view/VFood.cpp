/*
 * Binds food items to sprites and animates them when they are eaten. Create takes the item, sets
 * the sprite's scale and draw order and then places the view; Release unbinds it so that it can be
 * bound again. PlayEatAnimation runs two tweens, and the end of the move either returns the view
 * to its pool or reports the food id to the game manager. The sea variant also loads a picture in
 * the background, and a binding count tells its callback whether the view still shows the same
 * item.
 */
#include "view/VFood.h"

#include <algorithm>
#include <array>
#include <string>

#include "Engine/GameObject.h"
#include "Engine/Log.h"
#include "Engine/SpriteRenderer.h"
#include "Engine/Transform.h"
#include "Engine/Tween.h"
#include "arena/GameManager.h"
#include "arena/entity/NormalFood.h"
#include "view/ArenaSprites.h"
#include "view/ViewFactory.h"

namespace Vermio::Game::View {

using Entity::Food::NormalFood;

// ---- shared -------------------------------------------------------------------------------------

Engine::SpriteRenderer* VFoodBase::Renderer() {
    if (!m_renderer) {
        m_renderer = GetComponent<Engine::SpriteRenderer>();
        if (!m_renderer) m_renderer = GetComponentInChildren<Engine::SpriteRenderer>(true);
    }
    return m_renderer;
}

float VFoodBase::RandomSize(int type) {
    Tarn::TarnRandom& rnd = GameManager::Instance().ViewRandom();
    return type == NormalFood::TYPE_NORMAL_FOOD ? rnd.Range(0.3f, 0.4f) : rnd.Range(0.5f, 0.7f);
}

void VFoodBase::Place() {
    if (!m_entity) return;
    const Vec2 p = m_entity->Position();
    m_entityPosition = {p.x, p.y};
    // Without a game context there is no conversion to view coordinates, so the view keeps its old
    // position and only its turn changes.
    if (const Data::GameContext* ctx = GameManager::Instance().Context()) {
        const Vec2 v = ctx->EntityToViewPoint(p);
        transform()->localPosition = {v.x, v.y};
    }
    transform()->localRotation = GameManager::Instance().ViewRandom().Range(0.0f, 360.0f);
}

std::uint64_t VFoodBase::getFoodId() const { return m_entity ? m_entity->FoodId() : 0; }

void VFoodBase::aniEnd(std::uint64_t foodId) {
    m_eating = false;
    GameManager::Instance().OnEatAnimationEnd(foodId);
}

void VFoodBase::PlayEatAnimation(Engine::Vector2 target, bool returnToPool) {
    Engine::Tween::CancelAll(gameObject());
    m_eating = true;
    // The id is read now because Release clears m_entity, after which getFoodId would return 0
    // when the tween ends.
    const std::uint64_t foodId = getFoodId();
    Engine::Ref<VFoodBase> self(this);
    auto done = [self, foodId, returnToPool] {
        VFoodBase* v = self.Get();
        if (!v) return;
        if (returnToPool) {
            // aniEnd is not called on this path, so the flag is cleared here before the view goes
            // back to its pool.
            v->m_eating = false;
            ViewFactory::ReturnToPool(v);
        } else {
            v->aniEnd(foodId);
        }
    };
    Engine::TweenOptions move;
    move.ease = Engine::Ease::InOutQuad;
    // The completion hangs on the move, the longer of the two tweens; the shrink is over after 0.1
    // s and the view travels the remaining 0.2 s at its small size.
    Engine::Tween::LocalMoveTo(transform(), target, EAT_MOVE_SECONDS, done, move);
    Engine::Tween::ScaleTo(transform(), {EAT_SCALE, EAT_SCALE}, EAT_SCALE_SECONDS);
}

// ---- VFood --------------------------------------------------------------------------------------

void VFood::Create(Entity::Factory::EntityObject* entity) {
    // An entity of another type gives null here, and the view then stays unbound and is not
    // placed.
    m_entity = dynamic_cast<NormalFood*>(entity);
    m_eating = false;
    if (!m_entity) return;
    if (Engine::SpriteRenderer* r = Renderer()) {
        const int type = m_entity->Type();
        const float s = NormalFood::IsTool(type) ? TOOL_SCALE : RandomSize(type);
        r->transform()->localScale = {s, s};
        r->sortingOrder = DRAW_ORDER;
    } else {
        Engine::Log::Warning("r == null");
    }
    Place();
}

void VFood::Release() {
    m_entity = nullptr;
    m_eating = false;
}

// ---- VFoodSea -----------------------------------------------------------------------------------

namespace {

const std::array<std::string, ArenaSprites::SEA_PICTURES>& SeaPaths() {
    static const std::array<std::string, ArenaSprites::SEA_PICTURES> paths = [] {
        std::array<std::string, ArenaSprites::SEA_PICTURES> p;
        for (int i = 0; i < ArenaSprites::SEA_PICTURES; ++i)
            p[static_cast<std::size_t>(i)] = "food/sea/tcs_fj_" + std::to_string(i + 1);
        return p;
    }();
    return paths;
}

}  // namespace

void VFoodSea::Create(Entity::Factory::EntityObject* entity) {
    m_entity = dynamic_cast<NormalFood*>(entity);
    m_eating = false;
    ++m_binding;
    if (!m_entity) return;
    if (Engine::SpriteRenderer* r = Renderer()) {
        // The resource's own picture and scale are recorded once, at the first binding, before a
        // loaded picture can replace them.
        if (!m_haveDefault) {
            m_haveDefault = true;
            m_defaultSprite = r->sprite();
            m_defaultScale = r->transform()->localScale;
        }
        // Until its own picture arrives a reused view shows the resource's picture and size.
        r->SetSprite(m_defaultSprite);
        r->transform()->localScale = m_defaultScale;
        r->sortingOrder = DRAW_ORDER;
        const int n = GameManager::Instance().ViewRandom().Range(1, ArenaSprites::SEA_PICTURES + 1);
        // The clamp keeps the index inside the table even if the draw returns its upper bound:
        // with 18 pictures, 19 becomes 18 and so index 17.
        const std::size_t i = static_cast<std::size_t>(std::clamp(n, 1, ArenaSprites::SEA_PICTURES) - 1);
        req = Engine::Resources::LoadAsync(SeaPaths()[i]);
        Engine::Ref<VFoodSea> self(this);
        const std::uint64_t binding = m_binding;
        req.OnCompleted([self, binding](const Engine::AsyncLoad& load) {
            VFoodSea* v = self.Get();
            // A load started at binding 5 is dropped once Release has made the count 6 or the next
            // Create 7. During the eating animation it is dropped too, since setting the scale
            // here would undo the shrinking.
            if (!v || v->m_binding != binding || !v->m_entity || v->m_eating || !load.sprite()) return;
            Engine::SpriteRenderer* rr = v->Renderer();
            rr->SetSprite(load.sprite());
            const float s = RandomSize(v->m_entity->Type());
            rr->transform()->localScale = {s, s};
        });
    }
    Place();
}

void VFoodSea::Release() {
    m_entity = nullptr;
    m_eating = false;
    // Counting here as well turns a late picture away before the next Create.
    ++m_binding;
    req = {};
}

}  // namespace Vermio::Game::View
