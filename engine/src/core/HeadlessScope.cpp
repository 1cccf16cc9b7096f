/*
 * Sets up a headless app for a test, drives its frames at a chosen rate and undoes the global
 * settings it made. The constructor settles the data directory, moves PlayerPrefs to memory and
 * starts the app on a HeadlessBackend; the destructor shuts the app down before it resets paths
 * and deletes files.
 */
#include "Engine/HeadlessScope.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

#include "Engine/Layout.h"
#include "Engine/Log.h"
#include "Engine/Paths.h"
#include "Engine/PlayerPrefs.h"

namespace fs = std::filesystem;

namespace Engine {

namespace {

fs::path MakeTempDir() {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "vermio-test-XXXXXX").string();
    // mkdtemp() replaces the X's in place, so `pattern` holds the real name afterwards.
    if (!::mkdtemp(pattern.data())) {
        Log::Error("Engine::HeadlessScope cannot create a temporary data directory under " + base.string());
        return {};
    }
    return pattern;
}

}  // namespace

HeadlessScope::HeadlessScope(AppOptions options) {
    options.headless = true;
    if (options.dataDir.empty()) {
        m_dataDir = MakeTempDir();
        // Only a directory made here is deleted at the end, not one the caller passed in.
        m_ownsDataDir = !m_dataDir.empty();
        options.dataDir = m_dataDir.string();
    } else {
        m_dataDir = options.dataDir;
    }
    PlayerPrefs::UseMemoryStore();
    // Screens instantiate from assets/ui/ in tests as they do in the game.
    Layout::InstallLoader();
    auto backend = std::make_unique<HeadlessBackend>(options.headlessFrameTime);
    m_backend = backend.get();
    // The app takes ownership of the backend, so the raw pointer is dropped if Init() fails.
    // RunFrames() and Stall() then do nothing, and backend() must not be called.
    if (!m_app.Init(options, std::move(backend))) m_backend = nullptr;
}

HeadlessScope::~HeadlessScope() {
    m_app.Shutdown();
    PlayerPrefs::Close();
    Paths::SetDataDir({});
    if (!m_app.options().lang.empty()) Paths::SetLanguage({});  // the next test sees the system's again
    if (m_ownsDataDir) {
        std::error_code ec;
        fs::remove_all(m_dataDir, ec);
    }
}

HeadlessBackend& HeadlessScope::backend() { return *m_backend; }

void HeadlessScope::RunFrames(int frames, double fps) {
    if (!m_backend) return;
    m_backend->SetFrameTime(1.0 / fps);
    for (int i = 0; i < frames; ++i) m_app.RunFrame();
}

void HeadlessScope::RunSeconds(double seconds, double fps) {
    // Rounds up to whole frames. The 1e-9 absorbs rounding: 0.07 s at 100 fps multiplies to
    // 7.000000000000001 and must give 7 frames, not 8.
    RunFrames(static_cast<int>(std::ceil(seconds * fps - 1e-9)), fps);
}

void HeadlessScope::Stall(double seconds) {
    if (m_backend) m_backend->Advance(seconds);
}

}  // namespace Engine
