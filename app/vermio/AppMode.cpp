/*
 * Gathers the modes' flags into one list and picks the mode to run in two passes, so a chosen mode
 * beats a fallback listed before it.
 */
#include "AppMode.h"

namespace Vermio::App {

std::vector<Engine::ExtraFlag> AllFlags(const std::vector<Mode>& modes) {
    std::vector<Engine::ExtraFlag> flags;
    for (const Mode& m : modes) flags.insert(flags.end(), m.flags.begin(), m.flags.end());
    return flags;
}

// The result points into the caller's vector, so it is valid only while that vector lives and is
// not changed.
const Mode* SelectMode(const std::vector<Mode>& modes) {
    for (const Mode& m : modes)
        if (m.chosen && m.chosen()) return &m;
    for (const Mode& m : modes)
        if (m.fallback) return &m;
    return nullptr;
}

}  // namespace Vermio::App
