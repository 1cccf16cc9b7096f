/*
 * Reports that no real views exist and returns a null pointer.
 */
#include "RealViews.h"

namespace ArenaRun {

bool HasRealViews() { return false; }
std::unique_ptr<RealViews> StartRealViews() { return nullptr; }

}  // namespace ArenaRun
