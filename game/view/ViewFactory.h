// ViewFactory: makes the views of arena entities from resource paths, keeps the mapping entity
// -> view (at most one view per entity), hides released views and pools them by their resource
// path for reuse, and destroys everything when the arena is released. The pool is the shared
// Recycler of the entity factory; entity keys are class names and view keys resource paths, so
// they never meet. Main thread only.
#pragma once

#include <string_view>
#include <vector>

#include "Engine/GameObject.h"
#include "Engine/Ref.h"
#include "arena/entity/EntityObject.h"

namespace Vermio::Game::View {

class ViewObject;

class ViewFactory {
public:
    static constexpr const char* LOG_TAG = "ViewFactory";
    static inline bool EnableLog = false;  // with the framework logger's switch: log creation and release

    static void Init(Engine::GameObject* viewRoot);  // once per arena; again while initialised: nothing
    static bool IsInit() { return m_isInit; }
    static Engine::GameObject* ViewRoot() { return m_viewRoot.Get(); }

    // Creates or reuses a view for `entity` from resPath (resDefaultPath when resPath names no
    // resource), under `parent` or the view root. nullptr when neither path makes a view.
    static ViewObject* CreateView(std::string_view resPath, std::string_view resDefaultPath,
                                  Entity::Factory::EntityObject* entity, Engine::GameObject* parent = nullptr);
    static ViewObject* GetViewObject(const Entity::Factory::EntityObject* entity);
    static void ReleaseView(Entity::Factory::EntityObject* entity);  // hides and pools the view
    // Unmaps the entity's view without pooling it: the view finishes on its own (an eating
    // animation) and then calls ReturnToPool. nullptr when the entity has no view.
    static ViewObject* Detach(Entity::Factory::EntityObject* entity);
    static void ReturnToPool(ViewObject* view);
    static void Release();  // destroys every view

    static std::size_t MappedCount() { return m_live.size(); }
    static std::size_t PooledCount(std::string_view resPath);

private:
    friend class ViewObject;
    static ViewObject* NewView(std::string_view resPath, std::string_view resDefaultPath);
    static void Map(Entity::Factory::EntityObject* entity, ViewObject* view);
    static void Unmap(ViewObject* view);
    static void Pool(ViewObject* view);
    static void Forget(ViewObject* view);  // the view is being destroyed from outside

    static inline bool m_isInit = false;
    static inline Engine::Ref<Engine::GameObject> m_viewRoot;
    static inline std::vector<ViewObject*> m_live;     // mapped views (the dictionary's values)
    static inline std::vector<std::string> m_missing;  // paths already reported as missing
};

}  // namespace Vermio::Game::View
