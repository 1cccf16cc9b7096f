/*
 * Turns the simulation's requests into scene objects: a map per game, a container and an
 * invincibility bubble per snake, and pooled entity views obtained through ViewFactory. Install
 * must come first, because it registers the resources and gives the game manager this singleton.
 * OnCreateGame then initialises ViewFactory with the map object, which snake containers and entity
 * views build on. What belongs to one snake sits in a slot that the snake itself points to, so its
 * lookups need no search.
 */
#include "view/ArenaViews.h"
#include "view/ViewInterpolation.h"

#include <string>

#include "Engine/GameObject.h"
#include "Engine/Resources.h"
#include "Engine/Transform.h"
#include "arena/GameManager.h"
#include "arena/entity/NormalFood.h"
#include "arena/player/SnakePlayer.h"
#include "runtime/Debuger.h"
#include "view/ArenaPrefabs.h"
#include "view/ArenaSprites.h"
#include "view/GameCamera.h"
#include "view/VFood.h"
#include "view/VInvincible.h"
#include "view/ViewFactory.h"

namespace Vermio::Game::View {

namespace {
constexpr const char* LOG_TAG = "ArenaViews";
// Set by Install, so that Uninstall clears the game manager's views only when they were put there
// from here.
bool g_installed = false;
}  // namespace

ArenaViews& ArenaViews::Instance() {
    static ArenaViews views;
    return views;
}

// Pictures and prefabs are registered before the manager gets the pointer, since it may ask for
// views from then on.
void ArenaViews::Install() {
    ArenaSprites::Register();
    ArenaPrefabs::Register();
    GameManager::Instance().SetViews(&Instance());
    g_installed = true;
}

void ArenaViews::Uninstall() {
    if (g_installed) GameManager::Instance().SetViews(nullptr);
    g_installed = false;
}

bool ArenaViews::Installed() { return g_installed; }

// ---- games ------------------------------------------------------------------------------------

void ArenaViews::OnCreateGame(Data::GameContext& context, Map::MapScript& map, bool isLobby) {
    (void)map;
    // Creating a game without releasing the last one would otherwise leave two maps in the scene.
    if (Engine::GameObject* old = m_map.Get()) Engine::GameObject::Destroy(old);
    // Map id 3, for example, looks for "map/map_3".
    const std::string path = "map/map_" + std::to_string(context.param.mapData.id);
    Engine::GameObject* go = Engine::Resources::HasPrefab(path) ? Engine::Resources::Instantiate(path) : nullptr;
    // A missing map is logged but does not stop the game: an empty object takes its place, so
    // ViewFactory still has something to be initialised with.
    if (!go) {
        Tarn::Debuger::LogError(LOG_TAG, "OnCreateGame() no map resource {0}", path);
        go = Engine::GameObject::Create("map");
    }
    m_map = go->GetRef();
    ViewFactory::Init(go);
    // Create returns null in a scene without a camera. Only the lobby starts from the origin;
    // otherwise the camera keeps its position until it finds a snake to follow.
    if (GameCamera* camera = GameCamera::Create(); camera && isLobby) camera->resetPosition();
}

// The camera goes first and gets its default size back. ViewFactory is released while the map
// object it was initialised with still exists.
void ArenaViews::OnReleaseGame() {
    GameCamera::Release();
    ViewFactory::Release();
    if (Engine::GameObject* go = m_map.Get()) Engine::GameObject::Destroy(go);
    m_map.Reset();
}

// ---- entity views -------------------------------------------------------------------------------

void ArenaViews::CreateView(std::string_view resPath, std::string_view fallbackPath,
                            Entity::Factory::EntityObject& entity, Player::SnakePlayer* parent) {
    // Without a parent snake, or before that snake has a container, the factory is handed null as
    // the parent object.
    Engine::GameObject* under = parent ? Container(*parent) : nullptr;
    ViewFactory::CreateView(resPath, fallbackPath, &entity, under);
}

void ArenaViews::ReleaseView(Entity::Factory::EntityObject& entity) { ViewFactory::ReleaseView(&entity); }

bool ArenaViews::HasView(const Entity::Factory::EntityObject& entity) const {
    return ViewFactory::GetViewObject(&entity) != nullptr;
}

void ArenaViews::PlayEatAnimation(Entity::Food::NormalFood& food, Vec2 target) {
    // The cast also yields null when the food has no view, so that case and a view of another type
    // both end quietly below.
    auto* view = dynamic_cast<VFoodBase*>(ViewFactory::GetViewObject(&food));
    if (!view) return;
    if (GameManager::Instance().StepDrivesFrames()) {
        // Multiplayer: the arena removes the item on its own clock; the view finishes its
        // animation unmapped and then goes back to its pool by itself.
        ViewFactory::Detach(&food);
        view->PlayEatAnimation({target.x, target.y}, true);
        return;
    }
    view->PlayEatAnimation({target.x, target.y}, false);
}

// ---- snakes -------------------------------------------------------------------------------------

ArenaViews::SnakeSlot& ArenaViews::Slot(Player::SnakePlayer& snake) {
    // The slot is made on first use and its address kept in the snake. Holding slots by unique_ptr
    // keeps that address valid when the vector grows; erasing one would leave the snake with a
    // dangling pointer.
    if (!snake.viewSlot) {
        m_slots.push_back(std::make_unique<SnakeSlot>());
        snake.viewSlot = m_slots.back().get();
    }
    return *static_cast<SnakeSlot*>(snake.viewSlot);
}

// Read-only lookup: a snake that has no slot yet gives null instead of getting one.
Engine::GameObject* ArenaViews::Container(const Player::SnakePlayer& snake) const {
    return snake.viewSlot ? static_cast<const SnakeSlot*>(snake.viewSlot)->container.Get() : nullptr;
}

VInvincible* ArenaViews::Invincible(const Player::SnakePlayer& snake) const {
    return snake.viewSlot ? static_cast<const SnakeSlot*>(snake.viewSlot)->invincible.Get() : nullptr;
}

void ArenaViews::CreateSnakeContainer(Player::SnakePlayer& snake) {
    SnakeSlot& slot = Slot(snake);
    if (Engine::GameObject* old = slot.container.Get()) Engine::GameObject::Destroy(old);
    // Needs ViewFactory::Init to have run, since the container is placed under its view root.
    // Snake 7 gets "SnakePlayer7".
    Engine::GameObject* go =
        Engine::GameObject::Create("SnakePlayer" + std::to_string(snake.Id()), ViewFactory::ViewRoot());
    slot.container = go->GetRef();
}

void ArenaViews::DestroySnakeContainer(Player::SnakePlayer& snake) {
    SnakeSlot& slot = Slot(snake);
    if (Engine::GameObject* go = slot.container.Get()) Engine::GameObject::Destroy(go);
    slot.container.Reset();
}

void ArenaViews::CreateInvincible(Player::SnakePlayer& snake) {
    SnakeSlot& slot = Slot(snake);
    // The previous bubble is released before its reference is overwritten; afterwards nothing here
    // could reach it.
    if (VInvincible* old = slot.invincible.Get()) old->Release();
    slot.invincible = Engine::Ref<VInvincible>(VInvincible::Create(&snake));
}

void ArenaViews::ReleaseInvincible(Player::SnakePlayer& snake) {
    SnakeSlot& slot = Slot(snake);
    if (VInvincible* v = slot.invincible.Get()) v->Release();
    // Only the reference is emptied. The slot stays with the snake for its next use.
    slot.invincible.Reset();
}

// ---- steps --------------------------------------------------------------------------------------

void ArenaViews::BeforeStep() { ViewInterpolation::BeforeStep(); }

// ---- camera -------------------------------------------------------------------------------------

void ArenaViews::SetCameraSize(float size) {
    // With no current camera the request is dropped, not kept for a later one.
    if (GameCamera* c = GameCamera::Current()) c->setCameraSize(size);
}

void ArenaViews::ResetCameraSize() {
    if (GameCamera* c = GameCamera::Current()) c->resetCamaraSize();
}

}  // namespace Vermio::Game::View
