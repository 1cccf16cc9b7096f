/*
 * Loads UI prefabs by name and keeps one object as the parent of the panels. Ensure finds or
 * builds that object; Find and AddChild look it up again on each call instead of caching it, so
 * they follow whichever root exists now. Panels are found by object name, which must therefore be
 * the one UIRes::ObjectName gives.
 */
#include "ui/UIRoot.h"

#include "Engine/Canvas.h"
#include "Engine/EventSystem.h"
#include "Engine/RectTransform.h"
#include "Engine/Resources.h"
#include "runtime/Debuger.h"
#include "ui/UIPanel.h"

namespace Tarn::UI::Framework {

bool UIRes::Exists(std::string_view name) { return Engine::Resources::HasPrefab(UIResRoot + std::string(name)); }

Engine::GameObject* UIRes::Instantiate(std::string_view name, Engine::GameObject* parent) {
    if (!Exists(name)) return nullptr;
    return Engine::Resources::Instantiate(UIResRoot + std::string(name), parent);
}

// Distinct paths can give one name: "A/BC" and "AB/C" both become "ABC", and Find could not tell
// them apart.
std::string UIRes::ObjectName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name)
        if (c != '/') out.push_back(c);
    return out;
}

namespace {
Engine::GameObject* LookUpRoot() {
    // Inactive roots count too: a hidden UI is still the scene's UI.
    for (UIRoot* r : Engine::GameObject::FindObjectsOfType<UIRoot>(true))
        if (r->gameObject()->name() == UIRoot::ObjectName && !r->gameObject()->isDestroying()) return r->gameObject();
    return nullptr;
}
}  // namespace

Engine::GameObject* UIRoot::FindUIRoot() {
    Engine::GameObject* root = LookUpRoot();
    if (!root) Debuger::LogError(LOG_TAG, "FindUIRoot() UIRoot Is Not Exist!!!");
    return root;
}

Engine::GameObject* UIRoot::Find(std::string_view name) {
    Engine::GameObject* root = FindUIRoot();
    if (!root) return nullptr;
    const std::string child = UIRes::ObjectName(name);
    for (std::size_t i = 0; i < root->transform()->childCount(); ++i) {
        Engine::GameObject* go = root->transform()->GetChild(i)->gameObject();
        // An object waiting for destruction still sits among the children; skipping it lets a new
        // panel of the same name be found.
        if (go->name() == child && !go->isDestroying()) return go;
    }
    return nullptr;
}

void UIRoot::AddChild(UIPanel* child) {
    Engine::GameObject* root = FindUIRoot();
    if (!root || !child) return;
    child->transform()->SetParent(root->transform(), false);
}

Engine::GameObject* UIRoot::Ensure() {
    Engine::EventSystem::Ensure();
    // Uses LookUpRoot, not FindUIRoot, because a missing root is expected here and should not log
    // an error.
    if (Engine::GameObject* root = LookUpRoot()) return root;
    Engine::GameObject* root = Engine::GameObject::Create(ObjectName);
    root->AddComponent<Engine::RectTransform>();
    auto* canvas = root->AddComponent<Engine::Canvas>();
    canvas->sortingOrder = SortingOrder;
    // LookUpRoot searches by this component; without it the next Ensure would build a second root.
    root->AddComponent<UIRoot>();
    return root;
}

}  // namespace Tarn::UI::Framework
