// HeadlessScope: a complete headless engine for one test.
//   Engine::HeadlessScope scope;            // virtual clock, in-memory prefs, temporary data dir
//   scope.RunFrames(300, 60);               // 300 frames at 60 fps = 5 s of virtual time
// Destroying the scope shuts the engine down (OnApplicationQuit, OnDestroy everywhere), drops
// the routines, caches and frame hooks, and removes the temporary data directory.
#pragma once

#include <filesystem>

#include "Engine/AppOptions.h"
#include "Engine/Application.h"

namespace Engine {

class HeadlessScope {
public:
    explicit HeadlessScope(AppOptions options = {});  // headless forced; dataDir made if empty
    ~HeadlessScope();
    HeadlessScope(const HeadlessScope&) = delete;
    HeadlessScope& operator=(const HeadlessScope&) = delete;

    void RunFrames(int frames, double fps = 60);       // at this virtual frame rate
    void RunFrame() { m_app.RunFrame(); }              // one frame at the current rate
    void RunSeconds(double seconds, double fps = 60);  // ceil(seconds * fps) frames
    void Stall(double seconds);                        // the next frame sees a long delta

    Application& app() { return m_app; }
    HeadlessBackend& backend();
    const std::filesystem::path& dataDir() const { return m_dataDir; }

private:
    Application m_app;
    HeadlessBackend* m_backend = nullptr;
    std::filesystem::path m_dataDir;
    bool m_ownsDataDir = false;
};

}  // namespace Engine
