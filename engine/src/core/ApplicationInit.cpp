// Init with the backend the options ask for. Kept apart from the loop so that programs that
// only ever run headless (tests, benchmarks, a dedicated server) do not link the window backend.
#include "Engine/Application.h"
#include "Engine/Log.h"

namespace Engine {

bool Application::Init(const AppOptions& options) {
    if (options.headless) return Init(options, std::make_unique<HeadlessBackend>(options.headlessFrameTime));
    std::unique_ptr<Backend> window = CreateSdlBackend();
    if (!window) {
        Log::Error("Engine::Application::Init() no window backend in this build; run with --headless");
        return false;
    }
    return Init(options, std::move(window));
}

}  // namespace Engine
