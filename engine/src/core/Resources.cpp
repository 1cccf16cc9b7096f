/*
 * Turns asset paths into objects: prefabs from registered builders or layout files, text from the
 * assets directory, sprites and clips from generators chosen by path prefix. Registrations, caches
 * and pending requests share one process-wide State. LoadAsync() only queues a request;
 * CompletePendingLoads(), called with a later frame number, finds out what the path is, fills the
 * shared AsyncLoad::State and runs the callbacks. Lookups report failure with null or nullopt,
 * mostly after logging, and std::exceptions from builders, generators and callbacks are caught and
 * logged.
 */
#include "Engine/Resources.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "Engine/Log.h"
#include "Engine/Paths.h"
#include "core/ResourcesState.h"
#include "core/TimeState.h"

namespace fs = std::filesystem;

namespace Engine {

// One request, shared by the pending list and every copy of its handle, so it outlives whichever
// goes first. As an AsyncOperation it can also be waited on by a routine. The result fields mean
// nothing until `done` is set, and the AsyncLoad getters hide them until then.
struct AsyncLoad::State final : AsyncOperation {
    std::string path;
    int requestFrame = 0;
    bool done = false;
    AssetKind kind = AssetKind::None;
    Sprite* sprite = nullptr;
    AudioClip* clip = nullptr;
    std::string text;
    std::vector<std::function<void(const AsyncLoad&)>> callbacks;
    bool isDone() const override { return done; }
};

// Lets the free functions below reach m_state, so they can wrap a shared State in a handle.
struct ResourcesAccess {
    static AsyncLoad Make(std::shared_ptr<AsyncLoad::State> s) {
        AsyncLoad a;
        a.m_state = std::move(s);
        return a;
    }
    static AsyncLoad::State* StateOf(const AsyncLoad& a) { return a.m_state.get(); }
};

namespace Resources {

namespace {

// Generators by path prefix, plus what they have made. The cache owns the assets, and callers get
// raw pointers into it. std::less<> allows lookups by string_view without building a string.
template <typename T>
struct Generated {
    std::vector<std::pair<std::string, std::function<std::shared_ptr<T>(std::string_view)>>> generators;
    std::map<std::string, std::shared_ptr<T>, std::less<>> cache;  // nullptr: known to be missing
};

struct State {
    std::map<std::string, PrefabBuilder, std::less<>> prefabs;
    LayoutLoader layoutLoader;
    Generated<Sprite> sprites;
    Generated<AudioClip> clips;
    std::vector<std::shared_ptr<AsyncLoad::State>> pending;
};

State& S() {
    // Never destroyed: cached pictures must not be released by exit-time destructors, after
    // the backend that made them is gone.
    static State& s = *new State;
    return s;
}

// Relative, "/"-separated, inside assets/: no "..", no absolute paths, no backslashes.
bool SafePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos || path.find(':') != std::string_view::npos)
        return false;
    // Checks the path part by part, so "a/../b" is refused while "a..b" passes. For "a/b" the
    // parts are [0,1) and [2,3); then start is 4, past the size, and the loop ends.
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (path.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

bool CheckPath(std::string_view path, std::string_view what) {
    if (SafePath(path)) return true;
    Log::Error("Engine::Resources::" + std::string(what) + "() refused the path '" + std::string(path) +
               "' (relative paths inside assets/ only)");
    return false;
}

std::optional<std::string> ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    // Only `in` is tested: an empty file sets the fail bit on `out`, since nothing was inserted,
    // and must still give an empty string instead of nullopt.
    if (in.bad()) return std::nullopt;
    return std::move(out).str();
}

template <typename T>
T* Generate(Generated<T>& g, std::string_view path, bool quiet, const char* what) {
    // A cached null is an answer too: the generator is not asked again, but a call that isn't
    // quiet still logs the miss each time.
    if (auto it = g.cache.find(path); it != g.cache.end()) {
        if (!it->second && !quiet)
            Log::Error("Engine::Resources: no " + std::string(what) + " at '" + std::string(path) + "'");
        return it->second.get();
    }
    const std::function<std::shared_ptr<T>(std::string_view)>* best = nullptr;
    std::size_t bestLength = 0;
    // The longest matching prefix wins: with "icons/" and "icons/big/" registered,
    // "icons/big/star" goes to the second. The !best test lets an empty prefix match as well,
    // since its length 0 is never greater than bestLength.
    for (const auto& [prefix, gen] : g.generators)
        if (path.starts_with(prefix) && (!best || prefix.size() > bestLength)) {
            best = &gen;
            bestLength = prefix.size();
        }
    std::shared_ptr<T> made;
    if (best) {
        try {
            made = (*best)(path);
        } catch (const std::exception& e) {
            Log::Error("Engine::Resources: making the " + std::string(what) + " '" + std::string(path) +
                       "' failed: " + e.what());
        }
    }
    if (!made && !quiet) Log::Error("Engine::Resources: no " + std::string(what) + " at '" + std::string(path) + "'");
    // Failures are stored as null along with successes, so a missing asset costs one search until
    // AddGenerator() or ClearCache() drops the entry.
    return g.cache.emplace(std::string(path), std::move(made)).first->second.get();
}

template <typename T>
void AddGenerator(Generated<T>& g, std::string prefix, std::function<std::shared_ptr<T>(std::string_view)> gen) {
    // One generator per prefix: registering the same prefix again replaces the old one. Assets
    // already made stay cached, so the new generator serves only paths that have not succeeded
    // yet.
    auto it = std::find_if(g.generators.begin(), g.generators.end(), [&](const auto& e) { return e.first == prefix; });
    if (it != g.generators.end()) it->second = std::move(gen);
    else g.generators.emplace_back(std::move(prefix), std::move(gen));
    std::erase_if(g.cache, [](const auto& e) { return !e.second; });  // a miss may be answered now
}

}  // namespace

// ---- prefabs --------------------------------------------------------------------------------

void RegisterPrefab(std::string path, PrefabBuilder builder) { S().prefabs[std::move(path)] = std::move(builder); }
void UnregisterPrefab(std::string_view path) {
    if (auto it = S().prefabs.find(path); it != S().prefabs.end()) S().prefabs.erase(it);
}

bool HasPrefab(std::string_view path) {
    if (S().prefabs.contains(path)) return true;
    // A layout file counts as a prefab only while a loader is set, the same condition that
    // Instantiate() uses.
    return S().layoutLoader && LayoutFile(path).has_value();
}

std::optional<fs::path> LayoutFile(std::string_view path) {
    if (!SafePath(path)) return std::nullopt;
    // Layouts live under ui/, and the prefix is optional: "menu" and "ui/menu" both lead to
    // ui/menu.json.
    const fs::path file = path.starts_with("ui/") ? AssetsDir() / (std::string(path) + ".json")
                                                  : AssetsDir() / "ui" / (std::string(path) + ".json");
    std::error_code ec;
    if (fs::is_regular_file(file, ec)) return file;
    return std::nullopt;
}

void SetLayoutLoader(LayoutLoader loader) { S().layoutLoader = std::move(loader); }

GameObject* Instantiate(std::string_view path, GameObject* parent) {
    GameObject* made = nullptr;
    // A registered builder takes precedence over a layout file with the same path.
    if (auto it = S().prefabs.find(path); it != S().prefabs.end()) {
        try {
            made = it->second(parent);
        } catch (const std::exception& e) {
            Log::Error("Engine::Resources::Instantiate() prefab '" + std::string(path) + "' failed: " + e.what());
            return nullptr;
        }
        if (!made) Log::Error("Engine::Resources::Instantiate() prefab '" + std::string(path) + "' made nothing");
    } else if (auto file = S().layoutLoader ? LayoutFile(path) : std::nullopt) {
        auto json = ReadFile(*file);
        if (!json) {
            Log::Error("Engine::Resources::Instantiate() cannot read " + file->string());
            return nullptr;
        }
        try {
            made = S().layoutLoader(path, *json, parent);
        } catch (const std::exception& e) {
            Log::Error("Engine::Resources::Instantiate() layout '" + std::string(path) + "' failed: " + e.what());
            return nullptr;
        }
    } else {
        Log::Error("Engine::Resources::Instantiate() nothing at '" + std::string(path) + "'");
        return nullptr;
    }
    // The builder decides the tree; the caller decides where it hangs.
    if (made && parent && made->transform()->parent() != parent->transform())
        made->transform()->SetParent(parent->transform(), false);
    return made;
}

// ---- text assets ----------------------------------------------------------------------------

fs::path AssetsDir() { return Paths::AssetsDir(); }
void SetAssetsDir(fs::path dir) { Paths::SetAssetsDir(std::move(dir)); }

std::optional<fs::path> FindAsset(std::string_view path) {
    if (!SafePath(path)) return std::nullopt;
    const fs::path file = AssetsDir() / fs::path(path);
    std::error_code ec;
    if (fs::is_regular_file(file, ec)) return file;
    // Without its extension: the first file in name order whose stem matches.
    const fs::path dir = file.parent_path();
    // The whole last part is compared with each file's stem, so "data/words" finds words.txt, and
    // "data/words.v1" finds words.v1.txt.
    const std::string stem = file.filename().string();
    std::optional<fs::path> best;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().stem().string() != stem) continue;
        // Directory order is unspecified, so the smallest name is kept to make the choice
        // repeatable: words.json is picked over words.txt.
        if (!best || it->path().filename() < best->filename()) best = it->path();
    }
    return best;
}

