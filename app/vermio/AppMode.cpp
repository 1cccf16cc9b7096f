#include "AppMode.h"

#include <algorithm>

namespace Vermio::App {

namespace {
std::vector<Mode>& Registry() {
    static std::vector<Mode> modes;
    return modes;
}
}  // namespace

bool RegisterMode(Mode mode) {
    Registry().push_back(std::move(mode));
    return true;
}

const std::vector<Mode>& Modes() { return Registry(); }

std::vector<Engine::ExtraFlag> AllFlags() {
    std::vector<Engine::ExtraFlag> flags;
    for (const Mode& m : Registry()) flags.insert(flags.end(), m.flags.begin(), m.flags.end());
    return flags;
}

const Mode* SelectMode() {
    const Mode* best = nullptr;
    for (const Mode& m : Registry())
        if (m.chosen && m.chosen() && (!best || m.priority > best->priority)) best = &m;
    if (best) return best;
    for (const Mode& m : Registry())
        if (m.fallback && (!best || m.priority > best->priority)) best = &m;
    return best;
}

}  // namespace Vermio::App
