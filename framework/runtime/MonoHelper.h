// MonoHelper: the per-frame and fixed-step listener lists that drive the arena and the
// sessions. Listeners run in the order added; a failing listener is contained: the rest of
// that list is skipped for this tick only and an error is logged.
#pragma once

#include <functional>

#include "Engine/Event.h"
#include "Engine/Routine.h"
#include "runtime/MonoSingleton.h"

namespace Tarn {

using MonoUpdaterEvent = Engine::Event<>;

class MonoHelper : public MonoSingleton<MonoHelper> {
public:
    static constexpr const char* LOG_TAG = "MonoHelper";
    using Listener = std::function<void()>;

    // Each Add returns a handle for the matching Remove; removing an unknown handle does nothing.
    static Engine::EventHandle AddUpdateListener(Listener listener);  // once per rendered frame
    static void RemoveUpdateListener(Engine::EventHandle handle);
    static Engine::EventHandle AddFixedUpdateListener(Listener listener);  // once per fixed step
    static void RemoveFixedUpdateListener(Engine::EventHandle handle);
    // Starts a routine hosted by the helper's scene object.
    static Engine::RoutineHandle StartCoroutine(Engine::Routine routine);

    MonoUpdaterEvent UpdateEvent;
    MonoUpdaterEvent FixedUpdateEvent;

protected:
    void Update() override;
    void FixedUpdate() override;
};

}  // namespace Tarn