std::optional<std::string> LoadText(std::string_view path) {
    // A refused path is logged here, because FindAsset() turns it down silently and it would look
    // like a missing file.
    if (!CheckPath(path, "LoadText")) return std::nullopt;
    const auto file = FindAsset(path);
    if (!file) {
        Log::Error("Engine::Resources::LoadText() no text asset '" + std::string(path) + "' under " +
                   AssetsDir().string());
        return std::nullopt;
    }
    auto text = ReadFile(*file);
    if (!text) Log::Error("Engine::Resources::LoadText() cannot read " + file->string());
    return text;
}

// ---- generated pictures and sounds ----------------------------------------------------------

void RegisterSpriteGenerator(std::string prefix, SpriteGenerator generator) {
    AddGenerator(S().sprites, std::move(prefix), std::move(generator));
}
void RegisterClipGenerator(std::string prefix, ClipGenerator generator) {
    AddGenerator(S().clips, std::move(prefix), std::move(generator));
}
Sprite* LoadSprite(std::string_view path) { return Generate(S().sprites, path, false, "sprite"); }
AudioClip* LoadClip(std::string_view path) { return Generate(S().clips, path, false, "sound clip"); }
Sprite* TryLoadSprite(std::string_view path) { return Generate(S().sprites, path, true, "sprite"); }
AudioClip* TryLoadClip(std::string_view path) { return Generate(S().clips, path, true, "sound clip"); }

