// GlobalEvent: application-wide events. onLogin is raised with true when a login completes.
#pragma once

#include "module/ModuleEvent.h"

namespace Vermio {

struct GlobalEvent {
    static inline Tarn::Module::Framework::ModuleEventOf<bool> onLogin;
};

}  // namespace Vermio
