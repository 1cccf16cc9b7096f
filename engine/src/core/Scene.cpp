/*
 * Carries components through waking, enabling, Start, the per-frame hooks and destruction.
 * Activate queues a component for Start on its first enabling and registers it directly on later
 * ones; RunStarts registers it once Start has run, and RunPhase then walks the registered lists.
 * Unregistering leaves null holes so that a phase in progress keeps its indices, and Compact
 * closes them. Destroy requests wait in two queues until ProcessDestroyQueues, while DestroyNow
 * and DestroyAll act at once. Hooks can call back into this code, hence the index loops and the
 * state checks repeated after hooks.
 */
#include "core/Scene.h"

#include <algorithm>
#include <exception>
#include <string>

#include "Engine/Log.h"
#include "core/RoutineScheduler.h"

namespace Engine {

namespace {

// Parent first, children in sibling order; children added by hooks meanwhile are visited too.
template <typename F>
void Walk(GameObject* go, F&& f) {
    f(go);
    for (std::size_t i = 0; i < go->transform()->childCount(); ++i) Walk(go->transform()->GetChild(i)->gameObject(), f);
}

}  // namespace

// A pointer to a virtual member still dispatches to the override, so callers can pass
// &Component::Start and the like.
void InvokeHook(Component* c, void (Component::*hook)(), const char* hookName) {
    try {
        (c->*hook)();
    } catch (const std::exception& e) {
        Log::Error(std::string("Engine::") + hookName + "() of '" + c->name() + "' failed: " + e.what());
    } catch (...) {
        Log::Error(std::string("Engine::") + hookName + "() of '" + c->name() + "' failed");
    }
}

Scene& Scene::Get() {
    // Never destroyed: objects left at exit stay reachable, and no exit-time destructor runs hooks.
    static Scene& scene = *new Scene;
    return scene;
}

// ---- lists ----------------------------------------------------------------------------------

void Scene::Register(Component* c) {
    // An index of 0 or more means the component is already in that list, so registering twice is
    // harmless. With m_hooks at 0b101 it enters lists 0 and 2 and skips list 1.
    for (int k = 0; k < 3; ++k) {
        if (!(c->m_hooks & (1u << k)) || c->m_listIndex[k] >= 0) continue;  // bit k: list k
        c->m_listIndex[k] = static_cast<std::int32_t>(m_lists[k].size());
        m_lists[k].push_back(c);
    }
}

void Scene::Unregister(Component* c) {
    for (int k = 0; k < 3; ++k) {
        if (c->m_listIndex[k] < 0) continue;
        // Erasing here would shift later entries under a RunPhase that is walking the list by
        // index.
        m_lists[k][static_cast<std::size_t>(c->m_listIndex[k])] = nullptr;  // a hole until Compact
        c->m_listIndex[k] = -1;
        ++m_holes[k];
    }
}

void Scene::Compact() {
    // Must not run inside RunPhase, whose loop bound and position would no longer fit the list.
    // Indices are rewritten after the erase: in [a, null, b] the index of b goes from 2 to 1.
    for (int k = 0; k < 3; ++k) {
        if (m_holes[k] == 0) continue;
        auto& list = m_lists[k];
        std::erase(list, nullptr);
        for (std::size_t i = 0; i < list.size(); ++i) list[i]->m_listIndex[k] = static_cast<std::int32_t>(i);
        m_holes[k] = 0;
    }
}

std::size_t Scene::registeredCount(ListId list) const { return m_lists[list].size() - m_holes[list]; }

void Scene::RunPhase(ListId list) {
    // The order of both tables must match ListId, which is also the bit order that Register
    // expects in m_hooks.
    static void (Component::*const hooks[3])() = {&Component::FixedUpdate, &Component::Update, &Component::LateUpdate};
    static const char* const names[3] = {"FixedUpdate", "Update", "LateUpdate"};
    auto& entries = m_lists[list];
    // Components registered during the phase start next time; index access because the
    // vector may grow meanwhile.
    const std::size_t n = entries.size();
    for (std::size_t i = 0; i < n; ++i)
        if (Component* c = entries[i]) InvokeHook(c, hooks[list], names[list]);
}

// ---- Start ----------------------------------------------------------------------------------

void Scene::QueueStart(Component* c) {
    // The first flag keeps a component in the queue at most once, the second keeps Start to a
    // single call.
    if (c->m_startQueued || c->m_started) return;
    c->m_startQueued = true;
    m_startQueue.push_back(c);
}

void Scene::RunStarts() {
    // Components made by a Start get theirs in the same pass.
    for (std::size_t i = 0; i < m_startQueue.size(); ++i) {
        Component* c = m_startQueue[i];
        // Forget leaves a null where a waiting component was deleted.
        if (!c) continue;
        // Cleared before the check below, so a component that was disabled while waiting can be
        // queued again by its next Activate.
        c->m_startQueued = false;
        if (!c->m_onEnableCalled || c->m_started) continue;  // re-queued when enabled again
        // Set before the hook: if Start disables and re-enables its own component, Activate then
        // registers it instead of queueing a second Start.
        c->m_started = true;
        InvokeHook(c, &Component::Start, "Start");
        // Start may have disabled the component, in which case it stays out of the lists until it
        // is enabled again.
        if (c->m_onEnableCalled) Register(c);
    }
    m_startQueue.clear();
}

// ---- activation -----------------------------------------------------------------------------

void Scene::Activate(Component* c) {
    GameObject* go = c->m_gameObject;
    // Awake does not depend on m_enabled. The stage moves on before the hook runs, so a nested
    // Activate cannot call Awake a second time.
    if (c->m_stage == Component::Stage::New) {
        c->m_stage = Component::Stage::Awoken;
        InvokeHook(c, &Component::Awake, "Awake");
    }
    // Awake may have disabled or deactivated things; check again before each step.
    if (c->m_stage != Component::Stage::Awoken || !c->m_enabled || c->m_onEnableCalled || !go->activeInHierarchy())
        return;
    // Set before the hook so that a Deactivate from inside OnEnable sees it and runs the matching
    // OnDisable.
    c->m_onEnableCalled = true;
    InvokeHook(c, &Component::OnEnable, "OnEnable");
    if (!c->m_onEnableCalled) return;
    // A component that has not started goes through the queue first, which keeps its Update from
    // running before its Start.
    if (c->m_started) Get().Register(c);
    else Get().QueueStart(c);
}

void Scene::Deactivate(Component* c) {
    // The flag pairs the hooks, giving one OnDisable for each OnEnable. A component still waiting
    // for Start may stay in the queue, because RunStarts skips it while the flag is false.
    if (!c->m_onEnableCalled) return;
    c->m_onEnableCalled = false;
    Get().Unregister(c);
    InvokeHook(c, &Component::OnDisable, "OnDisable");
}

void Scene::UpdateActiveInHierarchy(GameObject* go, bool parentActive) {
    // parentActive is the parent's activeInHierarchy, or true for a root. An object marked
    // destroyed can no longer become active, whatever its own flag says.
    const bool active = parentActive && go->m_activeSelf && !go->m_destroyed;
    if (active == go->m_activeInHierarchy) return;  // the subtree below keeps its state too
    go->m_activeInHierarchy = active;
    // The size is read anew at each step because hooks may add components to this object.
    for (std::size_t i = 0; i < go->m_components.size(); ++i) {
        if (go->m_activeInHierarchy != active) return;  // a hook flipped it back; that call finished the job
        Component* c = go->m_components[i].get();
        if (active) Activate(c);
        else Deactivate(c);
    }
    auto& kids = go->m_transform->m_children;
    for (std::size_t i = 0; i < kids.size(); ++i) {
        if (go->m_activeInHierarchy != active) return;
        UpdateActiveInHierarchy(kids[i]->gameObject(), active);
    }
}

// ---- destruction ----------------------------------------------------------------------------

void Scene::Forget(Component* c) {
    Unregister(c);
    if (c->m_startQueued) {
        // Nulled rather than erased, since RunStarts may be walking the queue by index at this
        // moment.
        std::replace(m_startQueue.begin(), m_startQueue.end(), c, static_cast<Component*>(nullptr));
        c->m_startQueued = false;
    }
}

void Scene::QueueDestroy(GameObject* go) {
    // A second request for the same object does nothing. The queue holds Refs because the object
    // may be gone before its turn, for example along with a destroyed parent.
    if (go->m_destroyQueued || go->m_destroyed) return;
    go->m_destroyQueued = true;
    m_destroyQueue.push_back(Ref<GameObject>(go));
}

void Scene::QueueDestroy(Component* c) {
    if (c->m_destroyQueued || c->m_stage == Component::Stage::Destroyed) return;
    c->m_destroyQueued = true;
    m_componentDestroyQueue.push_back(Ref<Component>(c));
}

void Scene::DestroyNow(GameObject* root) {
    if (root->m_destroyed) return;
    // 1. Deactivate the subtree: OnDisable, parent first. Marking first keeps hooks from
    //    re-activating anything that is about to go.
    auto disable = [](GameObject* go) {
        if (go->m_destroyed) return;
        go->m_destroyed = true;
        // An object that is already inactive gets the mark but is owed no OnDisable.
        if (!go->m_activeInHierarchy) return;
        go->m_activeInHierarchy = false;
        for (std::size_t i = 0; i < go->m_components.size(); ++i) Deactivate(go->m_components[i].get());
    };
    Walk(root, disable);
    // 2. OnDestroy for every component that woke up; objects made under the dying ones meanwhile
    //    get the same treatment.
    Walk(root, [&](GameObject* go) {
        // Catches objects added below the root since the first walk; those already marked return
        // at once.
        disable(go);
        for (std::size_t i = 0; i < go->m_components.size(); ++i) {
            Component* c = go->m_components[i].get();
            // The old stage is read before it is overwritten. Setting Destroyed ahead of the hook
            // turns a QueueDestroy from within OnDestroy into a no-op.
            const bool awoken = c->m_stage == Component::Stage::Awoken;
            c->m_stage = Component::Stage::Destroyed;
            if (awoken) InvokeHook(c, &Component::OnDestroy, "OnDestroy");
        }
    });
    // 3. Out of the hierarchy, then delete (children and components with it).
    auto& siblings = root->m_transform->Siblings();
    std::erase(siblings, root->m_transform);
    root->m_transform->m_parent = nullptr;
    delete root;
}

void Scene::ProcessDestroyQueues() {
    // OnDestroy may destroy more: loop until both queues stay empty.
    while (!m_destroyQueue.empty() || !m_componentDestroyQueue.empty()) {
        // Hooks may append to this queue during the loop; the index and the fresh size check pick
        // those entries up in the same round.
        for (std::size_t i = 0; i < m_componentDestroyQueue.size(); ++i) {
            Component* c = m_componentDestroyQueue[i].Get();
            if (!c || c->m_stage == Component::Stage::Destroyed) continue;
            GameObject* go = c->m_gameObject;
            if (go->m_destroyed) continue;
            Deactivate(c);
            const bool awoken = c->m_stage == Component::Stage::Awoken;
            c->m_stage = Component::Stage::Destroyed;
            if (awoken) InvokeHook(c, &Component::OnDestroy, "OnDestroy");
            // The lists and the Start queue hold raw pointers, so they must let go before the
            // erase below frees the component.
            Forget(c);
            auto& comps = go->m_components;
            // Looked up only now, by address, because the hooks above may have changed the
            // component vector.
            auto it = std::find_if(comps.begin(), comps.end(), [c](const auto& p) { return p.get() == c; });
            if (it != comps.end()) comps.erase(it);
        }
        m_componentDestroyQueue.clear();
        for (std::size_t i = 0; i < m_destroyQueue.size(); ++i)
            if (GameObject* go = m_destroyQueue[i].Get()) DestroyNow(go);
        m_destroyQueue.clear();
    }
    // Runs after both queues are empty, so hosts destroyed by follow-up requests are covered too.
    RoutineScheduler::Get().KillOrphans();
}

void Scene::DestroyAll(bool keepDontDestroyOnLoad) {
    // Until none is left to destroy: OnDestroy may create new root objects.
    for (int guard = 0; guard < 16; ++guard) {
        // Collected first because DestroyNow edits roots. The limit of 16 rounds stops an
        // OnDestroy that keeps creating new roots from looping forever.
        std::vector<GameObject*> doomed;
        for (Transform* t : roots)
            if (!(keepDontDestroyOnLoad && t->gameObject()->m_dontDestroyOnLoad)) doomed.push_back(t->gameObject());
        if (doomed.empty()) break;
        // Hooks run for one root may get another one deleted, so each is looked up again through
        // its Ref.
        std::vector<Ref<GameObject>> refs(doomed.begin(), doomed.end());
        for (auto& r : refs)
            if (GameObject* go = r.Get()) DestroyNow(go);
    }
    m_destroyQueue.clear();
    m_componentDestroyQueue.clear();
    RoutineScheduler::Get().KillOrphans();
    if (!keepDontDestroyOnLoad) {
        // Anything still there was made by OnDestroy over and over: drop it without hooks.
        while (!roots.empty()) {
            GameObject* go = roots.back()->gameObject();
            roots.pop_back();
            go->m_transform->m_parent = nullptr;
            delete go;
        }
        // The queue may still point at components deleted just above. After a scene load it is
        // kept instead, since surviving components may still be waiting for Start.
        m_startQueue.clear();
    }
    Compact();
}

// ---- broadcasts -----------------------------------------------------------------------------

void Scene::BroadcastPause(bool paused) {
    m_broadcast.clear();
    for (std::size_t r = 0; r < roots.size(); ++r)
        Walk(roots[r]->gameObject(), [&](GameObject* go) {
            for (auto& c : go->m_components)
                if (c->m_onEnableCalled) m_broadcast.push_back(c.get());
        });
    // Handlers may destroy components or start another broadcast that reuses m_broadcast, so the
    // calls go through a local list of Refs.
    std::vector<Ref<Component>> targets(m_broadcast.begin(), m_broadcast.end());
    for (auto& ref : targets) {
        Component* c = ref.Get();
        if (!c) continue;
        // This hook takes a bool and does not fit the signature InvokeHook expects.
        try {
            c->OnApplicationPause(paused);
        } catch (const std::exception& e) {
            Log::Error(std::string("Engine::OnApplicationPause() of '") + c->name() + "' failed: " + e.what());
        }
    }
}

void Scene::BroadcastQuit() {
    m_broadcast.clear();
    for (std::size_t r = 0; r < roots.size(); ++r)
        Walk(roots[r]->gameObject(), [&](GameObject* go) {
            // Leaves only the lambda; Walk still descends into the children. Unlike the pause
            // broadcast, this one also reaches disabled components, provided they woke up and
            // their object is active.
            if (!go->activeInHierarchy()) return;
            for (auto& c : go->m_components)
                if (c->m_stage == Component::Stage::Awoken) m_broadcast.push_back(c.get());
        });
    std::vector<Ref<Component>> targets(m_broadcast.begin(), m_broadcast.end());
    for (auto& ref : targets)
        if (Component* c = ref.Get()) InvokeHook(c, &Component::OnApplicationQuit, "OnApplicationQuit");
}

}  // namespace Engine