// ---- asynchronous loads ---------------------------------------------------------------------

AssetKind KindOf(std::string_view path) {
    // The first kind that answers wins, in this order. Asking for a sprite or clip actually makes
    // it and leaves it in the cache; the quiet variants are used because a miss is expected here.
    if (HasPrefab(path)) return AssetKind::Prefab;
    if (TryLoadSprite(path)) return AssetKind::Sprite;
    if (TryLoadClip(path)) return AssetKind::Clip;
    if (FindAsset(path)) return AssetKind::Text;
    return AssetKind::None;
}

AsyncLoad LoadAsync(std::string_view path) {
    auto state = std::make_shared<AsyncLoad::State>();
    state->path = std::string(path);
    // The frame number keeps the request from completing in the frame that made it. The path isn't
    // checked here; a bad one ends as AssetKind::None.
    state->requestFrame = TimeState::Get().frameCount;
    S().pending.push_back(state);
    return ResourcesAccess::Make(std::move(state));
}

namespace detail {

void CompletePendingLoads(int frame) {
    auto& pending = S().pending;
    // Callbacks may request more; those wait for a later frame.
    const std::size_t n = pending.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A copy, not a reference: a callback that calls LoadAsync() may make the vector
        // reallocate.
        const std::shared_ptr<AsyncLoad::State> s = pending[i];
        // A request made in frame 10 is skipped when `frame` is 10 and completed when it is 11.
        if (s->requestFrame >= frame) continue;
        s->kind = KindOf(s->path);
        // KindOf() has just made the asset, so this is normally a plain cache lookup.
        if (s->kind == AssetKind::Sprite) s->sprite = TryLoadSprite(s->path);
        if (s->kind == AssetKind::Clip) s->clip = TryLoadClip(s->path);
        // A file that can't be read still completes as Text, with empty contents; LoadText() logs
        // the failure.
        if (s->kind == AssetKind::Text) s->text = LoadText(s->path).value_or(std::string{});
        if (s->kind == AssetKind::None) Log::Warning("Engine::Resources::LoadAsync() nothing at '" + s->path + "'");
        // Set before the callbacks run, so the handle they receive shows its result, and an
        // OnCompleted() made inside one is called at once instead of being stored.
        s->done = true;
        // Moved out so that each callback runs once and its captures are released when this turn
        // of the loop ends.
        auto callbacks = std::move(s->callbacks);
        const AsyncLoad handle = ResourcesAccess::Make(s);
        for (auto& cb : callbacks) {
            try {
                cb(handle);
            } catch (const std::exception& e) {
                Log::Error("Engine::Resources::LoadAsync() callback for '" + s->path + "' failed: " + e.what());
            }
        }
    }
    // Removed only after the loop, since erasing earlier would shift the indexes it uses. Requests
    // that were skipped or newly added stay.
    std::erase_if(pending, [](const auto& s) { return s->done; });
}

