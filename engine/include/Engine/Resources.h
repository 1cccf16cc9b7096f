// Resources: everything loaded by path.
// A path names a prefab (a registered builder, or a screen layout under assets/ui/), a sprite
// or a sound clip (made by a generator registered for a path prefix the first time the path is
// asked for, then cached), or a text asset (a file under assets/, with or without extension).
// Paths are relative, "/"-separated and never climb out of assets/ ("..", absolute paths and
// backslashes are refused with an error line). Asynchronous loads complete on a later frame,
// never inside the request. Main thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Engine/Component.h"
#include "Engine/GameObject.h"
#include "Engine/Routine.h"

namespace Engine {

class Sprite;     // drawing (engine/src/sdl, Engine/Sprite.h)
class AudioClip;  // audio (Engine/Audio.h)

enum class AssetKind { None, Prefab, Sprite, Clip, Text };

// The result of Resources::LoadAsync: a copyable handle to the pending load; awaitable.
class AsyncLoad {
public:
    AsyncLoad() = default;
    bool isDone() const;  // true from the completing frame on
    const std::string& path() const;
    AssetKind kind() const;           // what the path named (None: nothing; valid when done)
    Sprite* sprite() const;           // the sprite, when kind() == Sprite
    AudioClip* clip() const;          // the clip, when kind() == Clip
    const std::string* text() const;  // the text, when kind() == Text
    GameObject* Instantiate(GameObject* parent = nullptr) const;             // a new instance, when Prefab
    void OnCompleted(std::function<void(const AsyncLoad&)> callback) const;  // now if already done
    std::shared_ptr<const AsyncOperation> operation() const;                 // for WaitFor / polling

    // co_await Resources::LoadAsync(path) yields the finished AsyncLoad.
    bool await_ready() const { return isDone(); }
    void await_suspend(Routine::Handle h) const { detail::SetWaitOperation(h, operation()); }
    AsyncLoad await_resume() const { return *this; }

    struct State;

private:
    friend struct ResourcesAccess;
    std::shared_ptr<State> m_state;
};

// Marks an element of an instantiated layout as bound to a panel field (added by the layout loader).
class FieldBinding : public Component {
public:
    std::string field;  // the panel field name the element binds to
};

// The element under root (inactive ones too) bound to `field`, as its component T; else nullptr.
template <typename T>
T* FindBound(GameObject* root, std::string_view field);

namespace Resources {

// ---- prefabs ----
using PrefabBuilder = std::function<GameObject*(GameObject* parent)>;
void RegisterPrefab(std::string path, PrefabBuilder builder);  // replaces an earlier one
void UnregisterPrefab(std::string_view path);
bool HasPrefab(std::string_view path);  // a builder or a layout file answers the path
GameObject* Instantiate(std::string_view path, GameObject* parent = nullptr);  // nullptr + error if unknown

// ---- screen layouts (the UI helper installs the loader) ----
// Called for Instantiate(path) without a registered prefab when assets/<path>.json (for paths
// starting "ui/") or assets/ui/<path>.json exists; `json` is the file's text.
using LayoutLoader = std::function<GameObject*(std::string_view path, const std::string& json, GameObject* parent)>;
void SetLayoutLoader(LayoutLoader loader);
std::optional<std::filesystem::path> LayoutFile(std::string_view path);  // the file used, if any

// ---- text assets ----
std::optional<std::string> LoadText(std::string_view path);             // nullopt + error if missing
std::optional<std::filesystem::path> FindAsset(std::string_view path);  // the file, or nullopt quietly
std::filesystem::path AssetsDir();                                      // assets/ of this installation (or the set one)
void SetAssetsDir(std::filesystem::path dir);                           // tests and tools; empty restores the default

// ---- generated pictures and sounds ----
// A generator answers every path under its prefix (the longest matching prefix wins) and returns
// nullptr for paths it does not know. Results are cached by path until ClearCache.
using SpriteGenerator = std::function<std::shared_ptr<Sprite>(std::string_view path)>;
using ClipGenerator = std::function<std::shared_ptr<AudioClip>(std::string_view path)>;
void RegisterSpriteGenerator(std::string prefix, SpriteGenerator generator);
void RegisterClipGenerator(std::string prefix, ClipGenerator generator);
Sprite* LoadSprite(std::string_view path);     // cached; nullptr + error if nothing makes it
AudioClip* LoadClip(std::string_view path);    // cached; nullptr + error if nothing makes it
Sprite* TryLoadSprite(std::string_view path);  // the same without the error line
AudioClip* TryLoadClip(std::string_view path);

// ---- asynchronous loads ----
AsyncLoad LoadAsync(std::string_view path);  // completes on a later frame, after Update
AssetKind KindOf(std::string_view path);     // what the path names now (prefab first)

// ---- housekeeping ----
void ClearCache();          // drops cached sprites and clips (the backend is going away)
void ClearRegistrations();  // drops prefabs, generators and the layout loader (tests)

using Engine::FindBound;

}  // namespace Resources

// ---- template definitions -----------------------------------------------------------------
template <typename T>
T* FindBound(GameObject* root, std::string_view field) {
    if (!root) return nullptr;
    T* found = nullptr;
    for (FieldBinding* b : root->GetComponentsInChildren<FieldBinding>(true)) {
        if (b->field != field) continue;
        if ((found = b->gameObject()->GetComponent<T>())) break;
    }
    return found;
}

}  // namespace Engine
