// The scene that owns every GameObject: roots in order, the per-hook component lists the loop
// walks, the Start queue and the deferred destruction queues. Private to the engine.
#pragma once

#include <cstddef>
#include <vector>

#include "Engine/GameObject.h"

namespace Engine {

class Scene {
public:
    static Scene& Get();

    enum ListId { FixedList = 0, UpdateList = 1, LateList = 2 };

    // ---- the loop's phases ----
    void RunStarts();                             // Start for every component waiting for it (added ones too)
    void RunPhase(ListId list);                   // FixedUpdate, Update or LateUpdate of the registered ones
    void ProcessDestroyQueues();                  // deferred destruction of the frame, including follow-ups
    void Compact();                               // drops holes from the lists (between frames)
    void DestroyAll(bool keepDontDestroyOnLoad);  // at once (scene load, shutdown)
    void BroadcastPause(bool paused);
    void BroadcastQuit();

    // ---- bookkeeping used by GameObject / Component / Transform ----
    void Register(Component* c);  // into the lists of the hooks it overrides
    void Unregister(Component* c);
    void QueueStart(Component* c);
    void Forget(Component* c);  // before deletion: out of every list and queue
    void QueueDestroy(GameObject* go);
    void QueueDestroy(Component* c);
    void DestroyNow(GameObject* go);       // OnDisable/OnDestroy in the subtree, then delete
    static void Activate(Component* c);    // Awake (once), OnEnable when enabled
    static void Deactivate(Component* c);  // OnDisable when it had OnEnable
    static void UpdateActiveInHierarchy(GameObject* go, bool parentActive);

    std::vector<Transform*> roots;                   // root objects' transforms in sibling order
    std::size_t registeredCount(ListId list) const;  // live entries (tests, benchmarks)

private:
    std::vector<Component*> m_lists[3];
    std::size_t m_holes[3] = {0, 0, 0};
    std::vector<Component*> m_startQueue;
    std::vector<Ref<GameObject>> m_destroyQueue;
    std::vector<Ref<Component>> m_componentDestroyQueue;
    std::vector<Component*> m_broadcast;  // reused by the broadcasts
};

// Runs one hook of one component, catching and logging what it throws (a dispatch boundary).
void InvokeHook(Component* c, void (Component::*hook)(), const char* hookName);

}  // namespace Engine