void DropPendingLoads() { S().pending.clear(); }

}  // namespace detail

// ---- housekeeping ---------------------------------------------------------------------------

void ClearCache() {
    // These entries own what the Load functions returned, so callers must load again instead of
    // using a pointer kept from before.
    S().sprites.cache.clear();
    S().clips.cache.clear();
}

void ClearRegistrations() {
    State& s = S();
    s.prefabs.clear();
    s.layoutLoader = nullptr;
    s.sprites.generators.clear();
    s.clips.generators.clear();
    ClearCache();
}

}  // namespace Resources

// ---- AsyncLoad ------------------------------------------------------------------------------

namespace {
// path() returns a reference, so a handle without a state needs a string that outlives the call.
const std::string kEmpty;
}

bool AsyncLoad::isDone() const { return m_state && m_state->done; }
const std::string& AsyncLoad::path() const { return m_state ? m_state->path : kEmpty; }
AssetKind AsyncLoad::kind() const { return isDone() ? m_state->kind : AssetKind::None; }
Sprite* AsyncLoad::sprite() const { return isDone() ? m_state->sprite : nullptr; }
AudioClip* AsyncLoad::clip() const { return isDone() ? m_state->clip : nullptr; }
// Points into the shared state, so it stays valid only while a handle or another owner keeps that
// state alive.
const std::string* AsyncLoad::text() const { return kind() == AssetKind::Text ? &m_state->text : nullptr; }

GameObject* AsyncLoad::Instantiate(GameObject* parent) const {
    if (kind() != AssetKind::Prefab) {
        Log::Error("Engine::AsyncLoad::Instantiate() '" + path() + "' is not a loaded prefab");
        return nullptr;
    }
    // Looks the path up again instead of holding a built object, so each call makes a new one, and
    // it can still fail if the prefab has been unregistered since.
    return Resources::Instantiate(m_state->path, parent);
}

void AsyncLoad::OnCompleted(std::function<void(const AsyncLoad&)> callback) const {
    if (!m_state || !callback) return;
    // A callback added after completion runs immediately, inside this call; otherwise it waits for
    // CompletePendingLoads().
    if (m_state->done) callback(*this);
    else m_state->callbacks.push_back(std::move(callback));
}

std::shared_ptr<const AsyncOperation> AsyncLoad::operation() const { return m_state; }

}  // namespace Engine
