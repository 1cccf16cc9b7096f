/*
 * Hands out views from the pool or from prefabs and tracks the mapped ones. CreateView pops or
 * instantiates a view, binds it, then maps it; ReleaseView unmaps, releases and pools it. Entity
 * and view point at each other through viewSlot and m_mapped, and m_liveIndex is the view's slot
 * in m_live, so Map and Unmap change all of these together. Detach and ReturnToPool split the
 * release in two for a view that outlives its mapping.
 */
#include "view/ViewFactory.h"

#include <algorithm>

#include "Engine/GameObject.h"
#include "Engine/Resources.h"
#include "Engine/Transform.h"
#include "arena/entity/Recycler.h"
#include "runtime/Debuger.h"
#include "view/ViewObject.h"

namespace Vermio::Game::View {

using Entity::Factory::EntityObject;
using Entity::Factory::Recycler;

namespace {

Recycler& ThePool() {
    static Recycler recycler;
    return recycler;
}

bool Logging() { return ViewFactory::EnableLog && Tarn::Debuger::EnableLog; }

}  // namespace

void ViewFactory::Init(Engine::GameObject* viewRoot) {
    if (m_isInit) return;
    m_isInit = true;
    m_viewRoot = viewRoot ? viewRoot->GetRef() : Engine::Ref<Engine::GameObject>{};
    ThePool() = Recycler();
    m_live.clear();
}

ViewObject* ViewFactory::NewView(std::string_view resPath, std::string_view resDefaultPath) {
    // Neither Init nor Release clears m_missing, so a path that failed once counts as missing in
    // later arenas too, without another HasPrefab call.
    auto known = [](std::string_view path) {
        if (std::find(m_missing.begin(), m_missing.end(), path) != m_missing.end()) return false;
        if (Engine::Resources::HasPrefab(path)) return true;
        m_missing.emplace_back(path);
        return false;
    };
    std::string_view path = resPath;
    if (!known(path)) {
        path = resDefaultPath;
        if (!known(path)) {
            // Neither path names a resource: report it once per requested path.
            const std::string tag = std::string("missing:") + std::string(resPath);
            // The prefix keeps this entry apart from the bare path, which known() has already put
            // in the same list; searching for the bare path would suppress even the first error.
            if (std::find(m_missing.begin(), m_missing.end(), tag) == m_missing.end()) {
                m_missing.push_back(tag);
                Tarn::Debuger::LogError(LOG_TAG, "CreateView() no resource for {0} (nor {1})", resPath, resDefaultPath);
            }
            return nullptr;
        }
    }
    Engine::GameObject* go = Engine::Resources::Instantiate(path);
    if (!go) return nullptr;
    auto* view = go->GetComponent<ViewObject>();
    if (!view) {
        Tarn::Debuger::LogError(LOG_TAG, "CreateView() {0} has no view component", resPath);
        Engine::GameObject::Destroy(go);
        return nullptr;
    }
    return view;
}

ViewObject* ViewFactory::CreateView(std::string_view resPath, std::string_view resDefaultPath, EntityObject* entity,
                                    Engine::GameObject* parent) {
    bool useRecycler = false;
    // The key is the requested path even for a view made from the default path: CreateInFactory
    // stores resPath as the recycle type, so a fallback view is found again by the same request.
    ViewObject* view = dynamic_cast<ViewObject*>(ThePool().Pop(resPath));
    if (view) useRecycler = true;
    else view = NewView(resPath, resDefaultPath);
    if (!view) return nullptr;

    Engine::GameObject* go = view->gameObject();
    if (!go->activeSelf()) go->SetActive(true);
    Engine::GameObject* under = parent ? parent : m_viewRoot.Get();
    // The parent is set before binding because a view's Create may write local coordinates, as
    // VSnakeNode does.
    view->transform()->SetParent(under ? under->transform() : nullptr, false);
    view->m_disposed = false;
    view->CreateInFactory(entity, resPath);

    if (Logging())
        Tarn::Debuger::Log(LOG_TAG, "CreateView() {0}:{1} -> {2}:{3}, UseRecycler:{4}",
                           entity ? entity->GetRecycleType() : std::string_view("null"), entity ? entity->Serial() : 0,
                           view->GetRecycleType(), go->instanceId(), useRecycler);
    if (entity) {
        if (entity->viewSlot) {
            Tarn::Debuger::LogError(LOG_TAG, "CreateView() 不应该存在重复的映射！");
            Unmap(static_cast<ViewObject*>(entity->viewSlot));
        }
        Map(entity, view);
    }
    return view;
}

ViewObject* ViewFactory::GetViewObject(const EntityObject* entity) {
    return entity ? static_cast<ViewObject*>(entity->viewSlot) : nullptr;
}

void ViewFactory::ReleaseView(EntityObject* entity) {
    ViewObject* view = GetViewObject(entity);
    if (!view) return;
    if (Logging())
        Tarn::Debuger::Log(LOG_TAG, "ReleaseView() {0}:{1} -> {2}:{3}", entity->GetRecycleType(), entity->Serial(),
                           view->GetRecycleType(), view->gameObject()->instanceId());
    // Unmapping comes first, so GetViewObject already answers nullptr for the entity while the
    // view's Release runs.
    Unmap(view);
    view->Release();
    Pool(view);
}

ViewObject* ViewFactory::Detach(EntityObject* entity) {
    ViewObject* view = GetViewObject(entity);
    if (view) Unmap(view);
    return view;
}

void ViewFactory::ReturnToPool(ViewObject* view) {
    // A mapped view is refused, since pooling it would let CreateView give it to a second entity
    // while the first still points at it.
    if (!view || view->m_mapped || view->m_disposed) return;
    view->Release();
    Pool(view);
}

void ViewFactory::Release() {
    m_isInit = false;
    // Release every mapped view, then destroy it; the list shrinks as views are unmapped.
    while (!m_live.empty()) {
        ViewObject* view = m_live.back();
        Unmap(view);
        view->Release();
        // The view is unmapped by now and Dispose marks it disposed, so when its OnDestroy calls
        // Forget, that returns without searching the pool.
        view->Dispose();
    }
    ThePool().Release();
    m_viewRoot.Reset();
}

std::size_t ViewFactory::PooledCount(std::string_view resPath) { return ThePool().IdleCount(resPath); }

void ViewFactory::Map(EntityObject* entity, ViewObject* view) {
    entity->viewSlot = view;
    view->m_mapped = entity;
    view->m_liveIndex = static_cast<int>(m_live.size());
    m_live.push_back(view);
}

// Removes in constant time by moving the last view into the gap: taking B out of A, B, C leaves A,
// C with C at index 1. If the view is itself the last, it is written over itself, which is why its
// index is set to -1 only at the end. A view that is not mapped is ignored.
void ViewFactory::Unmap(ViewObject* view) {
    if (!view || view->m_liveIndex < 0) return;
    const auto i = static_cast<std::size_t>(view->m_liveIndex);
    m_live[i] = m_live.back();
    m_live[i]->m_liveIndex = static_cast<int>(i);
    m_live.pop_back();
    // The slot is cleared only if it still names this view, so a newer mapping of the entity
    // survives.
    if (view->m_mapped && view->m_mapped->viewSlot == view) view->m_mapped->viewSlot = nullptr;
    view->m_mapped = nullptr;
    view->m_liveIndex = -1;
}

void ViewFactory::Pool(ViewObject* view) {
    view->gameObject()->SetActive(false);
    ThePool().Push(view);
}

void ViewFactory::Forget(ViewObject* view) {
    if (view->m_liveIndex >= 0) {
        Unmap(view);
        return;
    }
    if (view->m_disposed || view->GetRecycleType().empty()) return;
    // It may sit in the pool: take it out so the pool never hands out a destroyed view.
    Recycler& pool = ThePool();
    std::vector<Entity::Factory::IRecyclableObject*> others;
    // The pool is searched through Pop alone, so other views of the same type are held aside until
    // this one turns up or Pop returns nothing, and are then pushed back, last popped first.
    while (auto* obj = pool.Pop(view->GetRecycleType())) {
        if (obj == view) break;
        others.push_back(obj);
    }
    for (auto it = others.rbegin(); it != others.rend(); ++it) pool.Push(*it);
    // A detached view, neither mapped nor pooled, also ends here; the mark makes a later
    // ReturnToPool ignore it.
    view->m_disposed = true;
}

}  // namespace Vermio::Game::View
