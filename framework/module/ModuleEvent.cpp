#include "module/ModuleEvent.h"

namespace Tarn::Module::Framework {

DeferredRelease::Scope::~Scope() {
    if (--s_raising > 0) return;
    // Destructors of kept modules may release more; those go at once (no raise is running).
    while (!s_kept.empty()) {
        auto kept = std::move(s_kept);
        s_kept.clear();
        kept.clear();
    }
}

}  // namespace Tarn::Module::Framework
